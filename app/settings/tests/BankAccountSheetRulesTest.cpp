// The compact bank-account sheet's result, as a table of cases.

#include "settings/shell/BankAccountRules.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks bankAccountFromSheet for an edit and for a new account. The edited case keeps the stored
// id, while the expected value leaves out the stored creation time.
TEST(BankAccountSheetRulesTest, TrimsCapitalisesAndKeepsEmptiedTexts)
{
    BankAccount stored;
    stored.id = u"acc-1"_qs;
    stored.bankName = u"First Investment Bank"_qs;
    stored.iban = u"BG80BNBG96611020345678"_qs;
    stored.createdAt = Instant::fromUtcMicros(1);
    // With an account in editing the sheet changes that one; with nullopt there is no id to carry
    // over.
    const struct {
        std::optional<BankAccount> editing;
        BankAccountSheetValues values;
        BankAccount expected;
    } cases[] = {
        {stored, {u"  Unicredit  "_qs, u""_qs, u" unc rbgsf "_qs, u" bgn "_qs},
            [] {
                // The SWIFT code " unc rbgsf " loses its outer spaces and becomes capitals, but
                // keeps the space inside: "UNC RBGSF".
                BankAccount a;
                a.id = u"acc-1"_qs;
                a.bankName = u"Unicredit"_qs;
                a.iban = u""_qs; // cleared, not absent
                a.swiftCode = u"UNC RBGSF"_qs;
                a.currency = u"BGN"_qs;
                return a;
            }()},
        {std::nullopt, {u"Bank"_qs, u"bg80"_qs, u""_qs, u"EUR"_qs},
            [] {
                BankAccount a;
                a.bankName = u"Bank"_qs;
                a.iban = u"BG80"_qs;
                // An untouched SWIFT field is also expected as an empty text, not as nullopt.
                a.swiftCode = u""_qs;
                a.currency = u"EUR"_qs;
                return a;
            }()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bankAccountFromSheet(c.editing, c.values), c.expected);
}

} // namespace
} // namespace quorvane

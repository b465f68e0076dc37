// The payments panel's rules as tables: typed amounts in minor units against the balance, the
// amount field's accepted edits, the paid marker and when a payment may be recorded.

#include "finance/editor/InvoicePaymentRules.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(InvoicePaymentRulesTest, TypedAmounts)
{
    const struct {
        const char16_t* text;
        // Zero stands both for a typed zero and for text that is not an amount. Neither may be
        // recorded, so the two need not be told apart.
        qint64 cents;
        // The balance itself is still allowed: 1000 passes against 1000 and 1001 does not.
        bool allowedAgainst1000;
    } cases[] = {
        {u"10", 1000, true}, {u" 10,00 ", 1000, true}, {u"0.01", 1, true}, {u"0", 0, false},
        {u"10.01", 1001, false},             // above the balance
        {u"1.005", 0, false},                // three decimals is not an amount
        {u"-5", 0, false}, {u"1,234.50", 0, false}, {u"", 0, false}, {u"abc", 0, false},
        {u"2.675", 0, false}, {u"2.67", 267, true}, {u"0.1", 10, true},
    };
    // A lone comma is a decimal separator and outer spaces are ignored, so " 10,00 " gives 1000. A
    // comma together with a point, as in "1,234.50", gives 0.
    for (const auto& c : cases) {
        const qint64 cents = paymentAmountCentsFromText(QString::fromUtf16(c.text));
        EXPECT_EQ(cents, c.cents) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(isPaymentAmountAllowed(cents, 1000), c.allowedAgainst1000) << QString::fromUtf16(c.text).toStdString();
    }
    // The field text has no thousands separator, since the parser above refuses one. The display
    // text on the next line does group.
    EXPECT_EQ(paymentAmountFieldText(123450), u"1234.50"_s);
    EXPECT_EQ(paymentMoneyText(u"EUR"_s, 123450), u"EUR 1,234.50"_s);

    const struct {
        const char16_t* text;
        // Looser than the amount check, because half-typed text must pass: "" and "12." are
        // accepted here, while "" still counts as 0 when read as an amount. A third decimal is
        // stopped already while typing.
        bool accepted;
    } edits[] = {{u"", true}, {u"12", true}, {u"12.", true}, {u"12,5", true}, {u"12.50", true}, {u".5", true},
        {u"12.505", false}, {u"1.2.3", false}, {u"-1", false}, {u"1 000", false}, {u"a", false}};
    for (const auto& e : edits)
        EXPECT_EQ(isAcceptedPaymentAmountEdit(QString::fromUtf16(e.text)), e.accepted) << QString::fromUtf16(e.text).toStdString();
}

TEST(InvoicePaymentRulesTest, PaidMarkerAndRecording)
{
    InvoicePaymentSummary open;
    open.adjustedTotal = 10000;
    open.balance = 10000;
    InvoicePaymentSummary markedPaid = open;
    markedPaid.balance = 10000;
    const struct {
        const char* name;
        InvoiceStatus status;
        // The first three are in minor units, so the overpaid row reads as 11000 paid on a total
        // of 10000, leaving 1000 over and a balance of 0. The last is a number of notes, and a
        // single one blocks recording even with the full balance open.
        qint64 paid, balance, overpaid, unmatched;
        bool busy;
        // Expected only for a paid status with nothing recorded. The settled row has the same
        // status but 10000 paid, so it shows no marker.
        bool marker;
        // A paid status alone does not block recording: the marked paid row still has its balance
        // of 10000 open and may take a payment.
        bool canRecord;
    } cases[] = {
        {"open invoice", InvoiceStatus::sent, 0, 10000, 0, 0, false, false, true},
        {"busy", InvoiceStatus::sent, 0, 10000, 0, 0, true, false, false},
        {"cancelled", InvoiceStatus::cancelled, 0, 10000, 0, 0, false, false, false},
        {"settled", InvoiceStatus::paid, 10000, 0, 0, 0, false, false, false},
        {"marked paid, nothing recorded", InvoiceStatus::paid, 0, 10000, 0, 0, false, true, true},
        {"overpaid", InvoiceStatus::sent, 11000, 0, 1000, 0, false, false, false},
        {"a note in another currency", InvoiceStatus::sent, 0, 10000, 0, 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh copy, so the total stays 10000 and no value carries over
        // from the row before.
        InvoicePaymentSummary summary = open;
        summary.paidTotal = c.paid;
        summary.balance = c.balance;
        summary.overpaid = c.overpaid;
        summary.unmatchedCurrencyNotes = c.unmatched;
        EXPECT_EQ(isMarkedPaidWithoutPayments(c.status, summary), c.marker);
        EXPECT_EQ(canRecordPayment(c.busy, c.status, summary), c.canRecord);
    }
}

} // namespace
} // namespace quorvane

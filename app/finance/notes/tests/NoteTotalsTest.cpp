// The amounts of a note's totals card: subtotal, the rate or the lines' own VAT, the overrides and
// the adjustment, with texts that do not parse.

#include "finance/notes/NoteTotals.h"

#include "core/format/NumberFormat.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// A plain line without overrides, source document or rate of its own, so its VAT follows the
// note's rate.
LineItemDraft draftLine(double quantity, double price)
{
    LineItemDraft d;
    d.description = u"Transport"_s;
    d.quantity = quantity;
    d.quantityType = InvoiceQuantityType::count;
    d.unitPrice = price;
    return d;
}

// Quantity 1 makes the unit price the net amount. The source document number and the rate are set
// together, because the rate counts only with both.
LineItemDraft importedLine(double net, double ownRate)
{
    LineItemDraft d = draftLine(1, net);
    d.sourceDocumentNumber = u"ST-1"_s;
    d.taxRate = ownRate;
    return d;
}

TEST(NoteTotalsTest, AmountsFollowTheLinesRateAndOverrides)
{
    LineItemDraft overridden = draftLine(1, 50);
    overridden.taxAmountOverride = 7;
    LineItemDraft netOverride = draftLine(3, 10);
    netOverride.netAmountOverride = 12.5;
    // A line's own rate counts only together with its source document.
    LineItemDraft rateWithoutSource = draftLine(1, 100);
    rateWithoutSource.taxRate = 9;
    // An empty vat or final amount means no override, while the text "0" is a real one and brings
    // the VAT to zero.
    struct Case {
        const char* name;
        QList<LineItemDraft> lines;
        QString rate, vat, finalAmount;
        double subtotal, vatShown, total, adjustment;
        bool ownTax;
    } cases[] = {
        {"no lines", {}, u"20"_s, QString(), QString(), 0, 0, 0, 0, false},
        {"no lines, final 100", {}, u"20"_s, QString(), u"100"_s, 0, 0, 100, 100, false},
        {"rate 20 on 2 x 10", {draftLine(2, 10)}, u"20"_s, QString(), QString(), 20, 4, 24, 0, false},
        {"final 25 over 24", {draftLine(2, 10)}, u"20"_s, QString(), u"25"_s, 20, 4, 25, 1, false},
        {"imported 9 % beside plain 20 %", {importedLine(100, 9), draftLine(1, 50)}, u"20"_s, QString(), QString(), 150, 19,
            169, 0, true},
        {"tax override whatever the rate", {overridden}, u"99"_s, QString(), QString(), 50, 7, 57, 0, true},
        {"VAT override 0", {draftLine(2, 10)}, u"20"_s, u"0"_s, QString(), 20, 0, 20, 0, false},
        {"comma in the final amount", {draftLine(2, 10)}, u"20"_s, QString(), u"1234,50"_s, 20, 4, 1234.5, 1210.5, false},
        {"rate not a number counts 0", {draftLine(2, 10)}, u"abc"_s, QString(), QString(), 20, 0, 20, 0, false},
        {"override not a number is absent", {draftLine(2, 10)}, u"20"_s, u"x"_s, u"y"_s, 20, 4, 24, 0, false},
        {"net override wins", {netOverride}, u"20"_s, QString(), QString(), 12.5, 2.5, 15, 0, false},
        {"own rate needs a source document", {rateWithoutSource}, u"20"_s, QString(), QString(), 100, 20, 120, 0,
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked case: 9 % of 100 plus 20 % of 50 is 9 + 10 = 19, on a subtotal of 150. The
        // adjustment is the final amount less subtotal and VAT: 1234.5 - 24 = 1210.5.
        const NoteTotals t = computeNoteTotals(c.lines, c.rate, c.vat, c.finalAmount);
        EXPECT_DOUBLE_EQ(t.subtotal, c.subtotal);
        EXPECT_DOUBLE_EQ(t.vat, c.vatShown);
        EXPECT_DOUBLE_EQ(t.total, c.total);
        EXPECT_NEAR(t.adjustment, c.adjustment, 1e-9);
        // A line's tax override also counts as own tax, even without a source document.
        EXPECT_EQ(t.linesCarryOwnTax, c.ownTax);
    }
}

TEST(NoteTotalsTest, ShownAmountsRoundHalfAwayFromZero)
{
    // As a double, 1.005 lies slightly below its written value, so plain formatting to two
    // decimals would give 1.00. The shown amount has to be 1.01.
    const NoteTotals halfCent = computeNoteTotals({draftLine(1, 1.005)}, u"0"_s, QString(), QString());
    EXPECT_EQ(formatFixed(halfCent.total, 2), u"1.01"_s);
    // -0.004 rounds to zero but keeps its sign in floating point, which would otherwise print as
    // -0.00.
    const NoteTotals tiny = computeNoteTotals({draftLine(1, -0.004)}, u"0"_s, QString(), QString());
    EXPECT_EQ(formatFixed(tiny.total, 2), u"0.00"_s) << "no minus sign before zero";
}

} // namespace
} // namespace quorvane

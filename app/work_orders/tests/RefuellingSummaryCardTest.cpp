// The refuelling summary of a vehicle's fuel entries: totals per currency in their order, what a
// missing or invalid figure leaves out, the number forms, and the card offscreen; pictures in
// both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/RefuellingSummaryCard.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Two tests feed hand-made fuel entries to the summary: one reads the totals and row texts
// straight from the functions, the other builds the card from two entries and takes its pictures.
// Entries are grouped by currency in the order of first appearance, and each group gives three
// texts: litres, spend and weighted price.
TEST(RefuellingSummary, TotalsPerCurrencyAndTheirTexts)
{
    // The second EUR entry has no unit price: its 20 litres count, giving 40 + 20 = 60, but its 31
    // stays out of the spend, and the weighted price is 60 / 40 = 1.5, not 60 / 60. The negative
    // and infinite quantities add nothing to BGN. RON and HUF have no litres with a usable price,
    // so they keep their row but show a dash as the price.
    const QList<RefuellingEntry> entries{
        {.quantity = 40, .unitPrice = 1.5, .subtotal = 60, .currency = u"EUR"_s},
        {.quantity = 20, .unitPrice = std::nullopt, .subtotal = 31, .currency = u"EUR"_s},
        {.quantity = 10, .unitPrice = 2.9, .subtotal = 29, .currency = u"BGN"_s},
        {.quantity = -5, .unitPrice = 1.0, .subtotal = 99, .currency = u"BGN"_s},
        {.quantity = std::numeric_limits<double>::infinity(), .unitPrice = 1.0, .subtotal = 99, .currency = u"BGN"_s},
        {.quantity = 0, .unitPrice = 1.0, .subtotal = 5, .currency = u"RON"_s},
        {.quantity = 12, .unitPrice = std::nan(""), .subtotal = 5, .currency = u"HUF"_s},
    };
    const QList<RefuellingTotals> totals = summarizeRefuelling(entries);
    ASSERT_EQ(totals.size(), 4);
    const struct {
        const char* currency;
        QStringList english;
    } rows[] = {
        {"EUR", {u"Total litres: 60.000 L"_s, u"Fuel spend: 60.00 EUR"_s, u"Weighted net price: 1.500000 EUR/L"_s}},
        {"BGN", {u"Total litres: 10.000 L"_s, u"Fuel spend: 29.00 BGN"_s, u"Weighted net price: 2.900000 BGN/L"_s}},
        {"RON", {u"Total litres: 0.000 L"_s, u"Fuel spend: 0.00 RON"_s, QString::fromUtf8("Weighted net price: —")}},
        {"HUF", {u"Total litres: 12.000 L"_s, u"Fuel spend: 0.00 HUF"_s, QString::fromUtf8("Weighted net price: —")}},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(totals[i].currency, QString::fromUtf8(rows[i].currency));
        EXPECT_EQ(refuellingRowTexts(totals[i], Language::english), rows[i].english) << rows[i].currency;
    }
    EXPECT_EQ(refuellingRowTexts(totals[0], Language::bulgarian),
        (QStringList{QString::fromUtf8("Общо литри: 60.000 L"), QString::fromUtf8("Разход за гориво: 60.00 EUR"),
            QString::fromUtf8("Среднопретеглена нетна цена: 1.500000 EUR/L")}));
    // 0.125 is exact in binary and so a true tie; the expected 0.13 rounds it up, where rounding
    // to even would give 0.12. A small negative loses its sign when it rounds to zero, and 1e21
    // takes the exponent form.
    const struct {
        double value;
        int decimals;
        const char* text;
    } numbers[] = {{std::nan(""), 2, "NaN"}, {1e21, 2, "1e+21"}, {-0.0001, 2, "0.00"}, {2.5, 3, "2.500"}, {0.125, 2, "0.13"}};
    for (const auto& c : numbers)
        EXPECT_EQ(refuellingNumber(c.value, c.decimals), QString::fromUtf8(c.text)) << c.value;
}

TEST(RefuellingSummary, CardAndFactPictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(560, 260));
    auto* layout = new QVBoxLayout(window.get());
    auto* card = new RefuellingSummaryCard({{.quantity = 40, .unitPrice = 1.5, .subtotal = 60, .currency = u"EUR"_s},
                                               {.quantity = 10, .unitPrice = 2.9, .subtotal = 29, .currency = u"BGN"_s}},
        window.get());
    layout->addWidget(card);
    layout->addStretch();
    window->show();
    // Two currencies with three figures each.
    EXPECT_EQ(card->findChildren<QLabel*>(u"refuellingSummaryFigure"_s).size(), 6);
    EXPECT_EQ(testing::child<QLabel>(card, "refuellingSummaryTitle")->text(), u"Refuelling summary"_s);
    testing::saveThemedPictures(window.get(), u"refuelling-summary"_s);
}

} // namespace
} // namespace quorvane

// The Finance tab's figures without a window: shares, the VAT position, and the revenue and
// expenses chart's ranges, grid spacing, month labels and axis texts.

#include "insights/finance/FinanceDashboardRules.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Sets the three fields the chart range cases need and leaves the others at their defaults.
MonthlyFinancial month(const char* name, double revenue, double expenses)
{
    MonthlyFinancial m;
    m.month = QString::fromLatin1(name);
    m.revenue = revenue;
    m.expenses = expenses;
    return m;
}

TEST(FinanceDashboardRules, SharesAndTheVatPosition)
{
    struct Share {
        double amount, base;
        const char* text;
    };
    // A base of 0 gives 0.0% and no division, even for an amount of 50. Otherwise the text has one
    // decimal, as 20 / 120 = 16.67 reads "16.7%", and a negative amount keeps its sign.
    for (const Share& c : {Share{50, 0, "0.0%"}, Share{0, 0, "0.0%"}, Share{120, 120, "100.0%"}, Share{20, 120, "16.7%"},
             Share{-30, 120, "-25.0%"}}) {
        EXPECT_EQ(financeSharePercentText(financeSharePercent(c.amount, c.base)), QString::fromLatin1(c.text))
            << c.amount << " of " << c.base;
    }
    struct Vat {
        double revenueVat, expensesVat;
        bool payable;
        double amount;
    };
    // The balance is the VAT on revenue less that on expenses. 200 - 50 leaves 150 to pay, and 80
    // - 80 still counts as payable. 50 - 200 is -150, which turns payable off and gives the amount
    // as a positive 150.
    for (const Vat& c : {Vat{200, 50, true, 150}, Vat{80, 80, true, 0}, Vat{50, 200, false, 150}}) {
        FinanceSummary summary;
        summary.totalRevenueVat = c.revenueVat;
        summary.totalExpensesVat = c.expensesVat;
        const FinanceVatPosition position = financeVatPosition(summary);
        EXPECT_EQ(position.payable, c.payable) << c.revenueVat << " against " << c.expensesVat;
        EXPECT_EQ(position.amount, c.amount);
        // Needed beside the comparison above, because -0.0 equals 0.0 in floating point and would
        // pass it.
        EXPECT_FALSE(std::signbit(position.amount)) << "a zero balance reads 0, not -0";
    }
    // NaN in one of the totals makes the balance NaN, and such a balance must not be presented as
    // money owed.
    FinanceSummary unknown;
    unknown.totalRevenueVat = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(financeVatPosition(unknown).payable);
}

TEST(FinanceDashboardRules, ChartRangesAlwaysHoldZero)
{
    struct Case {
        const char* name;
        QList<MonthlyFinancial> months;
        RevenueChartRange range;
    };
    // The range is given as least and greatest x, then y. A single month gets half a unit on
    // either side, so that it has some width. The y padding is a tenth of the spread: 5000 and
    // 3000 give 200, hence 5200, while the lower end is drawn down to 0. For 600 and -400 it is
    // 100, hence -500 to 700. Equal values have no spread, so a tenth of the value serves: 2000 +
    // 200. All zeros give -1 to 1.
    const Case cases[] = {
        {"one month", {month("2025-03", 5000, 3000)}, {-0.5, 0.5, 0, 5200}},
        {"all zero", {month("2025-03", 0, 0), month("2025-04", 0, 0)}, {0, 1, -1, 1}},
        {"credit notes", {month("2025-03", 600, -400)}, {-0.5, 0.5, -500, 700}},
        {"equal values", {month("2025-03", 2000, 2000)}, {-0.5, 0.5, 0, 2200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(revenueChartRange(c.months), c.range) << c.name;
}

TEST(FinanceDashboardRules, GridLinesStayFewForLargeAmounts)
{
    struct Case {
        double minY, maxY, step;
    };
    // A thousand while it draws at most ten lines, then 1, 2 or 5 × 10^n.
    for (const Case& c : {Case{0, 5200, 1000}, Case{0, 9000, 1000}, Case{-1, 1, 1000}, Case{0, 10000, 2000},
             Case{-500, 700, 1000}, Case{-200000, 2200000, 500000}, Case{0, 49000, 5000}, Case{-3e9, 3e9, 1e9}}) {
        // Lines at both ends count. 0 to 9000 by 1000 draws exactly ten and keeps the thousand,
        // while 0 to 10000 would draw eleven and moves on to 2000. For 0 to 49000 a step of 2000
        // would draw 25, and 5000 draws ten, from 0 to 45000.
        const double step = revenueChartGridStep(c.minY, c.maxY);
        EXPECT_EQ(step, c.step) << c.minY << " to " << c.maxY;
        EXPECT_LE(revenueChartGridLineCount(c.minY, c.maxY, step), 10);
    }
    // The year of two million that drew two thousand lines.
    EXPECT_EQ(revenueChartGridLineCount(-200000, 2200000, 1000), 2401);
}

TEST(FinanceDashboardRules, MonthLabelsAndThousandsTexts)
{
    struct Interval {
        int months;
        double width;
        int k;
    };
    // The result is how many months lie from one label to the next. 24 months in 400 px have under
    // 17 px each, so every fifth is labelled, about 83 px apart. In 70 px six months get a single
    // label. No months at all still give 1, so the interval stays usable as a step.
    for (const Interval& c : {Interval{24, 400, 5}, Interval{12, 1280, 1}, Interval{6, 70, 6}, Interval{1, 40, 1},
             Interval{0, 400, 1}}) {
        EXPECT_EQ(revenueChartLabelInterval(c.months, c.width), c.k) << c.months << " months in " << c.width << " px";
    }
    struct Label {
        double value;
        const char* text;
    };
    // At most two decimals are kept, and further ones are cut off, not rounded: 1999999 is
    // 1999.999 thousand and reads "1999.99k" instead of "2000k". Trailing zeros go too, so 10000
    // reads "10k".
    for (const Label& c : {Label{12500, "12.5k"}, Label{10000, "10k"}, Label{0, "0k"}, Label{-2500, "-2.5k"},
             Label{1999999, "1999.99k"}, Label{500000, "500k"}}) {
        EXPECT_EQ(formatThousandsLabel(c.value), QString::fromLatin1(c.text)) << c.value;
    }
}

Truck truck(const char* id, const char* plate, std::optional<QString> make, std::optional<QString> model)
{
    Truck t;
    t.id = QString::fromLatin1(id);
    t.plateNumber = QString::fromLatin1(plate);
    t.make = std::move(make);
    t.model = std::move(model);
    return t;
}

TEST(FinanceDashboardRules, TruckFilterSearchChipAndChoice)
{
    // Three shapes of truck: one complete, one without a make, and one with an empty plate, a make
    // of a single space and no model.
    const QList<Truck> fleet{truck("t1", "CA 1234 AB", u"Volvo"_qs, u"FH"_qs), truck("t2", "PB 9 XX", std::nullopt, u"Actros"_qs),
        truck("t3", "", u" "_qs, std::nullopt)};
    // Reduces a result to its ids, so one comparison checks both which trucks matched and their
    // order.
    const auto ids = [](const QList<Truck>& trucks) {
        QStringList list;
        for (const Truck& t : trucks)
            list.append(t.id);
        return list;
    };
    struct Search {
        const char* query;
        QStringList ids;
    };
    // The query is trimmed and compared without regard to case, against plate, make and model
    // alike. It may match just a part, as "ca 12" does in "CA 1234 AB", and an empty query keeps
    // the whole fleet in its order.
    for (const Search& c : {Search{"", {u"t1"_qs, u"t2"_qs, u"t3"_qs}}, Search{"  VOLVO ", {u"t1"_qs}}, Search{"ca 12", {u"t1"_qs}},
             Search{"actros", {u"t2"_qs}}, Search{"zzz", {}}})
        EXPECT_EQ(ids(trucksMatching(fleet, QString::fromLatin1(c.query))), c.ids) << c.query;
    EXPECT_EQ(truckMakeAndModel(fleet[0]), u"Volvo FH"_qs);
    // A missing make leaves no leading space before the model.
    EXPECT_EQ(truckMakeAndModel(fleet[1]), u"Actros"_qs);
    // A make of blanks counts as missing, so with no model either the text is empty.
    EXPECT_EQ(truckMakeAndModel(fleet[2]), QString());

    struct Chip {
        std::optional<QString> id;
        Language language;
        DashboardTruckChipText chip;
    };
    // The flag tells whether a truck id is set, not whether a truck was found. It is therefore
    // true for t3 as well, whose empty plate makes the chip fall back to the text for all trucks.
    const Chip chips[] = {
        {std::nullopt, Language::english, {u"All Trucks"_qs, false}},
        {std::nullopt, Language::bulgarian, {u"Всички камиони"_qs, false}},
        {u"t1"_qs, Language::english, {u"CA 1234 AB"_qs, true}},
        {u"t3"_qs, Language::english, {u"All Trucks"_qs, true}},
        // A truck no longer in the fleet still limits every figure: the chip names its id.
        {u"gone-7"_qs, Language::english, {u"gone-7"_qs, true}},
    };
    for (const Chip& c : chips)
        EXPECT_EQ(dashboardTruckChipText(c.id, fleet, c.language), c.chip) << c.id.value_or(u"(none)"_qs).toStdString();

    using Next = std::optional<std::optional<QString>>;
    // The outer optional says whether the filter changes at all, and the inner one which truck it
    // changes to, none meaning all trucks. As the choice made, no value means dismissed and an
    // empty string means all trucks.
    EXPECT_EQ(nextDashboardTruck(std::nullopt, std::nullopt), Next()) << "dismissed";
    EXPECT_EQ(nextDashboardTruck(u"t1"_qs, u"t1"_qs), Next()) << "the same truck";
    EXPECT_EQ(nextDashboardTruck(std::nullopt, QString()), Next()) << "all trucks again";
    // The inner optional is spelled out because a bare nullopt would make the outer one empty,
    // which means no change.
    EXPECT_EQ(nextDashboardTruck(u"t1"_qs, QString()), Next(std::optional<QString>()));
    EXPECT_EQ(nextDashboardTruck(std::nullopt, u"t2"_qs), Next(u"t2"_qs));
}

TEST(FinanceDashboardRules, DueBadges)
{
    struct Due {
        qint64 days;
        const char* english;
        const char* bulgarian;
        QColor colour;
    };
    const QColor red(0xF4, 0x43, 0x36), orange(0xFF, 0x98, 0x00), amber(0xFF, 0xC1, 0x07), green(0x4C, 0xAF, 0x50);
    // Overdue is red, today up to three days ahead is orange, four days is amber and eight or more
    // is green. Today and tomorrow have words of their own in place of a number of days.
    for (const Due& d : {Due{-2, "2d overdue", "2д просрочие", red}, Due{0, "Due today", "Дължимо днес", orange},
             Due{1, "Due tomorrow", "Дължимо утре", orange}, Due{3, "Due in 3d", "Дължимо след 3д", orange},
             Due{4, "Due in 4d", "Дължимо след 4д", amber}, Due{8, "Due in 8d", "Дължимо след 8д", green},
             Due{12, "Due in 12d", "Дължимо след 12д", green}}) {
        EXPECT_EQ(dueLabel(d.days, AppStrings::english()), QString::fromUtf8(d.english)) << d.days;
        // Read as UTF-8 because the Cyrillic letters in the literals cannot be read as Latin-1.
        EXPECT_EQ(dueLabel(d.days, AppStrings::bulgarian()), QString::fromUtf8(d.bulgarian)) << d.days;
        EXPECT_EQ(dueColor(d.days), d.colour) << d.days;
    }
}

TEST(FinanceDashboardRules, StatusKeys)
{
    EXPECT_EQ(invoiceStatusColor(u"paid"_qs), QColor(76, 175, 80));
    // The same red as an overdue date's badge above, 0xF4, 0x43, 0x36, written here in decimal.
    EXPECT_EQ(invoiceStatusColor(u"overdue"_qs), QColor(244, 67, 54));
    // "Draft" is no status: grey, and its own text.
    EXPECT_EQ(invoiceStatusColor(u"Draft"_qs), QColor(158, 158, 158));
    EXPECT_EQ(invoiceStatusKeyLabel(u"Draft"_qs, Language::english), u"Draft"_qs);
    EXPECT_EQ(invoiceStatusKeyLabel(u"overdue"_qs, Language::bulgarian), u"Просрочена"_qs);
    // A key of blanks gets the English "Unknown" even when the language is Bulgarian.
    EXPECT_EQ(invoiceStatusKeyLabel(u"   "_qs, Language::bulgarian), u"Unknown"_qs);
    EXPECT_EQ(invoiceStatusPercent(3, 4), 75);
    EXPECT_EQ(invoiceStatusPercent(1, 4), 25);
    EXPECT_EQ(invoiceStatusPercent(0, 4), 0);
    // No invoices at all give 0 and no division by zero.
    EXPECT_EQ(invoiceStatusPercent(0, 0), 0);
}

TEST(FinanceDashboardRules, CompactAmountsAgesSharesAndLitres)
{
    EXPECT_EQ(formatCompactAmount(1500000, u"EUR"_qs), u"1.50M EUR"_qs);
    EXPECT_EQ(formatCompactAmount(1234567, u"EUR"_qs), u"1.23M EUR"_qs);
    EXPECT_EQ(formatCompactAmount(12500, u"EUR"_qs), u"12.50K EUR"_qs);
    // The size without the sign picks the unit, so a negative amount is shortened like a positive
    // one and keeps its minus.
    EXPECT_EQ(formatCompactAmount(-12500, u"BGN"_qs), u"-12.50K BGN"_qs);
    // Below a thousand there is no suffix.
    EXPECT_EQ(formatCompactAmount(999.99, u"EUR"_qs), u"999.99 EUR"_qs);
    // The last day of each range belongs to it: 7, 30 and 60 stay in the lower bucket, and the day
    // after opens the next. A negative age falls into the first.
    const std::pair<int, const char*> ages[] = {
        {-3, "0-7"}, {7, "0-7"}, {8, "8-30"}, {30, "8-30"}, {31, "31-60"}, {60, "31-60"}, {61, "60+"}};
    for (const auto& [days, bucket] : ages)
        EXPECT_EQ(agingBucketLabel(days), QString::fromLatin1(bucket)) << days;
    EXPECT_EQ(financeTypeShares({50, 30, 20}), (QList<double>{0.5, 0.3, 0.2}));
    EXPECT_EQ(financeTypeShares({100}), (QList<double>{1.0}));
    // A sum of zero gives a zero share for each entry; dividing by it would give NaN.
    EXPECT_EQ(financeTypeShares({0, 0}), (QList<double>{0, 0}));
    EXPECT_EQ(fuelLitresText(12.5), u"12.5 L"_qs);
    EXPECT_EQ(fuelLitresText(12.0), u"12 L"_qs);
    // An amount too small for the decimals shown reads as a plain 0, with no trailing zeros or
    // point.
    EXPECT_EQ(fuelLitresText(0.0004), u"0 L"_qs);
    EXPECT_EQ(fuelDocumentsText(1, AppStrings::english()), u"1 document"_qs);
    // Only 1 takes the singular in English, so zero reads as a plural.
    EXPECT_EQ(fuelDocumentsText(0, AppStrings::english()), u"0 documents"_qs);
    EXPECT_EQ(fuelDocumentsText(2, AppStrings::bulgarian()), u"2 документа"_qs);
}

} // namespace
} // namespace quorvane

#pragma once

// The figures of the Finance tab that need no window: the shares and the VAT position of the key
// figure cards, and the scales of the revenue and expenses chart (its ranges, the spacing of its
// grid lines, which months are labelled and the left axis's texts).

#include "core/shell/AppStrings.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/FleetRecords.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// amount / base × 100, or 0 when the base is exactly 0.
double financeSharePercent(double amount, double base);
// One decimal and "%": 100.0%.
QString financeSharePercentText(double percent);

// Revenue VAT less expense VAT: payable when it is zero or more, else recoverable; `amount` is
// what is owed either way, never below zero (0 rather than -0). A balance that is not a number is
// recoverable.
struct FinanceVatPosition {
    bool payable = true;
    double amount = 0;
    friend bool operator==(const FinanceVatPosition&, const FinanceVatPosition&) = default;
};
FinanceVatPosition financeVatPosition(const FinanceSummary& summary);

// The axes of the revenue and expenses chart over `months` (one point per month and line): X from
// 0 to n − 1 (−0.5 to 0.5 for one month), Y from the lowest to the highest value with a tenth of
// their spread as margin (a tenth of the value, at least 1, when all are equal), always with 0.
struct RevenueChartRange {
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    friend bool operator==(const RevenueChartRange&, const RevenueChartRange&) = default;
};
RevenueChartRange revenueChartRange(const QList<MonthlyFinancial>& months);

// The spacing of the horizontal grid lines between `minY` and `maxY`: 1,000 while that gives at
// most ten lines, else the smallest 1, 2 or 5 × 10^n above 1,000 that does. A year of millions
// would otherwise draw thousands of lines into one grey block.
double revenueChartGridStep(double minY, double maxY);
// How many grid lines a step draws between the bounds (the multiples of it inside them).
int revenueChartGridLineCount(double minY, double maxY, double step);

// Every k-th month is labelled: k = ceil(n ÷ max(width ÷ 80, 1)), kept to 1..n (1 without months).
int revenueChartLabelInterval(int months, double width);

// The left axis's text: value ÷ 1000 cut toward zero to two decimals, trailing zeros dropped, "k":
// 12,500 -> "12.5k", 10,000 -> "10k", -2,500 -> "-2.5k".
QString formatThousandsLabel(double value);

// The truck filter of the tab. The trucks whose plate, make or model holds the query (trimmed,
// any case), in the fleet's order; all of them for an empty query.
QList<Truck> trucksMatching(const QList<Truck>& trucks, const QString& query);
// Make and model, those given and not blank, joined by a blank; empty without either.
QString truckMakeAndModel(const Truck& truck);

// What the truck chip reads: the chosen truck's plate, "All Trucks" without a choice (or for a
// truck without a plate), and the stored id itself when no truck of the fleet has it, so that a
// filter still limiting every figure is seen and can be cleared. Highlighted whenever an id is
// stored.
struct DashboardTruckChipText {
    QString text;
    bool highlighted = false;
    friend bool operator==(const DashboardTruckChipText&, const DashboardTruckChipText&) = default;
};
DashboardTruckChipText dashboardTruckChipText(const std::optional<QString>& truckId, const QList<Truck>& fleet,
    Language language);
// The truck of the fleet with `truckId`, if any.
const Truck* dashboardTruckOf(const std::optional<QString>& truckId, const QList<Truck>& fleet);

// The picker's answer applied to the stored choice: none (dismissed) or the same choice changes
// nothing (no value); the empty text is every truck (an empty choice), else the truck's id.
std::optional<std::optional<QString>> nextDashboardTruck(const std::optional<QString>& current,
    const std::optional<QString>& picked);

// The due badge of an upcoming payment: "2d overdue", "Due today", "Due tomorrow", "Due in 12d".
QString dueLabel(qint64 daysUntilDue, const AppStrings& strings);
// Red when overdue, orange up to 3 days, amber up to 7, green beyond.
QColor dueColor(qint64 daysUntilDue);

// A status key of the summary: its colour (grey for a key that names no status exactly), its
// label (the status's, else the trimmed key, "Unknown" when blank), and its share of `total` in
// whole percent (0 of nothing).
QColor invoiceStatusColor(const QString& key);
QString invoiceStatusKeyLabel(const QString& key, Language language);
int invoiceStatusPercent(qint64 count, qint64 total);

// An amount in short: "1.23M EUR" from a million, "12.50K EUR" from a thousand (no grouping),
// else two decimals grouped by thousands and the code.
QString formatCompactAmount(double amount, const QString& currency);
// The age bucket of a work order waiting for its invoice: "0-7" (also a future loading), "8-30",
// "31-60" or "60+".
QString agingBucketLabel(int ageDays);
// Each amount's share of their sum (0..1); all 0 when the sum is not above 0.
QList<double> financeTypeShares(const QList<double>& amounts);
// Litres cut toward zero to three decimals without trailing zeros, then " L": "12.5 L", "12 L".
QString fuelLitresText(double litres);
// "1 document", else the number and " documents" (0 too), in the language of `strings`.
QString fuelDocumentsText(int count, const AppStrings& strings);

} // namespace quorvane

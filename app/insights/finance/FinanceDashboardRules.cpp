/*
 * Works out the figures, texts and colours of the finance dashboard: shares and the VAT balance,
 * the revenue chart's axes, grid and label spacing, the truck filter, and the labels for due
 * dates, invoice statuses and aging. The functions keep no state and take what they need as
 * arguments, so they can be called in any order. The chart functions fit together:
 * revenueChartRange gives vertical limits of the kind revenueChartGridStep takes, and that one
 * tries steps by counting their lines with revenueChartGridLineCount.
 */
#include "insights/finance/FinanceDashboardRules.h"

#include "core/format/NumberFormat.h"
#include "core/shell/CommonTexts.h"
#include "core/util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

double financeSharePercent(double amount, double base)
{
    // Without a base there is no share; 0 keeps infinity and NaN out of the texts.
    if (base == 0)
        return 0;
    return amount / base * 100;
}

QString financeSharePercentText(double percent)
{
    return formatFixed(percent, 1) + u'%';
}

FinanceVatPosition financeVatPosition(const FinanceSummary& summary)
{
    const double balance = summary.totalRevenueVat - summary.totalExpensesVat;
    // The flag tells the direction and the amount carries no sign: 200 of revenue VAT against 260
    // of expenses VAT gives false and 60. A negative zero also equals 0 and becomes a plain one.
    // NaN fails this test and is passed on below as it is.
    if (balance >= 0)
        return {true, balance == 0 ? 0.0 : balance};
    return {false, std::isnan(balance) ? balance : -balance};
}

RevenueChartRange revenueChartRange(const QList<MonthlyFinancial>& months)
{
    RevenueChartRange range;
    const qsizetype n = months.size();
    if (n == 0)
        return range;
    // A single month sits at x = 0, so half a unit on either side gives the axis a width and
    // centres the month.
    if (n == 1) {
        range.minX = -0.5;
        range.maxX = 0.5;
    } else {
        range.maxX = double(n - 1);
    }
    double lo = months.front().revenue;
    double hi = lo;
    for (const MonthlyFinancial& month : months) {
        lo = std::min({lo, month.revenue, month.expenses});
        hi = std::max({hi, month.revenue, month.expenses});
    }
    // A tenth of the span is left free above and below. When the values are all equal there is no
    // span, so a tenth of the value is taken, at least 1: months of nothing but zeros give -1 to
    // 1.
    const double margin = hi != lo ? (hi - lo) * 0.1 : std::max(std::abs(hi) * 0.1, 1.0);
    // Zero is always inside the range. Values from 2000 to 12000 have a margin of 1000 and give 0
    // to 13000.
    range.minY = std::min(0.0, lo - margin);
    range.maxY = std::max(0.0, hi + margin);
    return range;
}

int revenueChartGridLineCount(double minY, double maxY, double step)
{
    // Written as negated comparisons so that NaN is turned away as well.
    if (!(step > 0) || !(maxY >= minY))
        return 0;
    // Counts the multiples of the step within the limits, both ends included: -500 to 3000 by 1000
    // has 0, 1000, 2000 and 3000, so four. The cap keeps the conversion to int in range.
    const double first = std::ceil(minY / step);
    const double last = std::floor(maxY / step);
    return last < first ? 0 : int(std::min(last - first + 1, 1e9));
}

double revenueChartGridStep(double minY, double maxY)
{
    constexpr int maxLines = 10;
    constexpr double baseStep = 1000;
    if (!std::isfinite(minY) || !std::isfinite(maxY) || revenueChartGridLineCount(minY, maxY, baseStep) <= maxLines)
        return baseStep;
    // Tries 2000, 5000, 10000, 20000 and so on. For 0 to 13000 a step of 1000 would draw 14 lines,
    // while 2000 draws 7 and is taken. The loop has no end of its own: it relies on the limits
    // being finite, as checked above, so that a growing step leaves few enough lines.
    for (double magnitude = baseStep;; magnitude *= 10) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double step = factor * magnitude;
            if (step > baseStep && revenueChartGridLineCount(minY, maxY, step) <= maxLines)
                return step;
        }
    }
}

int revenueChartLabelInterval(int months, double width)
{
    if (months <= 0)
        return 1;
    // One label is given 80 units of width. At 400 there are 5 places, so 12 months get a label
    // every third month. A narrower chart still counts as one place, which avoids a division by
    // zero.
    const double places = std::max(width / 80, 1.0);
    const int k = int(std::ceil(months / places));
    // The clamp needs months to be at least 1, which the early return ensures.
    return std::clamp(k, 1, months);
}

QString formatThousandsLabel(double value)
{
    return formatTruncatedDecimal(value / 1000, 2) + u'k';
}


QList<Truck> trucksMatching(const QList<Truck>& trucks, const QString& query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return trucks;
    QList<Truck> kept;
    for (const Truck& truck : trucks) {
        // A missing make or model counts as empty text, which cannot contain the needle, as that
        // is not empty here.
        if (truck.plateNumber.toLower().contains(needle) || truck.make.value_or(QString()).toLower().contains(needle)
            || truck.model.value_or(QString()).toLower().contains(needle))
            kept.append(truck);
    }
    return kept;
}

QString truckMakeAndModel(const Truck& truck)
{
    QStringList parts;
    for (const std::optional<QString>& part : {truck.make, truck.model})
        if (part && !part->trimmed().isEmpty())
            parts.append(*part);
    return parts.join(u' ');
}

// The result points into `fleet`, so it is good only while that list lives unchanged; do not pass
// a temporary.
const Truck* dashboardTruckOf(const std::optional<QString>& truckId, const QList<Truck>& fleet)
{
    if (!truckId)
        return nullptr;
    for (const Truck& truck : fleet)
        if (truck.id == *truckId)
            return &truck;
    return nullptr;
}

DashboardTruckChipText dashboardTruckChipText(const std::optional<QString>& truckId, const QList<Truck>& fleet,
    Language language)
{
    if (!truckId)
        return {commonTexts::allTrucks.pick(language), false};
    if (const Truck* truck = dashboardTruckOf(truckId, fleet))
        return {truck->plateNumber.trimmed().isEmpty() ? commonTexts::allTrucks.pick(language) : truck->plateNumber, true};
    // A chosen truck that is not in the fleet is shown by its id, so the filter stays visible as
    // set.
    return {*truckId, true};
}

std::optional<std::optional<QString>> nextDashboardTruck(const std::optional<QString>& current,
    const std::optional<QString>& picked)
{
    // The outer optional says whether the filter changes, the inner one to what. Nothing picked
    // changes nothing, while an empty text picks all trucks.
    if (!picked)
        return std::nullopt;
    std::optional<QString> next;
    if (!picked->isEmpty())
        next = *picked;
    if (next == current)
        return std::nullopt;
    // Even an empty `next` is wrapped in an outer optional that has a value: with T1 current,
    // picking the empty text returns "change to no truck", not "no change".
    return next;
}

QString dueLabel(qint64 daysUntilDue, const AppStrings& strings)
{
    // The sign is turned for the text: -3 reads "3d overdue".
    if (daysUntilDue < 0)
        return QString::number(-daysUntilDue) + strings(TextPair{"d overdue", "д просрочие"});
    if (daysUntilDue == 0)
        return strings(TextPair{"Due today", "Дължимо днес"});
    if (daysUntilDue == 1)
        return strings(TextPair{"Due tomorrow", "Дължимо утре"});
    return strings(TextPair{"Due in ", "Дължимо след "}) + QString::number(daysUntilDue) + strings(TextPair{"d", "д"});
}

QColor dueColor(qint64 daysUntilDue)
{
    // The tests run from the most urgent down, each relying on the ones before: below 0, 0 to 3, 4
    // to 7, and later.
    if (daysUntilDue < 0)
        return QColor(0xF4, 0x43, 0x36);
    if (daysUntilDue <= 3)
        return QColor(0xFF, 0x98, 0x00);
    if (daysUntilDue <= 7)
        return QColor(0xFF, 0xC1, 0x07);
    return QColor(0x4C, 0xAF, 0x50);
}

QColor invoiceStatusColor(const QString& key)
{
    // A key that is no known status gets the draft's grey.
    switch (enumFromName<InvoiceStatus>(key).value_or(InvoiceStatus::draft)) {
    case InvoiceStatus::sent:
        return QColor(33, 150, 243);
    case InvoiceStatus::received:
        return QColor(156, 39, 176);
    case InvoiceStatus::paid:
        return QColor(76, 175, 80);
    case InvoiceStatus::overdue:
        return QColor(244, 67, 54);
    case InvoiceStatus::cancelled:
        return QColor(255, 152, 0);
    case InvoiceStatus::draft:
        break;
    }
    return QColor(158, 158, 158);
}

QString invoiceStatusKeyLabel(const QString& key, Language language)
{
    if (const auto status = enumFromName<InvoiceStatus>(key))
        return enumLabel(*status, language);
    // An unknown status is shown by its own trimmed text; only a blank one becomes "Unknown".
    const QString trimmed = key.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Unknown") : trimmed;
}

int invoiceStatusPercent(qint64 count, qint64 total)
{
    // Each share is rounded by itself, so they need not add up to 100: three statuses with one
    // invoice each give 33, 33 and 33.
    return total == 0 ? 0 : int(std::lround(double(count) * 100.0 / double(total)));
}

QString formatCompactAmount(double amount, const QString& currency)
{
    // The size decides the unit and the signed amount is formatted, so -2500 is shown in thousands
    // and keeps its minus.
    const double size = std::abs(amount);
    if (size >= 1000000)
        return formatRounded(amount / 1000000, 2) + QStringLiteral("M ") + currency;
    if (size >= 1000)
        return formatRounded(amount / 1000, 2) + QStringLiteral("K ") + currency;
    return formatAmountWithCurrency(amount, currency);
}

QString agingBucketLabel(int ageDays)
{
    // Tested from the oldest down, so each bound belongs to the younger bucket: 60 days is
    // "31-60", 61 is "60+".
    if (ageDays > 60)
        return QStringLiteral("60+");
    if (ageDays > 30)
        return QStringLiteral("31-60");
    if (ageDays > 7)
        return QStringLiteral("8-30");
    return QStringLiteral("0-7");
}

QList<double> financeTypeShares(const QList<double>& amounts)
{
    double total = 0;
    for (const double amount : amounts)
        total += amount;
    QList<double> shares;
    shares.reserve(amounts.size());
    // Fractions of 1, not percentages, in the order of the amounts: 30 and 10 give 0.75 and 0.25.
    // A total of zero or less gives 0 throughout.
    for (const double amount : amounts)
        shares.append(total > 0 ? amount / total : 0.0);
    return shares;
}

QString fuelLitresText(double litres)
{
    return formatTruncatedDecimal(litres, 3) + QStringLiteral(" L");
}

QString fuelDocumentsText(int count, const AppStrings& strings)
{
    // Only exactly one takes the singular; 0 takes the number and the suffix.
    return count == 1 ? strings(commonTexts::oneDocument) : QString::number(count) + strings(commonTexts::documentsSuffix);
}

} // namespace quorvane

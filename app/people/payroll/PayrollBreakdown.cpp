/*
 * Turns the six typed texts of a pay breakdown into numbers, a total and the records that are
 * saved and printed. fillBreakdownFromCalculation sets the texts, recomputeBreakdownTotal has to
 * follow any later edit, and buildConfirmedCalculation then copies that total as it stands. The
 * preview period and the payslip table are built from the confirmed calculation, so it has to
 * exist first. Texts are read in two ways: strictly for the validity check, which tells an empty
 * field from 0, and leniently for the arithmetic, which takes both as 0.
 */
#include "people/payroll/PayrollBreakdown.h"

#include "core/util/ExactMoney.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quorvane {
namespace {

// The inputs as numbers, in their order: days, day rate, km, km rate, drop-offs, drop-off rate.
std::array<double, 6> readInputs(const PayrollBreakdownInputs& inputs)
{
    return {parseBreakdownNumber(inputs.dayQuantity), parseBreakdownNumber(inputs.dayRate), parseBreakdownNumber(inputs.kmQuantity),
        parseBreakdownNumber(inputs.kmRate), parseBreakdownNumber(inputs.dropoffQuantity), parseBreakdownNumber(inputs.dropoffRate)};
}

// Strictly read: empty or unreadable text gives none.
std::optional<double> readStrict(const QString& text)
{
    // Built once and shared by later calls. It accepts "5.", ".5" and "1e3" but no grouping:
    // "1,234" reads as 1.234, while "1,234.5" becomes "1.234.5" and gives none.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?|nan|inf|infinity)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString cleaned = text;
    cleaned.replace(u',', u'.');
    cleaned = cleaned.trimmed();
    if (!number.match(cleaned).hasMatch())
        return std::nullopt;
    // The pattern lets through ASCII characters alone, so Latin-1 loses nothing. A number too
    // large for a double, such as "1e999", comes back infinite and is left to the callers' finite
    // checks.
    const QByteArray latin = cleaned.toLatin1();
    return std::strtod(latin.constData(), nullptr);
}

// Not-a-number counts as different from everything, itself included, so such a field always shows
// as an adjustment.
bool differs(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

} // namespace

double parseBreakdownNumber(const QString& text)
{
    return readStrict(text).value_or(0.0);
}

double parseBreakdownWholeNumber(const QString& text)
{
    // "4.5" gives 5 and "4.4" gives 4; infinity and not-a-number pass through unchanged.
    return std::round(parseBreakdownNumber(text));
}

void fillBreakdownFromCalculation(PayrollBreakdownInputs& inputs, const PayrollCalculation& calculation, const Worker& worker)
{
    inputs.dayQuantity = QString::number(calculation.totalDays);
    inputs.dayRate = formatExactDecimal(worker.perDayRate.value_or(0.0));
    // Empty rather than "0", so that missing evidence can't be taken for a measured 0 km;
    // breakdownInputsValid refuses the period until a figure is typed.
    inputs.kmQuantity = calculation.hasDistanceEvidence ? formatExactDecimal(calculation.totalDistance) : QString();
    inputs.kmRate = formatExactDecimal(worker.perKmRate.value_or(0.0));
    inputs.dropoffQuantity = QString::number(calculation.totalDropoffs);
    inputs.dropoffRate = formatExactDecimal(worker.perTripRate.value_or(0.0));
    inputs.bonusTotal = calculation.bonusEarnings;
    // Comes last because the total needs the bonus and all six texts. The reviewed truck, the
    // reason and the movement days keep their earlier values.
    recomputeBreakdownTotal(inputs);
}

void recomputeBreakdownTotal(PayrollBreakdownInputs& inputs)
{
    // Days and drop-offs go in unrounded here but rounded in buildConfirmedCalculation; the two
    // agree for inputs that breakdownInputsValid accepts.
    const std::array<double, 6> v = readInputs(inputs);
    if (!std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); })) {
        inputs.totalEarnings = 0;
        return;
    }
    // 5 days at 100, 1000 km at 0.10, 10 drop-offs at 2 and a bonus of 50 give 500 + 100 + 20 + 50
    // = 670.
    const double amounts[] = {multiplyMoneyExact(v[0], v[1]), multiplyMoneyExact(v[2], v[3]), multiplyMoneyExact(v[4], v[5]),
        inputs.bonusTotal};
    inputs.totalEarnings = sumMoneyExact(amounts);
}

bool breakdownInputsValid(const PayrollBreakdownInputs& inputs)
{
    for (const QString* text : {&inputs.dayQuantity, &inputs.dayRate, &inputs.kmQuantity, &inputs.kmRate, &inputs.dropoffQuantity,
             &inputs.dropoffRate}) {
        // Read strictly, since the lenient reading would let an empty or misspelt field pass as 0.
        const std::optional<double> value = readStrict(*text);
        if (!value || !std::isfinite(*value) || *value < 0)
            return false;
    }
    const double days = parseBreakdownNumber(inputs.dayQuantity);
    const double dropoffs = parseBreakdownNumber(inputs.dropoffQuantity);
    // "5.0" passes and "5.5" doesn't; the loop has already ruled out values that aren't finite.
    return days == std::round(days) && dropoffs == std::round(dropoffs);
}

bool breakdownAdjusted(const PayrollBreakdownInputs& inputs, const PayrollCalculation& calculation, const Worker& worker)
{
    if (inputs.reviewedTruckId)
        return true;
    // Even a typed "0" counts: the comparison below would see 0 against a distance of 0 and miss
    // that the operator supplied it.
    if (!calculation.hasDistanceEvidence && !inputs.kmQuantity.trimmed().isEmpty())
        return true;
    // Compared as numbers, without tolerance: "12,50" equals a rate of 12.5, "12.51" doesn't. A
    // rate the worker doesn't have compares as 0.
    return differs(parseBreakdownWholeNumber(inputs.dayQuantity), double(calculation.totalDays))
           || differs(parseBreakdownNumber(inputs.kmQuantity), calculation.totalDistance)
           || differs(parseBreakdownWholeNumber(inputs.dropoffQuantity), double(calculation.totalDropoffs))
           || differs(parseBreakdownNumber(inputs.dayRate), worker.perDayRate.value_or(0.0))
           || differs(parseBreakdownNumber(inputs.kmRate), worker.perKmRate.value_or(0.0))
           || differs(parseBreakdownNumber(inputs.dropoffRate), worker.perTripRate.value_or(0.0));
}

PayrollCalculation buildConfirmedCalculation(const PayrollBreakdownInputs& inputs, const PayrollCalculation& calculation,
                                             const Worker& worker)
{
    const double days = parseBreakdownWholeNumber(inputs.dayQuantity);
    const double dayRate = parseBreakdownNumber(inputs.dayRate);
    const double km = parseBreakdownNumber(inputs.kmQuantity);
    const double kmRate = parseBreakdownNumber(inputs.kmRate);
    const double dropoffs = parseBreakdownWholeNumber(inputs.dropoffQuantity);
    const double dropoffRate = parseBreakdownNumber(inputs.dropoffRate);
    const double kmAmount = multiplyMoneyExact(km, kmRate);
    const double dropoffAmount = multiplyMoneyExact(dropoffs, dropoffRate);
    const double base[] = {kmAmount, dropoffAmount};
    // Kilometres typed by the operator count as evidence from here on.
    const bool evidence = calculation.hasDistanceEvidence || !inputs.kmQuantity.trimmed().isEmpty();

    // Starting from a copy keeps what the operator can't edit, such as the trip ids, the bonuses
    // and the coverage.
    PayrollCalculation confirmed = calculation;
    confirmed.workerId = worker.id;
    confirmed.totalDistance = km;
    // The cast to an integer needs a finite value, so the inputs should have passed
    // breakdownInputsValid.
    confirmed.totalDropoffs = qint64(dropoffs);
    confirmed.totalDays = qint64(days);
    confirmed.dayEarnings = multiplyMoneyExact(days, dayRate);
    confirmed.baseEarnings = sumMoneyExact(base);
    confirmed.bonusEarnings = inputs.bonusTotal;
    // Taken over, not summed again: an edit without recomputeBreakdownTotal would leave it at odds
    // with the amounts above.
    confirmed.totalEarnings = inputs.totalEarnings;
    confirmed.currency = QStringLiteral("EUR");
    confirmed.hasDistanceEvidence = evidence;

    // Keys not set below, such as the trip ids and distance segments, stay as the calculation
    // wrote them.
    Json snapshot = calculation.snapshot.is_object() ? calculation.snapshot : Json::object();
    snapshot["version"] = 2;
    snapshot["rates"] = Json{{"day", dayRate}, {"kilometer", kmRate}, {"dropoff", dropoffRate}};
    snapshot["has_complete_coverage"] = calculation.hasCompleteCoverage;
    Json labels = Json::array();
    for (const QString& label : calculation.sourceLabels)
        labels.push_back(label.toStdString());
    snapshot["source_labels"] = std::move(labels);
    // buildPayslipPreviewPeriod reads this flag back to decide on the review.
    snapshot["manual_adjustment"] = breakdownAdjusted(inputs, calculation, worker);
    snapshot["has_distance_evidence"] = evidence;
    snapshot["manual_reason"] = inputs.adjustmentReason.trimmed().toStdString();
    snapshot["day_basis"] = qint64(days) == calculation.totalDays ? "calendar" : "manual";
    snapshot["vehicle_movement_days"] = inputs.vehicleMovementDays ? Json(*inputs.vehicleMovementDays) : Json();
    confirmed.snapshot = std::move(snapshot);
    return confirmed;
}

PayrollPeriod buildPayslipPreviewPeriod(const PayrollCalculation& confirmed, const Worker& worker, const QDate& periodStart, const QDate& periodEnd)
{
    PayrollPeriod period;
    period.id = QStringLiteral("preview");
    period.workerId = worker.id;
    period.periodStart = Instant::fromDateTime(periodStart.startOfDay(Qt::LocalTime));
    // The start of the last day itself, not of the day after it.
    period.periodEnd = Instant::fromDateTime(periodEnd.startOfDay(Qt::LocalTime));
    period.totalTrips = confirmed.totalTrips;
    period.totalDistance = confirmed.totalDistance;
    period.totalDropoffs = confirmed.totalDropoffs;
    period.totalDays = confirmed.totalDays;
    period.dayEarnings = confirmed.dayEarnings;
    period.baseEarnings = confirmed.baseEarnings;
    period.bonusEarnings = confirmed.bonusEarnings;
    period.totalEarnings = confirmed.totalEarnings;
    period.deductions = 0;
    period.currency = QStringLiteral("EUR");
    period.status = PayrollStatus::draft;
    const bool adjusted = confirmed.snapshot.value("manual_adjustment", false);
    // Untouched figures still need a review when the distance evidence doesn't cover the whole
    // period.
    period.requiresReview = adjusted || !confirmed.hasCompleteCoverage;
    period.calculationSnapshot = confirmed.snapshot;
    return period;
}

Worker workerWithEnteredRates(const PayrollBreakdownInputs& inputs, const Worker& worker)
{
    Worker copy = worker;
    // An empty or unreadable rate becomes 0, not "none"; the caller's worker stays unchanged.
    copy.perDayRate = parseBreakdownNumber(inputs.dayRate);
    copy.perKmRate = parseBreakdownNumber(inputs.kmRate);
    copy.perTripRate = parseBreakdownNumber(inputs.dropoffRate);
    return copy;
}

PayslipBreakdown buildPayslipBreakdown(const PayrollBreakdownInputs& inputs, const PayrollCalculation& confirmed)
{
    PayslipBreakdown b;
    b.days = double(confirmed.totalDays);
    b.dayRate = parseBreakdownNumber(inputs.dayRate);
    b.dayAmount = confirmed.dayEarnings;
    b.kilometers = confirmed.totalDistance;
    b.kilometerRate = parseBreakdownNumber(inputs.kmRate);
    // The confirmed base earnings hold kilometres and drop-offs in one sum, so both amounts are
    // worked out again. The rates come from the texts, so `inputs` must be the ones `confirmed`
    // was built from.
    b.kilometerAmount = multiplyMoneyExact(b.kilometers, b.kilometerRate);
    b.dropoffs = confirmed.totalDropoffs;
    b.dropoffRate = parseBreakdownNumber(inputs.dropoffRate);
    b.dropoffAmount = multiplyMoneyExact(double(b.dropoffs), b.dropoffRate);
    return b;
}

} // namespace quorvane

/*
 * Prepares rows of planned against actual distance for display: it sums a period, picks one order
 * of a truck, filters and sorts orders, and formats distances, percentages and time windows. Rows
 * without a comparison remain in the row count and in the lists but stay out of the sums, and a
 * missing value is written as a dash. storedGpsOdometer is separate from the rows and decides
 * whether the distance stored on a trip may serve as its actual distance. No function keeps state
 * between calls.
 */
#include "work_orders/hub/DistanceInsights.h"

#include "core/shell/AppStrings.h"
#include "core/util/NumberText.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "work_orders/records/TripDerivedValues.h"


#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString kNone = u"—"_s;
const QString kLegacySource = u"gps_odometer"_s;

// The plus depends on the digits as shown, so a small positive value that is cut to "0" gets no
// sign.
QString signedText(double value, const QString& unit)
{
    const QString digits = formatTruncatedDecimal(value);
    return (value > 0 && digits != u"0"_s ? u"+"_s : QString()) + digits + unit;
}

} // namespace

DistancePeriodTotals summarizeDistancePeriod(const QList<TripDistanceVariance>& rows)
{
    DistancePeriodTotals totals;
    totals.rowCount = int(rows.size());
    for (const TripDistanceVariance& row : rows) {
        // Both sums take the same rows, otherwise their difference would not be a variance. With
        // one row of 100 km planned and 110 km driven and a second of 50 km that is not
        // comparable, rowCount is 2, comparableCount 1, and the sums are 100 and 110. The test
        // also has to come before actualKm is dereferenced.
        if (!row.isComparable())
            continue;
        ++totals.comparableCount;
        totals.comparablePlannedKm += row.plannedKm;
        totals.comparableActualKm += *row.actualKm;
    }
    return totals;
}

std::optional<TripDistanceVariance> pickLargestVarianceOrder(const TruckDistanceVarianceSummary& group)
{
    if (group.rows.isEmpty())
        return std::nullopt;
    // Points into the group's rows, so only the chosen row is copied. Size counts without its
    // sign, so -40 km beats 25 km, and the strict comparison keeps the earlier row on a tie. If no
    // row has a variance, the first one is returned.
    const TripDistanceVariance* kept = nullptr;
    for (const TripDistanceVariance& row : group.rows) {
        const std::optional<double> variance = row.varianceKm();
        if (variance && (!kept || std::abs(*variance) > std::abs(*kept->varianceKm())))
            kept = &row;
    }
    return kept ? *kept : group.rows.first();
}

QList<TripDistanceVariance> visibleVarianceOrders(const QList<TripDistanceVariance>& rows, const QString& search,
    VarianceOrderSort sort)
{
    // Run on every keystroke: the rows that match are ordered by their positions and keys, and
    // each is copied once into the result (a row holds its whole work order).
    const QString query = search.trimmed();
    // An empty search keeps every row. A row without a customer name can still match by its number
    // or route.
    const auto matches = [&](const TripDistanceVariance& row) {
        return query.isEmpty() || row.trip.tripNumber.contains(query, Qt::CaseInsensitive)
            || (row.trip.customerName && row.trip.customerName->contains(query, Qt::CaseInsensitive))
            || row.routeLabel.contains(query, Qt::CaseInsensitive);
    };
    std::vector<qsizetype> kept;
    kept.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (matches(rows[i]))
            kept.push_back(i);
    switch (sort) {
    case VarianceOrderSort::largestVariance: {
        // The magnitudes are computed once, before sorting, and are indexed by position in `rows`,
        // not in `kept`. The start value -1 is below any absolute variance, so rows without one
        // come last, even after a variance of 0.
        std::vector<double> magnitude(size_t(rows.size()), -1.0);
        for (const qsizetype i : kept) {
            if (const std::optional<double> variance = rows[i].varianceKm())
                magnitude[size_t(i)] = std::abs(*variance);
        }
        // The sort is stable, here and in the other orders, so rows with equal keys keep the order
        // in which they came.
        std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) { return magnitude[size_t(a)] > magnitude[size_t(b)]; });
        break;
    }
    case VarianceOrderSort::newest:
        // The swapped operands put the latest first stop at the top.
        std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) { return rows[b].firstStopAt < rows[a].firstStopAt; });
        break;
    case VarianceOrderSort::workOrder:
        // Numbers are compared as text, character by character, so "A-10" comes before "A-9".
        std::stable_sort(kept.begin(), kept.end(),
            [&](qsizetype a, qsizetype b) { return rows[a].trip.tripNumber < rows[b].trip.tripNumber; });
        break;
    }
    QList<TripDistanceVariance> visible;
    visible.reserve(qsizetype(kept.size()));
    for (const qsizetype i : kept)
        visible.append(rows[i]);
    return visible;
}

std::optional<double> variancePercent(const TripDistanceVariance& row)
{
    const std::optional<double> variance = row.varianceKm();
    if (!variance)
        return std::nullopt;
    // The sign is kept: 200 km planned with a variance of -50 km gives -25.
    return *variance / row.plannedKm * 100.0;
}

QString formatTruncatedKilometres(double km, Language language) { return formatTruncatedDecimal(km) + sharedTexts::km.pick(language); }

QString formatSignedKilometres(std::optional<double> km, Language language)
{
    if (!km)
        return kNone;
    return signedText(*km, sharedTexts::km.pick(language));
}

QString formatSignedPercent(double percent) { return signedText(percent, u"%"_s); }

QString varianceStatusText(TripActualDistanceStatus status, Language language)
{
    switch (status) {
    case TripActualDistanceStatus::available:
        return TextPair{"No data available", "Няма налични данни"}.pick(language);
    case TripActualDistanceStatus::unlinked:
        return TextPair{"Unlinked", "Без връзка"}.pick(language);
    case TripActualDistanceStatus::missingGpsData:
        return TextPair{"Mileage unavailable", "Няма данни за пробег"}.pick(language);
    case TripActualDistanceStatus::notStarted:
        return TextPair{"Not started", "Не е започнала"}.pick(language);
    }
    return kNone;
}

QString formatVarianceWindow(const std::optional<Instant>& start, const std::optional<Instant>& end, Language language)
{
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    // The times are converted to UTC because the texts below label them so. The locale affects the
    // month name, not the time zone.
    const auto utc = [&](const Instant& at) { return locale.toString(at.toUtc().toDateTime().toUTC(), u"dd MMM, HH:mm"_s); };
    // The case with both ends must be tested first, as each single test below would hold for it
    // too. An open side is shown as an ellipsis.
    if (start && end)
        return utc(*start) + u" - "_s + utc(*end) + u" UTC"_s;
    if (end)
        return u"… - "_s + utc(*end) + u" UTC"_s;
    if (start)
        return utc(*start) + u" UTC - …"_s;
    return kNone;
}

std::optional<TripActualDistanceResult> storedGpsOdometer(const Trip& trip)
{
    if (!hasCurrentActualDistance(trip))
        return std::nullopt;
    const QString source = trip.actualDistanceSource.value_or(QString()).trimmed();
    // From the cutover on, any source that begins with the legacy prefix is refused, while earlier
    // trips may still use it. A trip without a source reads as empty text and passes.
    if (isOnOrAfterActualsCutover(trip) && source.startsWith(kLegacySource))
        return std::nullopt;
    TripActualDistanceResult result;
    result.status = TripActualDistanceStatus::available;
    result.actual_distance_meters = trip.actualDistance;
    // The source is passed on as stored; the trimmed copy serves only the test above.
    result.source = trip.actualDistanceSource;
    return result;
}


} // namespace quorvane

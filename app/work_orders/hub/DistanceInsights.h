#pragma once

// What the hub's planned-against-driven cards show of a period's distance rows: the period's
// totals, the order a truck opens on, the explorer's search and sorts, and the kilometre texts.
// Also the GPS distance stored on a work order, as far as it can be shown before any live lookup.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "work_orders/lists/DistanceVariance.h"
#endif

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct DistancePeriodTotals {
    int rowCount = 0;
    int comparableCount = 0;
    double comparablePlannedKm = 0;
    double comparableActualKm = 0;
    friend bool operator==(const DistancePeriodTotals&, const DistancePeriodTotals&) = default;
};
DistancePeriodTotals summarizeDistancePeriod(const QList<TripDistanceVariance>& rows);

// The comparable row of the largest absolute variance (the first of equal ones); without one the
// group's first row; none for an empty group.
std::optional<TripDistanceVariance> pickLargestVarianceOrder(const TruckDistanceVarianceSummary& group);

enum class VarianceOrderSort { largestVariance, newest, workOrder };
// The rows whose number, customer or route contains the trimmed search in any letter case, in the
// sort's order, equal keys keeping the rows' order (a row without variance counts as -1 for the
// largest-variance order).
QList<TripDistanceVariance> visibleVarianceOrders(const QList<TripDistanceVariance>& rows, const QString& search,
    VarianceOrderSort sort);

// Variance over planned kilometres, in per cent, for a row with a variance.
std::optional<double> variancePercent(const TripDistanceVariance& row);

// "1234.56 km": cut toward zero to two decimals, no grouping.
QString formatTruncatedKilometres(double km, Language language = Language::english);
// "+12.34 km", "-7.89 km", "0 km"; "—" for none.
QString formatSignedKilometres(std::optional<double> km, Language language = Language::english);
// "+4.5%".
QString formatSignedPercent(double percent);
// Why a row has no usable actual distance, as the explorer says it.
QString varianceStatusText(TripActualDistanceStatus status, Language language);
// "05 Dec, 08:00 - 06 Dec, 17:30 UTC"; an unknown end reads "…"; "—" with neither.
QString formatVarianceWindow(const std::optional<Instant>& start, const std::optional<Instant>& end, Language language);

// The distance stored on the work order as an available result, where it may be shown as it is.
std::optional<TripActualDistanceResult> storedGpsOdometer(const Trip& trip);

} // namespace quorvane

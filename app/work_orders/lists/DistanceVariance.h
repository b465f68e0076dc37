#pragma once

// Planned against GPS-driven kilometres: one row per work order of a period, and the rows summed
// per truck. Pure computation on loaded work orders and their actual-distance results. A row
// keeps of its work order what the dashboard needs of it (PeriodWorkOrder), not the whole record.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/PeriodWorkOrder.h"
#include "work_orders/api/TripActualDistanceResult.h"
#endif

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

struct TripDistanceVariance {
    PeriodWorkOrder trip;
    double plannedKm = 0;
    std::optional<double> actualKm;
    TripActualDistanceStatus status = TripActualDistanceStatus::missingGpsData;
    Instant firstStopAt;
    QString routeLabel;
    QString truckLabel;
    std::optional<QString> providerLabel;
    std::optional<QString> providerVehicleName;
    std::optional<QString> source;
    std::optional<Instant> queryStartAt;
    std::optional<Instant> queryEndAt;
    std::optional<double> startOdometerKm;
    std::optional<double> endOdometerKm;
    // The result the row's fields come from (none: no result); held apart, as a year's rows
    // mostly have none and a result takes some 350 bytes.
    std::shared_ptr<const TripActualDistanceResult> actualDistance;
    std::optional<double> fuelConsumedLiters;
    std::optional<double> fuelConsumptionLPer100Km;

    // A completed work order with a planned distance and an available, finite, non-negative actual one.
    bool isComparable() const;
    // Actual minus planned kilometres of a comparable row (positive: more driven than planned).
    std::optional<double> varianceKm() const;
    // The same work order with every result-dependent field taken from `result` (none: no result).
    TripDistanceVariance withActualDistance(const std::optional<TripActualDistanceResult>& result) const;
};

struct TruckDistanceVarianceSummary {
    QString key;
    QString label;
    QList<TripDistanceVariance> rows;
    double comparablePlannedKm = 0;
    double comparableActualKm = 0;
    double varianceKm = 0;
    int comparableCount = 0;
};

// "Sofia → Varna": the city of the first loading stop and of the last unloading stop (the
// second-to-last comma part of an address, or all of it), either alone, or "—" with neither.
QString tripRouteLabel(const Trip& trip);
// What the dashboard keeps of the work order (its stored distance left out); `stopsFrom`: the
// loading and unloading stops kept whole are those planned at or after it (none: every one).
PeriodWorkOrder periodWorkOrderOf(const Trip& trip, std::optional<Instant> stopsFrom = std::nullopt);
TripDistanceVariance buildTripDistanceVariance(const Trip& trip, const std::optional<TripActualDistanceResult>& result);
// One row per work order, newest first stop first, equal times by trip number.
QList<TripDistanceVariance> buildDistanceVarianceRows(const QList<Trip>& trips,
                                                      const QHash<QString, TripActualDistanceResult>& results);
// The same rows of what a read's pages kept of their work orders (taken in order, and emptied:
// each is moved into its row). `rowOfTrip`, when given, gets the position of each work order's
// row, in the order the work orders were given.
QList<TripDistanceVariance> buildDistanceVarianceRows(std::vector<QList<PeriodWorkOrder>>&& pages,
    const QHash<QString, TripActualDistanceResult>& results, std::vector<qsizetype>* rowOfTrip = nullptr);
// By truck id ("id:…"), else by normalised plate ("plate:…"); rows of neither are left out. Largest
// absolute variance first, equal ones by label.
QList<TruckDistanceVarianceSummary> groupDistanceVarianceByTruck(const QList<TripDistanceVariance>& rows);

} // namespace quorvane

#pragma once

// What each truck cost in a period, kept in three groups that are never added together: recorded
// costs (expense lines and maintenance entered by hand), fixed costs spread over calendar days and
// the fuel and toll amounts saved on work orders. A pure computation over copied inputs, so that
// it may run off the event loop.

#include "fleet/api/FleetCosts.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif
#include "core/runtime/TextPair.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// One amount of an expense document attributed to a truck (or to none), already in the reporting
// currency and without VAT.
struct RecordedExpenseLine {
    std::optional<QString> truckId;
    Instant date;
    QString category;
    double amount = 0;
    QString sourceKey;
    QString label;
};

// One amount of the projection; no vehicle means unassigned, no amount means the work order saved
// none that can be used.
struct FleetCostLine {
    std::optional<QString> vehicleId;
    Instant date;
    FleetCostGroup group = FleetCostGroup::recorded;
    QString category;
    QString key;
    QString label;
    std::optional<double> amount;
};

struct FleetCostProjectionInput {
    QString reportingCurrency;
    QList<RecordedExpenseLine> recordedExpenses;
    QList<TruckCost> truckCosts;
    QList<MaintenanceRecord> maintenanceRecords;
    FleetCostPeriod period;
    QList<Trip> workOrders;
    QList<Truck> trucks;
};

// The result. A key with no vehicle holds the sums of all vehicles; unassigned lines are only in
// `entries`.
struct FleetCostAnalysis {
    QString currency;
    QList<Truck> vehicles;
    QList<Trip> matchedWorkOrders;
    QList<FleetCostLine> entries;
    QHash<FleetCostGroup, QHash<QString, QList<FleetCostLine>>> entriesByGroupAndVehicle;
    QHash<FleetCostGroup, QHash<QString, double>> totalsByGroupAndVehicle;
    QHash<QString, int> missingEstimateComponents;
    QHash<QString, int> availableEstimateComponents;

    // Each query takes a vehicle id, none for all vehicles.
    QList<FleetCostLine> entriesFor(FleetCostGroup group, const std::optional<QString>& vehicleId) const;
    double groupTotal(FleetCostGroup group, const std::optional<QString>& vehicleId) const;
    // The sums per category, in the order the categories first appear; lines without amount left out.
    QList<std::pair<QString, double>> categoryTotals(FleetCostGroup group, const std::optional<QString>& vehicleId) const;
    // The sums per calendar month (keyed by its first day), months ascending.
    QMap<QDate, double> monthlyTotals(FleetCostGroup group, const std::optional<QString>& vehicleId) const;
    int missingEstimateCount(const std::optional<QString>& vehicleId) const;
    int availableEstimateCount(const std::optional<QString>& vehicleId) const;
};

FleetCostAnalysis buildFleetCostProjection(const FleetCostProjectionInput& input);

// The same on a thread of its own, "fleet.cost.projection", that lives for this one run: the input
// is copied into it and the result copied back; nothing else is shared. A failure is rethrown here.
QCoro::Task<FleetCostAnalysis> projectFleetCostsOnWorker(FleetCostProjectionInput input);

// The fleet truck a work order runs on: its truck id, else its vehicle identity, else its plate
// when exactly one truck carries it; none otherwise.
std::optional<Truck> matchTripToFleetTruck(const Trip& trip, const QList<Truck>& trucks);

QString fleetCostGroupLabel(Language language, FleetCostGroup group);
QString fleetCostCategoryLabel(Language language, const QString& category);
QString fleetCostCoverageText(Language language, const FleetCostAnalysis& analysis, const std::optional<QString>& vehicleId);

} // namespace quorvane

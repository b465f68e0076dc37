#pragma once

// The operational condition of the company's vehicles as the fleet screens read it: each
// vehicle's availability, open defects, current repair jobs, inspections and open downtime. The
// commands that change them are not here; only the snapshot they leave behind.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FleetEnums.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct FleetVehicleState {
    QUORVANE_RECORD(FleetVehicleState,
        (QString) truckId,
        (FleetAvailability) state,
        (std::optional<QString>) reason,
        (std::optional<Instant>) expectedReturnAt,
        (std::optional<Instant>) updatedAt)
};

struct FleetDefect {
    QUORVANE_RECORD(FleetDefect,
        (QString) id,
        (QString) truckId,
        (QString) summary,
        (QString) severity,
        (QString) status,
        (std::optional<Instant>) createdAt,
        // Vehicle documents (photos and papers) the report was filed with.
        (QList<QString>) documentIds,
        // The driver's defect report it came from, when a driver reported it.
        (std::optional<QString>) sourceReportId)
};

struct FleetRepairJob {
    QUORVANE_RECORD(FleetRepairJob,
        (QString) id,
        (QString) truckId,
        (QString) description,
        (QString) status,
        (std::optional<QString>) serviceProvider,
        (std::optional<double>) estimatedCost,
        (std::optional<double>) actualCost,
        (std::optional<Instant>) expectedReturnAt,
        (std::optional<Instant>) appointmentAt,
        (bool) requiresApproval,
        (std::optional<Instant>) approvedAt,
        (std::optional<double>) approvedBudget,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) completedAt)
};

struct FleetInspection {
    QUORVANE_RECORD(FleetInspection,
        (QString) id,
        (QString) truckId,
        (bool) passed,
        (std::optional<QString>) note,
        (Instant) performedAt,
        (QList<QString>) documentIds)
};

struct FleetDowntime {
    QUORVANE_RECORD(FleetDowntime,
        (QString) id,
        (QString) truckId,
        (Instant) startedAt,
        (std::optional<Instant>) endedAt,
        (std::optional<QString>) reason)
};

// One answer of `fleet_operations_snapshot` (records::fromJson): each list missing, null or of
// another kind empty, an answer that is no object nothing; a row that does not fit its record
// fails the answer with the row's own failure.
struct FleetOperationsSnapshot {
    QUORVANE_RECORD(FleetOperationsSnapshot,
        (QList<FleetVehicleState>) states,
        (QList<FleetDefect>) defects,
        (QList<FleetRepairJob>) repairs,
        (QList<FleetInspection>) inspections,
        (QList<FleetDowntime>) downtime)

    struct RowsForm;
    template <typename Self = FleetOperationsSnapshot>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(states, RowsForm), QUORVANE_JSON_FORM(defects, RowsForm),
            QUORVANE_JSON_FORM(repairs, RowsForm), QUORVANE_JSON_FORM(inspections, RowsForm),
            QUORVANE_JSON_FORM(downtime, RowsForm)};
    }
    static FleetOperationsSnapshot jsonNotAnObject(const Json& answer);
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);

    // Every vehicle with a state row; the others are unknown.
    QHash<QString, FleetAvailability> availabilityByTruck() const;
    // The newest first, as the snapshot holds them.
    QList<FleetDefect> defectsOf(const QString& truckId) const;
    QList<FleetRepairJob> repairsOf(const QString& truckId) const;
    QList<FleetInspection> inspectionsOf(const QString& truckId) const;
    QList<FleetDowntime> downtimeOf(const QString& truckId) const;
};

// The vehicle's availability; unknown when the snapshot has no state row for it.
FleetAvailability fleetAvailabilityOf(const FleetOperationsSnapshot& snapshot, const QString& truckId);

// Appends the lists of `part` to `into`.
void mergeFleetOperationsSnapshot(FleetOperationsSnapshot& into, FleetOperationsSnapshot part);

// The snapshot of the vehicles: the distinct ids, sorted, 100 per call, the answers merged.
QCoro::Task<FleetOperationsSnapshot> loadFleetOperationsSnapshot(BackendClient& client, QStringList truckIds);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::FleetOperationsSnapshot)

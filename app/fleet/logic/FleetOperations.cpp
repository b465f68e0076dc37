#include "fleet/logic/FleetOperations.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/JsonReader.h"

#include <algorithm>

namespace quorvane {

namespace {

constexpr qsizetype kTrucksPerSnapshot = 100;

template<typename R>
QList<R> readList(const Json& answer, const char* key)
{
    QList<R> list;
    if (const Json* rows = JsonReader(answer).array(key)) {
        for (const Json& row : *rows)
            list.append(records::fromJson<R>(row));
    }
    return list;
}

template<typename R>
QList<R> ofTruck(const QList<R>& rows, const QString& truckId)
{
    QList<R> found;
    for (const R& row : rows) {
        if (row.truckId == truckId)
            found.append(row);
    }
    return found;
}

} // namespace

QHash<QString, FleetAvailability> FleetOperationsSnapshot::availabilityByTruck() const
{
    QHash<QString, FleetAvailability> map;
    for (const FleetVehicleState& state : states)
        map.insert(state.truckId, state.state);
    return map;
}

FleetAvailability fleetAvailabilityOf(const FleetOperationsSnapshot& snapshot, const QString& truckId)
{
    for (const FleetVehicleState& state : snapshot.states) {
        if (state.truckId == truckId)
            return state.state;
    }
    return FleetAvailability::unknown;
}

QList<FleetDefect> FleetOperationsSnapshot::defectsOf(const QString& truckId) const
{
    return ofTruck(defects, truckId);
}

QList<FleetRepairJob> FleetOperationsSnapshot::repairsOf(const QString& truckId) const
{
    return ofTruck(repairs, truckId);
}

QList<FleetInspection> FleetOperationsSnapshot::inspectionsOf(const QString& truckId) const
{
    return ofTruck(inspections, truckId);
}

QList<FleetDowntime> FleetOperationsSnapshot::downtimeOf(const QString& truckId) const
{
    return ofTruck(downtime, truckId);
}

FleetOperationsSnapshot fleetOperationsSnapshotFromJson(const Json& answer)
{
    FleetOperationsSnapshot snapshot;
    if (!answer.is_object())
        return snapshot;
    snapshot.states = readList<FleetVehicleState>(answer, "states");
    snapshot.defects = readList<FleetDefect>(answer, "defects");
    snapshot.repairs = readList<FleetRepairJob>(answer, "repairs");
    snapshot.inspections = readList<FleetInspection>(answer, "inspections");
    snapshot.downtime = readList<FleetDowntime>(answer, "downtime");
    return snapshot;
}

void mergeFleetOperationsSnapshot(FleetOperationsSnapshot& into, FleetOperationsSnapshot part)
{
    into.states.append(std::move(part.states));
    into.defects.append(std::move(part.defects));
    into.repairs.append(std::move(part.repairs));
    into.inspections.append(std::move(part.inspections));
    into.downtime.append(std::move(part.downtime));
}

QCoro::Task<FleetOperationsSnapshot> loadFleetOperationsSnapshot(BackendClient& client, QStringList truckIds)
{
    std::sort(truckIds.begin(), truckIds.end());
    truckIds.erase(std::unique(truckIds.begin(), truckIds.end()), truckIds.end());
    FleetOperationsSnapshot snapshot;
    for (qsizetype start = 0; start < truckIds.size(); start += kTrucksPerSnapshot) {
        Json ids = Json::array();
        for (const QString& id : truckIds.mid(start, kTrucksPerSnapshot))
            ids.push_back(id.toStdString());
        // Built apart: GCC 12 cannot keep a braced list with a literal key across a co_await.
        Json params = Json::object();
        params["p_truck_ids"] = std::move(ids);
        const Json answer = co_await client.rpc(QStringLiteral("fleet_operations_snapshot"), params).execute();
        mergeFleetOperationsSnapshot(snapshot, fleetOperationsSnapshotFromJson(answer));
    }
    co_return snapshot;
}

} // namespace quorvane

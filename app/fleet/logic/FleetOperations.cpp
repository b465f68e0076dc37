/*
 * Loads the fleet's operational state from the backend in batches of truck ids and merges the
 * answers into one snapshot, which is then queried per truck. Each answer is parsed through the
 * JSON form at the end of the file, which tolerates missing lists but not malformed rows. The
 * queries scan the lists in memory and make no further calls.
 */
#include "fleet/logic/FleetOperations.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"

#include <algorithm>

namespace quorvane {

namespace {

constexpr qsizetype kTrucksPerSnapshot = 100;

// Serves any row type with a truckId. The rows keep their order, so a list that is newest first
// stays so.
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

// If a truck had two state rows, the later one would stay, because insert replaces the value of an
// existing key.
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

FleetOperationsSnapshot FleetOperationsSnapshot::jsonNotAnObject(const Json&)
{
    return {};
}

// Cuts the path at its first "." or "[". A dot is dropped and a bracket kept: "defects.severity"
// gives "severity", "defects[2].severity" gives "[2].severity", and "defects" alone gives an empty
// path.
void FleetOperationsSnapshot::jsonFailure(const records::RecordJsonException& failure)
{
    // The row's own failure: its path within the row, without the list's key before it.
    const std::string& path = failure.path();
    const std::size_t end = path.find_first_of(".[");
    std::string within = end == std::string::npos ? std::string() : path.substr(path[end] == '.' ? end + 1 : end);
    throw records::RecordJsonException(std::move(within), failure.problem());
}

// Appending keeps each truck's row order only if all rows of a truck come from one part. The
// loader ensures this by asking for each id once.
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
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(truckIds.begin(), truckIds.end());
    truckIds.erase(std::unique(truckIds.begin(), truckIds.end()), truckIds.end());
    FleetOperationsSnapshot snapshot;
    // 250 distinct ids make three calls, of 100, 100 and 50. No ids make no call and give an empty
    // snapshot.
    for (qsizetype start = 0; start < truckIds.size(); start += kTrucksPerSnapshot) {
        Json ids = Json::array();
        for (const QString& id : truckIds.mid(start, kTrucksPerSnapshot))
            ids.push_back(id.toStdString());
        // Built apart: GCC 12 cannot keep a braced list with a literal key across a co_await.
        Json params = Json::object();
        params["p_truck_ids"] = std::move(ids);
        // The batches run one after another. A failure in any of them ends the task, and the parts
        // already merged are lost with it.
        const Json answer = co_await client.rpc(QStringLiteral("fleet_operations_snapshot"), params).execute();
        mergeFleetOperationsSnapshot(snapshot, records::fromJson<FleetOperationsSnapshot>(answer));
    }
    co_return snapshot;
}

} // namespace quorvane

namespace quorvane::records {

// A list of rows, each read by its own record; a value that is no list is none.
template <typename Dependent>
struct JsonForm<FleetOperationsSnapshot::RowsForm, Dependent> {
    template <typename R>
    static Json write(const QList<R>& rows)
    {
        Json out = Json::array();
        for (const R& row : rows)
            out.push_back(toJson(row));
        return out;
    }
    template <typename R>
    static void read(const Json& value, QList<R>& out)
    {
        // Appends to the target list rather than replacing it.
        out.append(records::listFromJsonOrNone<R>(value));
    }
    template <typename R>
    static void absent(QList<R>& out)
    {
        out.clear();
    }
};

} // namespace quorvane::records

// Has to stand after the JsonForm specialization above, which the generated code uses for the five
// lists.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::FleetOperationsSnapshot)

/*
 * Statistics are read through backend procedures and turned into typed results.
 * TransportStatisticsReader builds the arguments, looks the answer up in a cache with a 60 second
 * setting and calls the backend with at most one retry. The free functions above it then read the
 * answer's rows leniently, so a missing row or column shows as 0 rather than failing.
 */
#include "work_orders/api/TransportStatisticsReads.h"

#include "core/backend/BackendErrorClassification.h"
#include "core/runtime/JsonReader.h"
#include "core/util/NumberText.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

Json firstRow(const Json& rows)
{
    // Takes the first row of an array or a bare object. Anything else becomes an empty object,
    // from which countOf and amountOf read 0.
    if (rows.is_array() && !rows.empty() && rows.front().is_object())
        return rows.front();
    return rows.is_object() ? rows : Json::object();
}

qint64 countOf(const Json& row, const char* key)
{
    const auto found = row.find(key);
    return found == row.end() ? 0 : parseLooseInt(*found);
}

double amountOf(const Json& row, const char* key)
{
    const auto found = row.find(key);
    return found == row.end() ? 0 : parseLooseDouble(*found);
}

Json sortedIds(const QSet<QString>& ids)
{
    // A QSet has no dependable order. Sorting gives the same selection the same argument text, and
    // call() uses that text in its cache key.
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    Json list = Json::array();
    for (const QString& id : sorted)
        list.push_back(id.toStdString());
    return list;
}

} // namespace

TransportTripOverview tripOverviewFromRows(const Json& rows)
{
    const Json row = firstRow(rows);
    return {countOf(row, "total_trips"), countOf(row, "active_trips"), countOf(row, "completed_trips"),
        countOf(row, "in_progress_trips"), countOf(row, "planned_trips")};
}

TransportFleetOverview fleetOverviewFromRows(const Json& rows)
{
    const Json row = firstRow(rows);
    return {countOf(row, "truck_count"), countOf(row, "active_truck_count"), amountOf(row, "total_distance_km")};
}

QList<TransportTopRoute> topRoutesFromRows(const Json& rows)
{
    QList<TransportTopRoute> routes;
    if (!rows.is_array())
        return routes;
    for (const Json& row : rows) {
        if (row.is_object())
            routes.append({JsonReader(row).textOr("route_label").trimmed(), countOf(row, "trip_count")});
    }
    // The cut comes after rows that are not objects are skipped, so those do not use up a place.
    // The backend's order is kept, and a shorter list passes whole.
    return routes.mid(0, 5);
}

QList<TransportFleetUtilization> fleetUtilizationFromRows(const Json& rows)
{
    QList<TransportFleetUtilization> trucks;
    if (!rows.is_array())
        return trucks;
    for (const Json& row : rows) {
        if (row.is_object())
            trucks.append({JsonReader(row).textOr("truck_plate").trimmed(), countOf(row, "trip_count"),
                amountOf(row, "total_revenue")});
    }
    return trucks.mid(0, 5);
}

TransportStatisticsReader::TransportStatisticsReader(BackendClient& client, const Clock& clock)
    : m_client(client), m_cache(clock, std::chrono::seconds(60))
{
}

Json TransportStatisticsReader::arguments(const TransportStatisticsRequest& request)
{
    Json args = Json::object();
    args["p_company_id"] = request.companyId.toStdString();
    args["p_start_date"] = request.start.toIsoUtc().toStdString();
    args["p_end_date"] = request.endExclusive.toIsoUtc().toStdString();
    args["p_truck_ids"] = sortedIds(request.truckIds);
    args["p_customer_ids"] = sortedIds(request.customerIds);
    // Without a limit the key is left out altogether instead of being sent as null.
    if (request.limit)
        args["p_limit"] = *request.limit;
    return args;
}

QCoro::Task<Json> TransportStatisticsReader::call(TransportStatisticsRequest request)
{
    const Json args = arguments(request);
    // The key holds the procedure and all its arguments, so two requests share an answer only when
    // both match.
    const QString key = request.procedure + u"|"_s + QString::fromStdString(args.dump());
    // The lambda takes copies and a client pointer, so it depends on neither this reader nor the
    // request.
    BackendClient* client = &m_client;
    const QString procedure = request.procedure;
    QCoro::Task<Json> reading = m_cache.get(key, [client, procedure, args]() -> QCoro::Task<Json> {
        // A passing failure (network, time-out, a busy backend) is asked once more.
        for (int attempt = 0;; ++attempt) {
            std::exception_ptr failure;
            try {
                const RestQuery query = client->rpc(procedure, args);
                QCoro::Task<Json> running = query.execute();
                const Json answer = co_await std::move(running);
                // Answers are brought to array form: null becomes an empty array and a single
                // object an array of one.
                if (answer.is_null())
                    co_return Json::array();
                co_return answer.is_array() ? answer : Json::array({answer});
            } catch (...) {
                failure = std::current_exception();
            }
            // A transient failure on attempt 0 loops to attempt 1; any failure there, or a lasting
            // one at once, goes to the caller unchanged.
            if (attempt > 0 || !isTransientBackendError(failure))
                std::rethrow_exception(failure);
        }
    });
    co_return co_await std::move(reading);
}

void TransportStatisticsReader::invalidate() { m_cache.invalidate(); }

} // namespace quorvane

/*
 * Converts GPS samples and work order snapshots to backend rows and back, and decides by input
 * fingerprint whether a stored route or result may stay. Samples leave through tripGpsHistoryRow
 * and return through gpsPointFromHistoryRow. The snapshot writers first read the row's fingerprint
 * and version, then choose between keeping, resetting and skipping. storeRoute and
 * upgradeLegacyFingerprint repeat the values they read as filters of their update, so a row
 * changed in between is not touched. The coroutines take the client before their first suspension
 * and use only that local afterwards.
 */
#include "gps/tracks/TripGpsTrackStore.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString kHistory = u"trip_gps_history"_s;
const QString kSnapshots = u"trip_gps_snapshots"_s;

// An absent value is written as an explicit null, not left out: the rows of one bulk upsert then
// all carry the same columns, and a sample stored again clears an old value.
Json orNull(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json orNull(const std::optional<bool>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json orNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// tripTrackSyncWindow puts its bounds through the same actualsInstant step, so a bound read back
// from the snapshot can compare equal to a newly computed one.
std::string utcWire(const Instant& value)
{
    return actualsInstant(value).toIsoUtc().toStdString();
}

// These four columns belong together: storeRoute writes them all at once, and resultRow clears the
// same four when a route is dropped.
Json routeColumns(Instant capturedAt, const QList<QList<double>>& polyline, Instant windowEnd, Instant windowStart)
{
    return Json{{"route_polyline", routePairsJson(polyline)}, {"route_window_start_at", utcWire(windowStart)},
        {"route_window_end_at", utcWire(windowEnd)}, {"route_captured_at", utcWire(capturedAt)}};
}

// The row created by the route writer (as the one-row list an upsert sends): no result yet.
Json newSnapshotRow(const Json& columns, const QString& tripId, const QString& fingerprint)
{
    Json row = columns;
    row["trip_id"] = tripId.toStdString();
    row["input_fingerprint"] = fingerprint.toStdString();
    row["snapshot_version"] = kTripGpsSnapshotVersion;
    row["actual_status"] = "missingGpsData";
    Json rows = Json::array();
    rows.push_back(std::move(row));
    return rows;
}

// The route joins a row of the same inputs (naming its planned km when the row does not); a row
// of other inputs takes ours and loses its result.
void adoptInputs(Json& columns, const TripGpsSnapshot& stored, const QString& fingerprint)
{
    // A match does not mean equal text: an older plain fingerprint can match the completed form of
    // the same inputs, which is what upgradeLegacyFingerprint relies on.
    const bool matches = stored.matchesFingerprint(fingerprint);
    if (!matches || !stored.plannedKmFromFingerprint())
        columns["input_fingerprint"] = fingerprint.toStdString();
    if (matches)
        return;
    // The old result was computed from other inputs, so it is cleared in the same update that
    // brings the new fingerprint and route. Split into two updates, a reader could find the new
    // fingerprint beside the old distance.
    columns["snapshot_version"] = kTripGpsSnapshotVersion;
    columns["actual_status"] = "missingGpsData";
    columns["distance_payload"] = Json::object();
    columns["expires_at"] = nullptr;
    columns["refresh_error"] = nullptr;
}

// Without dropRoute the route columns are absent from the row rather than null, so the upsert
// leaves a stored route as it is. With it they are sent as nulls, which erases the route.
Json resultRow(const QString& status, Json payload, const std::optional<Instant>& expiresAt, const QString& fingerprint,
    const QString& tripId, bool dropRoute)
{
    Json row{{"trip_id", tripId.toStdString()}, {"input_fingerprint", fingerprint.toStdString()},
        {"snapshot_version", kTripGpsSnapshotVersion}, {"actual_status", status.toStdString()},
        {"distance_payload", std::move(payload)}, {"expires_at", expiresAt ? Json(utcWire(*expiresAt)) : Json(nullptr)},
        {"refresh_error", nullptr}};
    if (dropRoute) {
        for (const char* column : {"route_polyline", "route_window_start_at", "route_window_end_at", "route_captured_at"})
            row[column] = nullptr;
    }
    Json rows = Json::array();
    rows.push_back(std::move(row));
    return rows;
}

// The last entry asks for the polyline's element at index 1 under the name second_point. It is
// null for a polyline of no or one point, so a row tells whether it holds a usable route without
// sending the whole polyline.
const QString kSnapshotBatchColumns = u"trip_id,company_id,input_fingerprint,snapshot_version,actual_status,distance_payload,"
                                      u"expires_at,updated_at,route_window_start_at,route_window_end_at,route_captured_at,"
                                      u"second_point:route_polyline->1"_s;

} // namespace

Json tripGpsHistoryRow(const QString& tripId, const QString& deviceId, const GpsHistoryPoint& point)
{
    // The fallbacks do not survive a round trip. A sample without a percentage but with fuel 40 is
    // stored as fuel_level 40 and read back as fuelLevelPercent 40; an ignition flag likewise
    // comes back as engine.
    const std::optional<double> fuel = point.fuelLevelPercent ? point.fuelLevelPercent : point.fuel;
    const std::optional<bool> engine = point.engine ? point.engine : point.ignition;
    return Json{{"trip_id", tripId.toStdString()}, {"device_id", deviceId.toStdString()}, {"timestamp", utcWire(point.happens)},
        {"latitude", point.position.latitude}, {"longitude", point.position.longitude}, {"speed", point.speed},
        {"heading", orNull(point.direction)}, {"odometer", orNull(point.cbKmmeter)}, {"fuel_level", orNull(fuel)},
        {"is_engine_on", orNull(engine)},
        {"raw_data", Json{{"plate", orNull(point.plate)}, {"address", orNull(point.address)},
                         {"total_fuel_liters", orNull(point.totalFuelLiters)},
                         {"consumption_l_per_100", orNull(point.consumptionLPer100)}}}};
}

GpsHistoryPoint gpsPointFromHistoryRow(const Json& row)
{
    const JsonReader columns(row);
    const std::optional<QString> id = columns.text("id");
    const std::optional<QString> trip = columns.text("trip_id");
    const std::optional<QString> at = columns.text("timestamp");
    const std::optional<double> lat = columns.number("latitude");
    const std::optional<double> lng = columns.number("longitude");
    const std::optional<Instant> happens = at ? Instant::parseIso(*at) : std::nullopt;
    // The id and work order are checked although the sample does not keep them: readPoints
    // dereferences trip_id right after this call and relies on the check. One unreadable row fails
    // the whole read.
    if (!id || !trip || !happens || !lat || !lng)
        throw StateError(u"Unreadable GPS history row"_s);
    GpsHistoryPoint point;
    point.happens = happens->toUtc();
    point.position = LatLng{*lat, *lng};
    const std::optional<double> speed = columns.number("speed");
    point.speed = speed.value_or(0);
    // A missing speed reads as 0, so this flag is what tells a standing truck from an unknown
    // speed.
    point.hasSpeed = speed.has_value();
    point.direction = columns.number("heading");
    point.cbKmmeter = columns.number("odometer");
    point.fuelLevelPercent = columns.number("fuel_level");
    if (const std::optional<bool> engine = columns.flag("is_engine_on"))
        point.engine = *engine;
    if (const Json* raw = columns.object("raw_data")) {
        const JsonReader details(*raw);
        point.plate = details.text("plate");
        point.address = details.text("address");
        point.totalFuelLiters = details.number("total_fuel_liters");
        point.consumptionLPer100 = details.number("consumption_l_per_100");
    }
    return point;
}

// Reads the samples in groups of work orders, each group page by page, then sorts each work
// order's list by time. With 250 distinct ids the groups hold 100, 100 and 50. A work order
// without samples gets no entry in the result.
QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> BackendTripGpsTracks::readPoints(QList<QString> tripIds)
{
    // Taken once, before the first page: the store ends with the account, the client outlives it.
    BackendClient* client = &m_client;
    // Duplicates must go before the split into groups: an id that fell into two groups would have
    // its samples appended twice.
    QList<QString> distinct;
    QSet<QString> seen;
    for (const QString& id : tripIds) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    QHash<QString, QList<GpsHistoryPoint>> byTrip;
    for (qsizetype from = 0; from < distinct.size(); from += kTripsPerRead) {
        QList<RestValue> chunk;
        for (const QString& id : distinct.mid(from, kTripsPerRead))
            chunk.append(id);
        // The query is passed as a function, so that a new one can be built when a page is read.
        // It captures the group by value and the client by pointer, and so does not depend on this
        // store.
        auto reading = readRowsInIdOrder(
            [client, chunk] {
                RestQuery query = client->from(kHistory);
                // The paging key and what a point is made of.
                query.select(u"id,trip_id,timestamp,latitude,longitude,speed,heading,odometer,fuel_level,is_engine_on,raw_data"_s)
                    .in(u"trip_id"_s, chunk);
                return query;
            },
            kPageRows, u"GPS history pagination did not advance"_s, true);
        const Json rows = co_await std::move(reading);
        for (const Json& row : rows) {
            GpsHistoryPoint point = gpsPointFromHistoryRow(row);
            byTrip[*JsonReader(row).text("trip_id")].append(std::move(point));
        }
    }
    // The rows arrive by id, which need not be the order of time. The sort is stable, so samples
    // of the same instant keep their id order.
    for (QList<GpsHistoryPoint>& points : byTrip) {
        std::stable_sort(points.begin(), points.end(),
            [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) { return a.happens < b.happens; });
    }
    co_return byTrip;
}

// Writes the chunks one after another, so 1200 samples go out as 500, 500 and 200, and an empty
// list sends nothing. A failure leaves the earlier chunks stored; repeating the call is harmless
// for them, because the conflict columns make a repeated sample replace its row.
QCoro::Task<void> BackendTripGpsTracks::storePoints(QString tripId, QString deviceId, QList<GpsHistoryPoint> points)
{
    BackendClient& client = m_client;
    for (qsizetype from = 0; from < points.size(); from += kWriteChunk) {
        Json rows = Json::array();
        for (const GpsHistoryPoint& point : points.mid(from, kWriteChunk))
            rows.push_back(tripGpsHistoryRow(tripId, deviceId, point));
        co_await client.from(kHistory)
            .upsert(std::move(rows), u"trip_id,device_id,timestamp"_s)
            .returning(RestReturn::Minimal)
            .execute();
    }
}

// No value means no snapshot or one of other inputs. A matching snapshot without a route still
// gives a value, with an empty polyline, so the caller has to look at the polyline's size.
QCoro::Task<std::optional<TripGpsStoredRoute>> BackendTripGpsTracks::readSnapshotRoute(QString tripId, QString fingerprint)
{
    const Json row = co_await m_client.from(kSnapshots)
                         .select(u"trip_id,input_fingerprint,snapshot_version,route_polyline,route_window_start_at,route_window_end_at"_s)
                         .eq(u"trip_id"_s, tripId)
                         .maybeSingle()
                         .execute();
    if (!row.is_object())
        co_return std::nullopt;
    const TripGpsSnapshot snapshot = records::fromJson<TripGpsSnapshot>(row);
    if (!snapshot.matchesFingerprint(fingerprint))
        co_return std::nullopt;
    co_return TripGpsStoredRoute{snapshot.routePolyline.value_or(QList<QList<double>>()), snapshot.routeWindowStartAt,
        snapshot.routeWindowEndAt};
}

// A work order without a snapshot is missing from the result, and a group whose answer is not an
// array adds nothing. Ids are deduplicated and empty ones dropped before the split.
QCoro::Task<QHash<QString, TripGpsSnapshot>> BackendTripGpsTracks::readSnapshots(QList<QString> tripIds)
{
    BackendClient& client = m_client;
    QList<QString> distinct;
    for (const QString& id : tripIds) {
        if (!id.isEmpty() && !distinct.contains(id))
            distinct.append(id);
    }
    QHash<QString, TripGpsSnapshot> byTrip;
    for (qsizetype from = 0; from < distinct.size(); from += kTripsPerRead) {
        QList<RestValue> chunk;
        for (const QString& id : distinct.mid(from, kTripsPerRead))
            chunk.append(id);
        const Json rows = co_await client.from(kSnapshots).select(kSnapshotBatchColumns).in(u"trip_id"_s, chunk).execute();
        if (!rows.is_array())
            continue;
        for (const Json& row : rows) {
            TripGpsSnapshot snapshot = records::fromJson<TripGpsSnapshot>(row);
            byTrip.insert(snapshot.tripId, std::move(snapshot));
        }
    }
    co_return byTrip;
}

QCoro::Task<void> BackendTripGpsTracks::upsertResult(QString status, Json payload, std::optional<Instant> expiresAt,
    QString fingerprint, QString tripId)
{
    BackendClient& client = m_client;
    const Json current = co_await client.from(kSnapshots)
                             .select(u"trip_id,input_fingerprint,snapshot_version"_s)
                             .eq(u"trip_id"_s, tripId)
                             .maybeSingle()
                             .execute();
    // With no row yet there is no route to drop. If the stored row is of inputs A and this result
    // is of inputs B, the route of A must go, or the row would show it under B's fingerprint.
    const bool dropRoute = current.is_object() && !records::fromJson<TripGpsSnapshot>(current).matchesFingerprint(fingerprint);
    Json rows = resultRow(status, std::move(payload), expiresAt, fingerprint, tripId, dropRoute);
    co_await client.from(kSnapshots).upsert(std::move(rows), u"trip_id"_s).returning(RestReturn::Minimal).execute();
}

// Creates the row if there is none, otherwise updates it under the fingerprint and version just
// read. An update whose filters match no row ends without an error, so completion does not prove
// that the route was stored.
QCoro::Task<void> BackendTripGpsTracks::storeRoute(Instant capturedAt, QString fingerprint, QList<QList<double>> polyline,
    Instant windowEnd, Instant windowStart, QString tripId)
{
    BackendClient& client = m_client;
    Json columns = routeColumns(capturedAt, polyline, windowEnd, windowStart);
    const Json current = co_await client.from(kSnapshots)
                             .select(u"trip_id,input_fingerprint,snapshot_version"_s)
                             .eq(u"trip_id"_s, tripId)
                             .maybeSingle()
                             .execute();
    if (!current.is_object()) {
        // The new row is built from a copy of the columns, because the update below still needs
        // them if the insert is ignored.
        Json rows = newSnapshotRow(columns, tripId, fingerprint);
        const Json created = co_await client.from(kSnapshots)
                                 .upsert(std::move(rows), u"trip_id"_s, RestResolution::ignoreDuplicates)
                                 .select(u"trip_id"_s)
                                 .execute();
        // An ignored duplicate returns no row, so an empty answer means that a row appeared after
        // the read above.
        if (created.is_array() && !created.empty())
            co_return;
        // Another writer created the row meanwhile: the route joins it only while its inputs are ours.
        co_await client.from(kSnapshots)
            .update(std::move(columns))
            .eq(u"trip_id"_s, tripId)
            .eq(u"input_fingerprint"_s, fingerprint)
            .eq(u"snapshot_version"_s, kTripGpsSnapshotVersion)
            .returning(RestReturn::Minimal)
            .execute();
        co_return;
    }
    const TripGpsSnapshot stored = records::fromJson<TripGpsSnapshot>(current);
    adoptInputs(columns, stored, fingerprint);
    // The filters are the stored fingerprint, not ours: adoptInputs decided on that state of the
    // row, and the decision holds only while it is unchanged.
    co_await client.from(kSnapshots)
        .update(std::move(columns))
        .eq(u"trip_id"_s, tripId)
        .eq(u"input_fingerprint"_s, stored.inputFingerprint)
        .eq(u"snapshot_version"_s, stored.snapshotVersion)
        .returning(RestReturn::Minimal)
        .execute();
}

namespace {

// A backend without the snapshots table.
bool isMissingSnapshotsTable(const BackendException& error)
{
    // 42P01 is PostgreSQL's code for an undefined table, PGRST205 is PostgREST's for a table not
    // found in its schema cache.
    return error.code() == u"42P01"_s || error.code() == u"PGRST205"_s;
}

} // namespace

// Goes from cheap checks to costly ones: the work order's state, then the snapshot row, and the
// truck links only for a row that may need the change.
QCoro::Task<void> BackendTripGpsTracks::upgradeLegacyFingerprint(Trip trip, TruckLinksRead truckLinks)
{
    BackendClient& client = m_client;
    if (!isCompletedWorkOrder(trip))
        co_return;
    Json current;
    try {
        current = co_await client.from(kSnapshots)
                      .select(u"input_fingerprint,snapshot_version"_s)
                      .eq(u"trip_id"_s, trip.id)
                      .maybeSingle()
                      .execute();
    } catch (const BackendException& error) {
        if (!isMissingSnapshotsTable(error))
            throw;
        current = nullptr;
    }
    if (!current.is_object())
        co_return;
    const TripGpsSnapshot stored = records::fromJson<TripGpsSnapshot>(current);
    // The prefix marks the completed form, so a row already upgraded ends here and repeated calls
    // write nothing.
    if (stored.snapshotVersion != kTripGpsSnapshotVersion || stored.inputFingerprint.startsWith(u"completed:"_s))
        co_return;
    QList<GpsTruckProviderLink> links;
    const QString truck = trip.truckId ? trip.truckId->trimmed() : QString();
    // Without a truck or a reader the links stay empty, and the fingerprint is computed from the
    // work order alone.
    if (!truck.isEmpty() && truckLinks) {
        auto reading = truckLinks();
        const QList<GpsTruckProviderLink> all = co_await std::move(reading);
        for (const GpsTruckProviderLink& link : all)
            if (link.truckId == truck)
                links.append(link);
    }
    const QString fingerprint = tripGpsInputFingerprint(trip, links);
    // Only the form of the fingerprint may change, never the inputs it stands for. A row of other
    // inputs stays as it is, so its result is not passed off as belonging to this work order.
    if (!stored.matchesFingerprint(fingerprint))
        co_return;
    Json upgraded = Json::object();
    upgraded["input_fingerprint"] = fingerprint.toStdString();
    co_await client.from(kSnapshots)
        .update(std::move(upgraded))
        .eq(u"trip_id"_s, trip.id)
        .eq(u"snapshot_version"_s, kTripGpsSnapshotVersion)
        .eq(u"input_fingerprint"_s, stored.inputFingerprint)
        .returning(RestReturn::Minimal)
        .execute();
}

} // namespace quorvane

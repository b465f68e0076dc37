// The writes to a stored work order beside the editor's saves: its PDF address; its stops marked
// done or not (the status following them) under the revision check; its deletion; and the
// completion of the work orders an invoice covers, through the backend procedure or one by one,
// with the release of their stops' arrival geofences.

#include "work_orders/repository/WorkOrderWrites.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "work_orders/repository/TripsRepositoryInternal.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/OwnerGone.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"
#include "work_orders/repository/TripsByIds.h"

namespace quorvane {

// Runs single-row updates and backend procedures against stored work orders, then drops the shared
// caches so that later reads see the change. The coroutines that talk to the backend themselves
// take a lifetime ticket and local references to the client, encryption and clock before their
// first co_await; after a wait they touch members only while the ticket holds, because the
// repository may have ended. Changes to stops go through a revision check and are computed by
// plain functions that decide the new marks, the status and whether the stops are still the same
// ones. Invoice completion falls back to that same stop path, one work order at a time.
WorkOrderWrites::WorkOrderWrites(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption, Clock& clock)
    : m_shared(shared)
    , m_client(client)
    , m_encryption(encryption)
    , m_clock(clock)
{
}

// Filters by id and company and asks for exactly one row, so an id that matches nothing raises an
// error instead of passing silently; storeTripPdfUrl relies on that.
QCoro::Task<Trip> WorkOrderWrites::updateTripPdfUrl(QString id, QString url)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const QString companyId = co_await m_shared.readyCompanyId();
    Json row = Json::object();
    row["pdf_url"] = url.toStdString();
    const Json stored = co_await client.from(kTrips).update(row).eq(u"id"_qs, id).eq(u"company_id"_qs, companyId).select(u"*"_qs).single().execute();
    const Trip trip = records::fromJson<Trip>(co_await decryptTripRow(encryption, stored));
    // The caches went with the repository, if it has gone meanwhile.
    if (alive)
        m_shared.clearAllCaches();
    co_return trip;
}

QCoro::Task<Trip> WorkOrderWrites::storeTripPdfUrl(QString id, QString reference)
{
    // Only the no-row failure is turned into the message below, which names the id. Any other
    // failure, such as a lost connection or a refused write, reaches the caller unchanged.
    try {
        co_return co_await updateTripPdfUrl(id, reference);
    } catch (const std::exception& error) {
        if (!isNoRowError(error))
            throw;
    }
    throw StateError(u"Failed to update trip PDF URL - trip not found with ID: "_qs + id);
}

// Asks for a minimal answer and does not look at it, so this ends normally whether or not a row
// matched the id and company.
QCoro::Task<void> WorkOrderWrites::saveActualRoutePolyline(QList<QList<double>> pairs, QString id)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    const QString companyId = co_await m_shared.currentCompanyId();
    Json row = Json::object();
    row["actual_route_polyline"] = routePairsJson(pairs);
    row["updated_at"] = clock.now().toUtc().toIsoUtc().toStdString();
    co_await client.from(kTrips).update(std::move(row)).eq(u"id"_qs, id).eq(u"company_id"_qs, companyId)
        .returning(RestReturn::Minimal).execute();
    if (alive)
        m_shared.clearAllCaches();
}

QCoro::Task<void> WorkOrderWrites::saveActualDistance(Instant capturedAt, QString id, double meters)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    const QString companyId = co_await m_shared.currentCompanyId();
    Json row = Json::object();
    row["actual_distance"] = meters;
    // Two different times are stored: when the distance was captured, as the caller gives it, and
    // under updated_at the moment of this write.
    row["actual_distance_captured_at"] = capturedAt.toUtc().toIsoUtc().toStdString();
    row["actual_distance_source"] = kGpsStopProbeDistanceSource.toStdString();
    row["updated_at"] = clock.now().toUtc().toIsoUtc().toStdString();
    try {
        co_await client.from(kTrips).update(std::move(row)).eq(u"id"_qs, id).eq(u"company_id"_qs, companyId)
            .returning(RestReturn::Minimal).execute();
    } catch (const BackendException& error) {
        // A backend without the actual-distance columns is not an error for the caller. Nothing
        // was stored then, so the caches are left as they are.
        if (isMissingActualDistanceColumnError(error))
            co_return;
        throw;
    }
    if (alive)
        m_shared.clearAllCaches();
}

// Goes through a backend procedure that takes both addresses and both times in one call, and
// builds the returned work order from the row the procedure answers with.
QCoro::Task<Trip> WorkOrderWrites::saveDriverBriefUrls(QString bgUrl, QString enUrl, Instant generatedAt,
    Instant sourceUpdatedAt, QString id)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    co_await m_shared.ensureEncryptionReady();
    Json arguments = Json::object();
    arguments["p_trip_id"] = id.toStdString();
    arguments["p_bg_url"] = bgUrl.toStdString();
    arguments["p_en_url"] = enUrl.toStdString();
    arguments["p_generated_at"] = generatedAt.toUtc().toIsoUtc().toStdString();
    arguments["p_source_updated_at"] = sourceUpdatedAt.toUtc().toIsoUtc().toStdString();
    const Json rows = co_await client.rpc(u"record_driver_briefs"_qs, std::move(arguments)).execute();
    // Only the first row is used. An empty list, an answer that is no list, or a first entry that
    // is no object counts as a failed update, so front() is never called on an empty answer.
    if (!rows.is_array() || rows.empty() || !rows.front().is_object())
        throw StateError(u"Failed to update driver documents for work order"_qs);
    const Trip trip = records::fromJson<Trip>(co_await decryptTripRow(encryption, rows.front()));
    // The caches went with the repository, if it has gone meanwhile.
    if (alive)
        m_shared.clearAllCaches();
    co_return trip;
}

// Reads the row, works out the new stops and status, and writes them only if the revision read is
// still current. With a stop index one stop is meant (completing also takes the stops before it);
// without one, the whole work order.
QCoro::Task<Trip> WorkOrderWrites::setStopCompletion(QString id, std::optional<int> stopIndex, bool completed)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    Clock& clock = m_clock;
    co_await m_shared.ensureEncryptionReady();
    // Another write to the work order between the read and the write (a driver's arrival, a
    // colleague) is met by reading again: up to four attempts, 500 ms longer apart each time.
    constexpr int kAttempts = 4;
    // One time for every attempt: a retried completion is stamped as the first try would have been.
    const Json stamp = Json(clock.now().toUtc().toIsoUtc().toStdString());
    // The stops the first read found: a retry that finds other stops does not guess.
    std::optional<Json> baseline;
    // The last attempt only takes a work order that is already so; a change still needed then
    // ends with the previous attempt's failure.
    std::exception_ptr previousFailure;
    // The loop has no end condition: it is left by a return or a throw. Attempt 4 never reaches
    // the sleep at the bottom.
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        Trip trip;
        try {
            const Json current = co_await client.from(u"trips"_qs).select(u"*"_qs).eq(u"id"_qs, id).single().execute();
            // Missing or malformed activities become an empty list, so a work order without stops
            // can still be completed or reopened as a whole.
            Json activities = current.value("activities", Json::array());
            if (!activities.is_array())
                activities = Json::array();
            // Checked on every read, since the list may have shrunk between attempts. With 3
            // stops, indexes 0 to 2 pass; 3, a negative index or an entry that is no object is
            // refused.
            if (stopIndex && (*stopIndex < 0 || *stopIndex >= qsizetype(activities.size()) || !activities[size_t(*stopIndex)].is_object()))
                throw StateError(u"This activity no longer exists. Please reload the work order."_qs);
            // Compares which stops there are, not their completion marks. A colleague who marked
            // another stop done does not end the retry; one who added, removed or reordered stops
            // does, because the index could then mean another stop.
            if (baseline && !sameActivityStops(*baseline, activities))
                throw StateError(u"The activities changed. Please reload the work order."_qs);
            if (!baseline)
                baseline = activities;
            // Worked out anew from the row just read, so a retry keeps the marks another write has
            // stored meanwhile.
            StopProgressChange change = applyStopProgress(activities, stopIndex, completed, stamp);
            const QString status = tripStatusForCompletedStops(change.completedStops, change.stops, stopIndex, completed);
            // Both the stops and the status must already fit. If all stops are done but the stored
            // status is still active, the write goes ahead to correct the status.
            if (!change.changed && QString::fromStdString(current.value("status", std::string())) == status) {
                // Already so: nothing is written and the revision stays.
                trip = records::fromJson<Trip>(co_await decryptTripRow(encryption, current));
                co_return trip;
            }
            if (attempt == kAttempts && previousFailure)
                std::rethrow_exception(previousFailure);
            Json row = {{"activities", std::move(change.activities)}, {"status", status.toStdString()}};
            // A missing or unreadable updated_at gives a default Instant as the revision to check
            // against.
            const Instant revision = Instant::parseIso(QString::fromStdString(current.value("updated_at", std::string())))
                                         .value_or(Instant());
            const RowFilters noFilters;
            const Json stored = co_await updateRowWithRevision(client, clock, id, kTrips, row, noFilters, revision);
            trip = records::fromJson<Trip>(co_await decryptTripRow(encryption, stored));
        } catch (...) {
            // Kept for later because C++ does not allow co_await inside a catch handler, and a
            // retry has to sleep.
            failure = std::current_exception();
        }
        if (!failure) {
            if (alive)
                m_shared.clearAllCaches();
            co_return trip;
        }
        // An exception_ptr does not tell its type, so it is thrown again here just to learn
        // whether it was a revision conflict.
        bool conflict = false;
        try {
            std::rethrow_exception(failure);
        } catch (const RevisionConflictError&) {
            conflict = true;
        } catch (...) {
        }
        // Only a conflict or a failure that may be sent again earns another attempt; everything
        // else ends the call at once.
        if (!conflict && !isResendableBackendError(failure))
            std::rethrow_exception(failure);
        // On the last attempt the failure may be the previous attempt's, thrown again above and
        // caught by the same handler. A conflict is then reported as a request to reload, anything
        // else as it was.
        if (attempt == kAttempts) {
            if (conflict)
                throw StateError(u"The activities changed. Please reload the work order."_qs);
            std::rethrow_exception(failure);
        }
        previousFailure = failure;
        // The waits are 500, 1000 and 1500 ms, so at most 3 seconds are spent sleeping across the
        // four attempts.
        co_await clock.sleep(std::chrono::milliseconds(500 * attempt));
    }
}

// Copies the arrival marks of the caller's stops onto the stored activities and leaves their other
// fields as stored. The stops must be in the order they were read, since they are paired by
// position. A conflict is not retried here but thrown to the caller.
QCoro::Task<Trip> WorkOrderWrites::writeTripActivityCompletion(QList<TripActivity> stops, QString status, Trip read)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    Clock& clock = m_clock;
    co_await m_shared.ensureEncryptionReady();
    // The revision as the backend keeps it: UTC with its zone, microseconds kept.
    const Json current = co_await client.from(kTrips)
                             .select(u"activities"_qs)
                             .eq(u"id"_qs, read.id)
                             .eq(u"updated_at"_qs, read.updatedAt.toUtc())
                             .maybeSingle()
                             .execute();
    // The query also filters on the revision, so no row means the work order changed or is gone. A
    // different number of stops would break the pairing by position and is treated the same way.
    if (!current.is_object() || !current.contains("activities") || !current["activities"].is_array()
        || qsizetype(current["activities"].size()) != stops.size())
        throw RevisionConflictError();
    Json activities = current["activities"];
    static const char* const kArrivalKeys[] = {"isCompleted", "completed_at", "confirmed_arrival_at", "entered_geofence_at",
        "gps_completion_pending", "arrival_confirmation_source", "arrival_confirmation_distance_meters"};
    for (qsizetype i = 0; i < stops.size(); ++i) {
        Json& stored = activities[size_t(i)];
        if (!stored.is_object())
            throw RevisionConflictError();
        const Json local = tripActivityToJson(stops[i]);
        // A mark the local stop lacks is written as null. Skipping it would leave an old
        // completion time or geofence entry on a stop that has been reopened.
        for (const char* key : kArrivalKeys)
            stored[key] = local.contains(key) ? local[key] : Json();
    }
    Json row = Json::object();
    row["activities"] = std::move(activities);
    row["status"] = status.toStdString();
    const RowFilters noFilters;
    // The revision is checked again in the write itself, because another change can land between
    // the read above and this update.
    const Json stored = co_await updateRowWithRevision(client, clock, read.id, kTrips, std::move(row), noFilters, read.updatedAt);
    const Trip trip = records::fromJson<Trip>(co_await decryptTripRow(encryption, stored));
    // The caches went with the repository, if it has gone meanwhile.
    if (alive)
        m_shared.clearAllCaches();
    co_return trip;
}

QString tripStatusForCompletedStops(int completedStops, int stops, std::optional<int> stopIndex, bool completed)
{
    // Without a stop index the whole work order is completed (also one without stops) or reopened.
    if (!stopIndex)
        return completed ? u"completed"_qs : u"active"_qs;
    // Without the check for stops, 0 of 0 would count as completed. With an index, 3 of 3 gives
    // completed, 1 of 3 in_progress and 0 of 3 active; the completed argument plays no part.
    if (stops > 0 && completedStops == stops)
        return u"completed"_qs;
    return completedStops > 0 ? u"in_progress"_qs : u"active"_qs;
}

// Works on a copy and reports the new list, the counts and whether anything changed. With 4 open
// stops, completing index 2 marks 0, 1 and 2 and counts 3 of 4; reopening index 1 afterwards
// clears that stop alone and leaves 2 of 4.
StopProgressChange applyStopProgress(const Json& activities, std::optional<int> stopIndex, bool completed, const Json& nowStamp)
{
    StopProgressChange change;
    change.activities = activities.is_array() ? activities : Json::array();
    for (qsizetype i = 0; i < qsizetype(change.activities.size()); ++i) {
        Json& stop = change.activities[size_t(i)];
        // An entry that is no object is not counted as a stop, but it stays in the list so that
        // the indexes of the others do not shift.
        if (!stop.is_object())
            continue;
        ++change.stops;
        const bool touched = !stopIndex || *stopIndex == i || (completed && i < *stopIndex);
        if (touched) {
            const bool done = stop.value("isCompleted", false);
            const bool stamped = stop.contains("completed_at") && !stop["completed_at"].is_null();
            // The flag and the time must agree. A stop flagged done without a time still gets one,
            // and an open stop with a leftover time has it cleared.
            const bool already = done == completed && stamped == completed;
            if (!already) {
                stop["isCompleted"] = completed;
                // A time already stored is kept, so completing again does not move the moment a
                // stop was done.
                stop["completed_at"] = completed ? (stamped ? stop["completed_at"] : nowStamp) : Json();
                change.changed = true;
            }
        }
        // Counted after the change and for untouched stops too, since the status depends on the
        // whole list.
        if (stop.value("isCompleted", false))
            ++change.completedStops;
    }
    return change;
}

// Compares position by position, so the same stops in another order count as different.
bool sameActivityStops(const Json& baseline, const Json& stops)
{
    if (!baseline.is_array() || !stops.is_array() || baseline.size() != stops.size())
        return false;
    // Gives the JSON text of a field: a missing key is an empty string, a stored null is the word
    // null, and a real string keeps its quotes, so the text "null" is not mistaken for a null.
    const auto text = [](const Json& stop, const char* key) {
        return stop.is_object() && stop.contains(key) ? stop[key].dump() : std::string();
    };
    for (size_t i = 0; i < baseline.size(); ++i) {
        const Json& a = baseline[i];
        const Json& b = stops[i];
        const std::string idA = text(a, "stopId");
        const std::string idB = text(b, "stopId");
        const bool noIds = (idA.empty() || idA == "null") && (idB.empty() || idB == "null");
        // When neither stop has an id, its type, address, company name and time stand in for one.
        // If only one of them has an id, the branch below finds them different.
        if (noIds) {
            for (const char* key : {"type", "address", "companyName", "dateTime"})
                if (text(a, key) != text(b, key))
                    return false;
        } else if (idA != idB) {
            return false;
        }
    }
    return true;
}

// The order matters: what hangs on the work order is released first, and if that fails nothing is
// deleted. The result is true when a row was removed and false when none matched and none is found
// afterwards.
QCoro::Task<bool> WorkOrderWrites::deleteTrip(QString id)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    const QString companyId = co_await m_shared.currentCompanyId();
    // What hangs on the work order is released only while its account lasts; nothing is deleted
    // after it ended.
    if (!alive)
        throw OwnerGoneError();
    // Made apart from the wait: GCC 12 destroys a by-value argument of an awaited call twice.
    QCoro::Task<void> release = m_beforeDelete(id);
    co_await release;
    const Json removed = co_await client.from(u"trips"_qs).remove().eq(u"id"_qs, id).eq(u"company_id"_qs, companyId).select(u"id"_qs).execute();
    // A row the policies kept (or a trigger put back) must not look deleted.
    const Json still = co_await client.from(u"trips"_qs).select(u"id"_qs).eq(u"id"_qs, id).maybeSingle().execute();
    if (still.is_object())
        throw StateError(u"Failed to delete trip: Record still exists"_qs);
    if (alive)
        m_shared.clearAllCaches();
    co_return removed.is_array() && !removed.empty();
}

// Sets the status without a revision check, so the later of two writes wins, and leaves the
// completion marks of the stops as they are.
QCoro::Task<Trip> WorkOrderWrites::updateTripStatus(QString tripId, QString newStatus)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    Clock& clock = m_clock;
    co_await m_shared.ensureEncryptionReady();
    // An instant in UTC with its zone: a zone-less local time would be read as UTC by the
    // timestamptz column and shift the change by Sofia's offset.
    const Json values{{"status", newStatus.toStdString()}, {"updated_at", clock.now().toUtc().toIsoUtc().toStdString()}};
    const Json rows = co_await client.from(u"trips"_qs).update(values).eq(u"id"_qs, tripId).select(u"*"_qs).execute();
    if (!rows.is_array() || rows.empty())
        throw StateError(u"Failed to update trip status - trip not found with ID: %1"_qs.arg(tripId));
    // The row is wrapped in a list to pass through the list parser. A row that yields no work
    // order is reported like one that was not found.
    const QList<Trip> parsed = decryptAndParseTrips(encryption, Json::array({rows[0]}));
    if (parsed.isEmpty())
        throw StateError(u"Failed to update trip status - trip not found with ID: %1"_qs.arg(tripId));
    const Trip updated = parsed.front();
    // The stored status is the answer; what follows it belongs to the repository and its account,
    // and is left once they have gone.
    if (!alive)
        co_return updated;
    // Awaited before the caches are cleared, so a failure here reaches the caller although the new
    // status is already stored.
    if (newStatus == u"completed" || newStatus == u"cancelled") {
        QCoro::Task<void> deactivate = m_deactivateTripGeofences(updated);
        co_await deactivate;
    }
    if (alive)
        m_shared.clearAllCaches();
    co_return updated;
}

QCoro::Task<Trip> WorkOrderWrites::completeTrip(QString tripId)
{
    QCoro::Task<Trip> complete = completeWorkOrderWithoutProcedure(tripId);
    co_return co_await complete;
}

// Passing no stop index marks every stop done and sets the status to completed, even without
// stops. The geofences are released from the stops as stored, and the caller does not wait for it.
QCoro::Task<Trip> WorkOrderWrites::completeWorkOrderWithoutProcedure(QString id)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const Trip completed = co_await setStopCompletion(id, std::nullopt, true);
    if (alive)
        releaseStopGeofences(completed.activities, id);
    co_return completed;
}

// Starts a task owned by the shared repository part, so call it only while that lives. The
// handler, id and stops are copied into the task, which therefore needs nothing from this object
// later.
void WorkOrderWrites::releaseStopGeofences(const QList<TripActivity>& stops, const QString& id)
{
    startOwnedTask(&m_shared, u"releaseStopGeofences"_qs, [release = m_releaseStopGeofences, id, stops] { return release(id, stops); });
}

// Takes the rows the completion procedure answers with. A row without a text id is skipped, since
// its geofences could not be matched to a work order.
void WorkOrderWrites::releaseStopGeofencesForRows(const Json& rows)
{
    for (const Json& row : rows) {
        if (!row.is_object() || !row.contains("id") || !row["id"].is_string())
            continue;
        const QList<TripActivity> stops = records::objectsFromJson<TripActivity>(row.value("activities", Json::array()));
        releaseStopGeofences(stops, QString::fromStdString(row["id"].get<std::string>()));
    }
}

// Batches run one after another and are not undone: if the third fails, the first two stay
// completed.
QCoro::Task<void> WorkOrderWrites::completeInvoicedWorkOrders(QList<QString> ids)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    const QList<QList<QString>> batches = chunkTripIds(ids);
    if (batches.isEmpty())
        co_return;
    const QString companyId = co_await m_shared.currentCompanyId();
    for (const QList<QString>& batch : batches) {
        Json tripIds = Json::array();
        for (const QString& id : batch)
            tripIds.push_back(id.toStdString());
        Json answer;
        std::exception_ptr failure;
        try {
            Json arguments = Json::object();
            arguments["p_company_id"] = companyId.toStdString();
            arguments["p_trip_ids"] = tripIds;
            answer = co_await client.rpc(u"complete_invoice_work_orders"_qs, arguments).execute();
        } catch (...) {
            // Held until after the handler, because the one-by-one path below has to use co_await.
            failure = std::current_exception();
        }
        if (failure) {
            const auto error = asBackendError(failure);
            // PGRST202 is PostgREST's code for a function it cannot find, 42883 PostgreSQL's for
            // an undefined function. The message must also name this procedure, as 42883 can
            // equally come from a call made inside it.
            const bool missing = error && (error->code() == u"PGRST202"_qs || error->code() == u"42883"_qs) &&
                                 error->message().contains(u"complete_invoice_work_orders"_qs);
            if (!missing)
                std::rethrow_exception(failure);

            // Each work order clears the caches and releases its geofences itself, so the steps
            // after a successful batch are skipped. A failure stops here, with the earlier ids
            // already completed.
            for (const QString& id : batch) {
                if (!alive)
                    throw OwnerGoneError();
                co_await completeWorkOrderWithoutProcedure(id);
            }
            continue;
        }
        // The batch is stored; once the repository has gone, its caches, the release of the
        // batch's geofences and the batches after it are left.
        if (!alive)
            throw OwnerGoneError();
        if (!answer.is_array())
            throw FormatError(u"complete_invoice_work_orders did not answer with a list"_qs);
        // An empty list leaves the caches as they are and gives the release below nothing to do.
        if (!answer.empty())
            m_shared.clearAllCaches();
        releaseStopGeofencesForRows(answer);
    }
}

} // namespace quorvane

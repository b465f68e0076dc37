// The editor's saves: a work order created under a drawn or typed number or updated under the
// revision check, through row writes that survive a lost answer and that, on a backend without the
// predictive ETA column, write the row once more without it.

#include "work_orders/repository/WorkOrderWrites.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "work_orders/repository/TripsRepositoryInternal.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/DateHelpers.h"
#include "core/models/RecordJson.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/QuickEditPayload.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"

#include <QUuid>

#include <functional>

namespace quorvane {

namespace {

// A backend without the predictive ETA column: the row is written once more without its settings.
QCoro::Task<Json> writeTripRowWithoutMissingEta(Json row, std::function<QCoro::Task<Json>(Json)> write)
{
    // The failure is carried out of the handler because a catch block may not contain co_await,
    // and the second write has to be awaited.
    std::exception_ptr failure;
    try {
        // The row is passed as a copy: it is needed again to classify the error and, without the
        // column, for the second write.
        QCoro::Task<Json> first = write(row);
        co_return co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto error = asBackendError(failure);
    // Any other failure leaves here unchanged, so callers still see number clashes and revision
    // conflicts as they were thrown. A failure of the second write is not caught at all.
    if (!error || !isMissingPredictiveEtaColumnError(*error, row))
        std::rethrow_exception(failure);
    row.erase("predictive_eta_settings");
    QCoro::Task<Json> again = write(std::move(row));
    co_return co_await std::move(again);
}

// The stops in their stored form, each with the leg a save writes (tripActivitiesForSave).
Json savedActivitiesJson(const QList<TripActivity>& stops)
{
    // Starting from an explicit array makes a work order without stops save [] instead of null.
    Json activities = Json::array();
    for (const TripActivity& stop : tripActivitiesForSave(stops))
        activities.push_back(tripActivityToJson(stop));
    return activities;
}

} // namespace

// Finds the plate to save. A non-empty truck id goes first and is looked up; the typed plate
// counts when there is no id or the lookup gives no row. Having neither is an error.
QCoro::Task<QString> WorkOrderWrites::resolveTruck(std::optional<QString> truckId, std::optional<QString> typedPlate)
{
    std::optional<QString> plate = typedPlate;
    if (truckId && !truckId->isEmpty()) {
        const Json row = co_await m_client.from(u"trucks"_qs).select(u"plate_number"_qs).eq(u"id"_qs, *truckId).maybeSingle().execute();
        if (row.is_object()) {
            const auto it = row.find("plate_number");
            // A truck that was found replaces the typed plate even when its own plate is null.
            // Typed "AB 123" with such a truck therefore ends in the error below, not in "AB 123".
            plate = it != row.end() && it->is_string() ? std::optional(QString::fromStdString(it->get<std::string>())) : std::nullopt;
        }
    }
    // Only a missing plate is refused; an empty typed string passes through as it is.
    if (!plate)
        throw std::runtime_error("Either truck ID or plate number is required");
    co_return *plate;
}

QCoro::Task<Json> WorkOrderWrites::encryptRow(Json row)
{
    const EncryptedFieldSchema& schema = tripEncryptedFieldSchema();
    const EncryptedColumns columns = schema.topLevelFields();
    const NestedEncryptedColumns nested = schema.nestedColumns();
    const Json encrypted = co_await m_encryption.encryptRecordFields(std::move(row), columns, nested, &m_client);
    co_return encrypted;
}

// Reads the row by id after an insert whose outcome is unknown. An empty result means the read
// succeeded and found no row; a read that failed throws instead, so the caller cannot mistake it
// for "not stored".
QCoro::Task<std::optional<Json>> WorkOrderWrites::confirmTripRowExists(QString id)
{
    // Both references are taken before the first wait, so the steps after a wait do not go through
    // this object.
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    for (int attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        Json row;
        try {
            row = co_await client.from(u"trips"_qs).select(u"*"_qs).eq(u"id"_qs, id).maybeSingle().execute();
        } catch (...) {
            failure = std::current_exception();
        }
        std::optional<Json> found;
        if (!failure) {
            if (row.is_object())
                found = row;
            co_return found;
        }
        // At most two reads are made: the first, then one more after 500 ms, and that only when
        // the error is one that may be resent.
        if (attempt > 0 || !isResendableBackendError(failure))
            std::rethrow_exception(failure);
        co_await clock.sleep(std::chrono::milliseconds(500));
    }
}

// Sends the insert up to three times. After a failure that leaves the outcome open it looks the
// row up by id before sending again, so a row that was stored although its answer got lost is
// returned and not inserted twice.
QCoro::Task<Json> WorkOrderWrites::insertRowOnce(Json row)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    Clock& clock = m_clock;
    // The row must already carry a string id, which insertTripRow sees to when there is none.
    // Every send and every lookup uses this same id.
    const QString id = QString::fromStdString(row["id"].get<std::string>());
    // True once a send may have stored the row. Until then a uniqueness clash belongs to another
    // row and is passed on at once.
    bool earlierMayHaveLanded = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::exception_ptr failure;
        bool retryable = false;
        try {
            co_return co_await client.from(u"trips"_qs).insert(row).select(u"*"_qs).single().execute();
        } catch (...) {
            failure = std::current_exception();
        }
        // Example: the first answer is lost, the flag is set and the lookup finds nothing yet, so
        // the row is sent again. If that send answers 23505, the first one may have landed after
        // all, and the row is looked up once more instead of failing.
        retryable = isResendableBackendError(failure);
        if (!retryable) {
            // A clash after a lost answer may be our own row.
            bool clash = false;
            try {
                std::rethrow_exception(failure);
            } catch (const BackendException& e) {
                // 23505 is PostgreSQL's unique violation and 409 the HTTP conflict status; either
                // may stand for the primary key or for another unique value such as the work order
                // number.
                clash = e.code() == u"23505"_qs || e.code() == u"409"_qs;
                // The id is chosen here at random: a clash on it is an earlier send of this very
                // row that landed, also when the client chain repeated the request on its own.
                if (clash && e.message().contains(u"trips_pkey"_qs))
                    earlierMayHaveLanded = true;
            } catch (...) {
            }
            // A number clash on the first send leaves here, which lets createTripWithUniqueNumber
            // draw again and createTripWithNumber report the duplicate.
            if (!(clash && earlierMayHaveLanded))
                std::rethrow_exception(failure);
        }
        earlierMayHaveLanded = true;
        // The waits are 500, 1000 and 1500 ms. The last one also runs, because the third send may
        // have landed too and is still looked up.
        co_await clock.sleep(std::chrono::milliseconds(500 * (attempt + 1)));
        // The lookup below is a member call, so the owner must still be there after the wait.
        if (!alive)
            throw OwnerGoneError();
        if (const auto stored = co_await confirmTripRowExists(id)) {
            // The id alone does not prove the write: the stored row must also match what was sent.
            // A row with this id but other content is reported as a conflict.
            if (rowMatchesWrite(*stored, row))
                co_return *stored;
            throw RevisionConflictError();
        }
        // The row is not there. After a clash this means another row holds the unique value, so
        // the original error goes on to the caller; after the third send there is nothing left to
        // try.
        if (!retryable || attempt == 2)
            std::rethrow_exception(failure);
    }
    throw RevisionConflictError(); // not reached
}

QCoro::Task<Json> WorkOrderWrites::insertTripRow(Json row)
{
    // The id is fixed before the first send, so the repeats in insertRowOnce and the second write
    // without the ETA column all name the same row. An id already given is kept.
    if (!row.contains("id") || row["id"].is_null())
        row["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // The second write (without the predictive ETA column) comes after a wait.
    const std::function<QCoro::Task<Json>(Json)> insert = [this, alive = m_shared.lifetime()](Json written) {
        // This lambda is not a coroutine: the check runs at the moment of the call, before the
        // member function is entered.
        if (!alive)
            throw OwnerGoneError();
        return insertRowOnce(std::move(written));
    };
    co_return co_await writeTripRowWithoutMissingEta(std::move(row), insert);
}

QCoro::Task<Json> WorkOrderWrites::updateTripRow(QString id, Json row, std::optional<Instant> expectedUpdatedAt)
{
    // The client and the clock themselves: the second write comes after a wait.
    const std::function<QCoro::Task<Json>(Json)> update = [&client = m_client, &clock = m_clock, id, expectedUpdatedAt](Json written) {
        // Both writes carry the same expected revision. A first write refused for the missing
        // column changed nothing, so the revision the editor opened still applies to the second.
        return updateRowWithRevision(client, clock, id, kTrips, std::move(written), RowFilters(), expectedUpdatedAt);
    };
    co_return co_await writeTripRowWithoutMissingEta(std::move(row), update);
}

namespace {

// The stored stops with only the edited stop's date and window end replaced, and the editor rows
// of that stop with the new date: every other value stays as the row holds it.
void placeStopDate(Json& payload, const Json& stored, const TripActivity& stop, int index)
{
    // A missing time becomes JSON null, so clearing a date in the editor clears it in the row as
    // well.
    const auto wallClock = [](const std::optional<Instant>& value) {
        return value ? Json(formatLocalIsoDateTime(*value).toStdString()) : Json();
    };
    Json activities = stored.value("activities", Json::array());
    // The stop is addressed by its position, so index 2 in a stored list of two stops is refused
    // here rather than written past the end.
    if (!activities.is_array() || index < 0 || index >= int(activities.size()))
        throw StateError(u"This activity no longer exists. Please reload the work order."_qs);
    activities[std::size_t(index)]["dateTime"] = wallClock(stop.dateTime);
    activities[std::size_t(index)]["slotEndTime"] = wallClock(stop.slotEndTime);
    payload["activities"] = std::move(activities);
    const auto rows = stored.find("activity_form_rows");
    // Without stored editor rows or a stop id there is nothing to match, and the column stays out
    // of the payload, so the update leaves it untouched.
    if (rows == stored.end() || !rows->is_array() || !stop.stopId || stop.stopId->isEmpty())
        return;
    const std::string stopId = stop.stopId->toStdString();
    Json changed = Json::array();
    for (Json row : *rows) {
        // The object test has to come first, since value() throws on anything that is not an
        // object. Rows that do not match are still copied over in order, because the column is
        // written back whole.
        if (row.is_object() && row.value("stop_id", Json()) == Json(stopId))
            row["date_time"] = wallClock(stop.dateTime);
        changed.push_back(std::move(row));
    }
    payload["activity_form_rows"] = std::move(changed);
}

} // namespace

// Last step of the saves: stores the search tokens, turns the decrypted row into a Trip, empties
// the caches and, when asked, runs the after-save hook.
QCoro::Task<Trip> WorkOrderWrites::takeSavedRow(Json stored, Json plain, bool afterSave)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    // This has to run before the plain row is moved into the Trip below.
    QCoro::Task<void> remembering = m_shared.rememberSearchTokens(stored, plain);
    co_await std::move(remembering);
    const Trip trip = records::fromJson<Trip>(std::move(plain));
    // The stored row is the answer; the caches and the hook went with the repository.
    if (!alive)
        co_return trip;
    // The caches are emptied before the hook runs, so whatever the hook reads again does not come
    // from entries older than the save.
    m_shared.clearAllCaches();
    if (afterSave)
        m_afterSave(trip);
    co_return trip;
}

// Saves only what differs between the opened and the edited work order. With a stop index, that
// stop's date is placed into the freshly read stored stops, so the other stops are written back as
// stored.
QCoro::Task<Trip> WorkOrderWrites::saveQuickEdit(Trip opened, Trip edited, std::optional<int> stopIndex)
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    Clock& clock = m_clock;
    Json payload = buildQuickEditUpdatePayload(opened, edited);
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    co_await m_shared.ensureEncryptionReady();
    if (stopIndex) {
        if (*stopIndex < 0 || *stopIndex >= edited.activities.size())
            throw StateError(u"This activity no longer exists. Please reload the work order."_qs);
        // The read is tied to the revision that was opened. No row means the work order was
        // changed or removed since, and the stop's position could then point at a different stop.
        const Json stored = co_await client.from(kTrips)
                                .select(u"activities,activity_form_rows"_qs)
                                .eq(u"id"_qs, opened.id)
                                .eq(u"updated_at"_qs, opened.updatedAt.toIsoUtc())
                                .maybeSingle()
                                .execute();
        if (!stored.is_object())
            throw RevisionConflictError();
        placeStopDate(payload, stored, edited.activities.at(*stopIndex), *stopIndex);
    }
    // Nothing changed: the opened work order is returned without a write, and the caches stay.
    // This test must precede the new updated_at, which would make the payload non-empty. With a
    // stop index the payload already holds the activities.
    if (payload.empty())
        co_return opened;
    payload["updated_at"] = clock.now().toUtc().toIsoUtc().toStdString();
    if (!alive)
        throw OwnerGoneError();
    const Json row = co_await encryptRow(std::move(payload));
    if (!alive)
        throw OwnerGoneError();
    const Json written = co_await updateTripRow(opened.id, row, opened.updatedAt);
    Json plain = co_await decryptTripRow(encryption, written);
    // The row is already saved, so a vanished owner is no longer an error; the answer is built
    // here because takeSavedRow is a member.
    if (!alive)
        co_return records::fromJson<Trip>(std::move(plain));
    co_return co_await takeSavedRow(written, std::move(plain), false);
}

QCoro::Task<void> WorkOrderWrites::ensureTripRevision(QString id, Instant expectedUpdatedAt)
{
    co_await ensureRowRevision(m_client, id, kTrips, expectedUpdatedAt);
}

// Inserts a new work order. Without a number, the choice is left to the server. Until the insert a
// vanished owner stops the save with OwnerGoneError; after it the stored work order is returned in
// either case.
QCoro::Task<Trip> WorkOrderWrites::createTrip(TripSaveValues values, std::optional<QString> number)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const FieldEncryption& encryption = m_encryption;
    co_await m_shared.ensureEncryptionReady();
    if (!alive)
        throw OwnerGoneError();
    const QString plate = co_await resolveTruck(values.truckId, values.typedTruckPlate);
    const RouteTotals totals = sumRouteTotals(values.stops);
    Json activities = savedActivitiesJson(values.stops);
    Json payload = buildTripRowPayload(values, activities, number, plate, totals);
    if (!alive)
        throw OwnerGoneError();
    const Json row = co_await encryptRow(std::move(payload));
    if (!alive)
        throw OwnerGoneError();
    const Json stored = co_await insertTripRow(row);
    Json plain = co_await decryptTripRow(encryption, stored);
    if (!alive)
        co_return records::fromJson<Trip>(std::move(plain));
    co_return co_await takeSavedRow(stored, std::move(plain), true);
}

// Creates the work order through a server procedure, which receives the encrypted row as p_payload
// next to the caller's own arguments. The insert's resending and lookup are not part of this path,
// so a failed call goes straight to the caller.
QCoro::Task<Trip> WorkOrderWrites::createTripThroughProcedure(QString procedure, Json arguments, TripSaveValues values,
    QString invalidAnswer)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    co_await m_shared.ensureEncryptionReady();
    if (!alive)
        throw OwnerGoneError();
    // A work order without any truck is accepted here with an empty plate, unlike in createTrip. A
    // given truck id is still resolved and can fail.
    QString plate = values.typedTruckPlate.value_or(QString());
    if (values.truckId && !values.truckId->isEmpty())
        plate = co_await resolveTruck(values.truckId, values.typedTruckPlate);
    const RouteTotals totals = sumRouteTotals(values.stops);
    Json activities = savedActivitiesJson(values.stops);
    Json payload = buildTripRowPayload(values, activities, std::nullopt, plate, totals);
    if (!alive)
        throw OwnerGoneError();
    arguments["p_payload"] = co_await encryptRow(std::move(payload));
    const Json stored = co_await client.rpc(procedure, std::move(arguments)).execute();
    // The caller supplies the error text, as it knows which procedure was asked.
    if (!stored.is_object())
        throw StateError(invalidAnswer);
    Json plain = co_await decryptTripRow(encryption, stored);
    if (!alive)
        co_return records::fromJson<Trip>(std::move(plain));
    co_return co_await takeSavedRow(stored, std::move(plain), true);
}

QCoro::Task<Trip> WorkOrderWrites::createTripWithUniqueNumber(TripSaveValues values)
{
    Clock& clock = m_clock;
    // The server draws the number under a lock, so drawn numbers never clash with each other; a
    // number typed by someone at the same moment still can, and then the next one is drawn.
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        Trip trip;
        // Checked at the top of each round, since the wait at the end of the previous one may have
        // outlived the owner.
        if (!alive)
            throw OwnerGoneError();
        try {
            const std::optional<QString> drawnByServer;
            // The values are copied for each attempt, because a clash needs them again.
            trip = co_await createTrip(values, drawnByServer);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return trip;
        const auto error = asBackendError(failure);
        if (!error || !isTripNumberConflict(*error))
            std::rethrow_exception(failure);
        // Clashes on attempts 1 and 2 wait 50 and 100 ms before the next number; a third clash
        // gives up. Errors other than a number clash are not retried.
        if (attempt == 3)
            throw std::runtime_error("Failed to generate unique work order number after 3 attempts. Please try again.");
        co_await clock.sleep(std::chrono::milliseconds(50 * attempt));
    }
}

QCoro::Task<Trip> WorkOrderWrites::createTripWithNumber(TripSaveValues values, QString number)
{
    std::exception_ptr failure;
    Trip trip;
    try {
        const std::optional<QString> typed = number;
        trip = co_await createTrip(std::move(values), typed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return trip;
    // A typed number is not replaced by another one: the clash becomes an error naming it, so the
    // user can decide.
    if (const auto error = asBackendError(failure); error && isTripNumberConflict(*error))
        throw DuplicateTripNumberError(number);
    std::rethrow_exception(failure);
}

// Updates an existing work order from the editor. The steps share one try block, so a number clash
// from the write becomes DuplicateTripNumberError, while revision conflicts and a vanished owner
// are rethrown unchanged.
QCoro::Task<Trip> WorkOrderWrites::updateTrip(TripSaveValues values, QString id, QString number,
    std::optional<Instant> expectedUpdatedAt, bool writeSupplierContractorId, bool alwaysWriteCustomerId)
{
    const FieldEncryption& encryption = m_encryption;
    Clock& clock = m_clock;
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    std::exception_ptr failure;
    Trip trip;
    try {
        co_await m_shared.ensureEncryptionReady();
        if (!alive)
            throw OwnerGoneError();
        const QString plate = co_await resolveTruck(values.truckId, values.typedTruckPlate);
        const RouteTotals totals = sumRouteTotals(values.stops);
        Json activities = savedActivitiesJson(values.stops);
        Json payload = buildTripUpdatePayload(values, activities, number, plate, totals, clock.now(),
            writeSupplierContractorId, alwaysWriteCustomerId);
        if (!alive)
            throw OwnerGoneError();
        const Json row = co_await encryptRow(std::move(payload));
        if (!alive)
            throw OwnerGoneError();
        const Json stored = co_await updateTripRow(id, row, expectedUpdatedAt);
        Json plain = co_await decryptTripRow(encryption, stored);
        // From here on the update is stored. With the owner gone, only the caches, search tokens
        // and hook are skipped, and the caller still gets the saved work order.
        if (alive)
            trip = co_await takeSavedRow(stored, std::move(plain), true);
        else
            trip = records::fromJson<Trip>(std::move(plain));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const auto error = asBackendError(failure); error && isTripNumberConflict(*error))
            throw DuplicateTripNumberError(number);
        std::rethrow_exception(failure);
    }
    co_return trip;
}

} // namespace quorvane

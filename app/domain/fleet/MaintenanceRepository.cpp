/*
 * Reads and writes maintenance schedules and service records through REST queries, and works out
 * when the next service is due. The repository methods each deal with one table or server
 * function; the service methods chain them: find the schedule, compute the next due values from
 * it, then insert or update the record. Repository writes take a lifetime ticket before they wait
 * and report the change only once the server has answered. The service methods that need their
 * members again after a wait check such a ticket first. The alert service at the end builds its
 * summaries from one bundle of schedules and records.
 */
#include "domain/fleet/MaintenanceRepository.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/Clock.h"
#include "core/util/SofiaTime.h"
#include "core/util/TextHelpers.h"
#include "domain/fleet/FleetRows.h"

#include <algorithm>

namespace quorvane {

namespace {
// Bounds the ids sent in one request: 250 vehicles are asked for as 100, 100 and 50.
constexpr qsizetype kTrucksPerChunk = 100;
constexpr qint64 kRowsPerPage = 500;

// Every row of `table` for the vehicles, page by page in id order.
QCoro::Task<Json> readAllPages(BackendClient& client, QString table, QList<RestValue> truckIds, bool activeOnly)
{
    // Collects all pages before returning, so a failure on a later page gives the caller an
    // exception and no partial list.
    Json all = Json::array();
    std::optional<QString> lastId;
    while (true) {
        RestQuery query = client.from(table);
        query.select(QStringLiteral("*")).in(QStringLiteral("truck_id"), truckIds);
        if (activeOnly)
            query.eq(QStringLiteral("is_active"), true);
        // Continues after the last id seen instead of by offset, so rows added or removed between
        // two requests do not shift the following pages.
        if (lastId)
            query.gt(QStringLiteral("id"), *lastId);
        // The id order is what makes the `gt` condition above correct; with another order, rows
        // would be skipped.
        query.order(QStringLiteral("id")).limit(kRowsPerPage);
        Json page = co_await query.execute();
        // Only an empty page ends the loop, not a short one: 1200 rows arrive as 500, 500 and 200,
        // and a fourth request finds nothing. A server that returns fewer rows than the limit is
        // therefore still read to the end.
        if (!page.is_array() || page.empty())
            co_return all;
        const QString pageLastId = QString::fromStdString(page.back().value("id", std::string()));
        // The same last id twice would request the same page for ever, so the loop fails instead.
        if (lastId && pageLastId == *lastId)
            throw StateError(QStringLiteral("Maintenance pagination did not advance"));
        lastId = pageLastId;
        // Moves the rows out of `page`, which is why the last id is read before this step.
        for (Json& row : page)
            all.push_back(std::move(row));
    }
}

// Every row of `table` for the vehicles, chunk by chunk in the given order, read by `parse`.
template<typename T>
QCoro::Task<QList<T>> readAllChunks(BackendClient& client, QString table, QStringList truckIds, bool activeOnly,
    T (*parse)(const Json&))
{
    // Ordered by chunk and by id within a chunk, not by id overall. An id standing in two chunks
    // would bring its rows twice, so callers should pass distinct ids.
    QList<T> all;
    // An empty id list sends no request, and `mid` shortens the last chunk by itself.
    for (qsizetype start = 0; start < truckIds.size(); start += kTrucksPerChunk) {
        QList<RestValue> chunk;
        for (const QString& id : truckIds.mid(start, kTrucksPerChunk))
            chunk.append(RestValue(id));
        const Json rows = co_await readAllPages(client, table, chunk, activeOnly);
        for (const Json& row : rows)
            all.append(parse(row));
    }
    co_return all;
}

// The service fields a record write sends; the vehicle, company and times are not among them.
Json recordServiceValues(const MaintenanceRecord& record)
{
    // Starts from the whole record and removes the columns an edit must not touch. insertRecord
    // puts the vehicle and company back itself; updateRecord does not, so an update never moves a
    // record to another vehicle.
    Json row = records::toJson(record);
    for (const char* kept : {"id", "truck_id", "company_id", "created_at", "updated_at"})
        row.erase(kept);
    return row;
}
} // namespace

QCoro::Task<QList<MaintenanceRecord>> MaintenanceRepository::fetchLatestRecordsForTrucks(QStringList truckIds)
{
    // The client reference goes into the coroutine's frame, so the rounds after the first wait do
    // not reach it through `this`.
    BackendClient& client = m_client;
    QList<MaintenanceRecord> records;
    for (qsizetype start = 0; start < truckIds.size(); start += kTrucksPerChunk) {
        Json ids = Json::array();
        for (const QString& id : truckIds.mid(start, kTrucksPerChunk))
            ids.push_back(id.toStdString());
        Json arguments = Json::object();
        arguments["p_truck_ids"] = std::move(ids);
        const Json rows = co_await client.rpc(QStringLiteral("maintenance_latest_records"), std::move(arguments)).execute();
        records.append(records::listFromJsonOrNone<MaintenanceRecord>(rows));
    }
    co_return records;
}

QCoro::Task<QList<MaintenanceSchedule>> MaintenanceRepository::fetchActiveSchedulesForTrucks(QStringList truckIds)
{
    // Not a coroutine itself: `m_client` is read during the call and the ids move into the frame
    // of readAllChunks. `true` limits the read to active schedules.
    return readAllChunks(m_client, QStringLiteral("maintenance_schedules"), std::move(truckIds), true,
        records::fromJson<MaintenanceSchedule>);
}

QCoro::Task<MaintenanceRecordPage> MaintenanceRepository::fetchRecordsPageForTruck(QString truckId,
    QList<MaintenanceType> types, qint64 limit, std::optional<MaintenanceRecord> after)
{
    RestQuery query = m_client.from(QStringLiteral("maintenance_records"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("truck_id"), truckId);
    // No types means every type; an empty `in` list would match no row.
    if (!types.isEmpty()) {
        QList<RestValue> stored;
        for (MaintenanceType type : types)
            stored.append(RestValue(storedValue(type)));
        query.in(QStringLiteral("maintenance_type"), stored);
    }
    // Continues below the pair of service date and id. After a record of 5 March with id "m", the
    // page holds records dated before 5 March and those of 5 March whose id is below "m". With the
    // date alone, records sharing it would be lost or repeated at the page border. The condition
    // has to match the two orders below.
    if (after) {
        query.anyOf({RestCondition::lt(QStringLiteral("service_date"), RestValue(after->serviceDate)),
            RestCondition::all({RestCondition::eq(QStringLiteral("service_date"), RestValue(after->serviceDate)),
                RestCondition::lt(QStringLiteral("id"), after->id)})});
    }
    // One row more than asked tells whether older ones follow.
    query.order(QStringLiteral("service_date"), RestOrder::desc())
        .order(QStringLiteral("id"), RestOrder::desc())
        .limit(limit + 1);
    const Json rows = co_await query.execute();
    MaintenanceRecordPage page;
    // An answer that is not an array gives an empty page with nothing following.
    for (const Json& row : rows.is_array() ? rows : Json::array()) {
        // With a limit of 20, 21 rows are requested; the 21st is not returned but sets `hasMore`.
        // The next page starts after the 20th, so that row is read then.
        if (page.records.size() == limit) {
            page.hasMore = true;
            break;
        }
        page.records.append(records::fromJson<MaintenanceRecord>(row));
    }
    co_return page;
}

QCoro::Task<std::optional<MaintenanceRecord>> MaintenanceRepository::fetchRecord(QString recordId)
{
    RestQuery query = m_client.from(QStringLiteral("maintenance_records"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("id"), recordId).maybeSingle();
    const Json row = co_await query.execute();
    // No match may come as null or as an empty array, and a match as an object or as an array
    // holding it; all four forms are accepted.
    if (row.is_null() || (row.is_array() && row.empty()))
        co_return std::nullopt;
    co_return records::fromJson<MaintenanceRecord>(row.is_array() ? row.front() : row);
}

// Looks by invoice and vehicle together, so an invoice that covers two vehicles can have a
// full-service record for each. applyFullServiceReset uses the result to choose between update and
// insert.
QCoro::Task<std::optional<MaintenanceRecord>> MaintenanceRepository::findInvoiceFullServiceRecord(QString invoiceId,
    QString truckId)
{
    RestQuery query = m_client.from(QStringLiteral("maintenance_records"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("source_invoice_id"), invoiceId)
        .eq(QStringLiteral("truck_id"), truckId)
        .eq(QStringLiteral("maintenance_type"), QStringLiteral("full_service"))
        .maybeSingle();
    const Json row = co_await query.execute();
    if (row.is_null() || (row.is_array() && row.empty()))
        co_return std::nullopt;
    co_return records::fromJson<MaintenanceRecord>(row.is_array() ? row.front() : row);
}

QCoro::Task<MaintenanceRecord> MaintenanceRepository::insertRecord(MaintenanceRecord record)
{
    // Taken before the wait, so that after it the ticket tells whether the repository still
    // exists.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Json row = recordServiceValues(record);
    row["truck_id"] = record.truckId.toStdString();
    row["company_id"] = record.companyId ? Json(record.companyId->toStdString()) : Json(nullptr);
    RestQuery query = m_client.from(QStringLiteral("maintenance_records"));
    // Asks for the stored row back, so the caller receives the id and times that were not sent.
    query.insert(std::move(row)).select(QStringLiteral("*")).single();
    const Json stored = co_await query.execute();
    // Reported before the answer is parsed: the row is saved by then, even if reading it back
    // throws. A failed request throws earlier and reports nothing.
    notifyChangedWhile(alive);
    co_return records::fromJson<MaintenanceRecord>(stored);
}

QCoro::Task<MaintenanceRecord> MaintenanceRepository::updateRecord(MaintenanceRecord record)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    RestQuery query = m_client.from(QStringLiteral("maintenance_records"));
    // The vehicle, company and times of `record` are ignored here; its id only selects the row.
    query.update(recordServiceValues(record)).eq(QStringLiteral("id"), record.id).select(QStringLiteral("*")).single();
    const Json stored = co_await query.execute();
    notifyChangedWhile(alive);
    co_return records::fromJson<MaintenanceRecord>(stored);
}

QCoro::Task<void> MaintenanceRepository::deleteRecord(QString recordId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    RestQuery query = m_client.from(QStringLiteral("maintenance_records"));
    // Returning the ids of the removed rows is what makes a deletion that matched nothing visible
    // below.
    query.remove().eq(QStringLiteral("id"), recordId).select(QStringLiteral("id"));
    const Json removed = co_await query.execute();
    // The row-level rules hide a row the user may not delete: nothing removed is a refusal.
    if (!removed.is_array() || removed.empty())
        throw StateError(QStringLiteral("The maintenance record could not be deleted."));
    notifyChangedWhile(alive);
}

QCoro::Task<MaintenanceSchedule> MaintenanceRepository::insertSchedule(MaintenanceSchedule schedule)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Json row = records::toJson(schedule);
    // Unlike a service record, a schedule keeps its `truck_id` from the conversion; only the id
    // and the times are left out.
    for (const char* kept : {"id", "created_at", "updated_at"})
        row.erase(kept);
    // A new schedule starts active whatever the passed value says.
    row["is_active"] = true;
    row["company_id"] = schedule.companyId ? Json(schedule.companyId->toStdString()) : Json(nullptr);
    RestQuery query = m_client.from(QStringLiteral("maintenance_schedules"));
    query.insert(std::move(row)).select(QStringLiteral("*")).single();
    const Json stored = co_await query.execute();
    notifyChangedWhile(alive);
    co_return records::fromJson<MaintenanceSchedule>(stored);
}

QCoro::Task<MaintenanceSchedule> MaintenanceRepository::updateSchedule(QString scheduleId, MaintenanceScheduleChanges changes)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Json row = Json::object();
    row["maintenance_type"] = storedValue(changes.maintenanceType).toStdString();
    row["interval_km"] = changes.intervalKm;
    row["reminders_enabled"] = changes.remindersEnabled;
    // From here on a column is sent only when its change is set. An absent value leaves the stored
    // one as it was; it does not clear it.
    if (changes.customTypeName)
        row["custom_type_name"] = changes.customTypeName->toStdString();
    if (changes.intervalDays)
        row["interval_days"] = *changes.intervalDays;
    if (changes.estimatedCost)
        row["estimated_cost"] = *changes.estimatedCost;
    if (changes.notes)
        row["notes"] = changes.notes->toStdString();
    RestQuery query = m_client.from(QStringLiteral("maintenance_schedules"));
    query.update(std::move(row)).eq(QStringLiteral("id"), scheduleId).select(QStringLiteral("*")).single();
    const Json stored = co_await query.execute();
    notifyChangedWhile(alive);
    co_return records::fromJson<MaintenanceSchedule>(stored);
}

QCoro::Task<void> MaintenanceRepository::deactivateSchedule(QString scheduleId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Json row = Json::object();
    // The row stays in the table and only stops being active, so records that carry its id still
    // point to an existing schedule.
    row["is_active"] = false;
    RestQuery query = m_client.from(QStringLiteral("maintenance_schedules"));
    query.update(std::move(row)).eq(QStringLiteral("id"), scheduleId).select(QStringLiteral("id"));
    const Json changed = co_await query.execute();
    // No changed row counts as a refusal, thrown before anyone is told of a change.
    if (!changed.is_array() || changed.empty())
        throw StateError(QStringLiteral("The maintenance schedule could not be deleted."));
    notifyChangedWhile(alive);
}

QCoro::Task<QList<MaintenanceSchedule>> MaintenanceRepository::loadActiveMaintenanceSchedules(QString truckId)
{
    RestQuery query = m_client.from(QStringLiteral("maintenance_schedules"));
    // Shortest interval first, and schedules without one last. scheduleForService relies on this
    // order, since it takes the first match.
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("truck_id"), truckId)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("interval_km"), RestOrder::asc().nullsLast());
    const Json rows = co_await query.execute();
    co_return records::listFromJsonOrNone<MaintenanceSchedule>(rows);
}

QCoro::Task<QList<ServiceDueItem>> MaintenanceService::loadTruckServiceDue(Truck truck, std::optional<double> mileage,
    QDate today)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto loadingSchedules = m_repository.loadActiveMaintenanceSchedules(truck.id);
    const QList<MaintenanceSchedule> schedules = co_await std::move(loadingSchedules);
    // The service may have ended during the wait, so this check must come before `m_repository` is
    // used again.
    throwIfEnded(alive);
    // The service due looks at each schedule's latest record only.
    auto loadingRecords = m_repository.fetchLatestRecordsForTrucks({truck.id});
    const QList<MaintenanceRecord> records = co_await std::move(loadingRecords);
    co_return serviceDueItems(truck, schedules, records, mileage, today);
}

QCoro::Task<MaintenanceBundle> MaintenanceService::loadForTrucks(QStringList truckIds)
{
    MaintenanceBundle bundle;
    // Without vehicles the empty bundle is returned and no request is made.
    if (truckIds.isEmpty())
        co_return bundle;
    // Both start before either is awaited, so that they run side by side; both are awaited even
    // after one failed, so that none is left running unowned.
    auto schedules = m_repository.fetchActiveSchedulesForTrucks(truckIds);
    auto records = m_repository.fetchLatestRecordsForTrucks(truckIds);
    QCoro::Task<std::tuple<QList<MaintenanceSchedule>, QList<MaintenanceRecord>>> loading =
        awaitEvery(std::move(schedules), std::move(records));
    std::tuple<QList<MaintenanceSchedule>, QList<MaintenanceRecord>> loaded = co_await std::move(loading);
    bundle.schedules = std::move(std::get<0>(loaded));
    bundle.records = std::move(std::get<1>(loaded));
    co_return bundle;
}

QCoro::Task<MaintenanceSchedule> MaintenanceService::ensureSchedule(QString truckId, MaintenanceType type,
    std::optional<QString> customTypeName)
{
    Json arguments = Json::object();
    arguments["p_truck_id"] = truckId.toStdString();
    arguments["p_maintenance_type"] = storedValue(type).toStdString();
    // The argument is sent as an explicit null when there is no custom name, so the call has the
    // same three arguments each time.
    arguments["p_custom_type_name"] = customTypeName ? Json(customTypeName->toStdString()) : Json(nullptr);
    RestQuery call = m_repository.client().rpc(QStringLiteral("ensure_maintenance_schedule"), std::move(arguments));
    const Json row = co_await call.execute();
    // No change is reported here: every caller writes the service's record next, and that write
    // reports once for both.
    if (row.is_array() && !row.empty())
        co_return records::fromJson<MaintenanceSchedule>(row.front());
    co_return records::fromJson<MaintenanceSchedule>(row);
}

// Books a full service from an invoice. Repeating it for the same invoice and vehicle updates the
// record found from the first time instead of adding a second one.
QCoro::Task<MaintenanceRecord> MaintenanceService::applyFullServiceReset(FullServiceReset reset)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto ensuring = ensureSchedule(reset.truckId, MaintenanceType::fullService);
    const MaintenanceSchedule schedule = co_await std::move(ensuring);
    throwIfEnded(alive);
    // The due date counts whole days from the calendar day of the service, so its time of day has
    // no influence.
    const NextServiceDue due = computeNextDue(schedule, sofiaCalendarDay(reset.serviceDate), reset.odometer);
    auto finding = m_repository.findInvoiceFullServiceRecord(reset.invoiceId, reset.truckId);
    const std::optional<MaintenanceRecord> existing = co_await std::move(finding);
    throwIfEnded(alive);

    MaintenanceRecord record;
    // The copy also brings the id by which updateRecord selects the row; a new record starts
    // without these values.
    if (existing)
        record = *existing; // a second booking of the same invoice: notes and parts stay as the user left them
    record.truckId = reset.truckId;
    record.companyId = reset.companyId;
    record.scheduleId = schedule.id;
    record.sourceInvoiceId = reset.invoiceId;
    record.maintenanceType = MaintenanceType::fullService;
    record.customTypeName.reset();
    record.serviceDate = reset.serviceDate;
    record.odometerAtService = reset.odometer;
    record.cost = reset.cost;
    record.currency = reset.currency;
    record.serviceProvider = reset.serviceProvider;
    record.nextServiceDueKm = due.km;
    // Cleared first, because a copied record may hold a date from a time when the schedule still
    // had a day interval.
    record.nextServiceDueDate.reset();
    if (due.date)
        record.nextServiceDueDate = sofiaDayStartUtc(*due.date);
    if (existing) {
        auto updating = m_repository.updateRecord(std::move(record));
        co_return co_await std::move(updating);
    }
    auto inserting = m_repository.insertRecord(std::move(record));
    co_return co_await std::move(inserting);
}

QCoro::Task<std::optional<MaintenanceSchedule>> MaintenanceService::scheduleForService(QString truckId,
    MaintenanceType type, std::optional<QString> customTypeName)
{
    // A full service goes through ensureSchedule. The other types only look among the vehicle's
    // active schedules and may end with none, in which case the record is saved without due
    // values.
    if (type == MaintenanceType::fullService) {
        auto ensuring = ensureSchedule(truckId, type, customTypeName);
        co_return co_await std::move(ensuring);
    }
    auto loading = m_repository.loadActiveMaintenanceSchedules(truckId);
    const QList<MaintenanceSchedule> schedules = co_await std::move(loading);
    const QString name = normalizeLowerTrim(customTypeName);
    for (const MaintenanceSchedule& schedule : schedules) {
        // A schedule with reminders off is passed over as if it did not exist. When two match, say
        // at 10000 and 20000 km, the order of the load makes the 10000 km one win.
        if (schedule.remindersEnabled && schedule.maintenanceType == type && normalizeLowerTrim(schedule.customTypeName) == name)
            co_return schedule;
    }
    co_return std::nullopt;
}

namespace {
// The input's fields and the schedule's next due values on `record`.
void applyMaintenanceInput(MaintenanceRecord& record, const MaintenanceRecordInput& input,
    const std::optional<MaintenanceSchedule>& schedule)
{
    // Replaces the notes and parts too, unlike applyFullServiceReset, because here the input holds
    // what the user entered.
    record.maintenanceType = input.maintenanceType;
    record.customTypeName = input.customTypeName;
    record.serviceDate = input.serviceDate;
    record.odometerAtService = input.odometerAtService;
    record.cost = input.cost;
    record.currency = input.currency;
    record.serviceProvider = input.serviceProvider;
    record.notes = input.notes;
    record.partsReplaced = input.partsReplaced;
    // Cleared before the schedule is looked at, so an edited record that no longer matches any
    // schedule loses its old link and due values.
    record.scheduleId.reset();
    record.nextServiceDueKm.reset();
    record.nextServiceDueDate.reset();
    if (!schedule)
        return;
    const NextServiceDue due =
        computeNextDue(*schedule, sofiaCalendarDay(input.serviceDate), input.odometerAtService);
    record.scheduleId = schedule->id;
    record.nextServiceDueKm = due.km;
    if (due.date)
        record.nextServiceDueDate = sofiaDayStartUtc(*due.date);
}
} // namespace

QCoro::Task<MaintenanceRecord> MaintenanceService::recordMaintenance(QString companyId, QString truckId,
    MaintenanceRecordInput input)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto finding = scheduleForService(truckId, input.maintenanceType, input.customTypeName);
    const std::optional<MaintenanceSchedule> schedule = co_await std::move(finding);
    // Checked before the insert: if the service ended while the schedule was sought, nothing is
    // written.
    throwIfEnded(alive);
    MaintenanceRecord record;
    record.truckId = truckId;
    record.companyId = companyId;
    applyMaintenanceInput(record, input, schedule);
    auto inserting = m_repository.insertRecord(std::move(record));
    co_return co_await std::move(inserting);
}

QCoro::Task<MaintenanceRecord> MaintenanceService::updateMaintenance(MaintenanceRecord record, MaintenanceRecordInput input)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // Searches with the record's vehicle but the new type and name, so changing the type also
    // moves the record to the matching schedule.
    auto finding = scheduleForService(record.truckId, input.maintenanceType, input.customTypeName);
    const std::optional<MaintenanceSchedule> schedule = co_await std::move(finding);
    throwIfEnded(alive);
    applyMaintenanceInput(record, input, schedule);
    auto updating = m_repository.updateRecord(std::move(record));
    co_return co_await std::move(updating);
}

// Called after a wait and before the next use of a member; the exception ends the coroutine
// without touching the service.
void MaintenanceService::throwIfEnded(const AsyncGuard::Ticket& alive)
{
    if (!alive)
        throw OwnerGoneError();
}

NextServiceDue computeNextDue(const MaintenanceSchedule& schedule, const QDate& serviceDay, double odometer)
{
    NextServiceDue due;
    // A service at 120000 km with an interval of 30000 is next due at 150000 km.
    due.km = odometer + schedule.intervalKm;
    // Without a day interval the date stays unset and only the distance counts. With 30 days, a
    // service on 1 March is due on 31 March.
    if (schedule.intervalDays)
        due.date = serviceDay.addDays(*schedule.intervalDays);
    return due;
}

QCoro::Task<QList<ServiceDueSummary>> MaintenanceAlertService::loadSummaries(QList<Truck> trucks, QHash<QString, double> odometerByTruckId)
{
    if (trucks.isEmpty())
        co_return QList<ServiceDueSummary>{};
    // A vehicle listed twice is requested once, while the rows below are still built from `trucks`
    // as passed.
    QSet<QString> ids;
    for (const Truck& truck : trucks)
        ids.insert(truck.id);
    QStringList sorted(ids.cbegin(), ids.cend());
    // A QSet has no fixed order; sorting gives the same chunks for the same vehicles.
    std::sort(sorted.begin(), sorted.end());
    // Bound before the wait, so the clock is not reached through `this` afterwards.
    const Clock& clock = m_clock;
    const MaintenanceBundle bundle = co_await m_service.loadForTrucks(sorted);
    // Read after the load, so a load that runs past midnight is judged by the new day.
    const QDate today = sofiaCalendarDay(clock.now());
    // An empty hash is passed as null, meaning that no odometer values were given. Otherwise the
    // pointer leads into this coroutine's frame and holds only while the coroutine lives.
    co_return buildFleetMaintenanceRows(trucks, bundle, odometerByTruckId.isEmpty() ? nullptr : &odometerByTruckId, today);
}

} // namespace quorvane

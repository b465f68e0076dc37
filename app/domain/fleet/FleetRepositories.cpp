/*
 * Reads and writes the company's vehicles and keeps the shared list of trucks. Vehicle reads wait
 * for the encryption key, query the table and decrypt each row before it becomes a Truck. Writes
 * check the backend's answer where there is one to check and then call the change callback,
 * provided the repository still exists. TrucksNotifier holds the shared list on top of this: it
 * allows one read at a time, makes other callers wait for it, and signals only when there is
 * something new to show.
 */
#include "domain/fleet/FleetRepositories.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "domain/fleet/FleetRows.h"
#include "domain/fleet/LiveListFeed.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/SignalWait.h"

#include <QPointer>


namespace quorvane {

namespace {
constexpr char kTruckEncryptionNotReady[] = "Encryption is not initialized for truck access";

// The loader is the frame's own: it stays while the load waits, whatever becomes of the repository.
QCoro::Task<void> ensureTruckEncryptionReady(BackendClient& client, FieldEncryption& encryption)
{
    CompanyKeyLoader loader(client, encryption.service());
    co_await ensureEncryptionReady(loader, QString::fromLatin1(kTruckEncryptionNotReady));
}

// Embeds the coupled trailer's plate as a nested "trailer" object, which vehicleFromRow flattens.
const QString kVehicleWithTrailer = QStringLiteral("*,trailer:trailer_id(plate_number)");

// Decrypts at once, without waiting, so the key must already be loaded: callers await
// ensureTruckEncryptionReady first.
Truck vehicleFromRow(const FieldEncryption& encryption, Json row)
{
    // {"trailer": {"plate_number": "AB 123"}} becomes trailer_plate_number "AB 123". A null or
    // absent trailer adds nothing.
    if (const auto trailer = row.find("trailer"); trailer != row.end() && trailer->is_object())
        row["trailer_plate_number"] = trailer->value("plate_number", Json());
    return records::fromJson<Truck>(encryption.decryptRecordFieldsNow(std::move(row), truckEncryptedFieldSchema()));
}

// Text needs its own overload because a QString has to become a std::string before Json can hold
// it; the template below serves the numbers.
Json optionalJson(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

template<typename T>
Json optionalJson(const std::optional<T>& value)
{
    return value ? Json(*value) : Json();
}

// The columns a vehicle form writes, make and model encrypted.
Json vehicleRow(const FieldEncryption& encryption, const VehicleValues& values)
{
    // Absent values are sent as null instead of being left out, so the procedure gets the same set
    // of columns on every save.
    Json row = Json::object();
    row["plate_number"] = values.plateNumber.trimmed().toStdString();
    row["make"] = optionalJson(values.make);
    row["model"] = optionalJson(values.model);
    row["year"] = optionalJson(values.year);
    row["vehicle_type"] = values.vehicleType.toStdString();
    row["worker_id"] = optionalJson(values.workerId);
    row["worker_name"] = optionalJson(values.workerName);
    row["trailer_id"] = optionalJson(values.trailerId);
    row["mileage"] = optionalJson(values.mileage);
    row["emission_class"] = storedValue(values.emissionClass).toStdString();
    row["axle_count"] = storedValue(values.axleCount).toStdString();
    row["height_cm"] = optionalJson(values.heightCm);
    row["length_cm"] = optionalJson(values.lengthCm);
    row["width_cm"] = optionalJson(values.widthCm);
    row["height_above_front_axle_cm"] = optionalJson(values.heightAboveFrontAxleCm);
    row["max_axle_load_kg"] = optionalJson(values.maxAxleLoadKg);
    row["empty_weight_kg"] = optionalJson(values.emptyWeightKg);
    row["total_permitted_weight_kg"] = optionalJson(values.totalPermittedWeightKg);
    row["technically_permitted_weight_kg"] = optionalJson(values.technicallyPermittedWeightKg);
    row["vehicle_profile"] = optionalJson(values.vehicleProfile);
    return encryption.encryptFieldsNow(std::move(row), truckEncryptedFieldSchema().topLevelFields());
}

// Both tests are needed: 23505 is PostgreSQL's code for any unique violation, and only the
// constraint name tells that it was the plate.
bool isDuplicatePlate(const BackendException& error)
{
    return error.code() == u"23505" && error.message().contains(u"trucks_company_plate_number_key");
}

} // namespace

TrucksRepository::TrucksRepository(BackendClient& client, FieldEncryption& encryption, std::function<void()> onChange)
    : m_client(client), m_encryption(encryption), m_onChange(std::move(onChange))
{
}

void TrucksRepository::notifyChangedWhile(const AsyncGuard::Ticket& alive) const
{
    // The ticket is tested first, because m_onChange may be read only while the repository exists.
    // An empty callback is allowed.
    if (alive && m_onChange)
        m_onChange();
}

QString duplicatePlateMessage(const QString& plate, bool creating)
{
    return QStringLiteral("A truck with plate number \"") + plate
        + (creating ? QStringLiteral("\" already exists in your fleet. Please use a different plate number or check your existing trucks.")
                    : QStringLiteral("\" already exists in your fleet. Please use a different plate number."));
}

// The shared read behind the three fetch methods. The anyOf conditions are alternatives to each
// other, while vehicleType narrows the result further; leaving both out reads every vehicle the
// backend returns.
QCoro::Task<QList<Truck>> TrucksRepository::readVehicles(const QString& select, const QList<RestCondition>& anyOf,
    std::optional<QString> vehicleType)
{
    // Taken before the first wait, so the rest of the coroutine works with the client and the
    // encryption without going through the repository's members.
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    co_await ensureTruckEncryptionReady(client, encryption);
    RestQuery query = client.from(QStringLiteral("trucks"));
    query.select(select);
    if (!anyOf.isEmpty())
        query.anyOf(anyOf);
    if (vehicleType)
        query.eq(QStringLiteral("vehicle_type"), *vehicleType);
    // PostgreSQL sorts nulls first in descending order; without nullsLast, vehicles with no
    // creation date would head the list.
    query.order(QStringLiteral("created_at"), RestOrder::desc().nullsLast());
    Json rows = co_await query.execute();
    QList<Truck> trucks;
    if (!rows.is_array())
        co_return trucks;
    trucks.reserve(qsizetype(rows.size()));
    for (Json& row : rows)
        trucks.append(vehicleFromRow(encryption, std::move(row)));
    co_return trucks;
}

QCoro::Task<QList<Truck>> TrucksRepository::fetchTrucks()
{
    // A vehicle without a type counts as a truck: of the types "truck", null and "trailer", the
    // first two are returned. An equality test alone would lose the null ones.
    QList<RestCondition> trucksOnly;
    trucksOnly.append(RestCondition::eq(QStringLiteral("vehicle_type"), QStringLiteral("truck")));
    trucksOnly.append(RestCondition::isNull(QStringLiteral("vehicle_type")));
    co_return co_await readVehicles(kVehicleWithTrailer, trucksOnly, std::nullopt);
}

QCoro::Task<QList<Truck>> TrucksRepository::fetchVehicles()
{
    co_return co_await readVehicles(kVehicleWithTrailer, QList<RestCondition>(), std::nullopt);
}

QCoro::Task<QList<Truck>> TrucksRepository::fetchTrailers()
{
    co_return co_await readVehicles(QStringLiteral("*"), QList<RestCondition>(), QStringLiteral("trailer"));
}

QCoro::Task<void> TrucksRepository::emitTrucks(LiveListSink<Truck> sink)
{
    return emitVehicles(std::move(sink), false);
}

QCoro::Task<void> TrucksRepository::emitTrailers(LiveListSink<Truck> sink)
{
    return emitVehicles(std::move(sink), true);
}

QCoro::Task<void> TrucksRepository::emitVehicles(LiveListSink<Truck> sink, bool trailersOnly)
{
    if (sink.isClosed())
        co_return;
    // Stays empty when the read fails, which keeps a failure apart from a successful read of no
    // vehicles.
    std::optional<QList<Truck>> vehicles;
    try {
        auto read = trailersOnly ? fetchTrailers() : fetchVehicles();
        vehicles = co_await std::move(read);
    } catch (...) {
    }
    // The list may have been closed while the read was on its way.
    if (sink.isClosed())
        co_return;
    if (vehicles)
        sink.add(std::move(*vehicles));
    else
        sink.addInPlaceOfFailure({});
}

// A missing row, a failed request and a key that cannot be loaded all give nullopt, so an empty
// result does not prove that the vehicle is gone.
QCoro::Task<std::optional<Truck>> TrucksRepository::fetchTruck(QString id)
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    try {
        co_await ensureTruckEncryptionReady(client, encryption);
        Json row = co_await client.from(QStringLiteral("trucks"))
                       .select(kVehicleWithTrailer)
                       .eq(QStringLiteral("id"), id)
                       .maybeSingle()
                       .execute();
        if (!row.is_object())
            co_return std::nullopt;
        co_return vehicleFromRow(encryption, std::move(row));
    } catch (...) {
        co_return std::nullopt;
    }
}

// Compares the text exactly as given, while saves store the plate trimmed: an argument with a
// trailing space does not find the plate saved without it.
QCoro::Task<bool> TrucksRepository::plateExists(QString plate)
{
    const Json row = co_await m_client.from(QStringLiteral("trucks"))
                         .select(QStringLiteral("id"))
                         .eq(QStringLiteral("plate_number"), plate)
                         .limit(1)
                         .execute();
    co_return row.is_array() && !row.empty();
}

// Shared by create and update; the id tells them apart. With one, it is sent along and errors
// speak of an update; without one, the call and its messages are about a new vehicle.
QCoro::Task<Truck> TrucksRepository::saveVehicle(const char* procedure, std::optional<QString> id, VehicleValues values)
{
    // Has to be taken before the first wait, while the repository is certain to exist.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    const QString plate = values.plateNumber.trimmed();
    if (plate.isEmpty())
        throw ArgumentError(QStringLiteral("Plate number is required"));
    co_await ensureTruckEncryptionReady(client, encryption);
    Json arguments = Json::object();
    if (id)
        arguments["p_truck_id"] = id->toStdString();
    arguments["p_vehicle"] = vehicleRow(encryption, values);
    Json row;
    try {
        row = co_await client.rpc(QString::fromLatin1(procedure), std::move(arguments)).execute();
    } catch (const BackendException& error) {
        // Only the duplicate plate is turned into a message for the user; other backend errors go
        // on unchanged.
        if (isDuplicatePlate(error))
            throw ArgumentError(duplicatePlateMessage(plate, !id));
        throw;
    }
    // A reply that is not an object means no row was written back, so the save is reported as
    // failed and listeners are not notified.
    if (!row.is_object()) {
        if (id)
            throw StateError(QStringLiteral("Failed to update truck - truck not found with ID: ") + *id);
        throw StateError(QStringLiteral("Failed to create truck - no response from database"));
    }
    // Comes before the decryption: the row is already stored, so the lists are refreshed even if
    // reading the reply throws.
    notifyChangedWhile(alive);
    co_return vehicleFromRow(encryption, std::move(row));
}

QCoro::Task<Truck> TrucksRepository::createTruck(VehicleValues values)
{
    co_return co_await saveVehicle("create_fleet_vehicle", std::nullopt, std::move(values));
}

QCoro::Task<Truck> TrucksRepository::updateTruck(QString id, VehicleValues values)
{
    co_return co_await saveVehicle("update_fleet_vehicle", std::move(id), std::move(values));
}

QCoro::Task<void> TrucksRepository::deleteTruck(QString id)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // Asks for the ids of the removed rows, which the check below relies on.
    const Json removed = co_await m_client.from(QStringLiteral("trucks"))
                             .remove()
                             .eq(QStringLiteral("id"), id)
                             .select(QStringLiteral("id"))
                             .execute();
    // Row-level security hides other companies' rows, so "nothing removed" is the only sign that
    // the vehicle was not deleted.
    if (!removed.is_array() || removed.empty())
        throw StateError(QStringLiteral("Failed to delete truck - truck not found with ID: ") + id);
    notifyChangedWhile(alive);
}

QCoro::Task<void> TrucksRepository::updateTruckConnections(QString truckId, std::optional<QString> trailerId,
    std::optional<QString> workerId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    co_await ensureTruckEncryptionReady(client, encryption);
    Json arguments = Json::object();
    arguments["p_truck_id"] = truckId.toStdString();
    // An absent trailer or worker is sent as null, so the procedure receives both connections on
    // each call.
    arguments["p_trailer_id"] = optionalJson(trailerId);
    arguments["p_worker_id"] = optionalJson(workerId);
    co_await client.rpc(QStringLiteral("update_truck_connections"), std::move(arguments)).execute();
    notifyChangedWhile(alive);
}

QCoro::Task<void> TrucksRepository::assignWorkerToTruck(std::optional<QString> truckId, std::optional<QString> workerId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Json arguments = Json::object();
    arguments["p_truck_id"] = optionalJson(truckId);
    arguments["p_worker_id"] = optionalJson(workerId);
    co_await m_client.rpc(QStringLiteral("assign_worker_to_truck"), std::move(arguments)).execute();
    notifyChangedWhile(alive);
}

TrucksNotifier::TrucksNotifier(TrucksRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

// Returns true once no read is running, and false if the notifier was destroyed during the wait;
// after false the caller must not touch its members.
QCoro::Task<bool> TrucksNotifier::readOnItsWayEnded()
{
    QPointer<TrucksNotifier> self(this);
    // A loop, because several callers may wake on the same signal: the first can start a new read,
    // and the next then finds m_loading set again and has to keep waiting.
    while (m_loading) {
        auto ended = nextSignal(this, &TrucksNotifier::readEnded);
        co_await std::move(ended);
        if (!self)
            co_return false;
    }
    co_return true;
}

QCoro::Task<void> TrucksNotifier::loadOnce()
{
    QPointer<TrucksNotifier> self(this);
    // A read already on its way is waited for: a caller that goes on to read the list finds it
    // there, as after a read of its own (ending at once gave it the empty list of before).
    QCoro::Task<bool> waiting = readOnItsWayEnded();
    if (!co_await std::move(waiting))
        co_return;
    // Checked after the wait: of two simultaneous first callers, one reads and the other finds the
    // list loaded and sends no second request.
    if (m_loaded)
        co_return;
    m_loading = true;
    std::optional<QList<Truck>> trucks;
    try {
        trucks = co_await m_repository.fetchTrucks();
    } catch (...) {
        // The list stays as it was; no error is shown for the shared list.
    }
    if (!self)
        co_return;
    // The list is read again after every write of a truck's row, most of which change nothing of
    // it: only a read that does is published, so that the screens built from it are not rebuilt
    // for nothing.
    const bool changed = !m_readEnded || (trucks && (!m_listLoaded || *trucks != m_trucks));
    m_loading = false;
    // Set after a failed read too, so loadOnce does not try again by itself; reload does.
    m_loaded = true;
    m_readEnded = true;
    if (trucks) {
        m_trucks = std::move(*trucks);
        m_listLoaded = true;
    }
    if (changed)
        emit stateChanged();
    // Sent after every read, changed or not, since waiting callers would otherwise never resume.
    // m_loading is already false by now, or they would go back to waiting.
    emit readEnded();
}

QCoro::Task<void> TrucksNotifier::reload()
{
    // A load in flight ends as it would; this read follows it.
    QCoro::Task<bool> waiting = readOnItsWayEnded();
    if (!co_await std::move(waiting))
        co_return;
    // Cleared only after the wait: a read still running would set it to true again at its end, and
    // loadOnce would then return without reading. The old list stays in place until the new one
    // arrives.
    m_loaded = false;
    co_await loadOnce();
}

// Puts in a list obtained elsewhere and marks it loaded, so a following loadOnce does not fetch.
// It signals without comparing, even for an equal list.
void TrucksNotifier::setTrucks(QList<Truck> trucks)
{
    m_trucks = std::move(trucks);
    m_loaded = true;
    m_listLoaded = true;
    emit stateChanged();
}

} // namespace quorvane

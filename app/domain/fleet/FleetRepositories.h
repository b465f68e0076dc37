#pragma once

// The company's trucks and trailers as the shared lists read them, and the notifier that holds
// the list of trucks for every screen.

#ifndef Q_MOC_RUN
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QList>
#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;

// The values a vehicle form saves. The plate is trimmed before it is sent; a blank one is refused.
struct VehicleValues {
    QString plateNumber;
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<qint64> year;
    QString vehicleType = QStringLiteral("truck");
    std::optional<QString> workerId;
    std::optional<QString> workerName;
    std::optional<QString> trailerId;
    std::optional<double> mileage;
    EmissionClass emissionClass = EmissionClass::euro6;
    AxleCount axleCount = AxleCount::five;
    std::optional<qint64> heightCm;
    std::optional<qint64> lengthCm;
    std::optional<qint64> widthCm;
    std::optional<qint64> heightAboveFrontAxleCm;
    std::optional<qint64> maxAxleLoadKg;
    std::optional<qint64> emptyWeightKg;
    std::optional<qint64> totalPermittedWeightKg;
    std::optional<qint64> technicallyPermittedWeightKg;
    std::optional<QString> vehicleProfile;
};

// The message of a save refused because the company already has a vehicle with that plate.
QString duplicatePlateMessage(const QString& plate, bool creating);

template<typename T>
class LiveListSink;

class TrucksRepository {
public:
    // `onChange` runs after every write of the company's vehicles saved through the repository.
    TrucksRepository(BackendClient& client, FieldEncryption& encryption, std::function<void()> onChange = {});
    BackendClient& client() const { return m_client; }
    // The company's trucks (rows typed "truck" or untyped), newest first, with the coupled
    // trailer's plate, decrypted. StateError "Encryption is not initialized for truck access"
    // when the company key cannot be loaded.
    QCoro::Task<QList<Truck>> fetchTrucks();
    // Every vehicle of the company, trucks and trailers, newest first, with the trailer's plate.
    QCoro::Task<QList<Truck>> fetchVehicles();
    // The company's trailers, newest first.
    QCoro::Task<QList<Truck>> fetchTrailers();
    // One vehicle with its trailer's plate; none when it is missing or on any failure.
    QCoro::Task<std::optional<Truck>> fetchTruck(QString id);
    // Whether the company has a vehicle with exactly this plate. Failures propagate: a check
    // that did not run must not read as "free".
    QCoro::Task<bool> plateExists(QString plate);
    // One run of a live list's feeder: every vehicle (emitTrucks) or the trailers (emitTrailers)
    // read once into `sink`. A live vehicle list never carries an error: a failed read adds an
    // empty list. Nothing is added to a sink closed before the read or while it ran.
    QCoro::Task<void> emitTrucks(LiveListSink<Truck> sink);
    QCoro::Task<void> emitTrailers(LiveListSink<Truck> sink);

    // A new vehicle with its trailer, its driver and (for a truck) the default full-service plan,
    // saved in one transaction. A duplicate plate fails with ArgumentError(duplicatePlateMessage).
    QCoro::Task<Truck> createTruck(VehicleValues values);
    // The form's edit of a vehicle, with the driver and trailer moves in the same transaction.
    QCoro::Task<Truck> updateTruck(QString id, VehicleValues values);
    // StateError when no vehicle of the company had that id.
    QCoro::Task<void> deleteTruck(QString id);
    // The driver and trailer of one truck in one transaction: the driver change is recorded in
    // the assignment history and the trailer leaves any other truck it hung on.
    QCoro::Task<void> updateTruckConnections(QString truckId, std::optional<QString> trailerId,
        std::optional<QString> workerId);
    // The primary link of a driver and a truck (either may be absent, to free the other side),
    // replaced on the server with its dated history (assign_worker_to_truck).
    QCoro::Task<void> assignWorkerToTruck(std::optional<QString> truckId, std::optional<QString> workerId);

private:
    QCoro::Task<QList<Truck>> readVehicles(const QString& select, const QList<RestCondition>& anyOf,
        std::optional<QString> vehicleType);
    QCoro::Task<void> emitVehicles(LiveListSink<Truck> sink, bool trailersOnly);
    QCoro::Task<Truck> saveVehicle(const char* procedure, std::optional<QString> id, VehicleValues values);
    // A write saved while the account ended is told to nobody: what `onChange` tells went with it.
    void notifyChangedWhile(const AsyncGuard::Ticket& alive) const;

    // The repository ends with its account, also while one of its coroutines waits for an answer:
    // each takes the client and the encryption into its frame before it first waits, with a key
    // loader of its own, and tells of a write only while `m_lifetime`'s ticket holds.
    BackendClient& m_client;
    FieldEncryption& m_encryption;
    std::function<void()> m_onChange;
    AsyncGuard m_lifetime;
};

// The shared list of the company's trucks: empty until the first read, which happens once.
class TrucksNotifier : public QObject {
    Q_OBJECT
public:
    explicit TrucksNotifier(TrucksRepository& repository, QObject* parent = nullptr);

    const QList<Truck>& trucks() const { return m_trucks; }
    // A read has ended (successfully or not).
    bool isLoaded() const { return m_loaded; }
    // The list holds what the backend returned: an empty list before that, or after a failed
    // read, does not mean that the company has no trucks.
    bool hasLoadedList() const { return m_listLoaded; }

    // Reads the list unless a read has already ended, or waits for the read on its way; a failure
    // leaves the list as it was.
    QCoro::Task<void> loadOnce();
    // Reads the list again, whatever was read before.
    QCoro::Task<void> reload();
    // Replaces the list, as the fleet screens do after their own reads and writes.
    void setTrucks(QList<Truck> trucks);

signals:
    // The first read ended, or a read found the list changed.
    void stateChanged();
    // A read ended, whatever it found.
    void readEnded();

private:
    // Waits until no read is on its way; false when this notifier went meanwhile.
    QCoro::Task<bool> readOnItsWayEnded();

    TrucksRepository& m_repository;
    QList<Truck> m_trucks;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_listLoaded = false;
    bool m_readEnded = false;
};

} // namespace quorvane

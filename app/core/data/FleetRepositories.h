#pragma once

// The company's workers and trucks as the shared lists read them, and the notifier that holds
// the list of trucks for every screen.

#ifndef Q_MOC_RUN
#include "core/data/Worker.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/models/catalogue/FleetRecords.h"
#endif

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

class WorkersRepository {
public:
    explicit WorkersRepository(BackendClient& client) : m_client(client) {}
    BackendClient& client() const { return m_client; }
    // Every worker the caller's company has (row-level security scopes the read), newest first,
    // decrypted.
    QCoro::Task<QList<Worker>> fetchWorkers();

private:
    BackendClient& m_client;
};

class TrucksRepository {
public:
    explicit TrucksRepository(BackendClient& client) : m_client(client), m_loader(client) {}
    BackendClient& client() const { return m_client; }
    CompanyKeyLoader& keyLoader() { return m_loader; }
    // The company's trucks (rows typed "truck" or untyped), newest first, with the coupled
    // trailer's plate, decrypted. StateError "Encryption is not initialized for truck access"
    // when the company key cannot be loaded.
    QCoro::Task<QList<Truck>> fetchTrucks();

private:
    BackendClient& m_client;
    CompanyKeyLoader m_loader;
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

    // Reads the list unless a read has already ended; a failure leaves the list as it was.
    QCoro::Task<void> loadOnce();
    // Replaces the list, as the fleet screens do after their own reads and writes.
    void setTrucks(QList<Truck> trucks);

signals:
    void stateChanged();

private:
    TrucksRepository& m_repository;
    QList<Truck> m_trucks;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_listLoaded = false;
};

} // namespace quorvane

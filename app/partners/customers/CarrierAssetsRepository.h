#pragma once

// The drivers, trailers and trucks remembered per carrier customer, with their usage counts and
// one default per customer. The combinations of the three live with the customers repository.

#include "core/runtime/Json.h"
#include "domain/catalogue/CustomerRecords.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

class CarrierAssetsRepository {
public:
    CarrierAssetsRepository(BackendClient& client, Clock& clock) : m_client(client), m_clock(clock) {}

    // A customer's rows, most used first, then the latest use.
    QCoro::Task<QList<CustomerDriver>> loadDrivers(QString customerId);
    QCoro::Task<QList<CustomerTrailer>> loadTrailers(QString customerId);
    QCoro::Task<QList<CustomerTruck>> loadTrucks(QString customerId);

    // The customer's flagged row (the read fails when there are several), else the row used
    // last, else none.
    QCoro::Task<std::optional<CustomerDriver>> loadDefaultDriver(QString customerId);
    QCoro::Task<std::optional<CustomerTrailer>> loadDefaultTrailer(QString customerId);
    QCoro::Task<std::optional<CustomerTruck>> loadDefaultTruck(QString customerId);

    // At most `limit` rows of the signed-in user's company holding `text` (every row for an empty
    // one), in the same order: drivers by name (blanks collapsed, any case) or phone, trucks by
    // plate (as plate keys), make or model, trailers by plate or type.
    QCoro::Task<QList<CustomerDriver>> searchCompanyDrivers(QString text, int limit);
    QCoro::Task<QList<CustomerTrailer>> searchCompanyTrailers(QString text, int limit);
    QCoro::Task<QList<CustomerTruck>> searchCompanyTrucks(QString text, int limit);

    QCoro::Task<void> deleteDriver(QString id);
    QCoro::Task<void> deleteTrailer(QString id);
    QCoro::Task<void> deleteTruck(QString id);

    // Clears the customer's flag, then flags the row. The backend keeps at most one flagged row
    // per customer, so a change racing another one fails instead of leaving two defaults.
    QCoro::Task<void> setDefaultDriver(QString customerId, QString id);
    QCoro::Task<void> setDefaultTrailer(QString customerId, QString id);
    QCoro::Task<void> setDefaultTruck(QString customerId, QString id);

    // --- recorded uses ----------------------------------------------------------------------------
    // Each counts one use on the customer's row for the same plate (compared as plate keys) or
    // driver, or inserts one. The newer use decides the row's details; an older one only counts
    // (and a given type, make or model still replaces the stored one). The use time defaults to
    // now; the company to the given one, else the customer's, else the signed-in user's ("User
    // company not found" without any).
    QCoro::Task<CustomerTrailer> recordTrailerUse(QString customerId, QString plate, std::optional<QString> trailerId,
        std::optional<Instant> usedAt = std::nullopt, std::optional<QString> companyId = std::nullopt,
        std::optional<QString> trailerType = std::nullopt);
    QCoro::Task<CustomerTruck> recordTruckUse(QString customerId, QString plate, std::optional<QString> truckId,
        std::optional<Instant> usedAt = std::nullopt, std::optional<QString> companyId = std::nullopt,
        std::optional<QString> make = std::nullopt, std::optional<QString> model = std::nullopt);
    // A driver is the row of the worker id, else of the same name (blanks and case aside) and phone.
    // A selected driver must be this carrier's and still as the user saw it (RevisionConflictError
    // otherwise); an update replaces only the revision that was read.
    QCoro::Task<CustomerDriver> recordDriverUse(QString customerId, std::optional<QString> driverId, QString name,
        std::optional<QString> phone, std::optional<CustomerDriver> selected = std::nullopt,
        std::optional<Instant> usedAt = std::nullopt, std::optional<QString> companyId = std::nullopt);
    QCoro::Task<std::optional<QString>> customerCompanyId(std::optional<QString> companyId, QString customerId);

private:
    // What a trailer or truck recording writes beside the plate.
    struct PlateUse {
        const char* idColumn;
        std::optional<QString> fleetId;
        std::optional<Instant> usedAt;
        std::optional<QString> companyId;
        std::vector<std::pair<const char*, std::optional<QString>>> details;
    };
    QCoro::Task<Json> recordPlateUse(QString table, QString customerId, QString plate, PlateUse use);

    template<typename Row>
    QCoro::Task<QList<Row>> loadRows(QString table, QString column, QString value);
    template<typename Row>
    QCoro::Task<std::optional<Row>> loadDefault(QString table, QString customerId);
    template<typename Row>
    QCoro::Task<QList<Row>> searchCompanyRows(QString function, QString text, int limit);
    QCoro::Task<void> deleteRow(QString table, QString id);
    QCoro::Task<void> setDefault(QString table, QString customerId, QString id);

    // The repository ends with its account, also while one of its coroutines waits for an answer:
    // each that waits more than once takes the client and the clock into its frame first.
    BackendClient& m_client;
    Clock& m_clock;
};

} // namespace quorvane

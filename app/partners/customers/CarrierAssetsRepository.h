#pragma once

// The drivers, trailers and trucks remembered per carrier customer, with their usage counts and
// one default per customer. The combinations of the three live with the customers repository.

#include "core/models/CustomerRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

class CarrierAssetsRepository {
public:
    explicit CarrierAssetsRepository(BackendClient& client) : m_client(client) {}

    // A customer's rows, most used first, then the latest use.
    QCoro::Task<QList<CustomerDriver>> loadDrivers(QString customerId);
    QCoro::Task<QList<CustomerTrailer>> loadTrailers(QString customerId);
    QCoro::Task<QList<CustomerTruck>> loadTrucks(QString customerId);

    // The customer's flagged row (the read fails when there are several), else the row used
    // last, else none.
    QCoro::Task<std::optional<CustomerDriver>> loadDefaultDriver(QString customerId);
    QCoro::Task<std::optional<CustomerTrailer>> loadDefaultTrailer(QString customerId);
    QCoro::Task<std::optional<CustomerTruck>> loadDefaultTruck(QString customerId);

    // All rows of the signed-in user's company, in the same order; empty without a company.
    QCoro::Task<QList<CustomerDriver>> loadCompanyDrivers();
    QCoro::Task<QList<CustomerTrailer>> loadCompanyTrailers();
    QCoro::Task<QList<CustomerTruck>> loadCompanyTrucks();
    // profiles.company_id of the signed-in user; none without a user or company.
    QCoro::Task<std::optional<QString>> userCompanyId();

    QCoro::Task<void> deleteDriver(QString id);
    QCoro::Task<void> deleteTrailer(QString id);
    QCoro::Task<void> deleteTruck(QString id);

    // Clears the customer's flag, then flags the row. The backend keeps at most one flagged row
    // per customer, so a change racing another one fails instead of leaving two defaults.
    QCoro::Task<void> setDefaultDriver(QString customerId, QString id);
    QCoro::Task<void> setDefaultTrailer(QString customerId, QString id);
    QCoro::Task<void> setDefaultTruck(QString customerId, QString id);

private:
    template<typename Row>
    QCoro::Task<QList<Row>> loadRows(QString table, QString column, QString value);
    template<typename Row>
    QCoro::Task<std::optional<Row>> loadDefault(QString table, QString customerId);
    template<typename Row>
    QCoro::Task<QList<Row>> loadCompanyRows(QString table);
    QCoro::Task<void> deleteRow(QString table, QString id);
    QCoro::Task<void> setDefault(QString table, QString customerId, QString id);

    BackendClient& m_client;
};

} // namespace quorvane

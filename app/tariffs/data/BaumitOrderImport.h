#pragma once

// Saving the orders of a Baumit table import: the day's existing work orders read for the
// duplicate check, the unloading cities resolved, and one work order created a ready order
// through the backend procedure, under the order's key as request id (a retry sends the same
// request with the same payload, so a lost answer never makes a second work order).

#ifndef Q_MOC_RUN
#include "tariffs/data/BaumitTariffRepository.h"
#include "tariffs/logic/BaumitImportOrders.h"
#include "tariffs/logic/BaumitWorkOrderPayload.h"
#endif

#include <QHash>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;
class StopAddressValidator;
class TripsRepository;

class BaumitOrderImport {
public:
    // Teaches the carrier a forwarded work order's truck, trailer and driver once it was created;
    // throws when it could not.
    using CarrierHistory = std::function<QCoro::Task<void>(Trip saved, ImportedBaumitOrder order)>;

    BaumitOrderImport(BackendClient& client, FieldEncryption& encryption, TripsRepository& trips,
        StopAddressValidator& addresses, QString tariffCompanyId)
        : m_client(client), m_encryption(encryption), m_trips(trips), m_addresses(addresses),
          m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    void setCarrierHistory(CarrierHistory history) { m_carrierHistory = std::move(history); }

    // The orders with the work orders of their loading days that look the same (descriptions
    // decrypted); StateError "invalid-baumit-candidates" for another answer.
    QCoro::Task<QList<ImportedBaumitOrder>> refreshDuplicates(QList<ImportedBaumitOrder> orders);
    // Every pending order saved in turn; each one's outcome on it ("review-required" when it is not
    // ready or has unconfirmed duplicates). `progress` runs after each order.
    QCoro::Task<QList<ImportedBaumitOrder>> saveSelected(QList<ImportedBaumitOrder> orders, BaumitImportConfig config,
        std::function<void(const QList<ImportedBaumitOrder>&)> progress = {});

private:
    BackendClient& m_client;
    FieldEncryption& m_encryption;
    TripsRepository& m_trips;
    StopAddressValidator& m_addresses;
    QString m_tariffCompanyId;
    // The payload each submitted order sent first, by order key: a retry sends it again.
    QHash<QString, PreparedBaumitPayload> m_payloads;
    CarrierHistory m_carrierHistory;
};

} // namespace quorvane

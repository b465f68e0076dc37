#pragma once

// Saving the orders of a Baumit table import: the day's existing work orders read for the
// duplicate check, the unloading cities resolved, and one work order created a ready order
// through the backend procedure, under the order's key as request id (a retry sends the same
// request with the same payload, so a lost answer never makes a second work order).

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "tariffs/data/BaumitTariffRepository.h"
#include "tariffs/logic/BaumitImportOrders.h"
#include "tariffs/logic/BaumitWorkOrderPayload.h"
#endif

#include <QHash>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CustomersRepository;
class FieldEncryption;
class StopAddressValidator;
class TripsRepository;

// The comments of every order neither saved nor submitted that has not had them yet: the
// company's default comment template as its additional comments (none without one) and the last
// comment used at its plant's loading address (none when the plant does not read).
void fillBaumitComments(QList<ImportedBaumitOrder>& orders, const std::optional<QString>& defaultComment,
    const BaumitImportConfig& config);

// The contact a Baumit work order names for `customerId`: the customer's first contact person, or
// without one the customer's own contact person, phone and e-mail (no contact id); texts trimmed,
// blank ones none. StateError "invalid-baumit-contact-party" for a customer of another company
// than `tariffCompanyId` or a deleted one, "invalid-baumit-contact" for a contact person of
// another customer or company, or a deleted one.
QCoro::Task<BaumitPartyContact> baumitContactFor(CustomersRepository& customers, QString tariffCompanyId,
    QString customerId);

class BaumitOrderImport {
public:
    // Teaches the carrier a forwarded work order's truck, trailer and driver once it was created;
    // throws when it could not.
    using CarrierHistory = std::function<QCoro::Task<void>(Trip saved, ImportedBaumitOrder order)>;
    // The content of the company's default comment template; none without one.
    using DefaultComment = std::function<QCoro::Task<std::optional<QString>>()>;

    BaumitOrderImport(BackendClient& client, FieldEncryption& encryption, TripsRepository& trips,
        StopAddressValidator& addresses, QString tariffCompanyId)
        : m_client(client), m_encryption(encryption), m_trips(trips), m_addresses(addresses),
          m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    void setCarrierHistory(CarrierHistory history) { m_carrierHistory = std::move(history); }
    // The register the parties' contact persons are read from (once a customer and save run);
    // without it the work orders name no contact persons.
    void setCustomers(CustomersRepository* customers) { m_customers = customers; }
    // Read before the orders are saved, for those without their comments yet.
    void setDefaultComment(DefaultComment comment) { m_defaultComment = std::move(comment); }
    // The import outlives its dialog while a save runs, but the account's repositories and the
    // default comment it uses end with `account`: a save touches them after a wait only while it
    // holds, else it ends with OwnerGoneError. Without one they are used for as long as it runs.
    void followAccount(AsyncGuard::Ticket account) { m_account = std::move(account); }

    // The orders with the work orders of their loading days that look the same (descriptions
    // decrypted); StateError "invalid-baumit-candidates" for another answer.
    QCoro::Task<QList<ImportedBaumitOrder>> findDuplicates(QList<ImportedBaumitOrder> orders);
    // Every pending order saved in turn; each one's outcome on it ("review-required" when it is not
    // ready or has unconfirmed duplicates). `progress` runs after each order.
    QCoro::Task<QList<ImportedBaumitOrder>> saveOrders(QList<ImportedBaumitOrder> orders, BaumitImportConfig config,
        std::function<void(const QList<ImportedBaumitOrder>&)> progress = {});

private:
    // The contact of `customerId`, read once into `known`; none without the register.
    QCoro::Task<std::optional<BaumitPartyContact>> contactOf(QHash<QString, BaumitPartyContact>& known,
        QString customerId);

    BackendClient& m_client;
    FieldEncryption& m_encryption;
    TripsRepository& m_trips;
    StopAddressValidator& m_addresses;
    QString m_tariffCompanyId;
    // The payload each submitted order sent first, by order key: a retry sends it again.
    QHash<QString, PreparedBaumitPayload> m_payloads;
    CarrierHistory m_carrierHistory;
    DefaultComment m_defaultComment;
    std::optional<AsyncGuard::Ticket> m_account;
    CustomersRepository* m_customers = nullptr;
};

} // namespace quorvane

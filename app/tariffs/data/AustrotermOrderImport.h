#pragma once

// Saving the orders of an Austroterm table import: the day's look-alike work orders read, the
// unloading addresses resolved, and one work order created a ready order through the backend
// procedure under the order's key as request id. After a lost answer the order stays uncertain
// and a retry sends the same payload under the same request id.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "tariffs/data/AustrotermTariffRepository.h"
#include "tariffs/logic/AustrotermImportOrders.h"
#include "tariffs/logic/AustrotermWorkOrderPayload.h"
#endif

#include <QHash>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;
class StopAddressValidator;
class TripsRepository;

// The factory a candidate's loading address names (aytos or aitos, else sofiya, sofia or
// kazichene, as words); none otherwise.
std::optional<AustrotermOrigin> austrotermOriginFromAddress(const QString& address);

// The comments of every editable order that has not had them yet: the company's default comment
// template (`defaultComment`, none without one) and the last comment used at its factory's
// loading address (none without a factory).
void fillAustrotermComments(QList<ImportedAustrotermOrder>& orders, const std::optional<QString>& defaultComment,
    const AustrotermImportConfig& config);

class AustrotermOrderImport {
public:
    // Teaches the carrier a forwarded work order's truck, trailer and driver once it was created;
    // throws when it could not.
    using CarrierHistory = std::function<QCoro::Task<void>(Trip saved, ImportedAustrotermOrder order)>;
    // The content of the company's default comment template; none without one.
    using DefaultComment = std::function<QCoro::Task<std::optional<QString>>()>;

    AustrotermOrderImport(BackendClient& client, FieldEncryption& encryption, TripsRepository& trips,
        StopAddressValidator& addresses)
        : m_client(client), m_encryption(encryption), m_trips(trips), m_addresses(addresses)
    {
    }

    void setCarrierHistory(CarrierHistory history) { m_carrierHistory = std::move(history); }
    // Read before the orders are saved, for those without their comments yet.
    void setDefaultComment(DefaultComment comment) { m_defaultComment = std::move(comment); }
    // The import outlives its dialog while a save runs, but the account's repositories and the
    // default comment it uses end with `account`: a save touches them after a wait only while it
    // holds, else it ends with OwnerGoneError. Without one they are used for as long as it runs.
    void followAccount(AsyncGuard::Ticket account) { m_account = std::move(account); }

    QCoro::Task<QList<ImportedAustrotermOrder>> findDuplicates(QList<ImportedAustrotermOrder> orders);
    // Every selected unsaved order in turn; `progress` runs after each.
    QCoro::Task<QList<ImportedAustrotermOrder>> saveOrders(QList<ImportedAustrotermOrder> orders,
        AustrotermImportConfig config, std::function<void(const QList<ImportedAustrotermOrder>&)> progress = {});

private:
    BackendClient& m_client;
    FieldEncryption& m_encryption;
    TripsRepository& m_trips;
    StopAddressValidator& m_addresses;
    QHash<QString, PreparedAustrotermPayload> m_payloads;
    CarrierHistory m_carrierHistory;
    DefaultComment m_defaultComment;
    std::optional<AsyncGuard::Ticket> m_account;
};

} // namespace quorvane

#pragma once

// The Austroterm tariff on the backend, for the one tariff company: the validated configuration
// (which customer is Austroterm, which address-book rows are the Sofia and Aytos factories), the
// catalogue and the save of one dated version. Nothing is cached: every call reads the member and
// the configuration again and checks the signed-in user after every backend call.

#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/AddressRecords.h"
#include "tariffs/logic/AustrotermTariffs.h"

#include <QString>

#include <array>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyMembershipRepository;
class CustomersRepository;

struct AustrotermImportConfig {
    QString companyId;
    QString customerId;
    QString customerName;
    Address sofiaAddress;
    Address aytosAddress;
};

// Both factories of the tariff company, with coordinates in range.
bool isAustrotermConfigComplete(const AustrotermImportConfig& config, const QString& tariffCompanyId);

class AustrotermTariffRepository {
public:
    AustrotermTariffRepository(BackendClient& client, CompanyMembershipRepository& members, CustomersRepository& customers,
        QString tariffCompanyId)
        : m_client(client), m_members(members), m_customers(customers), m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    // StateError "authentication-required", "account-changed", "austroterm-unavailable" (not an
    // owner, admin or member of the tariff company, or no enabled configuration),
    // "invalid-austroterm-customer" or "invalid-austroterm-config".
    QCoro::Task<AustrotermImportConfig> ensureConfig(std::optional<QString> userId = std::nullopt);
    QCoro::Task<QList<AustrotermDestination>> loadCatalogue();
    // ArgumentError "invalid-austroterm-tariff" for a blank name or a price out of range; the
    // backend answers 40001 for a destination changed meanwhile.
    QCoro::Task<void> saveTariff(std::optional<AustrotermDestination> destination, QString name, AustrotermOrigin origin,
        QString userId, std::array<std::optional<qint64>, 3> prices, QDate validFrom);

private:
    // The repository ends with its account, also while a call waits: each takes the client and
    // the company into its frame, and reads the customers or runs the gate again after a wait
    // only while its ticket of `m_lifetime` holds.
    BackendClient& m_client;
    CompanyMembershipRepository& m_members;
    CustomersRepository& m_customers;
    QString m_tariffCompanyId;
    AsyncGuard m_lifetime;
};

} // namespace quorvane

#pragma once

// The Baumit tariff on the backend, for the one tariff company: its configuration (which customer
// is Baumit, which address-book rows are the two plants), the catalogue, single saves and workbook
// imports. Every operation runs the tariff gate for the user it started for, checks that user
// after every backend call, and runs the gate again at its end, so that a change of account or of
// the configured customer while it waited makes it fail instead of answering.

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/AddressRecords.h"
#include "tariffs/logic/BaumitImportReview.h"
#include "tariffs/logic/BaumitTariffs.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyMembershipRepository;
class CustomersRepository;

struct BaumitImportConfig {
    QString companyId;
    QString customerId;
    QString customerName;
    Address elinPelinAddress;
    Address yambolAddress;
};

class BaumitConfigRepository {
public:
    BaumitConfigRepository(BackendClient& client, CustomersRepository& customers, QString tariffCompanyId)
        : m_client(client), m_customers(customers), m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    // The enabled configuration of the tariff company, none without one; StateError
    // "invalid-baumit-customer" or "invalid-baumit-loading-site" when it names the wrong records.
    QCoro::Task<std::optional<BaumitImportConfig>> loadConfig();

private:
    // The repository ends with its account, also while a load waits: the load takes the client
    // and the company into its frame, and reads the customers after a wait only while its ticket
    // of `m_lifetime` holds.
    BackendClient& m_client;
    CustomersRepository& m_customers;
    QString m_tariffCompanyId;
    AsyncGuard m_lifetime;
};

// What a single save was refused for.
class BaumitTariffSaveError : public StateError {
public:
    BaumitTariffSaveError(BaumitTariffSaveFailure failure, const QString& message)
        : StateError(message), m_failure(failure)
    {
    }
    BaumitTariffSaveFailure failure() const { return m_failure; }

private:
    BaumitTariffSaveFailure m_failure;
};

struct BaumitTariffSaveRequest {
    std::optional<QString> destinationId; // none: a new destination
    BaumitPlant plant = BaumitPlant::elinPelin;
    QString name;
    QDate validFrom;
    std::optional<qint64> baseCents;
    std::optional<qint64> tollCents;
    std::optional<qint64> expectedRevision;
    bool replaceExisting = false;
};

struct BaumitTariffImportResult {
    int createdDestinations = 0;
    int createdVersions = 0;
    int updatedVersions = 0;
    int unchanged = 0;
};

class BaumitTariffRepository {
public:
    BaumitTariffRepository(BackendClient& client, CompanyMembershipRepository& members, BaumitConfigRepository& config,
        QString tariffCompanyId)
        : m_client(client), m_members(members), m_config(config), m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    std::optional<QString> currentUserId() const;
    // The tariff gate: StateError "baumit-tariffs-unavailable" unless `userId` is an owner, admin
    // or member of the tariff company with an enabled configuration (of `expectedCustomerId`
    // when given); "account-changed" when another user signed in meanwhile.
    QCoro::Task<BaumitImportConfig> ensureConfig(QString userId, std::optional<QString> expectedCustomerId = std::nullopt);
    QCoro::Task<BaumitTariffCatalogue> loadCatalogue();
    // BaumitTariffSaveError conflict (stale revision), duplicate (the plant has a destination of
    // that key) or versionExists (a version starts that day and replaceExisting is not set).
    QCoro::Task<qint64> saveBaumitTariff(BaumitTariffSaveRequest request);
    // ArgumentError "unconfirmed-baumit-tariff-import" for 0 or more than 5,000 rows, or for
    // corrections or cleared amounts the caller did not confirm.
    QCoro::Task<BaumitTariffImportResult> importTariffs(BaumitTariffImportReview review, bool replacementsConfirmed,
        bool clearingConfirmed);

private:
    // The repository ends with its account, also while an operation waits: each takes the client
    // and the company into its frame, and asks the configuration or runs the gate again after a
    // wait only while its ticket of `m_lifetime` holds.
    BackendClient& m_client;
    CompanyMembershipRepository& m_members;
    BaumitConfigRepository& m_config;
    QString m_tariffCompanyId;
    AsyncGuard m_lifetime;
};

} // namespace quorvane

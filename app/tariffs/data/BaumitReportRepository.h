#pragma once

// The Baumit customer's work orders and the tariff company's debit invoices, paged out of the
// backend for the Baumit report, and the address pairs of the customer's work orders for finding
// destinations the tariff lacks. Work orders are decrypted here and stay in memory; after every
// page and every row the signed-in user and the company key are checked against those the load
// started with.

#include "core/runtime/AsyncGuard.h"
#include "tariffs/data/BaumitTariffRepository.h"
#include "tariffs/logic/BaumitSuggestions.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyMembershipRepository;
class EncryptionService;

class BaumitReportRepository {
public:
    using RowReader = std::function<Trip(Json row)>;

    BaumitReportRepository(BackendClient& client, CompanyMembershipRepository& members, BaumitConfigRepository& config,
        EncryptionService& encryption, RowReader readRow, QString tariffCompanyId)
        : m_client(client)
        , m_members(members)
        , m_config(config)
        , m_encryption(encryption)
        , m_readRow(std::move(readRow))
        , m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    // The report gate: StateError "baumit-report-unavailable" unless `userId` is a member of the
    // tariff company who is no driver and the company's configuration is enabled (for
    // `expectedCustomerId` when given); "account-changed" when another user signed in meanwhile.
    QCoro::Task<BaumitImportConfig> ensureConfig(QString userId, std::optional<QString> expectedCustomerId = std::nullopt);
    // The work orders that may load within the report's days (see boundToReportDays). StateError
    // "baumit-report-unavailable" (nobody signed in, or the gate), "encryption-unavailable" (no
    // company key), "encryption-changed" (the key changed meanwhile), "account-changed" or
    // "baumit-report-pagination-stalled" (a page that does not move past the last id);
    // ArgumentError "invalid-baumit-report-period" for days missing or backwards.
    QCoro::Task<BaumitWorkOrderSet> loadReportData(QDate first, QDate last, bool includeInvoices = true);
    // The destination uses of the customer's whole history, each distinct address pair once as the
    // backend groups them, with no work order read. Fails as loadReportData does.
    QCoro::Task<BaumitWorkOrderSet> loadDestinationUses();

private:
    // The signed-in user, the gate passed, and the key epoch held.
    struct ReadStart {
        QString userId;
        BaumitImportConfig config;
        std::int64_t epoch = 0;
    };
    QCoro::Task<ReadStart> startRead();

    // The repository ends with its account, also while a read waits: each read takes the client,
    // the encryption, the row reader and the company into its frame, and asks the configuration
    // after a wait only while its ticket of `m_lifetime` holds.
    BackendClient& m_client;
    CompanyMembershipRepository& m_members;
    BaumitConfigRepository& m_config;
    EncryptionService& m_encryption;
    RowReader m_readRow;
    QString m_tariffCompanyId;
    AsyncGuard m_lifetime;
};

} // namespace quorvane

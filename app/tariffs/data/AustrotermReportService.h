#pragma once

// The Austroterm report of a period: the work orders of the tariff company that have the
// Austroterm customer as ordering party or supplier, paged out of the backend and decrypted here
// (they stay in memory), with the signed-in user and the company key checked after every page and
// every row; and the report's workbook written to the documents folder and opened.

#include "core/runtime/Json.h"
#include "core/runtime/AsyncGuard.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "tariffs/data/AustrotermTariffRepository.h"
#include "tariffs/logic/AustrotermTariffs.h"

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class EncryptionService;

class AustrotermReportService {
public:
    using RowReader = std::function<Trip(Json row)>;

    AustrotermReportService(AustrotermTariffRepository& tariffs, BackendClient& client, EncryptionService& encryption,
        RowReader readRow, QString tariffCompanyId)
        : m_tariffs(tariffs)
        , m_client(client)
        , m_encryption(encryption)
        , m_readRow(std::move(readRow))
        , m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    // The customer's work orders that are not cancelled and may load from `startDay` to `endDay` (see
    // boundToReportDays), 25 a page. ArgumentError "invalid-report-period"; the configuration's refusals,
    // StateError "encryption-unavailable", "encryption-changed", "account-changed" or
    // "austroterm-pagination-stalled".
    QCoro::Task<QList<Trip>> loadReportTrips(QString userId, QDate startDay, QDate endDay);
    // The work orders loaded from `startDay` to `endDay` (both included). StateError
    // "authentication-required" when nobody is signed in; ArgumentError "invalid-report-period".
    QCoro::Task<AustrotermReport> buildReport(QDate startDay, QDate endDay);
    // Writes the report's workbook to the documents folder and opens it; answers the path.
    // ArgumentError "empty-austroterm-report" without rows; "account-changed" when another user
    // signed in before it was opened (the file stays).
    QCoro::Task<QString> exportWorkbook(AustrotermReport report, WorkbookDestination destination);

private:
    // The service ends with its account, also while a report is read: each call takes the client,
    // the encryption, the row reader and the company into its frame, and runs the tariff gate
    // after a wait only while its ticket of `m_lifetime` holds.
    AustrotermTariffRepository& m_tariffs;
    BackendClient& m_client;
    EncryptionService& m_encryption;
    RowReader m_readRow;
    QString m_tariffCompanyId;
    AsyncGuard m_lifetime;
};

} // namespace quorvane

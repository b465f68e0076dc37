/*
 * Gathers a period's work orders page by page, builds the report from them and writes it out as a
 * workbook. buildReport fixes the signed-in user, hands that id to loadReportTrips and passes the
 * rows on to the report builder; exportWorkbook takes a finished report later and works for the
 * user recorded in it. The tariff gate, ensureConfig, runs before the rows are read, again before
 * they or the report are handed out, and once more before a workbook is written, so a right lost
 * meanwhile ends the call with an exception.
 */
#include "tariffs/data/AustrotermReportService.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "tariffs/data/TariffAccess.h"

#include <QDir>

#include <optional>

namespace quorvane {

namespace {

constexpr int kAustrotermReportPage = 25;
const QString kAustrotermReportColumns = QStringLiteral(
    "id,trip_number,company_id,customer_id,supplier_id,status,supplier_order_number,truck_plate_number,"
    "trailer_plate_number,is_forwarder,supplier_price,pricing_configuration,activities,activity_form_rows,goods,"
    "created_at,updated_at");

} // namespace

QCoro::Task<QList<Trip>> AustrotermReportService::loadReportTrips(QString userId, QDate startDay, QDate endDay)
{
    // Checked before the first request. A period of one day, with both dates equal, passes.
    if (!startDay.isValid() || !endDay.isValid() || endDay < startDay)
        throw ArgumentError(QStringLiteral("invalid-report-period"));
    BackendClient& client = m_client;
    const EncryptionService& encryption = m_encryption;
    const RowReader readRow = m_readRow;
    const QString tariffCompanyId = m_tariffCompanyId;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const AustrotermImportConfig config = co_await m_tariffs.ensureConfig(userId);
    const QString customerId = config.customerId;
    if (!encryption.hasKey())
        throw StateError(QStringLiteral("encryption-unavailable"));
    // Taken after the first wait, once a key is known to exist. The later checks compare with this
    // epoch, so rows decrypted under two different keys never end up in one list.
    const std::int64_t epoch = encryption.keyEpoch();
    ensureKeyUnchanged(client, encryption, userId, epoch);
    QList<Trip> trips;
    std::optional<QString> cursor;
    for (;;) {
        RestQuery query = client.from(kReportWorkOrderRelation);
        query.select(kAustrotermReportColumns)
            .eq(QStringLiteral("company_id"), tariffCompanyId)
            .neq(QStringLiteral("status"), QStringLiteral("cancelled"))
            .anyOf({RestCondition::eq(QStringLiteral("customer_id"), customerId),
                RestCondition::eq(QStringLiteral("supplier_id"), customerId)});
        boundToReportDays(query, startDay, endDay);
        // Pages continue after the last id seen instead of at an offset, so rows added or
        // cancelled between two requests cannot shift the rest and make the loop skip or repeat
        // rows. This needs the ordering by id below.
        if (cursor)
            query.gt(QStringLiteral("id"), *cursor);
        query.order(QStringLiteral("id")).limit(kAustrotermReportPage);
        Json page = co_await query.execute();
        ensureKeyUnchanged(client, encryption, userId, epoch);
        if (!page.is_array())
            throw FormatError(QStringLiteral("invalid-austroterm-report-page"));
        // An empty page ends the loop, a short one does not: 60 matching rows come as 25, 25 and
        // 10, and a fourth request finds none.
        if (page.empty())
            break;
        // Read before the loop below moves the rows out of the page, and from the raw last row, so
        // the cursor advances even when that row is skipped.
        const QString last = JsonReader(page.back()).textOr("id");
        // Without an id, or with the same one again, the next request would fetch the same page
        // for ever.
        if (last.isEmpty() || (cursor && *cursor == last))
            throw StateError(QStringLiteral("austroterm-pagination-stalled"));
        for (Json& row : page) {
            if (!row.is_object() || JsonReader(row).textOr("company_id") != tariffCompanyId)
                continue;
            Trip trip = readRow(std::move(row));
            // Reading a row can decrypt it, so the key is checked again before the trip joins the
            // list.
            ensureKeyUnchanged(client, encryption, userId, epoch);
            trips.append(std::move(trip));
        }
        cursor = last;
    }
    // The paging above used locals alone; the gate below is reached through a member, which may be
    // gone after the waits.
    if (!alive)
        throw OwnerGoneError();
    co_await m_tariffs.ensureConfig(userId);
    ensureKeyUnchanged(client, encryption, userId, epoch);
    co_return trips;
}

QCoro::Task<AustrotermReport> AustrotermReportService::buildReport(QDate startDay, QDate endDay)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<QString> signedIn = signedInUserId(m_client);
    if (!signedIn)
        throw StateError(QStringLiteral("authentication-required"));
    const QString userId = *signedIn;
    const QList<Trip> trips = co_await loadReportTrips(userId, startDay, endDay);
    if (!alive)
        throw OwnerGoneError();
    // The trips come back without the configuration, so the customer id the report needs is read
    // again here.
    const AustrotermImportConfig config = co_await m_tariffs.ensureConfig(userId);
    AustrotermReport report = buildAustrotermReport(config.customerId, userId, startDay, endDay, trips);
    if (!alive)
        throw OwnerGoneError();
    co_await m_tariffs.ensureConfig(userId);
    co_return report;
}

QCoro::Task<QString> AustrotermReportService::exportWorkbook(AustrotermReport report, WorkbookDestination destination)
{
    QByteArray bytes;
    {
        // Released here whether or not it could be written out.
        SpreadsheetWorkbook workbook = buildAustrotermWorkbook(report);
        bytes = workbook.toBytes();
    }
    const QString folder = reportDocumentsFolder(destination);
    BackendClient& client = m_client;
    // The gate runs after the workbook is built and before anything is written, so a refusal
    // leaves no file behind. From here on the code uses locals and parameters, since the service
    // may end during this wait.
    co_await m_tariffs.ensureConfig(report.userId);
    // Only the dates and the time stamp name the file; each export makes a new one.
    const qint64 micros = destination.clock->now().microsSinceEpoch();
    const QString path = QDir(folder).filePath(austrotermReportFileName(report, micros));
    writeAndOpenReportFile(client, report.userId, path, bytes, destination);
    co_return path;
}

} // namespace quorvane

#include "tariffs/data/AustrotermReportService.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "tariffs/data/TariffAccess.h"

#include <QDir>
#include <QSaveFile>

#include <optional>

namespace quorvane {

namespace {

constexpr int kAustrotermReportPage = 25;
const QString kAustrotermReportColumns = QStringLiteral(
    "id,trip_number,company_id,customer_id,supplier_id,status,supplier_order_number,truck_plate_number,"
    "trailer_plate_number,is_forwarder,supplier_price,pricing_configuration,activities,activity_form_rows,goods,"
    "created_at,updated_at");

QString austrotermRowText(const Json& row, const char* key)
{
    const auto found = row.find(key);
    return found != row.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace

void AustrotermReportService::ensureKeyUnchanged(const QString& userId, std::int64_t epoch) const
{
    ensureAccountUnchanged(m_client, userId);
    if (!m_encryption.hasKey() || m_encryption.keyEpoch() != epoch)
        throw StateError(QStringLiteral("encryption-changed"));
}

QCoro::Task<QList<Trip>> AustrotermReportService::loadReportTrips(QString userId, QDate startDay, QDate endDay)
{
    if (!startDay.isValid() || !endDay.isValid() || endDay < startDay)
        throw ArgumentError(QStringLiteral("invalid-report-period"));
    const AustrotermImportConfig config = co_await m_tariffs.ensureConfig(userId);
    const QString customerId = config.customerId;
    if (!m_encryption.hasKey())
        throw StateError(QStringLiteral("encryption-unavailable"));
    const std::int64_t epoch = m_encryption.keyEpoch();
    ensureKeyUnchanged(userId, epoch);
    QList<Trip> trips;
    std::optional<QString> cursor;
    for (;;) {
        RestQuery query = m_client.from(kReportWorkOrderRelation);
        query.select(kAustrotermReportColumns)
            .eq(QStringLiteral("company_id"), m_tariffCompanyId)
            .neq(QStringLiteral("status"), QStringLiteral("cancelled"))
            .anyOf({RestCondition::eq(QStringLiteral("customer_id"), customerId),
                RestCondition::eq(QStringLiteral("supplier_id"), customerId)});
        boundToReportDays(query, startDay, endDay);
        if (cursor)
            query.gt(QStringLiteral("id"), *cursor);
        query.order(QStringLiteral("id")).limit(kAustrotermReportPage);
        Json page = co_await query.execute();
        ensureKeyUnchanged(userId, epoch);
        if (!page.is_array())
            throw FormatError(QStringLiteral("invalid-austroterm-report-page"));
        if (page.empty())
            break;
        const QString last = austrotermRowText(page.back(), "id");
        if (last.isEmpty() || (cursor && *cursor == last))
            throw StateError(QStringLiteral("austroterm-pagination-stalled"));
        for (Json& row : page) {
            if (!row.is_object() || austrotermRowText(row, "company_id") != m_tariffCompanyId)
                continue;
            Trip trip = m_readRow(std::move(row));
            ensureKeyUnchanged(userId, epoch);
            trips.append(std::move(trip));
        }
        cursor = last;
    }
    co_await m_tariffs.ensureConfig(userId);
    ensureKeyUnchanged(userId, epoch);
    co_return trips;
}

QCoro::Task<AustrotermReport> AustrotermReportService::buildReport(QDate startDay, QDate endDay)
{
    const std::optional<QString> signedIn = signedInUserId(m_client);
    if (!signedIn)
        throw StateError(QStringLiteral("authentication-required"));
    const QString userId = *signedIn;
    const QList<Trip> trips = co_await loadReportTrips(userId, startDay, endDay);
    const AustrotermImportConfig config = co_await m_tariffs.ensureConfig(userId);
    AustrotermReport report = buildAustrotermReport(config.customerId, userId, startDay, endDay, trips);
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
    const QString folder = destination.documentsFolder ? destination.documentsFolder() : QString();
    if (folder.isEmpty())
        throw StateError(QStringLiteral("Unable to get application documents directory"));
    co_await m_tariffs.ensureConfig(report.userId);
    // Only the dates and the time stamp name the file; each export makes a new one.
    const qint64 micros = destination.clock->now().microsSinceEpoch();
    const QString path = QDir(folder).filePath(austrotermReportFileName(report, micros));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StateError(file.errorString());
    ensureAccountUnchanged(m_client, report.userId);
    if (destination.openFile)
        destination.openFile(path);
    co_return path;
}

} // namespace quorvane

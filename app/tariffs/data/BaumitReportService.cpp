/*
 * Builds the report of a period and turns a finished report into a workbook file that is then
 * opened. buildReport reads the rows, waits a limited time for the matcher, and passes the gate
 * again before it puts the two together. A matcher that fails costs only the breakdown, while a
 * failed read or gate ends the call. exportWorkbook needs nothing kept from buildReport but the
 * report itself, whose user and customer it takes through the gate once more.
 */
#include "tariffs/data/BaumitReportService.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/SofiaTime.h"
#include "tariffs/data/TariffAccess.h"

#include <QDebug>
#include <QDir>

#include <memory>
#include <optional>

namespace quorvane {

namespace {

// A matcher that comes after the time limit lands in the shared slot nobody reads any more.
QCoro::Task<void> loadMatcherInto(BaumitReportService::MatcherSource source,
    std::shared_ptr<std::optional<BaumitDestinationMatcher>> into)
{
    *into = co_await source();
}

} // namespace

// The end day comes first here but second in loadReportData; both are QDate, so swapped arguments
// compile and show only at run time.
QCoro::Task<BaumitReport> BaumitReportService::buildReport(QDate end, QDate start)
{
    const EncryptionService& encryption = m_encryption;
    Clock& clock = m_clock;
    const QString tariffCompanyId = m_tariffCompanyId;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // Noted before the first wait. If the key arrives only while the rows load, `hadKey` stays
    // false and the call still ends in encryption-changed.
    const bool hadKey = encryption.hasKey();
    const std::int64_t epoch = encryption.keyEpoch();
    const BaumitWorkOrderSet data = co_await m_reports.loadReportData(start, end);
    if (!alive)
        throw OwnerGoneError();
    std::optional<BaumitDestinationMatcher> matcher;
    try {
        const auto loaded = std::make_shared<std::optional<BaumitDestinationMatcher>>();
        if (!co_await waitWithin(loadMatcherInto(m_matcher, loaded), clock, kMatcherLimit))
            throw TimeoutError(QStringLiteral("the Baumit tariff did not load"), kMatcherLimit);
        matcher = std::move(*loaded);
    } catch (const std::exception& error) {
        qDebug().noquote() << "Baumit report tariff breakdown unavailable: " + QString::fromUtf8(error.what());
    }
    if (!alive)
        throw OwnerGoneError();
    co_await m_reports.ensureConfig(data.userId, data.customerId);
    if (!hadKey || !encryption.hasKey() || encryption.keyEpoch() != epoch)
        throw StateError(QStringLiteral("encryption-changed"));
    co_return buildBaumitReport(end, data, start, matcher ? &*matcher : nullptr, tariffCompanyId);
}

QCoro::Task<QString> BaumitReportService::exportWorkbook(BaumitReport report, WorkbookDestination destination)
{
    QByteArray bytes;
    {
        // Released here whether or not it could be written out.
        SpreadsheetWorkbook workbook = buildBaumitReportWorkbook(report);
        bytes = workbook.toBytes();
    }
    // The workbook and the folder come before the gate, so a failure in either costs no request,
    // and nothing is awaited between the gate's answer and the writing of the file.
    const QString folder = reportDocumentsFolder(destination);
    BackendClient& client = m_client;
    co_await m_reports.ensureConfig(report.userId, report.customerId);
    // Only the dates and the time stamp name the file.
    const QString path =
        QDir(folder).filePath(baumitReportFileName(report, sofiaWallDateTime(destination.clock->now())));
    writeAndOpenReportFile(client, report.userId, path, bytes, destination);
    co_return path;
}

} // namespace quorvane

/*
 * Names payslip PDFs, stores them in and deletes them from the payroll bucket, and writes a local
 * copy. uploadPayslipPdf settles the company first, then builds the path, lets DocumentLocation
 * check it and sends the bytes; the returned path is what deletePayslipPdf takes later.
 * payslipFileName serves the stored object, payslipExportFileName the copy on disk.
 */
#include "people/payroll/PayslipStorage.h"

#include "core/backend/BackendClient.h"
#include "core/format/CompactDate.h"
#include "core/runtime/Clock.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace quorvane {
namespace {

const QString kPayrollBucket = QStringLiteral("payroll_files");

QString payslipName(const QString& part, const QDate& start, const QDate& end)
{
    return QStringLiteral("payroll_") + part + u'_' + formatCompactDate(start) + u'_' + formatCompactDate(end)
           + QStringLiteral(".pdf");
}

bool isAsciiNamePart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

} // namespace

// Blanks become "_" before other characters are removed; the other way round the words of a name
// would run together. A one-word Cyrillic name ends as "worker", a two-word one as "_", because
// its separator survives.
QString payslipFileName(const QString& workerName, const QDate& periodStart, const QDate& periodEnd)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString part = workerName.trimmed();
    part.replace(blanks, QStringLiteral("_"));
    part.removeIf([](QChar c) { return !isAsciiNamePart(c); });
    if (part.isEmpty())
        part = QStringLiteral("worker");
    return payslipName(part, periodStart, periodEnd);
}

// Characters are replaced one for one, so two blanks inside a name give "__", and only a blank
// name falls back to "worker".
QString payslipExportFileName(const QString& workerName, const QDate& periodStart, const QDate& periodEnd)
{
    QString part;
    for (const QChar c : workerName.trimmed()) {
        // Surrogate halves of letters beyond the basic plane are kept in pairs.
        const bool kept = c.isLetterOrNumber() || c.isSurrogate() || c == u'_' || c == u'-';
        part.append(kept ? c : QChar(u'_'));
    }
    if (part.isEmpty())
        part = QStringLiteral("worker");
    return payslipName(part, periodStart, periodEnd);
}

QCoro::Task<QString> PayslipStorage::payrollStorageCompanyId()
{
    const Json reply = co_await m_client.rpc(QStringLiteral("get_user_company_id")).execute();
    QString company;
    if (reply.is_string())
        company = QString::fromStdString(reply.get<std::string>()).trimmed();
    // A reply that is not a string leaves `company` empty and is refused like an empty one; the
    // text "null" also counts as no company.
    if (company.isEmpty() || company == u"null")
        throw StateError(QStringLiteral("No active company found for payroll PDF storage"));
    co_return company;
}

QCoro::Task<StoredPayslipPdf> PayslipStorage::uploadPayslipPdf(std::optional<QString> companyId, QByteArray bytes,
    QDate periodEnd, QDate periodStart, QString workerId, QString workerName)
{
    if (bytes.isEmpty())
        throw ArgumentError(QStringLiteral("Payroll PDF bytes are empty"));
    // Taken before the waits, so generatedAt is the time of the request, not the end of the
    // upload.
    const Instant generatedAt = m_clock.now().toUtc();
    // The ticket has to be drawn before the first wait: after it `this` may be gone, and
    // m_lifetime with it.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    QString company;
    if (companyId && !companyId->isEmpty()) {
        company = *companyId;
    } else {
        company = co_await payrollStorageCompanyId();
        // The account's storage went with the account meanwhile.
        if (!alive)
            throw OwnerGoneError();
    }
    StoredPayslipPdf stored;
    stored.fileName = payslipFileName(workerName, periodStart, periodEnd);
    // A fresh UUID gives each upload its own path, so a payslip made again neither overwrites the
    // earlier one nor is hidden by its long-cached copy.
    stored.storagePath = company + QStringLiteral("/payrolls/") + workerId + u'/'
                         + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'_' + stored.fileName;
    stored.generatedAt = generatedAt;
    // The location checks the path before anything is sent.
    const DocumentLocation location = DocumentLocation::create(kPayrollBucket, stored.storagePath);
    StorageFileOptions options;
    options.cacheControlSeconds = 31536000;
    options.upsert = true;
    options.contentType = QStringLiteral("application/pdf");
    co_await m_documents.uploadDocument(location.bucket(), std::move(bytes), options, location.path());
    co_return stored;
}

QCoro::Task<void> PayslipStorage::deletePayslipPdf(QString storagePath)
{
    if (storagePath.isEmpty())
        co_return;
    co_await m_documents.deleteDocument(DocumentLocation::create(kPayrollBucket, storagePath).toReference());
}

QString writePayslipExport(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') || fileName == u"." || fileName == u"..")
        throw ArgumentError(QStringLiteral("Invalid export file name"));
    const QDir dir(folder);
    const QString path = dir.filePath(fileName);
    // Checks the joined path as well as the name, with both sides made absolute so that a relative
    // `folder` can be compared.
    if (QFileInfo(path).absoluteDir().absolutePath() != QFileInfo(dir.absolutePath()).absoluteFilePath())
        throw ArgumentError(QStringLiteral("Invalid export file name"));
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier export as it was. The folder must exist already; it is not created
    // here.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StateError(QStringLiteral("Could not write the exported PDF"));
    return path;
}

} // namespace quorvane

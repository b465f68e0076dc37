#include "people/api/WorkerDocument.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "documents/api/AttachmentFiles.h"

namespace quorvane {

std::optional<qint64> daysUntilExpiry(const WorkerDocument& document, QDate today)
{
    if (!document.expiryDate)
        return std::nullopt;
    // The date as written: a UTC instant's own calendar date, a local one's wall date.
    const QDateTime written = document.expiryDate->toDateTime();
    const QDate expiry = document.expiryDate->isUtc() ? written.toUTC().date() : written.date();
    return today.daysTo(expiry);
}

bool isExpired(const WorkerDocument& document, QDate today)
{
    const auto days = daysUntilExpiry(document, today);
    return days && *days < 0;
}

bool isExpiringSoon(const WorkerDocument& document, QDate today)
{
    const auto days = daysUntilExpiry(document, today);
    return days && *days >= 0 && *days <= kWorkerDocumentExpiringSoonDays;
}

QString workerDocumentMimeType(const QString& extension)
{
    // Only the types a worker's paper comes as; the others are stored as plain bytes.
    static const QStringList listed{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("txt")};
    const QString lower = extension.toLower();
    return listed.contains(lower) ? mimeTypeForFileName(lower) : QStringLiteral("application/octet-stream");
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::WorkerDocument)

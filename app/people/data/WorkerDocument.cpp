#include "people/data/WorkerDocument.h"

#include "core/runtime/AppErrors.h"
#include "documents/api/AttachmentFiles.h"
#include "people/data/RowFields.h"

namespace quorvane {

namespace {

QString requiredText(const Json& row, const char* key)
{
    return requiredRowText(row, key, "Worker document");
}

std::optional<QString> optionalText(const Json& row, const char* key)
{
    return optionalRowText(row, key);
}

Instant requiredInstant(const Json& row, const char* key)
{
    const auto parsed = Instant::parseIso(requiredText(row, key));
    if (!parsed)
        throw FormatError(QStringLiteral("Worker document with an unreadable ") + QString::fromLatin1(key));
    return *parsed;
}

} // namespace

WorkerDocument workerDocumentFromRow(const Json& row)
{
    if (!row.is_object())
        throw FormatError(QStringLiteral("Worker document is not an object"));
    WorkerDocument document;
    document.id = requiredText(row, "id");
    document.workerId = requiredText(row, "worker_id");
    document.type = enumFromStoredOr<WorkerDocumentType>(optionalText(row, "type").value_or(QString()),
        WorkerDocumentType::custom);
    document.customTypeName = optionalText(row, "custom_type_name");
    document.fileUrl = requiredText(row, "file_url");
    document.fileName = requiredText(row, "file_name");
    document.uploadedAt = requiredInstant(row, "uploaded_at");
    if (const auto expiry = optionalText(row, "expiry_date"))
        document.expiryDate = Instant::parseIso(*expiry);
    return document;
}

Json workerDocumentToJson(const WorkerDocument& document)
{
    Json json = Json::object();
    json["id"] = document.id.toStdString();
    json["worker_id"] = document.workerId.toStdString();
    json["type"] = storedValue(document.type).toStdString();
    json["custom_type_name"] = document.customTypeName ? Json(document.customTypeName->toStdString()) : Json();
    json["file_url"] = document.fileUrl.toStdString();
    json["file_name"] = document.fileName.toStdString();
    json["uploaded_at"] = document.uploadedAt.toIsoUtc().toStdString();
    json["expiry_date"] = document.expiryDate ? Json(document.expiryDate->toIsoUtc().toStdString()) : Json();
    return json;
}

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

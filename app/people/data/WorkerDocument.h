#pragma once

// A worker's paper (licence, identity document, certificate, permit or a named other): one row of
// `worker_documents`, its file in bucket "worker-documents".

#include "domain/catalogue/WorkerEnums.h"
#include "core/models/Record.h"
#include "core/runtime/Json.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quorvane {

struct WorkerDocument {
    QUORVANE_RECORD(WorkerDocument,
        (QString) id,
        (QString) workerId,
        (WorkerDocumentType) type,
        (std::optional<QString>) customTypeName,
        (QString) fileUrl,
        (QString) fileName,
        (Instant) uploadedAt,
        (std::optional<Instant>) expiryDate)
};

// FormatError when `id`, `worker_id`, `file_url`, `file_name` or `uploaded_at` is missing or not
// a text; a `type` naming no member reads as custom.
WorkerDocument workerDocumentFromRow(const Json& row);
// The eight keys, instants in UTC with a "Z".
Json workerDocumentToJson(const WorkerDocument& document);

// Days from `today` to the calendar date written in the expiry (its own date, no zone
// conversion): negative once past, 0 on the day; none without an expiry.
std::optional<qint64> daysUntilExpiry(const WorkerDocument& document, QDate today);
bool isExpired(const WorkerDocument& document, QDate today);
// From 0 to 30 days inclusive.
bool isExpiringSoon(const WorkerDocument& document, QDate today);

inline constexpr int kWorkerDocumentExpiringSoonDays = 30;

// The content type of an upload by its extension; anything but the listed paper types is
// "application/octet-stream".
QString workerDocumentMimeType(const QString& extension);

} // namespace quorvane

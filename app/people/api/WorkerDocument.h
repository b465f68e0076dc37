#pragma once

// A worker's paper (licence, identity document, certificate, permit or a named other): one row of
// `worker_documents`, its file in bucket "worker-documents". Read with records::fromJson (compiled
// once in WorkerDocument.cpp): FormatError when `id`, `worker_id`, `file_url`, `file_name` or
// `uploaded_at` is missing or not a text; a `type` naming no member reads as custom.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkerEnums.h"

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

    // A paper of a type this version does not know is a custom one, and a name or an expiry that
    // cannot be read is none; a row without its identity, file or upload time is unreadable.
    static constexpr records::JsonRules jsonRules{.failuresAsFormat = true};
    static WorkerDocument jsonDefaults()
    {
        WorkerDocument document;
        document.type = WorkerDocumentType::custom;
        return document;
    }
    template <typename Self = WorkerDocument>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(type), QUORVANE_JSON_LENIENT(customTypeName),
            QUORVANE_JSON_LENIENT(expiryDate)};
    }
};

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

QUORVANE_RECORD_JSON_EXTERN(quorvane::WorkerDocument)

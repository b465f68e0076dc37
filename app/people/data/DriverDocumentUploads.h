#pragma once

// Scans that the drivers' phone app uploaded to a work order, as the backend lists them for
// review, and the two review calls.

#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class DocumentLocation;

struct DriverDocumentUpload {
    QString id;
    QString fileName;
    QString documentKind;
    QString reviewStatus;
    QString bucket;
    QString objectPath;
    QString workerName;
    std::optional<qint64> stopNumber;
    std::optional<QString> reviewNote;
    bool isRecovery = false;
    bool isProblemEvidence = false;

    // Only a scan awaiting review can be opened.
    bool canOpen() const { return reviewStatus == u"pending"; }

    // FormatError when a required key is missing or not text.
    static DriverDocumentUpload fromJson(const Json& row);
    friend bool operator==(const DriverDocumentUpload&, const DriverDocumentUpload&) = default;
};

// FormatError unless the reply is an array whose every element reads as an upload.
QList<DriverDocumentUpload> driverDocumentUploadsFrom(const Json& reply);

inline constexpr TextPair kDriverDocumentUpdateFailed{"Could not update this document. Refresh and try again.",
    "Документът не беше обновен. Опреснете и опитайте отново."};

// The notice of a recovery scan (problem evidence or a scan of an earlier route); none otherwise.
std::optional<TextPair> recoveryNotice(const DriverDocumentUpload& upload);
// The row's subtitle parts in the current language, joined by " · ".
QString driverDocumentSubtitle(const DriverDocumentUpload& upload, Language language);

// Where a scan may be read from: one of the two driver buckets, a clean path, inside the
// company's own folder. The bucket and path come from a reply, so nothing else is downloaded.
// FormatError "Unsupported document location" otherwise.
DocumentLocation driverScanLocation(const DriverDocumentUpload& upload, const QString& companyId);

class DriverDocumentsRepository {
public:
    explicit DriverDocumentsRepository(BackendClient& client) : m_client(client) {}
    BackendClient& client() const { return m_client; }

    QCoro::Task<QList<DriverDocumentUpload>> loadWorkOrderDriverDocuments(QString tripId);
    // A rejection sends the note; an approval sends none.
    QCoro::Task<void> reviewDriverDocument(QString uploadId, bool approve, std::optional<QString> note);
    QCoro::Task<void> reviewDriverScanRecovery(QString uploadId, bool approve, std::optional<QString> note);

private:
    QCoro::Task<void> review(const char* procedure, QString uploadId, bool approve, std::optional<QString> note);
    BackendClient& m_client;
};

} // namespace quorvane

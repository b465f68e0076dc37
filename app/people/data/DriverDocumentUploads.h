#pragma once

// Scans that the drivers' phone app uploaded to a work order, as the backend lists them for
// review, and the two review calls.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class DocumentLocation;

// One scan of the list (records::fromJson, compiled once in DriverDocumentUploads.cpp): FormatError
// "Driver document without <column>" when a required text is missing, null or of another kind; the
// stop number only as a JSON integer, the note only as a text, the flags only as truth values, each
// else none or false.
struct DriverDocumentUpload {
    QUORVANE_RECORD(DriverDocumentUpload,
        (QString) id,
        (QString) fileName,
        (QString) documentKind,
        (QString) reviewStatus,
        (QString) bucket,
        (QString) objectPath,
        (QString) workerName,
        (std::optional<qint64>) stopNumber,
        (std::optional<QString>) reviewNote,
        (bool) isRecovery,
        (bool) isProblemEvidence)

    // Only a scan awaiting review can be opened.
    bool canOpen() const { return reviewStatus == u"pending"; }

    struct StopNumberForm;
    template <typename Self = DriverDocumentUpload>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(stopNumber, StopNumberForm), QUORVANE_JSON_LENIENT(reviewNote),
            QUORVANE_JSON_LENIENT(isRecovery), QUORVANE_JSON_LENIENT(isProblemEvidence)};
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    [[noreturn]] static void jsonNotAnObject(const Json& row);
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

QUORVANE_RECORD_JSON_EXTERN(quorvane::DriverDocumentUpload)

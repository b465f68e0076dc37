/*
 * Lists the scans uploaded for a work order, words them for display, limits where a scan may be
 * read from and sends the verdict on it. Rows are converted by the shared record code, which calls
 * back into the form and the two failure hooks here, so a malformed row ends as a FormatError.
 * Both public verdict methods go through one private method and differ only in the procedure they
 * name.
 */
#include "people/data/DriverDocumentUploads.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "documents/api/DocumentLocation.h"

#include <QStringList>

// Only a JSON integer: 3.0 or "3" is no stop number.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::DriverDocumentUpload::StopNumberForm, Dependent> {
    static Json write(const std::optional<qint64>& number) { return number ? Json(*number) : Json(); }
    static void read(const Json& value, std::optional<qint64>& out)
    {
        // A value of another kind clears the number instead of failing, so the scan still appears
        // in the list, only without its stop.
        out = value.is_number_integer() ? std::optional<qint64>(value.get<qint64>()) : std::nullopt;
    }
};

namespace quorvane {

// Must throw, being declared [[noreturn]]. The path is the column name, as in "Driver document
// without file_name".
void DriverDocumentUpload::jsonFailure(const records::RecordJsonException& failure)
{
    throw FormatError(QStringLiteral("Driver document without ") + QString::fromStdString(failure.path()));
}

void DriverDocumentUpload::jsonNotAnObject(const Json&)
{
    throw FormatError(QStringLiteral("Unexpected driver document row"));
}

QList<DriverDocumentUpload> driverDocumentUploadsFrom(const Json& reply)
{
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Unexpected driver documents response"));
    return records::listFromJson<DriverDocumentUpload>(reply);
}

std::optional<TextPair> recoveryNotice(const DriverDocumentUpload& upload)
{
    // This test comes first, so problem evidence that is not marked as a recovery gets no notice.
    if (!upload.isRecovery)
        return std::nullopt;
    if (upload.isProblemEvidence)
        return TextPair{"Problem evidence. Approval attaches it to the order and does not change payment terms.",
            "Документ към сигнал за проблем. Одобрението го добавя към поръчката и не променя срока за плащане."};
    return TextPair{"Saved scan from an earlier route. Approval attaches it to the original order and does not complete a stop.",
        "Запазен документ от предишен маршрут. Одобрението го добавя към първоначалната поръчка и не завършва спирка."};
}

// Parts that do not apply are left out: stop 2, status "retake" and the note "Blurred" give "Stop
// 2 · Waiting for a new scan · Blurred". With nothing to say the result is empty.
QString driverDocumentSubtitle(const DriverDocumentUpload& upload, Language language)
{
    QStringList parts;
    if (upload.stopNumber)
        parts.append(TextPair{"Stop", "Спирка"}.pick(language) + u' ' + QString::number(*upload.stopNumber));
    if (upload.reviewStatus == u"retake")
        parts.append(TextPair{"Waiting for a new scan", "Очаква ново сканиране"}.pick(language));
    if (const auto notice = recoveryNotice(upload))
        parts.append(notice->pick(language));
    if (upload.reviewNote && !upload.reviewNote->isEmpty())
        parts.append(*upload.reviewNote);
    return parts.join(QStringLiteral(" · "));
}

DocumentLocation driverScanLocation(const DriverDocumentUpload& upload, const QString& companyId)
{
    if (upload.bucket != u"driver_documents" && upload.bucket != u"driver_recovery_documents")
        throw FormatError(QStringLiteral("Unsupported document location"));
    DocumentLocation location = DocumentLocation::create(upload.bucket, upload.objectPath);
    // The slash belongs to the prefix: without it company "12" would also match "123/scan.pdf". An
    // empty company id is refused because the prefix would shrink to "/" and name no company. The
    // path tested is that of the location returned, not the raw text of the row.
    if (companyId.isEmpty() || !location.path().startsWith(companyId + u'/'))
        throw FormatError(QStringLiteral("Unsupported document location"));
    return location;
}

// The coroutine reaches the client through `this`, so the repository must outlive the task.
QCoro::Task<QList<DriverDocumentUpload>> DriverDocumentsRepository::loadWorkOrderDriverDocuments(QString tripId)
{
    auto query = m_client.rpc(QStringLiteral("get_work_order_driver_documents"), Json{{"p_trip_id", tripId.toStdString()}});
    const Json reply = co_await query.execute();
    co_return driverDocumentUploadsFrom(reply);
}

QCoro::Task<void> DriverDocumentsRepository::reviewDriverDocument(QString uploadId, bool approve, std::optional<QString> note)
{
    co_await review("review_driver_document", std::move(uploadId), approve, std::move(note));
}

QCoro::Task<void> DriverDocumentsRepository::reviewDriverScanRecovery(QString uploadId, bool approve,
    std::optional<QString> note)
{
    co_await review("review_driver_scan_recovery", std::move(uploadId), approve, std::move(note));
}

// `procedure` is kept as a bare pointer across the await, so pass a string literal. The note is
// sent as given for either verdict, and its absence is sent as an explicit null.
QCoro::Task<void> DriverDocumentsRepository::review(const char* procedure, QString uploadId, bool approve,
    std::optional<QString> note)
{
    Json arguments{{"p_upload_id", uploadId.toStdString()}, {"p_approve", approve},
        {"p_note", note ? Json(note->toStdString()) : Json(nullptr)}};
    auto query = m_client.rpc(QString::fromLatin1(procedure), std::move(arguments));
    co_await query.execute();
}

} // namespace quorvane

// Has to follow the StopNumberForm specialization, which must be declared before the code that
// uses it is instantiated.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::DriverDocumentUpload)

#pragma once

// The small rules every document upload shares: which failures are worth another attempt, the
// direct storage address and the resumable endpoint, the one authorisation header, the offset
// the server reports, the metadata items, the stored reference of an uploaded attachment, the
// label given with a batch, the batch's size and the payment-term day chosen before attaching.

#include "core/backend/BackendHttp.h"
#include "documents/api/AttachmentFiles.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace quorvane {

struct UploadedDocumentObject;

// A socket failure (the HTTP client's socket kind) or a TLS failure that is no refused
// certificate and whose message names BAD_RECORD_MAC, DECRYPTION_FAILED, UNEXPECTED_EOF or
// CONNECTION RESET (in any case).
bool isTransientConnectionError(const std::exception& error);
// A time-out, a transient connection failure, or another HTTP client failure (the aborted kind
// too) whose message names a broken connection or record (in any case). Storage answers with a
// status, refused certificates, format and state errors and failed protocol steps are not.
bool isTransientUploadError(const std::exception& error);
bool isTransientUploadError(const std::exception_ptr& error);

// The hosted backend serves objects from "<project>.storage.<domain>" as well: an address on
// "<project>.<...>.<domain>" is moved there, scheme, port, path and query kept. Without a domain
// (a self-hosted backend), for a host already on the storage host and for text that is no
// address it is returned unchanged.
QString directStorageUrl(const QString& url, const QString& projectDomain);
// The hosted storage domain, from QUORVANE_HOSTED_STORAGE_DOMAIN; empty when not set.
QString hostedStorageDomain();
// directStorageUrl of the storage base ("…/storage/v1") without its trailing slashes, then
// "/upload/resumable".
QString resumableUploadUrl(const QString& storageBaseUrl, const QString& projectDomain);

// The storage headers, then the authentication headers over them, with exactly one
// "Authorization": "Bearer <token>" when a token is given, else the authentication headers' own
// authorisation. StateError "An authenticated Supabase session is required to upload documents"
// when neither is there. Header names compare without regard to case (see headerValue and
// removeHeader).
HttpHeaders uploadAuthHeaders(const std::optional<QString>& accessToken, const HttpHeaders& authHeaders,
    const HttpHeaders& storageHeaders);

// The "upload-offset" response header read as a whole number (blanks around it, a sign, decimal
// digits or "0x" and hexadecimal digits), else `fallback`. ResumableUploadError "Server returned
// invalid Upload-Offset <n> for <total> bytes" unless 0 <= n <= total.
qint64 validatedUploadOffset(const HttpHeaders& responseHeaders, qint64 fallback, qint64 total);

// A response body as UTF-8 text; FormatError "The answer is not UTF-8 text" for malformed input.
QString readUtf8Body(const QByteArray& body);

// One item of the Upload-Metadata header: the key, a blank and the padded Base64 of the value's
// UTF-8 bytes.
QByteArray tusMetadataPair(const QString& key, const QString& value);

// The label trimmed; none when missing or blank.
std::optional<QString> attachmentLabelOrNull(const std::optional<QString>& label);

// The stored reference of an uploaded work-order attachment: its path in "work_order_documents"
// (the result's bucket is not read); none without a result.
std::optional<QString> uploadedAttachmentReference(const std::optional<UploadedDocumentObject>& uploaded);

// The sum of the files' byte lengths. StateError "Use readBytes for a deferred import." when a
// file's content is read only later.
qint64 pickedFilesTotalBytes(const QList<PickedAttachmentFile>& files);

// The day the payment terms restart from: none to keep them, `today` for "today" or a change
// without a picked day, else the picked day.
std::optional<QDate> resolvePaymentTermDate(InvoiceAttachmentPaymentTermOverrideChoice choice,
    const std::optional<QDate>& pickedDate, const QDate& today);

} // namespace quorvane

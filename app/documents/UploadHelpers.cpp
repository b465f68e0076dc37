/*
 * Holds the stateless rules that document uploads share: which errors deserve another try, where
 * resumable uploads are sent and with which headers, how the server's offset is read, and how
 * attachment input is checked and turned into references. The uploader combines them around its
 * requests: it builds the address and headers first, then classifies each failure and validates
 * each reported offset. Invalid input or answers are reported by throwing, while an unknown error
 * simply counts as not transient.
 */
#include "documents/api/UploadHelpers.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/EnvironmentSettings.h"
#include "core/util/TextHelpers.h"
#include "documents/api/DocumentLocation.h"
#include "documents/api/WorkOrderDocumentUploader.h"

#include <QStringDecoder>
#include <QUrl>

namespace quorvane {

namespace {

// The message is upper-cased and the markers are not, so a marker written in lower case would
// never match.
bool mentionsAny(const QString& message, std::initializer_list<const char*> markers)
{
    const QString upper = message.toUpper();
    for (const char* marker : markers) {
        if (upper.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

} // namespace

bool isTransientConnectionError(const std::exception& error)
{
    // An HTTP client error is decided here by its kind alone; isTransientUploadError() looks at
    // its message afterwards.
    if (const auto* http = dynamic_cast<const HttpClientException*>(&error))
        return http->kind() == HttpClientException::Kind::Socket;
    if (const auto* tls = dynamic_cast<const TlsException*>(&error)) {
        // A refused certificate stays refused, whatever the message says.
        return !tls->isCertificateFailure()
            && mentionsAny(tls->message(), {"BAD_RECORD_MAC", "DECRYPTION_FAILED", "UNEXPECTED_EOF", "CONNECTION RESET"});
    }
    return false;
}

// Wider than the connection check: timeouts count as well, and so do HTTP client errors of other
// kinds whose message tells of a broken connection. A true result means the request may still have
// reached the server, so the caller has to find out what was stored before it sends more.
bool isTransientUploadError(const std::exception& error)
{
    if (dynamic_cast<const TimeoutException*>(&error) || dynamic_cast<const TimeoutError*>(&error))
        return true;
    if (isTransientConnectionError(error))
        return true;
    if (const auto* http = dynamic_cast<const HttpClientException*>(&error)) {
        return mentionsAny(http->message(),
            {"BAD_RECORD_MAC", "DECRYPTION_FAILED", "CONNECTION RESET", "CONNECTION CLOSED", "CONNECTION TERMINATED",
                "CONNECTION ABORTED", "BROKEN PIPE", "READ FAILED", "WRITE FAILED", "UNEXPECTED EOF"});
    }
    return false;
}

// For errors held across a suspension. A null pointer and anything not derived from std::exception
// are not transient, so they are not retried.
bool isTransientUploadError(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isTransientUploadError(e);
    } catch (...) {
        return false;
    }
}

// Lower case, because QUrl gives hosts in lower case and directStorageUrl() compares the suffix
// exactly. When the setting is empty, addresses are left as they are.
QString hostedStorageDomain()
{
    return environmentText("QUORVANE_HOSTED_STORAGE_DOMAIN").trimmed().toLower();
}

QString directStorageUrl(const QString& url, const QString& projectDomain)
{
    if (projectDomain.isEmpty())
        return url;
    QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    const QString host = parsed.host();
    const QString suffix = u'.' + projectDomain;
    // The leading dot in the suffix makes it match whole labels. With the domain "host.test",
    // "abc.host.test" becomes "abc.storage.host.test", while a host already in that form is
    // returned unchanged, so applying this twice does no harm.
    if (!host.endsWith(suffix) || host.endsWith(QStringLiteral(".storage") + suffix))
        return url;
    const QString project = host.section(u'.', 0, 0);
    if (project.isEmpty())
        return url;
    parsed.setHost(project + QStringLiteral(".storage") + suffix);
    return parsed.toString(QUrl::FullyEncoded);
}

QString resumableUploadUrl(const QString& storageBaseUrl, const QString& projectDomain)
{
    QString base = directStorageUrl(storageBaseUrl, projectDomain);
    // Trailing slashes would otherwise double up with the one that starts the appended path.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/upload/resumable");
}

HttpHeaders uploadAuthHeaders(const std::optional<QString>& accessToken, const HttpHeaders& authHeaders,
    const HttpHeaders& storageHeaders)
{
    // Later sources win: authHeaders replace equal names from storageHeaders. Authorization is
    // then removed and added once, from the session token if there is one, else from authHeaders;
    // a value in storageHeaders is not used for it.
    HttpHeaders headers = storageHeaders;
    for (const auto& [name, value] : authHeaders)
        setHeader(headers, name, value);
    removeHeader(headers, "authorization");
    if (accessToken && !accessToken->isEmpty()) {
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + accessToken->toUtf8()});
    } else if (const QByteArray own = headerValue(authHeaders, "authorization"); !own.isEmpty()) {
        headers.append({QByteArrayLiteral("Authorization"), own});
    } else {
        throw StateError(QStringLiteral("An authenticated Supabase session is required to upload documents"));
    }
    return headers;
}

// Reads the offset the server claims to hold. A missing, malformed or overflowing number gives the
// fallback, but the result must lie within 0 and total either way. With a total of 100, "64" and
// "0x40" both give 64, "abc" gives the fallback, and "150" or "-3" throws.
qint64 validatedUploadOffset(const HttpHeaders& responseHeaders, qint64 fallback, qint64 total)
{
    QByteArray text = headerValue(responseHeaders, "upload-offset").trimmed();
    bool negative = false;
    if (text.startsWith('+') || text.startsWith('-')) {
        negative = text.startsWith('-');
        text.remove(0, 1);
    }
    bool ok = false;
    qint64 offset = 0;
    if (text.startsWith("0x") || text.startsWith("0X"))
        offset = text.mid(2).toLongLong(&ok, 16);
    else if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        offset = text.toLongLong(&ok, 10);
    if (!ok)
        offset = fallback;
    else if (negative)
        offset = -offset;
    if (offset < 0 || offset > total)
        throw ResumableUploadError(
            QStringLiteral("Server returned invalid Upload-Offset %1 for %2 bytes").arg(offset).arg(total));
    return offset;
}

QString readUtf8Body(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("The answer is not UTF-8 text"));
    return text;
}

QByteArray tusMetadataPair(const QString& key, const QString& value)
{
    // The key stays plain and the value is Base64, so spaces or commas in a value cannot break the
    // list: "cacheControl" with "3600" gives "cacheControl MzYwMA==".
    return key.toUtf8() + ' ' + value.toUtf8().toBase64();
}

std::optional<QString> attachmentLabelOrNull(const std::optional<QString>& label)
{
    return trimToNull(label);
}

std::optional<QString> uploadedAttachmentReference(const std::optional<UploadedDocumentObject>& uploaded)
{
    if (!uploaded)
        return std::nullopt;
    // Names the bucket itself and takes just the path from the object, so this literal has to
    // match the bucket the uploader stores into.
    return DocumentLocation::create(QStringLiteral("work_order_documents"), uploaded->path).toReference();
}

qint64 pickedFilesTotalBytes(const QList<PickedAttachmentFile>& files)
{
    qint64 total = 0;
    for (const PickedAttachmentFile& file : files) {
        // A deferred file has no content loaded yet, so its size would be counted wrongly; one
        // such file fails the whole list. An empty list gives 0.
        if (file.isDeferred())
            throw StateError(QStringLiteral("Use readBytes for a deferred import."));
        total += file.content.size();
    }
    return total;
}

std::optional<QDate> resolvePaymentTermDate(InvoiceAttachmentPaymentTermOverrideChoice choice,
    const std::optional<QDate>& pickedDate, const QDate& today)
{
    if (choice == InvoiceAttachmentPaymentTermOverrideChoice::keepExisting)
        return std::nullopt;
    // A choice to pick a date without a picked date falls back to today; the empty result is
    // reserved for keeping the existing term.
    if (choice == InvoiceAttachmentPaymentTermOverrideChoice::today || !pickedDate)
        return today;
    return *pickedDate;
}

} // namespace quorvane

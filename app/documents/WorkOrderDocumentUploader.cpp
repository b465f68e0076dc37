/*
 * Uploads a batch of files for one work order in resumable chunks, then registers them as
 * attachment records. uploadFiles() drives it: for each file uploadFile() prepares the object path
 * and auth headers, and uploadResumable() creates the upload and sends chunk after chunk, asking
 * the server for its offset when one fails. Once all files are stored, one call registers the
 * batch and the hooks run. A failure from the first file on triggers an attempt to undo rows and
 * stored files before it is rethrown. The longer coroutines hold a lifetime ticket, because the
 * uploader may be gone when an await returns.
 */
#include "documents/api/WorkOrderDocumentUploader.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/OwnerGone.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "documents/api/UploadHelpers.h"
#include "documents/api/WorkOrderPdfStorage.h"

#include <QDebug>

namespace quorvane {

namespace {

// Bounds each retry loop separately: creating, recovering an offset, and sending one chunk. The
// no-progress error in uploadResumable() spells out the number 5, so its text has to change along
// with this.
constexpr int kAttempts = 5;
// Has to equal the bucket named in uploadedAttachmentReference(), or the saved references would
// point elsewhere.
constexpr char kBucket[] = "work_order_documents";

// Timeout, too many requests and server errors may pass on a later try; other statuses are final
// unless the caller handles them itself, as it does with 409.
bool isRetryableStatus(int status)
{
    return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

} // namespace

// Joins the pairs with commas into one Upload-Metadata value. The server learns the target bucket
// and path from here, as the creation address names neither.
QByteArray resumableUploadMetadata(const QString& objectPath, const QString& contentType)
{
    const std::pair<const char*, QString> entries[] = {{"bucketName", QString::fromLatin1(kBucket)}, {"objectName", objectPath},
        {"contentType", contentType}, {"cacheControl", u"3600"_qs}};
    QByteArrayList parts;
    for (const auto& [key, value] : entries)
        parts.append(tusMetadataPair(QString::fromLatin1(key), value));
    return parts.join(',');
}

QString workOrderDocumentFileType(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "Scan.PDF" gives "pdf" and "a.tar.gz" gives "gz"; a name without a dot is returned whole, so
    // "README" gives "readme".
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

QString workOrderDocumentObjectPath(const QString& companyId, const QString& tripId, const QString& batchId,
    const QString& uuid, const QString& fileName)
{
    // Every part is sanitised: the extension comes from the user's file name.
    return sanitizedObjectNamePart(companyId) + u'/' + sanitizedObjectNamePart(tripId) + u'/' + sanitizedObjectNamePart(batchId)
        + u'/' + sanitizedObjectNamePart(uuid) + u'.' + sanitizedObjectNamePart(workOrderDocumentFileType(fileName));
}

WorkOrderDocumentUploader::WorkOrderDocumentUploader(BackendClient& client, CompanyDocumentStorage& storage, Clock& clock,
    WorkOrderDocumentUploaderHooks hooks)
    : m_client(client), m_storage(storage), m_clock(clock), m_hooks(std::move(hooks)), m_hostedDomain(hostedStorageDomain())
{
    // A sender passed in the hooks replaces all network traffic of the chunks, but not the
    // database calls, which go through the client.
    if (!m_hooks.send)
        // The client itself, not this uploader: a request may outlive it.
        m_hooks.send = [backend = &client](BackendRequest request) { return backend->sendWithSession(std::move(request)); };
}

QUrl WorkOrderDocumentUploader::resumableUploadUrl() const
{
    return QUrl(quorvane::resumableUploadUrl(m_client.endpoint("/storage/v1").toString(QUrl::FullyEncoded), m_hostedDomain),
        QUrl::StrictMode);
}

// Sends one request of the protocol. Headers are applied in order, so the request's own override
// the auth headers, and the two set last override both.
QCoro::Task<BackendResponse> WorkOrderDocumentUploader::sendUploadRequest(QByteArray method, QUrl url, HttpHeaders auth,
    HttpHeaders headers, QByteArray body)
{
    BackendRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(auth);
    for (const auto& [name, value] : headers)
        request.setHeader(name, value);
    // Asks for the connection to be closed after the reply, so a retry does not depend on one that
    // has just failed.
    request.setHeader("Connection", "close");
    request.setHeader("Tus-Resumable", "1.0.0");
    request.body = std::move(body);
    co_return co_await m_hooks.send(std::move(request));
}

// The company comes from the work order's own row, not from the signed-in account, and becomes the
// first part of each object path. A null, non-text or empty value stops the upload before anything
// is stored.
QCoro::Task<QString> WorkOrderDocumentUploader::resolveTripCompany(QString tripId)
{
    const Json row = co_await m_client.from(u"trips"_qs).select(u"company_id"_qs).eq(u"id"_qs, tripId).single().execute();
    const QString company = row.is_object() && row.value("company_id", Json()).is_string()
        ? QString::fromStdString(row["company_id"].get<std::string>())
        : QString();
    if (company.isEmpty())
        throw StateError(u"The work order has no company"_qs);
    co_return company;
}

// Announces the file and returns the address its chunks go to. An empty result means the server
// reported the object as existing after an earlier attempt had thrown; uploadResumable() then
// finishes without sending a chunk.
QCoro::Task<std::optional<QUrl>> WorkOrderDocumentUploader::createResumableUpload(qint64 total, QByteArray metadata, HttpHeaders auth)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    bool failedBefore = false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Waits 400, 800, 1200 and 1600 ms before attempts 2 to 5, at most 4 seconds in all.
        if (attempt > 1)
            co_await m_clock.sleep(std::chrono::milliseconds(400 * (attempt - 1)));
        // Has to follow each suspension: the next step reads members, which are gone if the
        // uploader was destroyed meanwhile.
        throwIfOwnerGone(alive);
        HttpHeaders headers;
        headers.append({QByteArray("Upload-Length"), QByteArray::number(total)});
        headers.append({QByteArray("Upload-Metadata"), metadata});
        // Existing objects are not overwritten, which is why a repeated creation can answer with a
        // conflict.
        headers.append({QByteArray("x-upsert"), QByteArray("false")});
        // The error is carried out of the handler because C++ allows no co_await inside a catch
        // block, and the retry has to wait.
        std::exception_ptr failure;
        BackendResponse response;
        try {
            response = co_await sendUploadRequest("POST", resumableUploadUrl(), auth, headers);
        } catch (...) {
            failure = std::current_exception();
        }
        throwIfOwnerGone(alive);
        if (failure) {
            // Set when an attempt throws, not when it gets a retryable status. Without such a lost
            // attempt, a conflict below is a real error and is thrown.
            failedBefore = true;
            if (!isTransientUploadError(failure) || attempt == kAttempts)
                std::rethrow_exception(failure);
            continue;
        }
        if (response.statusCode == 201) {
            const QByteArray location = response.header("location").trimmed();
            if (location.isEmpty())
                throw ResumableUploadError(u"Resumable upload creation returned no Location header"_qs, 201);
            // The Location header may be relative; it is resolved against the creation address,
            // and an absolute one replaces it.
            co_return resumableUploadUrl().resolved(QUrl(QString::fromUtf8(location)));
        }
        const QString body = readUtf8Body(response.body);
        // An earlier attempt that timed out may have created the object already.
        if (failedBefore && (response.statusCode == 409 || (response.statusCode == 400 && body.toLower().contains(u"already exists"_qs))))
            co_return std::nullopt;
        if (!isRetryableStatus(response.statusCode))
            throw ResumableUploadError(u"Resumable upload creation failed"_qs, response.statusCode, body);
    }
    // Reached when the last attempt still got a retryable status; a thrown error on the last
    // attempt has been rethrown above.
    throw ResumableUploadError(u"Unable to create a resumable upload session"_qs);
}

// Asks the server how many bytes it holds, so that sending resumes there instead of at a guess.
// The fallback is the caller's current start, and returning it means that no progress is known.
QCoro::Task<qint64> WorkOrderDocumentUploader::recoverUploadOffset(qint64 fallback, qint64 total, QUrl uploadUrl, HttpHeaders auth)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (attempt > 1)
            co_await m_clock.sleep(std::chrono::milliseconds(400 * (attempt - 1)));
        throwIfOwnerGone(alive);
        std::exception_ptr failure;
        BackendResponse response;
        try {
            response = co_await sendUploadRequest("HEAD", uploadUrl, auth, HttpHeaders());
        } catch (...) {
            failure = std::current_exception();
        }
        throwIfOwnerGone(alive);
        if (failure) {
            if (!isTransientUploadError(failure) || attempt == kAttempts)
                std::rethrow_exception(failure);
            continue;
        }
        // A successful answer without a readable offset also gives the fallback, while one outside
        // 0 to total throws.
        if (response.statusCode == 200 || response.statusCode == 204)
            co_return validatedUploadOffset(response.headers, fallback, total);
        if (!isRetryableStatus(response.statusCode))
            throw ResumableUploadError(u"Unable to recover resumable upload offset"_qs, response.statusCode, readUtf8Body(response.body));
    }
    // The last attempt got a retryable status. The caller is not failed for that: it sends again
    // from where it was, within its own attempts.
    co_return fallback;
}

// Sends the bytes in order, one chunk at a time. The offset moves only to a position the server
// reported or, if its 204 reply carries no readable offset, to the chunk's end.
QCoro::Task<void> WorkOrderDocumentUploader::uploadResumable(QByteArray bytes, QString contentType, QString objectPath, HttpHeaders auth)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    if (bytes.isEmpty())
        throw StateError(u"Cannot resumably upload an empty document"_qs);
    const qint64 total = bytes.size();
    const std::optional<QUrl> uploadUrl = co_await createResumableUpload(total, resumableUploadMetadata(objectPath, contentType), auth);
    throwIfOwnerGone(alive);
    if (!uploadUrl)
        co_return;
    qint64 offset = 0;
    while (offset < total) {
        // The last chunk is shortened: with chunks of 4 bytes and 10 in total, the ends are 4, 8
        // and 10.
        const qint64 chunkEnd = std::min(offset + kResumableChunkBytes, total);
        // The start may move within the chunk between attempts while its end stays fixed. If the
        // server kept 2 bytes of chunk 0 to 4, the next request carries bytes 2 and 3 with
        // Upload-Offset 2.
        qint64 start = offset;
        bool advanced = false;
        for (int attempt = 1; attempt <= kAttempts && !advanced; ++attempt) {
            HttpHeaders headers;
            headers.append({QByteArray("Content-Type"), QByteArray("application/offset+octet-stream")});
            headers.append({QByteArray("Upload-Offset"), QByteArray::number(start)});
            std::exception_ptr failure;
            BackendResponse response;
            try {
                response = co_await sendUploadRequest("PATCH", *uploadUrl, auth, headers, bytes.mid(start, chunkEnd - start));
            } catch (...) {
                failure = std::current_exception();
            }
            throwIfOwnerGone(alive);
            qint64 recovered = start;
            if (failure) {
                // On the last attempt the error is rethrown without asking for the offset, so the
                // caller sees the real cause.
                if (!isTransientUploadError(failure) || attempt == kAttempts)
                    std::rethrow_exception(failure);
                // The request may have arrived although its reply was lost, so the stored offset
                // is asked for before anything is sent again.
                recovered = co_await recoverUploadOffset(start, total, *uploadUrl, auth);
                throwIfOwnerGone(alive);
            } else if (response.statusCode == 204) {
                const qint64 next = validatedUploadOffset(response.headers, chunkEnd, total);
                // A reply that does not move past the chunk's start counts as no progress.
                if (next > start) {
                    // May lie short of the chunk's end: the outer loop then cuts a new chunk from
                    // here, with a full set of attempts.
                    offset = next;
                    advanced = true;
                    continue;
                }
            } else if (response.statusCode == 409 || isRetryableStatus(response.statusCode)) {
                // In the tus protocol 409 means that the sent offset differs from the server's, so
                // repeating the same request would fail again; the true offset is needed first.
                recovered = co_await recoverUploadOffset(start, total, *uploadUrl, auth);
                throwIfOwnerGone(alive);
            } else {
                throw ResumableUploadError(u"Chunk upload failed"_qs, response.statusCode, readUtf8Body(response.body));
            }
            // The server already holds the whole chunk, so it counts as sent even though no reply
            // confirmed it.
            if (recovered >= chunkEnd) {
                offset = recovered;
                advanced = true;
                continue;
            }
            if (attempt == kAttempts)
                break;
            co_await m_clock.sleep(std::chrono::milliseconds(400 * attempt));
            throwIfOwnerGone(alive);
            // Follows the server's position even if it lies before the previous start, since the
            // protocol accepts bytes only at its current offset.
            start = recovered;
        }
        if (!advanced)
            throw ResumableUploadError(u"Chunk upload did not advance after 5 attempts"_qs);
    }
}

QCoro::Task<UploadedDocumentObject> WorkOrderDocumentUploader::uploadFile(QString companyId, QByteArray bytes, QString fileName,
    QString tripId, QString batchId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    if (bytes.isEmpty())
        throw StateError(u"Cannot upload an empty document"_qs);
    // A new uuid per file keeps two files of the same name in one batch from sharing a path.
    const QString path = workOrderDocumentObjectPath(companyId, tripId, batchId, newObjectUuid(), fileName);
    // The session's token as it is now, once per file; the protocol sets its own body headers.
    const QString token = co_await m_client.auth().accessTokenForRequest();
    throwIfOwnerGone(alive);
    // An empty token makes this throw, as no other authorization is passed in. The headers are
    // reused for all requests of the file, so the token is not renewed between chunks.
    HttpHeaders auth = uploadAuthHeaders(token, HttpHeaders(), HttpHeaders());
    for (const char* name : {"content-type", "content-length", "transfer-encoding"})
        removeHeader(auth, name);
    co_await uploadResumable(std::move(bytes), mimeTypeForFileName(fileName), path, std::move(auth));
    co_return UploadedDocumentObject{QString::fromLatin1(kBucket), path};
}

// Returns the warning of the received-documents hook, if there is one, and throws on failure. The
// files are uploaded one after another, and no record is written until the last is stored. The
// arguments are taken by value because they are needed across suspensions, right down to the
// rollback.
QCoro::Task<std::optional<QString>> WorkOrderDocumentUploader::uploadFiles(QList<PickedAttachmentFile> files, bool isSharedExternally,
    std::optional<QString> label, std::optional<QString> labelKey, std::optional<QDate> paymentTermStart, QString tripId)
{
    // Kept as a local reference because the rollback at the end also runs after the uploader is
    // gone, when m_client may no longer be read.
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    label = attachmentLabelOrNull(label);
    // Before anything is stored: a file left unread fails the whole batch here.
    pickedFilesTotalBytes(files);
    // One id for the whole batch: it is part of each object path and is what the rollback call
    // uses to find the rows.
    const QString batchId = newObjectUuid();
    const QString companyId = co_await resolveTripCompany(tripId);
    throwIfOwnerGone(alive);
    QStringList storedReferences;
    QStringList rowIds;
    std::optional<QString> warning;
    std::exception_ptr failure;
    try {
        Json entries = Json::array();
        for (const PickedAttachmentFile& file : files) {
            const UploadedDocumentObject object = co_await uploadFile(companyId, file.content, file.name, tripId, batchId);
            throwIfOwnerGone(alive);
            const std::optional<QString> stored = uploadedAttachmentReference(object);
            if (!stored)
                throw StateError(u"Failed to upload "_qs + file.name);
            const QString reference = *stored;
            // Noted at once, so that a later failure removes it too.
            storedReferences.append(reference);
            Json entry = Json::object();
            entry["file_url"] = reference.toStdString();
            entry["file_name"] = file.name.toStdString();
            entry["file_type"] = workOrderDocumentFileType(file.name).toStdString();
            entry["file_size"] = qint64(file.content.size());
            entry["label"] = label ? Json(label->toStdString()) : Json();
            entry["label_key"] = labelKey ? Json(labelKey->toStdString()) : Json();
            entry["storage_bucket"] = object.bucket.toStdString();
            entry["storage_path"] = object.path.toStdString();
            entries.push_back(std::move(entry));
        }
        Json arguments = Json::object();
        arguments["p_trip_id"] = tripId.toStdString();
        arguments["p_upload_batch_id"] = batchId.toStdString();
        arguments["p_source"] = "erp";
        arguments["p_attachments"] = std::move(entries);
        arguments["p_is_shared_externally"] = isSharedExternally;
        const Json rows = co_await client.rpc(u"register_work_order_document_batch"_qs, std::move(arguments)).execute();
        // The ids are collected before the count is checked, so that an incomplete result can
        // still be removed row by row.
        if (rows.is_array()) {
            for (const Json& row : rows) {
                if (row.is_object() && row.value("id", Json()).is_string() && !row["id"].get<std::string>().empty())
                    rowIds.append(QString::fromStdString(row["id"].get<std::string>()));
            }
        }
        if (!rows.is_array() || qsizetype(rows.size()) != files.size())
            throw StateError(u"Failed to save attachment records"_qs);
        throwIfOwnerGone(alive);
        // A returned warning does not undo anything, but an exception from this hook or the next
        // one rolls the whole batch back, although its records were already saved.
        if (m_hooks.markDocumentsReceived)
            warning = co_await m_hooks.markDocumentsReceived(tripId, paymentTermStart);
        throwIfOwnerGone(alive);
        if (isSharedExternally && m_hooks.notifySharedTrackingChange)
            co_await m_hooks.notifySharedTrackingChange(tripId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return warning;
    // Runs for any failure above, even if no row was registered yet. Errors in the cleanup are
    // swallowed so that the first failure is the one reported.
    try {
        Json rollback = Json::object();
        rollback["p_trip_id"] = tripId.toStdString();
        rollback["p_upload_batch_id"] = batchId.toStdString();
        co_await client.rpc(u"rollback_work_order_document_batch"_qs, std::move(rollback)).execute();
        // The rollback removed the rows, so the loop below has nothing left to do; if the call
        // threw, the known ids are deleted one at a time.
        rowIds.clear();
    } catch (...) {
    }
    for (const QString& id : rowIds) {
        try {
            co_await client.from(u"trip_custom_attachments"_qs).remove().eq(u"id"_qs, id).execute();
        } catch (...) {
        }
    }
    // The stored files are removed through the account's storage; once it ended they stay.
    if (!alive && !storedReferences.isEmpty())
        qWarning().noquote() << u"Work order documents left in storage: the account ended while they were attached"_qs;
    for (const QString& reference : storedReferences) {
        // Checked for each file, because the account can end while the previous deletion is
        // awaited, and m_storage must not be used after that.
        if (!alive)
            break;
        try {
            co_await m_storage.deleteDocument(reference);
        } catch (...) {
        }
    }
    std::rethrow_exception(failure);
}

} // namespace quorvane

/*
 * Serves resumable uploads over the tus protocol: a file on disk grows chunk by chunk while a row
 * in storage.resumable_uploads holds its owner, target and expiry. Creating an upload tries the
 * object write, rolls it back, then makes the file and the row. HEAD reports the file's size as
 * the offset, and PATCH appends at that offset under a lock chosen by upload id. The chunk that
 * reaches the declared length turns the file into an object and drops the row. Upload rows are
 * handled as the service role, but object rows are written as the caller, whose own rights decide.
 */
#include "storage/ResumableUploads.h"

#include "core/ApiError.h"
#include "core/Caller.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "http/RequestContext.h"
#include "storage/ObjectKey.h"
#include "storage/StorageService.h"
#include "storage/UploadMetadata.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace quorvane::backend::storage {

namespace {

constexpr const char *tusVersion = "1.0.0";

// Puts the protocol version on the answer, errors included. Empty text gives a response without a
// body; other text gets a closing newline.
HttpResponse tusAnswer(int status, const QByteArray &text = {})
{
    HttpResponse response = text.isEmpty() ? HttpResponse::empty(status) : HttpResponse::text(status, text + '\n');
    response.setHeader("Tus-Resumable", tusVersion);
    return response;
}

// tus answers carry plain text; storage errors raised on the way keep their status and message.
HttpResponse asTusAnswer(const ApiError &error)
{
    const HttpResponse &original = error.response();
    // The last argument turns parse exceptions off: a body that is not JSON yields a value that is
    // no object, and the raw body is then used as the text.
    const nlohmann::json body = nlohmann::json::parse(original.body.constBegin(), original.body.constEnd(), nullptr, false);
    QByteArray text = original.body;
    if (body.is_object() && body.contains("message") && body["message"].is_string())
        text = QByteArray::fromStdString(body["message"].get<std::string>());
    return tusAnswer(original.status, text);
}

// A non-negative decimal header value; -1 when absent or malformed.
qint64 headerNumber(const QByteArray &value)
{
    const QByteArray trimmed = value.trimmed();
    // Eighteen digits stay below the 64-bit maximum of about 9.2e18, so the conversion cannot
    // overflow, and there is room left to add a chunk size to an offset.
    if (trimmed.isEmpty() || trimmed.size() > 18)
        return -1;
    for (const char c : trimmed)
        if (c < '0' || c > '9')
            return -1;
    return trimmed.toLongLong();
}

QString isoAfter(qint64 nowMs, qint64 seconds)
{
    return QDateTime::fromMSecsSinceEpoch(nowMs + seconds * 1000, Qt::UTC).toString(Qt::ISODateWithMs);
}

// What later requests need from the upload's row, copied out so that it can be used after the
// transaction has ended.
struct UploadRow
{
    QString bucket;
    QString name;
    qint64 length = 0;
    QString contentType;
    QString cacheControl;
    bool upsert = false;
};

// Missing is answered with 404 and Expired with 410.
enum class Lookup { Found, Missing, Expired };

// The upload as its creator sees it: another caller gets "missing", as if it did not exist.
Lookup loadUpload(CallerTransaction &tx, const QString &id, const Caller &caller, const QString &nowIso, UploadRow &row)
{
    PgParams p;
    // The expiry is compared with the time passed in, not the database's clock, and comes back as
    // the seventh column. Both user id and role must match, so the same user under another role
    // finds nothing.
    const PgResult r = tx.exec("select bucket_id, name, upload_length, content_type, cache_control, upsert, expires_at <= " +
                                   p.add(nowIso, PgOid::Timestamptz) +
                                   " from storage.resumable_uploads where id = " + p.add(id, PgOid::Uuid) +
                                   " and owner = " + p.add(caller.userId) + " and owner_role = " + p.add(caller.roleName()),
                               p);
    if (r.rows() == 0)
        return Lookup::Missing;
    row.bucket = r.text(0, 0);
    row.name = r.text(0, 1);
    row.length = r.toInt(0, 2);
    row.contentType = r.text(0, 3);
    row.cacheControl = r.text(0, 4);
    row.upsert = r.toBool(0, 5);
    return r.toBool(0, 6) ? Lookup::Expired : Lookup::Found;
}

// Returns the refusal to send, or nothing when the request may go on.
std::optional<HttpResponse> checkVersion(const RequestContext &ctx)
{
    if (ctx.request().header("tus-resumable").trimmed() == tusVersion)
        return std::nullopt;
    HttpResponse response = tusAnswer(412, "Tus-Resumable 1.0.0 is required");
    response.setHeader("Tus-Version", tusVersion);
    return response;
}

QString uploadIdOf(const RequestContext &ctx)
{
    QString id = QString::fromLatin1(ctx.pathTail());
    if (id.endsWith(QLatin1Char('/')))
        id.chop(1);
    // Lower case matters because the id names the file and picks the lock. Upper-case text for the
    // same UUID would otherwise lead to another file name and perhaps another lock.
    return ObjectKey::isUuidText(id) ? id.toLower() : QString();
}

} // namespace

ResumableUploads::ResumableUploads(ServerServices &services, std::shared_ptr<StorageService> storage)
    : m_services(services)
    , m_storage(std::move(storage))
{
}

std::mutex &ResumableUploads::lockFor(const QString &uploadId)
{
    // The same id always gets the same lock, but different ids may share one, which only makes
    // them wait for each other. Code that holds one of these locks must not ask for a second,
    // since it could be the same mutex.
    return m_locks[qHash(uploadId) % m_locks.size()];
}

HttpResponse ResumableUploads::options(RequestContext &)
{
    HttpResponse response = tusAnswer(204);
    // The version header is not checked here, so a client can ask which version to speak. The size
    // limit sent below is the one createUpload enforces.
    response.setHeader("Tus-Version", tusVersion);
    response.setHeader("Tus-Extension", "creation");
    response.setHeader("Tus-Max-Size", QByteArray::number(m_services.config().maxBodyBytes));
    return response;
}

HttpResponse ResumableUploads::create(RequestContext &ctx)
{
    // The work is in createUpload, which may throw ApiError at any step; it becomes a plain-text
    // tus answer here. Other exceptions pass through. head and patch follow the same pattern.
    try {
        return createUpload(ctx);
    } catch (const ApiError &error) {
        return asTusAnswer(error);
    }
}

HttpResponse ResumableUploads::head(RequestContext &ctx)
{
    try {
        return headUpload(ctx);
    } catch (const ApiError &error) {
        return asTusAnswer(error);
    }
}

HttpResponse ResumableUploads::patch(RequestContext &ctx)
{
    try {
        return patchUpload(ctx);
    } catch (const ApiError &error) {
        return asTusAnswer(error);
    }
}

HttpResponse ResumableUploads::createUpload(RequestContext &ctx)
{
    if (auto refused = checkVersion(ctx))
        return *refused;
    const HttpRequest &request = ctx.request();
    if (request.hasHeader("upload-defer-length"))
        return tusAnswer(400, "Upload-Defer-Length is not supported");
    const qint64 length = headerNumber(request.header("upload-length"));
    // Zero is a valid length and gets its own treatment at the end of this method.
    if (length < 0)
        return tusAnswer(400, "Upload-Length must be a non-negative number");
    // No object may be larger than a direct upload could be: downloads are served from memory.
    if (length > m_services.config().maxBodyBytes)
        return tusAnswer(413, "Upload-Length exceeds the largest upload");
    const auto metadata = UploadMetadata::parse(request.header("upload-metadata"));
    if (!metadata)
        return tusAnswer(400, "Upload-Metadata is malformed");
    if (!metadata->contains(QStringLiteral("bucketName")) || !metadata->contains(QStringLiteral("objectName")))
        return tusAnswer(400, "Upload-Metadata must name bucketName and objectName");
    const StorageService::Target target = StorageService::checkedTarget(
        QString::fromUtf8(metadata->value(QStringLiteral("bucketName"))),
        QString::fromUtf8(metadata->value(QStringLiteral("objectName"))));
    const QString contentType = StorageService::normalizedContentType(metadata->value(QStringLiteral("contentType")));
    const QString cacheControl = StorageService::normalizedCacheControl(metadata->value(QStringLiteral("cacheControl")));
    const bool upsert = request.header("x-upsert").trimmed().compare("true", Qt::CaseInsensitive) == 0;
    const Caller &caller = StorageService::requireCaller(ctx);
    StorageService::refuseSignedOutWrite(caller);

    // Would the caller be allowed to write this object now? Try the write and roll it back.
    {
        auto tx = ctx.transaction(caller);
        StorageService::checkContent(StorageService::loadBucket(tx, target.bucket), length, contentType);
        // The random version and the "{}" metadata are placeholders for a row that is never kept.
        // An exception here ends the request before an upload file or row exists. The final write
        // is decided afresh when the bytes are complete.
        StorageService::writeObjectRow(tx, target, QUuid::createUuid().toString(QUuid::WithoutBraces), "{}",
                                       upsert ? StorageService::WriteMode::Upsert : StorageService::WriteMode::Insert);
        tx.rollback();
    }

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The file is made before the row, so a committed row has a file behind it from the start.
    if (!m_storage->files().createResumable(id))
        return tusAnswer(500, "The upload could not be started");
    try {
        auto tx = ctx.transaction(serviceRoleCaller());
        PgParams p;
        // One clock reading serves both times, so expires_at lies exactly lifetimeSeconds after
        // created_at.
        const qint64 now = m_services.clock().nowMs();
        const QByteArray nowParam = p.add(isoAfter(now, 0), PgOid::Timestamptz);
        tx.execAndCommit("insert into storage.resumable_uploads (id, owner, owner_role, bucket_id, name, upload_length, "
                         "content_type, cache_control, upsert, metadata, created_at, expires_at) values (" +
                             p.add(id, PgOid::Uuid) + ", " + p.add(caller.userId) + ", " + p.add(caller.roleName()) + ", " +
                             p.add(target.bucket) + ", " + p.add(target.name) + ", " + p.add(QByteArray::number(length), PgOid::Int8) +
                             ", " + p.add(contentType) + ", " + p.add(cacheControl) + ", " +
                             p.add(QByteArray(upsert ? "true" : "false"), PgOid::Bool) + ", " +
                             p.add(request.header("upload-metadata")) + ", " + nowParam + ", " +
                             p.add(isoAfter(now, lifetimeSeconds), PgOid::Timestamptz) + ")",
                         p);
    } catch (...) {
        // Without its row the file could not be found by a later request, so it goes too, whatever
        // the exception was.
        m_storage->files().removeResumable(id);
        throw;
    }

    HttpResponse response = tusAnswer(201);
    response.setHeader("Location", "/storage/v1/upload/resumable/" + id.toLatin1());
    response.setHeader("Upload-Offset", "0");
    // Completion is otherwise noticed in patchUpload after a chunk arrives, and an empty upload
    // needs no chunk.
    if (length == 0) {
        // Nothing to wait for: the empty object is written now.
        std::lock_guard lock(lockFor(id));
        auto tx = ctx.transaction(caller);
        const QString version = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The MD5 is that of zero bytes, and the empty resumable file serves as the object's
        // content.
        const auto written = StorageService::writeObjectRow(
            tx, target, version, StorageService::objectMetadata(QCryptographicHash::hash({}, QCryptographicHash::Md5).toHex(), 0, contentType, cacheControl),
            upsert ? StorageService::WriteMode::Upsert : StorageService::WriteMode::Insert);
        m_storage->commitObject(tx, m_storage->files().resumablePath(id), version, written);
        // The upload row is removed only after the object has been committed, in a separate
        // transaction as the service role.
        auto cleanup = ctx.transaction(serviceRoleCaller());
        PgParams p;
        cleanup.execAndCommit("delete from storage.resumable_uploads where id = " + p.add(id, PgOid::Uuid), p);
    }
    return response;
}

HttpResponse ResumableUploads::headUpload(RequestContext &ctx)
{
    if (auto refused = checkVersion(ctx))
        return *refused;
    const QString id = uploadIdOf(ctx);
    if (id.isEmpty())
        return tusAnswer(404, "Upload not found");
    const Caller &caller = StorageService::requireCaller(ctx);
    UploadRow row;
    Lookup found;
    {
        auto tx = ctx.transaction(serviceRoleCaller());
        found = loadUpload(tx, id, caller, isoAfter(m_services.clock().nowMs(), 0), row);
        tx.commit();
    }
    if (found == Lookup::Missing)
        return tusAnswer(404, "Upload not found");
    // The offset comes from the file itself, the same size that appendResumable compares against.
    // Unlike PATCH, this request does not extend the expiry.
    const qint64 offset = m_storage->files().resumableSize(id);
    // A row whose file is gone cannot be resumed, so it is answered like an expired one.
    if (found == Lookup::Expired || offset < 0)
        return tusAnswer(410, "Upload expired");
    HttpResponse response = tusAnswer(200);
    response.setHeader("Upload-Offset", QByteArray::number(offset));
    response.setHeader("Upload-Length", QByteArray::number(row.length));
    // The offset moves with each chunk, and a cached answer would send the client back to an old
    // one.
    response.setHeader("Cache-Control", "no-store");
    return response;
}

HttpResponse ResumableUploads::patchUpload(RequestContext &ctx)
{
    if (auto refused = checkVersion(ctx))
        return *refused;
    const HttpRequest &request = ctx.request();
    const QString id = uploadIdOf(ctx);
    if (id.isEmpty())
        return tusAnswer(404, "Upload not found");
    if (request.header("content-type").trimmed().compare("application/offset+octet-stream", Qt::CaseInsensitive) != 0)
        return tusAnswer(415, "Content-Type must be application/offset+octet-stream");
    const qint64 offset = headerNumber(request.header("upload-offset"));
    if (offset < 0)
        return tusAnswer(400, "Upload-Offset must be a non-negative number");
    const Caller &caller = StorageService::requireCaller(ctx);

    // Held until the method returns. Two requests with the same offset could otherwise both pass
    // the size check; now the second sees the longer file and gets 409.
    std::lock_guard lock(lockFor(id));
    UploadRow row;
    {
        auto tx = ctx.transaction(serviceRoleCaller());
        const qint64 now = m_services.clock().nowMs();
        const Lookup found = loadUpload(tx, id, caller, isoAfter(now, 0), row);
        if (found == Lookup::Missing)
            return tusAnswer(404, "Upload not found");
        if (found == Lookup::Expired)
            return tusAnswer(410, "Upload expired");
        // Activity keeps an upload alive.
        PgParams p;
        // Committed before the chunk is examined, so a request refused further down with 409 or
        // 400 has still extended the upload.
        tx.execAndCommit("update storage.resumable_uploads set expires_at = " +
                             p.add(isoAfter(now, lifetimeSeconds), PgOid::Timestamptz) + " where id = " + p.add(id, PgOid::Uuid),
                         p);
    }
    ObjectFileStore &files = m_storage->files();
    const qint64 current = files.resumableSize(id);
    if (current < 0)
        return tusAnswer(410, "Upload expired");
    if (offset != current) {
        HttpResponse response = tusAnswer(409, "Upload-Offset does not match the bytes received");
        // Tells the client where to go on: if it sends offset 100 while 150 bytes are stored, it
        // gets 150 back.
        response.setHeader("Upload-Offset", QByteArray::number(current));
        return response;
    }
    // With a length of 1000 and an offset of 900, a chunk of 100 bytes fits and one of 101 is
    // refused before anything is written.
    if (offset + request.body.size() > row.length)
        return tusAnswer(400, "The chunk goes past Upload-Length");
    const auto size = files.appendResumable(id, offset, request.body);
    if (!size)
        return tusAnswer(500, "The chunk could not be stored");

    // A shorter file just reports its new offset, and the upload stays open for the next chunk.
    if (*size == row.length) {
        // Opens its own transaction as the service role, so it works after the caller's
        // transaction has been committed or abandoned.
        const auto dropUpload = [&] {
            auto tx = ctx.transaction(serviceRoleCaller());
            PgParams p;
            tx.execAndCommit("delete from storage.resumable_uploads where id = " + p.add(id, PgOid::Uuid), p);
        };
        try {
            QFile file(files.resumablePath(id));
            QCryptographicHash md5(QCryptographicHash::Md5);
            // The chunks came in separate requests, so the hash is taken from the finished file,
            // read through the device without loading it whole.
            if (!file.open(QIODevice::ReadOnly) || !md5.addData(&file))
                return tusAnswer(500, "The upload could not be read back");
            QByteArray checked;
            if (m_storage->hasContentCheck(row.bucket)) {
                // Hashing left the position at the end, so it must go back to the start. The whole
                // file is loaded into memory only for buckets that have a content check.
                file.seek(0);
                checked = file.readAll();
            }
            // Closed before its path goes to commitObject, because some platforms refuse to move
            // an open file.
            file.close();
            const StorageService::Target target{row.bucket, row.name};
            // Runs as the caller, unlike the bookkeeping around it, so the rights that hold now
            // decide, not those at creation.
            auto tx = ctx.transaction(caller);
            const QString version = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const auto written = StorageService::writeObjectRow(
                tx, target, version, StorageService::objectMetadata(md5.result().toHex(), row.length, row.contentType, row.cacheControl),
                row.upsert ? StorageService::WriteMode::Upsert : StorageService::WriteMode::Insert);
            // Runs before commitObject, so an ApiError from the check reaches the handler below
            // without the object being committed.
            m_storage->runContentCheck(row.bucket, checked);
            m_storage->commitObject(tx, files.resumablePath(id), version, written);
        } catch (const ApiError &) {
            // The object can no longer be written as asked (it appeared meanwhile, or the right
            // to write it is gone): the upload cannot complete, so it ends here.
            files.removeResumable(id);
            // The caller's transaction was already destroyed on leaving the try block. The error
            // is then rethrown for patch to turn into a tus answer.
            dropUpload();
            throw;
        }
        dropUpload();
    }
    HttpResponse response = tusAnswer(204);
    response.setHeader("Upload-Offset", QByteArray::number(*size));
    return response;
}

int ResumableUploads::removeExpired(PgConnection &connection)
{
    CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
    PgParams p;
    // Uses the same comparison as loadUpload, so what is reported as expired is also what gets
    // deleted. The rows go first: once they are gone, a new request finds the upload missing and
    // does not touch its file.
    const PgResult r = tx.execAndCommit("delete from storage.resumable_uploads where expires_at <= " +
                                            p.add(isoAfter(m_services.clock().nowMs(), 0), PgOid::Timestamptz) + " returning id",
                                        p);
    for (int i = 0; i < r.rows(); ++i) {
        const QString id = r.text(i, 0);
        // Waits for a PATCH still working on this upload, so its file is not removed in the middle
        // of a write. The lock is released after each file, so no two are held at once.
        std::lock_guard lock(lockFor(id));
        m_storage->files().removeResumable(id);
    }
    return r.rows();
}

} // namespace quorvane::backend::storage

/*
 * Stores, serves, signs, lists and deletes objects whose rows live in storage.objects and whose
 * bytes live in files named by the row's version. Handlers validate the request first, then run
 * their SQL in a transaction, as the caller where the policies must decide and as the service role
 * for public and signed reads. A write stages the bytes, writes the row, moves the file into
 * place, commits, and then drops the file it replaced. That order keeps a committed row from
 * naming a file that was never stored. The content checks are shared between requests and guarded
 * by a mutex.
 */
#include "storage/StorageService.h"

#include "core/Caller.h"
#include "core/Jwt.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgError.h"
#include "http/RequestContext.h"
#include "http/RequestValues.h"
#include "storage/MultipartForm.h"
#include "storage/ObjectKey.h"
#include "storage/StorageError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <map>
#include <mutex>

namespace quorvane::backend::storage {

namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

QString newUuid()
{
    // The form without braces serves both as the value of the uuid version column and as the name
    // under which the file store keeps the bytes.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Reads the body within the configured JSON limits. An empty result becomes a 400 here, so callers
// can go straight to looking up members.
Json parseJsonBody(const RequestContext &ctx)
{
    auto body = jsonObjectBody(ctx.request(), JsonLimits::of(ctx.services().config()));
    if (!body)
        throw storageError(400, "InvalidRequest", QStringLiteral("The request body must be a JSON object"));
    return std::move(*body);
}

// The name as a URL path: every segment percent-encoded, the slashes kept.
QByteArray encodedName(const QString &name)
{
    QByteArray out;
    for (const QString &segment : name.split(QLatin1Char('/'))) {
        if (!out.isEmpty())
            out += '/';
        // Encoding one segment at a time leaves the separators alone: "a b/c#1.png" becomes
        // "a%20b/c%231.png".
        out += QUrl::toPercentEncoding(segment);
    }
    return out;
}

// What upload() needs from a request, whichever of the two body forms it came in. The header
// values are still raw here; upload() normalizes them.
struct Upload
{
    QByteArray bytes;
    QByteArray contentType;
    QByteArray cacheControl;
};

// The raw body, or the file part of a multipart form with its cacheControl field.
Upload readUpload(const HttpRequest &request)
{
    const QByteArray contentType = request.header("content-type");
    const QByteArray boundary = MultipartForm::boundaryOf(contentType);
    // Without a multipart boundary the whole body is the object, and the request's own headers
    // describe it.
    if (boundary.isEmpty())
        return {request.body, contentType, request.header("cache-control")};
    const auto parts = MultipartForm::parse(request.body, boundary);
    if (!parts)
        throw storageError(400, "InvalidRequest", QStringLiteral("The multipart body is malformed"));
    Upload upload;
    // The request header is the fallback; a cacheControl field replaces it, wherever in the form
    // that field stands.
    upload.cacheControl = request.header("cache-control");
    bool haveFile = false;
    for (const auto &part : *parts) {
        if (part.name == "cacheControl") {
            upload.cacheControl = part.body.trimmed();
        } else if (!haveFile && (!part.fileName.isEmpty() || part.name == "file" || part.name.isEmpty())) {
            // The first part that looks like a file wins, and later ones are ignored. A part
            // counts if it has a file name, is called "file" or has no name at all.
            haveFile = true;
            upload.bytes = part.body;
            upload.contentType = part.contentType;
        }
    }
    // The flag decides, not the size of the bytes, so a form with a zero-length file passes.
    if (!haveFile)
        throw storageError(400, "InvalidRequest", QStringLiteral("The multipart body holds no file"));
    return upload;
}

// Returned rather than thrown. The same answer covers a missing row, a missing file, a signed-out
// caller and a bucket that is not public, so the reply does not tell these cases apart.
HttpResponse notFound()
{
    return storageError(404, "not_found", QStringLiteral("Object not found")).response();
}

} // namespace

std::shared_ptr<StorageService> StorageService::of(ServerServices &services)
{
    return services.moduleObject<StorageService>(services);
}

StorageService::StorageService(ServerServices &services)
    : m_services(services)
    , m_files(services.config().dataDir + QStringLiteral("/storage"))
{
}

// A bucket has at most one check; setting another replaces the earlier one.
void StorageService::setContentCheck(const QString &bucket, ContentCheck check)
{
    std::lock_guard lock(m_checksMutex);
    m_checks[bucket] = std::move(check);
}

bool StorageService::hasContentCheck(const QString &bucket) const
{
    std::lock_guard lock(m_checksMutex);
    return m_checks.count(bucket) > 0;
}

// Runs the bucket's check, if it has one, on the complete bytes. The check answers with an empty
// text to accept or with the reason for refusing, which goes into the 400 message.
void StorageService::runContentCheck(const QString &bucket, const QByteArray &bytes) const
{
    // The check is copied under the lock and called after the lock is released. A slow check
    // therefore does not hold up other requests, and a check that calls back into
    // setContentCheck() does not deadlock.
    ContentCheck check;
    {
        std::lock_guard lock(m_checksMutex);
        const auto found = m_checks.find(bucket);
        if (found == m_checks.end())
            return;
        check = found->second;
    }
    if (const QString refused = check(bytes); !refused.isEmpty())
        throw storageError(400, "InvalidRequest", QStringLiteral("The file cannot be stored here: %1").arg(refused));
}

// For names that are already decoded, such as those from a JSON body. Names from a URL go through
// parseTarget() instead; decoding a name twice would change one that contains a percent sign.
StorageService::Target StorageService::checkedTarget(const QString &bucket, const QString &name)
{
    if (!ObjectKey::isValidBucketId(bucket))
        throw storageError(400, "InvalidBucketName", QStringLiteral("The bucket name is invalid"));
    if (!ObjectKey::isValidObjectName(name))
        throw storageError(400, "InvalidKey", QStringLiteral("Invalid key: %1").arg(name.left(200)));
    return {bucket, name};
}

// Splits "<bucket>/<name>" as it stands in the URL. The split happens before decoding, so an
// encoded slash (%2F) in the first segment becomes part of the bucket id and does not move the
// boundary.
StorageService::Target StorageService::parseTarget(const QByteArray &tail)
{
    const qsizetype slash = tail.indexOf('/');
    // Catches both a missing slash (-1) and an empty bucket (0). With "avatars/u1/a.png" the slash
    // is at 7, giving bucket "avatars" and the path "u1/a.png".
    if (slash <= 0)
        throw storageError(400, "InvalidKey", QStringLiteral("The object path is missing"));
    const QString bucket = QString::fromUtf8(QByteArray::fromPercentEncoding(tail.left(slash)));
    if (!ObjectKey::isValidBucketId(bucket))
        throw storageError(400, "InvalidBucketName", QStringLiteral("The bucket name is invalid"));
    const auto name = ObjectKey::decodeObjectPath(tail.mid(slash + 1));
    if (!name)
        throw storageError(400, "InvalidKey", QStringLiteral("Invalid key: %1")
                                                  .arg(QString::fromUtf8(QByteArray::fromPercentEncoding(tail.mid(slash + 1))).left(200)));
    return {bucket, *name};
}

// Turns a failed caller lookup into the matching error. The returned reference comes from the
// context's caller result, so use it only while ctx is alive.
const Caller &StorageService::requireCaller(RequestContext &ctx)
{
    const auto &result = ctx.callerResult();
    switch (result.failure) {
    case CallerResolver::Failure::None:
        return *result.caller;
    case CallerResolver::Failure::InvalidApiKey:
        // A bad API key is answered with a body that holds just a message, not with the
        // four-field-free storage error shape used for token failures.
        throw ApiError(HttpResponse::json(401, QByteArray(R"({"message":"Invalid API key"})")));
    case CallerResolver::Failure::TokenExpired:
        throw storageError(403, "InvalidJWT", QStringLiteral("jwt expired"));
    case CallerResolver::Failure::TokenInvalid:
        // Leaves the switch for the throw below, which also catches a failure value that has no
        // case of its own.
        break;
    }
    throw storageError(403, "InvalidJWT", QStringLiteral("invalid signature"));
}

void StorageService::refuseSignedOutWrite(const Caller &caller)
{
    // A signed-out caller holds no right on the storage tables; the answer is the one a policy gives.
    if (caller.isAnon())
        throw storageError(403, "Unauthorized", QStringLiteral("new row violates row-level security policy"));
}

// Reads the bucket's settings with the rights of the given transaction, so a bucket that a policy
// hides from that role is reported as missing.
StorageService::Bucket StorageService::loadBucket(CallerTransaction &tx, const QString &bucket)
{
    PgParams p;
    const PgResult r = tx.exec("select public, file_size_limit, coalesce(array_to_json(allowed_mime_types)::text, '[]') "
                               "from storage.buckets where id = " + p.add(bucket),
                               p);
    if (r.rows() == 0)
        throw storageError(404, "Bucket not found", QStringLiteral("Bucket not found"));
    Bucket b;
    b.isPublic = r.toBool(0, 0);
    // A null limit leaves sizeLimit unset, which checkContent() takes as no limit.
    if (!r.isNull(0, 1))
        b.sizeLimit = r.toInt(0, 1);
    // Parsed without exceptions: text that is not valid JSON fails the is_array() test. The list
    // then stays empty, as it does for a null column, and an empty list allows all types.
    const Json types = Json::parse(r.view(0, 2), nullptr, false);
    if (types.is_array())
        for (const auto &type : types)
            if (type.is_string())
                b.allowedTypes.append(QString::fromStdString(type.get<std::string>()).toLower());
    return b;
}

// Applies the bucket's limits to the size and the declared type; the bytes themselves are not
// examined. An object of exactly the limit still passes.
void StorageService::checkContent(const Bucket &bucket, qint64 size, const QString &contentType)
{
    if (bucket.sizeLimit && size > *bucket.sizeLimit)
        throw storageError(413, "Payload too large", QStringLiteral("The object exceeded the maximum allowed size"));
    if (bucket.allowedTypes.isEmpty())
        return;
    // Parameters and letter case do not count: "Text/HTML; charset=utf-8" is compared as
    // "text/html". The allowed types were lowercased in loadBucket().
    const QString base = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    for (const QString &allowed : bucket.allowedTypes) {
        if (allowed == base)
            return;
        if (allowed.endsWith(QLatin1String("/*")) && base.startsWith(allowed.chopped(1)))
            return;
    }
    throw storageError(415, "invalid_mime_type", QStringLiteral("mime type %1 is not supported").arg(base.left(100)));
}

// Gives the type that is stored with the object and later sent as its Content-Type. A missing
// header becomes application/octet-stream; "text/plain; charset=utf-8" is kept, while "text" is
// refused for want of a subtype.
QString StorageService::normalizedContentType(const QByteArray &header)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+(\s*;[\x20-\x7e]*)?$)"));
    const QString type = QString::fromLatin1(header.trimmed());
    if (type.isEmpty())
        return QStringLiteral("application/octet-stream");
    if (type.size() > 255 || !pattern.match(type).hasMatch())
        throw storageError(400, "InvalidRequest", QStringLiteral("The content type is invalid"));
    return type;
}

QString StorageService::normalizedCacheControl(const QByteArray &header)
{
    // The client gives seconds ("3600"); a full directive ("max-age=3600") is kept as it is.
    static const QRegularExpression seconds(QStringLiteral("^[0-9]{1,10}$"));
    // Limited to printable ASCII because serveObject() sends the stored value back as a header,
    // where a line break must not appear.
    static const QRegularExpression directive(QStringLiteral(R"(^[\x20-\x7e]{1,255}$)"));
    const QString value = QString::fromLatin1(header.trimmed());
    if (value.isEmpty())
        return QStringLiteral("no-cache");
    // So "3600" is stored as "max-age=3600".
    if (seconds.match(value).hasMatch())
        return QStringLiteral("max-age=") + value;
    if (!directive.match(value).hasMatch())
        throw storageError(400, "InvalidRequest", QStringLiteral("The cache control is invalid"));
    return value;
}

// Builds the metadata document of the object row. serveObject() reads mimetype, cacheControl and
// eTag back by these names, so a renamed key would silently fall back to its defaults there.
QByteArray StorageService::objectMetadata(const QByteArray &md5Hex, qint64 size, const QString &contentType,
                                          const QString &cacheControl)
{
    OJson metadata;
    // The quotes belong to the tag: it is sent as the ETag header unchanged and compared with
    // If-None-Match in the same form.
    metadata["eTag"] = "\"" + md5Hex.toStdString() + "\"";
    metadata["size"] = size;
    metadata["mimetype"] = contentType.toStdString();
    metadata["cacheControl"] = cacheControl.toStdString();
    metadata["lastModified"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    metadata["contentLength"] = size;
    metadata["httpStatusCode"] = 200;
    return QByteArray::fromStdString(metadata.dump());
}

// Writes the row inside the caller's open transaction without committing it; commitObject() does
// that once the file is in place. The result carries the row's id and, if a row was replaced, the
// version whose file has become obsolete.
StorageService::Written StorageService::writeObjectRow(CallerTransaction &tx, const Target &target, const QString &version,
                                                       const QByteArray &metadata, WriteMode mode)
{
    // Translates the SQLSTATE codes that a client can cause: a unique violation becomes 409, a
    // refused privilege or policy 403, and a foreign key violation 404 for the bucket.
    const auto mapped = [](const PgError &error) -> ApiError {
        if (error.sqlState() == "23505")
            return storageError(409, "Duplicate", QStringLiteral("The resource already exists"));
        if (error.sqlState() == "42501")
            return storageError(403, "Unauthorized", QStringLiteral("new row violates row-level security policy"));
        if (error.sqlState() == "23503")
            return storageError(404, "Bucket not found", QStringLiteral("Bucket not found"));
        // Other database errors leave the lambda as the PgError they were, so the throw in the
        // catch block below is not reached for them.
        throw error;
    };
    try {
        Written written;
        // A plain insert skips the lookup, because an existing row must end in a unique violation
        // and so in the 409.
        if (mode != WriteMode::Insert) {
            // The row is locked before it is replaced, so the version read here is the one whose
            // file goes once the new version is committed.
            PgParams p;
            const PgResult old = tx.exec("select version from storage.objects where bucket_id = " + p.add(target.bucket) +
                                             " and name = " + p.add(target.name) + " for update",
                                         p);
            if (old.rows() > 0)
                written.replacedVersion = old.text(0, 0);
            else if (mode == WriteMode::Replace)
                throw storageError(404, "not_found", QStringLiteral("Object not found"));
        }
        // The write is a statement of its own and needs a fresh parameter set. add() yields the
        // placeholder text, which either of the two statements below can then place where it needs
        // it.
        PgParams p;
        const QByteArray bucket = p.add(target.bucket);
        const QByteArray name = p.add(target.name);
        const QByteArray ver = p.add(version, PgOid::Uuid);
        const QByteArray meta = p.add(metadata, PgOid::Jsonb);
        QByteArray sql;
        if (mode == WriteMode::Replace) {
            // The row keeps its id and created_at, while ownership passes to the caller who
            // replaces the content.
            sql = "update storage.objects set version = " + ver + ", metadata = " + meta +
                  ", owner = auth.uid(), updated_at = app.now() where bucket_id = " + bucket + " and name = " + name +
                  " returning id";
        } else {
            sql = "insert into storage.objects (bucket_id, name, owner, version, metadata, created_at, updated_at) values (" +
                  bucket + ", " + name + ", auth.uid(), " + ver + ", " + meta + ", app.now(), app.now())";
            // An upsert that meets an existing row has the same effect as a replace: id and
            // created_at stay, while version, metadata, owner and updated_at come from the new
            // values.
            if (mode == WriteMode::Upsert)
                sql += " on conflict (bucket_id, name) do update set version = excluded.version, metadata = excluded.metadata, "
                       "owner = excluded.owner, updated_at = excluded.updated_at";
            sql += " returning id";
        }
        const PgResult r = tx.exec(sql, p);
        // An update that a policy filters out raises no error and simply touches no row, so an
        // empty result has to be checked separately.
        if (r.rows() == 0)
            throw storageError(404, "not_found", QStringLiteral("Object not found"));
        written.id = r.text(0, 0);
        return written;
    } catch (const PgError &error) {
        throw mapped(error);
    }
}

// The last step of a write. It takes over the staged file: on success the file lives on under the
// version, and on failure it is discarded or removed before the error goes out.
void StorageService::commitObject(CallerTransaction &tx, const QString &stagedPath, const QString &version,
                                  const Written &written)
{
    // The file is in place before the row that names it becomes visible; a failed commit takes
    // the file away again.
    if (!m_files.commit(stagedPath, version)) {
        m_files.discard(stagedPath);
        throw storageError(500, "InternalError", QStringLiteral("The object could not be stored"));
    }
    try {
        tx.commit();
    } catch (...) {
        m_files.remove(version);
        throw;
    }
    // The old file goes last. Until the commit the old row is still the valid one, and a rollback
    // would otherwise leave it pointing at nothing.
    if (written.replacedVersion)
        m_files.remove(*written.replacedVersion);
}

// Serves POST (replace is false) and PUT (replace is true). The header and body checks come before
// the transaction is opened, so a malformed request costs no database work.
HttpResponse StorageService::upload(RequestContext &ctx, bool replace)
{
    const Target target = parseTarget(ctx.pathTail());
    const Caller &caller = requireCaller(ctx);
    const Upload incoming = readUpload(ctx.request());
    const QString contentType = normalizedContentType(incoming.contentType);
    const QString cacheControl = normalizedCacheControl(incoming.cacheControl);
    // Matters for POST alone, since a replace takes precedence when the write mode is chosen
    // below.
    const bool upsert = ctx.request().header("x-upsert").trimmed().compare("true", Qt::CaseInsensitive) == 0;
    refuseSignedOutWrite(caller);

    auto tx = ctx.transaction(caller);
    // Size and type are checked before staging, so a refused upload leaves nothing on disk.
    checkContent(loadBucket(tx, target.bucket), incoming.bytes.size(), contentType);
    // From here on the staged file must be cleaned up on failure: the catch block below does so
    // until commitObject() takes over.
    const auto staged = m_files.stage(incoming.bytes);
    if (!staged)
        throw storageError(500, "InternalError", QStringLiteral("The object could not be stored"));
    const QString version = newUuid();
    Written written;
    try {
        const QByteArray md5 = QCryptographicHash::hash(incoming.bytes, QCryptographicHash::Md5).toHex();
        written = writeObjectRow(tx, target, version, objectMetadata(md5, incoming.bytes.size(), contentType, cacheControl),
                                 replace ? WriteMode::Replace : upsert ? WriteMode::Upsert : WriteMode::Insert);
        // After the policies had their say: a caller without the right hears that first.
        runContentCheck(target.bucket, incoming.bytes);
    } catch (...) {
        m_files.discard(*staged);
        throw;
    }
    commitObject(tx, *staged, version, written);
    OJson body;
    // The key includes the bucket, for example "avatars/u1/a.png".
    body["Key"] = (target.bucket + QLatin1Char('/') + target.name).toStdString();
    body["Id"] = written.id.toStdString();
    return HttpResponse::json(200, body);
}

// Answers with the object, or with a 304 if the client already holds it. What can be found depends
// on the role of the transaction, which this method commits; callers must not use it for further
// queries.
HttpResponse StorageService::serveObject(CallerTransaction &tx, const Target &target, const QByteArray &ifNoneMatch)
{
    PgParams p;
    const PgResult r = tx.exec("select version, coalesce(metadata->>'mimetype', 'application/octet-stream'), "
                               "coalesce(metadata->>'cacheControl', 'no-cache'), coalesce(metadata->>'eTag', ''), "
                               "to_char(updated_at at time zone 'UTC', 'Dy, DD Mon YYYY HH24:MI:SS \"GMT\"') "
                               "from storage.objects where bucket_id = " + p.add(target.bucket) +
                                   " and name = " + p.add(target.name),
                               p);
    // The result is already in memory, so the transaction ends before the file is read and is not
    // held open during disk access.
    tx.commit();
    if (r.rows() == 0)
        return notFound();
    const QByteArray etag = r.bytes(0, 3);
    HttpResponse response;
    // The tags are compared byte for byte, quotes included. On a match the file is not opened at
    // all.
    if (!etag.isEmpty() && ifNoneMatch == etag) {
        response = HttpResponse::empty(304);
    } else {
        QFile file(m_files.pathOf(r.text(0, 0)));
        // A row without its file is a fault on the server's side, so it is logged, while the
        // client gets the ordinary 404.
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "storage: the file of" << target.bucket << target.name << "is missing";
            return notFound();
        }
        response = HttpResponse::text(200, file.readAll(), r.bytes(0, 1));
    }
    // These headers are set on the 304 as well, so a cache can refresh what it knows about its
    // copy.
    response.setHeader("Cache-Control", r.bytes(0, 2));
    if (!etag.isEmpty())
        response.setHeader("ETag", etag);
    response.setHeader("Last-Modified", r.bytes(0, 4));
    return response;
}

// Entry point for decoded names and a transaction that is already open. It checks no caller
// itself; the transaction's role decides what is visible.
HttpResponse StorageService::serveChecked(CallerTransaction &tx, const QString &bucket, const QString &name,
                                          const QByteArray &ifNoneMatch)
{
    return serveObject(tx, checkedTarget(bucket, name), ifNoneMatch);
}

HttpResponse StorageService::download(RequestContext &ctx)
{
    QByteArray tail = ctx.pathTail();
    // "/object/authenticated/<bucket>/<name>" and "/object/<bucket>/<name>" read the same object.
    // As the word is stripped first, a bucket with that very id can be read only through the
    // longer form.
    if (tail.startsWith("authenticated/"))
        tail = tail.mid(static_cast<qsizetype>(qstrlen("authenticated/")));
    const Target target = parseTarget(tail);
    const Caller &caller = requireCaller(ctx);
    // A signed-out caller finds no object outside the public buckets.
    if (caller.isAnon())
        return notFound();
    auto tx = ctx.transaction(caller);
    return serveObject(tx, target, ctx.request().header("if-none-match"));
}

HttpResponse StorageService::downloadPublic(RequestContext &ctx)
{
    // The query (a cache-buster) is not part of the name.
    const Target target = parseTarget(ctx.pathTail());
    // The read runs as the service role, not as a caller, so the bucket's public flag is what
    // grants access. It has to be tested before serveObject() is called.
    auto tx = ctx.transaction(serviceRoleCaller());
    if (!loadBucket(tx, target.bucket).isPublic)
        return notFound();
    return serveObject(tx, target, ctx.request().header("if-none-match"));
}

// Issues a link that downloadSigned() accepts without a caller. The bucket and name go into the
// token, which ties it to this one object.
HttpResponse StorageService::sign(RequestContext &ctx)
{
    const Target target = parseTarget(ctx.pathTail());
    const Caller &caller = requireCaller(ctx);
    const Json body = parseJsonBody(ctx);
    const auto expires = body.find("expiresIn");
    // The type is tested before the value is read. The accepted range is 1 to 315360000 seconds
    // (ten years of 365 days), which also keeps the expiry sum below far from overflow.
    if (expires == body.end() || !expires->is_number_integer() || expires->get<qint64>() < 1
        || expires->get<qint64>() > 10LL * 365 * 24 * 3600)
        throw storageError(400, "InvalidRequest", QStringLiteral("expiresIn must be a positive number of seconds"));

    // Only an object the caller may read can be signed.
    if (caller.isAnon())
        return notFound();
    auto tx = ctx.transaction(caller);
    PgParams p;
    // Runs as the caller, so a row hidden by a policy gives the same 404 as one that does not
    // exist.
    const PgResult r = tx.execAndCommit("select 1 from storage.objects where bucket_id = " + p.add(target.bucket) +
                                            " and name = " + p.add(target.name),
                                        p);
    if (r.rows() == 0)
        return notFound();
    const qint64 now = m_services.clock().nowSeconds();
    // The claim holds the decoded name and the URL below the encoded one: "docs/a b.pdf" is
    // signed, while the link contains "docs/a%20b.pdf". downloadSigned() compares after decoding.
    const Json claims = {{"url", (target.bucket + QLatin1Char('/') + target.name).toStdString()},
                         {"iat", now},
                         {"exp", now + expires->get<qint64>()}};
    const QByteArray token = Jwt::sign(claims, m_services.config().jwtSecret);
    OJson answer;
    // The path is relative to /storage/v1, where the matching GET route is registered.
    answer["signedURL"] = ("/object/sign/" + target.bucket.toUtf8() + '/' + encodedName(target.name) + "?token=" + token)
                              .toStdString();
    return HttpResponse::json(200, answer);
}

HttpResponse StorageService::downloadSigned(RequestContext &ctx)
{
    const Target target = parseTarget(ctx.pathTail());
    const QByteArray token = queryValue(ctx.request(), QLatin1String("token")).toUtf8();
    if (token.isEmpty())
        throw storageError(400, "InvalidJWT", QStringLiteral("A signed URL token is required"));
    // Verification reports its reason here, so an expired link can be told apart from the other
    // failures, which share one message.
    Jwt::Failure why = Jwt::Failure::Malformed;
    const auto verified = Jwt::verify(token, m_services.config().jwtSecret, m_services.clock().nowSeconds(), &why);
    if (!verified)
        throw storageError(400, "InvalidJWT", why == Jwt::Failure::Expired ? QStringLiteral("jwt expired")
                                                                           : QStringLiteral("invalid signature"));
    // A token signs one object; user tokens, signed with the same secret, carry no "url".
    const auto url = verified->claims.find("url");
    if (url == verified->claims.end() || !url->is_string()
        || QString::fromStdString(url->get<std::string>()) != target.bucket + QLatin1Char('/') + target.name)
        throw storageError(400, "InvalidSignature", QStringLiteral("The signature does not match this object"));
    // The right to read was checked when the link was signed, so no caller is needed now and the
    // object is read as the service role.
    auto tx = ctx.transaction(serviceRoleCaller());
    return serveObject(tx, target, ctx.request().header("if-none-match"));
}

// Deletes the named objects of one bucket and reports those that were really removed. The path
// holds the bucket alone; the names come in the body.
HttpResponse StorageService::remove(RequestContext &ctx)
{
    const QString bucket = QString::fromUtf8(QByteArray::fromPercentEncoding(ctx.pathTail()));
    if (!ObjectKey::isValidBucketId(bucket))
        throw storageError(400, "InvalidBucketName", QStringLiteral("The bucket name is invalid"));
    const Caller &caller = requireCaller(ctx);
    const Json body = parseJsonBody(ctx);
    // Despite the member's name, the entries are complete object names: the query compares them
    // for equality, so "photos/" does not remove what lies beneath it.
    const auto prefixes = body.find("prefixes");
    if (prefixes == body.end() || !prefixes->is_array() || prefixes->size() > 1000)
        throw storageError(400, "InvalidRequest", QStringLiteral("prefixes must be a list of at most 1000 object names"));
    // The whole list is validated before the transaction starts, so one bad name refuses the
    // request with nothing deleted.
    Json names = Json::array();
    for (const auto &item : *prefixes) {
        if (!item.is_string())
            throw storageError(400, "InvalidRequest", QStringLiteral("prefixes must be a list of object names"));
        const QString name = QString::fromStdString(item.get<std::string>());
        names.push_back(checkedTarget(bucket, name).name.toStdString());
    }
    // A signed-out caller removes nothing.
    if (caller.isAnon())
        return HttpResponse::json(200, QByteArray("[]"));

    auto tx = ctx.transaction(caller);
    PgParams p;
    // The policies decide which of the named objects the caller may remove; the others stay and
    // are not reported.
    const PgResult r = tx.exec(
        "with d as (delete from storage.objects where bucket_id = " + p.add(bucket) +
            " and name in (select jsonb_array_elements_text(" + p.add(QByteArray::fromStdString(names.dump()), PgOid::Jsonb) +
            ")) returning *) "
            "select coalesce(json_agg(json_build_object('name', name, 'bucket_id', bucket_id, 'owner', owner, 'id', id, "
            "'updated_at', auth.iso_utc(updated_at), 'created_at', auth.iso_utc(created_at), "
            "'last_accessed_at', auth.iso_utc(last_accessed_at), 'metadata', metadata)), '[]'), "
            "coalesce(json_agg(version), '[]') from d",
        p);
    // Parsing into the ordered type keeps the members in the order in which the query built them.
    const QByteArray removed = QByteArray::fromStdString(OJson::parse(r.view(0, 0)).dump());
    // The versions come in a second column because they are needed for the files but are not part
    // of the answer. They are parsed before the commit, so a parse error leaves the rows in place.
    const Json versions = Json::parse(r.view(0, 1));
    tx.commit();
    // Files are removed after the commit, because a rolled-back delete must still find its bytes.
    for (const auto &version : versions)
        m_files.remove(QString::fromStdString(version.get<std::string>()));
    return HttpResponse::json(200, removed);
}

// Lists one level of a bucket the way a directory is shown, with a page size, an offset, a search
// text and a sort order.
HttpResponse StorageService::list(RequestContext &ctx)
{
    const QString bucket = QString::fromUtf8(QByteArray::fromPercentEncoding(ctx.pathTail()));
    if (!ObjectKey::isValidBucketId(bucket))
        throw storageError(400, "InvalidBucketName", QStringLiteral("The bucket name is invalid"));
    const Caller &caller = requireCaller(ctx);
    const Json body = parseJsonBody(ctx);

    QString prefix = textMember(body, "prefix");
    if (!ObjectKey::isValidPrefix(prefix))
        throw storageError(400, "InvalidKey", QStringLiteral("The prefix is invalid"));
    // The closing slash makes the prefix a folder: "photos" becomes "photos/" and no longer
    // matches "photos2/a.png". An empty prefix stays empty and lists the top level.
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    // A missing member takes its default (100 here, 0 for the offset), and one that is not an
    // integer becomes -1, so the single range check below refuses it.
    const qint64 limit = body.value("limit", Json(100)).is_number_integer() ? body.value("limit", Json(100)).get<qint64>() : -1;
    const qint64 offset = body.value("offset", Json(0)).is_number_integer() ? body.value("offset", Json(0)).get<qint64>() : -1;
    if (limit < 1 || limit > 1000 || offset < 0)
        throw storageError(400, "InvalidRequest", QStringLiteral("limit must be 1 to 1000 and offset not negative"));
    const QString search = textMember(body, "search");

    // Sort column and direction come from fixed lists; nothing from the request reaches the SQL text.
    QByteArray column = "name";
    QByteArray direction = "asc";
    // A sortBy that is absent or not an object leaves the order at name, ascending.
    if (const auto sortBy = body.find("sortBy"); sortBy != body.end() && sortBy->is_object()) {
        const std::string wanted = sortBy->value("column", std::string("name"));
        static const std::map<std::string, QByteArray> columns = {
            {"name", "name"}, {"created_at", "created_at"}, {"updated_at", "updated_at"}, {"last_accessed_at", "last_accessed_at"}};
        const auto it = columns.find(wanted);
        if (it == columns.end())
            throw storageError(400, "InvalidRequest", QStringLiteral("sortBy.column is not a sortable column"));
        column = it->second;
        const std::string order = sortBy->value("order", std::string("asc"));
        if (order != "asc" && order != "desc")
            throw storageError(400, "InvalidRequest", QStringLiteral("sortBy.order must be asc or desc"));
        direction = QByteArray::fromStdString(order);
    }

    // A signed-out caller finds nothing to list.
    if (caller.isAnon())
        return HttpResponse::json(200, QByteArray("[]"));
    auto tx = ctx.transaction(caller);
    // Called for its 404 alone: without it a missing bucket would look like an empty one.
    loadBucket(tx, bucket);
    PgParams p;
    // The prefix is bound once and its placeholder used twice. With the prefix "a/", the names
    // "a/x.txt", "a/b/1" and "a/b/2" leave "x.txt", "b/1" and "b/2", which become a file "x.txt"
    // and one folder "b". A folder's id, times and metadata are null.
    const QByteArray prefixParam = p.add(prefix);
    // Objects directly under the prefix are files; deeper ones make one folder entry per name.
    const QByteArray sql =
        "with matched as (select id, created_at, updated_at, last_accessed_at, metadata, "
        "substr(name, char_length(" + prefixParam + ") + 1) as rest from storage.objects where bucket_id = " +
        p.add(bucket) + " and starts_with(name, " + prefixParam + ")), "
        "entries as (select distinct on (entry, is_folder) entry as name, is_folder, "
        "case when is_folder then null else id end as id, "
        "case when is_folder then null else updated_at end as updated_at, "
        "case when is_folder then null else created_at end as created_at, "
        "case when is_folder then null else last_accessed_at end as last_accessed_at, "
        "case when is_folder then null else metadata end as metadata "
        "from (select split_part(rest, '/', 1) as entry, strpos(rest, '/') > 0 as is_folder, * from matched) m "
        "where starts_with(lower(entry), lower(" + p.add(search) + ")) order by entry, is_folder), "
        "page as (select *, row_number() over (order by " + column + " " + direction + " nulls first, name " + direction +
        ") as ord from entries) "
        "select coalesce(json_agg(json_build_object('name', name, 'id', id, 'updated_at', auth.iso_utc(updated_at), "
        "'created_at', auth.iso_utc(created_at), 'last_accessed_at', auth.iso_utc(last_accessed_at), "
        "'metadata', metadata) order by ord), '[]') from page where ord > " + p.add(QByteArray::number(offset), PgOid::Int8) +
        " and ord <= " + p.add(QByteArray::number(offset + limit), PgOid::Int8);
    // Rows are numbered from 1 after sorting, so offset 100 with limit 50 returns numbers 101 to
    // 150. Null times sort first, which puts folders ahead of dated files, and the name breaks
    // ties so that pages follow on from one another.
    const PgResult r = tx.execAndCommit(sql, p);
    return HttpResponse::json(200, QByteArray::fromStdString(OJson::parse(r.view(0, 0)).dump()));
}

} // namespace quorvane::backend::storage

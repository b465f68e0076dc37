/*
 * Uploads, downloads, deletes, signs and opens company documents held in backend storage, under
 * the storage context the backend gives for the signed-in user. An operation on a stored document
 * turns its reference into a DocumentLocation, loads the context, asks the backend to authorize
 * the action and then calls storage. An upload authorizes the path under the company's own folder
 * and registers the file afterwards. The session generation is read right after the context is
 * loaded, and checkSession compares it again after awaited calls, so a result that arrives after
 * an account change ends in an exception.
 */
#include "documents/api/CompanyDocumentStorage.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/StorageClient.h"
#include "core/encryption/AccountScope.h"
#include "core/runtime/AppErrors.h"
#include "documents/api/DocumentCache.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QHostAddress>

namespace quorvane {

namespace {

// The root URL serves only for comparison: parseDocumentReference reduces it to scheme, host and
// port before matching an http or https reference against it.
QString storageOrigin(BackendClient& client)
{
    return client.endpoint("/").toString();
}

// Gives an empty string when nobody is signed in. loadContext refuses that value, so a context's
// user id is never empty and a later sign-out always fails the comparison in checkSession.
QString currentUserId(BackendClient& client)
{
    return signedInUserId(client).value_or(QString());
}

// A missing key and a value that is not a string both give an empty string, which loadContext then
// rejects for the user id, the company id and the mode alike.
QString text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Tells which failures may come from an outdated storage mode. The 403 exceptions thrown in this
// code, for denied access and failed registration, belong to them as well, so uploadDocument
// rereads the context after those too.
bool isModeRefusal(const StorageException& error)
{
    const QString status = error.statusCode();
    return status == u"400" || status == u"401" || status == u"403";
}

} // namespace

CompanyDocumentStorage::CompanyDocumentStorage(BackendClient& client, DocumentSession& session, QString userId,
    QString companyId)
    : m_client(client), m_session(session), m_userId(std::move(userId)), m_companyId(std::move(companyId))
{
}

DocumentLocation CompanyDocumentStorage::resolveLocation(const QString& reference) const
{
    return parseDocumentReference(reference, storageOrigin(m_client));
}

namespace {

// The operations run on the client and the document session alone, both the application's: the
// storage ends with its account, and an answer that comes after a sign-out finds the session ended
// (DocumentStorageSessionChanged) rather than the storage.
void checkSession(BackendClient& client, const DocumentSession& session, const DocumentStorageContext& context,
    std::uint64_t generation)
{
    // The user id and the generation are both compared because the same user can sign out and in
    // again: the id would match then, while the generation tells the sessions apart if it moved.
    if (currentUserId(client) != context.userId || session.generation() != generation
        || !session.isCurrent(context.userId, context.companyId))
        throw DocumentStorageSessionChanged();
}

QCoro::Task<DocumentStorageContext> loadContext(BackendClient& client, DocumentSession& session)
{
    const QString userId = currentUserId(client);
    if (userId.isEmpty())
        throw DocumentStorageSessionChanged();
    // Taken before the request so that a session change while the answer is under way shows up in
    // the comparison below.
    const std::uint64_t generation = session.generation();
    Json answer;
    try {
        answer = co_await client.rpc(QStringLiteral("get_document_storage_context")).execute();
    } catch (const BackendException&) {
        // No company (42501) or no such procedure: there is no context to confirm.
        throw DocumentStorageSessionChanged();
    }
    if (!answer.is_object())
        throw FormatError(QStringLiteral("Unsupported document storage context"));
    DocumentStorageContext context{text(answer, "user_id"), text(answer, "company_id"), text(answer, "mode")};
    // The answer must name the user who asked, carry a company and use one of the two known modes.
    // An unknown mode is refused here because uploadWithContext treats everything but
    // public_compat as private.
    if (currentUserId(client) != userId || session.generation() != generation || context.userId != userId
        || context.companyId.isEmpty() || !(context.mode == u"private" || context.mode == u"public_compat"))
        throw DocumentStorageSessionChanged();
    // The session begins only once the answer has passed all checks. Callers read the generation
    // after this call, not before, since beginning a session may change it.
    session.begin(context.userId, context.companyId);
    co_return context;
}

// Arguments are taken by value because the coroutine keeps them across its suspension, when a
// caller's temporaries could be gone.
QCoro::Task<void> authorize(BackendClient& client, DocumentSession& session, DocumentLocation location,
    QString operation, DocumentStorageContext context, std::uint64_t generation)
{
    Json answer;
    // This bucket has its own read check, which takes the path alone. Inserts and deletes in it
    // are denied here without a request.
    if (location.bucket() == u"driver_recovery_documents") {
        if (operation != u"read")
            throw StorageException(QStringLiteral("Document access denied"), 403);
        Json arguments = Json::object();
        arguments["p_path"] = location.path().toStdString();
        answer = co_await client.rpc(QStringLiteral("can_read_driver_recovery_document"), std::move(arguments)).execute();
    } else {
        Json arguments = Json::object();
        arguments["p_bucket"] = location.bucket().toStdString();
        arguments["p_path"] = location.path().toStdString();
        arguments["p_operation"] = operation.toStdString();
        arguments["p_company_id"] = context.companyId.toStdString();
        answer = co_await client.rpc(QStringLiteral("authorize_company_document"), std::move(arguments)).execute();
    }
    checkSession(client, session, context, generation);
    // Only the JSON value true grants access; null, 1 or the string "true" count as a denial.
    if (!(answer.is_boolean() && answer.get<bool>()))
        throw StorageException(QStringLiteral("Document access denied"), 403);
}

// The context of an operation on `location`, its session generation, and the backend's consent to
// `operation` there.
struct AuthorizedAccess {
    DocumentStorageContext context;
    std::uint64_t generation = 0;
};

QCoro::Task<AuthorizedAccess> authorizeAccess(BackendClient& client, DocumentSession& session,
    DocumentLocation location, QString operation)
{
    const DocumentStorageContext context = co_await loadContext(client, session);
    const std::uint64_t generation = session.generation();
    co_await authorize(client, session, location, std::move(operation), context, generation);
    checkSession(client, session, context, generation);
    co_return AuthorizedAccess{context, generation};
}

// Runs one upload attempt in a fixed order: authorize, store, register. The caller passes the
// context, so a second attempt can use another mode with the same given location.
QCoro::Task<QString> uploadWithContext(BackendClient& client, DocumentSession& session, DocumentLocation given,
    QByteArray bytes, StorageFileOptions options, DocumentStorageContext context, std::uint64_t generation)
{
    // The slash belongs to the prefix so that only a whole folder name matches. For company c1,
    // "a.pdf" becomes "c1/a.pdf" and "c1/a.pdf" stays as it is, while "c10/a.pdf" becomes
    // "c1/c10/a.pdf".
    const QString prefix = context.companyId + u'/';
    const DocumentLocation location =
        DocumentLocation::create(given.bucket(), given.path().startsWith(prefix) ? given.path() : prefix + given.path());
    checkSession(client, session, context, generation);
    co_await authorize(client, session, location, QStringLiteral("insert"), context, generation);
    const StorageUpsert upsert = options.upsert ? StorageUpsert::replace : StorageUpsert::keep;
    co_await client.storage()
        .from(location.bucket())
        .upload(location.path(), std::move(bytes), options.contentType, upsert, options.cacheControlSeconds);
    // Registration is a separate request, so the session is confirmed again before the stored file
    // is registered for this company.
    checkSession(client, session, context, generation);
    Json registration = Json::object();
    registration["p_bucket"] = location.bucket().toStdString();
    registration["p_path"] = location.path().toStdString();
    registration["p_company_id"] = context.companyId.toStdString();
    const Json registered =
        co_await client.rpc(QStringLiteral("register_company_document_upload"), std::move(registration)).execute();
    checkSession(client, session, context, generation);
    if (!(registered.is_boolean() && registered.get<bool>()))
        throw StorageException(QStringLiteral("Document upload registration failed"), 403);
    if (context.mode == u"public_compat")
        co_return client.storage().from(location.bucket()).publicUrl(location.path()).toString();
    co_return location.toReference();
}

} // namespace

QCoro::Task<DocumentStorageContext> CompanyDocumentStorage::loadStorageContext()
{
    return loadContext(m_client, m_session);
}

QCoro::Task<QString> CompanyDocumentStorage::uploadDocument(QString bucket, QByteArray bytes, StorageFileOptions options,
    QString path)
{
    BackendClient& client = m_client;
    DocumentSession& session = m_session;
    const DocumentLocation given = DocumentLocation::create(bucket, path);
    const DocumentStorageContext context = co_await loadContext(client, session);
    const std::uint64_t generation = session.generation();
    // The exception is kept in a variable because C++ does not allow co_await inside a catch
    // handler, and the context has to be loaded again before deciding on a retry.
    std::optional<StorageException> refusal;
    try {
        // The bytes are copied here, not moved, since a refused first attempt leaves them needed
        // for the second.
        co_return co_await uploadWithContext(client, session, given, bytes, options, context, generation);
    } catch (const StorageException& error) {
        if (!isModeRefusal(error))
            throw;
        refusal = error;
    }
    // The company's storage mode may just have changed: ask again and, when it did, try once more.
    const DocumentStorageContext fresh = co_await loadContext(client, session);
    // Checked against the first context and its generation: a retry must not carry the document
    // into another account or company that became current meanwhile.
    checkSession(client, session, DocumentStorageContext{context.userId, context.companyId, context.mode}, generation);
    // With an unchanged mode a second attempt would meet the same conditions, so the caller gets
    // the first refusal. Otherwise the upload runs once more, and a failure then goes straight to
    // the caller.
    if (fresh.mode == context.mode)
        throw *refusal;
    co_return co_await uploadWithContext(client, session, given, std::move(bytes), options, fresh, generation);
}

QCoro::Task<QByteArray> CompanyDocumentStorage::downloadDocument(QString reference)
{
    BackendClient& client = m_client;
    DocumentSession& session = m_session;
    const DocumentLocation location = resolveLocation(reference);
    const AuthorizedAccess access = co_await authorizeAccess(client, session, location, QStringLiteral("read"));
    QByteArray bytes = co_await client.storage().from(location.bucket()).download(location.path());
    checkSession(client, session, access.context, access.generation);
    // An empty body is treated as a failed download, so a caller never receives zero bytes as a
    // document.
    if (bytes.isEmpty())
        throw FormatError(QStringLiteral("Document is empty"));
    co_return bytes;
}

QCoro::Task<void> CompanyDocumentStorage::deleteDocument(QString reference)
{
    BackendClient& client = m_client;
    DocumentSession& session = m_session;
    const DocumentLocation location = resolveLocation(reference);
    const AuthorizedAccess access = co_await authorizeAccess(client, session, location, QStringLiteral("delete"));
    QStringList paths(location.path());
    co_await client.storage().from(location.bucket()).remove(std::move(paths));
    checkSession(client, session, access.context, access.generation);
}

QCoro::Task<QUrl> CompanyDocumentStorage::createSignedUrl(QString reference)
{
    BackendClient& client = m_client;
    DocumentSession& session = m_session;
    const DocumentLocation location = resolveLocation(reference);
    const AuthorizedAccess access = co_await authorizeAccess(client, session, location, QStringLiteral("read"));
    const QUrl url = co_await client.storage().from(location.bucket()).createSignedUrl(location.path(), 300);
    checkSession(client, session, access.context, access.generation);
    co_return signedDocumentUrl(location, url, client.endpoint("/"));
}

QUrl signedDocumentUrl(const DocumentLocation& location, const QUrl& signedUrl, const QUrl& storageBase)
{
    // The token must run up to &, # or the end of the URL. "?token=ab.c-1&x=2" yields "ab.c-1",
    // while "?token=ab%20c" does not match at all, so no shortened token is taken.
    static const QRegularExpression token(QStringLiteral("[?&]token=([A-Za-z0-9_.-]+)(?:[&#]|$)"));
    const QRegularExpressionMatch match = token.match(signedUrl.toString(QUrl::FullyEncoded));
    if (!match.hasMatch())
        throw FormatError(QStringLiteral("Document signing failed"));
    // Built from the location, never from the answer's path: the answer only lends its token.
    const QString path = QStringLiteral("/storage/v1/object/sign/")
        + QString::fromLatin1(encodedStoragePathSegment(location.bucket())) + u'/' + location.encodedPath();
    // Scheme, host and port come from the storage base; path, query and fragment are replaced.
    QUrl out = storageBase;
    // The path is already percent-encoded, so it needs StrictMode: the default mode would encode
    // the percent sign again and turn %20 into %2520.
    out.setPath(path, QUrl::StrictMode);
    out.setQuery(QStringLiteral("token=") + match.captured(1), QUrl::StrictMode);
    out.setFragment(QString());
    return out;
}

// Returns the path of a local file with the document. Authorization comes before the cache lookup,
// so a cached copy is handed out only after the backend has agreed to this read.
QCoro::Task<QString> CompanyDocumentStorage::openDocumentFile(QString reference, QString kind)
{
    BackendClient& client = m_client;
    DocumentSession& session = m_session;
    // The cache is the application's, as the session is.
    DocumentCache* const cache = m_cache;
    const DocumentLocation location = resolveLocation(reference);
    const AuthorizedAccess access = co_await authorizeAccess(client, session, location, QStringLiteral("read"));
    const DocumentStorageContext& context = access.context;
    const std::uint64_t generation = access.generation;
    if (!cache)
        throw StateError(QStringLiteral("Document cache unavailable"));
    const std::optional<QString> cached = cache->findDocumentCache(reference, kind);
    checkSession(client, session, context, generation);
    // A cached file of zero bytes counts as absent and is downloaded again.
    if (cached && QFileInfo(*cached).size() >= 1)
        co_return *cached;
    QByteArray bytes = co_await client.storage().from(location.bucket()).download(location.path());
    checkSession(client, session, context, generation);
    if (bytes.isEmpty())
        throw FormatError(QStringLiteral("Document is empty"));
    // The generation goes along so that the cache can refuse or remove the file if the session
    // changes during the write.
    const QString file = cache->writeDocumentCache(reference, bytes, generation, kind);
    checkSession(client, session, context, generation);
    co_return file;
}

QCoro::Task<BackendResponse> fetchDocumentResponse(CompanyDocumentStorage& storage, QString url)
{
    BackendResponse response;
    // Failures leave as exceptions, so the fixed status 200 below is reached only with a non-empty
    // body.
    response.body = co_await storage.downloadDocument(url);
    response.statusCode = 200;
    response.url = QUrl(url);
    co_return response;
}

// Accepts https with any host; plain http passes only when the backend itself uses http on the
// same loopback host and port.
bool isOpenableSignedUrl(const QUrl& url, const QUrl& backendUrl)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http" || backendUrl.scheme() != u"http")
        return false;
    // A host name does not parse as an address and is not loopback here, hence the separate test
    // for "localhost". The default of 80 makes a URL without a port equal to one with :80.
    const QHostAddress host(url.host());
    return url.host() == backendUrl.host() && url.port(80) == backendUrl.port(80)
        && (host.isLoopback() || url.host() == u"localhost");
}

} // namespace quorvane

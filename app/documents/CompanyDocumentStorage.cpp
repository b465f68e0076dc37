#include "documents/api/CompanyDocumentStorage.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/StorageClient.h"
#include "core/runtime/AppErrors.h"

#include <QHostAddress>

namespace quorvane {

namespace {

QString storageOrigin(BackendClient& client)
{
    return client.endpoint("/").toString();
}

} // namespace

CompanyDocumentStorage::CompanyDocumentStorage(BackendClient& client, DocumentSession& session, QString userId,
    QString companyId)
    : m_client(client), m_session(session), m_userId(std::move(userId)), m_companyId(std::move(companyId))
{
}

DocumentLocation CompanyDocumentStorage::resolve(const QString& reference) const
{
    return parseDocumentReference(reference, storageOrigin(m_client));
}

void CompanyDocumentStorage::checkSession(std::uint64_t generation) const
{
    if (m_companyId.isEmpty() || m_session.generation() != generation || !m_session.isCurrent(m_userId, m_companyId))
        throw DocumentStorageSessionChanged();
}

QCoro::Task<void> CompanyDocumentStorage::authorize(DocumentLocation location, QString operation,
    std::uint64_t generation)
{
    // The recovery bucket is read through its own procedure elsewhere; nothing here writes it.
    if (location.bucket() == u"driver_recovery_documents")
        throw StorageException(QStringLiteral("Document access denied"), 403);
    Json arguments = Json::object();
    arguments["p_bucket"] = location.bucket().toStdString();
    arguments["p_path"] = location.path().toStdString();
    arguments["p_operation"] = operation.toStdString();
    arguments["p_company_id"] = m_companyId.toStdString();
    const Json answer = co_await m_client.rpc(QStringLiteral("authorize_company_document"), std::move(arguments)).execute();
    checkSession(generation);
    if (!(answer.is_boolean() && answer.get<bool>()))
        throw StorageException(QStringLiteral("Document access denied"), 403);
}

QCoro::Task<QString> CompanyDocumentStorage::uploadDocument(QString bucket, QByteArray bytes, StorageFileOptions options,
    QString path)
{
    DocumentLocation::create(bucket, path);
    const std::uint64_t generation = m_session.generation();
    checkSession(generation);
    const QString prefix = m_companyId + u'/';
    const DocumentLocation location = DocumentLocation::create(bucket, path.startsWith(prefix) ? path : prefix + path);
    co_await authorize(location, QStringLiteral("insert"), generation);
    co_await m_client.storage()
        .from(location.bucket())
        .upload(location.path(), std::move(bytes), options.contentType,
            options.upsert ? StorageUpsert::replace : StorageUpsert::keep, options.cacheControlSeconds);
    checkSession(generation);
    Json registration = Json::object();
    registration["p_bucket"] = location.bucket().toStdString();
    registration["p_path"] = location.path().toStdString();
    registration["p_company_id"] = m_companyId.toStdString();
    const Json registered =
        co_await m_client.rpc(QStringLiteral("register_company_document_upload"), std::move(registration)).execute();
    checkSession(generation);
    if (!(registered.is_boolean() && registered.get<bool>()))
        throw StorageException(QStringLiteral("Document upload registration failed"), 403);
    co_return location.toReference();
}

QCoro::Task<QByteArray> CompanyDocumentStorage::downloadDocument(QString reference)
{
    const DocumentLocation location = resolve(reference);
    const std::uint64_t generation = m_session.generation();
    checkSession(generation);
    co_await authorize(location, QStringLiteral("read"), generation);
    QByteArray bytes = co_await m_client.storage().from(location.bucket()).download(location.path());
    checkSession(generation);
    if (bytes.isEmpty())
        throw FormatError(QStringLiteral("Document is empty"));
    co_return bytes;
}

QCoro::Task<void> CompanyDocumentStorage::deleteDocument(QString reference)
{
    const DocumentLocation location = resolve(reference);
    const std::uint64_t generation = m_session.generation();
    checkSession(generation);
    co_await authorize(location, QStringLiteral("delete"), generation);
    QStringList paths(location.path());
    co_await m_client.storage().from(location.bucket()).remove(std::move(paths));
    checkSession(generation);
}

QCoro::Task<QUrl> CompanyDocumentStorage::createSignedUrl(QString reference)
{
    const DocumentLocation location = resolve(reference);
    const std::uint64_t generation = m_session.generation();
    checkSession(generation);
    co_await authorize(location, QStringLiteral("read"), generation);
    QUrl url = co_await m_client.storage().from(location.bucket()).createSignedUrl(location.path(), 300);
    checkSession(generation);
    co_return url;
}

bool isOpenableSignedUrl(const QUrl& url, const QUrl& backendUrl)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http" || backendUrl.scheme() != u"http")
        return false;
    const QHostAddress host(url.host());
    return url.host() == backendUrl.host() && url.port(80) == backendUrl.port(80)
        && (host.isLoopback() || url.host() == u"localhost");
}

} // namespace quorvane

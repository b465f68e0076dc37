/*
 * Turns each bucket operation into one HTTP request under /storage/v1, and its answer into a
 * result or, when refused, a StorageException. The helpers percent-encode bucket and path,
 * sendWithSession() carries the request, and the status is checked before the body is used.
 * publicUrl() stops once the address is built and sends nothing.
 */
#include "core/backend/StorageClient.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"

namespace quorvane {

namespace {

// Encoding segment by segment keeps the slashes as separators. Empty segments vanish, so "a//b c"
// becomes "/a/b%20c" and an empty path adds nothing.
QByteArray encodedSegments(const QString& path)
{
    QByteArray encoded;
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        encoded += '/' + encodedStoragePathSegment(segment);
    return encoded;
}

void throwUnlessSuccess(const BackendResponse& response)
{
    // Redirects count as failures too: 299 passes, 304 throws.
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw StorageException::fromResponse(response.statusCode, response.reasonPhrase, response.body);
}

Json parseAnswer(const BackendResponse& response)
{
    // An empty body becomes null, which remove() and list() turn into an empty array, while
    // upload() falls back to a key of its own.
    if (response.body.trimmed().isEmpty())
        return Json();
    // With exceptions off, bad JSON comes back as a discarded value, so the caller gets a
    // StorageException with the status rather than a parser error.
    Json parsed = Json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        throw StorageException(QStringLiteral("The storage answered with a body that is not JSON"),
            response.statusCode);
    return parsed;
}

} // namespace

QByteArray encodedStoragePathSegment(const QString& segment)
{
    // The slash is not among the characters kept, so "a/b#1" becomes "a%2Fb%231" and stays one
    // segment.
    return QUrl::toPercentEncoding(segment, QByteArrayLiteral("!$&'()*+,;=:@"));
}

StorageBucket::StorageBucket(BackendClient& backend, QString bucket)
    : m_backend(backend)
    , m_bucket(std::move(bucket))
{
}

QByteArray StorageBucket::objectPath(const char* prefix, const QString& path) const
{
    // The prefix is empty or brings its own leading slash: "/sign", bucket "docs" and path "a.pdf"
    // give "/storage/v1/object/sign/docs/a.pdf".
    return QByteArray("/storage/v1/object") + prefix + '/' + QUrl::toPercentEncoding(m_bucket)
        + encodedSegments(path);
}

QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray data, QString contentType,
    StorageUpsert upsert, int cacheControlSeconds)
{
    // The bucket object may be a temporary that is gone once this frame resumes.
    const QString bucket = m_bucket;
    BackendRequest request;
    request.method = "POST";
    request.url = m_backend.endpoint(objectPath("", path));
    request.setHeader("Content-Type", contentType.toUtf8());
    request.setHeader("cache-control", "max-age=" + QByteArray::number(cacheControlSeconds));
    request.setHeader("x-upsert", upsert == StorageUpsert::replace ? "true" : "false");
    request.body = std::move(data);
    const BackendResponse response = co_await m_backend.sendWithSession(std::move(request));
    throwUnlessSuccess(response);
    const Json answer = parseAnswer(response);
    // Without a text under "Key", the key is built from the arguments, with the path unencoded.
    if (answer.is_object() && answer.contains("Key") && answer["Key"].is_string())
        co_return answer["Key"].get<QString>();
    co_return bucket + QLatin1Char('/') + path;
}

QCoro::Task<QByteArray> StorageBucket::download(QString path) const
{
    BackendRequest request;
    request.method = "GET";
    request.url = m_backend.endpoint(objectPath("", path));
    const BackendResponse response = co_await m_backend.sendWithSession(std::move(request));
    throwUnlessSuccess(response);
    co_return response.body;
}

QCoro::Task<Json> StorageBucket::remove(QStringList paths)
{
    BackendRequest request;
    request.method = "DELETE";
    // The address ends at the bucket; the paths travel in the JSON body and so are not
    // percent-encoded.
    request.url = m_backend.endpoint(objectPath("", QString()));
    request.setHeader("Content-Type", "application/json");
    Json body = Json::object();
    body["prefixes"] = paths;
    request.body = dumpJson(body);
    const BackendResponse response = co_await m_backend.sendWithSession(std::move(request));
    throwUnlessSuccess(response);
    Json answer = parseAnswer(response);
    co_return answer.is_null() ? Json::array() : answer;
}

QCoro::Task<Json> StorageBucket::list(QString prefix, StorageListOptions options) const
{
    BackendRequest request;
    request.method = "POST";
    request.url = m_backend.endpoint("/storage/v1/object/list/" + QUrl::toPercentEncoding(m_bucket));
    request.setHeader("Content-Type", "application/json");
    Json body = Json::object();
    body["prefix"] = prefix;
    body["limit"] = options.limit;
    body["offset"] = options.offset;
    // The JSON library reads pairs that start with a string as an object, by default {"column":
    // "name", "order": "asc"} here.
    body["sortBy"] = {{"column", options.sortColumn.toStdString()},
        {"order", options.ascending ? "asc" : "desc"}};
    if (!options.search.isEmpty())
        body["search"] = options.search;
    request.body = dumpJson(body);
    const BackendResponse response = co_await m_backend.sendWithSession(std::move(request));
    throwUnlessSuccess(response);
    Json answer = parseAnswer(response);
    co_return answer.is_null() ? Json::array() : answer;
}

QCoro::Task<QUrl> StorageBucket::createSignedUrl(QString path, int expiresInSeconds) const
{
    // Taken before the co_await because the last line needs the backend when this bucket object
    // may already be gone.
    BackendClient& backend = m_backend;
    BackendRequest request;
    request.method = "POST";
    request.url = m_backend.endpoint(objectPath("/sign", path));
    request.setHeader("Content-Type", "application/json");
    Json body = Json::object();
    body["expiresIn"] = expiresInSeconds;
    request.body = dumpJson(body);
    const BackendResponse response = co_await m_backend.sendWithSession(std::move(request));
    throwUnlessSuccess(response);
    const Json answer = parseAnswer(response);
    // For an answer that is no object this is only a placeholder; the test below checks
    // is_object() first, so it is never dereferenced.
    const auto signedUrl = answer.is_object() ? answer.find("signedURL") : answer.end();
    if (!answer.is_object() || signedUrl == answer.end() || !signedUrl->is_string())
        throw StorageException(QStringLiteral("The storage answered without a signed URL"),
            response.statusCode);
    // The answer is relative to the storage root.
    co_return backend.endpoint("/storage/v1" + QByteArray::fromStdString(signedUrl->get<std::string>()));
}

QUrl StorageBucket::publicUrl(const QString& path) const
{
    // No request means no check: a missing object gets an address too.
    return m_backend.endpoint(objectPath("/public", path));
}

} // namespace quorvane

#include "core/backend/BackendClient.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/StorageClient.h"
#include "core/runtime/Clock.h"

#include <QPointer>

namespace quorvane {

BackendClient::BackendClient(BackendConfig config, std::shared_ptr<BackendHttpClient> http, Clock& clock,
    BackendClientOptions options, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_http(std::move(http))
    , m_clock(&clock)
    , m_auth(new AuthClient(*this, options.sessionStorage, options.pkceStorage,
          options.autoRefreshToken, this))
    , m_storage(std::make_unique<StorageClient>(*this))
    , m_functions(std::make_unique<FunctionsClient>(*this))
    , m_realtime(new RealtimeClient(m_config, *m_clock, this))
{
}

BackendClient::~BackendClient()
{
    // While every part of the client still exists: what awaits a request resumes now with the
    // aborted error, not later, when a reply on a chain that outlives the client arrives.
    m_inFlight.close();
}

void BackendClient::abortRequestsOf(const QString& userId)
{
    const auto found = m_sessionRequests.find(userId);
    if (found == m_sessionRequests.end())
        return;
    // Kept until the aborted requests have ended: they may send again for the same user.
    const std::unique_ptr<AbortGroup> group = std::move(found->second);
    m_sessionRequests.erase(found);
    group->abortAll();
}

QUrl BackendClient::endpoint(QByteArrayView encodedPath, QByteArrayView encodedQuery) const
{
    QByteArray text = m_config.url.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (text.endsWith('/'))
        text.chop(1);
    text += encodedPath;
    if (!encodedQuery.isEmpty())
        text += '?' + encodedQuery.toByteArray();
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

namespace {

// A reply that arrives on a chain outliving the client (the same turn as the client's end, or a
// transport shared by several clients) must not resume its awaiter into the destroyed client.
void throwIfClientEnded(const QPointer<BackendClient>& client, const QUrl& url)
{
    if (!client)
        throw HttpClientException(HttpClientException::Kind::Aborted, QString::fromLatin1(kRequestAbortedMessage), url);
}

} // namespace

QCoro::Task<BackendResponse> BackendClient::sendWithSession(BackendRequest request)
{
    const QPointer<BackendClient> self(this);
    bool sessionBearer = false;
    if (!hasHeader(request.headers, "Authorization")) {
        const QString token = co_await m_auth->accessTokenForRequest();
        throwIfClientEnded(self, request.url);
        request.setHeader("Authorization", "Bearer " + token.toUtf8());
        sessionBearer = true;
    } else if (const std::optional<AuthSession>& session = m_auth->currentSession()) {
        // A request that carries the session's own bearer ends with the session as well.
        sessionBearer = headerValue(request.headers, "Authorization") == "Bearer " + session->accessToken.toUtf8();
    }
    if (sessionBearer) {
        if (const auto user = m_auth->currentUser()) {
            auto& group = m_sessionRequests[user->id];
            if (!group)
                group = std::make_unique<AbortGroup>();
            request.abortTrigger = group->join(std::move(request.abortTrigger));
        }
    }
    BackendResponse response = co_await send(std::move(request));
    co_return response;
}

QCoro::Task<BackendResponse> BackendClient::send(BackendRequest request)
{
    const QPointer<BackendClient> self(this);
    const QUrl url = request.url;
    request.setHeader("apikey", m_config.anonKey.toUtf8());
    request.abortTrigger = m_inFlight.join(std::move(request.abortTrigger));
    // Named before its wait: the chain's task outlives this statement.
    QCoro::Task<BackendResponse> sending = m_http->send(std::move(request));
    BackendResponse response = co_await std::move(sending);
    throwIfClientEnded(self, url);
    co_return response;
}

} // namespace quorvane

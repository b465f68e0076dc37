/*
 * Sends one HTTP request through Qt's network manager and returns the whole answer, as a coroutine
 * that waits once, until the reply finishes. The handlers for TLS errors, abort and body size
 * raise nothing themselves: they set a flag or abort the reply, and the code after the wait turns
 * the outcome into an exception. ExchangeReply owns the reply and the connections to it, because
 * some handlers write to variables in the coroutine's frame. An answer with an HTTP status is
 * returned as a response, whatever the status.
 */
#include "core/backend/NetworkHttpClient.h"

#include "core/backend/BackendErrors.h"
#include "core/backend/ThreadNetworkManager.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>

#include <coroutine>

namespace quorvane {

namespace {

// One exchange's reply and the connections this client made to it. They all go before the reply
// is released, so that a reply which is aborted, or which signals again after it finished, never
// reaches a coroutine frame that is gone; Qt's own connections stay, so the connection returns to
// the pool.
class ExchangeReply {
public:
    // Takes over the reply, which must not be null: the destructor uses it without a check.
    explicit ExchangeReply(QNetworkReply* reply) : m_reply(reply) {}
    // A copy would abort and release the same reply twice.
    ExchangeReply(const ExchangeReply&) = delete;
    ExchangeReply& operator=(const ExchangeReply&) = delete;
    ~ExchangeReply()
    {
        // Must come before abort(), which emits finished and could otherwise resume a coroutine
        // whose frame is being destroyed.
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
        if (m_reply->isRunning())
            m_reply->abort();
        // Not a plain delete: the coroutine is resumed from the reply's own finished signal, so
        // this can run while the reply is still emitting.
        m_reply->deleteLater();
    }

    QNetworkReply* get() const { return m_reply; }
    QNetworkReply* operator->() const { return m_reply; }
    void keep(QMetaObject::Connection connection) { m_connections.append(std::move(connection)); }

    // Resumes the awaiting coroutine once, when the reply finishes.
    struct Finished {
        ExchangeReply& exchange;
        // A reply that has already finished will not signal again, so suspending for it would
        // never end.
        bool await_ready() const noexcept { return exchange.m_reply->isFinished(); }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            exchange.keep(QObject::connect(exchange.m_reply, &QNetworkReply::finished, exchange.m_reply,
                [waiting] { waiting.resume(); }, Qt::SingleShotConnection));
        }
        void await_resume() const noexcept {}
    };

private:
    QNetworkReply* m_reply;
    QList<QMetaObject::Connection> m_connections;
};

// Picks Socket or General for the exception that send() throws; an error not listed here, such as
// a protocol error, becomes General.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

bool isCertificateError(QSslError::SslError error)
{
    return error != QSslError::NoError;
}

} // namespace

NetworkHttpClient::NetworkHttpClient(NetworkHttpClientOptions options)
    : m_options(std::move(options))
{
    // The manager belongs to the thread that builds the client, so send() must then run on that
    // thread.
    if (!m_options.threadManager)
        m_manager = std::make_unique<QNetworkAccessManager>();
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the full type to delete it.
NetworkHttpClient::~NetworkHttpClient() = default;

QCoro::Task<BackendResponse> NetworkHttpClient::send(BackendRequest request)
{
    // An already fired trigger stops the request before a reply exists. The shared pointer also
    // keeps the trigger alive across the wait.
    const std::shared_ptr<AbortTrigger> trigger = request.abortTrigger;
    if (trigger && trigger->isFired())
        throw HttpClientException(
            HttpClientException::Kind::Aborted, QString::fromLatin1(kRequestAbortedMessage), request.url);

    QNetworkRequest networkRequest(request.url);
    // Per request, not per manager: a shared manager serves clients with either policy.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        m_options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(m_options.followRedirects ? 5 : 0);
    if (m_options.trustedRoots) {
        // Starting from the defaults changes the roots alone and leaves the other TLS settings as
        // they are.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Setting the roots also stops Qt from loading the system's roots on demand.
        tls.setCaCertificates(*m_options.trustedRoots);
        networkRequest.setSslConfiguration(tls);
    }
    // setRawHeader replaces an earlier value, so if a name occurs twice the last one is sent.
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    // The plain verbs go through their own calls: a custom verb makes Qt send a body (and its
    // length) even when there is none.
    const QByteArray method = request.method.toUpper();
    QNetworkAccessManager& manager = m_manager ? *m_manager : threadNetworkManager(m_options.trustedRoots);
    QNetworkReply* rawReply = nullptr;
    // A body given with HEAD is not sent. GET or DELETE with a body takes the last branch, which
    // can carry it.
    if (method == "HEAD")
        rawReply = manager.head(networkRequest);
    else if (method == "GET" && request.body.isEmpty())
        rawReply = manager.get(networkRequest);
    else if (method == "DELETE" && request.body.isEmpty())
        rawReply = manager.deleteResource(networkRequest);
    else
        rawReply = manager.sendCustomRequest(networkRequest, method, request.body);
    ExchangeReply reply(rawReply);

    bool certificateFailure = false;
    if (request.url.scheme() == QLatin1String("https")) {
        // Only records the reason. The errors are not ignored, so the handshake still fails and
        // the flag ends up in the TlsException.
        reply.keep(QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
            [&certificateFailure](const QList<QSslError>& errors) {
                certificateFailure = std::any_of(errors.begin(), errors.end(),
                    [](const QSslError& e) { return isCertificateError(e.error()); });
            }));
    }
    // The abort finishes the reply, which resumes the code below; the second isFired() check then
    // reports it as Aborted.
    if (trigger)
        reply.keep(QObject::connect(trigger.get(), &AbortTrigger::fired, reply.get(), &QNetworkReply::abort));
    bool tooLarge = false;
    if (const std::optional<qint64> limit = request.maxBodyBytes) {
        // The announced length or what came so far: a body over the limit is not read to its end.
        QNetworkReply* raw = reply.get();
        reply.keep(QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
            [raw, limit = *limit, &tooLarge](qint64 received, qint64 total) {
                // With a limit of 1000, an announced total of 5000 aborts at the first progress
                // signal. An unknown total arrives as -1, so then the received count decides: 1000
                // passes, 1001 aborts.
                if (!tooLarge && (received > limit || total > limit)) {
                    // Set before abort(), which can resume the coroutine inside the call; the
                    // check after the wait must already see it.
                    tooLarge = true;
                    raw->abort();
                }
            }));
    }

    ExchangeReply::Finished finished{reply};
    co_await std::move(finished);

    if (trigger && trigger->isFired())
        throw HttpClientException(
            HttpClientException::Kind::Aborted, QString::fromLatin1(kRequestAbortedMessage), request.url);
    if (tooLarge)
        throw HttpClientException(HttpClientException::Kind::General,
            QStringLiteral("The answer is larger than %1 bytes").arg(*request.maxBodyBytes), request.url);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer arrived. The reply's error alone would not tell, since Qt
    // also sets it for statuses such as 404.
    if (!status.isValid()) {
        const QNetworkReply::NetworkError error = reply->error();
        const QString text = reply->errorString();
        if (error == QNetworkReply::SslHandshakeFailedError)
            throw TlsException(text, certificateFailure);
        throw HttpClientException(isConnectionFailure(error) ? HttpClientException::Kind::Socket
                                                              : HttpClientException::Kind::General,
            text, request.url);
    }

    BackendResponse response;
    response.statusCode = status.toInt();
    response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    const auto pairs = reply->rawHeaderPairs();
    response.headers.reserve(pairs.size());
    for (const auto& pair : pairs)
        response.headers.append({pair.first, pair.second});
    response.body = reply->readAll();
    response.url = request.url;
    co_return response;
}

} // namespace quorvane

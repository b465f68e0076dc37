#include "core/backend/NetworkHttpClient.h"

#include "core/backend/BackendErrors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

#include <qcoro/qcoronetworkreply.h>

namespace quorvane {

namespace {

constexpr char kAbortedMessage[] = "Request aborted by `abortTrigger`";

// Drops every connection first: a reply that is aborted or left behind must never resume a
// coroutine frame that is already gone.
struct DeleteLater {
    void operator()(QNetworkReply* reply) const
    {
        reply->disconnect();
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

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

NetworkHttpClient::NetworkHttpClient()
    : m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkHttpClient::~NetworkHttpClient() = default;

QCoro::Task<BackendResponse> NetworkHttpClient::send(BackendRequest request)
{
    const std::shared_ptr<AbortTrigger> trigger = request.abortTrigger;
    if (trigger && trigger->isFired())
        throw HttpClientException(
            HttpClientException::Kind::Aborted, QString::fromLatin1(kAbortedMessage), request.url);

    QNetworkRequest networkRequest(request.url);
    networkRequest.setMaximumRedirectsAllowed(5);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply* rawReply = nullptr;
    if (request.method.compare("HEAD", Qt::CaseInsensitive) == 0)
        rawReply = m_manager->head(networkRequest);
    else
        rawReply = m_manager->sendCustomRequest(networkRequest, request.method.toUpper(), request.body);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(rawReply);

    bool certificateFailure = false;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
        [&certificateFailure](const QList<QSslError>& errors) {
            certificateFailure = std::any_of(errors.begin(), errors.end(),
                [](const QSslError& e) { return isCertificateError(e.error()); });
        });
    if (trigger)
        QObject::connect(trigger.get(), &AbortTrigger::fired, reply.get(), &QNetworkReply::abort);

    co_await reply.get();

    if (trigger && trigger->isFired())
        throw HttpClientException(
            HttpClientException::Kind::Aborted, QString::fromLatin1(kAbortedMessage), request.url);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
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

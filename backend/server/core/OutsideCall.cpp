#include "core/OutsideCall.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace quorvane::backend {

namespace {

OutsideAnswer exchangeOnce(const OutsideRequest &call)
{
    QNetworkAccessManager network;
    QNetworkRequest request(call.url);
    if (call.maxRedirects > 0) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(call.maxRedirects);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    if (call.silence)
        request.setTransferTimeout(int(call.silence->count()));
    for (const auto &[name, value] : call.headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = call.method == "GET"    ? network.get(request)
                           : call.method == "POST" ? network.post(request, call.body)
                                                   : network.sendCustomRequest(request, call.method, call.body);
    OutsideAnswer answer;
    bool &redirectRefused = answer.redirectRefused;
    QEventLoop loop;
    const auto tooLarge = [&](qint64 bytes) {
        if (call.maxAnswerBytes > 0 && bytes > call.maxAnswerBytes && !answer.tooLarge) {
            answer.tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &target) {
        if (!isWebAddress(target) && !redirectRefused) {
            redirectRefused = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop,
                     [&] { tooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        answer.body += reply->readAll();
        tooLarge(answer.body.size());
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
        if (total > 0 && sent >= total)
            answer.requestSent = true;
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        answer.timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(call.deadline);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    if (reply->isOpen())
        answer.body += reply->readAll();
    if (!answer.tooLarge && !redirectRefused
        && (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError))
        answer.timedOut = true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!answer.timedOut && !answer.tooLarge && !redirectRefused && status.isValid()) {
        answer.status = status.toInt();
        if (call.maxAnswerBytes > 0 && answer.body.size() > call.maxAnswerBytes)
            answer.tooLarge = true;
        bool ok = false;
        const int retryAfter = reply->rawHeader("Retry-After").trimmed().toInt(&ok);
        if (ok && retryAfter >= 0)
            answer.retryAfterSeconds = retryAfter;
    } else {
        answer.body.clear();
    }
    if (reply->error() != QNetworkReply::NoError && !redirectRefused && !answer.timedOut && !answer.tooLarge)
        answer.failure = reply->errorString();
    delete reply;
    return answer;
}

OutsideAnswer exchangeWithRetries(const OutsideRequest &call)
{
    for (int attempt = 1;; ++attempt) {
        OutsideAnswer answer = exchangeOnce(call);
        answer.attempts = attempt;
        const bool retryable = answer.status != 0 && !answer.tooLarge
                               && (call.retryable ? call.retryable(answer.status) : isRetryableOutsideStatus(answer.status));
        if (!retryable || attempt > call.retries)
            return answer;
        // Twice as long before each further attempt, never longer than the service asks.
        std::chrono::milliseconds wait = call.retryWait * (1LL << std::min(attempt - 1, 10));
        if (answer.retryAfterSeconds)
            wait = std::min(wait, std::chrono::milliseconds(*answer.retryAfterSeconds * 1000LL));
        QThread::msleep(static_cast<unsigned long>(wait.count()));
    }
}

} // namespace

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool isRetryableOutsideStatus(int status)
{
    return status == 429 || status >= 500;
}

OutsideAnswer outsideCall(const OutsideRequest &request)
{
    if (!request.ownThread)
        return exchangeWithRetries(request);
    OutsideAnswer answer;
    std::unique_ptr<QThread> thread(QThread::create([&] { answer = exchangeWithRetries(request); }));
    thread->start();
    thread->wait();
    return answer;
}

} // namespace quorvane::backend

/*
 * Fetches release data over HTTP in coroutines bounded by time limits and a cancel token.
 * fetchFollowingUpdateRedirects() checks each address against the release host, sends the request
 * through UpdateHttpClient, waits for the response head and hands the reply to an UpdateResponse;
 * the caller then pulls the body with nextChunk() until it gets no value. Both wait through
 * ReplyWait, whose wake-ups carry no data: after a progress wake-up the loop looks at the reply
 * again. Closing the client aborts its outstanding replies, which surfaces in a waiting coroutine
 * as an UpdateTransportError.
 */
#include "core/shell/UpdateHttp.h"

#include "core/backend/ThreadNetworkManager.h"
#include "core/shell/ReleaseHost.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <coroutine>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;
constexpr qint64 kReadBuffer = 256 * 1024;

// Suspends until the reply reports progress (head, data, end, error), the abort signal fires or
// the time limit passes, whichever comes first. Resumes the coroutine from inside that event.
class ReplyWait {
public:
    enum class Reason { progress, timeout, aborted };

    ReplyWait(QNetworkReply* reply, UpdateCancelToken* abort, Clock& clock, Clock::Duration limit)
        : m_reply(reply), m_abort(abort), m_clock(clock), m_limit(limit)
    {
    }
    ~ReplyWait() { stop(); }
    // Moved only before it suspends (the coroutine machinery may move it into place).
    ReplyWait(ReplyWait&&) = default;
    ReplyWait& operator=(ReplyWait&&) = delete;

    bool await_ready()
    {
        // subscribe() calls its listener at once on a cancelled token, which would resume the
        // coroutine from within await_suspend(); a token cancelled beforehand is therefore
        // answered without suspending.
        if (m_abort && m_abort->isCancelled()) {
            m_reason = Reason::aborted;
            return true;
        }
        return false;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_waiting = true;
        auto progress = [this] { wake(Reason::progress); };
        m_connections[0] = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, progress);
        m_connections[1] = QObject::connect(m_reply, &QIODevice::readyRead, m_reply, progress);
        m_connections[2] = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, progress);
        // A deleted reply also counts as progress: a QPointer is cleared before destroyed is
        // emitted, so the resumed loop finds null and throws.
        m_connections[3] = QObject::connect(m_reply, &QObject::destroyed, m_reply, progress);
        m_timer = m_clock.startTimer(m_limit, [this] { wake(Reason::timeout); });
        if (m_abort)
            m_subscription = m_abort->subscribe([this] { wake(Reason::aborted); });
    }

    Reason await_resume() const { return m_reason; }

private:
    void wake(Reason reason)
    {
        if (!m_waiting)
            return;
        m_reason = reason;
        // Everything is unhooked before resuming, since the coroutine may destroy this object as
        // it runs on; no member may be touched after resume().
        stop();
        m_handle.resume();
    }

    void stop()
    {
        m_waiting = false;
        for (auto& connection : m_connections)
            QObject::disconnect(connection);
        m_timer.cancel();
        if (m_abort && m_subscription) {
            m_abort->unsubscribe(m_subscription);
            m_subscription = 0;
        }
    }

    QNetworkReply* m_reply;
    UpdateCancelToken* m_abort;
    Clock& m_clock;
    Clock::Duration m_limit;
    std::coroutine_handle<> m_handle;
    bool m_waiting = false;
    Reason m_reason = Reason::progress;
    QMetaObject::Connection m_connections[4];
    TimerHandle m_timer;
    int m_subscription = 0;
};

bool hasHead(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

[[noreturn]] void throwTransport(QNetworkReply* reply)
{
    throw UpdateTransportError(reply ? reply->errorString() : QStringLiteral("The connection was closed."));
}

[[noreturn]] void throwAborted()
{
    throw UpdateTransportError(QStringLiteral("The update request was aborted."));
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void dropReply(QNetworkReply* reply)
{
    if (!reply)
        return;
    // abort() emits finished, so the listeners are cut first and no waiting code is resumed from
    // here.
    reply->disconnect();
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

} // namespace

UpdateHttpClient::UpdateHttpClient() = default;

UpdateHttpClient::~UpdateHttpClient()
{
    close();
}

QNetworkReply* UpdateHttpClient::get(const QUrl& url, const UpdateHeaders& headers)
{
    if (m_closed)
        throw UpdateTransportError(QStringLiteral("The update client is closed."));
    QNetworkRequest request(url);
    // Redirects come back as plain responses, so that each target can be checked against the
    // release host before it is requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Setting this header by hand also keeps Qt from decompressing the body, so the bytes read are
    // those the server sent.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The system's roots: the release host is a public one.
    QNetworkReply* reply = threadNetworkManager(std::nullopt).get(request);
    reply->setReadBufferSize(kReadBuffer);
    m_replies.removeIf([](const QPointer<QNetworkReply>& kept) { return kept.isNull(); });
    m_replies.append(reply);
    return reply;
}

void UpdateHttpClient::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // The list is emptied and m_closed set before the aborts, because abort() emits finished and
    // may resume a coroutine that calls back into this client: get() then throws, and the list
    // being walked stays unchanged.
    for (const QPointer<QNetworkReply>& reply : std::exchange(m_replies, {})) {
        if (!reply)
            continue;
        if (!reply->isFinished())
            reply->abort();
        // Replies may still be inside their own signals: let the event loop delete them.
        reply->deleteLater();
    }
}

UpdateResponse::UpdateResponse(QNetworkReply* reply, std::shared_ptr<UpdateCancelToken> abort, Clock& clock)
    : m_reply(reply), m_abort(std::move(abort)), m_clock(clock)
{
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        m_contentLength = length.toLongLong();
    m_url = reply->url();
}

UpdateResponse::~UpdateResponse()
{
    discard();
}

QByteArray UpdateResponse::header(const QByteArray& name) const
{
    return m_reply ? m_reply->rawHeader(name) : QByteArray();
}

void UpdateResponse::discard()
{
    dropReply(m_reply);
    m_reply.clear();
}

// The response must outlive the returned task, which reads its members after a wait. gapLimit
// bounds one silence, not the whole body: each wait starts it anew.
QCoro::Task<std::optional<QByteArray>> UpdateResponse::nextChunk(Clock::Duration gapLimit)
{
    for (;;) {
        if (m_abort && m_abort->isCancelled())
            throwAborted();
        QNetworkReply* reply = m_reply;
        if (!reply)
            throwTransport(nullptr);
        // Buffered bytes go out before the end or an error is looked at, so a finished reply is
        // drained first: 150 KiB left over come as 64, 64 and 22 KiB.
        if (reply->bytesAvailable() > 0)
            co_return reply->read(std::min(reply->bytesAvailable(), kChunkBytes));
        if (reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError)
                throwTransport(reply);
            co_return std::nullopt;
        }
        const auto reason = co_await ReplyWait(reply, m_abort.get(), m_clock, gapLimit);
        if (reason == ReplyWait::Reason::aborted)
            throwAborted();
        if (reason == ReplyWait::Reason::timeout)
            throw TimeoutError(QStringLiteral("No data arrived in time."), gapLimit);
    }
}

// client, host and clock are held by reference across suspensions and must outlive the task.
QCoro::Task<std::unique_ptr<UpdateResponse>> fetchFollowingUpdateRedirects(
    UpdateHttpClient& client, const ReleaseHost& host, QUrl url, std::shared_ptr<UpdateCancelToken> abort,
    UpdateHeaders headers, Clock& clock, Clock::Duration headLimit)
{
    constexpr int maxRedirects = 3;
    for (int redirects = 0;; ++redirects) {
        if (!host.isAllowedReleaseUrl(url))
            throw FormatError(QStringLiteral("Untrusted update address."));
        if (abort && abort->isCancelled())
            throwAborted();
        QPointer<QNetworkReply> reply = client.get(url, headers);
        // The deadline is fixed per request, so a wake-up without a head does not extend it: with
        // a 10 s limit and a wake-up after 4 s, the next wait gets 6 s.
        const Instant deadline = clock.now().addMicros(std::chrono::duration_cast<std::chrono::microseconds>(headLimit).count());
        try {
            while (reply && !hasHead(reply)) {
                if (reply->isFinished())
                    throwTransport(reply);
                const auto reason = co_await ReplyWait(reply, abort.get(), clock, durationUntil(clock.now(), deadline));
                if (reason == ReplyWait::Reason::aborted)
                    throwAborted();
                if (reason == ReplyWait::Reason::timeout)
                    throw TimeoutError(QStringLiteral("No response arrived in time."), headLimit);
            }
            if (!reply)
                throwTransport(nullptr);
        } catch (...) {
            dropReply(reply);
            throw;
        }
        auto response = std::make_unique<UpdateResponse>(reply, abort, clock);
        if (!isRedirect(response->status()))
            co_return response;
        // Copied before discard(), after which header() returns an empty array.
        const QByteArray location = response->header("Location");
        response->discard();
        // redirects counts those already followed: at 0, 1 and 2 another is followed, at 3 it is
        // refused, so at most four requests are sent.
        if (location.isEmpty() || redirects >= maxRedirects)
            throw FormatError(QStringLiteral("Invalid update redirect."));
        // A relative Location is resolved against the current address, and the check at the top of
        // the loop then applies to the result.
        url = url.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    }
}

} // namespace quorvane

/*
 * Builds the chain that carries a backend request and implements its layers. A request gets the
 * build header, passes the monitor and is then routed: idempotent methods go through the retry
 * layer, others straight to the deadline layer, which calls the base client. Since the retry layer
 * sits above the deadline layer, each attempt has a time limit of its own, and the monitor, above
 * both, sees only the final outcome. Cancellation travels in the request's abort trigger, which
 * the deadline layer replaces with one that its timer can fire as well.
 */
#include "core/backend/BackendHttpChain.h"

#include "core/backend/AbortablePause.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/NetworkHttpClient.h"

#include <QScopeGuard>
#include <QObject>
#include <QUrlQuery>

#include <coroutine>

namespace quorvane {

namespace {
// A sign-in is a write the user waits on: a backend that takes the connection and never answers
// must not keep the sign-in page busy for ever. The failure is a time-out, which the sign-in
// reports as the service being unavailable.
constexpr std::chrono::milliseconds kSignInDeadline{15000};

// POST ".../auth/v1/token" with grant_type "password".
bool isPasswordSignInRequest(const BackendRequest& request)
{
    return request.method.toUpper() == "POST" && request.url.path().endsWith(QLatin1String("/auth/v1/token"))
        && QUrlQuery(request.url).queryItemValue(QStringLiteral("grant_type")) == QLatin1String("password");
}
} // namespace

// Runs one exchange under a time limit by giving the client a trigger that either the caller or
// the timer can fire. The client and the clock are held by reference across the suspension, so
// both must outlive the task.
QCoro::Task<BackendResponse> withBackendDeadline(BackendHttpClient& client, BackendRequest request,
    std::chrono::milliseconds deadline, Clock& clock)
{
    // Shared with the timer's slot, which may outlive a frame that ended by an exception.
    struct State {
        // The client reports the same aborted error whoever fired the trigger; this flag is what
        // tells the deadline from the caller.
        bool timedOut = false;
    };
    auto state = std::make_shared<State>();
    auto trigger = std::make_shared<AbortTrigger>();

    QMetaObject::Connection callerAbort;
    if (request.abortTrigger) {
        // An earlier firing sends no further signal, so connecting alone would miss it.
        if (request.abortTrigger->isFired())
            trigger->fire();
        else
            callerAbort = QObject::connect(request.abortTrigger.get(), &AbortTrigger::fired,
                trigger.get(), &AbortTrigger::fire);
    }
    // Whatever way the exchange ends, the timer stops and the connection is let go.
    TimerHandle timer;
    // Declared after the timer, connection and trigger it refers to, so it runs before they are
    // destroyed.
    auto release = qScopeGuard([&] {
        timer.cancel();
        QObject::disconnect(callerAbort);
        trigger->fire();
    });

    // Copied now because the request is moved away below.
    const QUrl url = request.url;
    // The caller's trigger is held for the whole exchange: it may have no other owner.
    const std::shared_ptr<AbortTrigger> callerTrigger = request.abortTrigger;
    BackendRequest copy = std::move(request);
    copy.abortTrigger = trigger;
    timer = clock.startTimer(deadline, [state, trigger] {
        // Must precede fire(), which may resume the waiting coroutine inside the call, and that
        // code reads the flag.
        state->timedOut = true;
        trigger->fire();
    });

    bool abortedByDeadline = false;
    try {
        BackendResponse response = co_await client.send(std::move(copy));
        // An answer that still arrives after the timer has fired counts as a time-out and is
        // dropped.
        if (state->timedOut)
            abortedByDeadline = true;
        else {
            if (response.url.isEmpty())
                response.url = url;
            co_return response;
        }
    } catch (const HttpClientException& error) {
        // An abort before the deadline is the caller's and passes through unchanged, as do socket
        // and general failures even when the timer has fired.
        if (error.kind() != HttpClientException::Kind::Aborted || !state->timedOut)
            throw;
        abortedByDeadline = true;
    }
    Q_ASSERT(abortedByDeadline);
    throw TimeoutException(QString::fromLatin1(kDeadlineExceededMessage), deadline);
}

ClientBuildHeaderClient::ClientBuildHeaderClient(
    std::shared_ptr<BackendHttpClient> next, QByteArray tag)
    : m_next(std::move(next))
    , m_tag(std::move(tag))
{
}

QCoro::Task<BackendResponse> ClientBuildHeaderClient::send(BackendRequest request)
{
    // Replaces a value the caller may have set for this header.
    request.setHeader(kClientBuildHeader, m_tag);
    return m_next->send(std::move(request));
}

BackendRequestMonitor::BackendRequestMonitor(
    std::shared_ptr<BackendHttpClient> next, ConnectionReporter* reporter)
    : m_next(std::move(next))
    , m_reporter(reporter)
{
}

QCoro::Task<BackendResponse> BackendRequestMonitor::send(BackendRequest request)
{
    BackendResponse response;
    try {
        response = co_await m_next->send(std::move(request));
    } catch (...) {
        if (m_reporter)
            m_reporter->recordTransportFailure();
        throw;
    }
    // Reporting takes place outside the try block, so an exception from the reporter is not taken
    // for a transport failure. A 503 is recorded as a failure, a 404 as a response.
    if (m_reporter) {
        if (isRetryableHttpStatus(response.statusCode))
            m_reporter->recordTransportFailure();
        else
            m_reporter->recordResponse(response.statusCode);
    }
    co_return response;
}

RetryRoutingClient::RetryRoutingClient(
    std::shared_ptr<BackendHttpClient> deadlineLayer, std::shared_ptr<BackendHttpClient> retryLayer)
    : m_deadlineLayer(std::move(deadlineLayer))
    , m_retryLayer(std::move(retryLayer))
{
}

QCoro::Task<BackendResponse> RetryRoutingClient::send(BackendRequest request)
{
    // This choice is what keeps writes from being repeated: the retry layer repeats after a thrown
    // failure without looking at the method.
    if (isIdempotentHttpMethod(request.method))
        return m_retryLayer->send(std::move(request));
    return m_deadlineLayer->send(std::move(request));
}

BackendRetryClient::BackendRetryClient(std::shared_ptr<BackendHttpClient> deadlineLayer,
    QList<std::chrono::milliseconds> delays, Clock& clock)
    : m_next(std::move(deadlineLayer))
    , m_delays(std::move(delays))
    , m_clock(clock)
{
}

// Judges answers only, not thrown failures. A GET answered with 503 is repeated unless the
// deadline layer marked it as resource exhaustion; a 404 is returned at once.
bool BackendRetryClient::shouldRetryResponse(
    const BackendRequest& request, const BackendResponse& response)
{
    return isIdempotentHttpMethod(request.method) && !response.resourceExhausted
        && isRetryableHttpStatus(response.statusCode);
}

QCoro::Task<BackendResponse> BackendRetryClient::send(BackendRequest request)
{
    // The request (body included) is kept whole so that it can be sent again.
    for (qsizetype retry = 0;; ++retry) {
        // With two delays there are three attempts: retry 0 and 1 are followed by m_delays[0] and
        // m_delays[1], and retry 2 is the last. An empty list means a single attempt. The test
        // also keeps the index below within the list.
        const bool lastAttempt = retry >= m_delays.size();
        try {
            BackendResponse response = co_await m_next->send(request);
            if (lastAttempt || !shouldRetryResponse(request, response))
                co_return response;
        } catch (const HttpClientException& error) {
            // Cancelled by its owner: never repeated.
            if (lastAttempt || error.kind() == HttpClientException::Kind::Aborted)
                throw;
        } catch (...) {
            // A time-out of the deadline layer lands here, and the next attempt starts with a full
            // deadline. With a limit of 10 s and two delays of 1 s, a caller may wait about 32 s.
            if (lastAttempt)
                throw;
        }
        // The pause stands after the handlers because a coroutine cannot co_await inside a catch
        // block.
        AbortablePause pause{m_clock, m_delays[retry], request.abortTrigger};
        co_await pause;
        // Without this check, a request cancelled during the pause would be sent once more.
        if (request.abortTrigger && request.abortTrigger->isFired())
            throw HttpClientException(HttpClientException::Kind::Aborted,
                QString::fromLatin1(kRequestAbortedMessage), request.url);
    }
}

BackendDeadlineClient::BackendDeadlineClient(std::shared_ptr<BackendHttpClient> base,
    std::chrono::milliseconds readDeadline, std::chrono::milliseconds refreshDeadline,
    Clock& clock)
    : m_base(std::move(base))
    , m_readDeadline(readDeadline)
    , m_refreshDeadline(refreshDeadline)
    , m_clock(clock)
{
}

QCoro::Task<BackendResponse> BackendDeadlineClient::send(BackendRequest request)
{
    if (isIdempotentHttpMethod(request.method) || isBoundedReadProcedureCall(request)) {
        // Worked out before the request is moved into the call below.
        const bool restInterface = request.url.path().startsWith(QLatin1String("/rest/v1/"));
        BackendResponse response =
            co_await withBackendDeadline(*m_base, std::move(request), m_readDeadline, m_clock);
        // The body is parsed only for statuses that would otherwise be repeated. The flag must be
        // set in this layer, since the retry layer reads it from the answer.
        if (restInterface && isRetryableHttpStatus(response.statusCode))
            response.resourceExhausted = bodyHasResourceExhaustionCode(response.body);
        co_return response;
    }
    // A refresh is a POST, so it arrives here without passing the retry layer and is sent once,
    // under its own limit.
    if (isTokenRefreshRequest(request)) {
        BackendResponse response =
            co_await withBackendDeadline(*m_base, std::move(request), m_refreshDeadline, m_clock);
        co_return response;
    }
    // This limit is a constant of this file and, unlike the other two, cannot be set through the
    // options.
    if (isPasswordSignInRequest(request)) {
        BackendResponse response =
            co_await withBackendDeadline(*m_base, std::move(request), kSignInDeadline, m_clock);
        co_return response;
    }
    // Writes, sign-up and uploads: no client-side deadline.
    BackendResponse response = co_await m_base->send(std::move(request));
    co_return response;
}

std::shared_ptr<BackendHttpClient> buildBackendHttpClient(
    ConnectionReporter* reporter, Clock& clock, BackendChainOptions options)
{
    // A base client given in the options takes the place of the network client; the layers above
    // it stay the same.
    auto base = options.baseClient ? options.baseClient : std::make_shared<NetworkHttpClient>();
    auto deadline = std::make_shared<BackendDeadlineClient>(
        std::move(base), options.readDeadline, options.refreshDeadline, clock);
    auto retry = std::make_shared<BackendRetryClient>(deadline, options.retryDelays, clock);
    // Routing and retry share one deadline layer, so both paths apply the same limits.
    auto routing = std::make_shared<RetryRoutingClient>(deadline, retry);
    auto monitor = std::make_shared<BackendRequestMonitor>(routing, reporter);
    return std::make_shared<ClientBuildHeaderClient>(monitor, options.clientBuildTag);
}

} // namespace quorvane

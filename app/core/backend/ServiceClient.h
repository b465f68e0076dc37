#pragma once

// The one base of every outside-service client. A call goes to the service's address over the
// transport (the sending thread's shared network manager, for the endpoint's trusted roots) with
// the endpoint's User-Agent; each attempt ends by its deadline on the clock; a failed call that is
// safe to repeat is repeated with exponential back-off and jitter (or the client's own back-off),
// after at least the wait a 429 or 503 (or the statuses the endpoint names) asks for by
// Retry-After; every failure ends as the service's own typed error; and a call ends at once, its
// reply in flight aborted, when its owner goes or the client is closed or destroyed. Waits run on
// the given clock only. callReported() hands back the failure instead of throwing it, with the
// call's attempts and elapsed time, for callers that report on their calls.
//
//     ServiceClient rates(endpoint, clock, options);        // options.errors: the service's own
//     ServiceCall call;
//     call.method = "POST";
//     call.url = rates.endpoint().url(QStringLiteral("/lookup"));
//     call.idempotent = true;                                // a lookup only reads
//     auto lookup = rates.call(std::move(call), [](const BackendResponse& answer) {
//         return parseRates(answer);                         // throws the error an answer names
//     }, this);                                              // ends when `this` goes
//     const Rates result = co_await std::move(lookup);

#include "core/backend/BackendHttp.h"
#include "core/backend/ServiceEndpoint.h"
#include "core/runtime/AsyncGuard.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class Instant;

struct ServiceCall {
    QByteArray method{"GET"};
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Marks a call of another method as safe to repeat (a POST that only reads). GET, HEAD,
    // OPTIONS, PUT and DELETE always are; any other call is sent once.
    bool idempotent = false;
    // This call's own deadline per attempt; none: the endpoint's.
    std::optional<std::chrono::milliseconds> deadline;
    // An answer whose body would pass this many bytes fails as a transport failure, its download
    // cut off; none: no limit.
    std::optional<qint64> maxBodyBytes;

    void setHeader(const QByteArray& name, const QByteArray& value) { quorvane::setHeader(headers, name, value); }
};

// One failed attempt, as the rule that decides on another attempt sees it.
struct ServiceFailure {
    enum class Kind {
        answer,    // the service answered and the call's reader refused the answer
        deadline,  // the attempt ran out of its deadline
        transport, // no answer: the connection or TLS failed, or the request was aborted in flight
    };
    Kind kind = Kind::answer;
    // The typed error the call ends with unless it is repeated.
    std::exception_ptr error;
    // For `transport`: what the transport threw (HttpClientException, TlsException).
    std::exception_ptr cause;
    // For `answer`: the refused answer.
    const BackendResponse* answer = nullptr;
};

// An answer with a retryable status (isRetryableHttpStatus), a passed deadline, or a transport
// failure other than an abort or a refused certificate.
bool isRetryableServiceFailure(const ServiceFailure& failure);

// `text` with every occurrence of `secret`, as typed and percent-encoded (as in a URL), replaced by
// "***": for failure details that must never show a key.
QString withoutSecret(QString text, const QString& secret);
// What the transport said of a failed exchange (HttpClientException's message, else what()).
QString transportFailureText(std::exception_ptr cause);

// The wait a Retry-After value asks for, in delta-seconds or as an HTTP date (IMF-fixdate, the
// obsolete RFC 850 and asctime forms too, as RFC 9110 section 10.2.3 and 5.6.7 ask of a
// recipient) measured from `now`; a date in the past asks for none. None when it is neither.
std::optional<std::chrono::milliseconds> parseRetryAfter(QByteArrayView value, const Instant& now);

// How one service's failures read. A hook left empty keeps its default.
struct ServiceErrors {
    // An attempt ran out of its deadline. Default: TimeoutException.
    std::function<std::exception_ptr(std::chrono::milliseconds deadline)> deadline;
    // The transport failed: HttpClientException or TlsException. Default: that failure itself.
    std::function<std::exception_ptr(std::exception_ptr cause)> transport;
    // The call was cancelled (its owner went, the client closed) before its first request, between
    // two, with one in flight or after its answer came. Default: the aborted form of
    // HttpClientException.
    std::function<std::exception_ptr()> cancelled;
    // Whether a failed attempt of a call that is safe to repeat is worth another one. Default:
    // isRetryableServiceFailure.
    std::function<bool(const ServiceFailure&)> retryable;
    // A call cancelled with its request in flight ends with the transport's error for the abort
    // (above) instead of the cancelled one, for a service that words a cut-off call as a failed
    // connection.
    bool abortInFlightIsTransport = false;
};

// Whom a call belongs to: a QObject, or a ticket (AsyncGuard.h). The call ends when its owner
// goes, its reply in flight aborted; an owner already gone sends nothing.
class ServiceCallOwner {
public:
    // No owner of its own: the call ends with the client.
    ServiceCallOwner() = default;
    ServiceCallOwner(QObject* owner) : m_ticket(AsyncGuard::ticketFor(owner)), m_owned(true) {}
    ServiceCallOwner(AsyncGuard::Ticket ticket) : m_ticket(std::move(ticket)), m_owned(true) {}

    bool isOwned() const { return m_owned; }
    const AsyncGuard::Ticket& ticket() const { return m_ticket; }

private:
    AsyncGuard::Ticket m_ticket;
    bool m_owned = false;
};

// The pause after `failed` failed attempts under `policy`, drawing any random number from
// `random`.
using ServiceBackoff = std::function<std::chrono::milliseconds(
    int failed, const ServiceRetryPolicy& policy, const std::function<double()>& random)>;

struct ServiceClientOptions {
    ServiceErrors errors;
    // None: a NetworkHttpClient on the sending thread's shared manager with the endpoint's roots
    // and redirect rule. A transport that is given is used as it is, roots and redirects its own.
    std::shared_ptr<BackendHttpClient> transport;
    // A number in [0, 1) for each jittered pause; none: the system's random generator.
    std::function<double()> random;
    // A back-off of the client's own, given the endpoint's retry policy and the random source
    // above; none: the policy's exponential back-off with its jitter, to the nearest millisecond.
    ServiceBackoff backoff;
};

// What a call came to, handed back rather than thrown: its value or the error it ended with, the
// requests it sent and the time it took on the client's clock, its pauses included.
template<typename Value>
struct ServiceCallReport {
    // None when the call failed.
    std::optional<Value> value;
    // The error call() would have thrown; null when the call answered.
    std::exception_ptr error;
    // 0 when the call ended before its first request.
    int attempts = 0;
    std::chrono::milliseconds elapsed{0};
};

class ServiceClient {
public:
    // `clock` must outlive the client and its calls.
    ServiceClient(ServiceEndpoint endpoint, Clock& clock, ServiceClientOptions options = {});
    // Ends every call in flight (see close()).
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    const ServiceEndpoint& endpoint() const;

    // Sends the call and hands each answer, whatever its status, to `read`: what it returns, the
    // call returns; what it throws is the answer's typed error, which ends the call unless the
    // call is repeated. `read` runs only while the call is not cancelled.
    template<typename Read>
    auto call(ServiceCall call, Read read, ServiceCallOwner owner = {})
        -> QCoro::Task<std::invoke_result_t<Read&, const BackendResponse&>>;
    // As call(), but every failure, cancellation included, ends in the report instead of being
    // thrown. `read` returns a value.
    template<typename Read>
    auto callReported(ServiceCall call, Read read, ServiceCallOwner owner = {})
        -> QCoro::Task<ServiceCallReport<std::invoke_result_t<Read&, const BackendResponse&>>>;
    // The answer as it came, whatever its status (a retryable status is still repeated).
    QCoro::Task<BackendResponse> send(ServiceCall call, ServiceCallOwner owner = {});

    // Cancels every call: those in flight end now with their cancelled error, and every later one
    // before it sends anything.
    void close();
    bool isClosed() const;

private:
    struct Core;
    using Reader = std::function<void(const BackendResponse&)>;
    // How far a call went; filled by run() before it ends, however it ends.
    struct Tally {
        int attempts = 0;
        std::chrono::milliseconds elapsed{0};
    };
    // `tally`, when given, lives in the awaiting frame, which outlives the exchange.
    static QCoro::Task<void> run(
        std::shared_ptr<Core> core, ServiceCall call, Reader read, ServiceCallOwner owner, Tally* tally = nullptr);

    std::shared_ptr<Core> m_core;
};

template<typename Read>
auto ServiceClient::call(ServiceCall call, Read read, ServiceCallOwner owner)
    -> QCoro::Task<std::invoke_result_t<Read&, const BackendResponse&>>
{
    using Value = std::invoke_result_t<Read&, const BackendResponse&>;
    // Named tasks: g++ 12 mishandles temporaries inside co_await expressions.
    if constexpr (std::is_void_v<Value>) {
        auto exchange = run(m_core, std::move(call), Reader(std::move(read)), std::move(owner));
        co_await std::move(exchange);
    } else {
        // Filled by the reader inside this frame, which outlives the exchange it awaits.
        std::optional<Value> value;
        Reader reader = [&value, read = std::move(read)](const BackendResponse& answer) mutable {
            value.emplace(read(answer));
        };
        auto exchange = run(m_core, std::move(call), std::move(reader), std::move(owner));
        co_await std::move(exchange);
        co_return std::move(*value);
    }
}

template<typename Read>
auto ServiceClient::callReported(ServiceCall call, Read read, ServiceCallOwner owner)
    -> QCoro::Task<ServiceCallReport<std::invoke_result_t<Read&, const BackendResponse&>>>
{
    using Value = std::invoke_result_t<Read&, const BackendResponse&>;
    static_assert(!std::is_void_v<Value>, "a reported call hands back what its reader returns");
    // Filled inside this frame, which outlives the exchange it awaits.
    ServiceCallReport<Value> report;
    Tally tally;
    Reader reader = [&report, read = std::move(read)](const BackendResponse& answer) mutable {
        report.value.emplace(read(answer));
    };
    try {
        auto exchange = run(m_core, std::move(call), std::move(reader), std::move(owner), &tally);
        co_await std::move(exchange);
    } catch (...) {
        report.error = std::current_exception();
    }
    report.attempts = tally.attempts;
    report.elapsed = tally.elapsed;
    co_return report;
}

} // namespace quorvane

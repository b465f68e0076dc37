/*
 * Sends service calls over an HTTP transport and repeats failed ones where that is allowed. run()
 * carries out a call: it joins the owner's abort with the client's, sends under a deadline, passes
 * the answer to a reader and, on failure, asks Core whether to try again and after what pause.
 * Core holds the endpoint, transport, error mapping and open calls; a running call shares
 * ownership of it, so Core can outlive the client. Closing the client aborts the calls it has
 * joined.
 */
#include "core/backend/ServiceClient.h"

#include "core/backend/AbortablePause.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/Clock.h"
#include "core/runtime/Instant.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr char kServiceDeadlineMessage[] = "Service request exceeded its deadline";

// The methods that RFC 9110 (section 9.2.2) makes idempotent, TRACE aside.
bool isRepeatableMethod(QByteArrayView method)
{
    // POST and PATCH are left out, so run() sends them once unless the call is marked idempotent.
    for (const char* repeatable : {"GET", "HEAD", "OPTIONS", "PUT", "DELETE"}) {
        if (method.compare(repeatable, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int monthNumber(QStringView name)
{
    static const QStringList months{u"Jan"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"May"_qs, u"Jun"_qs,
        u"Jul"_qs, u"Aug"_qs, u"Sep"_qs, u"Oct"_qs, u"Nov"_qs, u"Dec"_qs};
    // An unknown name has index -1 and so gives month 0, which parseHttpDate then rejects as an
    // invalid date.
    return int(months.indexOf(name)) + 1;
}

// An HTTP date in any of its three forms, in UTC.
std::optional<QDateTime> parseHttpDate(const QString& text, const Instant& now)
{
    // The weekday is matched for its shape only; it is not checked against the date.
    static const QRegularExpression fixdate(
        QStringLiteral(R"(^[A-Za-z]{3}, (\d{2}) ([A-Za-z]{3}) (\d{4}) (\d{2}):(\d{2}):(\d{2}) GMT$)"));
    static const QRegularExpression rfc850(
        QStringLiteral(R"(^[A-Za-z]+, (\d{2})-([A-Za-z]{3})-(\d{2}) (\d{2}):(\d{2}):(\d{2}) GMT$)"));
    static const QRegularExpression asctime(
        QStringLiteral(R"(^[A-Za-z]{3} ([A-Za-z]{3}) ([ \d]\d) (\d{2}):(\d{2}):(\d{2}) (\d{4})$)"));

    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (const auto m = fixdate.match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = monthNumber(m.capturedView(2));
        year = m.captured(3).toInt();
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
    } else if (const auto m = rfc850.match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = monthNumber(m.capturedView(2));
        // A two-digit year more than 50 years ahead is the latest past year with those digits.
        const int thisYear = now.toDateTime().toUTC().date().year();
        // The digits are first placed in the current century: in 2024, "94" gives 2094, which is
        // past 2074 and becomes 1994, while "30" stays 2030.
        year = thisYear - thisYear % 100 + m.captured(3).toInt();
        if (year > thisYear + 50)
            year -= 100;
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
    } else if (const auto m = asctime.match(text); m.hasMatch()) {
        month = monthNumber(m.capturedView(1));
        day = m.captured(2).trimmed().toInt();
        hour = m.captured(3).toInt();
        minute = m.captured(4).toInt();
        second = m.captured(5).toInt();
        year = m.captured(6).toInt();
    } else {
        return std::nullopt;
    }
    // A leap second reads as the second before it.
    const QDate date(year, month, day);
    const QTime time(hour, minute, std::min(second, 59));
    // The patterns check only digit counts, so 31 Feb, hour 24 or month 0 is turned away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// Writes the call's elapsed time into its tally when the exchange's frame ends, by whichever way
// it ends.
class ElapsedStamp {
public:
    ElapsedStamp(const Clock& clock, std::chrono::milliseconds* elapsed)
        : m_clock(clock), m_elapsed(elapsed), m_start(clock.now())
    {
    }
    ~ElapsedStamp()
    {
        // Whole milliseconds, rounded down: 1999 microseconds count as 1. A null pointer means
        // that nobody asked for the time.
        if (m_elapsed)
            *m_elapsed = std::chrono::milliseconds((m_clock.now().microsSinceEpoch() - m_start.microsSinceEpoch()) / 1000);
    }
    // A copy would write the tally a second time when it was destroyed.
    ElapsedStamp(const ElapsedStamp&) = delete;
    ElapsedStamp& operator=(const ElapsedStamp&) = delete;

private:
    const Clock& m_clock;
    std::chrono::milliseconds* m_elapsed;
    Instant m_start;
};

} // namespace

ServiceRetryPolicy ServiceRetryPolicy::never()
{
    ServiceRetryPolicy policy;
    // run() counts the first send as an attempt, so 1 means no repeat.
    policy.attempts = 1;
    return policy;
}

QUrl ServiceEndpoint::url(const QString& path, QUrl::ParsingMode mode) const
{
    QUrl url = baseUrl;
    // The prefix is read in the same form that setPath takes below; an encoded "%20" set in
    // decoded mode would turn into "%2520".
    QString prefix = url.path(mode == QUrl::DecodedMode ? QUrl::FullyDecoded : QUrl::FullyEncoded);
    // The given path brings its own leading slash: "/api/" with "/v1" makes "/api/v1". Without
    // that slash the two would run together.
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    url.setPath(prefix + path, mode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString withoutSecret(QString text, const QString& secret)
{
    // Replacing an empty string would put asterisks between all the characters of the text.
    if (!secret.isEmpty()) {
        text.replace(secret, QStringLiteral("***"));
        // In a URL the secret may stand percent-encoded, as "a%2Bb" for "a+b", which the plain
        // replacement misses.
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), QStringLiteral("***"));
    }
    return text;
}

QString transportFailureText(std::exception_ptr cause)
{
    // Rethrowing is the way to reach the type behind an exception_ptr; the cause must not be null.
    try {
        std::rethrow_exception(cause);
    } catch (const HttpClientException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

bool isRetryableServiceFailure(const ServiceFailure& failure)
{
    switch (failure.kind) {
    case ServiceFailure::Kind::answer:
        return failure.answer && isRetryableHttpStatus(failure.answer->statusCode);
    case ServiceFailure::Kind::deadline:
        return true;
    case ServiceFailure::Kind::transport:
        // Needs a non-null cause, which run() sets for this kind. An abort was asked for and a
        // refused certificate would be refused again, so neither is repeated; an exception of an
        // unlisted type is not repeated either.
        try {
            std::rethrow_exception(failure.cause);
        } catch (const HttpClientException& error) {
            return error.kind() != HttpClientException::Kind::Aborted;
        } catch (const TlsException& error) {
            return !error.isCertificateFailure();
        } catch (...) {
            return false;
        }
    }
    return false;
}

std::optional<std::chrono::milliseconds> parseRetryAfter(QByteArrayView value, const Instant& now)
{
    const QString text = QString::fromLatin1(value.trimmed());
    if (text.isEmpty())
        return std::nullopt;
    // The value is either a count of seconds or a date. QChar::isDigit also accepts digits of
    // other scripts, hence the ASCII bound.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; })) {
        // Anything past a year is as good as for ever: no caller waits that long.
        constexpr qint64 kYearSeconds = 366LL * 24 * 3600;
        // Twelve digits fit a qint64 with room to spare; a longer text is not converted at all but
        // taken as the cap.
        const qint64 seconds = text.size() <= 12 ? text.toLongLong() : kYearSeconds;
        return std::chrono::seconds(std::min(seconds, kYearSeconds));
    }
    const std::optional<QDateTime> date = parseHttpDate(text, now);
    if (!date)
        return std::nullopt;
    // A date already past cannot shorten the wait, because run() takes the larger of this and its
    // own back-off.
    return durationUntil(now.toUtc(), Instant::fromDateTime(*date));
}

struct ServiceClient::Core {
    // The clock is kept by reference, so it must outlive the client and any call still running.
    Core(ServiceEndpoint endpoint, Clock& clock, ServiceClientOptions options)
        : endpoint(std::move(endpoint)), clock(clock), errors(std::move(options.errors)),
          transport(std::move(options.transport)), random(std::move(options.random)),
          ownBackoff(std::move(options.backoff))
    {
        // In this body plain `endpoint` names the parameter, already moved from, hence
        // this->endpoint. The trusted roots and the redirect setting reach only the transport
        // built here; one supplied in the options is used as it is.
        if (!transport) {
            NetworkHttpClientOptions network;
            if (this->endpoint.trustedRootsPem)
                network.trustedRoots = QSslCertificate::fromData(*this->endpoint.trustedRootsPem, QSsl::Pem);
            network.followRedirects = this->endpoint.followRedirects;
            network.threadManager = true;
            transport = std::make_shared<NetworkHttpClient>(std::move(network));
        }
        if (!random)
            random = [] { return QRandomGenerator::global()->generateDouble(); };
    }

    std::exception_ptr cancelledError(const QUrl& url) const
    {
        if (errors.cancelled)
            return errors.cancelled();
        return std::make_exception_ptr(HttpClientException(
            HttpClientException::Kind::Aborted, QString::fromLatin1(kRequestAbortedMessage), url));
    }

    std::exception_ptr abortedError(const QUrl& url, std::exception_ptr cause) const
    {
        // Used when the exchange itself failed after the abort fired. The error mapping chooses
        // whether the caller sees that as a transport failure or as a cancellation.
        return errors.abortInFlightIsTransport ? transportError(std::move(cause)) : cancelledError(url);
    }

    std::exception_ptr deadlineError(std::chrono::milliseconds deadline) const
    {
        if (errors.deadline)
            return errors.deadline(deadline);
        return std::make_exception_ptr(TimeoutException(QString::fromLatin1(kServiceDeadlineMessage), deadline));
    }

    std::exception_ptr transportError(std::exception_ptr cause) const
    {
        return errors.transport ? errors.transport(std::move(cause)) : cause;
    }

    bool isRetryable(const ServiceFailure& failure) const
    {
        // A supplied rule replaces the default one entirely; it does not add to it.
        return errors.retryable ? errors.retryable(failure) : isRetryableServiceFailure(failure);
    }

    // The pause after `failed` failed attempts.
    std::chrono::milliseconds backoff(int failed) const
    {
        const ServiceRetryPolicy& policy = endpoint.retry;
        if (ownBackoff)
            return ownBackoff(failed, policy, random);
        // With a first delay of 500 ms and factor 2, the third failure gives 500 * 4 = 2000 ms. A
        // factor below 1 counts as 1, so pauses never shrink from one failure to the next before
        // jitter.
        double pause = double(policy.firstDelay.count()) * std::pow(std::max(policy.factor, 1.0), failed - 1);
        pause = std::min(pause, double(policy.maxDelay.count()));
        const double jitter = std::clamp(policy.jitter, 0.0, 1.0);
        // Maps a random number from 0 to 1 onto a share from -jitter to +jitter: jitter 0.2 and
        // random 0.75 turn 2000 ms into 2200. It comes after the cap, so the result may pass
        // maxDelay by that share.
        pause *= 1.0 + jitter * (2.0 * random() - 1.0);
        return std::chrono::milliseconds(std::max<qint64>(0, qint64(std::llround(pause))));
    }

    ServiceEndpoint endpoint;
    Clock& clock;
    ServiceErrors errors;
    std::shared_ptr<BackendHttpClient> transport;
    std::function<double()> random;
    ServiceBackoff ownBackoff;
    AbortGroup calls;
};

ServiceClient::ServiceClient(ServiceEndpoint endpoint, Clock& clock, ServiceClientOptions options)
    : m_core(std::make_shared<Core>(std::move(endpoint), clock, std::move(options)))
{
}

ServiceClient::~ServiceClient()
{
    // Running calls hold Core themselves, so without this they would go on after the client is
    // gone.
    close();
}

const ServiceEndpoint& ServiceClient::endpoint() const
{
    return m_core->endpoint;
}

void ServiceClient::close()
{
    m_core->calls.close();
}

bool ServiceClient::isClosed() const
{
    return m_core->calls.isClosed();
}

QCoro::Task<BackendResponse> ServiceClient::send(ServiceCall call, ServiceCallOwner owner)
{
    // The reader returns the answer whatever its status, so judging the status is left to the
    // caller. `this->` is needed because the parameter hides the method of the same name.
    return this->call(std::move(call), [](const BackendResponse& answer) { return answer; }, std::move(owner));
}

QCoro::Task<void> ServiceClient::run(
    std::shared_ptr<Core> core, ServiceCall call, Reader read, ServiceCallOwner owner, Tally* tally)
{
    // Declared first, so it is destroyed after the other locals and its time covers the whole
    // call, pauses included. The tally must live until then.
    const ElapsedStamp stamp(core->clock, tally ? &tally->elapsed : nullptr);
    // Fired when the owner goes; the trigger that joins the client's calls fires with it, and when
    // the client closes.
    auto own = std::make_shared<AbortTrigger>();
    // Declared outside the branch so that the watch lasts as long as the call.
    AsyncGuard::Watch ownerWatch;
    if (owner.isOwned()) {
        if (owner.ticket())
            ownerWatch = owner.ticket().watch([own] { own->fire(); });
        else
            own->fire();
    }
    const std::shared_ptr<AbortTrigger> trigger = core->calls.join(own);

    BackendRequest request;
    // Copied, not moved, since the method is read again below to decide on repeats.
    request.method = call.method;
    request.url = call.url;
    request.headers = std::move(call.headers);
    request.body = std::move(call.body);
    request.abortTrigger = trigger;
    request.maxBodyBytes = call.maxBodyBytes;
    // A User-Agent set by the call wins over the endpoint's.
    if (!core->endpoint.userAgent.isEmpty() && !hasHeader(request.headers, "User-Agent"))
        request.setHeader("User-Agent", core->endpoint.userAgent);

    const bool repeatable = call.idempotent || isRepeatableMethod(call.method);
    // At least one send takes place even when the policy says 0 attempts.
    const int attempts = repeatable ? std::max(1, core->endpoint.retry.attempts) : 1;
    // The deadline is given to each attempt anew, so the whole call may last longer than it.
    const std::chrono::milliseconds deadline = call.deadline.value_or(core->endpoint.deadline);
    for (int attempt = 1;; ++attempt) {
        // Also catches an abort that came during the pause, before the attempt is counted or sent.
        if (trigger->isFired())
            std::rethrow_exception(core->cancelledError(request.url));
        if (tally)
            tally->attempts = attempt;

        std::optional<BackendResponse> answer;
        ServiceFailure failure;
        // The handlers only record the failure, because co_await is not allowed inside a handler
        // and the retry below has to wait. `cause` keeps the raw exception for classification,
        // `error` the one the caller will get.
        try {
            // The request is kept whole, body included, for the next attempt.
            auto exchange = withBackendDeadline(*core->transport, request, deadline, core->clock);
            answer = co_await std::move(exchange);
        } catch (const TimeoutException&) {
            failure.kind = ServiceFailure::Kind::deadline;
            failure.error = core->deadlineError(deadline);
        } catch (...) {
            failure.kind = ServiceFailure::Kind::transport;
            failure.cause = std::current_exception();
            failure.error = core->transportError(failure.cause);
        }
        // The call's own abort (its owner gone, the client closed) ends it as cancelled, however
        // far the exchange had come: the reply torn off in flight is no failure of the transport.
        if (trigger->isFired()) {
            // Only a transport failure has a cause. A deadline that passed or an answer that
            // arrived after the abort is reported as plainly cancelled.
            if (!answer && failure.cause)
                std::rethrow_exception(core->abortedError(request.url, failure.cause));
            std::rethrow_exception(core->cancelledError(request.url));
        }
        if (answer) {
            try {
                // A reader refuses an answer by throwing; its exception is what the caller gets
                // when no attempt follows.
                read(*answer);
                co_return;
            } catch (...) {
                failure.kind = ServiceFailure::Kind::answer;
                failure.error = std::current_exception();
                // Points into this pass of the loop, so it must not be kept beyond it.
                failure.answer = &*answer;
            }
        }

        // The caller gets the error of the last attempt; earlier ones are dropped.
        if (attempt >= attempts || !core->isRetryable(failure))
            std::rethrow_exception(failure.error);
        std::chrono::milliseconds pause = core->backoff(attempt);
        // The header counts only for the statuses the policy lists. If the service asks for more
        // than maxRetryAfter the call fails at once, while exactly that much is still waited. With
        // a back-off of 2 s, an asked 5 s gives 5 s and an asked 1 s leaves 2 s.
        if (failure.answer && core->endpoint.retry.retryAfterStatuses.contains(failure.answer->statusCode)) {
            const auto asked = parseRetryAfter(failure.answer->header("Retry-After"), core->clock.now());
            if (asked && *asked > core->endpoint.retry.maxRetryAfter)
                std::rethrow_exception(failure.error);
            // Never sooner than the service asked, nor than our own back-off.
            if (asked)
                pause = std::max(pause, *asked);
        }
        // Given the trigger, so that an abort can reach the call while it waits between attempts.
        AbortablePause wait{core->clock, pause, trigger};
        co_await wait;
    }
}

} // namespace quorvane

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvane::backend {

// One exchange of the server with an outside service (a GPS provider, Google, the traffic-ban
// source), as every job and function makes it: blocking, bounded by a deadline for the whole
// answer and by a size, redirects refused unless the call allows a few to web addresses, and a
// failed answer repeated only where the call asks for it.
struct OutsideRequest
{
    QByteArray method{"GET"};
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    // A POST names its Content-Type among the headers.
    QByteArray body;
    // The whole exchange, from the first byte sent to the last received.
    std::chrono::milliseconds deadline{30000};
    // Also ends an exchange that has been silent this long (none: only the deadline).
    std::optional<std::chrono::milliseconds> silence;
    // A larger answer (announced or received) is a failure, not a cut answer; 0: no limit.
    qint64 maxAnswerBytes = 0;
    // Redirects followed, each to an http or https address; 0: none (the 3xx is the answer).
    int maxRedirects = 0;
    // Run on a thread of its own, so that a server worker's event loop runs no other request's
    // events in the middle of this one. Otherwise on a local event loop of the calling thread.
    bool ownThread = false;
    // Further attempts after an answer `retryable` takes (429 and 5xx by default), each after
    // `retryWait` or the shorter wait the answer's Retry-After names.
    int retries = 0;
    std::chrono::milliseconds retryWait{1000};
    std::function<bool(int status)> retryable;

    void setHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
};

struct OutsideAnswer
{
    int status = 0; // 0: no answer
    bool timedOut = false;
    bool tooLarge = false;
    // Every byte of the request left before the exchange failed (so the service may have acted).
    bool requestSent = false;
    QByteArray body;
    std::optional<int> retryAfterSeconds;
    // The service sent the call on to an address other than http or https.
    bool redirectRefused = false;
    // Why no answer came, in the transport's words: it may name the address (log it only where the
    // address carries no key), never the request's headers or body.
    QString failure;
    int attempts = 1;

    bool ok() const { return status >= 200 && status <= 299 && !timedOut && !tooLarge; }
};

bool isRetryableOutsideStatus(int status);
// An http or https address with a host.
bool isWebAddress(const QUrl &url);

OutsideAnswer outsideCall(const OutsideRequest &request);

} // namespace quorvane::backend

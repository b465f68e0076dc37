#pragma once

// The settings of one outside service (VIES, place search, map tiles, Google, ...): where it
// answers, which roots its certificate must chain to, how the client names itself, how long an
// attempt may take and how failed attempts are repeated.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace quorvane {

// How the clients of outside services name themselves; tile servers of the OpenStreetMap family
// ask every client for a name of its own.
inline constexpr char kServiceUserAgent[] = "com.quorvane.app";

// How a failed call is repeated. Only calls that are safe to repeat are (see ServiceCall).
struct ServiceRetryPolicy {
    // Attempts in all, the first one included: 1 never repeats a call.
    int attempts = 3;
    // The pause before the first repeat; each later pause is `factor` times the one before, at
    // most `maxDelay`.
    std::chrono::milliseconds firstDelay{500};
    double factor = 2.0;
    std::chrono::milliseconds maxDelay{10000};
    // Each pause is moved at random by up to this share of itself, either way, so that clients
    // failed together do not come back together.
    double jitter = 0.2;
    // The statuses whose Retry-After is waited out before the next attempt: HTTP defines it for
    // 503 and 429, and some services send it with their other 5xx answers too.
    QList<int> retryAfterStatuses{429, 503};
    // An answer of those statuses whose Retry-After asks for a longer wait than this is not
    // repeated: the call ends with its failure instead of holding its caller that long.
    std::chrono::milliseconds maxRetryAfter{30000};

    // One attempt, never repeated.
    static ServiceRetryPolicy never();
};

struct ServiceEndpoint {
    // The service's address: scheme, host, port and an optional path prefix.
    QUrl baseUrl;
    // The roots (PEM) the service's chain must end in; none: the system's roots. Set but empty or
    // unreadable, nothing is trusted: the calls fail rather than trust another root.
    std::optional<QByteArray> trustedRootsPem;
    // Sent as User-Agent unless a call sets its own; empty: Qt's own.
    QByteArray userAgent{kServiceUserAgent};
    // Each attempt (connect, head, body) ends by this deadline, unless the call sets its own.
    std::chrono::milliseconds deadline{15000};
    ServiceRetryPolicy retry;
    // When false, a redirect is an answer like any other and is never followed.
    bool followRedirects = true;

    // The base address with `path` appended to its own path (trailing slashes of the base
    // dropped), without the base's query or fragment. `mode` is how `path` is written: decoded
    // text, or percent-encoded (QUrl::StrictMode) where an encoded "/" must stay one.
    QUrl url(const QString& path, QUrl::ParsingMode mode = QUrl::DecodedMode) const;
};

} // namespace quorvane

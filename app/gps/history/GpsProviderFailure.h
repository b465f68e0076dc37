#pragma once

// The failure of one provider call: which provider, which operation, what went wrong and the HTTP
// status where there is one. Its text is "GPS provider=<provider> operation=<operation>
// [status=<status> ]error=<error>"; the error is a failure's type name or "HttpResponse", never the
// provider's words or an address.

#include "domain/catalogue/DomainErrors.h"

#include <QString>

#include <chrono>
#include <exception>
#include <optional>

namespace quorvane {

class GpsProviderException : public DomainException {
public:
    GpsProviderException(QString provider, QString operation, QString error, std::optional<int> status = std::nullopt);
    const QString& provider() const { return m_provider; }
    const QString& operation() const { return m_operation; }
    const QString& error() const { return m_error; }
    const std::optional<int>& status() const { return m_status; }

private:
    QString m_provider;
    QString m_operation;
    QString m_error;
    std::optional<int> m_status;
};

// The failure itself when it already is a GpsProviderException, else one of the given provider,
// operation and status whose error is the failure's type name.
GpsProviderException wrapProviderError(const std::exception_ptr& failure, const QString& operation,
    const QString& provider, std::optional<int> status = std::nullopt);

// A plain failure whose text is the sentence given ("Not authenticated", "Request timeout").
class GpsClientError : public DomainException {
public:
    explicit GpsClientError(QString text);
};

// The sentence of calls made before a sign-in.
GpsClientError notAuthenticated();

} // namespace quorvane

namespace quorvane {

// A provider request ran out of its time; the address is never part of it.
class GpsRequestTimeout : public GpsClientError {
public:
    GpsRequestTimeout() : GpsClientError(QStringLiteral("Request timeout")) {}
};

// No answer came: the connection or its certificate failed. The address is never part of it.
class GpsConnectionFailure : public GpsClientError {
public:
    GpsConnectionFailure() : GpsClientError(QStringLiteral("Connection failed")) {}
};

// The request of one history chunk failed; `retryable` marks a failure worth another attempt,
// after `retryAfter` when the provider named a wait.
class HistoryChunkFailure : public GpsClientError {
public:
    HistoryChunkFailure(QString text, bool retryable, std::optional<std::chrono::milliseconds> retryAfter = std::nullopt)
        : GpsClientError(std::move(text)), m_retryable(retryable), m_retryAfter(retryAfter)
    {
    }
    bool retryable() const { return m_retryable; }
    const std::optional<std::chrono::milliseconds>& retryAfter() const { return m_retryAfter; }

private:
    bool m_retryable;
    std::optional<std::chrono::milliseconds> m_retryAfter;
};

} // namespace quorvane

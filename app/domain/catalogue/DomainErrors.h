#pragma once

// The typed failures that features raise and catch by type. Each holds its fields unchanged; its
// text form (toString(), and what() in UTF-8) is the sentence shown to the user, built once when
// the failure is made.

#include "core/models/LatLng.h"
#include "domain/catalogue/GpsHistoryInterval.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <optional>

namespace quorvane {

// Common base: the text form and its UTF-8 copy for what().
class DomainException : public std::exception {
public:
    const QString& toString() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

protected:
    explicit DomainException(QString text);

private:
    QString m_text;
    QByteArray m_utf8;
};

// --- routing and route planning -----------------------------------------------------------------

class HereRoutingException : public DomainException {
public:
    HereRoutingException(QString message, QString details);
    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

class RoutePointLimitException : public DomainException {
public:
    // PTV accepts at most this many route points, the start and the destination included.
    static constexpr int kMaxRoutePoints = 25;
    explicit RoutePointLimitException(qint64 requestedPoints);
    qint64 requestedPoints() const { return m_requestedPoints; }

private:
    qint64 m_requestedPoints;
};

class PtvRateLimitException : public DomainException {
public:
    PtvRateLimitException(QString message, std::optional<QString> traceId = std::nullopt,
        std::optional<QString> errorId = std::nullopt, std::optional<QString> errorCode = std::nullopt);
    const QString& message() const { return m_message; }
    const std::optional<QString>& traceId() const { return m_traceId; }
    const std::optional<QString>& errorId() const { return m_errorId; }
    const std::optional<QString>& errorCode() const { return m_errorCode; }

private:
    QString m_message;
    std::optional<QString> m_traceId;
    std::optional<QString> m_errorId;
    std::optional<QString> m_errorCode;
};

// A stop at the start or the end of a leg that the truck cannot reach.
class EndpointAccessException : public DomainException {
public:
    EndpointAccessException(std::optional<LatLng> originPoint = std::nullopt,
        std::optional<LatLng> destinationPoint = std::nullopt, bool anyViolation = false);
    // Where the search for a reachable start should look, when a restriction touches the start.
    const std::optional<LatLng>& originPoint() const { return m_originPoint; }
    const std::optional<LatLng>& destinationPoint() const { return m_destinationPoint; }
    // A restriction touches the first or last stop (the points are hints); false: the stop cannot
    // be reached and nothing better is known.
    bool anyViolation() const { return m_anyViolation; }

private:
    std::optional<LatLng> m_originPoint;
    std::optional<LatLng> m_destinationPoint;
    bool m_anyViolation;
};

class RoutingSettingsChangedException : public DomainException {
public:
    RoutingSettingsChangedException();
};

class RoutePriceHistoryError : public DomainException {
public:
    explicit RoutePriceHistoryError(QString message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// --- records, documents and outside services ----------------------------------------------------

class DuplicateInvoiceNumberException : public DomainException {
public:
    explicit DuplicateInvoiceNumberException(QString invoiceNumber);
    const QString& invoiceNumber() const { return m_invoiceNumber; }

private:
    QString m_invoiceNumber;
};

class ResumableStorageUploadException : public DomainException {
public:
    explicit ResumableStorageUploadException(QString message, std::optional<int> status = std::nullopt,
        std::optional<QString> responseBody = std::nullopt);
    const QString& message() const { return m_message; }
    const std::optional<int>& status() const { return m_status; }
    const std::optional<QString>& responseBody() const { return m_responseBody; }

private:
    QString m_message;
    std::optional<int> m_status;
    std::optional<QString> m_responseBody;
};

class RetryableApiException : public DomainException {
public:
    RetryableApiException(int status, QString message, bool retryable);
    // The failure for an unsuccessful reply of the generative-language model: the busy and
    // server statuses (429, 500, 502, 503, 504) are retryable with fixed messages; any other
    // status carries the body and is not.
    static RetryableApiException fromResponse(int status, const QString& body);

    int status() const { return m_status; }
    const QString& message() const { return m_message; }
    bool isRetryable() const { return m_retryable; }

private:
    int m_status;
    QString m_message;
    bool m_retryable;
};

// --- invoices, e-mail and imports ---------------------------------------------------------------

class GmailDesktopConfigMissingException : public DomainException {
public:
    // The names of the build-time settings that are empty (GMAIL_DESKTOP_CLIENT_ID,
    // GMAIL_DESKTOP_CLIENT_SECRET).
    explicit GmailDesktopConfigMissingException(QStringList missingSettings);
    const QStringList& missingSettings() const { return m_missingSettings; }

private:
    QStringList m_missingSettings;
};

// --- customers ----------------------------------------------------------------------------------

// A failed EU VIES check. `message(language)` is the text shown to users (a text of the service's
// own, such as its fault codes, reads the same in both); `isRetryable()` says whether asking again
// later may succeed (the service was busy or unavailable, not the number wrong).
class VatCheckException : public DomainException {
public:
    explicit VatCheckException(QString message, std::exception_ptr cause = nullptr, bool timedOut = false,
                               bool retryable = false);
    explicit VatCheckException(const TextPair& message, std::exception_ptr cause = nullptr, bool timedOut = false,
                               bool retryable = false);
    const QString& message() const { return m_message; }
    QString message(Language language) const { return language == Language::bulgarian ? m_bulgarian : m_message; }
    const std::exception_ptr& cause() const { return m_cause; }
    bool isTimeout() const { return m_timedOut; }
    bool isRetryable() const { return m_retryable; }

private:
    QString m_message;
    QString m_bulgarian;
    std::exception_ptr m_cause;
    bool m_timedOut;
    bool m_retryable;
};

// VIES is overloaded (HTTP 429 or one of its concurrency error codes); always retryable.
class VatServiceBusyException : public VatCheckException {
public:
    VatServiceBusyException();
    static const QString& busyMessage();
};

// --- GPS providers and credentials --------------------------------------------------------------

class EurowagRequestException : public DomainException {
public:
    EurowagRequestException(QString errorCode, int status,
        std::optional<std::chrono::milliseconds> retryAfter = std::nullopt);
    const QString& errorCode() const { return m_errorCode; }
    int status() const { return m_status; }
    const std::optional<std::chrono::milliseconds>& retryAfter() const { return m_retryAfter; }

private:
    QString m_errorCode;
    int m_status;
    std::optional<std::chrono::milliseconds> m_retryAfter;
};

class EurowagGatewayUnavailableException : public DomainException {
public:
    explicit EurowagGatewayUnavailableException(QString endpoint, std::optional<QString> status = std::nullopt);
    const QString& endpoint() const { return m_endpoint; }
    const std::optional<QString>& status() const { return m_status; }

private:
    QString m_endpoint;
    std::optional<QString> m_status;
};

class GpsCredentialStorageUnavailableException : public DomainException {
public:
    GpsCredentialStorageUnavailableException();
};

class GpsHistoryIncompleteException : public DomainException {
public:
    explicit GpsHistoryIncompleteException(QList<GpsHistoryInterval> failedIntervals);
    const QList<GpsHistoryInterval>& failedIntervals() const { return m_failedIntervals; }

private:
    QList<GpsHistoryInterval> m_failedIntervals;
};

} // namespace quorvane

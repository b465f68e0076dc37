#pragma once

// The failures a backend call can end with. Each kind is its own type so that the error
// classification and the callers can tell them apart by type, not by parsing text.

#include "core/runtime/Json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <optional>

namespace quorvane {

// An error answer of the REST interface (tables, views and remote procedures).
//
// `code` is the backend's own code (an SQLSTATE such as "23505" or a REST-layer code such as
// "PGRST116"); when the answer carried none, it is the HTTP status written in decimal digits.
class BackendException : public std::exception {
public:
    BackendException(QString code, QString message, Json details = nullptr,
        std::optional<QString> hint = std::nullopt, int httpStatus = 0);

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    // Whatever the backend put there: usually a text, sometimes null.
    const Json& details() const { return m_details; }
    const std::optional<QString>& hint() const { return m_hint; }
    int httpStatus() const { return m_httpStatus; }

    // The details as text: the string itself, the JSON text of other values, empty for null.
    QString detailsText() const;
    const char* what() const noexcept override { return m_what.constData(); }

    // Builds the error from an answer of the REST interface: the JSON body's code, message,
    // details and hint, falling back to the status and its reason phrase when the body has none.
    static BackendException fromResponse(int httpStatus, const QByteArray& reasonPhrase,
        const QByteArray& body);

private:
    QString m_code;
    QString m_message;
    Json m_details;
    std::optional<QString> m_hint;
    int m_httpStatus = 0;
    QByteArray m_what;
};

// An error answer of the authentication interface, or a failure of the client's own session
// handling (no session, a link without a code).
class AuthException : public std::exception {
public:
    AuthException(QString message, std::optional<int> httpStatus = std::nullopt,
        std::optional<QString> errorCode = std::nullopt);

    const QString& message() const { return m_message; }
    const std::optional<int>& httpStatus() const { return m_httpStatus; }
    // The status as text ("400"), empty when the failure did not come from an answer.
    QString statusCode() const;
    // The service's machine-readable code ("invalid_credentials", "refresh_token_not_found").
    const std::optional<QString>& errorCode() const { return m_errorCode; }
    const char* what() const noexcept override { return m_what.constData(); }

    // Reads the two body shapes of the authentication service: {"code", "error_code", "msg"} and
    // the token endpoint's {"error", "error_description"}.
    static AuthException fromResponse(int httpStatus, const QByteArray& reasonPhrase,
        const QByteArray& body);

private:
    QString m_message;
    std::optional<int> m_httpStatus;
    std::optional<QString> m_errorCode;
    QByteArray m_what;
};

// An error answer of the object storage: {"statusCode": "404", "error": "not_found",
// "message": "Object not found"}.
class StorageException : public std::exception {
public:
    StorageException(QString message, int httpStatus, QString error = {});

    const QString& message() const { return m_message; }
    int httpStatus() const { return m_httpStatus; }
    // The status as the storage writes it ("413").
    QString statusCode() const { return QString::number(m_httpStatus); }
    const QString& error() const { return m_error; }
    const char* what() const noexcept override { return m_what.constData(); }

    static StorageException fromResponse(int httpStatus, const QByteArray& reasonPhrase,
        const QByteArray& body);

private:
    QString m_message;
    int m_httpStatus = 0;
    QString m_error;
    QByteArray m_what;
};

// A server function answered outside 200..299. `body` is the answer decoded by its content type
// (JSON, or the text of the body).
class FunctionException : public std::exception {
public:
    FunctionException(int httpStatus, Json body, QString reasonPhrase);

    int httpStatus() const { return m_httpStatus; }
    const Json& body() const { return m_body; }
    const QString& reasonPhrase() const { return m_reasonPhrase; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_httpStatus = 0;
    Json m_body;
    QString m_reasonPhrase;
    QByteArray m_what;
};

// A time limit passed: a request deadline, or another bounded wait.
class TimeoutException : public std::exception {
public:
    TimeoutException(QString message, std::chrono::milliseconds duration);

    const QString& message() const { return m_message; }
    std::chrono::milliseconds duration() const { return m_duration; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    std::chrono::milliseconds m_duration;
    QByteArray m_what;
};

// A transport failure of the HTTP client. The socket form stands for failures of the connection
// itself (refused, reset, host lookup); the aborted form for a request cancelled by its abort
// trigger.
class HttpClientException : public std::exception {
public:
    enum class Kind { General, Socket, Aborted };

    HttpClientException(Kind kind, QString message, QUrl url = {});

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const QUrl& url() const { return m_url; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QUrl m_url;
    QByteArray m_what;
};

// A failure of the TLS layer: handshake, certificate.
class TlsException : public std::exception {
public:
    explicit TlsException(QString message, bool certificateFailure = false);

    const QString& message() const { return m_message; }
    // The peer's certificate was refused; such a failure is never worth repeating.
    bool isCertificateFailure() const { return m_certificateFailure; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    bool m_certificateFailure = false;
    QByteArray m_what;
};

} // namespace quorvane

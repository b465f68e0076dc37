/*
 * Turns failed backend answers into typed exceptions that own their texts. The three
 * fromResponse() functions take the same path: the body is parsed without throwing, the wanted
 * members are read as text, and a message is put together from the body, reason phrase or status
 * when the answer names none. The constructors also store the what() text as UTF-8 in the object,
 * because what() returns a bare pointer that has to stay valid as long as the exception does.
 */
#include "core/backend/BackendErrors.h"

#include "core/runtime/JsonReader.h"

namespace quorvane {

namespace {

Json parseBody(const QByteArray& body)
{
    if (body.isEmpty())
        return Json();
    // With exceptions switched off, malformed JSON comes back as a discarded value, so a broken
    // error body cannot replace the error being built.
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// A member as text: error bodies carry their codes as texts or as integers.
std::optional<QString> textMember(const Json& object, const char* name)
{
    return JsonReader(object).text(name, JsonReader::TextOf::stringsAndIntegers);
}

QString fallbackMessage(int httpStatus, const QByteArray& reasonPhrase, const QByteArray& body,
    const Json& parsed)
{
    // Only a body that is not JSON is shown as it came. For status 502 with the body {"x":1}, the
    // reason phrase "Bad Gateway" is used, and without a phrase the text is "HTTP 502".
    if (!body.isEmpty() && parsed.is_discarded())
        return QString::fromUtf8(body);
    if (!reasonPhrase.isEmpty())
        return QString::fromUtf8(reasonPhrase);
    return QStringLiteral("HTTP %1").arg(httpStatus);
}

} // namespace

// m_what is built from m_message, not from the moved-from parameter. This relies on the class
// declaring m_message before m_what.
BackendException::BackendException(QString code, QString message, Json details,
    std::optional<QString> hint, int httpStatus)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
    , m_httpStatus(httpStatus)
    , m_what(m_message.toUtf8())
{
}

QString BackendException::detailsText() const
{
    if (m_details.is_null() || m_details.is_discarded())
        return {};
    if (m_details.is_string())
        return QString::fromStdString(m_details.get<std::string>());
    return QString::fromStdString(m_details.dump());
}

BackendException BackendException::fromResponse(int httpStatus, const QByteArray& reasonPhrase,
    const QByteArray& body)
{
    const Json parsed = parseBody(body);
    QString code = textMember(parsed, "code").value_or(QString::number(httpStatus));
    QString message = textMember(parsed, "message")
                          .value_or(fallbackMessage(httpStatus, reasonPhrase, body, parsed));
    // parsed is const, and operator[] on a const object must not be given a missing key, so
    // contains() has to come first.
    Json details = parsed.is_object() && parsed.contains("details") ? parsed["details"] : Json();
    std::optional<QString> hint = textMember(parsed, "hint");
    return BackendException(std::move(code), std::move(message), std::move(details),
        std::move(hint), httpStatus);
}

AuthException::AuthException(QString message, std::optional<int> httpStatus,
    std::optional<QString> errorCode)
    : m_message(std::move(message))
    , m_httpStatus(httpStatus)
    , m_errorCode(std::move(errorCode))
    , m_what(m_message.toUtf8())
{
}

QString AuthException::statusCode() const
{
    return m_httpStatus ? QString::number(*m_httpStatus) : QString();
}

AuthException AuthException::fromResponse(int httpStatus, const QByteArray& reasonPhrase,
    const QByteArray& body)
{
    const Json parsed = parseBody(body);
    // The gateway's {"message": "Invalid API key"} has no code of its own.
    std::optional<QString> errorCode = textMember(parsed, "error_code");
    // The token endpoint's {"error": "invalid_grant", "error_description": "..."} ends up here:
    // "invalid_grant" becomes the error code and the description the message.
    if (!errorCode)
        errorCode = textMember(parsed, "error");
    std::optional<QString> message = textMember(parsed, "msg");
    if (!message)
        message = textMember(parsed, "error_description");
    if (!message)
        message = textMember(parsed, "message");
    if (!message)
        message = fallbackMessage(httpStatus, reasonPhrase, body, parsed);
    return AuthException(*message, httpStatus, errorCode);
}

StorageException::StorageException(QString message, int httpStatus, QString error)
    : m_message(std::move(message))
    , m_httpStatus(httpStatus)
    , m_error(std::move(error))
    , m_what(m_message.toUtf8())
{
}

StorageException StorageException::fromResponse(int httpStatus, const QByteArray& reasonPhrase,
    const QByteArray& body)
{
    const Json parsed = parseBody(body);
    QString message = textMember(parsed, "message")
                          .value_or(fallbackMessage(httpStatus, reasonPhrase, body, parsed));
    // The status is that of the HTTP answer; a differing "statusCode" in the body is not read.
    return StorageException(std::move(message), httpStatus,
        textMember(parsed, "error").value_or(QString()));
}

// The phrase is inserted after the status, so a "%1" inside it stays as it is. With an empty
// phrase, trimmed() drops the space left after the number.
FunctionException::FunctionException(int httpStatus, Json body, QString reasonPhrase)
    : m_httpStatus(httpStatus)
    , m_body(std::move(body))
    , m_reasonPhrase(std::move(reasonPhrase))
    , m_what(QStringLiteral("Server function failed with HTTP %1 %2")
                 .arg(httpStatus)
                 .arg(m_reasonPhrase)
                 .trimmed()
                 .toUtf8())
{
}

// In withBackendDeadline() the duration is the limit that was set, not the time that actually
// passed.
TimeoutException::TimeoutException(QString message, std::chrono::milliseconds duration)
    : m_message(std::move(message))
    , m_duration(duration)
    , m_what(m_message.toUtf8())
{
}

HttpClientException::HttpClientException(Kind kind, QString message, QUrl url)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_url(std::move(url))
    , m_what(m_message.toUtf8())
{
}

TlsException::TlsException(QString message, bool certificateFailure)
    : m_message(std::move(message))
    , m_certificateFailure(certificateFailure)
    , m_what(m_message.toUtf8())
{
}

} // namespace quorvane

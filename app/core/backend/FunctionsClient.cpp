/*
 * Posts JSON to a named server function through the backend's session-aware send and turns the
 * answer into a FunctionResponse, or into an exception when the status is not 2xx.
 */
#include "core/backend/FunctionsClient.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"

namespace quorvane {

Json FunctionsClient::decodeBody(const QByteArray& contentType, const QByteArray& body)
{
    // Parameters and case are dropped: "Application/JSON; charset=utf-8" compares as
    // "application/json".
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (body.isEmpty())
        return "";
    if (type == "application/octet-stream" || type == "text/event-stream")
        return Json();
    if (type == "application/json" || type.endsWith("+json")) {
        // Parsing without exceptions: malformed JSON comes back discarded and falls through to the
        // plain text below.
        Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        if (!parsed.is_discarded())
            return parsed;
    }
    return QString::fromUtf8(body);
}

QCoro::Task<FunctionResponse> FunctionsClient::invoke(QString name, Json body)
{
    BackendRequest request;
    request.method = "POST";
    request.url = m_backend.endpoint("/functions/v1/" + QUrl::toPercentEncoding(name));
    request.setHeader("Content-Type", "application/json");
    request.body = dumpJson(body.is_null() ? Json::object() : body);
    const BackendResponse response = co_await m_backend.sendWithSession(std::move(request));

    FunctionResponse result;
    result.status = response.statusCode;
    result.contentType = response.header("Content-Type");
    result.data = decodeBody(result.contentType, response.body);
    // The body is decoded before this test so that the exception carries the server's decoded
    // error data.
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw FunctionException(response.statusCode, std::move(result.data),
            QString::fromUtf8(response.reasonPhrase));
    result.body = response.body;
    co_return result;
}

} // namespace quorvane

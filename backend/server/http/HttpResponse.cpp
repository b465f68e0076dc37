/*
 * Builds answers and turns them into HTTP/1.1 bytes. The factories fill status, headers and body;
 * wire() checks the headers, then writes the head and decides whether a body follows it.
 * serialize() joins those two parts.
 */
#include "http/HttpResponse.h"

#include <QDebug>

#include <charconv>

namespace quorvane::backend {

HttpResponse HttpResponse::json(int status, QByteArray body)
{
    // Shared texts: most answers carry this header, and copying these costs no allocation.
    static const QByteArray contentType("Content-Type");
    static const QByteArray jsonType("application/json; charset=utf-8");
    HttpResponse response;
    response.status = status;
    // Leaves room for one more header before the list has to grow.
    response.headers.reserve(2);
    response.headers.emplaceBack(contentType, jsonType);
    response.body = std::move(body);
    return response;
}

// dump() throws when a string in the document is not valid UTF-8, so callers must pass valid text
// or handle the exception.
HttpResponse HttpResponse::json(int status, const nlohmann::json &body)
{
    return json(status, QByteArray::fromStdString(body.dump()));
}

HttpResponse HttpResponse::json(int status, const nlohmann::ordered_json &body)
{
    return json(status, QByteArray::fromStdString(body.dump()));
}

HttpResponse HttpResponse::text(int status, QByteArray body, QByteArray contentType)
{
    HttpResponse response;
    response.status = status;
    response.headers.emplaceBack("Content-Type", std::move(contentType));
    response.body = std::move(body);
    return response;
}

// Sets no Content-Type. For a status that may carry a body, such as 404, wire() still writes
// "Content-Length: 0", so the client knows where the answer ends.
HttpResponse HttpResponse::empty(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

// Only the first match is replaced, and it keeps the spelling it was added with. Nothing is
// checked here: unsuitable bytes are caught in wire().
HttpResponse &HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return *this;
        }
    }
    headers.emplaceBack(name, value);
    return *this;
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

namespace {

// True when the text holds a byte that could end a header line early or cut it short for a reader.
bool breaksFraming(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

} // namespace

QByteArray HttpResponse::serialize(bool keepAlive, bool headOnly) const
{
    Wire parts = wire(keepAlive, headOnly);
    return parts.body.isEmpty() ? std::move(parts.head) : parts.head + parts.body;
}

HttpResponse::Wire HttpResponse::wire(bool keepAlive, bool headOnly) const
{
    // Checked before anything is written, so a refused answer leaves no partial head. A colon is
    // refused in names only: there it would move the border between name and value, while values
    // may contain it.
    for (const auto &[name, value] : headers) {
        if (name.isEmpty() || breaksFraming(name) || name.contains(':') || breaksFraming(value)) {
            // Percent-encoding keeps control bytes out of the log line, and the value is not
            // logged.
            qWarning().noquote() << "refusing to send header" << QString::fromLatin1(name.left(60).toPercentEncoding())
                                 << "with a line break in it";
            // The replacement drops the original headers and body. Its single fixed header passes
            // the check, so this recursion goes one level deep.
            return json(500, QByteArray(R"({"message":"Internal server error"})")).wire(keepAlive, headOnly);
        }
    }
    // Numbers written in place: the head is the one allocation of the answer's framing.
    const auto putNumber = [](QByteArray &text, qint64 value) {
        // The longest qint64 takes 20 characters with its sign, so to_chars() always has room. It
        // writes no terminating NUL, hence the explicit length in append().
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text.append(digits, end - digits);
    };
    Wire out;
    out.head.reserve(256);
    out.head += "HTTP/1.1 ";
    putNumber(out.head, status);
    out.head += ' ';
    out.head += reasonText(status);
    out.head += "\r\n";
    for (const auto &[name, value] : headers) {
        out.head += name;
        out.head += ": ";
        out.head += value;
        out.head += "\r\n";
    }
    // HTTP gives 1xx, 204 and 304 answers no body: the head ends at the blank line. A body set on
    // such a response is dropped, and no Content-Length is written.
    const bool bodyless = status < 200 || status == 204 || status == 304;
    if (!bodyless) {
        out.head += "Content-Length: ";
        // The full body size is announced even with headOnly: a 12-byte body gives
        // "Content-Length: 12" and an empty out.body, as HEAD expects.
        putNumber(out.head, body.size());
        out.head += "\r\n";
    }
    if (!keepAlive)
        out.head += "Connection: close\r\n";
    out.head += "\r\n";
    // QByteArray is implicitly shared, so this copies no body bytes.
    if (!bodyless && !headOnly)
        out.body = body;
    return out;
}

const char *HttpResponse::reasonText(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    // A code without an entry, such as 418, is still sent with its own number, as "418 Status".
    default: return "Status";
    }
}

} // namespace quorvane::backend

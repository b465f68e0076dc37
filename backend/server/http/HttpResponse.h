#pragma once

#include <QByteArray>
#include <QList>

#include <nlohmann/json.hpp>

#include <utility>

namespace quorvane::backend {

// One answer. The connection adds Content-Length, Date-less framing and keep-alive handling.
struct HttpResponse
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Fault injection: write the answer only after this many milliseconds (the worker keeps
    // serving other connections meanwhile), or drop the socket without answering.
    int delayMs = 0;
    bool dropConnection = false;
    bool closeConnection = false;

    static HttpResponse json(int status, QByteArray body);
    static HttpResponse json(int status, const nlohmann::json &body);
    static HttpResponse json(int status, const nlohmann::ordered_json &body);
    static HttpResponse text(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    static HttpResponse empty(int status);

    // Sets (replaces) a header. name as it should appear on the wire.
    HttpResponse &setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const; // case-insensitive

    static const char *reasonText(int status); // the same without a copy

    // The answer as it goes on the wire, with Content-Length and, when the connection ends
    // after it, "Connection: close". A header name or value that would break the framing (CR,
    // LF, NUL) never reaches the wire: the answer becomes a plain 500 instead.
    QByteArray serialize(bool keepAlive, bool headOnly) const;

    // The same in two parts, so that a large body is written as it is rather than copied
    // behind its head first; head + body is exactly serialize().
    struct Wire
    {
        QByteArray head;
        QByteArray body;
    };
    Wire wire(bool keepAlive, bool headOnly) const;
};

} // namespace quorvane::backend

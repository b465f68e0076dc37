#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <utility>

namespace quorvane::backend {

// One parsed HTTP/1.1 request. Header names are lower-cased; the body is complete (chunked
// bodies are already joined).
struct HttpRequest
{
    using Header = std::pair<QByteArray, QByteArray>;
    using QueryItem = std::pair<QString, QString>;

    QByteArray method;   // as sent, e.g. "GET"
    QByteArray target;   // the raw request target, e.g. "/rest/v1/trips?id=eq.1"
    QByteArray version;  // "HTTP/1.1" or "HTTP/1.0"
    QByteArray path;     // the raw (still percent-encoded) path without the query
    QByteArray rawQuery; // the raw query without "?"
    QList<Header> headers;
    QByteArray body;
    QHostAddress peer;

    // The first value of a header, empty when absent. name must be lower-case. A view, so that
    // a literal name costs no allocation.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;

    // Query items in their order, decoded as the URL form encoding has it: "+" is a blank,
    // then percent escapes as UTF-8 (so "%2B" is a plus).
    QList<QueryItem> queryItems() const;

    static QString percentDecode(QByteArrayView raw);
    // One name or value of a query string: "+" as a blank, then percent escapes.
    static QString formDecode(QByteArrayView raw);
};

} // namespace quorvane::backend

/*
 * Looks up headers and decodes query strings on demand from the raw bytes held in the request.
 * queryItems() cuts rawQuery into pieces first and passes each through formDecode(), which ends in
 * percentDecode().
 */
#include "http/HttpRequest.h"

namespace quorvane::backend {

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (key == name)
            return value;
    return {};
}

// Tells a header with an empty value from an absent one; header() returns an empty array for both.
bool HttpRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &header : headers)
        if (header.first == name)
            return true;
    return false;
}

QString HttpRequest::percentDecode(QByteArrayView raw)
{
    if (!raw.contains('%'))
        return QString::fromUtf8(raw);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw.toByteArray()));
}

QString HttpRequest::formDecode(QByteArrayView raw)
{
    if (!raw.contains('+'))
        return percentDecode(raw);
    QByteArray spaced = raw.toByteArray();
    spaced.replace('+', ' ');
    return percentDecode(spaced);
}

QList<HttpRequest::QueryItem> HttpRequest::queryItems() const
{
    QList<QueryItem> items;
    if (rawQuery.isEmpty())
        return items;
    const QByteArrayView all(rawQuery);
    qsizetype start = 0;
    // Splitting comes before decoding, so an escaped "%26" or "%3D" stays inside its item.
    // "a=1&&b" gives ("a", "1") and ("b", ""): the empty piece is skipped.
    while (start <= all.size()) {
        qsizetype end = all.indexOf('&', start);
        if (end < 0)
            end = all.size();
        const QByteArrayView part = all.sliced(start, end - start);
        start = end + 1;
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            items.append({formDecode(part), QString()});
        else
            items.append({formDecode(part.first(eq)), formDecode(part.sliced(eq + 1))});
    }
    return items;
}

} // namespace quorvane::backend

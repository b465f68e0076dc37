/*
 * Reads a multipart/form-data body held wholly in memory. The caller first takes the boundary from
 * the Content-Type header with boundaryOf, then hands it to parse, which walks from delimiter to
 * delimiter and collects the parts. Both use the same helper to read header parameters. A
 * malformed body gives no parts at all, not the ones read so far.
 */
#include "MultipartForm.h"

namespace quorvane::backend::storage::MultipartForm {

namespace {

// The value of a parameter in a header such as `form-data; name="file"; filename="a.pdf"`.
QByteArray parameter(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &raw : header.split(';')) {
        const QByteArray item = raw.trimmed();
        const qsizetype eq = item.indexOf('=');
        // Skips pieces without a name before "=", such as the leading form-data. The caller must
        // pass the name in lower case.
        if (eq <= 0 || item.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        // A lone quote both starts and ends with one, so the size check leaves it alone.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).replace("\\\"", "\"");
        return value;
    }
    return {};
}

} // namespace

QByteArray boundaryOf(const QByteArray &contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray type = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
    if (type != "multipart/form-data")
        return {};
    // Without a semicolon this searches from position 0, finds no "=" and yields an empty
    // boundary.
    const QByteArray boundary = parameter(contentType.mid(semicolon + 1), "boundary");
    // RFC 2046: 1 to 70 characters.
    return boundary.size() <= 70 ? boundary : QByteArray();
}

std::optional<QList<Part>> parse(const QByteArray &body, const QByteArray &boundary)
{
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // Text before the first delimiter is skipped.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    QList<Part> parts;
    while (true) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            return std::nullopt;
        Part part;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = parameter(value, "name");
                part.fileName = parameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype bodyStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it stays out of the body.
        const qsizetype next = body.indexOf("\r\n" + delimiter, bodyStart);
        if (next < 0)
            return std::nullopt;
        part.body = body.mid(bodyStart, next - bodyStart);
        parts.append(std::move(part));
        // Steps over that line break: with next at 50, pos becomes 52, where the dashes begin.
        pos = next + 2;
    }
}

} // namespace quorvane::backend::storage::MultipartForm

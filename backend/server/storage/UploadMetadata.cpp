/*
 * Turns an Upload-Metadata header into a hash of decoded values and writes such a hash back as
 * header text. parse drops the whole header at the first bad pair, so a caller gets either every
 * pair or none. format sorts its keys, so equal hashes give equal text.
 */
#include "UploadMetadata.h"

#include <QList>

#include <algorithm>

namespace quorvane::backend::storage::UploadMetadata {

std::optional<QHash<QString, QByteArray>> parse(const QByteArray &header)
{
    QHash<QString, QByteArray> out;
    const QByteArray trimmed = header.trimmed();
    if (trimmed.isEmpty())
        return out;
    // A trailing or doubled comma yields an empty pair, whose empty key refuses the header.
    for (const QByteArray &rawPair : trimmed.split(',')) {
        const QByteArray pair = rawPair.trimmed();
        const qsizetype space = pair.indexOf(' ');
        const QByteArray key = space < 0 ? pair : pair.left(space);
        const QByteArray value = space < 0 ? QByteArray() : pair.mid(space + 1).trimmed();
        if (key.isEmpty() || key.contains(' ') || value.contains(' '))
            return std::nullopt;
        for (const char c : key)
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
                return std::nullopt;
        const QString name = QString::fromLatin1(key);
        if (out.contains(name))
            return std::nullopt;
        // A key standing alone decodes to an empty value, which format writes back as the key
        // alone.
        const auto decoded = QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        out.insert(name, decoded.decoded);
    }
    return out;
}

QByteArray format(const QHash<QString, QByteArray> &pairs)
{
    QList<QString> keys = pairs.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray out;
    for (const QString &key : keys) {
        if (!out.isEmpty())
            out += ',';
        out += key.toLatin1();
        const QByteArray &value = pairs.value(key);
        if (!value.isEmpty())
            out += ' ' + value.toBase64();
    }
    return out;
}

} // namespace quorvane::backend::storage::UploadMetadata

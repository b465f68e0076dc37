/*
 * Checks bucket ids, object names, listing prefixes and UUID texts, and turns an encoded URL path
 * into a checked name. Decoding and prefix checks both end in isValidObjectName, so a change there
 * affects them too.
 */
#include "ObjectKey.h"

#include <QStringDecoder>
#include <QUuid>
#include <QUrl>

namespace quorvane::backend::storage::ObjectKey {

bool isValidBucketId(const QString &bucket)
{
    if (bucket.isEmpty() || bucket.size() > 100)
        return false;
    for (const QChar c : bucket) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_'
            || u == '.';
        if (!ok)
            return false;
    }
    return bucket != QLatin1String(".") && bucket != QLatin1String("..");
}

bool isValidObjectName(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: "é" takes two.
    if (name.isEmpty() || name.toUtf8().size() > 1024)
        return false;
    if (name.startsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == '\\' || c.isNonCharacter() || u == QChar::ReplacementCharacter)
            return false;
    }
    // Empty segments are kept by the split, so "a//b" is refused.
    const auto segments = QStringView(name).split(QLatin1Char('/'));
    for (const QStringView segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

bool isValidPrefix(const QString &prefix)
{
    if (prefix.isEmpty())
        return true;
    QString trimmed = prefix;
    // Only one slash is dropped: "a/b/" passes as "a/b", but "a//" and "/" are refused.
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return isValidObjectName(trimmed);
}

std::optional<QString> decodeObjectPath(const QByteArray &encoded)
{
    // Decoding comes before the check, so "%2e%2e" is judged as "..".
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8(bytes);
    if (utf8.hasError() || !isValidObjectName(name))
        return std::nullopt;
    return name;
}

bool isUuidText(const QString &text)
{
    // The length rules out the 38-character form in braces; the null UUID is refused too.
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace quorvane::backend::storage::ObjectKey

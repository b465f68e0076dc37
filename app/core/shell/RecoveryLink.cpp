#include "core/shell/RecoveryLink.h"

namespace quorvane {

namespace {

constexpr qsizetype kMaxLinkBytes = 16384;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUriCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    static constexpr QByteArrayView allowed("-._~:/?#[]@!$&'()*+,;=%");
    return allowed.contains(c);
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool isValidRecoveryLink(QByteArrayView link)
{
    static constexpr QByteArrayView prefix("quorvane://auth");
    static constexpr QByteArrayView path("/reset-password");
    if (link.size() < prefix.size() + path.size() || link.size() > kMaxLinkBytes)
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (asciiLower(link[i]) != prefix[i])
            return false;
    }
    if (link.sliced(prefix.size(), path.size()) != path)
        return false;
    const qsizetype rest = prefix.size() + path.size();
    if (link.size() > rest && link[rest] != '?' && link[rest] != '#')
        return false;
    for (qsizetype i = 0; i < link.size(); ++i) {
        const char c = link[i];
        if (!isUriCharacter(c))
            return false;
        if (c == '%' && (i + 2 >= link.size() || !isHexDigit(link[i + 1]) || !isHexDigit(link[i + 2])))
            return false;
    }
    return true;
}

bool isValidRecoveryLinkData(QByteArrayView data)
{
    if (data.size() < 2 || data.size() > kMaxLinkBytes + 1 || data.back() != '\0')
        return false;
    return isValidRecoveryLink(data.first(data.size() - 1));
}

quint64 fnv1a64Utf16(QStringView text)
{
    quint64 hash = 14695981039346656037ULL;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 1099511628211ULL;
    }
    return hash;
}

QString installationIdentity(const QString& executablePath)
{
    return QString::number(fnv1a64Utf16(executablePath.toLower()));
}

} // namespace quorvane

/*
 * Reads the PKCE method name, checks the shape of a value and tests a verifier against a
 * challenge. verify() applies isWellFormed() to the verifier alone; a challenge of the wrong
 * length fails in SecureToken::equal().
 */
#include "Pkce.h"

#include "SecureToken.h"

#include <QCryptographicHash>

namespace quorvane::backend::auth::Pkce {

// Leaves method untouched when it returns false, so test the result before using it.
bool parseMethod(const QString &text, Method &method)
{
    if (text.compare(QLatin1String("s256"), Qt::CaseInsensitive) == 0) {
        method = Method::S256;
        return true;
    }
    if (text.compare(QLatin1String("plain"), Qt::CaseInsensitive) == 0) {
        method = Method::Plain;
        return true;
    }
    return false;
}

bool isWellFormed(const QString &value)
{
    if (value.size() < 43 || value.size() > 128)
        return false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
            || u == '.' || u == '_' || u == '~';
        if (!ok)
            return false;
    }
    return true;
}

bool verify(const QString &challenge, Method method, const QString &verifier)
{
    if (!isWellFormed(verifier))
        return false;
    QByteArray expected;
    // The 32 bytes of a SHA-256 become 43 base64url characters without padding; a padded form
    // would have 44 and not match an unpadded challenge.
    if (method == Method::S256) {
        expected = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    } else {
        expected = verifier.toLatin1();
    }
    return SecureToken::equal(expected, challenge.toLatin1());
}

} // namespace quorvane::backend::auth::Pkce

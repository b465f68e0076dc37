/*
 * Makes random tokens, hashes them for storage and compares byte strings without leaking where
 * they differ.
 */
#include "SecureToken.h"

#include <sodium.h>

#include <QCryptographicHash>

#include <stdexcept>

namespace quorvane::backend::auth::SecureToken {

QString generate(int bytes)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
    // The default 32 bytes give a token of 43 characters. The array is left unfilled because
    // randombytes_buf overwrites all of it.
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), static_cast<std::size_t>(raw.size()));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString digest(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool equal(const QByteArray &a, const QByteArray &b)
{
    // sodium_memcmp takes a single length, so both sides must have it. This early return can
    // reveal a difference in length, but not in content.
    if (a.size() != b.size())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), static_cast<std::size_t>(a.size())) == 0;
}

} // namespace quorvane::backend::auth::SecureToken

/*
 * Hashes bytes in one OpenSSL call and spells the digest in hex; if that call fails, Qt computes
 * the same digest instead.
 */
#include "core/encryption/ContentDigest.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

namespace quorvane {

QString sha256Hex(QByteArrayView bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), std::size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    static constexpr char kHex[] = "0123456789abcdef";
    // May start uninitialized because 32 bytes fill all 64 places: 0xAF as byte 1 puts 'a' at 2
    // and 'f' at 3.
    QString out(64, Qt::Uninitialized);
    QChar* chars = out.data();
    for (unsigned int i = 0; i < length; ++i) {
        chars[2 * i] = QLatin1Char(kHex[digest[i] >> 4]);
        chars[2 * i + 1] = QLatin1Char(kHex[digest[i] & 0xF]);
    }
    return out;
}

} // namespace quorvane

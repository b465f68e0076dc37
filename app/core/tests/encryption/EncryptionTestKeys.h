#pragma once

#include "core/encryption/AesGcmCipher.h"
#include "core/encryption/EncryptionService.h"

#include <QByteArray>
#include <QString>

namespace quorvane::testing {

// A fixed 32-byte key whose bytes all equal `fill`.
inline QByteArray testKey(char fill = 0x11)
{
    return QByteArray(EncryptionService::kKeyBytes, fill);
}

// An envelope of arbitrary clear bytes (not necessarily UTF-8) under `key`, as the cipher writes
// envelopes, with a fixed nonce.
inline QString envelopeOfBytes(QByteArrayView key, QByteArrayView clear)
{
    const QByteArray nonce(AesGcmCipher::kNonceBytes, '\x07');
    QByteArray sealed;
    AesGcmCipher(key).encrypt(reinterpret_cast<const unsigned char*>(nonce.constData()), clear, sealed);
    return QStringLiteral("{\"v\":\"v1\",\"iv\":\"%1\",\"ct\":\"%2\"}")
        .arg(QString::fromLatin1(nonce.toBase64()), QString::fromLatin1(sealed.toBase64()));
}

} // namespace quorvane::testing

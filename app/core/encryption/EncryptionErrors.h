#pragma once

// The failures of the field cipher and the key hierarchy that callers tell apart by type. Wrong
// states (no key, a key that changed meanwhile, an account that changed) are StateError; a key of
// the wrong length is std::invalid_argument.

#include <QString>

#include <stdexcept>

namespace quorvane {

// Stored text that cannot be read as an envelope or a wrapped key: not JSON, an unknown version,
// a missing member, bad Base64, too few bytes, clear bytes that are not UTF-8.
class EncryptionFormatError : public std::runtime_error {
public:
    explicit EncryptionFormatError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// AES-GCM refused the ciphertext: another key, or a changed byte, nonce or tag.
class CipherAuthenticationError : public std::runtime_error {
public:
    CipherAuthenticationError() : std::runtime_error("The ciphertext failed authentication") {}
};

} // namespace quorvane

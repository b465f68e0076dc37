#pragma once

#include "core/runtime/Json.h"

#include <QString>

#include <optional>

namespace quorvane {

// The JSON mapping of a record's encrypted text field. It never runs the cipher: every path that
// builds such a record reads a row that FieldEncryption has decrypted, and every path that stores
// one encrypts the row it writes, so the record holds and writes the plaintext.
struct EncryptedStringConverter {
    // Null stays null; a text as it is (an envelope that did not decrypt stays as stored); any
    // other value its text form.
    static std::optional<QString> fromJson(const Json& value);
    // The text.
    static Json toJson(const std::optional<QString>& value);
};

} // namespace quorvane

#pragma once

#include "core/runtime/Json.h"

#include <QString>

#include <optional>

namespace quorvane {

// The JSON mapping of a record's encrypted text field. It never runs the cipher: it translates
// through CiphertextCache only, so that a record built from a decrypted row writes an unchanged
// value back as the very envelope it was read from, and an envelope it never saw stays as stored.
struct EncryptedStringConverter {
    // Null stays null; a text that begins with "{" is its cached plaintext when known; another
    // text as it is; any other value its text form.
    static std::optional<QString> fromJson(const Json& value);
    // The cached envelope of the text when known, else the text.
    static Json toJson(const std::optional<QString>& value);
};

} // namespace quorvane

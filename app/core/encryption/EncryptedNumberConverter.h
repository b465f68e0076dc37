#pragma once

#include "core/runtime/Json.h"

#include <optional>

namespace quorvane {

// The JSON mapping of a record's encrypted real field, on decrypted rows as
// EncryptedStringConverter is.
struct EncryptedNumberConverter {
    // Null, and values that are neither numbers nor texts, read as none; a number as it is; a text
    // parsed as a real, none when it is not one (an envelope that did not decrypt among them).
    static std::optional<double> fromJson(const Json& value);
    // The number.
    static Json toJson(const std::optional<double>& value);
};

} // namespace quorvane

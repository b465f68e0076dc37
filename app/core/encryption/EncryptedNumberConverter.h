#pragma once

#include "core/runtime/Json.h"

#include <optional>

namespace quorvane {

// The JSON mapping of a record's encrypted real field, through CiphertextCache as
// EncryptedStringConverter does.
struct EncryptedNumberConverter {
    // Null, and values that are neither numbers nor texts, read as none; a number as it is; a text
    // (an envelope replaced by its cached plaintext when known) parsed as a real, none when it is
    // not one.
    static std::optional<double> fromJson(const Json& value);
    // The cached envelope of the number's text form (1500.0) when known, else the number.
    static Json toJson(const std::optional<double>& value);
};

} // namespace quorvane

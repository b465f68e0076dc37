#pragma once

// Reading the fields of one JSON row of a reply: texts, numbers, instants and flags, each either
// required (a FormatError naming the row and the key) or optional.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QString>

#include <optional>

namespace quorvane {

// Text only; anything else (null, a number) is none.
std::optional<QString> optionalRowText(const Json& row, const char* key);
// FormatError `what` + " without " + key when missing or not text.
QString requiredRowText(const Json& row, const char* key, const char* what);
// None when missing or null; FormatError when present but not a number.
std::optional<double> optionalRowNumber(const Json& row, const char* key, const char* what);
// A readable ISO-8601 text; none otherwise.
std::optional<Instant> optionalRowInstant(const Json& row, const char* key);
// True only for the boolean true.
bool rowFlag(const Json& row, const char* key);

} // namespace quorvane

#pragma once

// The checks of the personal profile's fields, applied to the text as typed.

#include "core/runtime/TextPair.h"

#include <QString>

#include <optional>

namespace quorvane {

// "Please enter your name", "Name cannot be only whitespace", "Name cannot be longer than 50
// characters", or none.
std::optional<TextPair> validateProfileName(const QString& name);
// "Phone number cannot be longer than 20 characters", or none (an empty phone is fine).
std::optional<TextPair> validateProfilePhone(const QString& phone);

} // namespace quorvane

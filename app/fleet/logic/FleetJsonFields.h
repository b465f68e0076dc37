#pragma once

#include "core/runtime/Json.h"

#include <QString>

#include <optional>

namespace quorvane::fleetJson {

// An optional text column as the backend's JSON: the text, or null when it is absent.
inline Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace quorvane::fleetJson

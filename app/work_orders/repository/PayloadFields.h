#pragma once

#include "core/runtime/Json.h"

#include <QString>

#include <optional>

namespace quorvane::payloadFields {

// A work order's optional column as the backend's JSON: the value, or null when it is absent.
inline Json text(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

template <typename T>
Json orNull(const std::optional<T>& value)
{
    return value ? Json(*value) : Json();
}

} // namespace quorvane::payloadFields

#pragma once

#include "core/runtime/Json.h"

#include <QString>

namespace quorvane::tariffRows {

// A backend row's text column; empty when the key is missing or not a string.
inline QString textOf(const Json& row, const char* key)
{
    const auto found = row.find(key);
    return found != row.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace quorvane::tariffRows

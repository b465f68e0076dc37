#pragma once

#include "core/runtime/Json.h"

#include <QString>

#include <optional>

namespace quorvane {

// The text of a member of a backend row, or none when the row is not an object or the member is
// missing, null or not a text.
inline std::optional<QString> textMember(const Json& row, const char* key)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

// The same, none also for an empty text.
inline std::optional<QString> nonEmptyTextMember(const Json& row, const char* key)
{
    auto text = textMember(row, key);
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace quorvane

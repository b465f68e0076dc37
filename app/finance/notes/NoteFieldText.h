#pragma once

#include <QString>

#include <optional>

namespace quorvane::noteFields {

// A note's optional text field as stored: trimmed, or none when nothing is left.
inline std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace quorvane::noteFields

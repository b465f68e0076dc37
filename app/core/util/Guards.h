#pragma once

#include <QString>
#include <QStringView>
#include <concepts>
#include <optional>

namespace quorvane {

// Whether the text is a UUID in its canonical 8-4-4-4-12 hexadecimal form (any letter case).
bool isUuid(const std::optional<QString>& text);

// Whether a membership's role text ("owner", "admin", "member", "driver") may manage the company.
bool isOwnerOrAdmin(QStringView role);

// The same for a membership record.
template <typename Member>
    requires requires(const Member& m) { QStringView(m.role); }
bool isOwnerOrAdmin(const Member& member)
{
    return isOwnerOrAdmin(QStringView(member.role));
}

} // namespace quorvane

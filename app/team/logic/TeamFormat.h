#pragma once

// The small text rules of onboarding and the team screens: expiry and joined labels, role labels,
// the VAT field's normal form and the VIES address as one text.

#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"

#include <QString>

#include <optional>

namespace quorvane {

struct VatCheckResult;

// "Expired" once `now` is past `expiresAt`; else whole days ("in 3d"), whole hours ("in 5h") or
// "soon", each cut towards zero. Exactly the expiry instant reads "soon".
QString formatInvitationExpiry(Instant expiresAt, Instant now, Language language);

// Day/month/year of the instant's UTC date without leading zeros ("5/3/2025").
QString formatJoinedDate(Instant joinedAt, Language language);

// Only A-Z, a-z and 0-9, upper-cased.
QString normalizeVatInput(const QString& text);

// Street, then postal code and city, then the upper-cased country code, one line each; none when
// all are blank.
std::optional<QString> formatViesAddress(const VatCheckResult& result);

// The label of a role given to someone joining or changed to: "Admin" for admin (any letter
// case), "Member" for every other role.
QString joinedRoleLabel(const QString& role, Language language);

// The role badge's kind for a stored role text: owner, admin and driver by name, anything else a
// member.
enum class RoleBadgeKind { owner, admin, member, driver };
RoleBadgeKind roleBadgeKind(const QString& role);
QString roleBadgeText(RoleBadgeKind kind, Language language);

// The claim status badge: pending, approved and rejected in any letter case by their labels, any
// other status as received with "_" as blanks.
QString claimStatusText(const QString& status, Language language);

// A failure's text with its first "Exception: " removed.
QString withoutExceptionPrefix(QString text);

} // namespace quorvane

#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of team show alike, each once with its English and Bulgarian form.
namespace quorvane::teamSharedTexts {

inline constexpr TextPair codeHint{"e.g., ABCD1234", "напр. ABCD1234"};
inline constexpr TextPair demoteToMember{"Demote to Member", "Понижи до член"};
inline constexpr TextPair invitationCode{"Invitation Code", "Код за покана"};
inline constexpr TextPair inviteTeamMember{"Invite Team Member", "Покани член на екипа"};
inline constexpr TextPair promoteToAdmin{"Promote to Admin", "Повиши до администратор"};
inline constexpr TextPair role{"Role", "Роля"};

} // namespace quorvane::teamSharedTexts

#pragma once

// The texts the vehicle panel shares with its folder dialogs.

#include "core/runtime/TextPair.h"

namespace quorvane::gpsFolderTexts {

inline constexpr TextPair unassigned{"Unassigned", "Неназначени"};
inline constexpr TextPair error{"Error: ", "Грешка: "};

} // namespace quorvane::gpsFolderTexts

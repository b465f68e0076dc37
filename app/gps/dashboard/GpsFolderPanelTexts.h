#pragma once

// The texts the vehicle panel shares with its folder dialogs.

#include "core/runtime/TextPair.h"

namespace quorvane::gpsFolderTexts {

} // namespace quorvane::gpsFolderTexts

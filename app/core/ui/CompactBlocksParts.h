#pragma once

// What the compact building blocks' files share: their texts.

#include "core/runtime/TextPair.h"

namespace quorvane {

namespace compactBlocksTexts {
inline constexpr TextPair confirm{"Confirm", "Потвърди"};
inline constexpr TextPair cancel{"Cancel", "Отказ"};
inline constexpr TextPair close{"Close", "Затвори"};
inline constexpr TextPair back{"Back", "Назад"};
} // namespace compactBlocksTexts

} // namespace quorvane

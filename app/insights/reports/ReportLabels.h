#pragma once

// Column labels that finance and transport reports share.

#include "core/runtime/TextPair.h"

namespace quorvane::report_labels {

inline constexpr TextPair kGross{"Gross", "Общо"};
inline constexpr TextPair kGroup{"Group", "Група"};
inline constexpr TextPair kNet{"Net", "Нетно"};

} // namespace quorvane::report_labels

#pragma once

#include "core/runtime/TextPair.h"

#include <QString>
#include <cstdint>

namespace quorvane {

// "3 documents · 1 transaction · 0 attachments" in the given language: the singular form for a
// count of exactly 1, the plural for every other count.
QString countSummary(Language language, std::int64_t documents, std::int64_t transactions,
    std::int64_t attachments);

} // namespace quorvane

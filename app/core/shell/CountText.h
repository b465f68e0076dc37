#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

namespace quorvane {

// A count with its noun in the form the count takes: "1 record" / "1 запис", "3 records" /
// "3 записа". `one` and `many` carry the noun with its leading blank.
inline QString countText(qint64 count, const TextPair& one, const TextPair& many, Language language)
{
    return QString::number(count) + (count == 1 || count == -1 ? one : many).pick(language);
}

} // namespace quorvane

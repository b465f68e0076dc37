#pragma once

// The small texts of the GPS dashboard that are worked out from values.

#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"

#include <QString>

namespace quorvane {

// The time from `since` to `now` in whole units: "12s ago", "5m ago", "2h 3m ago" (Bulgarian
// "преди 12с", "преди 5м", "преди 2ч 3м").
QString formatGpsUpdateAge(Instant since, Instant now, Language language);

} // namespace quorvane

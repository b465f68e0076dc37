#pragma once

// A span of time picked with a date-range control.

#include "core/models/Record.h"
#include "core/runtime/Instant.h"

namespace quorvane {

struct DateTimeRange {
    QUORVANE_RECORD(DateTimeRange,
        (Instant) start,
        (Instant) end)
};

} // namespace quorvane

// Instantiated once, in DateTimeRange.cpp.
QUORVANE_RECORD_EXTERN(quorvane::DateTimeRange)

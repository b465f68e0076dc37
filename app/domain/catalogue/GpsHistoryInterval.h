#pragma once

#include "core/models/Record.h"

namespace quorvane {

// One time window of a GPS history load.
struct GpsHistoryInterval {
    QUORVANE_RECORD(GpsHistoryInterval,
        (Instant) start,
        (Instant) end)

    // "2024-05-06T07:00:00.000Z - 2024-05-06T13:00:00.000Z": both ends in UTC, with milliseconds
    // and three more digits only when there are microseconds.
    QString ownTextForm() const;
};

} // namespace quorvane

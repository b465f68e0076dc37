#pragma once

// The fixed "now" of the parser tests and UTC instants of whole days.

#include "core/runtime/Instant.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace quorvane::tacho::testing {

inline Instant utcDay(QDate day, int minute = 0)
{
    return Instant::fromUtcMicros(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000)
        .addSecs(qint64(minute) * 60);
}

inline const Instant kTestNow = utcDay(QDate(2024, 6, 15), 9 * 60);

} // namespace quorvane::tacho::testing

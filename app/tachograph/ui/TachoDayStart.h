#pragma once

#include "core/runtime/Instant.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace quorvane {

// Midnight of `day` on the machine's clock: where a saved import's shown day range starts.
inline Instant tachoDayStart(QDate day)
{
    return Instant::fromDateTime(QDateTime(day, QTime(0, 0)));
}

} // namespace quorvane

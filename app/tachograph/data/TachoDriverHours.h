#pragma once

// Each driver's hours at a moment: driven since the last daily rest, this week and in this and
// last week; what is left until the break and the limits; the availability status and the earliest
// legal departure. One calculation over the same driving-rule engine as the server's findings.

#include "core/models/Record.h"
#include "domain/catalogue/TachographEnums.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvane {

struct TachoDriverHours {
    QUORVANE_RECORD(TachoDriverHours,
        (QString) subjectId,
        (std::optional<QString>) workerId,
        (QString) displayName,
        // Where the latest of the driver's days came from ("DDD file", "Eurowag API", ...), or
        // "No historical source" without days.
        (QString) sourceLabel,
        (std::optional<QDate>) latestRecordDate,
        (std::optional<QString>) currentActivity,
        (qint64) dailyDrivingMinutes,
        (qint64) weeklyDrivingMinutes,
        (qint64) fortnightDrivingMinutes,
        (qint64) weeklyWorkingMinutes,
        (qint64) currentRestMinutes,
        (qint64) minutesUntilBreak,
        (qint64) dailyRemainingMinutes,
        (qint64) weeklyRemainingMinutes,
        (qint64) fortnightRemainingMinutes,
        (std::optional<Instant>) availableAt,
        (TachoAvailabilityStatus) status,
        (bool) hasCompleteCoverage,
        (qint64) reviewCount)
};

// One row of the hours page (a driver subject with its effective days, open findings and latest
// live snapshot) at `now`. Days and weeks are UTC. Throws FormatError on a malformed row.
TachoDriverHours driverHoursFromRow(const nlohmann::json& row, Instant now);

} // namespace quorvane

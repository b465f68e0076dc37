#pragma once

#include "domain/catalogue/TachographEnums.h"

#include <QString>

#include <optional>

namespace quorvane {

// One driver's driving time as the tachograph data leave it: the availability and the minutes left
// until the next break and of the daily, weekly and fortnight allowances.
struct DriverDrivingStatus {
    std::optional<QString> workerId;
    TachoAvailabilityStatus status = TachoAvailabilityStatus::insufficientData;
    int minutesUntilBreak = 0;
    int dailyMinutesLeft = 0;
    int weeklyMinutesLeft = 0;
    int fortnightMinutesLeft = 0;
};

} // namespace quorvane

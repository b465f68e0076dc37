#pragma once

// The driver-slot periods of a day's activities as the daily records store them: a list of
// {"type", "startTime", "endTime", "isDriverSlot", "cardInserted", "crew_status", "manualEntry"}
// objects with UTC times in ISO 8601. Unreadable entries are left out; an entry made by hand counts
// as recorded with the card.

#include "tachograph/rules/DrivingRules.h"

#include <QJsonArray>

namespace quorvane::tachorules {

QList<ActivityPeriod> driverPeriodsFromStored(const QJsonArray &activities);

} // namespace quorvane::tachorules

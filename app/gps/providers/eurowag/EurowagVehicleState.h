#pragma once

// Eurowag's vehicle-state list made into vehicles with CAN telemetry and the driver's tachograph
// state, and the duration and activity forms every provider's driver readers share.

#include "core/runtime/Json.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// Hours without leading zeros, a colon and two-digit minutes; seconds dropped; "-" for negative.
QString formatSignedHoursMinutes(qint64 seconds);
// Empty, "0", "0:00" and "00:00" (trimmed).
bool isZeroDurationText(const QString& text);

enum class TachoActivityCategory { drive, work, rest, brk };
std::optional<TachoActivityCategory> tachoActivityCategory(const QString& text);
QString tachoActivityLabel(TachoActivityCategory category, const QString& raw);
// The activity entry key of a category: "api_drive", "api_work", "api_break", "api_rest".
QString tachoActivityKey(TachoActivityCategory category);

// A boolean, a number (non-zero), or "true"/"1"/"on" and "false"/"0"/"off"; else none.
std::optional<bool> readFlexibleBool(const Json& value);

// The availability's current activity in the provider's words (numeric types named); none
// without one.
std::optional<QString> eurowagCurrentActivity(const Json* availability);
// The driver-availability structure's allowances; none when all twelve are absent.
std::optional<GpsDriverRemainingTimes> readDriverAvailability(const Json* availability);
// Today's durations of the driver state (whole seconds), the availability's current activity
// filling a zero entry of its category; in the order drive, work, break, rest.
QList<GpsActivityDuration> readEurowagActivityDurations(const Json& driverState, const Json* availability);

// The Customer API's driver list as id -> "name surname" (ids "null" and blank left out).
QHash<QString, QString> readEurowagDriverDirectory(const Json& answer);
// One element of the "vehicles-states" answer; none without an id or coordinates.
std::optional<GpsVehicle> readEurowagVehicleState(const Json& state, const QHash<QString, QString>& driverNames,
    const QString& accountId, const QString& accountLabel);

} // namespace quorvane

#pragma once

// Saved tachograph rows read back into the download's records. Times are UTC: a text without a
// zone (as older rows hold) is read as UTC as well.

#include "core/runtime/Json.h"
#include "domain/catalogue/TachographRecords.h"

namespace quorvane {

// FormatError naming the five stored values for a missing or unknown activity type; FormatError
// for a missing or malformed time.
TachoActivity tachoActivityFromJson(const Json& object);
// A tacho_daily_records row.
TachoDailyRecord tachoDailyRecordFromJson(const Json& row);
// A tacho_vehicle_usages row.
TachoVehicleUsage tachoVehicleUsageFromJson(const Json& row);
// A tacho_imports row with its days (newest first) and vehicles.
TachoFile tachoFileFromRows(const Json& importRow, const Json& dayRows, const Json& usageRows);

// ISO-8601 text as a UTC instant; nothing when it does not parse.
std::optional<Instant> tachoInstantFromText(const QString& text);

} // namespace quorvane

#include "tachograph/api/TachoImportRecord.h"

namespace quorvane {

// A tacho_imports row; "legacy_parsed" for a row without a source type.
TachoImportRecord tachoImportRecordFromJson(const Json& row);

} // namespace quorvane

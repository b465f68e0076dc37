#pragma once

// Each driver's hours at a moment: driven since the last daily rest, this week and in this and
// last week; what is left until the break and the limits; the availability status and the earliest
// legal departure. One calculation over the same driving-rule engine as the server's findings.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "domain/catalogue/TachographEnums.h"

#include <QDate>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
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

// One effective day of a driver on the hours page. A row reads through records::fromJson, its
// date required (the first ten characters of a text, an ISO date), else, or for a day that is no
// object, the FormatError "Driver hours record without a readable day"; the source and coverage
// texts, else none; the activities as stored (read only when they are a list).
struct TachoHoursDay {
    QUORVANE_RECORD(TachoHoursDay,
        (QDate) recordDate,
        (std::optional<QString>) sourceType,
        (std::optional<QString>) coverageStatus,
        (nlohmann::ordered_json) activities)

    struct DayForm;
    template <typename Self = TachoHoursDay>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(recordDate, DayForm), QUORVANE_JSON_LENIENT(sourceType),
            QUORVANE_JSON_LENIENT(coverageStatus), QUORVANE_JSON_LENIENT(activities)};
    }
    [[noreturn]] static void jsonNotAnObject(const nlohmann::ordered_json& row);
};

// One row of the hours page: a driver subject with its effective days in answer order, open
// findings and latest live snapshot. Through records::fromJson: a row that is no object the
// FormatError "Driver hours row is not an object"; the id and name texts, else empty and
// "Driver"; the worker's id a text, else none; the findings any number cut to its whole part,
// else 0; the days a list, else none, a day that does not read failing the row; the snapshot as
// stored (used only when it is an object).
struct TachoHoursRow {
    QUORVANE_RECORD(TachoHoursRow,
        (QString) id,
        (std::optional<QString>) workerId,
        (QString) displayName,
        (qint64) openFindings,
        (QList<TachoHoursDay>) records,
        (nlohmann::ordered_json) snapshot)

    struct FindingsForm;
    struct DaysForm;
    template <typename Self = TachoHoursRow>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(id), QUORVANE_JSON_LENIENT(workerId), QUORVANE_JSON_LENIENT(displayName),
            QUORVANE_JSON_LENIENT(openFindings), QUORVANE_JSON_FORM(openFindings, FindingsForm),
            QUORVANE_JSON_FORM(records, DaysForm), QUORVANE_JSON_LENIENT(snapshot)};
    }
    static TachoHoursRow jsonDefaults();
    [[noreturn]] static void jsonNotAnObject(const nlohmann::ordered_json& row);
};

// The driver's hours from one row of the hours page at `now`. Days and weeks are UTC.
TachoDriverHours driverHoursAt(const TachoHoursRow& row, Instant now);

} // namespace quorvane

// The hours page's rows read through records::fromJson<TachoHoursRow>, compiled once with their
// forms in TachoDriverHours.cpp.
QUORVANE_RECORD_JSON_EXTERN(quorvane::TachoHoursDay)
QUORVANE_RECORD_JSON_EXTERN(quorvane::TachoHoursRow)

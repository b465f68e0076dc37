#pragma once

// One parsed tachograph download: the driver's identity, the days with their activity
// intervals, and the vehicles used.
//
// Days and activity times are UTC instants, as tachographs keep them: a day is the UTC midnight
// of the calendar day the download names, and activity times add its minutes of the day to it.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "domain/catalogue/TachographEnums.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace quorvane {

// The stored form of a saved day and its activities (tacho_daily_records rows): a time without a
// zone, as older rows hold them, is UTC, and every number reads as the real its document holds.
inline constexpr records::JsonRules kTachoDayJsonRules{.zonelessInstantsAsUtc = true, .numbersAsFiniteReals = true};

struct TachoActivity {
    QUORVANE_RECORD(TachoActivity,
        (TachoActivityType) type,
        (Instant) startTime,
        (Instant) endTime,
        (qint64) durationMinutes,
        (bool) isDriverSlot,
        (bool) cardInserted,
        (qint64) crewStatus,
        // Card downloads: entered by hand while the card was out (the activity is known).
        (bool) manualEntry)

    // An activity of a saved day (read with tachograph/data/TachoRowReading.h): the keys as
    // declared, the flags true unless stored (a manual entry false), the crew status 0; its type
    // and duration read before its times.
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr records::JsonRules jsonRules = kTachoDayJsonRules;
    template <typename Self = TachoActivity>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_KEY(crewStatus, "crew_status")};
    }
    static constexpr std::array jsonDefaultedFields{std::string_view("isDriverSlot"), std::string_view("cardInserted"),
        std::string_view("crewStatus"), std::string_view("manualEntry")};
    static TachoActivity jsonDefaults() { return TachoActivity{.isDriverSlot = true, .cardInserted = true}; }
    static constexpr std::array jsonReadOrder{std::string_view("type"), std::string_view("durationMinutes")};
};

struct TachoDailyRecord {
    QUORVANE_RECORD(TachoDailyRecord,
        (Instant) date,
        (QList<TachoActivity>) activities,
        (qint64) totalDrivingMinutes,
        (qint64) totalRestMinutes,
        (qint64) totalWorkMinutes,
        (qint64) totalAvailabilityMinutes,
        (std::optional<double>) distanceKm,
        (std::optional<qint64>) startOdometer,
        (std::optional<qint64>) endOdometer,
        // The vehicles the day was spent with, by registration.
        (QList<QString>) vehicleRegistrations)

    // A tacho_daily_records row (records::fromJson, with tachograph/data/TachoRowReading.h, where
    // its failures are worded): the date under "record_date", the activities read first, the
    // totals 0 and the lists empty unless stored; a fault fails as a FormatError naming it.
    static constexpr records::JsonRules jsonRules = kTachoDayJsonRules;
    template <typename Self = TachoDailyRecord>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_KEY(date, "record_date")};
    }
    static constexpr std::array jsonDefaultedFields{std::string_view("activities"), std::string_view("totalDrivingMinutes"),
        std::string_view("totalRestMinutes"), std::string_view("totalWorkMinutes"),
        std::string_view("totalAvailabilityMinutes"), std::string_view("vehicleRegistrations")};
    static constexpr std::array jsonReadOrder{std::string_view("activities")};
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    [[noreturn]] static void jsonNotAnObject(const nlohmann::ordered_json& row);
};

struct TachoVehicleUsage {
    QUORVANE_RECORD(TachoVehicleUsage,
        (QString) vehicleRegistration,
        (std::optional<QString>) vehicleCountry,
        (std::optional<Instant>) startTime,
        (std::optional<Instant>) endTime,
        (std::optional<qint64>) startOdometer,
        (std::optional<qint64>) endOdometer,
        (std::optional<QString>) vin)

    // A tacho_vehicle_usages row (records::fromJson, with tachograph/data/TachoRowReading.h, where
    // the forms live): the registration required, times without a zone UTC, odometers cut to
    // whole kilometres; a column of another kind, or a time that does not read, fails as a
    // FormatError naming it.
    struct TimeForm;
    struct OdometerForm;
    template <typename Self = TachoVehicleUsage>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(startTime, TimeForm), QUORVANE_JSON_FORM(endTime, TimeForm),
            QUORVANE_JSON_FORM(startOdometer, OdometerForm), QUORVANE_JSON_FORM(endOdometer, OdometerForm)};
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    [[noreturn]] static void jsonNotAnObject(const nlohmann::ordered_json& row);
};

struct TachoDriver {
    QUORVANE_RECORD(TachoDriver,
        (QString) cardNumber,
        (std::optional<QString>) firstName,
        (std::optional<QString>) lastName,
        (std::optional<Instant>) birthDate,
        (QString) countryCode,
        (std::optional<QString>) issuingAuthority)
};

struct TachoFile {
    QUORVANE_RECORD(TachoFile,
        (QString) fileName,
        (Instant) importedAt,
        (TachoDriver) driver,
        (QList<TachoDailyRecord>) dailyRecords,
        (QList<TachoVehicleUsage>) vehicleUsages,
        (std::optional<Instant>) cardValidFrom,
        (std::optional<Instant>) cardValidTo,
        (std::optional<Instant>) lastDownload,
        // The part of a download whose structure did not add up ("driver_activity", ...); its days
        // are the ones read whole.
        (std::optional<QString>) damagedPart)
};

} // namespace quorvane

// Instantiated once, in TachographRecords.cpp.
QUORVANE_RECORD_EXTERN(quorvane::TachoActivity)
QUORVANE_RECORD_EXTERN(quorvane::TachoDailyRecord)
QUORVANE_RECORD_EXTERN(quorvane::TachoVehicleUsage)
QUORVANE_RECORD_EXTERN(quorvane::TachoDriver)
QUORVANE_RECORD_EXTERN(quorvane::TachoFile)

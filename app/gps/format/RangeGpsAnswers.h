#pragma once

#include <QList>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace quorvane {

// Each reader takes either JSON kind the two sides hold: nlohmann::json (the server) or
// nlohmann::ordered_json (the application).

// How a RangeGPS device's id and name are taken. The server has always kept a text trimmed or an
// integer and nothing else; the application's clients keep a text as sent and write any other
// value as text (a real in its shortest form, a boolean as "true"/"false"), so that a device the
// provider names oddly still shows.
enum class RangeGpsDeviceText {
    trimmedTextOrInteger,
    anyValueAsSent,
};

struct RangeGpsDevice {
    QString id;
    QString name;
    bool operator==(const RangeGpsDevice&) const = default;
};

// The devices of a "devices" answer's "deviceList" array, in order, those without an id left out;
// none when the list is missing or not an array (the callers tell those apart themselves).
template <class Json>
QList<RangeGpsDevice> readRangeGpsDevices(const Json& answer, RangeGpsDeviceText text);

// Where one element of a "positionsextended" answer is: its "deviceId" (as `text` says) and
// "coordinate"'s "latitude" and "longitude", each none where it is missing, null or not a number,
// and both none where "coordinate" is not an object. `mistyped` names the first of "deviceId",
// "coordinate", "latitude" and "longitude" that is there, not null, but not of the type the
// provider documents (a text, an object, numbers): the server passes over the element or reads
// it as it can, the application stops at the answer. Not an object: nothing.
struct RangeGpsPositionPlace {
    QString deviceId;
    // "coordinate" is there, whatever it holds; is an object.
    bool coordinateSent = false;
    bool coordinateObject = false;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString mistyped;
};
template <class Json>
RangeGpsPositionPlace readRangeGpsPositionPlace(const Json& element, RangeGpsDeviceText text);

// How the drivers of a position are read. The server has always read the names the provider
// documents alone: "id", "cardNumber", "firstName" and "lastName" and "worktype", each a text
// trimmed or an integer, and three counters on the driver or in its "tachoCounters", each only
// where it reads as minutes. The application's clients keep the texts the provider types as sent,
// read the card, the name and nine counters under every spelling providers send (and the counters
// in more nested objects), take a card or a name of any plain value but a blank or "null", and a
// counter of any such text or a number of minutes.
enum class RangeGpsDriverReading {
    documentedNames,
    everySpelling,
};

// One tachograph counter of a driver: the first value under its spellings that the reading takes.
struct RangeGpsDriverCounter {
    // The counter's own key: "drive_from_break", "cumulative_break", "current_activity",
    // "remaining_drive", "time_to_break", "remaining_shift", "daily_drive", "weekly_drive",
    // "remaining_week" (the documented reading has only "daily_drive", "weekly_drive" and
    // "drive_from_break").
    QString key;
    // Where the value reads as minutes (see gpsCounterMinutes).
    std::optional<int> minutes;
    // As it is shown: a text trimmed, a number of minutes as "h:mm".
    QString text;
};

// One element of a position's "drivers" array. The typed fields are none (false) where missing or
// null; `mistyped` names the first of "worktime", "cardinslot", "valid", "tacho", "id", "id_int" and
// "worktype" that is there, not null, but not of the type the provider documents (a text, a
// boolean, an integer).
struct RangeGpsPositionDriverFields {
    std::optional<QString> id;
    // "id_int".
    std::optional<qint64> idNumber;
    std::optional<QString> cardNumber;
    // The first and the last name joined by one blank; else, read with every spelling, a full name.
    std::optional<QString> name;
    // "worktype": the activity as sent ("DRIVE", say).
    std::optional<QString> workType;
    // "worktime", "cardinslot", "valid", "tacho".
    std::optional<QString> workTime;
    bool cardInSlot = false;
    bool valid = false;
    std::optional<QString> tacho;
    // In the order of the keys above, those found.
    QList<RangeGpsDriverCounter> counters;
    QString mistyped;
};

// The drivers of one "positionsextended" element, in order; `mistyped` names the first mistyped
// field of a driver, or "drivers" where the array is not one or where an element of it is not an
// object, whichever comes first (the server passes over those elements, the application stops at
// the answer). None where "drivers" is missing or null, or the element is not an object.
struct RangeGpsPositionDrivers {
    QList<RangeGpsPositionDriverFields> drivers;
    QString mistyped;
};
template <class Json>
RangeGpsPositionDrivers readRangeGpsPositionDrivers(const Json& element, RangeGpsDriverReading reading);

// The minutes of the driver's counter `key` ("daily_drive", say): none where the reading took no
// such counter, or took one that does not read as minutes.
std::optional<int> rangeGpsCounterMinutes(const RangeGpsPositionDriverFields& driver, QLatin1String key);

// Minutes from a counter sent as a number of minutes (0 to 99,999, cut to whole minutes) or as
// "h:mm" (up to 1,000 hours); none for anything else.
template <class Json>
std::optional<int> gpsCounterMinutes(const Json& value);

// The parts of a position's "dateTime" object, UTC by the provider's documentation: each none
// where it is missing or null; `mistyped` names the first part that is there but not an integer
// (the server then reads no time, the application stops at the answer).
struct RangeGpsClockParts {
    std::optional<qint64> year;
    std::optional<qint64> month;
    std::optional<qint64> day;
    std::optional<qint64> hour;
    std::optional<qint64> minute;
    std::optional<qint64> seconds;
    QString mistyped;
};
// An object that is not one gives no parts.
template <class Json>
RangeGpsClockParts readRangeGpsClockParts(const Json& dateTime);

// How the minutes of a driver's tachograph answer are read. The server has always taken a number,
// or the number a text reads as (a text it cannot read as 0), kept within a day, and a null as the
// name's answer; the application's clients take a whole number, a real cut to its whole minutes or
// a text of either, of any size, and pass over a null to the next name.
enum class RangeGpsMinutes {
    withinADay,
    asSent,
};

// A driver's tachograph answer ("driver/tacho/<id>"): each figure, in minutes, under the first of
// its names that is there; none where no name is, or where that name's value is not read as
// `minutes` says. Not an object: nothing.
struct RangeGpsDriverTachoTotals {
    // "dayRide" (or "dayride", "day_ride"), else "drive".
    std::optional<qint64> drive;
    std::optional<qint64> work;
    // "break".
    std::optional<qint64> pause;
    std::optional<qint64> rest;
    // The day's and the fortnight's driving against their limits, and the allowances left.
    std::optional<qint64> dayRide;
    std::optional<qint64> dayRideMax;
    std::optional<qint64> dayRideLeft;
    std::optional<qint64> twoWeekRide;
    std::optional<qint64> twoWeekRideMax;
    std::optional<qint64> twoWeekRideLeft;
    std::optional<qint64> tenHourExtensionsLeft;
    std::optional<qint64> reducedRestsLeft;
};
template <class Json>
RangeGpsDriverTachoTotals readRangeGpsDriverTachoTotals(const Json& answer, RangeGpsMinutes minutes);

} // namespace quorvane

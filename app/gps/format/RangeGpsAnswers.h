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

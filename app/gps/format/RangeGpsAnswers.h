#pragma once

#include <QList>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace quorvane {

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
QList<RangeGpsDevice> readRangeGpsDevices(const nlohmann::json& answer, RangeGpsDeviceText text);
QList<RangeGpsDevice> readRangeGpsDevices(const nlohmann::ordered_json& answer, RangeGpsDeviceText text);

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
RangeGpsClockParts readRangeGpsClockParts(const nlohmann::json& dateTime);
RangeGpsClockParts readRangeGpsClockParts(const nlohmann::ordered_json& dateTime);

} // namespace quorvane

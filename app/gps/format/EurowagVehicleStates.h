#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace quorvane {

// The reader takes either JSON kind the two sides hold: nlohmann::json (the server) or
// nlohmann::ordered_json (the application).

// How the texts of a Eurowag vehicle state are taken. The server has always kept a text trimmed or
// an integer and nothing else; the application's clients write any value as text (trimmed) and
// take none for a null, a blank or "null" in any case.
enum class EurowagStateText {
    trimmedTextOrInteger,
    anyValueButNull,
};

// The texts of one element of a "vehicles-states" answer that the server and the application both
// read: the vehicle, its driver, the driver's activity and the time of the last GPS report. Each is
// none where it is missing or not read as `text` says; the driver's where "driver" is not an
// object, the activity where the driver's "state" is not. Not an object: nothing.
struct EurowagVehicleStateTexts {
    // "monitoredObjectId".
    std::optional<QString> id;
    // "rn", the registration number.
    std::optional<QString> registration;
    std::optional<QString> name;
    bool hasDriver = false;
    std::optional<QString> driverId;
    // "source": the card in the tachograph's slot.
    std::optional<QString> driverCard;
    std::optional<QString> driverName;
    std::optional<QString> activity;
    // "gpsData" "time", as sent.
    std::optional<QString> reportedAt;
};
template <class Json>
EurowagVehicleStateTexts readEurowagVehicleStateTexts(const Json& state, EurowagStateText text);

} // namespace quorvane

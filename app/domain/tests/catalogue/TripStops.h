#pragma once

// A work order's stop as the tests build it: the kind, place, time, position and id that most
// tests choose, every other field as a stored stop without it has it (the tests set theirs after).

#include "core/runtime/Instant.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <optional>

namespace quorvane::testing {

// An ISO-8601 text read as the records read it (a zone designator gives UTC, none local time);
// a text that is not one ends the test rather than giving an instant of its own.
inline Instant isoInstant(const char* iso)
{
    return Instant::parseIso(QString::fromLatin1(iso)).value();
}

inline TripActivity tripStop(TripActivityType type, QString address = {}, Instant at = {},
    std::optional<double> lat = std::nullopt, std::optional<double> lng = std::nullopt,
    std::optional<QString> stopId = std::nullopt)
{
    TripActivity stop;
    stop.stopId = std::move(stopId);
    stop.type = type;
    stop.dateTime = at;
    stop.address = std::move(address);
    stop.lat = lat;
    stop.lng = lng;
    return stop;
}

} // namespace quorvane::testing

#pragma once

#include <QString>

#include <optional>

namespace quorvane::backend {

// The IANA time zone of a position, from a table of towns across Europe and Turkey: a position
// takes the zone of the nearest town within 500 km. Borders are only as sharp as the towns
// listed near them (border towns are listed where zones with different clocks meet); a boundary
// dataset would replace it where that matters.
namespace StopTimeZoneTable {

struct Match
{
    QString timeZone;
    QString nearestTown;
    double distanceKm = 0;
};

// None for positions out of range or farther than 500 km from every listed town.
std::optional<Match> lookup(double latitude, double longitude);

} // namespace StopTimeZoneTable

} // namespace quorvane::backend

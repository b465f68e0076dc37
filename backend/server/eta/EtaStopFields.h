#pragma once

#include "eta/LiveRoute.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace quorvane::backend::eta {

// What a refresh reads of the work order's stored stops and route lines. The stored JSON is the
// application's: every reader takes what it finds and gives nothing for a value of another type.

struct Point
{
    double lat = 0;
    double lng = 0;
};

double distanceMeters(Point a, Point b);

std::optional<double> number(const nlohmann::json &value);

// A line of [lat, lng] pairs; none when a pair is off the globe or the line has fewer than two.
std::vector<Point> polylineOf(const nlohmann::json &value);

std::optional<Point> stopPoint(const nlohmann::json &stop);

QString textOf(const nlohmann::json &object, const char *key);

// A stop's time: with a zone or offset as written; without one, wall-clock time at the stop (its
// zone), else UTC.
std::optional<qint64> stopInstantMs(const QString &text, const QString &zone);

// When a stop is due on its clock (`zone`): its deadline, and the end of its window when it has
// one after the deadline. A stop of a date only (time type "none") is due on no hour of that day:
// neither.
struct StopDue
{
    std::optional<qint64> deadlineMs;
    std::optional<qint64> windowEndMs;
};
StopDue stopDueMs(const nlohmann::json &stop, const QString &zone);

// A stop's field under its key in the application's stored form (snake case: "time_zone") or, as
// some writers send it, in camel case ("timeZone").
QString stopText(const nlohmann::json &stop, const char *camelKey, const char *storedKey);
nlohmann::json stopValue(const nlohmann::json &stop, const char *camelKey, const char *storedKey);

// The planned leg to the stop `index` of `activities`: the previous stop's line to it, else the
// piece of the work order's planned route between the two stops (cut at its points nearest to
// each, no more than 1500 m from it, the stops added at the ends). None to the first stop, whose
// way the truck takes from wherever it is, and none when the route does not pass both stops.
std::vector<Point> plannedLegTo(const nlohmann::json &activities, const nlohmann::json &plannedRoute, int index);

Polyline toPolyline(const std::vector<Point> &line);
std::vector<Point> fromPolyline(const Polyline &line);

} // namespace quorvane::backend::eta

#pragma once

#include "eta/EtaRefresh.h"
#include "eta/EtaStopFields.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvane::backend::eta {

struct RouteAnswer
{
    qint64 seconds = 0;
    qint64 meters = 0;
    std::optional<qint64> trafficDelaySeconds;
    QString source;
};

// The routing providers' answers from the truck to the stop: none without the provider's host and
// key, or when it fails or answers without a length and a time.
std::optional<RouteAnswer> ptvRoute(Point from, Point to, const EtaSettings &settings);
std::optional<RouteAnswer> tomTomRoute(Point from, Point to, const EtaSettings &settings);

// The planned route from the truck's place on it to the target, or the straight line when the
// truck is off it (or there is none), driven at 70 km/h.
RouteAnswer plannedRoute(Point from, Point to, const std::vector<Point> &line);

} // namespace quorvane::backend::eta

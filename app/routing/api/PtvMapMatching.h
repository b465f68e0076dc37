#pragma once

// PTV's map matching of a track: the position objects sent, the reading of a matched track (paths
// with their route ids, the matched road line, each position's match), and the checks that a match
// really follows the submitted positions before its route ids are priced. Answers are untrusted: a
// member of the wrong kind throws FormatError.

#include "core/models/LatLng.h"
#include "core/runtime/Json.h"
#include "routing/api/RouteWaypoint.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

struct MatchedTrackPath {
    int startIndex = 0;
    int endIndex = 0;
    std::optional<QString> routeId;

    friend bool operator==(const MatchedTrackPath&, const MatchedTrackPath&) = default;
};

struct MatchedTrack {
    QList<MatchedTrackPath> paths;
    QList<LatLng> geometry;
    // One entry per submitted position: where PTV put it, none when it was not matched.
    QList<std::optional<LatLng>> positions;
    QSet<int> notConsidered;
};

// {"latitude", "longitude"} with "heading" in [0, 360) when finite and "timestamp" (UTC) when known.
Json ptvTrackPositionJson(const TrackPosition& position);
// A LineString's [lng, lat] pairs, a GeometryCollection's members in order; a JSON text is read
// first; anything else is empty.
QList<LatLng> geoJsonGeometryPoints(const Json& geometry);
std::optional<LatLng> parsePtvMatchedPosition(const Json& entry);
MatchedTrackPath parsePtvMatchedPath(const Json& entry);
MatchedTrack matchedTrackFromPtv(const Json& matchedTrack);

// StateError naming the first problem: no paths, a position count that differs or a line under two
// points ("Incomplete matched route."), paths that leave a gap ("Matched route contains gaps.") or
// stop short ("Matched route does not cover every position."), a position put more than 40 m away
// ("PTV matched a different road corridor.") or left unmatched ("Incomplete matched route
// positions."; in strict mode a single not-considered inner position between two matched
// neighbours within 60 m passes), and in strict mode a line that is not the reference's
// ("PTV geometry differs from the selected route."; the positions when no reference is given).
void ptvMatchQualityIssues(const MatchedTrack& track, const QList<TrackPosition>& positions, bool strict = true,
    const std::optional<QList<LatLng>>& reference = std::nullopt);

} // namespace quorvane

#pragma once

// The history map's rules without a widget: the key by which a new point list counts as another
// one (its content, not its count and ends), and what a point list shows on the map: its journeys
// (no line across a parked period), the start and end markers and the points the camera fits.

#include "domain/catalogue/GpsProviderRecords.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvane {

// A digest of everything a point shows (time, position, speed, heading, engine, fuel, address,
// a break before it) over the whole list, and `rangeMode`: equal keys, the same map.
QByteArray gpsHistoryPointsKey(const QList<GpsHistoryPoint>& points, bool rangeMode);

struct GpsHistoryMapContent {
    QList<QList<LatLng>> journeys;
    // At the first and the last point of any list that has one (a single point: both there).
    std::optional<LatLng> start;
    std::optional<LatLng> end;
    // The journeys' points, or every point when no journey was driven.
    QList<LatLng> fitPoints;
};
GpsHistoryMapContent gpsHistoryMapContent(const QList<GpsHistoryPoint>& points);

// Which point list the map shows: a new list is taken only when its key differs from the shown
// one's (the same list again, after a rebuild of the screen, leaves the map as the user left it).
class GpsHistoryMapSync {
public:
    // True when `points` are another list than the shown one; they become the shown one.
    bool takePoints(const QList<GpsHistoryPoint>& points, bool rangeMode);

private:
    std::optional<QByteArray> m_shownKey;
    // The list last taken: the very same list again needs no digest.
    QList<GpsHistoryPoint> m_shown;
    bool m_shownRangeMode = false;
};

} // namespace quorvane

#pragma once

// The history map of one vehicle on the application's map: the driven track as separate journeys
// (no line across a parked period), a green start and a red end marker, fitted to the track when
// it changes.

#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QWidget>

namespace quorvane {

class MapTileSource;
class TileMapWidget;

class GpsHistoryMap : public QWidget {
public:
    explicit GpsHistoryMap(MapTileSource& tiles, QWidget* parent = nullptr);

    void setHistoryPoints(const QList<GpsHistoryPoint>& points);
    int journeyCount() const { return m_journeys; }
    TileMapWidget* map() const { return m_map; }

private:
    TileMapWidget* m_map = nullptr;
    int m_journeys = 0;
    std::optional<std::pair<Instant, Instant>> m_shownSpan;
    qsizetype m_shownCount = -1;
};

} // namespace quorvane

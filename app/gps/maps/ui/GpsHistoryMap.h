#pragma once

// The history map of one vehicle on the application's map: the driven track as separate journeys
// (no line across a parked period), a green start and a red end marker, fitted to the track when
// it changes.

#include "core/ui/WebMercator.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QWidget>

namespace quorvane {

class MapTileSource;
class TileMapWidget;

class GpsHistoryMap : public QWidget {
public:
    explicit GpsHistoryMap(MapTileSource& tiles, QWidget* parent = nullptr);

    // `rangeMode`: the points are one picked driving range (arrows a little sparser at low zoom).
    void setHistoryPoints(const QList<GpsHistoryPoint>& points, bool rangeMode = false);
    int journeyCount() const { return m_journeys; }
    TileMapWidget* map() const { return m_map; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TileMapWidget* m_map = nullptr;
    // The track's points, fitted again when the map's size changes until the user moves it.
    QList<webMercator::GeoPoint> m_fitPoints;
    bool m_userMoved = false;
    int m_journeys = 0;
    std::optional<std::pair<Instant, Instant>> m_shownSpan;
    qsizetype m_shownCount = -1;
};

} // namespace quorvane

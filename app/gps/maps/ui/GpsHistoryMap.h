#pragma once

// The history map of one vehicle on the application's map: the driven track as separate journeys
// (no line across a parked period), a green start and a red end marker, fitted to the track when
// it changes; the stops, gathered where they crowd, with a ring and a card for the selected one;
// and from zoom 12 every point, whose card shows under the pointer and a click pins.

#include "core/ui/WebMercator.h"
// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/history/screen/GpsHistoryMapContent.h"
#include "gps/history/screen/GpsHistoryStops.h"
#endif

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QToolButton;

namespace quorvane {

class MapBaseTileChoice;
class MapLayerTiles;
class MapTileSource;
class SystemOpener;
class TileMapWidget;

// Its own meta-object, so that it is found by its type among a window's widgets.
class GpsHistoryMap : public QWidget {
    Q_OBJECT

public:
    static constexpr int kClusterRadius = 55;
    static constexpr double kClusterUntilZoom = 17;
    static constexpr double kPointsFromZoom = 12;
    static constexpr double kStopFocusZoom = 14;
    static constexpr int kHoverCloseMs = 120;

    explicit GpsHistoryMap(MapTileSource& tiles, QWidget* parent = nullptr);

    // `rangeMode`: the points are one picked driving range (arrows a little sparser at low zoom).
    void setHistoryPoints(const QList<GpsHistoryPoint>& points, bool rangeMode = false);
    // The stops and the selected one; a new `focusCount` brings the selected stop into view.
    void setStops(const QList<HistoryStop>& stops, const std::optional<HistoryStop>& selected, int focusCount);
    // A stop picked on the map; `focus` when it was picked from a gathering's list.
    std::function<void(const HistoryStop&, bool focus)> onSelectStop;
    // A point tapped on the map.
    std::function<void(const GpsHistoryPoint&)> onSelectPoint;
    // Satellite imagery from `layers` (none: the button changes nothing) and Street View opened
    // through `opener`.
    void setImagery(const MapLayerTiles* layers, SystemOpener* opener);
    // The company provider's base tiles in place of the streets it was made with.
    void setBaseTiles(MapBaseTileChoice* base);
    int journeyCount() const { return m_journeys; }
    TileMapWidget* map() const { return m_map; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStops();
    void openCard(const QString& objectName, const QString& text, webMercator::GeoPoint at);
    void closeCard();
    void placeCard();
    void openPointCard(int index);
    void openStopCard();
    void chooseFromCluster(const QStringList& ids, QPoint globalPosition);
    const HistoryStop* stopOfKey(const QString& key) const;
    void setSatellite(bool on);
    void setStreetViewMode(bool on);
    void pickStreetView(webMercator::GeoPoint at);
    void openStreetViewAt(webMercator::GeoPoint at);
    void placeControls();
    void restyleControls();

    TileMapWidget* m_map = nullptr;
    // The track's points, fitted again when the map's size changes until the user moves it.
    QList<webMercator::GeoPoint> m_fitPoints;
    bool m_userMoved = false;
    int m_journeys = 0;
    GpsHistoryMapSync m_sync;
    QList<GpsHistoryPoint> m_points;
    QList<HistoryStop> m_stops;
    std::optional<HistoryStop> m_selected;
    int m_focusCount = 0;
    // The card over the map (a point's or the selected stop's), plain text, at its position.
    QPointer<QLabel> m_card;
    webMercator::GeoPoint m_cardAt{};
    int m_cardPoint = -1;
    // The card stays until a click elsewhere: a clicked point's or the selected stop's.
    bool m_cardPinned = false;
    QTimer* m_hoverClose = nullptr;
    const MapLayerTiles* m_layers = nullptr;
    MapBaseTileChoice* m_base = nullptr;
    SystemOpener* m_opener = nullptr;
    MapTileSource* m_streets = nullptr;
    bool m_satellite = false;
    bool m_streetView = false;
    QToolButton* m_satelliteButton = nullptr;
    QToolButton* m_streetViewButton = nullptr;
    // The Street View pick: its card with the coordinates and the link.
    QPointer<QWidget> m_streetViewCard;
    webMercator::GeoPoint m_streetViewAt{};
};

} // namespace quorvane

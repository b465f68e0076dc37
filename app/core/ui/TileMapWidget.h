#pragma once

#include "core/ui/MaterialIcons.h"
#include "core/ui/WebMercator.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QToolButton;

namespace quorvane {

class MapTileSource;
struct MapTileKey;

// One point of interest on a TileMapWidget.
struct MapMarker {
    enum class Style {
        // A filled circle with a white border and a soft shadow, holding a white glyph.
        badge,
        // The glyph alone, in the marker's colour, with a thin light halo.
        glyph,
    };
    QString id;
    webMercator::GeoPoint position;
    // Drawn under the marker; empty: none. Plain text.
    QString label;
    QString tooltip;
    char16_t glyph = materialIcon::locationOn;
    // Invalid: the theme's primary colour.
    QColor color;
    Style style = Style::badge;
    // The side of the marker's square and of its glyph, in logical pixels.
    int size = 40;
    int glyphSize = 24;
};

// A line over the map (a route leg): its points in order, drawn under the markers.
struct MapPolyline {
    QString id;
    QList<webMercator::GeoPoint> points;
    // Invalid: the theme's primary colour.
    QColor color;
    double width = 4;
};

// The one map of the application: raster tiles in Web Mercator from the shared MapTileSource,
// panned by dragging, zoomed by the wheel (around the pointer), a double click, the keyboard
// (+, -, arrows) or its two zoom buttons; markers with labels, tooltips and one selection; fitting
// the camera to the markers; the tile server's attribution in the bottom-right corner. Tiles load
// in the background; until a tile arrives a coarser cached one stands in for it.
class TileMapWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultMinZoom = 2;
    static constexpr double kDefaultMaxZoom = 18;

    explicit TileMapWidget(MapTileSource& source, QWidget* parent = nullptr);
    ~TileMapWidget() override;

    // The camera: the point at the middle of the widget and the zoom (fractional zooms allowed,
    // kept within the zoom limits).
    void setCamera(webMercator::GeoPoint center, double zoom);
    webMercator::GeoPoint center() const { return m_center; }
    double zoom() const { return m_zoom; }
    void setZoomLimits(double minZoom, double maxZoom);
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    void zoomBy(double steps, std::optional<QPointF> around = std::nullopt);

    // Replaces the markers; the selection stays when its marker is still there. The camera does
    // not move.
    void setMarkers(QList<MapMarker> markers);
    const QList<MapMarker>& markers() const { return m_markers; }
    // Replaces the lines; the camera does not move.
    void setPolylines(QList<MapPolyline> polylines);
    const QList<MapPolyline>& polylines() const { return m_polylines; }

    // Empty clears the selection; an unknown id is ignored.
    void setSelectedMarkerId(const QString& id);
    QString selectedMarkerId() const { return m_selectedId; }

    // Moves the camera so that every marker (or point) shows with `padding` pixels to spare on
    // each side, at no more than `maxZoom`; one point is centred at `maxZoom`. Before the widget
    // has its size the fit waits for it. Nothing happens without points.
    void fitToMarkers(int padding = 36, double maxZoom = 16);
    void fitToPoints(const QList<webMercator::GeoPoint>& points, int padding = 36, double maxZoom = 16);

    // Defaults to the tile source's attribution. Plain text.
    void setAttribution(const QString& text);
    QString attribution() const { return m_attribution; }

    QPointF toScreen(webMercator::GeoPoint point) const;
    webMercator::GeoPoint toGeo(QPointF screen) const;
    // The id of the topmost marker under `screen`; empty when none.
    QString markerAt(QPointF screen) const;
    // The tile zoom level drawn at the current zoom.
    int tileZoom() const;

    QSize sizeHint() const override { return QSize(480, 320); }
    QSize minimumSizeHint() const override { return QSize(120, 90); }

signals:
    // The user clicked a marker (it is selected first).
    void markerClicked(const QString& id);
    void selectedMarkerChanged(const QString& id);
    void cameraChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct PendingFit {
        QList<webMercator::GeoPoint> points;
        int padding;
        double maxZoom;
    };
    void onTileReady(const MapTileKey& key);
    void paintTiles(QPainter& painter);
    void paintMarker(QPainter& painter, const MapMarker& marker, bool selected) const;
    void paintPolylines(QPainter& painter) const;
    void paintAttribution(QPainter& painter) const;
    void panBy(QPointF delta);
    void applyFit(const PendingFit& fit);
    void placeButtons();
    void retranslate();
    int markerIndexAt(QPointF screen) const;

    QPointer<MapTileSource> m_source;
    webMercator::GeoPoint m_center{};
    double m_zoom = 2;
    double m_minZoom = kDefaultMinZoom;
    double m_maxZoom = kDefaultMaxZoom;
    QList<MapMarker> m_markers;
    QList<MapPolyline> m_polylines;
    QString m_selectedId;
    QString m_attribution;
    std::optional<PendingFit> m_pendingFit;
    std::optional<QPointF> m_pressPos;
    QPointF m_lastDragPos;
    bool m_dragging = false;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
};

} // namespace quorvane

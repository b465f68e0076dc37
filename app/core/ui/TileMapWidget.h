#pragma once

#include "core/ui/MaterialIcons.h"
#include "core/ui/WebMercator.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;
class QToolButton;

namespace quorvane {

class MapTileSource;
struct MapTileKey;
struct AppTheme;

inline constexpr int kDotMarkerSize = 12;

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
    // 0: a badge without a glyph (a plain circle).
    char16_t glyph = materialIcon::locationOn;
    // Invalid: the theme's primary colour.
    QColor color;
    Style style = Style::badge;
    // The side of the marker's square and of its glyph, in logical pixels. A badge of at most
    // kDotMarkerSize is drawn as a plain dot.
    int size = 40;
    int glyphSize = 24;
    // The user may drag it (a shaping point); the drag ends in markerDragged.
    bool draggable = false;
    // A circle of this radius in metres is drawn around the marker; 0: none.
    double radiusMeters = 0;
    // The glyph turned clockwise by this many degrees (a heading).
    double rotation = 0;
    // A dark pill beside the marker holding this text; empty: none. Plain text.
    QString badge;
};

// A line over the map (a route leg): its points in order, drawn under the markers.
struct MapPolyline {
    QString id;
    QList<webMercator::GeoPoint> points;
    // Invalid: the theme's primary colour.
    QColor color;
    double width = 4;
    // Drawn under the line, `outlineWidth` wider on each side; invalid: no outline.
    QColor outline;
    double outlineWidth = 1;
    bool dashed = false;
    // With `dashed`: the lengths of its dashes and gaps in turn, in line widths (an odd count is
    // taken twice); empty: the pen's own dashes.
    QList<qreal> dashPattern;
    // A click on the line emits polylineClicked; other lines let the click through.
    bool clickable = false;
    // A press on the line that moves kLineDragPixels drags from the line instead of moving the
    // map; the drop emits polylineDragged.
    bool draggable = false;
};

// A filled area over the map (an off-route section, a country mask), drawn under the lines.
struct MapArea {
    QString id;
    QList<webMercator::GeoPoint> outline;
    QColor fill;
    QColor border;
};

// A small arrow along a line (a track's heading), drawn above the lines and under the markers.
struct MapDirectionArrow {
    webMercator::GeoPoint position;
    // Degrees clockwise from north.
    double heading = 0;
};

// A small dot of a point layer (a track's samples), drawn from the layer's zoom on.
struct MapDot {
    webMercator::GeoPoint position;
    QColor color;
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
    static constexpr int kLongPressMs = 600;
    // How far a press on a draggable line moves before it counts as a drag of the line.
    static constexpr double kLineDragPixels = 6;

    explicit TileMapWidget(MapTileSource& source, QWidget* parent = nullptr);
    ~TileMapWidget() override;

    // The camera: the point at the middle of the widget and the zoom (fractional zooms allowed,
    // kept within the zoom limits).
    void setCamera(webMercator::GeoPoint center, double zoom);
    webMercator::GeoPoint center() const { return m_center; }
    double zoom() const { return m_zoom; }
    void setZoomLimits(double minZoom, double maxZoom);
    // How long the left button is held still before a long press (kLongPressMs unless set).
    void setLongPressInterval(int ms);
    int longPressInterval() const;
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    void zoomBy(double steps, std::optional<QPointF> around = std::nullopt);
    // The width along the right edge that the zoom buttons take, with their margin on each side: a
    // panel laid over the map leaves it free.
    int zoomButtonsRoom() const;

    // Replaces the markers; the selection stays when its marker is still there. The camera does
    // not move.
    void setMarkers(QList<MapMarker> markers);
    const QList<MapMarker>& markers() const { return m_markers; }
    // Replaces the lines; the camera does not move.
    void setPolylines(QList<MapPolyline> polylines);
    const QList<MapPolyline>& polylines() const { return m_polylines; }
    void setAreas(QList<MapArea> areas);
    // Direction arrows, thinned by zoom: at zoom z the first, the last and every step(z)-th arrow
    // are drawn, none where step gives none; only those in view are painted.
    void setDirectionArrows(QList<MapDirectionArrow> arrows, std::function<std::optional<int>(double zoom)> step);
    const QList<MapArea>& areas() const { return m_areas; }

    // Markers that gather while they crowd: up to `clusterUntilZoom`, markers closer than
    // `radius` pixels to a cluster's first marker are drawn as one badge counting them. Drawn
    // over the lines and under the plain markers. A click on a lone one emits
    // clusteredMarkerClicked, on a cluster clusterClicked with its members' ids in list order.
    void setClusteredMarkers(QList<MapMarker> markers, int radius, double clusterUntilZoom);
    // A ring around one of the clustered markers; empty: none.
    void setClusterRing(const QString& id);

    // Dots drawn only from `fromZoom` on, over the lines; a click on one emits dotClicked.
    void setDotLayer(QList<MapDot> dots, double fromZoom);
    // The index of the dot at a point of the widget, or -1 (also below the layer's zoom).
    int dotIndexAt(QPointF screen) const;

    // Empty clears the selection; an unknown id is ignored.
    void setSelectedMarkerId(const QString& id);
    QString selectedMarkerId() const { return m_selectedId; }

    // Moves the camera so that every marker (or point) shows with `padding` pixels to spare on
    // each side, at no more than `maxZoom`; one point is centred at `maxZoom`. Before the widget
    // has its size the fit waits for it. Nothing happens without points.
    void fitToMarkers(int padding = 36, double maxZoom = 16);
    void fitToPoints(const QList<webMercator::GeoPoint>& points, int padding = 36, double maxZoom = 16);

    // The base layer: the tiles drawn first, filling the map (a street map, imagery). The widget
    // keeps its camera; tiles of the new source load as for a new view.
    void setBaseTileSource(MapTileSource& source);
    MapTileSource* baseTileSource() const;
    // Layers drawn over the base, in order, each only at the zooms it serves; transparent parts
    // show what lies below. An empty list draws the base alone.
    void setOverlayTileSources(const QList<MapTileSource*>& sources);
    QList<MapTileSource*> overlayTileSources() const;

    // Defaults to the attributions of the base and overlay sources. Plain text.
    void setAttribution(const QString& text);
    QString attribution() const;

    QPointF toScreen(webMercator::GeoPoint point) const;
    webMercator::GeoPoint toGeo(QPointF screen) const;
    // The id of the topmost marker under `screen`; empty when none.
    QString markerAt(QPointF screen) const;
    // The id of the topmost clickable line passing within `tolerance` pixels of `screen`; empty
    // when none.
    QString polylineAt(QPointF screen, double tolerance = 8) const;
    // The same for a draggable line.
    QString draggablePolylineAt(QPointF screen, double tolerance = 8) const;
    // Logical pixels per metre at `latitude` at the current zoom.
    double pixelsPerMeter(double latitude) const;
    // The tile zoom level drawn at the current zoom.
    int tileZoom() const;
    // The left button is held on the map (a press, a drag).
    bool isDragging() const { return m_pressPos.has_value(); }

    QSize sizeHint() const override { return QSize(480, 320); }
    QSize minimumSizeHint() const override { return QSize(120, 90); }

signals:
    // The user clicked a marker (it is selected first).
    void markerClicked(const QString& id);
    void selectedMarkerChanged(const QString& id);
    void cameraChanged();
    // A click on a clickable line (markers take precedence), at that geographic point.
    void polylineClicked(const QString& id, webMercator::GeoPoint at);
    // A click on the map where no marker or clickable line is.
    void mapClicked(webMercator::GeoPoint at);
    // The left button held still for kLongPressMs where no marker is.
    void mapLongPressed(webMercator::GeoPoint at);
    // The left button held still for kLongPressMs on a marker; no click follows.
    void markerLongPressed(const QString& id);
    // A draggable marker was dropped at `to` (the marker itself moves only when the caller
    // replaces the markers).
    void markerDragged(const QString& id, webMercator::GeoPoint to);
    // A draggable line was taken at `from` and dropped at `to`. A drag that leaves the map, loses
    // the focus or meets Escape ends without it.
    void polylineDragged(const QString& id, webMercator::GeoPoint from, webMercator::GeoPoint to);
    // The right button was pressed on the map at that geographic point.
    void mapRightClicked(webMercator::GeoPoint at);
    // The user began moving the camera (a press on the map, the wheel, the keyboard); moves made
    // through setCamera and the fits do not count.
    void userInteractionStarted();
    void clusteredMarkerClicked(const QString& id);
    void clusterClicked(const QStringList& ids, QPoint globalPosition);
    void dotClicked(int index);
    // The pointer came to rest over a dot of the dot layer (its index) without a button held, or
    // left the dots (-1).
    void dotHovered(int index);
    // The pointer came over a marker (its id) without a button held, or left the markers (empty).
    void markerHovered(const QString& id);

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
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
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
    void paintTileLayer(QPainter& painter, MapTileSource& source, int z, bool fallback);
    // What every marker of one frame shares: the theme, read once per frame, and the device's
    // pixel ratio.
    struct MarkerFrame {
        const AppTheme& theme;
        qreal ratio;
    };
    MarkerFrame markerFrame(const QPainter& painter) const;
    // `at`: the marker's middle on screen.
    void paintMarker(QPainter& painter, const MapMarker& marker, QPointF at, bool selected, const MarkerFrame& frame) const;
    // The drawn dot of a colour and size (a filled circle with a thin white rim), made once.
    const QImage& dotSprite(QRgb color, int size, qreal ratio) const;
    // The drawn body of a badge marker in `color`, with its shadow and glyph, made once.
    const QImage& badgeSprite(const MapMarker& marker, const QColor& color, qreal ratio) const;
    void paintPolylines(QPainter& painter) const;
    void paintAreas(QPainter& painter) const;
    void paintDirectionArrows(QPainter& painter) const;
    void paintRadius(QPainter& painter, const MapMarker& marker, const MarkerFrame& frame) const;
    webMercator::GeoPoint drawnPosition(const MapMarker& marker) const;
    void paintAttribution(QPainter& painter) const;
    void paintClusteredMarkers(QPainter& painter, const MarkerFrame& frame) const;
    void paintDots(QPainter& painter) const;
    // A click on the cluster or dot layers; false when neither is under it.
    bool clickLayers(QPointF screen);
    struct MarkerCluster {
        QPointF at; // on screen
        QList<int> members;
    };
    QList<MarkerCluster> clustersInView() const;
    void panBy(QPointF delta);
    void applyFit(const PendingFit& fit);
    QString lineAt(QPointF screen, double tolerance, bool MapPolyline::*wanted) const;
    // Ends a drag of a line without a drop.
    void cancelLineDrag();
    // Ends whatever the pressed button was doing (a pan, a drag of a marker or a line), without a
    // click or a drop.
    void cancelPointer();
    void placeButtons();
    void retranslate();
    int markerIndexAt(QPointF screen) const;

    QPointer<MapTileSource> m_source;
    QList<QPointer<MapTileSource>> m_overlays;
    webMercator::GeoPoint m_center{};
    double m_zoom = 2;
    double m_minZoom = kDefaultMinZoom;
    double m_maxZoom = kDefaultMaxZoom;
    QList<MapMarker> m_markers;
    QList<MapPolyline> m_polylines;
    QList<MapArea> m_areas;
    // m_polylines' points in world pixels at zoom 0, and their bounds: a line out of view is not
    // simplified until it comes into view.
    QList<QList<QPointF>> m_projected;
    QList<QRectF> m_projectedBounds;
    // Each line's points at the zoom of m_simplifiedZoom, in world pixels, without the vertices a
    // viewer cannot see; made again only when the zoom changes. Keyed by the line's points and
    // style.
    struct SimplifiedLine {
        QPolygonF points;
        QRectF bounds;
    };
    QList<size_t> m_lineKeys;
    mutable QHash<size_t, SimplifiedLine> m_simplified;
    mutable double m_simplifiedZoom = -1;
    // The lines of the view drawn into one image of the view's size: a frame in which only the
    // markers move copies it; a pan or a zoom draws it again from the simplified lines in view.
    // Nothing is kept for what lies outside the view.
    size_t m_linesKey = 0;
    mutable QImage m_linesLayer;
    mutable size_t m_linesLayerKey = 0;
    // Direction arrows with their positions in world pixels at zoom 0.
    QList<MapDirectionArrow> m_arrows;
    QList<QPointF> m_arrowsProjected;
    std::function<std::optional<int>(double)> m_arrowStep;
    QString m_selectedId;
    // Set by the caller; none: the sources' own.
    std::optional<QString> m_attribution;
    std::optional<PendingFit> m_pendingFit;
    std::optional<QPointF> m_pressPos;
    QPointF m_lastDragPos;
    bool m_dragging = false;
    // The draggable marker under the press, moved by the drag; its drawn position while dragged.
    int m_dragMarker = -1;
    std::optional<webMercator::GeoPoint> m_dragMarkerAt;
    // The draggable line a press took, and where the pointer is once it moved far enough.
    QString m_dragLine;
    std::optional<webMercator::GeoPoint> m_dragLineAt;
    // m_markers' positions in world pixels at zoom 0, and which of them are plain dots (no label,
    // no badge): those a frame copies from their sprite without anything else.
    QList<QPointF> m_markersProjected;
    QList<bool> m_plainDots;
    // The drawn body of each kind of badge (colour, size, glyph, pixel ratio): a fleet of many
    // markers repaints from these instead of drawing each shadow and glyph again.
    struct BadgeKind {
        QRgb color;
        int size;
        char16_t glyph;
        int glyphSize;
        double rotation;
        qreal ratio;
        friend bool operator==(const BadgeKind&, const BadgeKind&) = default;
        friend size_t qHash(const BadgeKind& k, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, k.color, k.size, k.glyph, k.glyphSize, k.rotation, k.ratio);
        }
    };
    mutable QHash<BadgeKind, QImage> m_badges;
    // The same for dots: colour, size and pixel ratio packed into one key; thousands of track
    // samples are drawn from these while the map moves.
    mutable QHash<quint64, QImage> m_dotSprites;
    mutable quint64 m_lastDotKey = 0;
    mutable const QImage* m_lastDotSprite = nullptr;
    QTimer* m_longPress = nullptr;
    bool m_longPressed = false;
    QList<MapMarker> m_clustered;
    int m_clusterRadius = 55;
    double m_clusterUntilZoom = 17;
    QString m_clusterRing;
    QList<MapDot> m_dots;
    QList<QPointF> m_dotsProjected;
    double m_dotsFromZoom = 12;
    int m_hoveredDot = -1;
    QString m_hoveredMarker;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
};

} // namespace quorvane

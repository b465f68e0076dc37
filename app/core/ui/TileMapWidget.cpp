#include "core/ui/TileMapWidget.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/ThemeAccess.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quorvane {

namespace {

// Douglas-Peucker over the points scaled by `scale`, keeping every vertex farther than `tolerance`
// from the chord of its span; the ends are always kept.
QPolygonF simplifyPolyline(const QList<QPointF>& projected, double scale, double tolerance)
{
    const qsizetype n = projected.size();
    QPolygonF scaled;
    scaled.reserve(n);
    for (const QPointF& point : projected)
        scaled.append(point * scale);
    if (n < 3)
        return scaled;
    std::vector<char> keep(std::size_t(n), 0);
    keep[0] = keep[std::size_t(n - 1)] = 1;
    std::vector<std::pair<qsizetype, qsizetype>> spans{{0, n - 1}};
    const double limit = tolerance * tolerance;
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        const QPointF a = scaled[first];
        const QPointF chord = scaled[last] - a;
        const double length = chord.x() * chord.x() + chord.y() * chord.y();
        double worst = -1;
        qsizetype worstAt = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const QPointF d = scaled[i] - a;
            double distance;
            if (length <= 0) {
                distance = d.x() * d.x() + d.y() * d.y();
            } else {
                const double cross = d.x() * chord.y() - d.y() * chord.x();
                distance = cross * cross / length;
            }
            if (distance > worst) {
                worst = distance;
                worstAt = i;
            }
        }
        if (worstAt >= 0 && worst > limit) {
            keep[std::size_t(worstAt)] = 1;
            spans.push_back({first, worstAt});
            spans.push_back({worstAt, last});
        }
    }
    QPolygonF kept;
    for (qsizetype i = 0; i < n; ++i)
        if (keep[std::size_t(i)])
            kept.append(scaled[i]);
    return kept;
}

namespace tileMapWidgetTexts {
constexpr TextPair zoomIn{"Zoom in", "Увеличи"};
constexpr TextPair zoomOut{"Zoom out", "Намали"};
} // namespace tileMapWidgetTexts

using webMercator::GeoPoint;

// The tiles of the OpenStreetMap standard layer are light in both themes; this is their land colour,
// shown where no tile has arrived yet.
const QColor kEmptyTileColor(0xf2, 0xef, 0xe9);
constexpr int kMaxFallbackLevels = 4;
constexpr double kKeyboardPanPixels = 80;

double wrapLongitude(double lng)
{
    double wrapped = std::fmod(lng + 180.0, 360.0);
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped - 180.0;
}
} // namespace

TileMapWidget::TileMapWidget(MapTileSource& source, QWidget* parent) : QWidget(parent), m_source(&source)
{
    setObjectName(QStringLiteral("tileMap"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_zoomIn = new QToolButton(this);
    m_zoomIn->setObjectName(QStringLiteral("mapZoomIn"));
    m_zoomOut = new QToolButton(this);
    m_zoomOut->setObjectName(QStringLiteral("mapZoomOut"));
    for (QToolButton* button : {m_zoomIn, m_zoomOut}) {
        button->setFixedSize(32, 32);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        button->setAutoRaise(false);
    }
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { zoomBy(1); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { zoomBy(-1); });
    connect(&source, &MapTileSource::tileReady, this, &TileMapWidget::onTileReady);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (!m_pressPos || m_dragging)
            return;
        m_longPressed = true;
        const QString marker = markerAt(*m_pressPos);
        if (!marker.isEmpty()) {
            emit markerLongPressed(marker);
            return;
        }
        emit mapLongPressed(toGeo(*m_pressPos));
    });
    retranslate();
}

TileMapWidget::~TileMapWidget() = default;

void TileMapWidget::setCamera(GeoPoint center, double zoom)
{
    const GeoPoint next{std::clamp(center.lat, -webMercator::kMaxLatitude, webMercator::kMaxLatitude),
                        wrapLongitude(center.lng)};
    const double nextZoom = std::clamp(zoom, m_minZoom, m_maxZoom);
    m_pendingFit.reset();
    if (next == m_center && nextZoom == m_zoom)
        return;
    m_center = next;
    m_zoom = nextZoom;
    m_zoomIn->setEnabled(m_zoom < m_maxZoom);
    m_zoomOut->setEnabled(m_zoom > m_minZoom);
    update();
    emit cameraChanged();
}

void TileMapWidget::setLongPressInterval(int ms)
{
    m_longPress->setInterval(std::max(ms, 1));
}

int TileMapWidget::longPressInterval() const
{
    return m_longPress->interval();
}

void TileMapWidget::setZoomLimits(double minZoom, double maxZoom)
{
    m_minZoom = std::max(0.0, std::min(minZoom, maxZoom));
    m_maxZoom = std::max(m_minZoom, maxZoom);
    setCamera(m_center, m_zoom);
    m_zoomIn->setEnabled(m_zoom < m_maxZoom);
    m_zoomOut->setEnabled(m_zoom > m_minZoom);
}

void TileMapWidget::zoomBy(double steps, std::optional<QPointF> around)
{
    const QPointF anchor = around.value_or(QPointF(width() / 2.0, height() / 2.0));
    const GeoPoint fixed = toGeo(anchor);
    const double nextZoom = std::clamp(m_zoom + steps, m_minZoom, m_maxZoom);
    // Keep the point under the anchor where it is.
    const QPointF fixedPixel = webMercator::project(fixed, nextZoom);
    const QPointF centerPixel = fixedPixel - (anchor - QPointF(width() / 2.0, height() / 2.0));
    setCamera(webMercator::unproject(centerPixel, nextZoom), nextZoom);
}

void TileMapWidget::setMarkers(QList<MapMarker> markers)
{
    m_markers = std::move(markers);
    m_markersProjected.clear();
    m_markersProjected.reserve(m_markers.size());
    m_plainDots.clear();
    m_plainDots.reserve(m_markers.size());
    for (const MapMarker& marker : std::as_const(m_markers)) {
        m_markersProjected.append(webMercator::project(marker.position, 0));
        m_plainDots.append(marker.style == MapMarker::Style::badge && marker.size <= kDotMarkerSize && marker.color.isValid()
                           && marker.label.isEmpty() && marker.badge.isEmpty());
    }
    const bool selectionKept = std::any_of(m_markers.cbegin(), m_markers.cend(),
                                           [this](const MapMarker& m) { return m.id == m_selectedId; });
    if (!m_selectedId.isEmpty() && !selectionKept) {
        m_selectedId.clear();
        emit selectedMarkerChanged(m_selectedId);
    }
    update();
}

void TileMapWidget::setSelectedMarkerId(const QString& id)
{
    if (id == m_selectedId)
        return;
    if (!id.isEmpty() && std::none_of(m_markers.cbegin(), m_markers.cend(), [&](const MapMarker& m) { return m.id == id; }))
        return;
    m_selectedId = id;
    update();
    emit selectedMarkerChanged(m_selectedId);
}

void TileMapWidget::fitToMarkers(int padding, double maxZoom)
{
    QList<GeoPoint> points;
    points.reserve(m_markers.size());
    for (const MapMarker& marker : std::as_const(m_markers))
        points.append(marker.position);
    fitToPoints(points, padding, maxZoom);
}

void TileMapWidget::fitToPoints(const QList<GeoPoint>& points, int padding, double maxZoom)
{
    if (points.isEmpty())
        return;
    PendingFit fit{points, padding, maxZoom};
    // A widget that is not shown yet has no final size: the fit waits for it.
    if (!isVisible() || width() <= 0 || height() <= 0) {
        m_pendingFit = std::move(fit);
        return;
    }
    applyFit(fit);
}

void TileMapWidget::applyFit(const PendingFit& fit)
{
    const QPointF first = webMercator::project(fit.points.front(), 0);
    double left = first.x(), right = first.x(), top = first.y(), bottom = first.y();
    for (const GeoPoint& point : fit.points) {
        const QPointF p = webMercator::project(point, 0);
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    const double zoom = webMercator::zoomToFit(bounds, QSizeF(size()), fit.padding, m_minZoom,
                                               std::min(fit.maxZoom, m_maxZoom));
    setCamera(webMercator::unproject(bounds.center(), 0), zoom);
}

void TileMapWidget::setAttribution(const QString& text)
{
    m_attribution = text;
    update();
}

QString TileMapWidget::attribution() const
{
    if (m_attribution)
        return *m_attribution;
    QStringList parts;
    if (m_source && !m_source->settings().attribution.isEmpty())
        parts.append(m_source->settings().attribution);
    for (const QPointer<MapTileSource>& overlay : m_overlays) {
        if (overlay && !overlay->settings().attribution.isEmpty() && !parts.contains(overlay->settings().attribution))
            parts.append(overlay->settings().attribution);
    }
    return parts.join(QStringLiteral(" · "));
}

void TileMapWidget::setBaseTileSource(MapTileSource& source)
{
    if (m_source == &source)
        return;
    if (m_source)
        disconnect(m_source, &MapTileSource::tileReady, this, &TileMapWidget::onTileReady);
    m_source = &source;
    connect(&source, &MapTileSource::tileReady, this, &TileMapWidget::onTileReady, Qt::UniqueConnection);
    update();
}

void TileMapWidget::setOverlayTileSources(const QList<MapTileSource*>& sources)
{
    for (const QPointer<MapTileSource>& overlay : std::as_const(m_overlays)) {
        if (overlay && overlay != m_source)
            disconnect(overlay, &MapTileSource::tileReady, this, &TileMapWidget::onTileReady);
    }
    m_overlays.clear();
    for (MapTileSource* source : sources) {
        if (!source)
            continue;
        m_overlays.append(source);
        connect(source, &MapTileSource::tileReady, this, &TileMapWidget::onTileReady, Qt::UniqueConnection);
    }
    update();
}

MapTileSource* TileMapWidget::baseTileSource() const
{
    return m_source.data();
}

QList<MapTileSource*> TileMapWidget::overlayTileSources() const
{
    QList<MapTileSource*> sources;
    for (const QPointer<MapTileSource>& overlay : m_overlays) {
        if (overlay)
            sources.append(overlay.data());
    }
    return sources;
}

QPointF TileMapWidget::toScreen(GeoPoint point) const
{
    const QPointF centerPixel = webMercator::project(m_center, m_zoom);
    return webMercator::project(point, m_zoom) - centerPixel + QPointF(width() / 2.0, height() / 2.0);
}

GeoPoint TileMapWidget::toGeo(QPointF screen) const
{
    const QPointF centerPixel = webMercator::project(m_center, m_zoom);
    return webMercator::unproject(centerPixel + screen - QPointF(width() / 2.0, height() / 2.0), m_zoom);
}

int TileMapWidget::tileZoom() const
{
    const MapTileSettings& settings = m_source ? m_source->settings() : MapTileSettings{};
    return std::clamp(int(std::lround(m_zoom)), settings.minZoom, settings.maxZoom);
}

int TileMapWidget::markerIndexAt(QPointF screen) const
{
    // The selected marker is drawn last, so it is the topmost.
    int found = -1;
    for (int i = 0; i < m_markers.size(); ++i) {
        const MapMarker& marker = m_markers[i];
        const QPointF delta = screen - toScreen(marker.position);
        const double radius = marker.size / 2.0;
        if (delta.x() * delta.x() + delta.y() * delta.y() > radius * radius)
            continue;
        if (marker.id == m_selectedId)
            return i;
        found = i;
    }
    return found;
}

QString TileMapWidget::markerAt(QPointF screen) const
{
    const int index = markerIndexAt(screen);
    return index < 0 ? QString() : m_markers[index].id;
}

void TileMapWidget::onTileReady(const MapTileKey& key)
{
    if (key.z == tileZoom() || key.z < tileZoom())
        update();
}

void TileMapWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), kEmptyTileColor);
    paintTiles(painter);
    paintAreas(painter);
    paintPolylines(painter);
    paintDirectionArrows(painter);
    paintDots(painter);
    const MarkerFrame frame = markerFrame(painter);
    paintClusteredMarkers(painter, frame);
    for (const MapMarker& marker : std::as_const(m_markers))
        paintRadius(painter, marker, frame);
    // Markers are projected once when set; a frame applies only the view's offset to each.
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    const double scale = std::exp2(m_zoom);
    const auto screenOf = [&](qsizetype index) {
        return index == m_dragMarker && m_dragMarkerAt ? toScreen(*m_dragMarkerAt) : m_markersProjected[index] * scale - origin;
    };
    qsizetype selected = -1;
    painter.save();
    const QRectF dotView = QRectF(rect()).adjusted(-kDotMarkerSize, -kDotMarkerSize, kDotMarkerSize, kDotMarkerSize);
    for (qsizetype index = 0; index < m_markers.size(); ++index) {
        const MapMarker& marker = m_markers[index];
        if (!m_selectedId.isEmpty() && marker.id == m_selectedId) {
            selected = index;
        } else if (m_plainDots[index] && index != m_dragMarker) {
            // The track's samples, thousands of them: each a copy of its sprite on whole pixels.
            const QPointF at = m_markersProjected[index] * scale - origin;
            if (!dotView.contains(at))
                continue;
            const double middle = (marker.size + 2) / 2.0;
            painter.drawImage(QPointF(std::round(at.x() - middle), std::round(at.y() - middle)),
                dotSprite(marker.color.rgba(), marker.size, frame.ratio));
        } else {
            paintMarker(painter, marker, screenOf(index), false, frame);
        }
    }
    if (selected >= 0)
        paintMarker(painter, m_markers[selected], screenOf(selected), true, frame);
    painter.restore();
    if (m_dragLineAt) {
        // The point a dragged line is being pulled to.
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(0x3e, 0x11, 0xf0));
        painter.drawEllipse(toScreen(*m_dragLineAt), 9, 9);
    }
    paintAttribution(painter);
}

void TileMapWidget::setDirectionArrows(QList<MapDirectionArrow> arrows, std::function<std::optional<int>(double zoom)> step)
{
    m_arrows = std::move(arrows);
    m_arrowStep = std::move(step);
    m_arrowsProjected.clear();
    m_arrowsProjected.reserve(m_arrows.size());
    for (const MapDirectionArrow& arrow : std::as_const(m_arrows))
        m_arrowsProjected.append(webMercator::project(arrow.position, 0));
    update();
}

void TileMapWidget::paintDirectionArrows(QPainter& painter) const
{
    if (m_arrows.isEmpty() || !m_arrowStep)
        return;
    const std::optional<int> step = m_arrowStep(m_zoom);
    if (!step || *step < 1)
        return;
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    const double scale = std::exp2(m_zoom);
    const QRectF view = QRectF(rect()).adjusted(-12, -12, 12, 12);
    static const QPolygonF shape{QPointF(0, -6), QPointF(5, 5), QPointF(0, 2.5), QPointF(-5, 5)};
    painter.save();
    painter.setPen(QPen(QColor(0x0d, 0x47, 0xa1), 1.2));
    painter.setBrush(Qt::white);
    const qsizetype count = m_arrows.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i != 0 && i != count - 1 && i % *step != 0)
            continue;
        const QPointF at = m_arrowsProjected[i] * scale - origin;
        if (!view.contains(at))
            continue;
        painter.save();
        painter.translate(at);
        painter.rotate(m_arrows[i].heading);
        painter.drawPolygon(shape);
        painter.restore();
    }
    painter.restore();
}

void TileMapWidget::setPolylines(QList<MapPolyline> polylines)
{
    m_polylines = std::move(polylines);
    // A line being dragged that is gone or no longer draggable ends its drag without a drop.
    if (!m_dragLine.isEmpty()
        && std::none_of(m_polylines.cbegin(), m_polylines.cend(), [this](const MapPolyline& l) { return l.id == m_dragLine && l.draggable; }))
        cancelLineDrag();
    // Projected once at zoom 0; a repaint only scales and shifts them.
    m_projected.clear();
    m_projected.reserve(m_polylines.size());
    m_projectedBounds.clear();
    m_projectedBounds.reserve(m_polylines.size());
    for (const MapPolyline& line : std::as_const(m_polylines)) {
        QList<QPointF> points;
        points.reserve(line.points.size());
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (const webMercator::GeoPoint& point : line.points) {
            const QPointF at = webMercator::project(point, 0);
            left = std::min(left, at.x());
            right = std::max(right, at.x());
            top = std::min(top, at.y());
            bottom = std::max(bottom, at.y());
            points.append(at);
        }
        m_projected.append(std::move(points));
        m_projectedBounds.append(line.points.isEmpty() ? QRectF() : QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
    m_lineKeys.clear();
    m_lineKeys.reserve(m_polylines.size());
    for (const MapPolyline& line : std::as_const(m_polylines)) {
        size_t key = qHashBits(line.points.constData(), sizeof(webMercator::GeoPoint) * size_t(line.points.size()));
        key = qHashMulti(key, line.color.isValid() ? line.color.rgba() : 0u, line.color.isValid(), line.outline.isValid() ? line.outline.rgba() : 0u,
            line.outline.isValid(), line.width, line.outlineWidth, line.dashed);
        for (const qreal length : line.dashPattern)
            key = qHashMulti(key, length);
        m_lineKeys.append(key);
    }
    m_linesKey = qHashRange(m_lineKeys.cbegin(), m_lineKeys.cend());
    // The simplified lines that are still shown stay for the zoom they were made at.
    QHash<size_t, SimplifiedLine> kept;
    for (const size_t key : std::as_const(m_lineKeys))
        if (const auto found = m_simplified.constFind(key); found != m_simplified.constEnd())
            kept.insert(key, *found);
    m_simplified = std::move(kept);
    update();
}

void TileMapWidget::setAreas(QList<MapArea> areas)
{
    m_areas = std::move(areas);
    update();
}

void TileMapWidget::paintAreas(QPainter& painter) const
{
    for (const MapArea& area : m_areas) {
        if (area.outline.size() < 3)
            continue;
        QPolygonF polygon;
        polygon.reserve(area.outline.size());
        for (const webMercator::GeoPoint& point : area.outline)
            polygon.append(toScreen(point));
        painter.setPen(area.border.isValid() ? QPen(area.border, 1.5) : QPen(Qt::NoPen));
        painter.setBrush(area.fill.isValid() ? QBrush(area.fill) : QBrush(Qt::NoBrush));
        painter.drawPolygon(polygon);
    }
}

void TileMapWidget::paintPolylines(QPainter& painter) const
{
    // Points are projected once at the current zoom; only the offset of the view is applied per point.
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    const QColor primary = themeOf(this).scheme.primary;
    const double scale = std::exp2(m_zoom);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (m_simplifiedZoom != m_zoom) {
        m_simplified.clear();
        m_simplifiedZoom = m_zoom;
    }
    const auto stroke = [&](QPainter& p, const MapPolyline& line, const QPolygonF& polygon) {
        p.setBrush(Qt::NoBrush);
        const Qt::PenStyle style = line.dashed ? Qt::DashLine : Qt::SolidLine;
        // Between the short segments of a road a bevel looks like a round join and costs no arc;
        // only a line of a few long segments shows its corners.
        const Qt::PenJoinStyle join = polygon.size() > 12 ? Qt::BevelJoin : Qt::RoundJoin;
        const auto pen = [&](const QColor& color, double width) {
            if (!line.dashed || line.dashPattern.isEmpty())
                return QPen(color, width, style, Qt::RoundCap, join);
            // Given dashes end flat, so that their lengths are what the pattern says.
            QPen dashes(color, width, Qt::CustomDashLine, Qt::FlatCap, join);
            QList<qreal> pattern = line.dashPattern;
            if (pattern.size() % 2)
                pattern += line.dashPattern;
            dashes.setDashPattern(pattern);
            return dashes;
        };
        if (line.outline.isValid()) {
            p.setPen(pen(line.outline, line.width + 2 * line.outlineWidth));
            p.drawPolyline(polygon);
        }
        p.setPen(pen(line.color.isValid() ? line.color : primary, line.width));
        p.drawPolyline(polygon);
    };
    if (m_polylines.isEmpty()) {
        m_linesLayer = QImage();
        return;
    }
    const size_t frameKey = qHashMulti(m_linesKey, m_zoom, origin.x(), origin.y(), width(), height(), ratio, primary.rgba());
    if (m_linesLayer.isNull() || frameKey != m_linesLayerKey) {
        const QSize pixels = size() * ratio;
        if (m_linesLayer.size() != pixels) {
            m_linesLayer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_linesLayer.setDevicePixelRatio(ratio);
        }
        m_linesLayer.fill(Qt::transparent);
        QPainter p(&m_linesLayer);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF view(origin, QSizeF(size()));
        for (qsizetype index = 0; index < m_polylines.size(); ++index) {
            const MapPolyline& line = m_polylines[index];
            if (m_projected[index].size() < 2)
                continue;
            const double reach = (line.width + (line.outline.isValid() ? 2 * line.outlineWidth : 0)) / 2 + 2;
            const QRectF reached = view.adjusted(-reach, -reach, reach, reach);
            const QRectF whole(m_projectedBounds[index].topLeft() * scale, m_projectedBounds[index].bottomRight() * scale);
            if (whole.right() < reached.left() || whole.left() > reached.right() || whole.bottom() < reached.top()
                || whole.top() > reached.bottom())
                continue;
            auto simplified = m_simplified.find(m_lineKeys[index]);
            if (simplified == m_simplified.end()) {
                // A vertex less than a third of a pixel off the chord of its neighbours is not
                // seen, and the stroker's cost grows with the segments.
                SimplifiedLine made;
                made.points = simplifyPolyline(m_projected[index], scale, 1.0 / 3.0);
                made.bounds = made.points.boundingRect();
                simplified = m_simplified.insert(m_lineKeys[index], std::move(made));
            }
            const QRectF& bounds = simplified->bounds;
            const QPolygonF& points = simplified->points;
            // A dashed line is drawn whole, so that its dashes keep their places while the map
            // pans.
            if (line.dashed || reached.contains(bounds)) {
                stroke(p, line, points.translated(-origin));
                continue;
            }
            // Only the runs of segments that reach into the view are stroked.
            QPolygonF run;
            for (qsizetype i = 1; i < points.size(); ++i) {
                const QPointF& a = points[i - 1];
                const QPointF& b = points[i];
                const bool seen = std::max(a.x(), b.x()) >= reached.left() && std::min(a.x(), b.x()) <= reached.right()
                                  && std::max(a.y(), b.y()) >= reached.top() && std::min(a.y(), b.y()) <= reached.bottom();
                if (seen) {
                    if (run.isEmpty())
                        run.append(a - origin);
                    run.append(b - origin);
                } else if (!run.isEmpty()) {
                    stroke(p, line, run);
                    run.clear();
                }
            }
            if (!run.isEmpty())
                stroke(p, line, run);
        }
        p.end();
        m_linesLayerKey = frameKey;
    }
    painter.drawImage(QPointF(0, 0), m_linesLayer);
}

GeoPoint TileMapWidget::drawnPosition(const MapMarker& marker) const
{
    return m_dragMarkerAt && m_dragMarker >= 0 && m_dragMarker < m_markers.size() && &m_markers[m_dragMarker] == &marker
        ? *m_dragMarkerAt
        : marker.position;
}

double TileMapWidget::pixelsPerMeter(double latitude) const
{
    constexpr double kEquatorMeters = 40075016.686;
    const double metersPerPixel =
        kEquatorMeters * std::cos(latitude * std::numbers::pi / 180.0) / webMercator::worldSize(m_zoom);
    return metersPerPixel > 0 ? 1.0 / metersPerPixel : 0;
}

void TileMapWidget::paintRadius(QPainter& painter, const MapMarker& marker, const MarkerFrame& frame) const
{
    if (marker.radiusMeters <= 0)
        return;
    const GeoPoint at = drawnPosition(marker);
    const double radius = marker.radiusMeters * pixelsPerMeter(at.lat);
    QColor color = marker.color.isValid() ? marker.color : frame.theme.scheme.primary;
    painter.setPen(QPen(color, 1.5));
    color.setAlphaF(0.12);
    painter.setBrush(color);
    painter.drawEllipse(toScreen(at), radius, radius);
}

QString TileMapWidget::lineAt(QPointF screen, double tolerance, bool MapPolyline::*wanted) const
{
    for (auto it = m_polylines.crbegin(); it != m_polylines.crend(); ++it) {
        if (!((*it).*wanted) || it->points.size() < 2)
            continue;
        const double reach = tolerance + it->width / 2;
        QPointF previous = toScreen(it->points.front());
        for (qsizetype i = 1; i < it->points.size(); ++i) {
            const QPointF next = toScreen(it->points[i]);
            const QPointF segment = next - previous;
            const double lengthSquared = QPointF::dotProduct(segment, segment);
            const double t = lengthSquared > 0
                ? std::clamp(QPointF::dotProduct(screen - previous, segment) / lengthSquared, 0.0, 1.0)
                : 0.0;
            const QPointF nearest = previous + t * segment;
            const QPointF gap = screen - nearest;
            if (QPointF::dotProduct(gap, gap) <= reach * reach)
                return it->id;
            previous = next;
        }
    }
    return {};
}

QString TileMapWidget::polylineAt(QPointF screen, double tolerance) const
{
    return lineAt(screen, tolerance, &MapPolyline::clickable);
}

QString TileMapWidget::draggablePolylineAt(QPointF screen, double tolerance) const
{
    return lineAt(screen, tolerance, &MapPolyline::draggable);
}

void TileMapWidget::paintTiles(QPainter& painter)
{
    if (!m_source)
        return;
    const int z = tileZoom();
    paintTileLayer(painter, *m_source, z, true);
    // Overlays without a coarser stand-in: a stretched transparent mark would sit in the wrong place.
    for (const QPointer<MapTileSource>& overlay : std::as_const(m_overlays)) {
        if (overlay && z >= overlay->settings().minZoom && z <= overlay->settings().maxZoom)
            paintTileLayer(painter, *overlay, z, false);
    }
}

void TileMapWidget::paintTileLayer(QPainter& painter, MapTileSource& layer, int z, bool fallback)
{
    const double scale = std::exp2(m_zoom - z);
    const double tile = webMercator::kTileSize * scale;
    const QPointF centerPixel = webMercator::project(m_center, z) * scale;
    const QPointF origin = centerPixel - QPointF(width() / 2.0, height() / 2.0);
    const qint64 n = qint64(1) << z;
    const int firstX = int(std::floor(origin.x() / tile));
    const int lastX = int(std::floor((origin.x() + width()) / tile));
    const int firstY = std::max(0, int(std::floor(origin.y() / tile)));
    const int lastY = int(std::min<qint64>(n - 1, qint64(std::floor((origin.y() + height()) / tile))));
    struct Missing {
        MapTileKey key;
        double distance;
    };
    QList<Missing> missing;
    const QPointF middle(width() / 2.0, height() / 2.0);
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const int x = int(((tx % n) + n) % n);
            const QRectF target(tx * tile - origin.x(), ty * tile - origin.y(), tile, tile);
            // Edges on whole pixels, rounded alike: neighbours meet without hairline gaps and a tile
            // at a whole zoom is drawn unscaled.
            const QRectF snapped(QPointF(std::round(target.left()), std::round(target.top())),
                                 QPointF(std::round(target.right()), std::round(target.bottom())));
            const MapTileKey key{z, x, ty};
            if (const QImage* image = layer.cached(key)) {
                painter.drawImage(snapped, *image);
                continue;
            }
            const QPointF offset = target.center() - middle;
            missing.append({key, offset.x() * offset.x() + offset.y() * offset.y()});
            for (int up = 1; fallback && up <= kMaxFallbackLevels && z - up >= 0; ++up) {
                const MapTileKey parent{z - up, x >> up, ty >> up};
                const QImage* image = layer.cached(parent);
                if (!image)
                    continue;
                const double part = double(webMercator::kTileSize) / (1 << up);
                const QRectF source((x & ((1 << up) - 1)) * part, (ty & ((1 << up) - 1)) * part, part, part);
                painter.drawImage(snapped, *image, source);
                break;
            }
        }
    }
    // The source serves the newest request first: ask for the middle of the view last.
    std::sort(missing.begin(), missing.end(), [](const Missing& a, const Missing& b) { return a.distance > b.distance; });
    for (const Missing& m : std::as_const(missing))
        layer.request(m.key);
}

TileMapWidget::MarkerFrame TileMapWidget::markerFrame(const QPainter& painter) const
{
    return MarkerFrame{themeOf(this), painter.device() ? painter.device()->devicePixelRatioF() : 1.0};
}

const QImage& TileMapWidget::dotSprite(QRgb color, int size, qreal ratio) const
{
    const quint64 key = (quint64(color) << 32) | (quint64(std::clamp(size, 0, 0xfff)) << 20)
                        | quint64(std::clamp(qRound(ratio * 64), 0, 0xfffff));
    // Dots come in runs of one kind (a track's samples): the last one asked for is at hand.
    if (m_lastDotSprite && key == m_lastDotKey)
        return *m_lastDotSprite;
    auto found = m_dotSprites.constFind(key);
    if (found != m_dotSprites.constEnd()) {
        m_lastDotKey = key;
        m_lastDotSprite = &*found;
        return *found;
    }
    // Two pixels to spare around the rim for its antialiased edge.
    const int side = size + 2;
    QImage drawn(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    QPainter dot(&drawn);
    dot.setRenderHint(QPainter::Antialiasing);
    const double half = size / 2.0;
    dot.setPen(QPen(Qt::white, 1.2));
    dot.setBrush(QColor::fromRgba(color));
    dot.drawEllipse(QPointF(side / 2.0, side / 2.0), half - 0.6, half - 0.6);
    dot.end();
    // A new entry may move the others: the remembered one is taken again.
    m_lastDotKey = key;
    m_lastDotSprite = &*m_dotSprites.insert(key, drawn);
    return *m_lastDotSprite;
}

const QImage& TileMapWidget::badgeSprite(const MapMarker& marker, const QColor& color, qreal ratio) const
{
    const BadgeKind kind{color.rgba(), marker.size, marker.glyph, marker.glyphSize, marker.rotation, ratio};
    auto badge = m_badges.constFind(kind);
    if (badge != m_badges.constEnd())
        return *badge;
    const double half = marker.size / 2.0;
    // The body with its shadow, 8 pixels to spare around it.
    const int side = marker.size + 16;
    QImage drawn(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    QPainter body(&drawn);
    body.setRenderHint(QPainter::Antialiasing);
    body.setRenderHint(QPainter::TextAntialiasing);
    const QPointF middle(side / 2.0, side / 2.0);
    const double radius = half - 1;
    // A soft shadow: black at 20 % spread over a few pixels, 2 pixels down.
    body.setPen(Qt::NoPen);
    for (int ring = 4; ring >= 1; --ring) {
        body.setBrush(QColor(0, 0, 0, 51 / 4));
        body.drawEllipse(middle + QPointF(0, 2), radius + ring * 0.75, radius + ring * 0.75);
    }
    body.setBrush(color);
    body.setPen(QPen(Qt::white, 2));
    body.drawEllipse(middle, radius - 1, radius - 1);
    if (marker.glyph) {
        body.setFont(materialIconFont(marker.glyphSize));
        body.setPen(Qt::white);
        body.translate(middle);
        body.rotate(marker.rotation);
        body.drawText(QRectF(-half, -half, marker.size, marker.size), Qt::AlignCenter, QString(QChar(marker.glyph)));
    }
    body.end();
    return *m_badges.insert(kind, drawn);
}

void TileMapWidget::paintMarker(QPainter& painter, const MapMarker& marker, QPointF at, bool selected, const MarkerFrame& frame) const
{
    const AppTheme& theme = frame.theme;
    const double half = marker.size / 2.0;
    if (at.x() < -half - 200 || at.x() > width() + half + 200 || at.y() < -half - 40 || at.y() > height() + half + 40)
        return;
    const QColor color = marker.color.isValid() ? marker.color : theme.scheme.primary;
    const bool dot = marker.style == MapMarker::Style::badge && marker.size <= kDotMarkerSize;
    if (dot && !selected && marker.label.isEmpty() && marker.badge.isEmpty()) {
        // A dot (a sample of a track): thousands of them are drawn while the map moves, each a
        // copy of its drawn sprite on whole pixels.
        const double middle = (marker.size + 2) / 2.0;
        painter.drawImage(QPointF(std::round(at.x() - middle), std::round(at.y() - middle)), dotSprite(color.rgba(), marker.size, frame.ratio));
        return;
    }
    if (marker.style == MapMarker::Style::badge && !dot && !selected && marker.label.isEmpty() && marker.badge.isEmpty()) {
        // On whole pixels: a copy, not a resampling.
        const QPointF corner = at - QPointF(half + 8, half + 8);
        painter.drawImage(QPointF(std::round(corner.x()), std::round(corner.y())), badgeSprite(marker, color, frame.ratio));
        return;
    }
    painter.save();
    if (selected) {
        painter.setPen(Qt::NoPen);
        QColor halo = color;
        halo.setAlphaF(0.28);
        painter.setBrush(halo);
        painter.drawEllipse(at, half + 7, half + 7);
    }
    if (dot) {
        const double middle = (marker.size + 2) / 2.0;
        painter.drawImage(QPointF(std::round(at.x() - middle), std::round(at.y() - middle)), dotSprite(color.rgba(), marker.size, frame.ratio));
    } else if (marker.style == MapMarker::Style::badge) {
        painter.drawImage(at - QPointF(half + 8, half + 8), badgeSprite(marker, color, frame.ratio));
    } else {
        const QRectF box(at.x() - half, at.y() - half, marker.size, marker.size);
        const QString glyph(QChar(marker.glyph));
        painter.setFont(materialIconFont(marker.glyphSize));
        QPainterPath outline;
        const QFontMetricsF metrics(painter.font());
        const QRectF glyphBox = metrics.boundingRect(glyph);
        outline.addText(box.center() - glyphBox.center(), painter.font(), glyph);
        if (marker.rotation != 0)
            outline = QTransform().translate(at.x(), at.y()).rotate(marker.rotation).translate(-at.x(), -at.y()).map(outline);
        painter.setPen(QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(outline);
    }
    if (!marker.label.isEmpty()) {
        QFont font = theme.font(TextStyleRole::labelSmall);
        if (selected)
            font.setBold(true);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QString text = metrics.elidedText(marker.label, Qt::ElideRight, 160);
        const double textWidth = metrics.horizontalAdvance(text);
        const QRectF box(at.x() - textWidth / 2 - 6, at.y() + half + 2, textWidth + 12, metrics.height() + 4);
        QColor back = theme.scheme.surface;
        back.setAlphaF(0.9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(theme.scheme.onSurface);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    if (!marker.badge.isEmpty()) {
        QFont font = theme.font(TextStyleRole::labelSmall);
        font.setBold(true);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double w = std::max(40.0, metrics.horizontalAdvance(marker.badge) + 16);
        const QRectF pill(at.x() + half + 6, at.y() - half - 7, w, 24);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawLine(QPointF(at.x() + half - 2, at.y() - half + 5), QPointF(pill.left(), pill.center().y()));
        painter.setBrush(QColor(15, 23, 42, 245));
        painter.drawRoundedRect(pill, 12, 12);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, marker.badge);
    }
    painter.restore();
}

void TileMapWidget::paintAttribution(QPainter& painter) const
{
    const QString attributionText = attribution();
    if (attributionText.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = metrics.elidedText(attributionText, Qt::ElideLeft, std::max(40, width() - 8));
    const QRect box(width() - metrics.horizontalAdvance(text) - 10, height() - metrics.height() - 4,
                    metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRect(box);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(box, Qt::AlignCenter, text);
}

void TileMapWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
    if (m_pendingFit && isVisible() && width() > 0 && height() > 0) {
        const PendingFit fit = *std::exchange(m_pendingFit, std::nullopt);
        applyFit(fit);
    }
}

void TileMapWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pendingFit && width() > 0 && height() > 0) {
        const PendingFit fit = *std::exchange(m_pendingFit, std::nullopt);
        applyFit(fit);
    }
}

void TileMapWidget::placeButtons()
{
    m_zoomIn->move(width() - m_zoomIn->width() - 8, 8);
    m_zoomOut->move(width() - m_zoomOut->width() - 8, 8 + m_zoomIn->height() + 4);
}

void TileMapWidget::panBy(QPointF delta)
{
    const QPointF centerPixel = webMercator::project(m_center, m_zoom) - delta;
    setCamera(webMercator::unproject(centerPixel, m_zoom), m_zoom);
}

void TileMapWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit mapRightClicked(toGeo(event->position()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    emit userInteractionStarted();
    m_pressPos = event->position();
    m_lastDragPos = event->position();
    m_dragging = false;
    m_longPressed = false;
    const int index = markerIndexAt(event->position());
    m_dragMarker = index >= 0 && m_markers[index].draggable ? index : -1;
    m_dragMarkerAt.reset();
    m_dragLine = index < 0 ? draggablePolylineAt(event->position()) : QString();
    m_dragLineAt.reset();
    m_longPress->start();
    event->accept();
}

void TileMapWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The button came up where the map did not see it: the drag ends here, without a drop.
    if (m_pressPos && !(event->buttons() & Qt::LeftButton)) {
        cancelPointer();
        return;
    }
    if (m_pressPos && (event->buttons() & Qt::LeftButton)) {
        if (!m_dragLine.isEmpty()) {
            const QPointF moved = event->position() - *m_pressPos;
            if (!m_dragging && std::hypot(moved.x(), moved.y()) >= kLineDragPixels) {
                m_dragging = true;
                m_longPress->stop();
                setCursor(Qt::ClosedHandCursor);
            }
            if (m_dragging) {
                m_dragLineAt = toGeo(event->position());
                update();
            }
            return;
        }
        if (!m_dragging && (event->position() - *m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_longPress->stop();
            setCursor(Qt::ClosedHandCursor);
        }
        if (m_dragging && m_dragMarker >= 0) {
            m_dragMarkerAt = toGeo(event->position());
            update();
        } else if (m_dragging) {
            panBy(event->position() - m_lastDragPos);
            m_lastDragPos = event->position();
        }
        return;
    }
    const int dot = dotIndexAt(event->position());
    if (dot != m_hoveredDot) {
        m_hoveredDot = dot;
        emit dotHovered(dot);
    }
    const int marker = markerIndexAt(event->position());
    const QString hovered = marker >= 0 ? m_markers[marker].id : QString();
    if (hovered != m_hoveredMarker) {
        m_hoveredMarker = hovered;
        emit markerHovered(hovered);
    }
    setCursor(marker >= 0 || dot >= 0 ? Qt::PointingHandCursor : Qt::OpenHandCursor);
}

void TileMapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressPos)
        return QWidget::mouseReleaseEvent(event);
    const bool wasDrag = std::exchange(m_dragging, false);
    const int dragMarker = std::exchange(m_dragMarker, -1);
    const std::optional<GeoPoint> droppedAt = std::exchange(m_dragMarkerAt, std::nullopt);
    const QString dragLine = std::exchange(m_dragLine, QString());
    const std::optional<GeoPoint> lineDroppedAt = std::exchange(m_dragLineAt, std::nullopt);
    const QPointF pressedAt = *m_pressPos;
    m_longPress->stop();
    m_pressPos.reset();
    setCursor(Qt::OpenHandCursor);
    if (wasDrag && !dragLine.isEmpty() && lineDroppedAt) {
        update();
        emit polylineDragged(dragLine, toGeo(pressedAt), *lineDroppedAt);
        return;
    }
    if (wasDrag && dragMarker >= 0 && droppedAt && dragMarker < m_markers.size()) {
        update();
        emit markerDragged(m_markers[dragMarker].id, *droppedAt);
        return;
    }
    if (wasDrag || std::exchange(m_longPressed, false))
        return;
    const int index = markerIndexAt(event->position());
    if (index < 0 && clickLayers(event->position()))
        return;
    if (index < 0) {
        const QString line = polylineAt(event->position());
        if (!line.isEmpty())
            emit polylineClicked(line, toGeo(event->position()));
        else
            emit mapClicked(toGeo(event->position()));
        return;
    }
    const QString id = m_markers[index].id;
    setSelectedMarkerId(id);
    emit markerClicked(id);
}

void TileMapWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && markerIndexAt(event->position()) < 0)
        zoomBy(1, event->position());
}

void TileMapWidget::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        emit userInteractionStarted();
        zoomBy(steps, event->position());
    }
    event->accept();
}

void TileMapWidget::cancelLineDrag()
{
    if (!m_dragLine.isEmpty())
        cancelPointer();
}

void TileMapWidget::cancelPointer()
{
    if (!m_pressPos && m_dragLine.isEmpty() && m_dragMarker < 0)
        return;
    m_dragLine.clear();
    m_dragLineAt.reset();
    m_dragMarker = -1;
    m_dragMarkerAt.reset();
    m_dragging = false;
    m_pressPos.reset();
    m_longPress->stop();
    setCursor(Qt::OpenHandCursor);
    update();
}

void TileMapWidget::leaveEvent(QEvent* event)
{
    // A pan goes on outside the map (the press holds the mouse); a drag of a line ends.
    cancelLineDrag();
    if (std::exchange(m_hoveredDot, -1) >= 0)
        emit dotHovered(-1);
    if (!std::exchange(m_hoveredMarker, QString()).isEmpty())
        emit markerHovered(QString());
    QWidget::leaveEvent(event);
}

void TileMapWidget::focusOutEvent(QFocusEvent* event)
{
    // A release the map never sees (another window took the focus) would leave it dragging.
    cancelPointer();
    QWidget::focusOutEvent(event);
}

void TileMapWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_dragLine.isEmpty()) {
        cancelLineDrag();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1);
        break;
    case Qt::Key_Minus:
        zoomBy(-1);
        break;
    case Qt::Key_Left:
        panBy(QPointF(kKeyboardPanPixels, 0));
        break;
    case Qt::Key_Right:
        panBy(QPointF(-kKeyboardPanPixels, 0));
        break;
    case Qt::Key_Up:
        panBy(QPointF(0, kKeyboardPanPixels));
        break;
    case Qt::Key_Down:
        panBy(QPointF(0, -kKeyboardPanPixels));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    emit userInteractionStarted();
    event->accept();
}

bool TileMapWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = markerIndexAt(help->pos());
        if (index >= 0 && !m_markers[index].tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), m_markers[index].tooltip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TileMapWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TileMapWidget::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_zoomIn->setToolTip(strings(tileMapWidgetTexts::zoomIn));
    m_zoomOut->setToolTip(strings(tileMapWidgetTexts::zoomOut));
    m_zoomIn->setIcon(materialIconOf(materialIcon::add, theme.scheme.onSurface, 20));
    m_zoomOut->setIcon(materialIconOf(materialIcon::remove, theme.scheme.onSurface, 20));
    // Solid over the tiles, which stay light in both themes.
    const QString look = QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; padding: 0;"
                                        " min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; }"
                                        "QToolButton:hover { background: %3; }"
                                        "QToolButton:disabled { background: %4; }")
                             .arg(cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant),
                                  cssColor(theme.scheme.surfaceVariant), cssColor(theme.scheme.surfaceVariant));
    m_zoomIn->setStyleSheet(look);
    m_zoomOut->setStyleSheet(look);
    update();
}

} // namespace quorvane

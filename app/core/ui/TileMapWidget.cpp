/*
 * Keeps the map's camera, its tile sources and its markers, and paints each frame from them.
 * Zooming, panning, fitting and new zoom limits end in setCamera, which brings the values into
 * range, schedules a repaint and emits cameraChanged. A frame draws the tiles already cached while
 * paintTiles requests the others; each arrival comes back through onTileReady, which schedules
 * another frame. A fit asked for before the widget is visible with a size waits in m_pendingFit
 * until showEvent or resizeEvent applies it. Screen and geographic positions convert through world
 * pixels at the current zoom, measured from the middle of the widget.
 */
#include "core/ui/TileMapWidget.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/ThemeAccess.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {
namespace tileMapWidgetTexts {
constexpr TextPair zoomIn{"Zoom in", "Увеличи"};
constexpr TextPair zoomOut{"Zoom out", "Намали"};
} // namespace tileMapWidgetTexts

using webMercator::GeoPoint;

// The tiles of the OpenStreetMap standard layer are light in both themes; this is their land colour,
// shown where no tile has arrived yet.
const QColor kEmptyTileColor(0xf2, 0xef, 0xe9);
// Between the zoom buttons and the edges of the map.
constexpr int kZoomButtonMargin = 8;

// Brings a longitude into -180 up to, but not including, 180. 190 gives fmod(370, 360) = 10 and so
// -170; exactly 180 becomes -180.
double wrapLongitude(double lng)
{
    double wrapped = std::fmod(lng + 180.0, 360.0);
    // fmod keeps the sign of its first argument: -190 leaves -10, which becomes 350 here and 170
    // on return.
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped - 180.0;
}
} // namespace

TileMapWidget::TileMapWidget(MapTileSource& source, QWidget* parent) : QWidget(parent), m_source(&source)
{
    setObjectName(QStringLiteral("tileMap"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the hover signals need
    // them without one.
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget itself; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_zoomIn = new QToolButton(this);
    m_zoomIn->setObjectName(QStringLiteral("mapZoomIn"));
    m_zoomOut = new QToolButton(this);
    m_zoomOut->setObjectName(QStringLiteral("mapZoomOut"));
    for (QToolButton* button : {m_zoomIn, m_zoomOut}) {
        // Matches the style sheet set in retranslate: 30 pixels of content plus a 1 pixel border
        // on each side.
        button->setFixedSize(32, 32);
        // A click on a button leaves the keyboard focus where it was, so the map's own keys go on
        // working.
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
    // The timer may fire after the press has ended or turned into a drag; neither counts as a long
    // press. A marker under the press takes precedence over the map.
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
    // Dropped even when the camera turns out not to move: a camera set explicitly replaces a fit
    // that is still waiting.
    m_pendingFit.reset();
    // Compares the clamped and wrapped values, so zooming in further at the upper limit neither
    // repaints nor emits cameraChanged.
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
    // Limits given in the wrong order still leave a valid range: (10, 5) makes both limits 5. The
    // clamps elsewhere rely on the minimum not exceeding the maximum.
    m_minZoom = std::max(0.0, std::min(minZoom, maxZoom));
    m_maxZoom = std::max(m_minZoom, maxZoom);
    setCamera(m_center, m_zoom);
    // Set again here because setCamera returns early when the camera already fits the new limits,
    // yet a button may have to change: at zoom 10, a new maximum of 10 disables zooming in.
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
    // The anchor keeps its pixel offset from the middle at the new zoom. In a widget 400 wide with
    // the anchor at x = 300, the new centre lies 100 pixels left of the fixed point.
    const QPointF centerPixel = fixedPixel - (anchor - QPointF(width() / 2.0, height() / 2.0));
    setCamera(webMercator::unproject(centerPixel, nextZoom), nextZoom);
}

void TileMapWidget::setMarkers(QList<MapMarker> markers)
{
    // m_markersProjected and m_plainDots run parallel to m_markers and paintEvent reads them by
    // the same index, so all three have to be rebuilt together.
    m_markers = std::move(markers);
    m_markersProjected.clear();
    m_markersProjected.reserve(m_markers.size());
    m_plainDots.clear();
    m_plainDots.reserve(m_markers.size());
    for (const MapMarker& marker : std::as_const(m_markers)) {
        m_markersProjected.append(webMercator::project(marker.position, 0));
        // A dot without a colour of its own needs the theme's, and one with a label or badge needs
        // more than its sprite; those go through paintMarker.
        m_plainDots.append(marker.style == MapMarker::Style::badge && marker.size <= kDotMarkerSize && marker.color.isValid()
                           && marker.label.isEmpty() && marker.badge.isEmpty());
    }
    const bool selectionKept = std::any_of(m_markers.cbegin(), m_markers.cend(),
                                           [this](const MapMarker& m) { return m.id == m_selectedId; });
    // The selection is held by id, so it survives reordering. When its marker is gone, listeners
    // get the signal with an empty id.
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
        // Only the latest waiting fit is kept; a second call replaces the first.
        m_pendingFit = std::move(fit);
        return;
    }
    applyFit(fit);
}

// Needs at least one point, which fitToPoints ensures. The box is measured in world pixels at zoom
// 0, so its centre is the middle of the projected map, not the mean of the latitudes.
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
    // An empty text counts as set: it hides the attribution box instead of bringing back the
    // sources' own texts.
    m_attribution = text;
    update();
}

// Joins the base's text and then the overlays', each distinct text once: a base "A" with overlays
// "A" and "B" gives "A · B". Sources that have been destroyed are skipped.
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
    // A source already connected as an overlay keeps its one connection, so a tile calls
    // onTileReady once.
    connect(&source, &MapTileSource::tileReady, this, &TileMapWidget::onTileReady, Qt::UniqueConnection);
    update();
}

void TileMapWidget::setOverlayTileSources(const QList<MapTileSource*>& sources)
{
    for (const QPointer<MapTileSource>& overlay : std::as_const(m_overlays)) {
        // The base may also be listed as an overlay; its connection stays because the base layer
        // still needs it.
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

// The middle of the widget is m_center, and each whole zoom step doubles a point's distance from
// it. toGeo is the inverse.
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
    // The conditional yields a temporary MapTileSettings, which the const reference keeps alive
    // until the function returns.
    const MapTileSettings& settings = m_source ? m_source->settings() : MapTileSettings{};
    // Rounds to the nearest level, halves upwards: 12.4 draws level 12 enlarged, 12.5 draws level
    // 13 reduced. Beyond the source's own levels the nearest one it serves is scaled.
    return std::clamp(int(std::lround(m_zoom)), settings.minZoom, settings.maxZoom);
}

void TileMapWidget::onTileReady(const MapTileKey& key)
{
    // A coarser tile may stand in for a missing one, so it repaints too. A finer one, arriving
    // late after zooming out, is not drawn at this level.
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
    // A pass of its own, so that no marker's circle covers another marker.
    for (const MapMarker& marker : std::as_const(m_markers))
        paintRadius(painter, marker, frame);
    // Markers are projected once when set; a frame applies only the view's offset to each.
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    const double scale = std::exp2(m_zoom);
    // Scales the zoom 0 position to the current zoom: at zoom 3 the factor is 8, so (100, 50)
    // becomes (800, 400) before the view's origin is taken off. A marker being dragged follows
    // m_dragMarkerAt instead.
    const auto screenOf = [&](qsizetype index) {
        return index == m_dragMarker && m_dragMarkerAt ? toScreen(*m_dragMarkerAt) : m_markersProjected[index] * scale - origin;
    };
    qsizetype selected = -1;
    painter.save();
    // Widened because a dot is tested by its middle: one centred just outside the edge still shows
    // in part.
    const QRectF dotView = QRectF(rect()).adjusted(-kDotMarkerSize, -kDotMarkerSize, kDotMarkerSize, kDotMarkerSize);
    for (qsizetype index = 0; index < m_markers.size(); ++index) {
        const MapMarker& marker = m_markers[index];
        // Tested before the plain dots, so a selected dot is also drawn by paintMarker, after the
        // loop and above the others.
        if (!m_selectedId.isEmpty() && marker.id == m_selectedId) {
            selected = index;
        } else if (m_plainDots[index] && index != m_dragMarker) {
            // The track's samples, thousands of them: each a copy of its sprite on whole pixels.
            const QPointF at = m_markersProjected[index] * scale - origin;
            if (!dotView.contains(at))
                continue;
            // Half the sprite's side, which is one pixel more than the dot on each side: 7 for a
            // size of 12.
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

void TileMapWidget::paintAttribution(QPainter& painter) const
{
    const QString attributionText = attribution();
    if (attributionText.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Cuts the beginning of a text that is too long, so its end stays readable.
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
        // Taken out into a local first: applyFit works on a reference, and the setCamera it calls
        // resets m_pendingFit.
        const PendingFit fit = *std::exchange(m_pendingFit, std::nullopt);
        applyFit(fit);
    }
}

void TileMapWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Covers a widget that got its size while hidden, when resizeEvent leaves the fit waiting.
    if (m_pendingFit && width() > 0 && height() > 0) {
        const PendingFit fit = *std::exchange(m_pendingFit, std::nullopt);
        applyFit(fit);
    }
}

int TileMapWidget::zoomButtonsRoom() const
{
    // With buttons 32 wide and margins of 8 this is 48.
    return m_zoomIn->width() + 2 * kZoomButtonMargin;
}

void TileMapWidget::placeButtons()
{
    m_zoomIn->move(width() - m_zoomIn->width() - kZoomButtonMargin, kZoomButtonMargin);
    m_zoomOut->move(width() - m_zoomOut->width() - kZoomButtonMargin, kZoomButtonMargin + m_zoomIn->height() + 4);
}

void TileMapWidget::panBy(QPointF delta)
{
    // The content follows the delta, so the centre moves the other way: a delta of 50 to the right
    // moves the centre 50 pixels to the left.
    const QPointF centerPixel = webMercator::project(m_center, m_zoom) - delta;
    setCamera(webMercator::unproject(centerPixel, m_zoom), m_zoom);
}

void TileMapWidget::changeEvent(QEvent* event)
{
    // Both events lead to retranslate because it sets the tooltips as well as the icons and
    // styles, whose colours come from the theme.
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

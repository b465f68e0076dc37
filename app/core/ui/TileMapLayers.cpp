// The map's gathering marker layer and its dot layer: both drawn by TileMapWidget for any caller.

#include "core/shell/AppTheme.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"

#include <QCursor>
#include <QFont>
#include <QPainter>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

void TileMapWidget::setClusteredMarkers(QList<MapMarker> markers, int radius, double clusterUntilZoom)
{
    m_clustered = std::move(markers);
    // A negative radius becomes 0, which turns gathering off in clustersInView.
    m_clusterRadius = std::max(0, radius);
    m_clusterUntilZoom = clusterUntilZoom;
    update();
}

// An empty id takes the ring away.
void TileMapWidget::setClusterRing(const QString& id)
{
    if (m_clusterRing == id)
        return;
    m_clusterRing = id;
    update();
}

// Groups greedily in list order: a marker joins the earliest cluster whose first member lies
// within the radius, else it starts a cluster of its own. With radius 40 and markers at x = 0, 30
// and 60, the second joins the first, but the third stands alone, being 60 from that first member.
// Nothing is cached: painting and clicking both call this, so they agree on the clusters as long
// as the view and markers are unchanged.
QList<TileMapWidget::MarkerCluster> TileMapWidget::clustersInView() const
{
    QList<MarkerCluster> clusters;
    if (m_clustered.isEmpty())
        return clusters;
    // Gathered in world pixels of the current zoom, so that a pan never regroups them.
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    // The limit is inclusive: at exactly m_clusterUntilZoom markers still gather.
    const bool gather = m_zoom <= m_clusterUntilZoom && m_clusterRadius > 0;
    const double r2 = double(m_clusterRadius) * m_clusterRadius;
    QList<QPointF> firsts;
    for (int i = 0; i < m_clustered.size(); ++i) {
        const QPointF world = webMercator::project(m_clustered[i].position, m_zoom);
        qsizetype joined = -1;
        if (gather)
            for (qsizetype c = 0; c < firsts.size(); ++c) {
                const QPointF d = firsts[c] - world;
                if (d.x() * d.x() + d.y() * d.y() <= r2) {
                    joined = c;
                    break;
                }
            }
        if (joined < 0) {
            firsts.append(world);
            clusters.append(MarkerCluster{world - origin, {i}});
        } else {
            clusters[joined].members.append(i);
        }
    }
    // Filtered only after gathering, so markers off screen still count in a cluster at the edge.
    // The 40 px margin keeps those whose centre is just outside but whose drawing may reach in.
    const QRectF view = QRectF(rect()).adjusted(-40, -40, 40, 40);
    clusters.removeIf([&](const MarkerCluster& c) { return !view.contains(c.at); });
    return clusters;
}

// Draws lone markers through paintMarker and larger clusters as a circle with their count, then
// the ring on top of them all. Painter state is saved and restored around each item, so no pen,
// brush or font leaks into the next.
void TileMapWidget::paintClusteredMarkers(QPainter& painter, const MarkerFrame& frame) const
{
    const AppTheme& theme = frame.theme;
    for (const MarkerCluster& c : clustersInView()) {
        if (c.members.size() == 1) {
            painter.save();
            paintMarker(painter, m_clustered[c.members.constFirst()], c.at, false, frame);
            painter.restore();
            continue;
        }
        const MapMarker& first = m_clustered[c.members.constFirst()];
        const QColor color = first.color.isValid() ? first.color : theme.scheme.primary;
        // Grows with the logarithm of the count: 2 members give 17 px, 8 give 21, and from 46 on
        // it stays at 26.
        const double radius = std::min(26.0, 15.0 + 2.0 * std::log2(double(c.members.size())));
        painter.save();
        QColor halo = color;
        halo.setAlphaF(0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(c.at, radius + 5, radius + 5);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(color);
        painter.drawEllipse(c.at, radius, radius);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(c.at.x() - radius, c.at.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
            QString::number(c.members.size()));
        painter.restore();
    }
    if (m_clusterRing.isEmpty())
        return;
    for (const MapMarker& marker : m_clustered)
        if (marker.id == m_clusterRing) {
            // The ring sits at the marker's own position, not its cluster's, so it marks the true
            // place even while the marker is gathered.
            const QPointF at = toScreen(marker.position);
            const double radius = marker.size / 2.0 + 8;
            painter.save();
            painter.setBrush(Qt::NoBrush);
            // The wider white line goes first and shows 1.5 px on each side of the coloured one.
            painter.setPen(QPen(Qt::white, 6));
            painter.drawEllipse(at, radius, radius);
            painter.setPen(QPen(theme.scheme.primary, 3));
            painter.drawEllipse(at, radius, radius);
            painter.restore();
            break;
        }
}

// Projects each dot once, at zoom 0; painting and hit testing then only multiply by 2^zoom (by 8
// at zoom 3) and subtract the origin. m_dotsProjected runs parallel to m_dots, so the two must
// change together.
void TileMapWidget::setDotLayer(QList<MapDot> dots, double fromZoom)
{
    m_dots = std::move(dots);
    m_dotsFromZoom = fromZoom;
    // The old index pointed into the list just replaced.
    m_hoveredDot = -1;
    m_dotsProjected.clear();
    m_dotsProjected.reserve(m_dots.size());
    for (const MapDot& dot : std::as_const(m_dots))
        m_dotsProjected.append(webMercator::project(dot.position, 0));
    update();
}

namespace {
constexpr double kDotRadius = 4.5;
} // namespace

void TileMapWidget::paintDots(QPainter& painter) const
{
    if (m_dots.isEmpty() || m_zoom < m_dotsFromZoom)
        return;
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    const double scale = std::exp2(m_zoom);
    // The view in world pixels of zoom 0, so that points outside it cost one comparison.
    const QRectF view = QRectF(rect()).adjusted(-8, -8, 8, 8);
    // Screen = p * scale - origin, so the view's corner is carried back as (corner + origin) /
    // scale.
    const QRectF world(view.topLeft() / scale + origin / scale, view.size() / scale);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    constexpr int kSide = int(2 * kDotRadius) + 1;
    // kSide is 10, which makes this 6: the offset from the sprite's corner to the dot's centre.
    constexpr double kMiddle = (kSide + 2) / 2.0;
    const QImage* sprite = nullptr;
    // A vehicle standing still reports the same place over and over: a dot on the one before it
    // (within half a pixel, same colour) is not drawn again.
    QPointF last(-1e9, -1e9);
    QRgb lastColor = 0;
    for (qsizetype i = 0; i < m_dots.size(); ++i) {
        const QPointF& p = m_dotsProjected[i];
        if (!world.contains(p))
            continue;
        const QPointF at = p * scale - origin;
        const QRgb color = m_dots[i].color.rgba();
        // Compared with the last dot drawn, not the last one skipped, so slow drift still shows:
        // at steps of 0.3 px the second dot is skipped and the third, 0.6 px away, is drawn.
        // Testing sprite first keeps the starting colour value 0 from matching a real dot.
        if (sprite && color == lastColor && std::abs(at.x() - last.x()) < 0.5 && std::abs(at.y() - last.y()) < 0.5)
            continue;
        last = at;
        if (!sprite || color != lastColor)
            sprite = &dotSprite(color, kSide, ratio);
        lastColor = color;
        painter.drawImage(QPointF(std::round(at.x() - kMiddle), std::round(at.y() - kMiddle)), *sprite);
    }
}

// Returns the index of the nearest dot within 7.5 px (the dot's radius plus 3), or -1 when none is
// near or the layer is hidden at this zoom.
int TileMapWidget::dotIndexAt(QPointF screen) const
{
    if (m_dots.isEmpty() || m_zoom < m_dotsFromZoom)
        return -1;
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    const double scale = std::exp2(m_zoom);
    const double reach = (kDotRadius + 3) * (kDotRadius + 3);
    int found = -1;
    double best = reach;
    for (qsizetype i = 0; i < m_dots.size(); ++i) {
        const QPointF d = m_dotsProjected[i] * scale - origin - screen;
        const double d2 = d.x() * d.x() + d.y() * d.y();
        // On a tie the later dot wins, which is the one painted on top.
        if (d2 <= best) {
            best = d2;
            found = int(i);
        }
    }
    return found;
}

// Offers the click to the clusters first and to the dots after; true means a signal was emitted
// for it. Clusters are tried from last to first, the reverse of their painting order, so the
// topmost of overlapping ones takes the click.
bool TileMapWidget::clickLayers(QPointF screen)
{
    const QList<MarkerCluster> clusters = clustersInView();
    for (qsizetype c = clusters.size() - 1; c >= 0; --c) {
        const MarkerCluster& cluster = clusters[c];
        // A gathered circle takes clicks within 26 px, the cap of its drawn radius, whatever its
        // count.
        const double radius = cluster.members.size() == 1 ? m_clustered[cluster.members.constFirst()].size / 2.0 : 26.0;
        const QPointF d = cluster.at - screen;
        if (d.x() * d.x() + d.y() * d.y() > radius * radius)
            continue;
        if (cluster.members.size() == 1) {
            emit clusteredMarkerClicked(m_clustered[cluster.members.constFirst()].id);
        } else {
            QStringList ids;
            for (int i : cluster.members)
                ids.append(m_clustered[i].id);
            emit clusterClicked(ids, mapToGlobal(screen.toPoint()));
        }
        return true;
    }
    if (const int dot = dotIndexAt(screen); dot >= 0) {
        emit dotClicked(dot);
        return true;
    }
    return false;
}

} // namespace quorvane

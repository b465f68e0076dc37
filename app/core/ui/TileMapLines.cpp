// The map's lines, areas and direction arrows: kept projected and simplified to the zoom, drawn into
// one layer of the view, and found under the pointer.

#include "core/ui/TileMapWidget.h"

#include "core/ui/ThemeAccess.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

// Douglas-Peucker over the points scaled by `scale`, keeping every vertex farther than `tolerance`
// from the chord of its span (the segment between the span's ends, so that a vertex on the chord's
// line but beyond its ends, where the line turns back along itself, is kept); the ends are always
// kept.
QPolygonF simplifyPolyline(const QList<QPointF>& projected, double scale, double tolerance)
{
    // Everything below works on points already in pixels of the wanted zoom, so the tolerance is
    // in those pixels too and the result needs no further scaling.
    const qsizetype n = projected.size();
    QPolygonF scaled;
    scaled.reserve(n);
    for (const QPointF& point : projected)
        scaled.append(point * scale);
    // Without an inner vertex there is nothing to drop. This also keeps an empty line away from
    // the indexing of the first and last flag below.
    if (n < 3)
        return scaled;
    std::vector<char> keep(std::size_t(n), 0);
    keep[0] = keep[std::size_t(n - 1)] = 1;
    // The spans still to be checked are held on a heap stack instead of by recursion, so a line of
    // very many points cannot exhaust the call stack. Both ends of a stacked span are already
    // marked as kept.
    std::vector<std::pair<qsizetype, qsizetype>> spans{{0, n - 1}};
    // Distances are compared squared, which saves a square root for each vertex.
    const double limit = tolerance * tolerance;
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        const QPointF a = scaled[first];
        const QPointF chord = scaled[last] - a;
        const double length = chord.x() * chord.x() + chord.y() * chord.y();
        // Starting below zero lets even a vertex lying exactly on the chord be recorded. A span
        // with no inner vertex leaves worstAt at -1 and is not split.
        double worst = -1;
        qsizetype worstAt = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const QPointF d = scaled[i] - a;
            // The position along the chord is 0 at its start and 1 at its end. A closed line
            // starts and ends on one point, so its chord has length 0; the division is skipped and
            // the distance is taken from that point.
            const double along = length > 0 ? QPointF::dotProduct(d, chord) / length : 0.0;
            double distance;
            if (along <= 0) {
                distance = QPointF::dotProduct(d, d);
            } else if (along >= 1) {
                const QPointF e = scaled[i] - scaled[last];
                distance = QPointF::dotProduct(e, e);
            } else {
                // The cross product over the chord's length is the perpendicular distance. With a
                // chord from (0,0) to (10,0) and a vertex offset (4,3), cross is -30 and 900 / 100
                // gives 9, the square of 3.
                const double cross = d.x() * chord.y() - d.y() * chord.x();
                distance = cross * cross / length;
            }
            if (distance > worst) {
                worst = distance;
                worstAt = i;
            }
        }
        // The farthest vertex is kept and divides the span in two. Both parts are shorter than the
        // whole, so the loop ends.
        if (worstAt >= 0 && worst > limit) {
            keep[std::size_t(worstAt)] = 1;
            spans.push_back({first, worstAt});
            spans.push_back({worstAt, last});
        }
    }
    // The flags are read in index order, so the kept points follow the line's direction whatever
    // order the spans were handled in.
    QPolygonF kept;
    for (qsizetype i = 0; i < n; ++i)
        if (keep[std::size_t(i)])
            kept.append(scaled[i]);
    return kept;
}
} // namespace

// The step function gets the zoom and returns how many arrows apart the drawn ones are; no value,
// or one below 1, hides them all. The projected positions match the arrows by index, so both lists
// have to be replaced together.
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
    // Calling an empty std::function would throw, so a missing step function counts as no arrows.
    if (m_arrows.isEmpty() || !m_arrowStep)
        return;
    const std::optional<int> step = m_arrowStep(m_zoom);
    if (!step || *step < 1)
        return;
    // This is the world pixel shown at the widget's top left corner. Subtracting it turns world
    // pixels at this zoom into widget coordinates.
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    // The world doubles in width with each zoom level, so a zoom 0 position times 2^zoom is its
    // position now: (100, 50) becomes (800, 400) at zoom 3.
    const double scale = std::exp2(m_zoom);
    // The shape reaches about 7 pixels from its centre, plus half the pen. The margin of 12 keeps
    // an arrow whose centre is just outside the view but whose edge is still visible.
    const QRectF view = QRectF(rect()).adjusted(-12, -12, 12, 12);
    // The tip lies at negative y, which is up on the screen, and the painter rotates clockwise. A
    // heading of 0 therefore points up and 90 points right.
    static const QPolygonF shape{QPointF(0, -6), QPointF(5, 5), QPointF(0, 2.5), QPointF(-5, 5)};
    painter.save();
    painter.setPen(QPen(QColor(0x0d, 0x47, 0xa1), 1.2));
    painter.setBrush(Qt::white);
    const qsizetype count = m_arrows.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The first and last arrows are drawn whatever the step is: ten arrows with a step of 4
        // show 0, 4, 8 and 9.
        if (i != 0 && i != count - 1 && i % *step != 0)
            continue;
        const QPointF at = m_arrowsProjected[i] * scale - origin;
        if (!view.contains(at))
            continue;
        // Saved for each arrow, or the translations and rotations would add up from one arrow to
        // the next.
        painter.save();
        painter.translate(at);
        painter.rotate(m_arrows[i].heading);
        painter.drawPolygon(shape);
        painter.restore();
    }
    painter.restore();
}

// Fills m_projected, m_projectedBounds and m_lineKeys with one entry per line in the same order,
// empty lines included, because paintPolylines reads all of them by the line's index.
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
        // These extremes lose against the first point, so it sets all four sides. For an empty
        // line they stay inverted, which is why such a line gets a null rectangle below.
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
        // The key stands for all that decides a line's look: the bytes of its points, its colours,
        // widths and dashes. The id and the clickable and draggable flags are left out, as they do
        // not change the picture.
        size_t key = qHashBits(line.points.constData(), sizeof(webMercator::GeoPoint) * size_t(line.points.size()));
        // Validity is hashed beside each colour, so an unset colour, entered as 0, differs from a
        // set one that is fully transparent black and also has the value 0.
        key = qHashMulti(key, line.color.isValid() ? line.color.rgba() : 0u, line.color.isValid(), line.outline.isValid() ? line.outline.rgba() : 0u,
            line.outline.isValid(), line.width, line.outlineWidth, line.dashed);
        for (const qreal length : line.dashPattern)
            key = qHashMulti(key, length);
        m_lineKeys.append(key);
    }
    // The hash depends on order, so the same lines in another order give a new key. They must,
    // since the order decides which line lies on top.
    m_linesKey = qHashRange(m_lineKeys.cbegin(), m_lineKeys.cend());
    // The simplified lines that are still shown stay for the zoom they were made at.
    QHash<size_t, SimplifiedLine> kept;
    // Entries are found by content and not by index, so a line that only changed its place in the
    // list is not simplified again. Entries that no line uses are dropped, which keeps the cache
    // from growing with each update.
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

// Nothing is cached for areas: each repaint converts every outline point. An invalid border or
// fill colour means that part is not painted.
void TileMapWidget::paintAreas(QPainter& painter) const
{
    for (const MapArea& area : m_areas) {
        // Fewer than three points enclose nothing.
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

// Three stages are kept between repaints: the zoom 0 projection, the simplified points for one
// zoom, and the finished image. If neither the view nor the lines changed, a repaint just copies
// the image.
void TileMapWidget::paintPolylines(QPainter& painter) const
{
    // Points are projected once at the current zoom; only the offset of the view is applied per point.
    const QPointF origin = webMercator::project(m_center, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    const QColor primary = themeOf(this).scheme.primary;
    const double scale = std::exp2(m_zoom);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The tolerance is in pixels, so simplified points fit one exact zoom. Any change of zoom,
    // however small, empties the cache.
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
            // Qt needs dashes and gaps in pairs. A pattern of odd length is repeated once, so {4,
            // 2, 1} becomes {4, 2, 1, 4, 2, 1} and its lengths swap roles in the second half.
            if (pattern.size() % 2)
                pattern += line.dashPattern;
            dashes.setDashPattern(pattern);
            return dashes;
        };
        // The outline is a wider stroke beneath the line, so it must come first. A width of 4 with
        // an outline of 1.5 is stroked 7 wide, leaving 1.5 showing on each side.
        if (line.outline.isValid()) {
            p.setPen(pen(line.outline, line.width + 2 * line.outlineWidth));
            p.drawPolyline(polygon);
        }
        p.setPen(pen(line.color.isValid() ? line.color : primary, line.width));
        p.drawPolyline(polygon);
    };
    // Dropping the image frees its memory, and the null image forces a fresh drawing when lines
    // come back.
    if (m_polylines.isEmpty()) {
        m_linesLayer = QImage();
        return;
    }
    // Whatever affects the layer has to be part of this key, or an outdated image stays on screen.
    // The theme's primary colour belongs to it because lines without a colour of their own use it.
    const size_t frameKey = qHashMulti(m_linesKey, m_zoom, origin.x(), origin.y(), width(), height(), ratio, primary.rgba());
    if (m_linesLayer.isNull() || frameKey != m_linesLayerKey) {
        const QSize pixels = size() * ratio;
        if (m_linesLayer.size() != pixels) {
            m_linesLayer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_linesLayer.setDevicePixelRatio(ratio);
        }
        // Needed in both cases: a new image has undefined contents, and a reused one still holds
        // the previous frame.
        m_linesLayer.fill(Qt::transparent);
        QPainter p(&m_linesLayer);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF view(origin, QSizeF(size()));
        for (qsizetype index = 0; index < m_polylines.size(); ++index) {
            const MapPolyline& line = m_polylines[index];
            if (m_projected[index].size() < 2)
                continue;
            // Half the full stroke and 2 pixels more: a width of 4 with an outline of 1.5 gives
            // 3.5 + 2 = 5.5. A line just outside the view can still show its edge inside.
            const double reach = (line.width + (line.outline.isValid() ? 2 * line.outlineWidth : 0)) / 2 + 2;
            const QRectF reached = view.adjusted(-reach, -reach, reach, reach);
            const QRectF whole(m_projectedBounds[index].topLeft() * scale, m_projectedBounds[index].bottomRight() * scale);
            // The sides are compared by hand because QRectF::intersects is false for a rectangle
            // without width or height, which is what a straight vertical or horizontal line has.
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
            // Neighbouring visible segments are joined into one run, so their corners get proper
            // joins. If only segments 1, 2 and 5 of six points are seen, the runs are points 0-1-2
            // and 4-5.
            for (qsizetype i = 1; i < points.size(); ++i) {
                const QPointF& a = points[i - 1];
                const QPointF& b = points[i];
                // The test uses the segment's bounding box. It may let through a segment that
                // passes a corner of the view, but it does not lose one that crosses the view.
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
            // A run still open at the line's last point has no hidden segment after it to end it.
            if (!run.isEmpty())
                stroke(p, line, run);
        }
        p.end();
        m_linesLayerKey = frameKey;
    }
    painter.drawImage(QPointF(0, 0), m_linesLayer);
}

// Goes from the last line to the first, since later lines are painted over earlier ones and the
// topmost should win. The member pointer selects the flag a line must have. All original points
// are tested, not the simplified ones.
QString TileMapWidget::lineAt(QPointF screen, double tolerance, bool MapPolyline::*wanted) const
{
    for (auto it = m_polylines.crbegin(); it != m_polylines.crend(); ++it) {
        if (!((*it).*wanted) || it->points.size() < 2)
            continue;
        // Half the line's width is added, so the tolerance counts from the line's edge: a width of
        // 6 and a tolerance of 5 reach 8 pixels from its middle. The outline is not counted.
        const double reach = tolerance + it->width / 2;
        QPointF previous = toScreen(it->points.front());
        for (qsizetype i = 1; i < it->points.size(); ++i) {
            const QPointF next = toScreen(it->points[i]);
            const QPointF segment = next - previous;
            const double lengthSquared = QPointF::dotProduct(segment, segment);
            // Clamping holds the nearest point on the segment. From (0,0) to (10,0) with the
            // pointer at (14,3), 1.4 becomes 1, the gap is (4,3) and its square 25. Two equal
            // points give 0 instead of a division by zero.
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
    // An empty id means that no line was hit, and the pointer handlers test for just that, so a
    // line needs a non-empty id to be clicked or dragged.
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

} // namespace quorvane

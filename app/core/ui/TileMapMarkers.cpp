// The map's markers: found under the pointer, and drawn from sprites made once per kind (dots and
// badges), with their labels, badges and radius circles.

#include "core/ui/TileMapWidget.h"

#include "core/shell/AppTheme.h"
#include "core/ui/ThemeAccess.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane {

namespace {
using webMercator::GeoPoint;
} // namespace

// A marker is hit inside the circle that has its size as diameter. The selected marker wins at
// once; otherwise the last one hit in the list does. The result is -1 when none is hit.
int TileMapWidget::markerIndexAt(QPointF screen) const
{
    // The selected marker is drawn last, so it is the topmost.
    int found = -1;
    for (int i = 0; i < m_markers.size(); ++i) {
        const MapMarker& marker = m_markers[i];
        const QPointF delta = screen - toScreen(marker.position);
        const double radius = marker.size / 2.0;
        // The rim itself counts as a hit. With a size of 24, an offset of (7, 9) gives 130 against
        // 144 and is inside.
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

// The dragged marker is recognised by its address, so callers must pass the element of m_markers
// itself; a copy would be given its stored position. The index is checked before it is used, so a
// list that became shorter is not read past its end.
GeoPoint TileMapWidget::drawnPosition(const MapMarker& marker) const
{
    return m_dragMarkerAt && m_dragMarker >= 0 && m_dragMarker < m_markers.size() && &m_markers[m_dragMarker] == &marker
        ? *m_dragMarkerAt
        : marker.position;
}

// Web Mercator stretches distances by one over the cosine of the latitude. At 60 degrees the
// cosine is 0.5, so the same radius covers twice the pixels it does at the equator.
double TileMapWidget::pixelsPerMeter(double latitude) const
{
    constexpr double kEquatorMeters = 40075016.686;
    const double metersPerPixel =
        kEquatorMeters * std::cos(latitude * std::numbers::pi / 180.0) / webMercator::worldSize(m_zoom);
    // A scale that is zero or negative gives 0, and the circle shrinks to nothing instead of
    // growing without bound.
    return metersPerPixel > 0 ? 1.0 / metersPerPixel : 0;
}

void TileMapWidget::paintRadius(QPainter& painter, const MapMarker& marker, const MarkerFrame& frame) const
{
    if (marker.radiusMeters <= 0)
        return;
    // The dragged position is used for both the centre and the scale, so the circle follows the
    // marker and changes size as the latitude changes.
    const GeoPoint at = drawnPosition(marker);
    const double radius = marker.radiusMeters * pixelsPerMeter(at.lat);
    QColor color = marker.color.isValid() ? marker.color : frame.theme.scheme.primary;
    // The pen takes the colour before its alpha is lowered for the fill; the other way round, the
    // rim would be as faint as the inside.
    painter.setPen(QPen(color, 1.5));
    color.setAlphaF(0.12);
    painter.setBrush(color);
    painter.drawEllipse(toScreen(at), radius, radius);
}

TileMapWidget::MarkerFrame TileMapWidget::markerFrame(const QPainter& painter) const
{
    return MarkerFrame{themeOf(this), painter.device() ? painter.device()->devicePixelRatioF() : 1.0};
}

// The returned reference points into the cache, and a later insertion can move its entries. Draw
// with it before asking for another sprite.
const QImage& TileMapWidget::dotSprite(QRgb color, int size, qreal ratio) const
{
    // The colour takes the upper 32 bits, the size the next 12 and the ratio in 64ths the lowest
    // 20, so a ratio of 1.5 is stored as 96. The clamps keep one field from spilling into the
    // next.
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
    // The pen is centred on the circle's edge and adds 0.6 outside it. For a size of 10 the radius
    // is 4.4, and the white rim ends at exactly 5.
    dot.drawEllipse(QPointF(side / 2.0, side / 2.0), half - 0.6, half - 0.6);
    dot.end();
    // A new entry may move the others: the remembered one is taken again.
    m_lastDotKey = key;
    m_lastDotSprite = &*m_dotSprites.insert(key, drawn);
    return *m_lastDotSprite;
}

// The cache key holds everything drawn into the sprite, rotation included, so each angle has its
// own image. Selection, label and badge text are not part of it, since paintMarker draws them
// separately. As with dotSprite, a later insertion can invalidate the reference.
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
    // Four discs of alpha 12 (51 / 4 in integers) lie over each other, which makes the middle
    // darkest, near 18 %, and the edge fade out. For a size of 40 the largest has radius 22 and
    // reaches 24 below the middle, within the 28 available.
    for (int ring = 4; ring >= 1; --ring) {
        body.setBrush(QColor(0, 0, 0, 51 / 4));
        body.drawEllipse(middle + QPointF(0, 2), radius + ring * 0.75, radius + ring * 0.75);
    }
    body.setBrush(color);
    body.setPen(QPen(Qt::white, 2));
    body.drawEllipse(middle, radius - 1, radius - 1);
    // A glyph of 0 leaves the badge plain.
    if (marker.glyph) {
        body.setFont(materialIconFont(marker.glyphSize));
        body.setPen(Qt::white);
        // The origin moves to the middle before the rotation, so the glyph turns in place. Body
        // and shadow are already painted and stay upright.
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
    // The margins leave room for what sticks out of the body: a label or badge text to the sides,
    // and the shorter parts above and below. Without them a label would vanish while part of it
    // was still in view.
    if (at.x() < -half - 200 || at.x() > width() + half + 200 || at.y() < -half - 40 || at.y() > height() + half + 40)
        return;
    const QColor color = marker.color.isValid() ? marker.color : theme.scheme.primary;
    const bool dot = marker.style == MapMarker::Style::badge && marker.size <= kDotMarkerSize;
    // The plain cases return before painter.save(), as copying an image changes no painter state.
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
    // The halo comes first so that it lies beneath the marker and shows as a ring 7 pixels wide.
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
        // Text is placed by its baseline, so the centre of the glyph's own box is subtracted to
        // centre its ink. With the box centred on (100, 100) and the glyph's on (8, -9), the
        // baseline starts at (92, 109).
        outline.addText(box.center() - glyphBox.center(), painter.font(), glyph);
        // The last call applies first: the marker's position is moved to the origin, the path is
        // turned, then moved back.
        if (marker.rotation != 0)
            outline = QTransform().translate(at.x(), at.y()).rotate(marker.rotation).translate(-at.x(), -at.y()).map(outline);
        // The white stroke is 3 wide, centred on the glyph's edge. The fill drawn afterwards
        // covers its inner half and leaves a rim of 1.5 pixels.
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
        // The text is cut at 160 pixels, so with its padding the box is at most about 172 wide,
        // well within the side margin tested at the top.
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
        // Short texts share a least width of 40: a text of 20 would need 36 and gets 40, one of 30
        // gets 46.
        const double w = std::max(40.0, metrics.horizontalAdvance(marker.badge) + 16);
        const QRectF pill(at.x() + half + 6, at.y() - half - 7, w, 24);
        painter.setPen(QPen(Qt::white, 1.5));
        // The connecting line is horizontal, as both ends lie 15 pixels above the marker's middle
        // for a size of 40. It is drawn before the pill, which covers its end.
        painter.drawLine(QPointF(at.x() + half - 2, at.y() - half + 5), QPointF(pill.left(), pill.center().y()));
        painter.setBrush(QColor(15, 23, 42, 245));
        painter.drawRoundedRect(pill, 12, 12);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, marker.badge);
    }
    painter.restore();
}

} // namespace quorvane

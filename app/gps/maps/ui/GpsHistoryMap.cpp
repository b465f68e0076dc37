#include "gps/maps/ui/GpsHistoryMap.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/TileMapWidget.h"
#include "gps/history/screen/GpsDrivingRanges.h"

#include <QEvent>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

webMercator::GeoPoint geo(const LatLng& p) { return {p.latitude, p.longitude}; }

constexpr char16_t kPlay = 0xe037;
constexpr char16_t kStop = 0xe047;

} // namespace

GpsHistoryMap::GpsHistoryMap(MapTileSource& tiles, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"gps-history-map"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_map = new TileMapWidget(tiles, this);
    m_map->setObjectName(u"gps-history-tile-map"_s);
    column->addWidget(m_map);
    m_map->installEventFilter(this);
}

void GpsHistoryMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_userMoved && !m_fitPoints.isEmpty())
        m_map->fitToPoints(m_fitPoints, 36, 16);
}

bool GpsHistoryMap::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_map && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel
                                || event->type() == QEvent::KeyPress))
        m_userMoved = true;
    return QWidget::eventFilter(watched, event);
}

void GpsHistoryMap::setHistoryPoints(const QList<GpsHistoryPoint>& points, bool rangeMode)
{
    // The same track again (a rebuild of the screen) leaves the camera where the user put it.
    std::optional<std::pair<Instant, Instant>> span;
    if (!points.isEmpty())
        span = std::pair{points.constFirst().happens, points.constLast().happens};
    if (span == m_shownSpan && points.size() == m_shownCount)
        return;
    m_shownSpan = span;
    m_shownCount = points.size();

    QList<MapPolyline> lines;
    QList<webMercator::GeoPoint> all;
    const QList<QList<LatLng>> journeys = historyJourneys(points);
    for (qsizetype i = 0; i < journeys.size(); ++i) {
        MapPolyline casing;
        casing.id = u"history-route-casing-%1"_s.arg(i);
        casing.color = QColor(0x0d, 0x47, 0xa1);
        casing.width = 7;
        MapPolyline line;
        line.id = u"history-route-line-%1"_s.arg(i);
        line.color = QColor(0x42, 0xa5, 0xf5);
        line.width = 4;
        for (const LatLng& p : journeys[i]) {
            casing.points.append(geo(p));
            all.append(geo(p));
        }
        line.points = casing.points;
        lines.append(casing);
        lines.append(line);
    }
    m_journeys = int(journeys.size());
    m_map->setPolylines(lines);

    QList<MapMarker> markers;
    if (points.size() >= 2) {
        MapMarker start;
        start.id = u"history-start"_s;
        start.position = geo(points.constFirst().position);
        start.glyph = kPlay;
        start.color = QColor(0x2e, 0x7d, 0x32);
        start.size = 30;
        start.glyphSize = 18;
        MapMarker end = start;
        end.id = u"history-end"_s;
        end.position = geo(points.constLast().position);
        end.glyph = kStop;
        end.color = QColor(0xc6, 0x28, 0x28);
        markers = {start, end};
    }
    m_map->setMarkers(markers);

    QList<MapDirectionArrow> arrows;
    if (points.size() >= 2) {
        arrows.reserve(points.size());
        for (const GpsHistoryPoint& p : points)
            arrows.append(MapDirectionArrow{geo(p.position), p.direction.value_or(0)});
    }
    m_map->setDirectionArrows(std::move(arrows), [rangeMode](double zoom) { return historyArrowStep(zoom, rangeMode); });
    if (all.isEmpty())
        for (const GpsHistoryPoint& p : points)
            all.append(geo(p.position));
    m_fitPoints = all;
    m_userMoved = false;
    if (!all.isEmpty())
        m_map->fitToPoints(all, 36, 16);
}

} // namespace quorvane

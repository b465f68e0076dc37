/*
 * Turns the live map's state into what the tile map draws: three functions build the complete
 * lists of markers, lines and areas from the members, and each list replaces the one before. The
 * update and clear methods store their input first and then rebuild the lists it touches, so a
 * rebuild must come after the members are set. A new trail may wait on a clock timer until the
 * selected marker has glided to its newest point, with a revision number guarding that wait. The
 * planned route's dashes run on a second timer that arms itself again after each step. The rest
 * places the trail note, fits the camera to geofences and quick-plan routes, and switches layers
 * and the Street View mode.
 */
#include "gps/maps/ui/LiveFleetMap.h"

#include "core/shell/CommonTexts.h"
#include "gps/maps/ui/LiveFleetMapParts.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapPopup.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "gps/maps/ui/TodayTrailNote.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

using webMercator::GeoPoint;

namespace {

const QColor kMoving{0x22, 0xC5, 0x5E};
const QColor kIdle{0xFA, 0xCC, 0x15};
const QColor kStopped{0xEF, 0x44, 0x44};
const QColor kStopMarker{0xD9, 0x77, 0x06};
const QColor kStartMarker{0x4C, 0xAF, 0x50};
const QColor kTrailMoving{0x4C, 0xAF, 0x50};
const QColor kTrailStopped{0xF4, 0x43, 0x36};
const QColor kTrailLine{0x2E, 0x86, 0xFF};
const QColor kTrailCasing{0x0D, 0x47, 0xA1};
const QColor kPlanned{0x21, 0x96, 0xF3};
const QColor kPlannedAnimated{0x21, 0xC4, 0x5D};
const QColor kQuickPlan{0x08, 0x91, 0xB2};
const QColor kQuickPlanFirst{0x0F, 0x76, 0x6E};
const QColor kQuickPlanLast{0xBE, 0x12, 0x3C};
const QColor kStreetViewPin{0xFB, 0xBC, 0x04};

// Case does not matter, so "Loading" and "loading" give the same green. A missing type becomes an
// empty string and ends in the same grey as an unknown one.
QColor waypointColor(const std::optional<QString>& type)
{
    const QString t = type.value_or(QString()).toLower();
    if (t == QStringLiteral("loading"))
        return QColor(0x4C, 0xAF, 0x50);
    if (t == QStringLiteral("unloading"))
        return QColor(0xF4, 0x43, 0x36);
    if (t == QStringLiteral("midpoint"))
        return QColor(0xFF, 0x98, 0x00);
    return QColor(0x9E, 0x9E, 0x9E);
}

} // namespace

// Builds the list from scratch on each call, so whatever changes a vehicle, trail, stop, route or
// pin must call it for the change to show. The id prefixes ("trail:", "stop:", "vehicle:" and so
// on) are a contract: other methods match popup owners against them.
void LiveFleetMap::rebuildMarkers()
{
    const Language language = AppStrings::of(this).language();
    QList<MapMarker> markers;
    markers.reserve(m_vehicles.size() + m_stops.size() + 8 + (m_map->zoom() >= kTrailPointsFromZoom ? m_trailPoints.size() : 0));

    // Trail points appear only from zoom 11: at 10.9 the list has none, at 11 it has them all. The
    // member records which of the two the current list was built with.
    m_trailPointsDrawn = m_map->zoom() >= kTrailPointsFromZoom && !m_trailPoints.isEmpty();
    if (m_trailPointsDrawn) {
        for (const TrailPointItem& p : std::as_const(m_trailPoints)) {
            MapMarker m;
            m.id = QStringLiteral("trail:") + QString::number(p.index);
            m.position = {p.lat, p.lng};
            // A small filled circle with a white rim: a badge without a glyph.
            m.glyph = u' ';
            m.color = p.speed > 0 ? kTrailMoving : kTrailStopped;
            m.size = 11;
            m.glyphSize = 6;
            markers.append(m);
        }
    }
    // The start marker does not depend on the zoom. Only the first point is considered: if its
    // coordinates are not finite there is no start marker, and the second point does not stand in
    // for it.
    if (!m_trailPoints.isEmpty()) {
        const TrailPointItem& first = m_trailPoints.first();
        if (std::isfinite(first.lat) && std::isfinite(first.lng)) {
            MapMarker m;
            m.id = QStringLiteral("start");
            m.position = {first.lat, first.lng};
            m.glyph = materialIcon::playArrow;
            m.color = kStartMarker;
            m.size = 28;
            m.glyphSize = 18;
            m.label = commonTexts::start.pick(language);
            markers.append(m);
        }
    }
    const QString badge = parkedBadge();
    const StopMapItem* active = activeStop();
    // Taken from the position shown now, which during a glide lies between two fixes, so the
    // distance to the stops below is measured from where the marker is really drawn.
    std::optional<QPointF> selectedAt;
    if (m_selectedKey && m_vehicles.contains(*m_selectedKey))
        selectedAt = m_map->toScreen(liveFleetMap::geo(m_vehicles.value(*m_selectedKey).shown));
    for (qsizetype i = 0; i < m_stops.size(); ++i) {
        const StopMapItem& stop = m_stops[i];
        if (!badge.isEmpty() && &stop == active)
            continue;
        if (!std::isfinite(stop.lat) || !std::isfinite(stop.lng))
            continue;
        // While the parked badge is shown, stops that would crowd the vehicle are left out. The
        // distance is in screen pixels and so depends on the zoom: a stop 30 across and 34 down
        // (about 45.3) is dropped, one 30 across and 35 down (about 46.1) is kept.
        if (!badge.isEmpty() && selectedAt) {
            const QPointF d = m_map->toScreen({stop.lat, stop.lng}) - *selectedAt;
            if (std::hypot(d.x(), d.y()) <= kStopCollisionPixels)
                continue;
        }
        MapMarker m;
        // The id holds the stop's place in m_stops, not in the drawn list, so skipped stops do not
        // shift the ids of those after them.
        m.id = QStringLiteral("stop:") + QString::number(i);
        m.position = {stop.lat, stop.lng};
        m.glyph = materialIcon::schedule;
        m.color = kStopMarker;
        m.size = 34;
        m.glyphSize = 18;
        m.label = stop.durationLabel.isEmpty() ? stop.durationPrimary : stop.durationLabel;
        markers.append(m);
    }
    // Numbered stops of a route line: "1. <address>", or the stop label without one.
    const auto waypointMarker = [&](const QString& prefix, qsizetype i, const MapRouteWaypoint& w, const QColor& color) {
        MapMarker m;
        m.id = prefix + QString::number(i);
        m.position = {w.lat, w.lng};
        m.glyph = materialIcon::place;
        m.color = color;
        m.size = 30;
        m.glyphSize = 18;
        m.label = QString::number(i + 1) + QStringLiteral(". ")
            + (w.address && !w.address->isEmpty() ? *w.address : commonTexts::stop.pick(language) + u' ' + QString::number(i + 1));
        return m;
    };
    // updatePlannedRoute keeps the waypoints even when the route has fewer than two points; this
    // test is what keeps them off the map then.
    if (m_plannedRoute.size() >= 2)
        for (qsizetype i = 0; i < m_plannedWaypoints.size(); ++i)
            markers.append(waypointMarker(QStringLiteral("waypoint:"), i, m_plannedWaypoints[i], waypointColor(m_plannedWaypoints[i].type)));
    if (m_quickPlanRoute.size() >= 2) {
        for (qsizetype i = 0; i < m_quickPlanWaypoints.size(); ++i) {
            // The first position is tested before the last, so a single waypoint gets the first
            // colour.
            const QColor color = i == 0 ? kQuickPlanFirst : i == m_quickPlanWaypoints.size() - 1 ? kQuickPlanLast : kQuickPlan;
            markers.append(waypointMarker(QStringLiteral("quick:"), i, m_quickPlanWaypoints[i], color));
        }
    }
    for (const QString& key : std::as_const(m_order)) {
        // A key in the order without a vehicle record is passed over; constFind also avoids adding
        // an empty record for it, as operator[] would.
        const auto it = m_vehicles.constFind(key);
        if (it == m_vehicles.cend())
            continue;
        const VehicleMapItem& item = it->item;
        MapMarker m;
        m.id = QStringLiteral("vehicle:") + key;
        m.position = liveFleetMap::geo(it->shown);
        m.size = kVehicleMarkerPixels;
        m.glyphSize = 22;
        m.tooltip = item.name;
        // Moving is tested before the engine, so a moving vehicle gets the heading arrow whatever
        // its engine state. Only this arrow is rotated; the pause and stop glyphs stay upright.
        if (liveFleetMap::isMovingItem(item)) {
            m.glyph = materialIcon::navigation;
            m.color = kMoving;
            m.rotation = item.direction;
        } else if (liveFleetMap::engineRunning(item)) {
            m.glyph = materialIcon::pause;
            m.color = kIdle;
        } else {
            m.glyph = materialIcon::stop;
            m.color = kStopped;
        }
        if (m_selectedKey == key && !badge.isEmpty())
            m.badge = badge;
        markers.append(m);
    }
    if (m_streetViewPin) {
        MapMarker m;
        m.id = QStringLiteral("streetview-pin");
        m.position = liveFleetMap::geo(*m_streetViewPin);
        m.glyph = materialIcon::streetview;
        m.color = kStreetViewPin;
        m.size = 36;
        m.glyphSize = 22;
        markers.append(m);
    }
    m_map->setMarkers(std::move(markers));
    // A selected key without a vehicle record gives an empty id, so the map is not told to select
    // a marker that is not in the list.
    m_map->setSelectedMarkerId(m_selectedKey && m_vehicles.contains(*m_selectedKey) ? QStringLiteral("vehicle:") + *m_selectedKey : QString());
}

// Each line needs at least two points. The trail, planned route and quick plan are independent,
// and a change to one still sends all three again.
void LiveFleetMap::rebuildLines()
{
    QList<MapPolyline> lines;
    if (m_trailPoints.size() >= 2) {
        MapPolyline trail;
        trail.id = QStringLiteral("selected-vehicle-trail");
        for (const TrailPointItem& p : std::as_const(m_trailPoints))
            trail.points.append({p.lat, p.lng});
        trail.color = kTrailLine;
        trail.width = 4;
        trail.outline = kTrailCasing;
        trail.outlineWidth = 1.5;
        lines.append(trail);
    }
    if (m_plannedRoute.size() >= 2) {
        MapPolyline planned;
        planned.id = QStringLiteral("planned-route");
        for (const LatLng& p : std::as_const(m_plannedRoute))
            planned.points.append(liveFleetMap::geo(p));
        planned.color = m_plannedAnimated ? kPlannedAnimated : kPlanned;
        planned.width = 4;
        planned.dashed = true;
        // The animated pattern depends on m_dashStep alone, which is why a dash step needs nothing
        // more than this rebuild to show.
        planned.dashPattern = m_plannedAnimated ? plannedRouteDashes(m_dashStep) : QList<qreal>{2, 2};
        lines.append(planned);
    }
    if (m_quickPlanRoute.size() >= 2) {
        MapPolyline quick;
        quick.id = QStringLiteral("quick-plan-route");
        for (const LatLng& p : std::as_const(m_quickPlanRoute))
            quick.points.append(liveFleetMap::geo(p));
        quick.color = kQuickPlan;
        quick.width = 4;
        lines.append(quick);
    }
    m_map->setPolylines(std::move(lines));
}

void LiveFleetMap::rebuildAreas()
{
    QList<MapArea> areas;
    for (const GeofenceMapItem& g : std::as_const(m_geofences)) {
        const QList<LatLng> outline = geofenceOutline(g);
        if (outline.isEmpty())
            continue;
        MapArea area;
        area.id = QStringLiteral("geofence:") + g.id;
        for (const LatLng& p : outline)
            area.outline.append(liveFleetMap::geo(p));
        QColor color(g.color);
        // A colour text that QColor cannot read falls back to orange, so the geofence is still
        // drawn.
        if (!color.isValid())
            color = QColor(0xFF, 0x57, 0x22);
        // The border takes the colour before its alpha is lowered for the fill. Swapping these
        // steps would make the border as faint as the fill.
        area.border = color;
        color.setAlphaF(g.selected ? 0.38 : 0.18);
        area.fill = color;
        areas.append(area);
    }
    m_map->setAreas(std::move(areas));
}

// The newest valid point doubles as a position fix for the selected vehicle: it is offered to
// glideTo, and the answer decides whether the new line is drawn now or after the glide. An empty
// list counts as clearing the trail.
void LiveFleetMap::updateSelectedVehicleTrail(const QList<TrailPointItem>& points, const QList<StopMapItem>& stops)
{
    if (points.isEmpty()) {
        clearSelectedVehicleTrail();
        return;
    }
    bool accepted = false;
    if (m_selectedKey && m_vehicles.contains(*m_selectedKey)) {
        // Searches from the newest end and stops at the first valid position, whether or not the
        // glide is accepted. With five points of which the last is invalid, index 3 is offered; if
        // it is refused, index 2 is not tried.
        for (qsizetype i = points.size() - 1; i >= 0; --i) {
            const TrailPointItem& p = points[i];
            if (!LatLng{p.lat, p.lng}.isValid())
                continue;
            Vehicle& v = m_vehicles[*m_selectedKey];
            // Microseconds to milliseconds, the unit of the vehicle's fix times: 1,500,000 becomes
            // 1500.
            const qint64 fixMs = p.timestamp.microsSinceEpoch() / 1000;
            accepted = glideTo(v, LatLng{p.lat, p.lng}, fixMs, true, kGlideSelectedMs);
            // The record changes only with an accepted fix, so its position and time stay in step
            // with the marker. A speed that is not finite, or a missing direction, leaves the
            // earlier value in place.
            if (accepted) {
                v.item.lat = p.lat;
                v.item.lng = p.lng;
                if (std::isfinite(p.speed))
                    v.item.speed = p.speed;
                if (p.direction && std::isfinite(*p.direction))
                    v.item.direction = *p.direction;
                v.item.lastUpdateMs = fixMs;
            }
            break;
        }
    }
    // Any line still waiting belongs to an older trail. Cancelling its timer drops it, and the new
    // revision makes its callback do nothing should it run after all.
    ++m_trailRevision;
    m_trailRender.cancel();
    showTrailNote(true);
    // The lists are captured by value because this may run 900 ms later, when the caller's lists
    // can be gone.
    const auto render = [this, points, stops] {
        m_trailPoints = points;
        m_stops = stops;
        rebuildLines();
        rebuildMarkers();
        refreshVehiclePopup();
    };
    // Only a trail that replaces a drawn one waits; the first appears at once. During the wait
    // m_trailPoints and m_stops still hold the old trail, so rebuilds in between keep drawing
    // that.
    if (accepted && !m_trailPoints.isEmpty()) {
        // The line waits for the marker's glide, so that it never runs ahead of the vehicle.
        const quint64 revision = m_trailRevision;
        m_trailRender = m_deps.clock->startTimer(std::chrono::milliseconds(kGlideSelectedMs), [this, revision, render] {
            if (revision == m_trailRevision)
                render();
        });
        // The line waits, but the vehicle's new speed and direction can change its glyph and
        // rotation right away.
        rebuildMarkers();
        return;
    }
    render();
}

// The waiting line must be cancelled here, or it would bring the trail back after the clearing. A
// popup owned by a trail point or stop closes too, as its marker goes away; a vehicle's popup
// stays.
void LiveFleetMap::clearSelectedVehicleTrail()
{
    ++m_trailRevision;
    m_trailRender.cancel();
    if (m_popup->owner().startsWith(QStringLiteral("trail:")) || m_popup->owner().startsWith(QStringLiteral("stop:")))
        closePopup();
    m_trailPoints.clear();
    m_stops.clear();
    showTrailNote(false);
    rebuildLines();
    rebuildMarkers();
}

void LiveFleetMap::showTrailNote(bool shown)
{
    m_trailNote->setVisible(shown);
    if (!shown)
        return;
    // The size must be settled before placing, since the position is worked out from the note's
    // width.
    m_trailNote->adjustSize();
    placeTrailNote();
    m_trailNote->raise();
}

void LiveFleetMap::placeTrailNote()
{
    // At the top right: left of a docked panel, else clear of the map's buttons at the right;
    // below the view's controls where it would meet them.
    const int right = m_dockedPanelWidth > 0 ? width() - m_dockedPanelWidth - 12 : width() - 32 - 8 - 12;
    // On a map 1000 wide without a panel the right edge is 948, so a note 200 wide starts at 748;
    // with a panel of 300 the edge is 688 and the note starts at 488. On a narrow map it stops 8
    // from the left.
    QRect at(QPoint(std::max(8, right - m_trailNote->width()), 12), m_trailNote->size());
    // Moves down only if the usual place overlaps the controls. QRect's bottom() is the last row
    // inside, hence the 1: controls from row 0 with height 50 end at 49, and the note starts at
    // 58.
    if (!m_topControls.isEmpty() && at.intersects(m_topControls))
        at.moveTop(m_topControls.bottom() + 1 + 8);
    m_trailNote->move(at.topLeft());
}

void LiveFleetMap::setDockedPanelWidth(int width)
{
    width = std::max(0, width);
    // std::exchange stores the new width and returns the old, so the note is placed again only on
    // a real change. The parameter hides QWidget::width() in this method.
    if (std::exchange(m_dockedPanelWidth, width) != width)
        placeTrailNote();
}

void LiveFleetMap::setTopControlsArea(QRect area)
{
    if (std::exchange(m_topControls, area) != area)
        placeTrailNote();
}

// Only observes: the event always goes on to the base class. Placing the note moves it without
// resizing it, so the resize branch does not set itself off again.
bool LiveFleetMap::eventFilter(QObject* watched, QEvent* event)
{
    // The note's text changes its width with the language: placed again from its right edge.
    if (watched == m_trailNote && event->type() == QEvent::Resize)
        placeTrailNote();
    // The pointer on a hover popup keeps it open; leaving it starts the close.
    if (watched == m_popup && event->type() == QEvent::Enter) {
        m_pointerInPopup = true;
        m_hoverClose.cancel();
    } else if (watched == m_popup && event->type() == QEvent::Leave) {
        m_pointerInPopup = false;
        scheduleHoverClose();
    }
    return QWidget::eventFilter(watched, event);
}

void LiveFleetMap::updateGeofences(const QList<GeofenceMapItem>& geofences)
{
    m_geofences = geofences;
    rebuildAreas();
}

void LiveFleetMap::focusGeofence(const QString& geofenceId)
{
    const auto it = std::find_if(m_geofences.cbegin(), m_geofences.cend(), [&](const GeofenceMapItem& g) { return g.id == geofenceId; });
    if (it == m_geofences.cend())
        return;
    QList<LatLng> box;
    // A circle is framed by two opposite corners computed from its centre and radius; any other
    // type by its valid points. An unknown id, or a circle without a valid centre or positive
    // radius, leaves the camera alone.
    if (it->type.compare(QStringLiteral("circle"), Qt::CaseInsensitive) == 0) {
        if (it->coordinates.isEmpty() || !it->coordinates.first().isValid() || !it->radius || !(*it->radius > 0))
            return;
        const LatLng c = it->coordinates.first();
        const double dLat = *it->radius / 111320.0;
        // Degrees of longitude shrink with the cosine of the latitude: a radius of 1113.2 gives
        // 0.01 degrees of latitude everywhere, but 0.02 of longitude at latitude 60. The lower
        // bound keeps the divisor above zero at the poles.
        const double dLng = *it->radius / std::max(111320.0 * std::cos(c.latitude * std::numbers::pi / 180.0), 0.000001);
        box = {LatLng{c.latitude - dLat, c.longitude - dLng}, LatLng{c.latitude + dLat, c.longitude + dLng}};
    } else {
        for (const LatLng& p : it->coordinates)
            if (p.isValid())
                box.append(p);
    }
    if (box.isEmpty())
        return;
    fitCamera(box, 96, 15, 650);
}

void LiveFleetMap::updatePlannedRoute(const QList<LatLng>& points, const QList<MapRouteWaypoint>& waypoints, bool animateRoute)
{
    m_plannedAnimated = animateRoute;
    m_plannedRoute = points.size() >= 2 ? points : QList<LatLng>{};
    m_plannedWaypoints = waypoints;
    // A new route lifts any pause left from before.
    m_dashPausedUntilMs = 0;
    if (m_plannedAnimated && !m_plannedRoute.isEmpty()) {
        // A running timer is left alone, so frequent updates do not keep postponing the next step.
        // The step number is kept as well, and the dashes carry on from where they were.
        if (!m_dashTimer.isPending())
            scheduleDashStep(kDashStepMs);
    } else {
        m_dashTimer.cancel();
        m_dashStep = 0;
    }
    rebuildLines();
    rebuildMarkers();
}

void LiveFleetMap::clearPlannedRoute()
{
    m_plannedAnimated = false;
    m_dashTimer.cancel();
    m_dashStep = 0;
    m_plannedRoute.clear();
    m_plannedWaypoints.clear();
    rebuildLines();
    rebuildMarkers();
}

void LiveFleetMap::updateQuickPlanRoute(const QList<LatLng>& points, const QList<MapRouteWaypoint>& waypoints)
{
    m_quickPlanRoute = points.size() >= 2 ? points : QList<LatLng>{};
    // Unlike the planned route, a route too short to draw loses its waypoints too. A drawable one
    // also moves the camera on each update, to a zoom of at most 12.
    m_quickPlanWaypoints = m_quickPlanRoute.isEmpty() ? QList<MapRouteWaypoint>{} : waypoints;
    rebuildLines();
    rebuildMarkers();
    if (!m_quickPlanRoute.isEmpty())
        fitCamera(m_quickPlanRoute, 90, 12, 600);
}

void LiveFleetMap::clearQuickPlanRoute()
{
    m_quickPlanRoute.clear();
    m_quickPlanWaypoints.clear();
    rebuildLines();
    rebuildMarkers();
}

// The list is the complete state: a layer whose name is absent is switched off, and unknown names
// are ignored. Satellite view is not part of it and keeps its value.
void LiveFleetMap::updateOverlayVisibility(const QStringList& enabledOverlays)
{
    m_layers.truckRestrictions = enabledOverlays.contains(QStringLiteral("truckRestrictions"));
    m_layers.lowEmissionZones = enabledOverlays.contains(QStringLiteral("lowEmissionZones"));
    m_layers.toll = enabledOverlays.contains(QStringLiteral("toll"));
    m_layers.trafficPatterns = enabledOverlays.contains(QStringLiteral("trafficPatterns"));
    applyLayers();
}

void LiveFleetMap::toggleSatelliteView(bool enabled)
{
    m_layers.satelliteView = enabled;
    // Keeps the button in step when the switch comes from code and not from a click.
    m_satelliteButton->setChecked(enabled);
    applyLayers();
}

void LiveFleetMap::applyLayers()
{
    if (m_base)
        applyMapLayers(*m_map, m_layers, m_deps.layers, *m_base);
    else
        applyMapLayers(*m_map, m_layers, m_deps.layers, *m_deps.tiles);
}

void LiveFleetMap::enableStreetViewMode()
{
    m_streetView = true;
    // Entering the mode again starts a fresh pick, without the earlier pin or its popup.
    m_streetViewPin.reset();
    m_map->setCursor(Qt::CrossCursor);
    if (m_popup->owner() == QStringLiteral("streetview"))
        closePopup();
    rebuildMarkers();
}

void LiveFleetMap::disableStreetViewMode()
{
    m_streetView = false;
    m_streetViewPin.reset();
    m_map->setCursor(Qt::OpenHandCursor);
    if (m_popup->owner() == QStringLiteral("streetview"))
        closePopup();
    rebuildMarkers();
}

// The lengths in each pattern add up to 7, such as 0.5 + 4 + 2.5 or 0 + 1 + 3 + 3, so the steps
// shift the dashes without changing the pattern's total length.
QList<qreal> LiveFleetMap::plannedRouteDashes(int step)
{
    static const QList<qreal> steps[] = {{0, 4, 3}, {0.5, 4, 2.5}, {1, 4, 2}, {1.5, 4, 1.5}, {2, 4, 1}, {2.5, 4, 0.5},
        {3, 4, 0}, {0, 0.5, 3, 3.5}, {0, 1, 3, 3}, {0, 1.5, 3, 2.5}, {0, 2, 3, 2}, {0, 2.5, 3, 1.5}, {0, 3, 3, 1},
        {0, 3.5, 3, 0.5}};
    constexpr int count = int(std::size(steps));
    // The remainder of a negative number is negative in C++, so the count is added before the
    // second remainder: step -1 gives 13, the last pattern, and step 14 gives 0.
    return steps[((step % count) + count) % count];
}

void LiveFleetMap::pauseDashes(int ms)
{
    if (!m_plannedAnimated)
        return;
    // A pause is only ever extended: with one running until 1700, a call at 1200 for 260 ms would
    // end at 1460 and changes nothing.
    m_dashPausedUntilMs = std::max(m_dashPausedUntilMs, nowMs() + ms);
}

void LiveFleetMap::scheduleDashStep(int ms)
{
    m_dashTimer = m_deps.clock->startTimer(std::chrono::milliseconds(ms), [this] { onDashStep(); });
}

// Returning without scheduling ends the animation; updatePlannedRoute starts it again.
void LiveFleetMap::onDashStep()
{
    if (!m_plannedAnimated || m_plannedRoute.isEmpty())
        return;
    // Paused, or the camera moves: no step now.
    if (nowMs() < m_dashPausedUntilMs || m_map->isDragging() || m_cameraMove)
        return scheduleDashStep(kDashRetryMs);
    // The 14 is the number of patterns in plannedRouteDashes and must change with that table.
    m_dashStep = (m_dashStep + 1) % 14;
    rebuildLines();
    scheduleDashStep(kDashStepMs);
}

} // namespace quorvane

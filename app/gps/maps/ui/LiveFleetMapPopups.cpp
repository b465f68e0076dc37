/*
 * Opens, fills, moves and closes the one popup of the live map, and routes clicks and hovers to
 * it. A marker id carries a prefix ("vehicle:", "trail:", "stop:") and then a key or index, and
 * the popup keeps that id as its owner, so later refreshes and moves can find the item again.
 * m_hoverPopup tells a popup opened by hover, which closes on a timer, from one opened by a click,
 * which stays. Every opening goes through showPopup, which resets these states, so callers apply
 * their own settings after it. The rest places the map's buttons and redoes their texts and
 * colours when the language or theme changes.
 */
#include "gps/maps/ui/LiveFleetMap.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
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

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// "dd-MM-yyyy HH:mm:ss BG time (EET)": the Bulgarian wall clock at that instant.
QString bgTimeText(Instant at, const QString& zone)
{
    // The wall instant already carries Sofia's clock reading, so it is formatted as UTC to keep Qt
    // from shifting it again. In winter 10:00 UTC becomes 12:00 here and prints as 12:00.
    const Instant wall = utcToSofiaWallTime(at);
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(wall.microsSinceEpoch() / 1000, QTimeZone::utc());
    // The zone is only a label and does not alter the printed time.
    return dt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + QStringLiteral(" BG time (") + (zone.isEmpty() ? QStringLiteral("EET") : zone) + u')';
}

// Distance from p to the nearest point of the segment, not of the endless line through it. For a =
// (0,0) and b = (10,0), p = (5,3) gives t = 0.5 and distance 3, while p = (13,4) gives t = 1.3,
// clamped to 1, and distance 5. When a equals b, t stays 0, which avoids a division by zero and
// measures to that point.
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

} // namespace

void LiveFleetMap::onMarkerClicked(const QString& id)
{
    const Language language = AppStrings::of(this).language();
    if (id.startsWith(QStringLiteral("vehicle:"))) {
        // 8 is the length of "vehicle:"; the rest is the key into m_vehicles.
        const QString key = id.mid(8);
        const auto it = m_vehicles.constFind(key);
        if (it == m_vehicles.cend())
            return;
        // Selected before the text is built, because vehiclePopupText adds the parking lines only
        // for the selected vehicle.
        m_selectedKey = key;
        showPopup(id, vehiclePopupText(*it), it->shown);
        // Opened by a click: it stays until its close button or another popup.
        m_popup->setClosable(true);
        m_bridge->onVehicleSelected(key);
        return;
    }
    if (m_streetView) {
        // In the Street View pick every click places the pin, on a marker too.
        for (const MapMarker& m : m_map->markers()) {
            // The pin takes the marker's own position rather than the exact spot of the click.
            if (m.id == id) {
                onMapClicked(m.position);
                return;
            }
        }
        return;
    }
    if (id.startsWith(QStringLiteral("trail:"))) {
        // A click pins the point's card, with its close button.
        if (showTrailPopup(id))
            m_popup->setClosable(true);
        return;
    }
    if (id.startsWith(QStringLiteral("stop:"))) {
        // The id must end in a plain index into m_stops, as toInt gives 0 for text that is not a
        // number. An index outside the current list opens nothing.
        const int index = id.mid(5).toInt();
        if (index < 0 || index >= m_stops.size())
            return;
        const StopMapItem& s = m_stops[index];
        const QString zone = s.sofiaZoneLabel.isEmpty() ? QStringLiteral("EET") : s.sofiaZoneLabel;
        const QString text = gpsSharedTexts::stopped.pick(language) + u' ' + s.durationLabel + u'\n' + liveFleetMap::texts::fromBg.pick(language)
            + QStringLiteral(": ") + bgTimeText(s.startedAt, zone) + u'\n' + liveFleetMap::texts::toBg.pick(language) + QStringLiteral(": ") + bgTimeText(s.endedAt, zone);
        showPopup(id, text, LatLng{s.lat, s.lng});
    }
}

// Builds the card of one trail point and reports whether it was opened. A click uses the result to
// add the close button, and a hover stores it as m_hoverPopup.
bool LiveFleetMap::showTrailPopup(const QString& id)
{
    const Language language = AppStrings::of(this).language();
    const int index = id.mid(6).toInt();
    if (index < 0 || index >= m_trailPoints.size())
        return false;
    const TrailPointItem& p = m_trailPoints[index];
    QStringList lines;
    // Points count from 0 inside and from 1 on the card.
    lines << gpsSharedTexts::point.pick(language) + u' ' + QString::number(p.index + 1);
    // Any speed above zero reads as moving here, without the 0.1 margin of isMovingItem.
    lines << (p.speed > 0 ? gpsSharedTexts::moving : gpsSharedTexts::stopped).pick(language);
    lines << liveFleetMap::texts::timeBg.pick(language) + QStringLiteral(": ") + bgTimeText(p.timestamp, p.sofiaZoneLabel);
    lines << gpsSharedTexts::speed.pick(language) + QStringLiteral(": ") + number(p.speed, 1) + sharedTexts::kmPerHour.pick(language);
    // From here to the engine speed a reading gets a line only when it is present, so a missing
    // value is not mistaken for zero.
    if (p.direction)
        lines << commonTexts::direction.pick(language) + QStringLiteral(": ") + number(*p.direction, 0) + QStringLiteral("°");
    if (p.cbKmmeter)
        lines << commonTexts::distance.pick(language) + QStringLiteral(": ") + number(*p.cbKmmeter, 1) + sharedTexts::km.pick(language);
    if (p.cbTankLiters)
        lines << commonTexts::fuel.pick(language) + QStringLiteral(": ") + number(*p.cbTankLiters, 1) + QStringLiteral(" L");
    if (p.fuelLevelPercent)
        lines << gpsSharedTexts::fuelLevel.pick(language) + QStringLiteral(": ") + number(*p.fuelLevelPercent, 1) + QStringLiteral("%");
    if (p.consumptionLPer100)
        lines << gpsSharedTexts::consumption.pick(language) + QStringLiteral(": ") + number(*p.consumptionLPer100, 1) + QStringLiteral(" L/100km");
    if (p.cbOborotiCalc)
        lines << gpsSharedTexts::engineRpm.pick(language) + QStringLiteral(": ") + number(*p.cbOborotiCalc, 0);
    // Unlike the optional readings, ignition and engine always get a line, and an unknown state
    // shows as off.
    const auto flag = [&](const std::optional<bool>& v) { return (v.value_or(false) ? gpsSharedTexts::on : gpsSharedTexts::off).pick(language); };
    lines << gpsSharedTexts::ignition.pick(language) + QStringLiteral(": ") + flag(p.ignition);
    lines << gpsSharedTexts::engine.pick(language) + QStringLiteral(": ") + flag(p.engine);
    if (p.address && !p.address->isEmpty())
        lines << commonTexts::address.pick(language) + QStringLiteral(": ") + *p.address;
    // Has to run before the offset is set, since showPopup puts it back to 26.
    showPopup(id, lines.join(u'\n'), LatLng{p.lat, p.lng});
    // The card of a point stands just above it.
    m_popup->setOffsetAbove(8);
    return true;
}

// Handles a click by priority: the Street View pin while picking, then a geofence whose outline is
// near, then a plain map tap. Just one of the three happens per click.
void LiveFleetMap::onMapClicked(GeoPoint at)
{
    const LatLng where{at.lat, at.lng};
    if (m_streetView) {
        const Language language = AppStrings::of(this).language();
        // Stored before the markers are rebuilt, so that the rebuild sees the new position.
        m_streetViewPin = where;
        rebuildMarkers();
        showPopup(QStringLiteral("streetview"),
            streetViewPinText(at, language), where, true);
        return;
    }
    // Distances are measured in screen pixels, so the tolerance around an outline feels the same
    // at every zoom.
    const QPointF screen = m_map->toScreen(at);
    for (const GeofenceMapItem& g : std::as_const(m_geofences)) {
        // The modulo closes the ring: four points give the edges 0-1, 1-2, 2-3 and 3-0. An empty
        // outline is skipped by the loop.
        const QList<LatLng> outline = geofenceOutline(g);
        for (qsizetype i = 0; i < outline.size(); ++i) {
            const QPointF a = m_map->toScreen(liveFleetMap::geo(outline[i]));
            const QPointF b = m_map->toScreen(liveFleetMap::geo(outline[(i + 1) % outline.size()]));
            // Only the border counts, so a click well inside a geofence goes on as a map tap. The
            // first match in list order wins, and a geofence with a blank id cannot be selected.
            if (segmentDistance(screen, a, b) <= kGeofenceHitPixels && !g.id.trimmed().isEmpty()) {
                m_bridge->onGeofenceSelected(g.id);
                return;
            }
        }
    }
    m_bridge->onMapTap(where);
}

QString LiveFleetMap::vehiclePopupText(const Vehicle& vehicle) const
{
    const Language language = AppStrings::of(this).language();
    const VehicleMapItem& item = vehicle.item;
    QStringList lines;
    lines << item.name;
    if (liveFleetMap::isMovingItem(item))
        lines << gpsSharedTexts::moving.pick(language) + QStringLiteral(" (") + number(item.speed, 1) + sharedTexts::kmPerHour.pick(language) + u')';
    else
        lines << (liveFleetMap::engineRunning(item) ? liveFleetMap::texts::idle : gpsSharedTexts::stopped).pick(language);
    // activeStop takes no vehicle, so its parking time is shown only on the card of the selected
    // one.
    if (!liveFleetMap::isMovingItem(item) && m_selectedKey == item.key) {
        if (const StopMapItem* stop = activeStop()) {
            lines << liveFleetMap::texts::parkedFor.pick(language) + QStringLiteral(": ") + parkedBadge();
            lines << liveFleetMap::texts::sinceBgTime.pick(language) + QStringLiteral(": ") + bgTimeText(stop->startedAt, stop->sofiaZoneLabel);
        }
    }
    lines << gpsSharedTexts::provider.pick(language) + QStringLiteral(": ") + item.provider;
    lines << gpsSharedTexts::speed.pick(language) + QStringLiteral(": ") + number(item.speed, 1) + sharedTexts::kmPerHour.pick(language);
    // This is where the marker is drawn at the moment, so the numbers agree with the map while the
    // marker glides.
    lines << liveFleetMap::texts::position.pick(language) + QStringLiteral(": ") + number(vehicle.shown.latitude, 4) + QStringLiteral(", ") + number(vehicle.shown.longitude, 4);
    if (item.model && !item.model->isEmpty())
        lines << commonTexts::model.pick(language) + QStringLiteral(": ") + *item.model;
    if (!item.registrationNumber.isEmpty())
        lines << liveFleetMap::texts::registration.pick(language) + QStringLiteral(": ") + item.registrationNumber;
    return lines.join(u'\n');
}

// Opens a popup for the marker under the pointer, or starts closing the hover popup when the
// pointer is on anything else. While a Street View pin is being picked no hover popup opens.
void LiveFleetMap::onMarkerHovered(const QString& id)
{
    // Recorded before any early return, because the close timer compares it with the popup's
    // owner.
    m_hoveredMarker = id;
    const bool vehicle = id.startsWith(QStringLiteral("vehicle:"));
    const bool trailPoint = id.startsWith(QStringLiteral("trail:"));
    if ((!vehicle && !trailPoint) || m_streetView) {
        scheduleHoverClose();
        return;
    }
    // A popup opened by a click is never replaced by a hover.
    if (m_popup->isOpen() && !m_hoverPopup)
        return;
    // Coming back to the marker that owns the popup only stops the pending close; the card is not
    // opened again.
    if (m_hoverPopup && m_popup->owner() == id) {
        m_hoverClose.cancel();
        return;
    }
    if (trailPoint) {
        m_hoverPopup = showTrailPopup(id);
        return;
    }
    const auto it = m_vehicles.constFind(id.mid(8));
    if (it == m_vehicles.cend())
        return;
    showPopup(id, vehiclePopupText(*it), it->shown);
    // Set after showPopup, which clears the flag.
    m_hoverPopup = true;
}

// Closes a hover popup after a delay, which gives the pointer time to travel from the marker into
// the card. While the pointer is in the popup or on its owner the timer starts itself again, so
// the card closes at a later check. Trail points have a delay of their own.
void LiveFleetMap::scheduleHoverClose()
{
    if (!m_hoverPopup)
        return;
    const bool trailPoint = m_popup->owner().startsWith(QStringLiteral("trail:"));
    m_hoverClose = m_deps.clock->startTimer(std::chrono::milliseconds(trailPoint ? kTrailHoverCloseMs : kHoverCloseMs), [this] {
        // Checked again when the timer fires, since the popup may no longer be a hover popup by
        // then.
        if (!m_hoverPopup)
            return;
        if (m_pointerInPopup || m_hoveredMarker == m_popup->owner())
            return scheduleHoverClose();
        closePopup();
    });
}

// Renews the text of an open vehicle card, or closes it when the vehicle has left m_vehicles. It
// does not go through showPopup, so the close button and the hover state stay as they were.
void LiveFleetMap::refreshVehiclePopup()
{
    if (!m_popup->owner().startsWith(QStringLiteral("vehicle:")))
        return;
    const auto it = m_vehicles.constFind(m_popup->owner().mid(8));
    if (it == m_vehicles.cend()) {
        closePopup();
        return;
    }
    m_popup->setText(vehiclePopupText(*it));
    // Placed again because the new text can change the size of the card and the vehicle may have
    // moved.
    placePopup();
}

// The single way to open the popup. It resets the close button, the offset and the hover state
// left by the previous popup, so callers that want other values set them after this call.
void LiveFleetMap::showPopup(const QString& owner, const QString& text, LatLng at, bool withStreetViewLink)
{
    m_popup->setAction(withStreetViewLink ? commonTexts::openStreetView.pick(AppStrings::of(this).language()) : QString());
    m_popup->setClosable(false);
    m_popup->setOffsetAbove(26);
    m_hoverPopup = false;
    m_hoverClose.cancel();
    m_popup->open(owner, text, liveFleetMap::geo(at));
}

void LiveFleetMap::closePopup()
{
    // The flag and the timer are cleared first, so no pending hover close acts on a popup opened
    // later.
    m_hoverPopup = false;
    m_hoverClose.cancel();
    m_popup->close();
}

// Keeps the popup at its anchor after a move or a resize. Only a vehicle's anchor is renewed;
// other owners keep the one given at opening.
void LiveFleetMap::placePopup()
{
    // A vehicle's popup rides with its gliding marker.
    if (m_popup->owner().startsWith(QStringLiteral("vehicle:"))) {
        const auto it = m_vehicles.constFind(m_popup->owner().mid(8));
        if (it != m_vehicles.cend())
            m_popup->setAnchor(liveFleetMap::geo(it->shown));
    }
    m_popup->place();
}

void LiveFleetMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Below the map's own zoom buttons.
    const int right = width() - 32 - 8;
    // The buttons are 32 wide with a margin of 8, so on a map 800 wide they stand at x = 760.
    // Their tops are 36 apart, which leaves a gap of 4.
    m_fitButton->move(right, 88);
    m_satelliteButton->move(right, 124);
    m_streetViewButton->move(right, 160);
    // Raised so that the map and other sibling widgets do not cover them.
    for (QWidget* w : {static_cast<QWidget*>(m_fitButton), static_cast<QWidget*>(m_satelliteButton), static_cast<QWidget*>(m_streetViewButton)})
        w->raise();
    // isVisibleTo also holds while the map itself is hidden, so a note that is switched on is
    // placed anew then too.
    if (m_trailNote->isVisibleTo(this))
        showTrailNote(true);
    placePopup();
}

void LiveFleetMap::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // Marker and popup contents depend on the language or theme too, so they are renewed along
        // with the buttons.
        retranslate();
        rebuildMarkers();
        refreshVehiclePopup();
    }
}

void LiveFleetMap::retranslate()
{
    const Language language = AppStrings::of(this).language();
    m_fitButton->setToolTip(liveFleetMap::texts::fitFleet.pick(language));
    m_satelliteButton->setToolTip(liveFleetMap::texts::satellite.pick(language));
    m_streetViewButton->setToolTip(commonTexts::streetView.pick(language));
    // Only an action already on show is translated; setting it regardless would give a Street View
    // link to popups opened without one.
    if (m_popup->actionButton()->isVisibleTo(m_popup))
        m_popup->setAction(commonTexts::openStreetView.pick(language));
    const AppTheme& theme = themeOf(this);
    // The colour is passed in when an icon is made, so a theme change needs new icons.
    m_fitButton->setIcon(materialIconOf(materialIcon::zoomOutMap, theme.scheme.onSurface, 20));
    m_satelliteButton->setIcon(materialIconOf(materialIcon::satellite, theme.scheme.onSurface, 20));
    m_streetViewButton->setIcon(materialIconOf(materialIcon::streetview, theme.scheme.onSurface, 20));
    // Solid over the tiles, which stay light in both themes, as the map's zoom buttons.
    const QString look = QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; padding: 0;"
                                        " min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; }"
                                        "QToolButton:hover { background: %3; }"
                                        "QToolButton:checked { background: %4; border-color: %5; }")
                             .arg(cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant),
                                 cssColor(theme.scheme.surfaceVariant), cssColor(theme.scheme.primaryContainer),
                                 cssColor(theme.scheme.primary));
    // The 30 px of content plus a 1 px border on both sides make the 32 px that resizeEvent counts
    // on.
    for (QToolButton* button : {m_fitButton, m_satelliteButton, m_streetViewButton})
        button->setStyleSheet(look);
    m_bridge->setLanguageBulgarian(language == Language::bulgarian);
}

} // namespace quorvane

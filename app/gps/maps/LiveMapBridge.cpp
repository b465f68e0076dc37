/*
 * Compares each new configuration with the stored one and turns the differences into calls on the
 * map surface. Vehicle and trail data pass through preparers first: a request is submitted, built
 * on the event loop or a worker, and applied in a callback that remembers its key as the base for
 * later comparisons. Geofences, routes, overlays and camera moves go to the map directly. Until
 * the map reports that it is ready, state is only stored, and onMapInitialized then replays it.
 * The selection request number ties camera calls and the delayed second zoom to the selection they
 * were made for.
 */
#include "gps/maps/LiveMapBridge.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/WorkerThread.h"
#include "core/shell/ExternalOpening.h"
#include "core/util/StreetViewAddress.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/maps/LiveMapSurface.h"

#include <QDebug>
#include <QUrl>

#include <cmath>

namespace quorvane {

namespace {

bool isUserInteraction(const QString& event)
{
    // These names mark the start or course of a gesture. Any other name returns false, so it
    // leaves the camera state alone.
    return event == QStringLiteral("dragstart") || event == QStringLiteral("zoomstart") || event == QStringLiteral("wheel") || event == QStringLiteral("touchstart")
        || event == QStringLiteral("touchmove") || event == QStringLiteral("mousedown");
}

// A failed build ends here: the stored keys stay as they were, so the next sync still compares
// with the last payload that was applied.
void logFailure(QLatin1StringView what, std::exception_ptr failure)
{
    qDebug().noquote() << what + failureText(failure);
}

} // namespace

// The surface is handed out as one narrower interface, so code that goes through this accessor can
// reach only the vehicle calls. The four accessors below work the same way. They can be const
// because m_map is a reference.
LiveMapVehicles& LiveMapBridge::vehicles() const
{
    return m_map;
}

LiveMapCamera& LiveMapBridge::camera() const
{
    return m_map;
}

LiveMapGeofences& LiveMapBridge::geofences() const
{
    return m_map;
}

LiveMapRoutes& LiveMapBridge::routes() const
{
    return m_map;
}

LiveMapView& LiveMapBridge::view() const
{
    return m_map;
}

LiveMapBridge::LiveMapBridge(LiveMapSurface& map, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_map(map)
    , m_clock(clock)
    , m_markers(
          this,
          [this](const VehiclePayloadRequest& request) -> QCoro::Task<VehiclePayload> {
              // With kWorkerFromVehicles at 100, a list of 99 is built right here and a list of
              // 100 goes to the worker.
              if (request.vehicles.size() < kWorkerFromVehicles)
                  co_return prepareVehiclePayload(request);
              // The worker gets its own copy. Named before the await: temporaries inside a
              // co_await expression are not safe with every compiler.
              auto work = [request] { return prepareVehiclePayload(request); };
              QCoro::Task<VehiclePayload> preparing = onWorkerThread(m_workers, this, std::move(work));
              VehiclePayload payload = co_await std::move(preparing);
              co_return payload;
          },
          [this](VehiclePayload payload) { applyVehiclePayload(std::move(payload)); },
          [](std::exception_ptr failure) { logFailure(QLatin1StringView("GPS marker preparation failed: "), failure); })
    , m_trail(
          this,
          [this](const QList<GpsHistoryPoint>& points) -> QCoro::Task<TrailPayload> {
              // The clock is read before the work is handed over, so the worker gets a fixed time
              // and its own copy of the points and uses no member of the bridge.
              const Instant now = m_clock.now();
              auto work = [points, now] { return buildTrailPayload(points, now); };
              QCoro::Task<TrailPayload> building = onWorkerThread(m_workers, this, std::move(work));
              TrailPayload payload = co_await std::move(building);
              co_return payload;
          },
          [this](TrailPayload payload) { applyTrailPayload(std::move(payload)); },
          [](std::exception_ptr failure) { logFailure(QLatin1StringView("GPS trail preparation failed: "), failure); })
{
    // One thread means that vehicle and trail builds given to this pool run one after the other.
    m_workers.setMaxThreadCount(1);
    m_refresh = m_clock.startTimer(kRefreshEvery, [this] { refreshTick(); });
}

LiveMapBridge::~LiveMapBridge()
{
    // The callbacks of the preparers and timers hold a plain pointer to the bridge, so they are
    // stopped here while all members still exist.
    m_markers.dispose();
    m_trail.dispose();
    m_followUp.cancel();
    m_refresh.cancel();
}

bool LiveMapBridge::isPreparing() const
{
    return m_markers.isRunning() || m_markers.hasPending() || m_trail.isRunning() || m_trail.hasPending();
}

void LiveMapBridge::refreshTick()
{
    // Each timer is started for one tick, so the tick starts the next one itself. This happens
    // with a selection too; otherwise the refresh would not resume after a deselection.
    m_refresh = m_clock.startTimer(kRefreshEvery, [this] { refreshTick(); });
    if (m_pageInitialized && !m_selectedKey)
        syncVehicles();
}

void LiveMapBridge::syncFromConfiguration(const LiveMapConfiguration& next)
{
    // The new configuration is stored before anything is sent, because the push and sync methods
    // read m_config and not the argument.
    const LiveMapConfiguration previous = std::exchange(m_config, next);
    const std::optional<QString> newKey
        = next.selectedVehicle ? std::optional<QString>(gpsVehicleKey(*next.selectedVehicle)) : std::nullopt;

    if (newKey == m_selectedKey) {
        // With a vehicle selected, a changed list counts as a position update; without one it is
        // sent as an ordinary refresh.
        if (previous.vehicles != next.vehicles)
            syncVehicles(m_selectedKey.has_value());
        if (m_selectedKey)
            syncTrail();
    } else {
        // Selecting a vehicle sends the list from within applySelection, whether or not it
        // changed.
        applySelection(newKey);
        // A deselection sends no vehicles; a list that changed with it goes now, not at the
        // next periodic refresh.
        if (!newKey && previous.vehicles != next.vehicles)
            syncVehicles();
    }
    // Handled after the selection, so the zoom uses the new key. It is unforced and leaves a
    // camera the user has moved where it is.
    if (previous.focusOffset != next.focusOffset) {
        pushFocusOffset();
        if (m_selectedKey)
            zoomToVehicle(false);
    }
    // Only a difference counts, not its size: going from 3 to 5 in one configuration gives one
    // zoom.
    if (previous.zoomRequest != next.zoomRequest && m_selectedKey)
        handleZoomRequest();
    if (previous.plannedRoutePoints != next.plannedRoutePoints || previous.animatePlannedRoute != next.animatePlannedRoute
        || previous.plannedRouteWaypoints != next.plannedRouteWaypoints)
        pushPlannedRoute(false);
    if (previous.quickPlanRoutePoints != next.quickPlanRoutePoints || previous.quickPlanWaypoints != next.quickPlanWaypoints)
        pushQuickPlanRoute(false);
    if (previous.trailPoints != next.trailPoints || previous.showTrail != next.showTrail)
        syncTrail();
    const bool idChanged = previous.focusedGeofenceId != next.focusedGeofenceId;
    const bool requestChanged = previous.geofenceFocusRequest != next.geofenceFocusRequest;
    if (previous.geofences == next.geofences && !idChanged && !requestChanged)
        return;
    // A changed list alone updates the shapes without moving the camera. Focusing needs a focused
    // id and either a new id or a new request number.
    pushGeofences(next.focusedGeofenceId.has_value() && (idChanged || requestChanged));
}

void LiveMapBridge::applySelection(const std::optional<QString>& key)
{
    // Raised first, so every camera call below carries the new number and a follow-up left from
    // the earlier selection no longer matches.
    ++m_selectionRequestId;
    m_lastTrailKey.reset();
    // Drops the comparison base, so the next vehicle build starts without a previous key or items.
    resetVehicleSync();
    if (!key) {
        m_followUp.cancel();
        m_selectedKey.reset();
        m_isInitialSelection = false;
        m_manualCamera = false;
        if (m_pageInitialized)
            camera().clearSelectedVehicle(m_selectionRequestId);
        fitToVehicles();
        return;
    }
    // zoomToVehicle reads this flag and passes it to the map. It is up only during the call and is
    // lowered at the end, so later zooms do not count as initial.
    m_isInitialSelection = true;
    m_userMovedMap = false;
    m_manualCamera = false;
    m_selectedKey = key;
    syncVehicles(false, false);
    zoomToVehicle(true);
    scheduleSelectionFollowUp(*key, m_selectionRequestId);
    m_isInitialSelection = false;
}

void LiveMapBridge::zoomToVehicle(bool forceCamera)
{
    if (!m_pageInitialized || !m_selectedKey || !m_config.selectedVehicle)
        return;
    // Once the user has taken the camera, only a forced zoom gets through.
    if (m_manualCamera && !forceCamera)
        return;
    camera().zoomToVehicle(*m_selectedKey, m_config.selectedVehicle->name, m_isInitialSelection, forceCamera,
        m_selectionRequestId);
}

void LiveMapBridge::scheduleSelectionFollowUp(const QString& key, qint64 requestId)
{
    m_followUp = m_clock.startTimer(kSelectionFollowUp, [this, key, requestId] {
        // Both checks are needed. If a vehicle is selected as request 4, deselected as 5 and
        // selected again as 6, the key matches but the number does not, so the old timer does
        // nothing.
        if (m_selectedKey != key || m_selectionRequestId != requestId || m_userMovedMap)
            return;
        m_isInitialSelection = true;
        zoomToVehicle(false);
        m_isInitialSelection = false;
    });
}

void LiveMapBridge::handleZoomRequest()
{
    // The new number also voids a waiting follow-up, so an explicit zoom is not followed by a
    // second one.
    ++m_selectionRequestId;
    m_manualCamera = false;
    m_isInitialSelection = true;
    zoomToVehicle(true);
    m_isInitialSelection = false;
}

void LiveMapBridge::forceZoomToSelected()
{
    if (m_selectedKey)
        handleZoomRequest();
}

void LiveMapBridge::restoreSelectionCamera()
{
    if (!m_selectedKey)
        return;
    if (m_selectionRequestId == 0)
        m_selectionRequestId = 1;
    m_manualCamera = false;
    m_isInitialSelection = true;
    zoomToVehicle(true);
    scheduleSelectionFollowUp(*m_selectedKey, m_selectionRequestId);
    m_isInitialSelection = false;
}

void LiveMapBridge::fitToVehicles()
{
    if (m_pageInitialized)
        camera().fitToVehicles(m_selectionRequestId);
}

void LiveMapBridge::pushFocusOffset()
{
    if (!m_pageInitialized)
        return;
    // Offsets go to one decimal, as the screen measures them.
    const QPointF o = m_config.focusOffset;
    // For example 12.34 becomes 123.4, then 123, then 12.3. Each axis is checked on its own, and
    // an infinite or NaN value is sent as 0.
    camera().setSelectedVehicleFocusOffset(
        QPointF(std::isfinite(o.x()) ? std::round(o.x() * 10) / 10 : 0, std::isfinite(o.y()) ? std::round(o.y() * 10) / 10 : 0));
}

void LiveMapBridge::pushGeofences(bool focus)
{
    if (!m_pageInitialized)
        return;
    if (m_config.geofences.isEmpty()) {
        geofences().updateGeofences({});
        return;
    }
    QList<GeofenceMapItem> items;
    items.reserve(m_config.geofences.size());
    for (const Geofence& g : m_config.geofences)
        items.append(geofenceMapItem(g, m_config.focusedGeofenceId));
    geofences().updateGeofences(items);
    // Focus comes after the update, so the map has already been given the geofence it should show.
    if (focus && m_config.focusedGeofenceId)
        geofences().focusGeofence(*m_config.focusedGeofenceId);
}

void LiveMapBridge::pushPlannedRoute(bool force)
{
    if (!m_pageInitialized)
        return;
    // The animation flag is part of the key, so switching only the animation sends the route
    // again.
    const QString key = liveMapRouteKey(m_config.animatePlannedRoute ? QStringLiteral("true") : QStringLiteral("false"),
        m_config.plannedRoutePoints, m_config.plannedRouteWaypoints);
    if (!force && m_plannedRouteKey == key)
        return;
    // Stored before the empty check, so a cleared route is remembered too and is not cleared again
    // on each sync.
    m_plannedRouteKey = key;
    if (!m_config.plannedRoutePoints || m_config.plannedRoutePoints->isEmpty()) {
        routes().clearPlannedRoute();
        return;
    }
    routes().updatePlannedRoute(*m_config.plannedRoutePoints, m_config.plannedRouteWaypoints.value_or(QList<MapRouteWaypoint>{}),
        m_config.animatePlannedRoute);
}

void LiveMapBridge::pushQuickPlanRoute(bool force)
{
    if (!m_pageInitialized)
        return;
    // This route has no animation setting, so that part of the key is constant.
    const QString key = liveMapRouteKey(QStringLiteral("false"), m_config.quickPlanRoutePoints, m_config.quickPlanWaypoints);
    if (!force && m_quickPlanRouteKey == key)
        return;
    m_quickPlanRouteKey = key;
    if (!m_config.quickPlanRoutePoints || m_config.quickPlanRoutePoints->isEmpty()) {
        routes().clearQuickPlanRoute();
        return;
    }
    routes().updateQuickPlanRoute(*m_config.quickPlanRoutePoints, m_config.quickPlanWaypoints.value_or(QList<MapRouteWaypoint>{}));
}

void LiveMapBridge::pushOverlayVisibility(const QStringList& enabledOverlays)
{
    // Kept even when the map is not ready, because onMapInitialized sends this list.
    m_overlayNames = enabledOverlays;
    if (!m_pageInitialized)
        return;
    // Order does not matter: after "a, b", the list "b, a" sends nothing.
    if (m_lastOverlayNames && m_lastOverlayNames->size() == enabledOverlays.size()
        && std::all_of(enabledOverlays.begin(), enabledOverlays.end(),
            [&](const QString& name) { return m_lastOverlayNames->contains(name); }))
        return;
    m_lastOverlayNames = enabledOverlays;
    view().updateOverlayVisibility(enabledOverlays);
}

void LiveMapBridge::setSatelliteView(bool on)
{
    // Stored before the check, so a choice made early reaches the map once it is ready.
    m_satelliteView = on;
    if (m_pageInitialized)
        view().toggleSatelliteView(on);
}

void LiveMapBridge::toggleSatelliteView()
{
    setSatelliteView(!m_satelliteView);
}

void LiveMapBridge::syncVehicles(bool isPositionUpdate, bool allowSelectedFollow)
{
    if (!m_pageInitialized)
        return;
    // The request carries the previous key and items with it, so the build can compare without
    // touching members that may change meanwhile.
    VehiclePayloadRequest request;
    request.vehicles = m_config.vehicles;
    request.previousKey = m_lastVehiclesKey;
    request.previousItems = m_lastVehicleItems;
    request.isPositionUpdate = isPositionUpdate;
    request.allowSelectedFollow = allowSelectedFollow;
    m_markers.submit(std::move(request));
}

void LiveMapBridge::resetVehicleSync()
{
    // A build already submitted started from the old key and items, so the preparer is reset
    // together with them.
    m_markers.reset();
    m_lastVehiclesKey.reset();
    m_lastVehicleItems.clear();
}

void LiveMapBridge::applyVehiclePayload(VehiclePayload payload)
{
    if (!m_pageInitialized)
        return;
    // Key and items are stored even when nothing needs sending, as they are the base for the next
    // request.
    m_lastVehiclesKey = payload.key;
    m_lastVehicleItems = std::move(payload.items);
    switch (payload.call) {
    case VehiclePayload::Call::none:
        return;
    case VehiclePayload::Call::markers:
        vehicles().updateVehicleMarkers(payload.sent, payload.isPositionUpdate, payload.allowSelectedFollow);
        return;
    case VehiclePayload::Call::snapshots:
        vehicles().updateVehicleSnapshots(payload.sent, payload.isPositionUpdate);
        return;
    }
}

void LiveMapBridge::syncTrail()
{
    if (!m_pageInitialized)
        return;
    if (m_config.showTrail && m_config.trailPoints && !m_config.trailPoints->isEmpty()) {
        m_trail.submit(*m_config.trailPoints);
        return;
    }
    // The word "clear" stands in for a trail key, so the map is told once and not on every sync.
    // After a reset the key is empty, which differs from "clear", so the call is made again.
    if (m_lastTrailKey != QStringLiteral("clear")) {
        m_trail.reset();
        m_lastTrailKey = QStringLiteral("clear");
        vehicles().clearSelectedVehicleTrail();
    }
}

void LiveMapBridge::applyTrailPayload(TrailPayload payload)
{
    // A trail with the key already shown is dropped, so repeated syncs of the same points do not
    // redraw it.
    if (!m_pageInitialized || m_lastTrailKey == payload.key)
        return;
    vehicles().updateSelectedVehicleTrail(payload.points, payload.stops);
    m_lastTrailKey = payload.key;
}

void LiveMapBridge::onMapInitialized()
{
    // Must come first: the push and sync methods below return at once while this is false.
    m_pageInitialized = true;
    m_plannedRouteKey.reset();
    m_quickPlanRouteKey.reset();
    m_lastOverlayNames.reset();
    m_lastTrailKey.reset();
    m_trail.reset();
    resetVehicleSync();
    pushOverlayVisibility(m_overlayNames);
    view().toggleSatelliteView(m_satelliteView);
    // Sent before the camera is restored, so the zoom to the selected vehicle finds its offset in
    // place.
    pushFocusOffset();
    // The map may follow the selected vehicle only when none is selected yet; otherwise
    // restoreSelectionCamera below moves the camera.
    syncVehicles(false, !m_selectedKey.has_value());
    pushGeofences(m_config.focusedGeofenceId.has_value());
    restoreSelectionCamera();
    pushPlannedRoute(true);
    pushQuickPlanRoute(true);
    syncTrail();
}

void LiveMapBridge::onVehicleSelected(const QString& vehicleKey)
{
    std::optional<GpsVehicle> found = vehicleKey.isEmpty() ? std::nullopt : findGpsVehicleByKey(m_config.vehicles, vehicleKey);
    // An empty or unknown key falls back to the first vehicle of the list. With an empty list no
    // signal is sent.
    if (!found) {
        if (m_config.vehicles.isEmpty())
            return;
        found = m_config.vehicles.first();
    }
    emit vehicleSelected(*found);
}

void LiveMapBridge::onMapTap(LatLng at)
{
    if (at.isValid() && m_config.handlesMapTap)
        emit mapTapped(at);
}

void LiveMapBridge::onMapRightClick(LatLng at)
{
    if (!at.isValid())
        return;
    if (m_config.handlesMapRightClick)
        emit mapRightClicked(at);
    else if (m_config.createsGeofences)
        emit createGeofenceRequested(at);
}

void LiveMapBridge::onGeofenceSelected(const QString& geofenceId)
{
    // Surrounding spaces are removed first, so " g1 " matches the geofence "g1".
    const QString id = geofenceId.trimmed();
    if (id.isEmpty() || !m_config.handlesGeofenceSelection)
        return;
    // Only a geofence that is shown can be picked.
    const bool shown = std::any_of(m_config.geofences.begin(), m_config.geofences.end(),
        [&](const Geofence& g) { return g.id == id; });
    if (shown)
        emit geofenceSelected(id);
}

void LiveMapBridge::onInteraction(const QString& event, bool programmatic)
{
    // Moves made by the program are ignored, or the bridge's own zooms would count as the user's
    // and block the follow-up.
    if (programmatic || !isUserInteraction(event))
        return;
    // The two flags end differently: this one stops follow-ups until a vehicle is newly selected,
    // while m_manualCamera is also lowered by a zoom request, a deselection or a recreated map.
    m_userMovedMap = true;
    m_manualCamera = true;
    m_followUp.cancel();
}

void LiveMapBridge::toggleStreetViewMode()
{
    if (!m_pageInitialized)
        return;
    m_streetViewMode = !m_streetViewMode;
    emit streetViewModeChanged(m_streetViewMode);
    if (!m_streetViewMode) {
        view().disableStreetViewMode();
        return;
    }
    view().enableStreetViewMode();
    emit noticeRequested(m_bulgarian ? QStringLiteral("Докоснете картата, за да отворите Street View в Google Maps.")
                                     : QStringLiteral("Tap the map to open Street View in Google Maps."));
}

void LiveMapBridge::openStreetViewAt(LatLng at)
{
    if (!at.isValid())
        return;
    // One opened place ends the mode, and the signal is sent only if it was on.
    if (m_streetViewMode) {
        m_streetViewMode = false;
        emit streetViewModeChanged(false);
    }
    view().disableStreetViewMode();
    const QUrl url(streetViewAddress(at));
    // Checked from left to right: without an opener, or with another scheme, nothing is called and
    // the user gets the failure notice.
    const bool opened = m_opener && (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http")) && m_opener->canOpenUrl(url)
        && m_opener->openUrl(url);
    if (!opened)
        emit noticeRequested(m_bulgarian ? QStringLiteral("Street View не може да се отвори") : QStringLiteral("Could not open Street View"));
}

} // namespace quorvane

#include "gps/maps/ui/LiveFleetMap.h"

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

constexpr double kEarthRadiusMeters = 6371000;

double easeInOut(double p)
{
    return p < 0.5 ? 2 * p * p : 1 - (2 - 2 * p) * (2 - 2 * p) / 2;
}

} // namespace

LiveFleetMap::Dependencies liveFleetMapDependencies(ProviderContainer& account, SystemOpener* opener)
{
    LiveFleetMap::Dependencies deps;
    deps.tiles = &account.read(mapTileSourceProvider);
    deps.overlays = &account.read(mapOverlayProvider);
    deps.layers = &account.read(mapLayerTilesProvider);
    deps.account = &account;
    deps.opener = opener;
    deps.clock = &account.clock();
    return deps;
}

LiveFleetMap::LiveFleetMap(Dependencies deps, QWidget* parent)
    : QWidget(parent)
    , m_deps(deps)
    , m_map(new TileMapWidget(*deps.tiles, this))
    , m_fitButton(new QToolButton(this))
    , m_satelliteButton(new QToolButton(this))
    , m_streetViewButton(new QToolButton(this))
    , m_popup(new MapPopup(m_map, this))
    , m_trailNote(new TodayTrailNote(this))
    , m_bridge(std::make_unique<LiveMapBridge>(*this, *deps.clock))
{
    setObjectName(QStringLiteral("live-fleet-map"));
    m_map->setObjectName(QStringLiteral("live-map"));
    m_map->setZoomLimits(kMinZoom, 19);
    m_map->setCamera({42.7, 25.3}, 7);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_map);

    const auto setUpButton = [](QToolButton* button, const char* name, bool checkable) {
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(checkable);
        button->setFixedSize(32, 32);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        button->setAutoRaise(false);
    };
    setUpButton(m_fitButton, "live-map-fit", false);
    setUpButton(m_satelliteButton, "live-map-satellite", true);
    setUpButton(m_streetViewButton, "live-map-street-view", true);

    m_popup->setObjectName(QStringLiteral("live-map-popup"));
    // Vehicle names, addresses and models come from the providers: the popup shows plain text.
    m_popup->textLabel()->setObjectName(QStringLiteral("live-map-popup-text"));
    m_popup->actionButton()->setObjectName(QStringLiteral("live-map-open-street-view"));
    m_trailNote->hide();
    m_trailNote->installEventFilter(this);

    m_base = new MapBaseTileChoice(m_deps.account, *m_deps.tiles, this);
    connect(m_base, &MapBaseTileChoice::changed, this, &LiveFleetMap::applyLayers);
    applyLayers();
    // Imagery refused (a key or quota problem) goes back to the map, without a word.
    if (m_deps.layers && m_deps.layers->satellite()) {
        connect(m_deps.layers->satellite(), &MapTileSource::tileRefused, this, [this] {
            if (!m_bridge->satelliteView())
                return;
            if (m_deps.overlays) {
                MapOverlayState state = m_deps.overlays->state();
                state.satelliteView = false;
                m_deps.overlays->update(state);
            } else {
                m_bridge->setSatelliteView(false);
            }
        });
    }
    connect(m_fitButton, &QToolButton::clicked, this, [this] { m_bridge->fitToVehicles(); });
    connect(m_satelliteButton, &QToolButton::clicked, this, [this] {
        if (m_deps.overlays) {
            MapOverlayState state = m_deps.overlays->state();
            state.satelliteView = !m_bridge->satelliteView();
            m_deps.overlays->update(state);
        } else {
            m_bridge->toggleSatelliteView();
        }
    });
    connect(m_streetViewButton, &QToolButton::clicked, this, [this] { m_bridge->toggleStreetViewMode(); });
    connect(m_bridge.get(), &LiveMapBridge::streetViewModeChanged, this, [this](bool on) { m_streetViewButton->setChecked(on); });
    connect(m_popup, &MapPopup::actionClicked, this, [this] {
        if (m_streetViewPin)
            m_bridge->openStreetViewAt(*m_streetViewPin);
    });

    connect(m_map, &TileMapWidget::markerClicked, this, &LiveFleetMap::onMarkerClicked);
    connect(m_map, &TileMapWidget::markerHovered, this, &LiveFleetMap::onMarkerHovered);
    m_popup->installEventFilter(this);
    connect(m_popup, &MapPopup::closedByUser, this, [this] { closePopup(); });
    connect(m_map, &TileMapWidget::mapClicked, this, &LiveFleetMap::onMapClicked);
    connect(m_map, &TileMapWidget::mapRightClicked, this,
        [this](GeoPoint at) { m_bridge->onMapRightClick(LatLng{at.lat, at.lng}); });
    connect(m_map, &TileMapWidget::userInteractionStarted, this, [this] {
        enterManualCamera();
        m_bridge->onInteraction(QStringLiteral("mousedown"), false);
    });
    connect(m_map, &TileMapWidget::cameraChanged, this, [this] {
        pauseDashes(kDashPauseMoveMs);
        placePopup();
        const bool drawPoints = m_map->zoom() >= kTrailPointsFromZoom && !m_trailPoints.isEmpty();
        if (drawPoints != m_trailPointsDrawn)
            rebuildMarkers();
    });

    if (m_deps.overlays) {
        const auto pushState = [this] {
            const MapOverlayState& state = m_deps.overlays->state();
            m_bridge->pushOverlayVisibility(state.activeLayers());
            if (state.satelliteView != m_bridge->satelliteView())
                m_bridge->setSatelliteView(state.satelliteView);
        };
        connect(m_deps.overlays, &MapOverlayNotifier::changed, this, pushState);
        pushState();
    }
    m_bridge->setOpener(m_deps.opener);
    retranslate();
    // The map exists from here on: the bridge sends it what it holds.
    m_bridge->onMapInitialized();
}

void LiveFleetMap::applyDefaultMapMode(const QString& mode)
{
    if (m_defaultMapModeApplied)
        return;
    m_defaultMapModeApplied = true;
    const bool satellite = mode == u"satellite";
    if (satellite != m_bridge->satelliteView())
        m_bridge->setSatelliteView(satellite);
}

LiveFleetMap::~LiveFleetMap()
{
    m_frame.cancel();
    m_trailRender.cancel();
    m_dashTimer.cancel();
    m_hoverClose.cancel();
    m_bridge.reset();
}

void LiveFleetMap::setConfiguration(const LiveMapConfiguration& configuration)
{
    m_bridge->syncFromConfiguration(configuration);
}

qint64 LiveFleetMap::nowMs() const
{
    return m_deps.clock->now().microsSinceEpoch() / 1000;
}

bool LiveFleetMap::isAnimating() const
{
    if (m_cameraMove)
        return true;
    return std::any_of(m_vehicles.cbegin(), m_vehicles.cend(), [](const Vehicle& v) { return v.glideFrom.has_value(); });
}

bool LiveFleetMap::acceptRequest(qint64 requestId)
{
    if (requestId < m_latestRequestId)
        return false;
    m_latestRequestId = requestId;
    return true;
}

bool LiveFleetMap::glideTo(Vehicle& vehicle, LatLng to, std::optional<qint64> fixMs, bool animate, int durationMs)
{
    if (!to.isValid())
        return false;
    if (fixMs && vehicle.fixMs && *fixMs < *vehicle.fixMs)
        return false;
    const double meters = haversineMeters(vehicle.shown, to, kEarthRadiusMeters);
    const bool glide = animate && !m_map->isDragging() && meters > 1 && meters <= kGlideJumpMeters && durationMs > 0;
    vehicle.target = to;
    if (fixMs)
        vehicle.fixMs = fixMs;
    if (glide) {
        vehicle.glideFrom = vehicle.shown;
        vehicle.glideStartMs = nowMs();
        vehicle.glideMs = durationMs;
        scheduleFrame();
    } else {
        vehicle.glideFrom.reset();
        vehicle.shown = to;
    }
    return true;
}

void LiveFleetMap::applyItem(const VehicleMapItem& item, bool animate)
{
    Vehicle& v = m_vehicles[item.key];
    const bool selected = m_selectedKey == item.key;
    const bool accepted = glideTo(v, LatLng{item.lat, item.lng}, item.lastUpdateMs, animate, selected ? kGlideSelectedMs : kGlideDefaultMs);
    v.item = item;
    if (!accepted) {
        v.item.lat = v.target.latitude;
        v.item.lng = v.target.longitude;
    }
}

void LiveFleetMap::updateVehicleMarkers(const QList<VehicleMapItem>& vehicles, bool isPositionUpdate, bool allowSelectedFollow)
{
    if (vehicles.isEmpty()) {
        m_vehicles.clear();
        m_order.clear();
        m_followed.clear();
        if (m_popup->owner().startsWith(QStringLiteral("vehicle:")))
            closePopup();
        rebuildMarkers();
        return;
    }
    QList<QString> order;
    QSet<QString> seen;
    for (const VehicleMapItem& item : vehicles) {
        if (item.key.isEmpty() || !LatLng{item.lat, item.lng}.isValid() || seen.contains(item.key))
            continue;
        seen.insert(item.key);
        order.append(item.key);
        if (m_vehicles.contains(item.key)) {
            applyItem(item, isPositionUpdate);
        } else {
            Vehicle v;
            v.item = item;
            v.shown = v.target = LatLng{item.lat, item.lng};
            v.fixMs = item.lastUpdateMs;
            m_vehicles.insert(item.key, v);
        }
    }
    for (auto it = m_vehicles.begin(); it != m_vehicles.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        if (m_popup->owner() == QStringLiteral("vehicle:") + it.key())
            closePopup();
        m_followed.remove(it.key());
        it = m_vehicles.erase(it);
    }
    m_order = order;
    if (m_selectedKey && !m_vehicles.contains(*m_selectedKey))
        m_selectedKey.reset();
    if (m_selectedKey) {
        if (allowSelectedFollow && !(isPositionUpdate && m_manualCamera))
            follow(*m_selectedKey, isPositionUpdate ? kGlideDefaultMs : 500, isPositionUpdate, std::nullopt);
    } else if (!isPositionUpdate && !m_vehicles.isEmpty() && (allowSelectedFollow || !m_manualCamera)) {
        fitToVehicles(m_latestRequestId);
    }
    rebuildMarkers();
    refreshVehiclePopup();
}

void LiveFleetMap::updateVehicleSnapshots(const QList<VehicleMapItem>& vehicles, bool isPositionUpdate)
{
    if (vehicles.isEmpty())
        return;
    bool incomplete = false;
    QHash<QString, VehicleMapItem> merged;
    QList<QString> order = m_order;
    for (const QString& key : std::as_const(m_order))
        merged.insert(key, m_vehicles.value(key).item);
    for (const VehicleMapItem& item : vehicles) {
        if (item.key.isEmpty())
            continue;
        if (!merged.contains(item.key))
            order.append(item.key);
        merged.insert(item.key, item);
        if (!LatLng{item.lat, item.lng}.isValid())
            continue;
        if (m_vehicles.contains(item.key))
            applyItem(item, isPositionUpdate);
        else
            incomplete = true;
    }
    if (incomplete) {
        QList<VehicleMapItem> all;
        for (const QString& key : std::as_const(order))
            all.append(merged.value(key));
        updateVehicleMarkers(all, isPositionUpdate, false);
        return;
    }
    const bool followed = m_selectedKey && !m_manualCamera;
    if (followed)
        follow(*m_selectedKey, isPositionUpdate ? kGlideDefaultMs : 500, isPositionUpdate, std::nullopt);
    rebuildMarkers();
    refreshVehiclePopup();
    if (followed)
        recoverSelectedMarker();
}

void LiveFleetMap::zoomToVehicle(const QString& vehicleKey, const QString&, bool isInitialSelection, bool forceFocus,
    qint64 selectionRequestId)
{
    if (!acceptRequest(selectionRequestId))
        return;
    QString key = vehicleKey;
    if (!m_vehicles.contains(key) && !key.contains(u'|')) {
        QString only;
        int matches = 0;
        for (auto it = m_vehicles.cbegin(); it != m_vehicles.cend(); ++it) {
            if (it.key().endsWith(u'|' + vehicleKey)) {
                only = it.key();
                ++matches;
            }
        }
        if (matches == 1)
            key = only;
    }
    m_selectedKey = key;
    m_recovery.selection = key;
    m_recovery.tried = false;
    rebuildMarkers();
    if (!m_vehicles.contains(key))
        return;
    if (m_manualCamera && !forceFocus)
        return;
    m_manualCamera = false;
    const double zoom = isInitialSelection ? std::max(m_map->zoom(), kSelectedVehicleMinZoom) : m_map->zoom();
    follow(key, isInitialSelection ? 500 : kGlideDefaultMs, false, zoom);
    m_recoveryCheckPending = true;
}

void LiveFleetMap::clearSelectedVehicle(qint64 selectionRequestId)
{
    if (!acceptRequest(selectionRequestId))
        return;
    m_selectedKey.reset();
    m_recovery.selection.reset();
    m_recovery.tried = false;
    m_programmaticUntilMs = 0;
    m_manualCamera = false;
    rebuildMarkers();
}

void LiveFleetMap::fitToVehicles(qint64 selectionRequestId)
{
    if (!acceptRequest(selectionRequestId) || m_vehicles.isEmpty())
        return;
    QList<LatLng> points;
    points.reserve(m_vehicles.size());
    for (const Vehicle& v : std::as_const(m_vehicles))
        points.append(v.target);
    fitCamera(points, 50, 15, 500);
}

void LiveFleetMap::setSelectedVehicleFocusOffset(QPointF offset)
{
    m_focusOffset = QPointF(std::isfinite(offset.x()) ? offset.x() : 0, std::isfinite(offset.y()) ? offset.y() : 0);
}

void LiveFleetMap::follow(const QString& key, int durationMs, bool isPositionUpdate, std::optional<double> zoom)
{
    const auto it = m_vehicles.constFind(key);
    if (it == m_vehicles.cend())
        return;
    const LatLng to = it->target;
    const auto followed = m_followed.constFind(key);
    if (isPositionUpdate && followed != m_followed.cend()
        && haversineMeters(*followed, to, kEarthRadiusMeters) < kFollowDeadBandMeters)
        return;
    m_programmaticUntilMs = nowMs() + kProgrammaticWindowMs;
    easeCamera(liveFleetMap::geo(to), zoom.value_or(m_map->zoom()), durationMs, m_focusOffset);
    m_followed.insert(key, to);
}

void LiveFleetMap::easeCamera(GeoPoint center, double zoom, int durationMs, QPointF offset)
{
    zoom = std::clamp(zoom, m_map->minZoom(), m_map->maxZoom());
    // The point is drawn `offset` pixels from the middle: the camera's centre lies the other way.
    const GeoPoint target = webMercator::unproject(webMercator::project(center, zoom) - offset, zoom);
    if (durationMs <= 0) {
        m_cameraMove.reset();
        m_map->setCamera(target, zoom);
        return;
    }
    m_cameraMove = CameraMove{m_map->center(), m_map->zoom(), target, zoom, nowMs(), durationMs};
    scheduleFrame();
}

void LiveFleetMap::fitCamera(const QList<LatLng>& points, int padding, double maxZoom, int durationMs)
{
    if (points.isEmpty())
        return;
    // Min and max by hand: QRectF::united skips empty rectangles, and one point is one.
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = std::numeric_limits<double>::lowest();
    double bottom = right;
    for (const LatLng& p : points) {
        const QPointF at = webMercator::project(liveFleetMap::geo(p), 0);
        left = std::min(left, at.x());
        right = std::max(right, at.x());
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    const QSizeF viewport = m_map->size().isEmpty() ? QSizeF(m_map->sizeHint()) : QSizeF(m_map->size());
    const double zoom = webMercator::zoomToFit(bounds, viewport, padding, m_map->minZoom(), maxZoom);
    // The camera goes to what is fitted now, not to the selected vehicle.
    m_recoveryCheckPending = false;
    m_programmaticUntilMs = nowMs() + kProgrammaticWindowMs;
    easeCamera(webMercator::unproject(bounds.center(), 0), zoom, durationMs, QPointF());
}

void LiveFleetMap::enterManualCamera()
{
    m_manualCamera = true;
    pauseDashes(kDashPauseInteractionMs);
    if (nowMs() < m_programmaticUntilMs) {
        m_programmaticUntilMs = 0;
        m_cameraMove.reset();
    }
    // A drag begins: markers on their way jump to where they go.
    bool jumped = false;
    for (Vehicle& v : m_vehicles) {
        if (v.glideFrom) {
            v.glideFrom.reset();
            v.shown = v.target;
            jumped = true;
        }
    }
    if (jumped)
        rebuildMarkers();
}

void LiveFleetMap::scheduleFrame()
{
    if (m_frame.isPending())
        return;
    m_frame = m_deps.clock->startTimer(std::chrono::milliseconds(16), [this] { onFrame(); });
}

void LiveFleetMap::onFrame()
{
    const qint64 now = nowMs();
    bool moved = false;
    bool arrived = false;
    for (Vehicle& v : m_vehicles) {
        if (!v.glideFrom)
            continue;
        const double p = std::clamp(double(now - v.glideStartMs) / v.glideMs, 0.0, 1.0);
        const double e = easeInOut(p);
        v.shown = LatLng{v.glideFrom->latitude + (v.target.latitude - v.glideFrom->latitude) * e,
            v.glideFrom->longitude + (v.target.longitude - v.glideFrom->longitude) * e};
        if (p >= 1) {
            v.shown = v.target;
            v.glideFrom.reset();
        }
        moved = true;
    }
    if (m_cameraMove) {
        const CameraMove& c = *m_cameraMove;
        const double p = std::clamp(double(now - c.startMs) / c.durationMs, 0.0, 1.0);
        const double e = easeInOut(p);
        const QPointF from = webMercator::project(c.fromCenter, 0);
        const QPointF to = webMercator::project(c.toCenter, 0);
        m_map->setCamera(webMercator::unproject(from + (to - from) * e, 0), c.fromZoom + (c.toZoom - c.fromZoom) * e);
        if (p >= 1) {
            m_cameraMove.reset();
            arrived = true;
        }
    }
    if (moved)
        rebuildMarkers();
    if (arrived && std::exchange(m_recoveryCheckPending, false))
        recoverSelectedMarker();
    placePopup();
    if (isAnimating())
        scheduleFrame();
}

void LiveFleetMap::recoverSelectedMarker()
{
    if (!m_selectedKey)
        return;
    const auto it = m_vehicles.constFind(*m_selectedKey);
    if (it == m_vehicles.cend())
        return;
    // Wholly outside: the marker's box lies beyond the margin on some side.
    const QPointF at = m_map->toScreen(liveFleetMap::geo(it->shown));
    const double reach = kRecoveryOutsidePixels + kVehicleMarkerPixels / 2.0;
    if (at.x() >= -reach && at.y() >= -reach && at.x() <= m_map->width() + reach && at.y() <= m_map->height() + reach)
        return;
    // A selection that no zoom began (a click on its marker) starts its memory here.
    if (m_recovery.selection != m_selectedKey) {
        m_recovery.selection = m_selectedKey;
        m_recovery.tried = false;
    }
    const qint64 now = nowMs();
    if (m_recovery.tried || (m_recovery.lastRunMs && now - *m_recovery.lastRunMs < kRecoveryCooldownMs))
        return;
    m_recovery.tried = true;
    m_recovery.lastRunMs = now;
    const QString key = *m_selectedKey;
    // Every marker starts again from its latest record, as a fix that moves no camera of its own;
    // then the camera goes to the selected one.
    updateVehicleMarkers(lastVehicleList(), true, false);
    follow(key, kRecoveryFollowMs, false, std::nullopt);
}

QList<VehicleMapItem> LiveFleetMap::lastVehicleList() const
{
    QList<VehicleMapItem> items;
    items.reserve(m_order.size());
    for (const QString& key : m_order)
        items.append(m_vehicles.value(key).item);
    return items;
}

const StopMapItem* LiveFleetMap::activeStop() const
{
    for (const StopMapItem& stop : m_stops)
        if (stop.isOngoing)
            return &stop;
    return nullptr;
}

QString LiveFleetMap::parkedBadge() const
{
    if (!m_selectedKey)
        return {};
    const auto it = m_vehicles.constFind(*m_selectedKey);
    const StopMapItem* stop = activeStop();
    if (it == m_vehicles.cend() || !stop || liveFleetMap::isMovingItem(it->item))
        return {};
    if (!stop->durationLabel.isEmpty())
        return stop->durationLabel;
    QStringList parts;
    if (!stop->durationPrimary.isEmpty())
        parts.append(stop->durationPrimary);
    if (stop->durationSecondary && !stop->durationSecondary->isEmpty())
        parts.append(*stop->durationSecondary);
    return parts.join(u' ');
}

} // namespace quorvane

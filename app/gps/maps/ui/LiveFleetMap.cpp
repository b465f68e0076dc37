#include "gps/maps/ui/LiveFleetMap.h"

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

namespace texts {
constexpr TextPair moving{"Moving", "Движение"};
constexpr TextPair idle{"Idle", "На празен ход"};
constexpr TextPair stopped{"Stopped", "Спрял"};
constexpr TextPair parkedFor{"Parked for", "Паркирано от"};
constexpr TextPair sinceBgTime{"Since (BG time)", "От (българско време)"};
constexpr TextPair provider{"Provider", "Доставчик"};
constexpr TextPair speed{"Speed", "Скорост"};
constexpr TextPair position{"Position", "Позиция"};
constexpr TextPair model{"Model", "Модел"};
constexpr TextPair registration{"Reg", "Рег. номер"};
constexpr TextPair point{"Point", "Точка"};
constexpr TextPair timeBg{"Time (BG time)", "Час (българско време)"};
constexpr TextPair direction{"Direction", "Посока"};
constexpr TextPair distance{"Distance", "Разстояние"};
constexpr TextPair fuel{"Fuel", "Гориво"};
constexpr TextPair fuelLevel{"Fuel Level", "Ниво на горивото"};
constexpr TextPair consumption{"Consumption", "Разход"};
constexpr TextPair engineRpm{"Engine RPM", "Обороти на двигателя"};
constexpr TextPair ignition{"Ignition", "Запалване"};
constexpr TextPair engine{"Engine", "Двигател"};
constexpr TextPair on{"On", "Вкл."};
constexpr TextPair off{"Off", "Изкл."};
constexpr TextPair address{"Address", "Адрес"};
constexpr TextPair stop{"Stop", "Спирка"};
constexpr TextPair fromBg{"From (BG time)", "От (българско време)"};
constexpr TextPair toBg{"To (BG time)", "До (българско време)"};
constexpr TextPair start{"Start", "Начало"};
constexpr TextPair fitFleet{"Show all vehicles", "Покажи всички превозни средства"};
constexpr TextPair satellite{"Satellite", "Сателит"};
} // namespace texts

constexpr double kEarthRadiusMeters = 6371000;

// Glyphs of the icon font that only this map draws.
namespace glyphs {
constexpr char16_t navigation = 0xe55d;
constexpr char16_t pause = 0xe034;
constexpr char16_t stop = 0xe047;
constexpr char16_t playArrow = 0xe037;
constexpr char16_t zoomOutMap = 0xe56b;
} // namespace glyphs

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

GeoPoint geo(LatLng p)
{
    return {p.latitude, p.longitude};
}

double easeInOut(double p)
{
    return p < 0.5 ? 2 * p * p : 1 - (2 - 2 * p) * (2 - 2 * p) / 2;
}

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

bool isMovingItem(const VehicleMapItem& item)
{
    return item.speed > 0.1 || item.status.compare(QStringLiteral("moving"), Qt::CaseInsensitive) == 0
        || item.status.compare(QStringLiteral("driving"), Qt::CaseInsensitive) == 0;
}

bool engineRunning(const VehicleMapItem& item)
{
    return item.engineOn.value_or(false) || item.engineSpeed.value_or(0) > 0;
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// "dd-MM-yyyy HH:mm:ss BG time (EET)": the Bulgarian wall clock at that instant.
QString bgTimeText(Instant at, const QString& zone)
{
    const Instant wall = utcToSofiaWallTime(at);
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(wall.microsSinceEpoch() / 1000, QTimeZone::utc());
    return dt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + QStringLiteral(" BG time (") + (zone.isEmpty() ? QStringLiteral("EET") : zone) + u')';
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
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
    if (m_selectedKey && !m_manualCamera)
        follow(*m_selectedKey, isPositionUpdate ? kGlideDefaultMs : 500, isPositionUpdate, std::nullopt);
    rebuildMarkers();
    refreshVehiclePopup();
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
    rebuildMarkers();
    if (!m_vehicles.contains(key))
        return;
    if (m_manualCamera && !forceFocus)
        return;
    m_manualCamera = false;
    const double zoom = isInitialSelection ? std::max(m_map->zoom(), kSelectedVehicleMinZoom) : m_map->zoom();
    follow(key, isInitialSelection ? 500 : kGlideDefaultMs, false, zoom);
}

void LiveFleetMap::clearSelectedVehicle(qint64 selectionRequestId)
{
    if (!acceptRequest(selectionRequestId))
        return;
    m_selectedKey.reset();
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
    easeCamera(geo(to), zoom.value_or(m_map->zoom()), durationMs, m_focusOffset);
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
        const QPointF at = webMercator::project(geo(p), 0);
        left = std::min(left, at.x());
        right = std::max(right, at.x());
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    const QSizeF viewport = m_map->size().isEmpty() ? QSizeF(m_map->sizeHint()) : QSizeF(m_map->size());
    const double zoom = webMercator::zoomToFit(bounds, viewport, padding, m_map->minZoom(), maxZoom);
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
        if (p >= 1)
            m_cameraMove.reset();
    }
    if (moved)
        rebuildMarkers();
    placePopup();
    if (isAnimating())
        scheduleFrame();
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
    if (it == m_vehicles.cend() || !stop || isMovingItem(it->item))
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

void LiveFleetMap::rebuildMarkers()
{
    const Language language = AppStrings::of(this).language();
    QList<MapMarker> markers;
    markers.reserve(m_vehicles.size() + m_stops.size() + 8 + (m_map->zoom() >= kTrailPointsFromZoom ? m_trailPoints.size() : 0));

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
    if (!m_trailPoints.isEmpty()) {
        const TrailPointItem& first = m_trailPoints.first();
        if (std::isfinite(first.lat) && std::isfinite(first.lng)) {
            MapMarker m;
            m.id = QStringLiteral("start");
            m.position = {first.lat, first.lng};
            m.glyph = glyphs::playArrow;
            m.color = kStartMarker;
            m.size = 28;
            m.glyphSize = 18;
            m.label = texts::start.pick(language);
            markers.append(m);
        }
    }
    const QString badge = parkedBadge();
    const StopMapItem* active = activeStop();
    std::optional<QPointF> selectedAt;
    if (m_selectedKey && m_vehicles.contains(*m_selectedKey))
        selectedAt = m_map->toScreen(geo(m_vehicles.value(*m_selectedKey).shown));
    for (qsizetype i = 0; i < m_stops.size(); ++i) {
        const StopMapItem& stop = m_stops[i];
        if (!badge.isEmpty() && &stop == active)
            continue;
        if (!std::isfinite(stop.lat) || !std::isfinite(stop.lng))
            continue;
        if (!badge.isEmpty() && selectedAt) {
            const QPointF d = m_map->toScreen({stop.lat, stop.lng}) - *selectedAt;
            if (std::hypot(d.x(), d.y()) <= kStopCollisionPixels)
                continue;
        }
        MapMarker m;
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
            + (w.address && !w.address->isEmpty() ? *w.address : texts::stop.pick(language) + u' ' + QString::number(i + 1));
        return m;
    };
    if (m_plannedRoute.size() >= 2)
        for (qsizetype i = 0; i < m_plannedWaypoints.size(); ++i)
            markers.append(waypointMarker(QStringLiteral("waypoint:"), i, m_plannedWaypoints[i], waypointColor(m_plannedWaypoints[i].type)));
    if (m_quickPlanRoute.size() >= 2) {
        for (qsizetype i = 0; i < m_quickPlanWaypoints.size(); ++i) {
            const QColor color = i == 0 ? kQuickPlanFirst : i == m_quickPlanWaypoints.size() - 1 ? kQuickPlanLast : kQuickPlan;
            markers.append(waypointMarker(QStringLiteral("quick:"), i, m_quickPlanWaypoints[i], color));
        }
    }
    for (const QString& key : std::as_const(m_order)) {
        const auto it = m_vehicles.constFind(key);
        if (it == m_vehicles.cend())
            continue;
        const VehicleMapItem& item = it->item;
        MapMarker m;
        m.id = QStringLiteral("vehicle:") + key;
        m.position = geo(it->shown);
        m.size = 36;
        m.glyphSize = 22;
        m.tooltip = item.name;
        if (isMovingItem(item)) {
            m.glyph = glyphs::navigation;
            m.color = kMoving;
            m.rotation = item.direction;
        } else if (engineRunning(item)) {
            m.glyph = glyphs::pause;
            m.color = kIdle;
        } else {
            m.glyph = glyphs::stop;
            m.color = kStopped;
        }
        if (m_selectedKey == key && !badge.isEmpty())
            m.badge = badge;
        markers.append(m);
    }
    if (m_streetViewPin) {
        MapMarker m;
        m.id = QStringLiteral("streetview-pin");
        m.position = geo(*m_streetViewPin);
        m.glyph = materialIcon::streetview;
        m.color = kStreetViewPin;
        m.size = 36;
        m.glyphSize = 22;
        markers.append(m);
    }
    m_map->setMarkers(std::move(markers));
    m_map->setSelectedMarkerId(m_selectedKey && m_vehicles.contains(*m_selectedKey) ? QStringLiteral("vehicle:") + *m_selectedKey : QString());
}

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
            planned.points.append(geo(p));
        planned.color = m_plannedAnimated ? kPlannedAnimated : kPlanned;
        planned.width = 4;
        planned.dashed = true;
        planned.dashPattern = m_plannedAnimated ? plannedRouteDashes(m_dashStep) : QList<qreal>{2, 2};
        lines.append(planned);
    }
    if (m_quickPlanRoute.size() >= 2) {
        MapPolyline quick;
        quick.id = QStringLiteral("quick-plan-route");
        for (const LatLng& p : std::as_const(m_quickPlanRoute))
            quick.points.append(geo(p));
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
            area.outline.append(geo(p));
        QColor color(g.color);
        if (!color.isValid())
            color = QColor(0xFF, 0x57, 0x22);
        area.border = color;
        color.setAlphaF(g.selected ? 0.38 : 0.18);
        area.fill = color;
        areas.append(area);
    }
    m_map->setAreas(std::move(areas));
}

void LiveFleetMap::updateSelectedVehicleTrail(const QList<TrailPointItem>& points, const QList<StopMapItem>& stops)
{
    if (points.isEmpty()) {
        clearSelectedVehicleTrail();
        return;
    }
    bool accepted = false;
    if (m_selectedKey && m_vehicles.contains(*m_selectedKey)) {
        for (qsizetype i = points.size() - 1; i >= 0; --i) {
            const TrailPointItem& p = points[i];
            if (!LatLng{p.lat, p.lng}.isValid())
                continue;
            Vehicle& v = m_vehicles[*m_selectedKey];
            const qint64 fixMs = p.timestamp.microsSinceEpoch() / 1000;
            accepted = glideTo(v, LatLng{p.lat, p.lng}, fixMs, true, kGlideSelectedMs);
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
    ++m_trailRevision;
    m_trailRender.cancel();
    showTrailNote(true);
    const auto render = [this, points, stops] {
        m_trailPoints = points;
        m_stops = stops;
        rebuildLines();
        rebuildMarkers();
        refreshVehiclePopup();
    };
    if (accepted && !m_trailPoints.isEmpty()) {
        // The line waits for the marker's glide, so that it never runs ahead of the vehicle.
        const quint64 revision = m_trailRevision;
        m_trailRender = m_deps.clock->startTimer(std::chrono::milliseconds(kGlideSelectedMs), [this, revision, render] {
            if (revision == m_trailRevision)
                render();
        });
        rebuildMarkers();
        return;
    }
    render();
}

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
    m_trailNote->adjustSize();
    placeTrailNote();
    m_trailNote->raise();
}

void LiveFleetMap::placeTrailNote()
{
    // At the top right: left of a docked panel, else clear of the map's buttons at the right;
    // below the view's controls where it would meet them.
    const int right = m_dockedPanelWidth > 0 ? width() - m_dockedPanelWidth - 12 : width() - 32 - 8 - 12;
    QRect at(QPoint(std::max(8, right - m_trailNote->width()), 12), m_trailNote->size());
    if (!m_topControls.isEmpty() && at.intersects(m_topControls))
        at.moveTop(m_topControls.bottom() + 1 + 8);
    m_trailNote->move(at.topLeft());
}

void LiveFleetMap::setDockedPanelWidth(int width)
{
    width = std::max(0, width);
    if (std::exchange(m_dockedPanelWidth, width) != width)
        placeTrailNote();
}

void LiveFleetMap::setTopControlsArea(QRect area)
{
    if (std::exchange(m_topControls, area) != area)
        placeTrailNote();
}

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
    if (it->type.compare(QStringLiteral("circle"), Qt::CaseInsensitive) == 0) {
        if (it->coordinates.isEmpty() || !it->coordinates.first().isValid() || !it->radius || !(*it->radius > 0))
            return;
        const LatLng c = it->coordinates.first();
        const double dLat = *it->radius / 111320.0;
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
    m_dashPausedUntilMs = 0;
    if (m_plannedAnimated && !m_plannedRoute.isEmpty()) {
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

void LiveFleetMap::onMarkerClicked(const QString& id)
{
    const Language language = AppStrings::of(this).language();
    if (id.startsWith(QStringLiteral("vehicle:"))) {
        const QString key = id.mid(8);
        const auto it = m_vehicles.constFind(key);
        if (it == m_vehicles.cend())
            return;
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
        const int index = id.mid(5).toInt();
        if (index < 0 || index >= m_stops.size())
            return;
        const StopMapItem& s = m_stops[index];
        const QString zone = s.sofiaZoneLabel.isEmpty() ? QStringLiteral("EET") : s.sofiaZoneLabel;
        const QString text = texts::stopped.pick(language) + u' ' + s.durationLabel + u'\n' + texts::fromBg.pick(language)
            + QStringLiteral(": ") + bgTimeText(s.startedAt, zone) + u'\n' + texts::toBg.pick(language) + QStringLiteral(": ") + bgTimeText(s.endedAt, zone);
        showPopup(id, text, LatLng{s.lat, s.lng});
    }
}

bool LiveFleetMap::showTrailPopup(const QString& id)
{
    const Language language = AppStrings::of(this).language();
    const int index = id.mid(6).toInt();
    if (index < 0 || index >= m_trailPoints.size())
        return false;
    const TrailPointItem& p = m_trailPoints[index];
    QStringList lines;
    lines << texts::point.pick(language) + u' ' + QString::number(p.index + 1);
    lines << (p.speed > 0 ? texts::moving : texts::stopped).pick(language);
    lines << texts::timeBg.pick(language) + QStringLiteral(": ") + bgTimeText(p.timestamp, p.sofiaZoneLabel);
    lines << texts::speed.pick(language) + QStringLiteral(": ") + number(p.speed, 1) + sharedTexts::kmPerHour.pick(language);
    if (p.direction)
        lines << texts::direction.pick(language) + QStringLiteral(": ") + number(*p.direction, 0) + QStringLiteral("°");
    if (p.cbKmmeter)
        lines << texts::distance.pick(language) + QStringLiteral(": ") + number(*p.cbKmmeter, 1) + sharedTexts::km.pick(language);
    if (p.cbTankLiters)
        lines << texts::fuel.pick(language) + QStringLiteral(": ") + number(*p.cbTankLiters, 1) + QStringLiteral(" L");
    if (p.fuelLevelPercent)
        lines << texts::fuelLevel.pick(language) + QStringLiteral(": ") + number(*p.fuelLevelPercent, 1) + QStringLiteral("%");
    if (p.consumptionLPer100)
        lines << texts::consumption.pick(language) + QStringLiteral(": ") + number(*p.consumptionLPer100, 1) + QStringLiteral(" L/100km");
    if (p.cbOborotiCalc)
        lines << texts::engineRpm.pick(language) + QStringLiteral(": ") + number(*p.cbOborotiCalc, 0);
    const auto flag = [&](const std::optional<bool>& v) { return (v.value_or(false) ? texts::on : texts::off).pick(language); };
    lines << texts::ignition.pick(language) + QStringLiteral(": ") + flag(p.ignition);
    lines << texts::engine.pick(language) + QStringLiteral(": ") + flag(p.engine);
    if (p.address && !p.address->isEmpty())
        lines << texts::address.pick(language) + QStringLiteral(": ") + *p.address;
    showPopup(id, lines.join(u'\n'), LatLng{p.lat, p.lng});
    // The card of a point stands just above it.
    m_popup->setOffsetAbove(8);
    return true;
}

void LiveFleetMap::onMapClicked(GeoPoint at)
{
    const LatLng where{at.lat, at.lng};
    if (m_streetView) {
        const Language language = AppStrings::of(this).language();
        m_streetViewPin = where;
        rebuildMarkers();
        showPopup(QStringLiteral("streetview"),
            streetViewPinText(at, language), where, true);
        return;
    }
    const QPointF screen = m_map->toScreen(at);
    for (const GeofenceMapItem& g : std::as_const(m_geofences)) {
        const QList<LatLng> outline = geofenceOutline(g);
        for (qsizetype i = 0; i < outline.size(); ++i) {
            const QPointF a = m_map->toScreen(geo(outline[i]));
            const QPointF b = m_map->toScreen(geo(outline[(i + 1) % outline.size()]));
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
    if (isMovingItem(item))
        lines << texts::moving.pick(language) + QStringLiteral(" (") + number(item.speed, 1) + sharedTexts::kmPerHour.pick(language) + u')';
    else
        lines << (engineRunning(item) ? texts::idle : texts::stopped).pick(language);
    if (!isMovingItem(item) && m_selectedKey == item.key) {
        if (const StopMapItem* stop = activeStop()) {
            lines << texts::parkedFor.pick(language) + QStringLiteral(": ") + parkedBadge();
            lines << texts::sinceBgTime.pick(language) + QStringLiteral(": ") + bgTimeText(stop->startedAt, stop->sofiaZoneLabel);
        }
    }
    lines << texts::provider.pick(language) + QStringLiteral(": ") + item.provider;
    lines << texts::speed.pick(language) + QStringLiteral(": ") + number(item.speed, 1) + sharedTexts::kmPerHour.pick(language);
    lines << texts::position.pick(language) + QStringLiteral(": ") + number(vehicle.shown.latitude, 4) + QStringLiteral(", ") + number(vehicle.shown.longitude, 4);
    if (item.model && !item.model->isEmpty())
        lines << texts::model.pick(language) + QStringLiteral(": ") + *item.model;
    if (!item.registrationNumber.isEmpty())
        lines << texts::registration.pick(language) + QStringLiteral(": ") + item.registrationNumber;
    return lines.join(u'\n');
}

void LiveFleetMap::onMarkerHovered(const QString& id)
{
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
    m_hoverPopup = true;
}

void LiveFleetMap::scheduleHoverClose()
{
    if (!m_hoverPopup)
        return;
    const bool trailPoint = m_popup->owner().startsWith(QStringLiteral("trail:"));
    m_hoverClose = m_deps.clock->startTimer(std::chrono::milliseconds(trailPoint ? kTrailHoverCloseMs : kHoverCloseMs), [this] {
        if (!m_hoverPopup)
            return;
        if (m_pointerInPopup || m_hoveredMarker == m_popup->owner())
            return scheduleHoverClose();
        closePopup();
    });
}

QList<qreal> LiveFleetMap::plannedRouteDashes(int step)
{
    static const QList<qreal> steps[] = {{0, 4, 3}, {0.5, 4, 2.5}, {1, 4, 2}, {1.5, 4, 1.5}, {2, 4, 1}, {2.5, 4, 0.5},
        {3, 4, 0}, {0, 0.5, 3, 3.5}, {0, 1, 3, 3}, {0, 1.5, 3, 2.5}, {0, 2, 3, 2}, {0, 2.5, 3, 1.5}, {0, 3, 3, 1},
        {0, 3.5, 3, 0.5}};
    constexpr int count = int(std::size(steps));
    return steps[((step % count) + count) % count];
}

void LiveFleetMap::pauseDashes(int ms)
{
    if (!m_plannedAnimated)
        return;
    m_dashPausedUntilMs = std::max(m_dashPausedUntilMs, nowMs() + ms);
}

void LiveFleetMap::scheduleDashStep(int ms)
{
    m_dashTimer = m_deps.clock->startTimer(std::chrono::milliseconds(ms), [this] { onDashStep(); });
}

void LiveFleetMap::onDashStep()
{
    if (!m_plannedAnimated || m_plannedRoute.isEmpty())
        return;
    // Paused, or the camera moves: no step now.
    if (nowMs() < m_dashPausedUntilMs || m_map->isDragging() || m_cameraMove)
        return scheduleDashStep(kDashRetryMs);
    m_dashStep = (m_dashStep + 1) % 14;
    rebuildLines();
    scheduleDashStep(kDashStepMs);
}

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
    placePopup();
}

void LiveFleetMap::showPopup(const QString& owner, const QString& text, LatLng at, bool withStreetViewLink)
{
    m_popup->setAction(withStreetViewLink ? streetViewPinTexts::open.pick(AppStrings::of(this).language()) : QString());
    m_popup->setClosable(false);
    m_popup->setOffsetAbove(26);
    m_hoverPopup = false;
    m_hoverClose.cancel();
    m_popup->open(owner, text, geo(at));
}

void LiveFleetMap::closePopup()
{
    m_hoverPopup = false;
    m_hoverClose.cancel();
    m_popup->close();
}

void LiveFleetMap::placePopup()
{
    // A vehicle's popup rides with its gliding marker.
    if (m_popup->owner().startsWith(QStringLiteral("vehicle:"))) {
        const auto it = m_vehicles.constFind(m_popup->owner().mid(8));
        if (it != m_vehicles.cend())
            m_popup->setAnchor(geo(it->shown));
    }
    m_popup->place();
}

void LiveFleetMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Below the map's own zoom buttons.
    const int right = width() - 32 - 8;
    m_fitButton->move(right, 88);
    m_satelliteButton->move(right, 124);
    m_streetViewButton->move(right, 160);
    for (QWidget* w : {static_cast<QWidget*>(m_fitButton), static_cast<QWidget*>(m_satelliteButton), static_cast<QWidget*>(m_streetViewButton)})
        w->raise();
    if (m_trailNote->isVisibleTo(this))
        showTrailNote(true);
    placePopup();
}

void LiveFleetMap::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        retranslate();
        rebuildMarkers();
        refreshVehiclePopup();
    }
}

void LiveFleetMap::retranslate()
{
    const Language language = AppStrings::of(this).language();
    m_fitButton->setToolTip(texts::fitFleet.pick(language));
    m_satelliteButton->setToolTip(texts::satellite.pick(language));
    m_streetViewButton->setToolTip(streetViewPinTexts::title.pick(language));
    if (m_popup->actionButton()->isVisibleTo(m_popup))
        m_popup->setAction(streetViewPinTexts::open.pick(language));
    const AppTheme& theme = themeOf(this);
    m_fitButton->setIcon(materialIconOf(glyphs::zoomOutMap, theme.scheme.onSurface, 20));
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
    for (QToolButton* button : {m_fitButton, m_satelliteButton, m_streetViewButton})
        button->setStyleSheet(look);
    m_bridge->setLanguageBulgarian(language == Language::bulgarian);
}

} // namespace quorvane

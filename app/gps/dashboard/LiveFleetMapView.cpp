#include "gps/dashboard/LiveFleetMapView.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/TileMapWidget.h"
#include "core/ui/WebMercator.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/folders/GpsVehicleOrdering.h"

#include "core/shell/AppStrings.h"

#include <QEvent>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kVehicleZoom = 14;
constexpr qsizetype kDenseFleet = 150;
constexpr TextPair kFitVehicles{"Show all vehicles", "Покажи всички превозни средства"};

QColor motionColor(const GpsVehicle& vehicle)
{
    switch (gpsVehicleActivityRank(vehicle)) {
    case 0:
        return QColor(0x4C, 0xAF, 0x50);
    case 1:
        return QColor(0xFF, 0x98, 0x00);
    default:
        return QColor(0x75, 0x75, 0x75);
    }
}

} // namespace

MapMarker gpsVehicleMarker(const GpsVehicle& vehicle, bool selected)
{
    MapMarker marker;
    marker.id = gpsVehicleKey(vehicle);
    marker.position = webMercator::GeoPoint{vehicle.position.latitude, vehicle.position.longitude};
    marker.label = vehicle.name;
    marker.tooltip = vehicle.plate.trimmed().isEmpty() ? vehicle.name : vehicle.name + u" · "_s + vehicle.plate.trimmed();
    marker.glyph = materialIcon::localShipping;
    marker.color = motionColor(vehicle);
    marker.size = selected ? 44 : 34;
    marker.glyphSize = selected ? 24 : 18;
    return marker;
}

LiveFleetMapView::LiveFleetMapView(MapTileSource& tiles, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"gpsLiveFleetMap"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_map = new TileMapWidget(tiles, this);
    m_map->setObjectName(u"gpsLiveMap"_s);
    m_map->setCamera(webMercator::GeoPoint{42.7, 25.3}, 7);
    column->addWidget(m_map);
    connect(m_map, &TileMapWidget::markerClicked, this, &LiveFleetMapView::vehicleTapped);
    m_fit = new QToolButton(this);
    m_fit->setObjectName(u"gpsMapFit"_s);
    m_fit->setIcon(materialIconOf(materialIcon::fullscreen, QColor(0x42, 0x42, 0x42), 20));
    m_fit->setFixedSize(36, 36);
    m_fit->setStyleSheet(u"QToolButton { background: white; border: 1px solid #BDBDBD; border-radius: 6px; }"_s);
    m_fit->setToolTip(AppStrings::of(this)(kFitVehicles));
    connect(m_fit, &QToolButton::clicked, this, &LiveFleetMapView::fitToVehicles);
}

void LiveFleetMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Below the map's own zoom buttons at the top right.
    m_fit->move(width() - m_fit->width() - 12, 96);
    m_fit->raise();
}

void LiveFleetMapView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_fit && event->type() == QEvent::LanguageChange)
        m_fit->setToolTip(AppStrings::of(this)(kFitVehicles));
}

void LiveFleetMapView::setVehicles(const QList<GpsVehicle>& vehicles, const std::optional<QString>& selectedKey)
{
    QList<MapMarker> markers;
    markers.reserve(vehicles.size());
    // A large fleet is drawn as small dots without names (the selected one keeps its own); the
    // names would cover each other and cost most of the frame.
    const bool dense = vehicles.size() > kDenseFleet;
    for (const GpsVehicle& vehicle : vehicles) {
        if (!vehicle.position.isValid())
            continue;
        const bool selected = selectedKey && *selectedKey == gpsVehicleKey(vehicle);
        MapMarker marker = gpsVehicleMarker(vehicle, selected);
        if (dense && !selected) {
            marker.label.clear();
            marker.size = 16;
            marker.glyphSize = 10;
        }
        markers.append(std::move(marker));
    }
    const bool first = !m_fitted && !markers.isEmpty();
    m_map->setMarkers(std::move(markers));
    m_map->setSelectedMarkerId(selectedKey.value_or(QString()));
    if (first) {
        m_fitted = true;
        m_map->fitToMarkers(48, 12);
    }
}

void LiveFleetMapView::zoomToVehicle(const QString& key, QPoint offset)
{
    for (const MapMarker& marker : m_map->markers()) {
        if (marker.id != key)
            continue;
        m_map->setCamera(marker.position, std::max(m_map->zoom(), kVehicleZoom));
        if (!offset.isNull()) {
            // The camera moves `offset` right and up of the vehicle (y grows upwards here).
            const QPointF middle = m_map->toScreen(marker.position) + QPointF(offset.x(), -offset.y());
            m_map->setCamera(m_map->toGeo(middle), m_map->zoom());
        }
        return;
    }
}

void LiveFleetMapView::fitToVehicles()
{
    m_map->fitToMarkers(48, 14);
}

} // namespace quorvane

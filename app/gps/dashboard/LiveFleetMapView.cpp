#include "gps/dashboard/LiveFleetMapView.h"

#include "core/ui/TileMapWidget.h"
#include "gps/accounts/GpsVehicleMerge.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

LiveFleetMapView::LiveFleetMapView(LiveFleetMap::Dependencies dependencies, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"gpsLiveFleetMap"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_live = new LiveFleetMap(dependencies, this);
    m_live->map().setObjectName(u"gpsLiveMap"_s);
    if (auto* fit = m_live->findChild<QToolButton*>(u"live-map-fit"_s))
        fit->setObjectName(u"gpsMapFit"_s);
    column->addWidget(m_live);
    connect(&m_live->bridge(), &LiveMapBridge::vehicleSelected, this,
        [this](const GpsVehicle& vehicle) { emit vehicleTapped(gpsVehicleKey(vehicle)); });
}

std::optional<GpsVehicle> LiveFleetMapView::vehicleOf(const std::optional<QString>& key) const
{
    if (!key)
        return std::nullopt;
    for (const GpsVehicle& vehicle : m_configuration.vehicles) {
        if (gpsVehicleKey(vehicle) == *key)
            return vehicle;
    }
    return std::nullopt;
}

void LiveFleetMapView::setVehicles(const QList<GpsVehicle>& vehicles, const std::optional<QString>& selectedKey)
{
    m_configuration.vehicles = vehicles;
    m_configuration.selectedVehicle = vehicleOf(selectedKey);
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::zoomToVehicle(const QString& key, QPoint offset)
{
    const std::optional<GpsVehicle> vehicle = vehicleOf(key);
    if (!vehicle)
        return;
    m_configuration.selectedVehicle = vehicle;
    m_configuration.focusOffset = QPointF(offset);
    ++m_configuration.zoomRequest;
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::fitToVehicles()
{
    m_live->bridge().fitToVehicles();
}

} // namespace quorvane

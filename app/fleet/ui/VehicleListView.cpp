#include "fleet/ui/VehicleListView.h"

#include <QEvent>

namespace quorvane {

VehicleListView::VehicleListView(const QString& objectName, std::function<void(const Truck&)> onOpen, QWidget* parent)
    : QScrollArea(parent), m_onOpen(std::move(onOpen))
{
    setObjectName(objectName);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

void VehicleListView::setVehicles(const QList<Truck>& vehicles)
{
    if (vehicles == m_vehicles)
        return;
    m_vehicles = vehicles;
    vehiclesChanged();
    rebuild();
}

void VehicleListView::rebuild()
{
    // Detached first: lookups from here on see only the new content, and a language change that
    // is still being sent to the old widgets reaches them alive.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    auto* content = new QWidget(viewport());
    build(content);
    setWidget(content);
}

std::function<void()> VehicleListView::opener(const Truck& vehicle) const
{
    return [open = m_onOpen, vehicle] {
        if (open)
            open(vehicle);
    };
}

void VehicleListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QScrollArea::changeEvent(event);
}

} // namespace quorvane

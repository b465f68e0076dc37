#include "gps/live/GpsDashboardSelection.h"

namespace quorvane {

void GpsDashboardSelection::cleared()
{
    m_detailsCollapsed = false;
    m_plannerOpen = false;
}

bool GpsDashboardSelection::tapped(const QString& key)
{
    if (isSelected(key))
        return false;
    m_plannerOpen = false;
    return true;
}

bool GpsDashboardSelection::planRoute()
{
    const bool fromVehicle = !m_plannerOpen || m_detailsCollapsed;
    if (m_detailsCollapsed) {
        m_detailsCollapsed = false;
        m_plannerOpen = true;
    } else {
        m_plannerOpen = !m_plannerOpen;
    }
    return fromVehicle;
}

GpsDashboardSelection::Escape GpsDashboardSelection::escape(bool wide, bool workspaceOpen)
{
    if (!wide)
        return Escape::nothing;
    if (workspaceOpen)
        return Escape::closeWorkspace;
    if (m_plannerOpen) {
        m_plannerOpen = false;
        return Escape::closePlanner;
    }
    return Escape::nothing;
}

} // namespace quorvane

#pragma once

// The GPS dashboard's selection and what hangs on it: the shown vehicle selected, whether the
// selected vehicle's panel is collapsed and whether its route planner is open, and the steps of a
// tap, of "Plan Route" and of Escape. The live controller keeps the selected key; the screen hands
// this the one it shows and carries out the steps.

#include <QString>

#include <optional>

namespace quorvane {

class GpsDashboardSelection {
public:
    // The shown vehicle's key the live state selects (none: nothing selected), after each refresh.
    void follow(std::optional<QString> selectedKey) { m_key = std::move(selectedKey); }
    const std::optional<QString>& key() const { return m_key; }
    bool isSelected(const QString& key) const { return m_key && *m_key == key; }

    // A vehicle tapped in the map, a panel or a list: true when it is to be selected, which closes
    // the planner (its plan starts from the vehicle selected before); false for the selected one,
    // which is only brought into view again.
    bool tapped(const QString& key);
    // The selection cleared: the planner closes and the panel opens again.
    void cleared();

    bool plannerOpen() const { return m_plannerOpen; }
    bool detailsCollapsed() const { return m_detailsCollapsed; }
    void toggleCollapsed() { m_detailsCollapsed = !m_detailsCollapsed; }
    void openPlanner() { m_plannerOpen = true; }
    void closePlanner() { m_plannerOpen = false; }
    // "Plan Route" of the selected vehicle's docked panel: true when the plan starts again from the
    // vehicle (the planner was closed or the panel collapsed). A collapsed panel opens with the
    // planner; an open one shows or hides the planner.
    bool planRoute();

    enum class Escape { closeWorkspace, closePlanner, nothing };
    // Escape in the wide layout: the open geofence workspace first, then the open planner (closed
    // here); nothing else, and nothing in the narrower layouts.
    Escape escape(bool wide, bool workspaceOpen);

private:
    std::optional<QString> m_key;
    bool m_plannerOpen = false;
    bool m_detailsCollapsed = false;
};

} // namespace quorvane

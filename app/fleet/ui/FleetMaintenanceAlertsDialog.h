#pragma once

class QToolButton;
class QWidget;

namespace quorvane {

class AppRouter;
class ProviderContainer;

// The fleet maintenance alerts card as the wide screen's dialog (440 px wide, three quarters of
// the window high) or, with `compact`, as the narrow screen's full-window page. Choosing a truck
// closes it and opens the truck's page: on its maintenance history from the dialog, on its first
// section from the page.
void openFleetMaintenanceAlerts(QWidget* context, ProviderContainer& account, AppRouter* router, bool compact);

// The narrow screen's alerts button, with a badge of the trucks that need attention.
QToolButton* newFleetAlertsButton(QWidget* parent);
void setFleetAlertsBadge(QToolButton* button, int count);

} // namespace quorvane

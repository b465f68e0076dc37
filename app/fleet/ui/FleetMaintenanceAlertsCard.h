#pragma once

#include <QFrame>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QToolButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
struct Truck;

// The fleet's maintenance at a glance: totals by urgency and a tinted card per truck with
// something upcoming, due or overdue, its three most urgent items first. A tapped truck goes to
// `onTruckSelected`; Refresh and Retry read the service-due rows again. It keeps no state of
// its own and redraws whenever the rows change.
class FleetMaintenanceAlertsCard : public QFrame {
    Q_OBJECT
public:
    FleetMaintenanceAlertsCard(ProviderContainer& account, std::function<void(const Truck&)> onTruckSelected,
        QWidget* parent = nullptr);
    ~FleetMaintenanceAlertsCard() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void reload();

    ProviderContainer& m_account;
    std::function<void(const Truck&)> m_onTruckSelected;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QLabel* m_headIcon = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_refresh = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_rebuildPending = false;
};

} // namespace quorvane

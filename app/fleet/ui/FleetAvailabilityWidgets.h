#pragma once

#include <QFrame>
#include <QString>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace quorvane {

class AppRouter;
struct FleetOperationsSnapshot;
class ProviderContainer;
class ProviderSubscription;

// A truck's availability, reason, expected return, downtime, last inspection, open defects and
// repair jobs, from the operations snapshot. The operations that change them are not offered yet.
class TruckAvailabilityPanel : public QFrame {
    Q_OBJECT
public:
    TruckAvailabilityPanel(ProviderContainer* account, QString truckId, QWidget* parent = nullptr);
    ~TruckAvailabilityPanel() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer* m_account;
    QString m_truckId;
    std::shared_ptr<const FleetOperationsSnapshot> m_lastSnapshot;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QVBoxLayout* m_lines;
};

// The fleet's trucks by availability, open defects, repair jobs and missing inspections, and the
// items that need attention, each opening its truck.
class FleetAvailabilitySummary : public QFrame {
    Q_OBJECT
public:
    FleetAvailabilitySummary(ProviderContainer* account, AppRouter* router, QWidget* parent = nullptr);
    ~FleetAvailabilitySummary() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer* m_account;
    AppRouter* m_router;
    std::shared_ptr<const FleetOperationsSnapshot> m_lastSnapshot;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QVBoxLayout* m_lines;
};

} // namespace quorvane

#pragma once

// The fleet's availability summary and the view shown when the trucks could not be read.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetOperations.h"
#endif

#include <QFrame>
#include <QWidget>
#include <QString>
#include <qcoro/qcorotask.h>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
struct FleetOperationsSnapshot;
class ProviderContainer;
class ProviderSubscription;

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

// What the compact fleet screen shows when the vehicles cannot be read: the failure and a retry
// that reads them again.
class TrucksLoadErrorView : public QWidget {
    Q_OBJECT
public:
    TrucksLoadErrorView(ProviderContainer* account, QWidget* parent = nullptr);
    void setError(const QString& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
};

} // namespace quorvane

#pragma once

// The driver panel of a work order: the newest driver assignment's sync, route acknowledgement and
// stop states as the server keeps them, with unlocking a locked stop, its arrival area and the
// phone numbers given to the driver.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "people/data/WorkOrderDriverStatus.h"
#endif

#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

class WorkOrderDriverPanel : public QWidget {
    Q_OBJECT
public:
    WorkOrderDriverPanel(PageContext context, QString tripId, QWidget* parent = nullptr);
    ~WorkOrderDriverPanel() override;

    QCoro::Task<void> unlockDriverStop(DriverAssignmentStatus assignment, DriverStopConfirmation stop);
    QCoro::Task<void> setDriverStopArrivalRadius(DriverAssignmentStatus assignment, DriverStopConfirmation stop);
    QCoro::Task<void> loadDriverContacts(DriverAssignmentStatus assignment);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QWidget* statusBox(const DriverAssignmentStatus& assignment, QWidget* parent);
    void refreshStatus();
    void showFailure();
    // Runs a driver-status action: the status reloads after it, a failure is reported.
    QCoro::Task<void> applyThenRefresh(QCoro::Task<void> call);

    PageContext m_context;
    QString m_tripId;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QVBoxLayout* m_layout;
    bool m_rebuildPending = false;
};

} // namespace quorvane

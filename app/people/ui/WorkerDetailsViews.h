#pragma once

// One worker shown two ways: the right-hand panel of the wide workers layout and the bottom sheet
// of the narrower ones.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class DetailInfoRow;
class PrimaryAssignmentButton;
class ProviderSubscription;

class WorkerDetailsPanel : public QWidget {
    Q_OBJECT
public:
    WorkerDetailsPanel(PageContext context, Worker worker, std::function<void()> onEdit,
        std::function<void()> onDelete, QWidget* parent = nullptr);
    ~WorkerDetailsPanel() override;
    const Worker& worker() const { return m_worker; }

private:
    void startTruckLookup();
    void showTruck(const std::optional<Truck>& truck);

    PageContext m_context;
    Worker m_worker;
    QWidget* m_truckSlot = nullptr;
    QVBoxLayout* m_truckLayout = nullptr;
};

// The sheet's body; its Edit and Delete end the sheet with "edit" or "delete" and the opener runs
// them afterwards.
class WorkerDetailsSheet : public QWidget {
    Q_OBJECT
public:
    WorkerDetailsSheet(PageContext context, Worker worker, QWidget* parent = nullptr);
    ~WorkerDetailsSheet() override;
    // The opening copy, or the same worker from the live list once it has one.
    Worker currentWorker() const;

private:
    void followList();

    PageContext m_context;
    Worker m_opening;
    PrimaryAssignmentButton* m_assignment;
    DetailInfoRow* m_truckRow;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// Shows the sheet over the window of `context` and, when it ended with Edit or Delete, runs that
// for the opening copy of the worker.
QCoro::Task<void> openWorkerDetailsSheet(QWidget* context, PageContext people, Worker worker);

} // namespace quorvane

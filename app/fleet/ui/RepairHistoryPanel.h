#pragma once

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "fleet/logic/RepairHistory.h"
#endif

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// "Repair history": the vehicle's closed repair jobs, 30 at a time, in a section that reads them
// only once it is opened and again after every fleet operation (while closed, at the next
// opening). A reload started by an operation wins over a page still on its way.
class RepairHistoryPanel : public QWidget {
    Q_OBJECT
public:
    RepairHistoryPanel(ProviderContainer& account, QString truckId, QWidget* parent = nullptr);
    ~RepairHistoryPanel() override;

    void setExpanded(bool expanded);
    QCoro::Task<void> load(bool fromStart = false);
    const QList<FleetRepairJob>& items() const { return m_items; }
    bool isLoading() const { return m_loading; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void operationsChanged();
    void refresh();

    ProviderContainer& m_account;
    QString m_truckId;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QList<FleetRepairJob> m_items;
    std::optional<RepairHistoryCursor> m_next;
    bool m_expanded = false;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_failed = false;
    quint64 m_generation = 0;
    QToolButton* m_header = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_more = nullptr;
};

} // namespace quorvane

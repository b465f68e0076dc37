#pragma once

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "fleet/logic/FleetVehicleRows.h"
#endif

#include <QFrame>

#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class MaterialIconLabel;
class ProviderContainer;
class ProviderSubscription;

// "Linked GPS vehicle" of a truck's page: where the link comes from (a saved link, a suggestion
// by plate, or none), the GPS vehicle's plate or the no-link message, its provider and account,
// and the ways on: open it in the GPS dashboard, confirm a suggestion, link another GPS vehicle or
// clear the saved link, through the GPS area's link actions (none offered: no action buttons).
// Without live GPS vehicles linking stops with a message. The wide and narrow variants differ in
// the provider line's separator and in how a failure reads.
class TruckGpsLinkPanel : public QFrame {
    Q_OBJECT
public:
    TruckGpsLinkPanel(ProviderContainer* account, AppRouter* router, bool mobile, QWidget* parent = nullptr);
    ~TruckGpsLinkPanel() override;

    // `row` may be null: the truck is then unassigned.
    void setRow(const FleetVehicleRow* row);
    // The assign step: the picker over the live GPS vehicles, then the save step with the choice;
    // without live vehicles only the message why nothing can be linked.
    QCoro::Task<void> assign();
    // Saves the link to `vehicle` (the confirm step, or the picker's choice).
    QCoro::Task<void> save(GpsVehicle vehicle);
    QCoro::Task<void> clear();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void failed(const std::exception& error);

    ProviderContainer* m_account;
    AppRouter* m_router;
    bool m_mobile;
    std::optional<FleetVehicleRow> m_row;
    QLabel* m_title = nullptr;
    MaterialIconLabel* m_mark = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_value = nullptr;
    QVBoxLayout* m_details = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_clear = nullptr;
    std::unique_ptr<ProviderSubscription> m_actions;
};

} // namespace quorvane

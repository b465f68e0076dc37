#pragma once

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "fleet/logic/FleetVehicleRows.h"
#endif

#include <QFrame>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class ProviderContainer;

// "Linked GPS vehicle" of a truck's page: where the link comes from (a saved link, a suggestion
// by plate, or none), the GPS vehicle's plate or the no-link message, its provider and account,
// and the ways on: open it in the GPS dashboard, confirm a suggestion, link another GPS vehicle
// (picked among the live ones) or clear the saved link, through the GPS area's link actions.
// Without live GPS vehicles linking stops with a message. The wide and narrow variants differ in
// the provider line's separator and the wording of failures only.
class TruckGpsLinkPanel : public QFrame {
    Q_OBJECT
public:
    TruckGpsLinkPanel(AppRouter* router, bool mobile, QWidget* parent = nullptr);

    // The account whose GPS link actions the panel runs; none: no live vehicles to link.
    void setAccount(ProviderContainer* account) { m_account = account; }
    // `row` may be null: the truck is then unassigned.
    void setRow(const FleetVehicleRow* row);
    // The assign step: the picker over the live vehicles, then the save of the chosen one; without
    // live vehicles it shows why nothing can be linked.
    void assign();
    // The confirm step: saves the suggested vehicle as the truck's link.
    void confirm();
    // The clear step: switches the saved link off.
    void clear();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void save(GpsVehicle vehicle);
    // Runs a save or clear; its failure or `success` as the snack bar.
    void runStep(QString operation, std::function<QCoro::Task<void>()> step, QString success);

    AppRouter* m_router;
    ProviderContainer* m_account = nullptr;
    bool m_mobile;
    std::optional<FleetVehicleRow> m_row;
    QLabel* m_title = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_value = nullptr;
    QVBoxLayout* m_details = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace quorvane

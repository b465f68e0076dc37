#pragma once

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "fleet/logic/FleetVehicleRows.h"
#endif

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppRouter;

// "Linked GPS vehicle" of a truck's page: where the link comes from (a saved link, a suggestion
// by plate, or none), the GPS vehicle's plate or the no-link message, its provider and account,
// and the ways on: open it in the GPS dashboard, or link a GPS vehicle. Without live GPS vehicles
// linking stops with a message. The wide and narrow variants differ in the provider line's
// separator only.
class TruckGpsLinkPanel : public QFrame {
    Q_OBJECT
public:
    TruckGpsLinkPanel(AppRouter* router, bool mobile, QWidget* parent = nullptr);

    // `row` may be null: the truck is then unassigned.
    void setRow(const FleetVehicleRow* row);
    // The assign step: no live GPS vehicles are known, so it shows why nothing can be linked.
    void assign();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    AppRouter* m_router;
    bool m_mobile;
    std::optional<FleetVehicleRow> m_row;
    QLabel* m_title = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_value = nullptr;
    QVBoxLayout* m_details = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_assign = nullptr;
};

} // namespace quorvane

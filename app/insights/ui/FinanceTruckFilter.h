#pragma once

// The truck filter of the Finance tab: the chip in its header and the "Select Trucks" picker.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QDialog>
#include <QPushButton>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvane {

// An outlined button with a truck icon and the chip's text; in the primary colour while a truck
// id is stored (also one the fleet no longer has).
class DashboardTruckChip : public QPushButton {
    Q_OBJECT
public:
    explicit DashboardTruckChip(QWidget* parent = nullptr);
    void setChoice(const std::optional<QString>& truckId, const QList<Truck>& fleet);
};

// "Select Trucks": a search field, "All Trucks" and the trucks that match; done with Accepted
// once one is tapped.
class DashboardTruckPickerDialog : public QDialog {
    Q_OBJECT
public:
    DashboardTruckPickerDialog(QList<Truck> trucks, std::optional<QString> selected, QWidget* parent = nullptr);
    // The empty text for every truck, else the tapped truck's id; none while nothing was tapped.
    std::optional<QString> choice() const { return m_choice; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void setTexts();
    void fill();

    QList<Truck> m_trucks;
    std::optional<QString> m_selected;
    std::optional<QString> m_choice;
    QLabel* m_title;
    QPushButton* m_cancel;
    QLineEdit* m_search;
    QVBoxLayout* m_list;
    QWidget* m_listHost;
};

// Opens the picker over `context`: the empty text, a truck id, or none when it was dismissed.
QCoro::Task<std::optional<QString>> pickDashboardTruck(QWidget* context, QList<Truck> trucks,
    std::optional<QString> selected);

} // namespace quorvane

#pragma once

// Pickers of the shared business entities: the truck multi-picker and the saved-address row.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QFrame>
#include <QSet>

#include <optional>

#include <qcoro/qcorotask.h>

class QToolButton;

namespace quorvane {

// The trucks the picker shows for `search`: all when empty, else those whose plate, make or
// model, lower-cased, contains the lower-cased (untrimmed) search text, in the given order.
QList<Truck> visibleTrucks(const QList<Truck>& trucks, const QString& search);

// "Select Trucks": a search, Select All / Clear Selection and a checked list. Apply gives the
// selection (possibly empty; a selected truck missing from the list stays selected), Cancel none.
QCoro::Task<std::optional<QSet<QString>>> showTruckMultiPickerDialog(QWidget* context, QList<Truck> trucks,
                                                                     QSet<QString> selected);

// One row of the address book: name, address, use count, and Edit / Delete while hovered or
// selected.
class SavedAddressRow : public QFrame {
    Q_OBJECT
public:
    SavedAddressRow(const Address& address, bool selected, QWidget* parent = nullptr);
    bool actionsVisible() const;

signals:
    void tapped();
    void editRequested();
    void deleteRequested();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The buttons' tooltips follow a language switch.
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    bool m_selected;
    bool m_hovered = false;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};

} // namespace quorvane

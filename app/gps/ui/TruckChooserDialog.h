#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/TextPair.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvane {

namespace truckChooserTexts {
// The chooser's title, also the button that opens it.
inline constexpr TextPair chooseTruck{"Choose truck", "Избери камион"};
} // namespace truckChooserTexts

// "Choose truck": the trucks whose plate, make and model (joined by blanks) contain the query.
class TruckChooserDialog : public QDialog {
    Q_OBJECT
public:
    TruckChooserDialog(QList<Truck> trucks, QString initialQuery, QWidget* parent = nullptr);
    const std::optional<Truck>& chosen() const { return m_chosen; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refill();

    QList<Truck> m_trucks;
    std::optional<Truck> m_chosen;
    QLineEdit* m_search = nullptr;
    QAction* m_searchIcon = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_cancel = nullptr;
};

QCoro::Task<std::optional<Truck>> showTruckChooser(QWidget* context, QList<Truck> trucks, QString initialQuery);

} // namespace quorvane

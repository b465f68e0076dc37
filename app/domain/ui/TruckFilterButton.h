#pragma once

// The truck filter of a filters panel: how many trucks it holds, and the truck picker on a tap.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#endif

#include "domain/ui/ThemedPushButton.h"

#include <QSet>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// "All Trucks" for none, "1 Truck" for one, else the number and " Trucks" (in Bulgarian "Всички
// камиони", "1 камион", " камиона").
QString truckFilterLabel(qsizetype count, Language language);

// A truck icon and the label; in the primary colour (label semi-bold) while trucks are selected.
// A tap opens the truck picker on the company's trucks; an applied choice becomes the button's
// selection and goes to `changed`, a cancelled picker changes nothing.
class TruckFilterButton : public ThemedPushButton {
    Q_OBJECT
public:
    using Changed = std::function<void(QSet<QString>)>;
    TruckFilterButton(QList<Truck> trucks, QSet<QString> selected, Changed changed, QWidget* parent = nullptr);

    const QSet<QString>& selected() const { return m_selected; }

protected:
    void refresh() override;

private:
    QCoro::Task<> pick();

    QList<Truck> m_trucks;
    QSet<QString> m_selected;
    Changed m_changed;
};

} // namespace quorvane

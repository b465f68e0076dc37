#pragma once

// A grid of vehicle types to choose one from, the base of the truck's and the trailer's choosers.

#include "fleet/ui/FlowGrid.h"

#include <QList>
#include <QString>

namespace quorvane {

struct VehicleTypeChoice;

// What both choosers share: the cards of `choices` in one row of as many columns, 10 px apart, each
// 1.4 times as wide as it is high. The cards stay for the chooser's life; a new selection, theme or
// language restyles them.
class VehicleTypeChooser : public FlowGrid {
    Q_OBJECT
public:
    // The selected profile identifier; one the chooser does not offer selects no card.
    void setSelected(const QString& profile);
    const QString& selected() const { return m_selected; }

signals:
    // A card was tapped, also the selected one.
    void profileChosen(const QString& profile);

protected:
    VehicleTypeChooser(const QString& objectName, const QList<VehicleTypeChoice>& choices, QWidget* parent);
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString m_selected;
};

} // namespace quorvane

#pragma once

// What the TruckFactCards files share: their texts and small helpers; the truck page's other cards
// take their head from here too.

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/VehicleSummaryTexts.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/FlowGrid.h"
#include "fleet/ui/TruckFactCards.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace quorvane {

namespace truckFactCardsParts {

inline constexpr TextPair kSpecifications{"Vehicle specifications", "Характеристики на автомобила"};
inline constexpr TextPair kNotConfigured{"No Full Service schedule configured", "Няма настроен график за пълно обслужване"};
inline constexpr TextPair kOdometerTarget{"Odometer target", "Километраж за обслужване"};
inline constexpr TextPair kDueDate{"Service due date", "Дата за обслужване"};
inline constexpr int kAcross = 16;
inline constexpr int kDown = 24;

inline QLabel* mutedLabel(const QString& objectName, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// The head row of a truck page's card: its icon (22 px) in `colour`, then its title, named
// `titleName`, which takes the room left. The card adds the row where it goes.
// The card re-colours `mark` when it refreshes: the card is made before it joins the window, in
// the light theme, and is told of the window's theme as of its language.
struct CardHead {
    QHBoxLayout* row = nullptr;
    MaterialIconLabel* mark = nullptr;
    QLabel* title = nullptr;
};

inline CardHead cardHead(QWidget* card, char16_t icon, const QColor& colour, const QString& titleName)
{
    CardHead head;
    head.row = new QHBoxLayout;
    head.row->setSpacing(10);
    head.mark = new MaterialIconLabel(icon, 22, card);
    head.mark->setColor(colour);
    head.row->addWidget(head.mark);
    head.title = plainTextLabel(card);
    head.title->setObjectName(titleName);
    head.row->addWidget(head.title, 1);
    return head;
}

} // namespace truckFactCardsParts

} // namespace quorvane

#pragma once

// What the TruckFactCards files share: their texts and small helpers.

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/VehicleSummaryTexts.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/FlowGrid.h"
#include "fleet/ui/TruckFactCards.h"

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

} // namespace truckFactCardsParts

} // namespace quorvane

/*
 * Gives the route option widgets one set of includes, two width limits and a font helper, in a
 * namespace of their own.
 */
#pragma once

// What the RouteOptionWidgets files share: their texts and small helpers.

#include "core/enums/EnumSupport.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/RadioOptionCard.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/RoutingCountries.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/planning/RouteLegs.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/ui/RouteOptionWidgets.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QScrollBar>

namespace quorvane {

namespace routeOptionWidgetsParts {

using namespace Qt::Literals::StringLiterals;

// In pixels: from 380 on, the four mode cards stand in two rows of two; at 379 they form one
// column.
inline constexpr int kTwoByTwoWidth = 380;
inline constexpr int kTwoColumnListWidth = 620;

// Works on a copy, so the caller's font keeps its weight.
inline QFont semiBold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace routeOptionWidgetsParts

} // namespace quorvane

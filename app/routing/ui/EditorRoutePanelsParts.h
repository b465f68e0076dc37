/*
 * Gathers the includes and the bilingual texts that the route panel sources have in common. Each
 * text is an English and Bulgarian pair, resolved through AppStrings when it is shown, so the
 * constants themselves hold no language choice.
 */
#pragma once

// What the EditorRoutePanels files share: their texts and small helpers.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/planning/EditorRouteMap.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/TruckAccess.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/ui/RouteStatusPanelView.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

namespace quorvane {

namespace editorRoutePanelTexts {
inline constexpr TextPair provider{"Routing provider", "Доставчик на маршрути"};
inline constexpr TextPair change{"Change in company settings", "Промяна в настройките на компанията"};
inline constexpr TextPair accessTitle{"Truck access details", "Подробности за достъпа на камиона"};
// Both languages carry the same limit: the figures end where the calculated truck route ends, and
// nothing is promised about the stretch to the address. A change to one wording needs the same
// change in the other.
inline constexpr TextPair accessNote{"Distance, travel time and tolls cover the calculated truck route only. No drivable connection to the requested address is assumed.",
    "Разстоянието, времето и тол таксите обхващат само изчисления маршрут за камион. Не се приема, че има проходима връзка до заявения адрес."};
// Shown by PassThroughPlacesSection::addPlace when the rows no longer match those the place was
// picked on.
inline constexpr TextPair stopsChanged{"The stops changed. Choose the pass-through place again.",
    "Спирките са променени. Изберете мястото за преминаване отново."};
} // namespace editorRoutePanelTexts

} // namespace quorvane

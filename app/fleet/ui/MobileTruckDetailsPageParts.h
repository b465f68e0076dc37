/*
 * Holds the texts shared by the narrow truck page's sources and the action that leaves such a
 * page.
 */
#pragma once

// What the MobileTruckDetailsPage files share: their texts and small helpers.

#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetReload.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/FleetPageAccount.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/MobileTruckDetailsPage.h"
#include "fleet/ui/NextFullServiceCard.h"
#include "fleet/ui/RepairHistoryPanel.h"
#include "fleet/ui/TruckDetailsSectionView.h"
#include "fleet/ui/TruckDocumentsTab.h"
#include "fleet/ui/TruckFactCards.h"
#include "fleet/ui/TruckGpsLinkPanel.h"
#include "fleet/ui/inspector/VehicleSystemsPanel.h"
#include "fleet/ui/maintenance/MaintenanceActions.h"
#include "fleet/ui/maintenance/MaintenanceHistoryPanel.h"
#include "fleet/ui/maintenance/MaintenanceStatusPanels.h"

#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>

namespace quorvane {

namespace mobileTruckDetailsPageParts {

// Each pair is English first, then Bulgarian. The constants are inline, so several sources can
// include this header and still share one definition.
inline constexpr TextPair kTruckDetailsTitle{"Truck Details", "Детайли за камион"};
inline constexpr TextPair kMobileActions{"Actions", "Действия"};
inline constexpr TextPair kMobileRecordDetail{"Record maintenance service", "Запис на сервизно обслужване"};

// Makes a callback for a scaffold's onBack. It captures the router in a QPointer, which turns null
// when the router is destroyed, so a late call returns without touching it.
inline std::function<void()> closer(AppRouter* router)
{
    return [router = QPointer<AppRouter>(router)] {
        if (!router)
            return;
        // Goes back to the previous page if there is one. A page with nothing beneath it, for
        // instance one opened directly by its route, leads to the fleet list instead, so the back
        // action still has somewhere to go.
        if (router->canPop())
            router->pop();
        else
            router->go(QStringLiteral("/transport/fleet"));
    };
}

} // namespace mobileTruckDetailsPageParts

} // namespace quorvane

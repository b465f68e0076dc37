#pragma once

// What the work-order screens show of other areas: each owning area's module fills its part
// (AppModules::extend); a part left empty leaves that piece out.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/PageContext.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

struct WorkOrdersExtensions {
    // The typical loading time at a placed loading stop, told while the GPS history is checked
    // and when it has no completed visits yet; empty: the stop cards show no loading hint.
    std::function<QWidget*(ProviderContainer& account, const QString& address, double lat, double lng, QWidget* parent)>
        loadingVisitBadge;
    // The dispatch board's header buttons of the drivers that need attention and of the drivers'
    // last locations; empty: the header leaves them out.
    std::function<QWidget*(const PageContext& context, QWidget* parent)> driverAttentionButton;
    std::function<QWidget*(const PageContext& context, QWidget* parent)> driverLocationsButton;
    // Some leg of the editor's route waits for a recalculation after its shaping changed, so the
    // editor must not save yet; empty: no leg ever waits.
    std::function<bool(ProviderContainer& account)> routeLegBusy;
    // The route settings stored with a work order: dropped before the editor loads one, restored
    // once it has (the restore reports its own failure), stored after a save (throws when they
    // could not be), and what a save must wait for; empty: none are kept.
    struct RouteSettingsStatus {
        bool restoreFailed = false;
        bool restoring = false;
        bool legBusy = false;
    };
    std::function<void(ProviderContainer& account)> resetRouteLegs;
    std::function<QCoro::Task<void>(ProviderContainer& account, Trip trip)> restoreSavedPlan;
    std::function<QCoro::Task<void>(ProviderContainer& account, Trip saved)> saveRouteSettings;
    std::function<RouteSettingsStatus(ProviderContainer& account)> routeSettingsStatus;
    // Sends the stored route of the saved work order to its driver's app; false when it cannot,
    // with the reason's text in the language given (none when it did not say).
    std::function<QCoro::Task<bool>(ProviderContainer& account, QString notice, QString tripId, QString workerId)>
        publishDriverRoute;
    std::function<std::optional<QString>(ProviderContainer& account, Language language)> routePublishErrorText;
    // The driver app's status of one work order and the scans its driver sent, in the work
    // order's detail; empty: the detail leaves them out.
    std::function<QWidget*(const PageContext& context, const QString& tripId, QWidget* parent)> workOrderDriverPanel;
    std::function<QWidget*(const PageContext& context, const QString& tripId, QWidget* parent)> workOrderDriverDocumentsReview;
    // Opens the invoice editor for a new outgoing invoice of the work order; empty: the editor
    // says the invoice editor is not available.
    std::function<void(const PageContext& context, const Trip& workOrder)> openInvoiceEditor;
    // The transport hub's traffic-ban outlook (its "View All" opens the traffic-ban page, a
    // warning opens the work order); empty: the hub leaves it out.
    std::function<QWidget*(const PageContext& context, QWidget* parent)> transportHubTrafficBans;
    // The hub's stand-in for a card whose list could not be loaded, with its retry; empty: the
    // hub shows the card itself.
    std::function<QWidget*(std::function<void()> retry, QWidget* parent)> hubLoadErrorCard;
    // What the hub's refresh reloads of other areas besides the work orders: the finance views
    // and the traffic-ban calendar with its warnings; empty: nothing of that area.
    std::function<void(ProviderContainer& account)> invalidateFinanceViews;
    std::function<void(ProviderContainer& account)> invalidateTrafficBans;
};

extern const Provider<WorkOrdersExtensions> workOrdersExtensionsProvider;

} // namespace quorvane

#include "routing/RoutingModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/AppStrings.h"
#include "routing/clients/CompanyRoutingClient.h"
#include "routing/planning/DriverRoutePublishing.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "routing/planning/RouteErrorTexts.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/StopTimeZoneLookup.h"
#include "work_orders/api/RouteDraft.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrdersExtensions.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvane {

void registerRoutingModule(AppModules& modules)
{
    modules.overrideApp(routeDraftProvider.overrideWith([](Ref& ref) {
        std::unique_ptr<RouteDraftController> draft = makeRouteDraftController(ref);
        CompanyRoutingClient* routing = &ref.watch(companyRoutingClientProvider);
        EditorRouteCalculationHooks hooks;
        hooks.calculateLeg = [routing](TruckVehicleProfile profile, LatLng from, LatLng to, std::optional<Instant> departure) {
            return routing->calculateLeg(std::move(profile), from, to, departure);
        };
        hooks.estimateTolls = [routing](RouteResult route, Instant departure, TruckVehicleProfile profile) {
            return routing->estimateTolls(std::move(route), departure, std::move(profile));
        };
        // Read at each run, so that a truck picked after the draft was made is the one routed.
        ProviderContainer* account = &ref.container();
        hooks.vehicleProfile = [account] { return account->read(editorVehicleProfileProvider); };
        hooks.setPricingTotalKilometers = [account](double kilometres) {
            EditorPricingNotifier(*account).setPricingTotalKilometers(kilometres);
        };
        auto calculation = std::make_shared<EditorRouteCalculation>(*draft, ref.clock(), std::move(hooks));
        calculation->install();
        StopTimeZoneService* zones = &ref.watch(stopTimeZoneServiceProvider);
        auto lookup = std::make_shared<StopTimeZoneLookup>(*draft, [zones](QList<StopTimeZoneRequest> stops) {
            return zones->resolve(std::move(stops));
        });
        RouteDraftHooks filled = draft->hooks();
        filled.resolveTimeZones = [weak = std::weak_ptr<StopTimeZoneLookup>(lookup)](QList<int> rows) {
            if (const auto l = weak.lock())
                l->start(std::move(rows));
        };
        draft->setHooks(std::move(filled));
        draft->attach(std::make_shared<std::pair<std::shared_ptr<EditorRouteCalculation>, std::shared_ptr<StopTimeZoneLookup>>>(
            calculation, lookup));
        return draft;
    }));
    modules.extend(workOrdersExtensionsProvider, [](WorkOrdersExtensions& extensions) {
        extensions.routeLegBusy = [](ProviderContainer& account) { return hasBusyRouteLeg(account.read(routeLegsProvider).state()); };
        extensions.resetRouteLegs = [](ProviderContainer& account) { account.read(routeLegsProvider).reset(); };
        extensions.restoreSavedPlan = [](ProviderContainer& account, Trip trip) {
            return account.read(routeLegsProvider).restoreSavedPlan(std::move(trip));
        };
        // Only a controller the editor already made has choices to store.
        extensions.saveRouteSettings = [](ProviderContainer& account, Trip saved) -> QCoro::Task<void> {
            if (!account.exists(routeLegsProvider))
                co_return;
            co_await account.read(routeLegsProvider).persistRoutePlan(std::move(saved));
        };
        extensions.publishDriverRoute = [](ProviderContainer& account, QString notice, QString tripId, QString workerId) {
            return account.read(routeLegsProvider).publishDriverRoute(std::move(notice), std::move(tripId), std::move(workerId));
        };
        extensions.routePublishErrorText = [](ProviderContainer& account, Language language) -> std::optional<QString> {
            if (!account.exists(routeLegsProvider))
                return std::nullopt;
            const std::optional<QString>& code = account.read(routeLegsProvider).state().errorCode;
            if (!code)
                return std::nullopt;
            return routeErrorMessage(AppStrings::forLanguage(language), *code);
        };
        extensions.driverRouteStatus = [](ProviderContainer& account, const std::optional<QString>& driverId, const QList<Goods>& goods) {
            const RouteLegsController& legs = account.read(routeLegsProvider);
            const RouteLegsState& state = legs.state();
            WorkOrdersExtensions::DriverRouteStatus status;
            status.legCount = static_cast<int>(state.legs.size());
            status.legsBusy = state.loading || hasBusyRouteLeg(state)
                || std::any_of(state.legs.cbegin(), state.legs.cend(), [](const RouteLegOptions& leg) { return leg.busy || !leg.complete; });
            status.publishing = state.publishing;
            status.restoring = legs.isRestoring();
            status.restoreFailed = legs.restoreFailed();
            status.unpublished = isDriverRouteUnpublished(legs, account.read(routeDraftProvider).rows(), goods, driverId);
            return status;
        };
        extensions.watchDriverRoute = [](ProviderContainer& account, std::function<void()> changed) -> std::shared_ptr<void> {
            RouteLegsController& legs = account.read(routeLegsProvider);
            RouteDraftController& draft = account.read(routeDraftProvider);
            auto keep = std::make_shared<std::vector<std::unique_ptr<ProviderSubscription>>>();
            keep->push_back(account.listen(routeLegsProvider, [] {}));
            keep->push_back(account.listen(routeDraftProvider, [] {}));
            const int legsId = legs.addListener(changed);
            const int draftId = draft.addListener(changed);
            return std::shared_ptr<void>(nullptr, [&legs, &draft, legsId, draftId, keep](void*) {
                legs.removeListener(legsId);
                draft.removeListener(draftId);
            });
        };
        extensions.retrySavedPlanRestore = [](ProviderContainer& account) {
            return retrySavedPlanRestore(account.read(routeLegsProvider));
        };
        extensions.routeSettingsStatus = [](ProviderContainer& account) {
            if (!account.exists(routeLegsProvider))
                return WorkOrdersExtensions::RouteSettingsStatus{};
            const RouteLegsController& legs = account.read(routeLegsProvider);
            return WorkOrdersExtensions::RouteSettingsStatus{legs.restoreFailed(), legs.isRestoring(), hasBusyRouteLeg(legs.state())};
        };
    });
}

} // namespace quorvane

#include "routing/RoutingModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/AppStrings.h"
#include "routing/clients/CompanyRoutingClient.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "routing/planning/DriverOrderSendCoordinator.h"
#include "routing/planning/RouteErrorTexts.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/StopTimeZoneLookup.h"
#include "work_orders/api/RouteDraft.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrdersExtensions.h"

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
        extensions.sendWorkOrderToDriverApp = [](ProviderContainer& account, QString tripId,
                                                   Language language) -> QCoro::Task<std::optional<QString>> {
            const AppStrings& strings = AppStrings::forLanguage(language);
            const QString summary = strings(TextPair{"Work order updated by dispatch", "Диспечерът обнови заявката"});
            std::optional<QString> failure;
            try {
                QCoro::Task<QString> sending = account.read(driverOrderSendCoordinatorProvider).sendOnce(tripId, summary);
                co_await std::move(sending);
            } catch (const StateError& error) {
                // A code the route texts do not know reads as it is.
                failure = routeErrorMessage(strings, error.message());
            } catch (...) {
                failure = strings(TextPair{"Failed to send to driver: ", "Грешка при изпращане към шофьора: "})
                    + failureText(std::current_exception());
            }
            co_return failure;
        };
        extensions.routePublishErrorText = [](ProviderContainer& account, Language language) -> std::optional<QString> {
            if (!account.exists(routeLegsProvider))
                return std::nullopt;
            const std::optional<QString>& code = account.read(routeLegsProvider).state().errorCode;
            if (!code)
                return std::nullopt;
            return routeErrorMessage(AppStrings::forLanguage(language), *code);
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

#include "routing/RoutingModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/AppStrings.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/TruckProfileForms.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/clients/HereRoutingClient.h"
#include "routing/planning/DriverRoutePublishing.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "routing/planning/DriverOrderSendCoordinator.h"
#include "routing/planning/RouteErrorTexts.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/StopTimeZoneLookup.h"
#include "work_orders/api/RouteDraft.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderRoutePlan.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvane {

namespace routing_module {

// The editor's profile combined with the picked trailer and raised by the goods: what every leg
// is routed for.
TruckVehicleProfile routedVehicleProfile(ProviderContainer& account)
{
    const TruckVehicleProfile editor = account.read(editorVehicleProfileProvider);
    std::optional<TruckVehicleProfile> trailer;
    if (const std::optional<Truck> t = editorTrailer(account)) {
        trailer = truckVehicleProfileFromVehicleData(t->axleCount.value_or(AxleCount::two), t->emptyWeightKg.value_or(0), t->heightCm.value_or(0),
            t->lengthCm.value_or(0), t->maxAxleLoadKg.value_or(0), t->vehicleProfile.value_or(QString()), t->totalPermittedWeightKg.value_or(0),
            t->widthCm.value_or(0));
    }
    return effectiveVehicleProfile(editor, trailer, editorGoods(account));
}

QString editorTruckAccessKey(ProviderContainer& account, const QList<ActivityFormRow>& rows)
{
    const QString engine = account.read(useHereRoutingProvider) ? u"HERE"_qs : QString(enumName(account.read(workOrderRoutingEngineProvider)));
    return truckAccessCacheKey(routedVehicleProfile(account), editorTrailer(account), totalGoodsWeightKg(editorGoods(account)), engine, rows);
}

// The work order's route settings are the route legs' choices.
class RouteLegsSettings : public WorkOrderRouteSettings {
public:
    void reset(ProviderContainer& account) const override { account.read(routeLegsProvider).reset(); }
    QCoro::Task<void> restoreSavedPlan(ProviderContainer& account, Trip trip) const override
    {
        return account.read(routeLegsProvider).restoreSavedPlan(std::move(trip));
    }
    QCoro::Task<void> retrySavedPlanRestore(ProviderContainer& account) const override
    {
        return quorvane::retrySavedPlanRestore(account.read(routeLegsProvider));
    }
    // Only a controller the editor already made has choices to store.
    QCoro::Task<void> save(ProviderContainer& account, Trip saved) const override
    {
        if (!account.exists(routeLegsProvider))
            co_return;
        co_await account.read(routeLegsProvider).persistRoutePlan(std::move(saved));
    }
    Status status(ProviderContainer& account) const override
    {
        if (!account.exists(routeLegsProvider))
            return Status{};
        const RouteLegsController& legs = account.read(routeLegsProvider);
        return Status{legs.restoreFailed(), legs.isRestoring(), hasBusyRouteLeg(legs.state())};
    }
    bool legBusy(ProviderContainer& account) const override { return hasBusyRouteLeg(account.read(routeLegsProvider).state()); }
    std::optional<QString> errorText(ProviderContainer& account, Language language) const override
    {
        if (!account.exists(routeLegsProvider))
            return std::nullopt;
        const std::optional<QString>& code = account.read(routeLegsProvider).state().errorCode;
        if (!code)
            return std::nullopt;
        return routeErrorMessage(AppStrings::forLanguage(language), *code);
    }
};

class LegsDriverRoute : public WorkOrderDriverRoute {
public:
    Status status(ProviderContainer& account, const std::optional<QString>& driverId, const QList<Goods>& goods) const override
    {
        const RouteLegsController& legs = account.read(routeLegsProvider);
        const RouteLegsState& state = legs.state();
        Status status;
        status.legCount = static_cast<int>(state.legs.size());
        status.legsBusy = state.loading || hasBusyRouteLeg(state)
            || std::any_of(state.legs.cbegin(), state.legs.cend(), [](const RouteLegOptions& leg) { return leg.busy || !leg.complete; });
        status.publishing = state.publishing;
        status.restoring = legs.isRestoring();
        status.restoreFailed = legs.restoreFailed();
        status.unpublished = isDriverRouteUnpublished(legs, account.read(routeDraftProvider).rows(), goods, driverId);
        return status;
    }
    std::shared_ptr<void> watch(ProviderContainer& account, std::function<void()> changed) const override
    {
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
    }
    QCoro::Task<bool> publish(ProviderContainer& account, QString notice, QString tripId, QString workerId) const override
    {
        return account.read(routeLegsProvider).publishDriverRoute(std::move(notice), std::move(tripId), std::move(workerId));
    }
    QCoro::Task<std::optional<QString>> sendWorkOrder(ProviderContainer& account, QString tripId, Language language) const override
    {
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
    }
};

} // namespace routing_module

void registerRoutingModule(AppModules& modules)
{
    // The engine follows the company's routing setting; only a change of the engine itself
    // reaches the draft.
    modules.overrideApp(workOrderRoutingEngineProvider.overrideWith([](Ref& ref) {
        CompanyRoutingSettingsWatch* settings = &ref.watch(companyRoutingSettingsProvider);
        settings->start();
        const auto engineNow = [settings] {
            const CompanyRoutingSettings* current = settings->current();
            return workOrderRoutingEngineOf(current ? std::optional(current->provider) : std::nullopt);
        };
        const WorkOrderRoutingEngine built = engineNow();
        const QMetaObject::Connection connection = QObject::connect(settings, &CompanyRoutingSettingsWatch::changed,
            [ref, engineNow, built]() mutable {
                if (engineNow() != built)
                    ref.invalidateSelf();
            });
        ref.onDispose([connection] { QObject::disconnect(connection); });
        return built;
    }));
    modules.overrideApp(routeDraftProvider.overrideWith([](Ref& ref) {
        std::unique_ptr<RouteDraftController> draft = makeRouteDraftController(ref);
        CompanyRoutingClient* routing = &ref.watch(companyRoutingClientProvider);
        EditorRouteCalculationHooks hooks;
        // Read at each call: the editor's switch to HERE takes effect with the next leg.
        ProviderContainer* container = &ref.container();
        HereRoutingClient* here = &ref.watch(hereRoutingClientProvider);
        hooks.calculateLeg = [routing, here, container](TruckVehicleProfile profile, LatLng from, LatLng to, std::optional<Instant> departure) {
            if (container->read(useHereRoutingProvider))
                return here->calculateLeg(std::move(profile), from, to);
            return routing->calculateLeg(std::move(profile), from, to, departure);
        };
        hooks.estimateTolls = [routing](RouteResult route, Instant departure, TruckVehicleProfile profile) -> QCoro::Task<RouteResult> {
            // HERE prices its own routes.
            if (route.provider == u"here"_qs)
                co_return route;
            auto pricing = routing->estimateTolls(std::move(route), departure, std::move(profile));
            co_return co_await std::move(pricing);
        };
        hooks.approachProvider.findTruckApproach = [routing, container](std::optional<Instant> departure, LatLng stop, LatLng other,
                                                       TruckVehicleProfile profile, bool isOrigin) -> QCoro::Task<std::optional<LatLng>> {
            if (container->read(useHereRoutingProvider))
                co_return std::nullopt;
            auto finding = routing->findTruckApproach(departure, stop, other, std::move(profile), isOrigin);
            co_return co_await std::move(finding);
        };
        hooks.approachProvider.settingsToken = [routing] { return routing->settingsToken(); };
        // Read at each run, so that a truck picked after the draft was made is the one routed.
        ProviderContainer* account = &ref.container();
        hooks.vehicleProfile = [account] { return routing_module::routedVehicleProfile(*account); };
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
        filled.truckAccessKey = [account](const QList<ActivityFormRow>& rows) { return routing_module::editorTruckAccessKey(*account, rows); };
        draft->setHooks(std::move(filled));
        draft->attach(std::make_shared<std::pair<std::shared_ptr<EditorRouteCalculation>, std::shared_ptr<StopTimeZoneLookup>>>(
            calculation, lookup));
        return draft;
    }));
    modules.implement(workOrderRouteSettingsPoint, [](Ref&) { return std::make_unique<routing_module::RouteLegsSettings>(); });
    modules.implement(workOrderDriverRoutePoint, [](Ref&) { return std::make_unique<routing_module::LegsDriverRoute>(); });
}

} // namespace quorvane

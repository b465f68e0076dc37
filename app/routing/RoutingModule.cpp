#include "routing/RoutingModule.h"

#include "core/shell/AppModules.h"
#include "routing/clients/CompanyRoutingClient.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "routing/planning/StopTimeZoneLookup.h"
#include "work_orders/api/RouteDraft.h"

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
        // The editor's vehicle profile and pricing come with the editor's own providers; until
        // then the draft routes the standard truck and hands its kilometres to nobody.
        hooks.vehicleProfile = [] { return TruckVehicleProfile::standard(); };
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
}

} // namespace quorvane

/*
 * Plugs routing into the app by overriding providers and implementing the work order and
 * traffic-ban extension points. The editor's draft gets a route calculation, which asks
 * EditorRoutes for legs, tolls and places, and a time zone lookup that answers through a hook.
 * RouteLegsSettings and LegsDriverRoute are thin adapters over one shared route legs controller,
 * which holds the state they report. The adapters take the account's container and read from it at
 * the time of the call. Listeners and references taken here must be released before the
 * controllers they point to.
 */
#include "routing/RoutingModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/AppStrings.h"
#include "core/runtime/FutureProvider.h"
#include "messaging/api/TrafficBanWarnings.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "settings/api/TrafficBanAlertCodes.h"
#include "partners/api/PlaceComponents.h"
#include "partners/api/PlacesProviders.h"
#include "routing/api/CompanyMapTiles.h"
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

#include <QDebug>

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
    // Without a picked trailer the profile stays nullopt, and the combination gets the editor's
    // profile and the goods alone.
    if (const std::optional<Truck> t = editorTrailer(account))
        trailer = trailerVehicleProfile(*t);
    return effectiveVehicleProfile(editor, trailer, editorGoods(account));
}

// Builds the cache key from the inputs that truck access depends on: the combined profile, the
// trailer, the total goods weight, the engine and the rows. While the HERE switch is on, "HERE"
// stands in the key in place of the company's engine name, so turning the switch also changes that
// part of the key. An input added to the calculation belongs here too, or old answers would be
// found under the same key.
QString editorTruckAccessKey(ProviderContainer& account, const QList<ActivityFormRow>& rows)
{
    const QString engine = account.read(useHereRoutingProvider) ? u"HERE"_qs : QString(enumName(account.read(workOrderRoutingEngineProvider)));
    return truckAccessCacheKey(routedVehicleProfile(account), editorTrailer(account), totalGoodsWeightKg(editorGoods(account)), engine, rows);
}

// The editor's route run over the company's routing client (HERE while the editor routes through
// it), the place search and the editor's profile and price. Each call reads the editor's switch
// to HERE and its profile anew: a change takes effect with the next leg or run.
class EditorRoutes : public EditorRouteServices {
public:
    // Keeps references only: the container and the three clients must outlive this object and the
    // tasks it starts.
    EditorRoutes(ProviderContainer& account, CompanyRoutingClient& routing, HereRoutingClient& here, PlacesClient& places)
        : m_account(account), m_routing(routing), m_here(here), m_places(places)
    {
    }
    QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to, Instant departure) override
    {
        // HERE is asked without the departure time; only the company's client receives it.
        if (m_account.read(useHereRoutingProvider))
            return m_here.calculateLeg(std::move(profile), from, to);
        return m_routing.calculateLeg(std::move(profile), from, to, departure);
    }
    // Decides by the route's own provider, not by the switch: a route that came from HERE is
    // returned unchanged even if the switch has been turned off since.
    QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile) override
    {
        // HERE prices its own routes.
        if (route.provider == u"here"_qs)
            co_return route;
        auto pricing = m_routing.estimateTolls(std::move(route), departure, std::move(profile));
        co_return co_await std::move(pricing);
    }
    TruckApproachProvider approachProvider() override
    {
        TruckApproachProvider provider;
        // The callbacks capture these pointers and not this, so the returned provider may outlive
        // this object, though not the client or the container.
        CompanyRoutingClient* routing = &m_routing;
        ProviderContainer* account = &m_account;
        // The captures live in the closure, not in the coroutine's frame. Both are read before the
        // first co_await; a use after it would need the closure to be still alive.
        provider.findTruckApproach = [routing, account](std::optional<Instant> departure, LatLng stop, LatLng other,
                                         TruckVehicleProfile profile, bool isOrigin) -> QCoro::Task<std::optional<LatLng>> {
            // With HERE on, no approach point is looked up and the caller gets nullopt.
            if (account->read(useHereRoutingProvider))
                co_return std::nullopt;
            auto finding = routing->findTruckApproach(departure, stop, other, std::move(profile), isOrigin);
            co_return co_await std::move(finding);
        };
        provider.settingsToken = [routing] { return routing->settingsToken(); };
        return provider;
    }
    TruckVehicleProfile vehicleProfile() override { return routedVehicleProfile(m_account); }
    void setPricingTotalKilometers(double kilometres) override { EditorPricingNotifier(m_account).setPricingTotalKilometers(kilometres); }
    // Nullopt stands for a place without details, one without geometry and a failed request alike.
    // A std::exception ends here with its type name in the debug log, so a failed lookup does not
    // break the caller's run.
    QCoro::Task<std::optional<FoundStopPlace>> placeOfId(QString placeId) override
    {
        std::optional<FoundStopPlace> found;
        try {
            auto asking = m_places.placeDetails(std::move(placeId), u"en"_qs);
            const std::optional<GooglePlaceDetails> details = co_await std::move(asking);
            if (details && details->geometry)
                found = placeOf(details->geometry->location, details->types, details->addressComponents);
        } catch (const std::exception& e) {
            qDebug().noquote() << u"Stop place details unavailable (%1)"_qs.arg(QString::fromLatin1(typeid(e).name()));
        }
        co_return found;
    }
    QCoro::Task<std::optional<FoundStopPlace>> placeOfAddress(QString address) override
    {
        std::optional<FoundStopPlace> found;
        try {
            // The language has to be worked out first: the next call moves the address away, and
            // within one call the order of the arguments would not be fixed.
            const QString language = placeSearchLanguage(address);
            auto searching = m_places.geocode(std::move(address), language);
            const QList<GoogleGeocodingResult> results = co_await std::move(searching);
            // Only the first geocoding result counts; an empty list leaves the place unfound.
            if (!results.isEmpty())
                found = placeOf(results.first().geometry.location, results.first().types, results.first().addressComponents);
        } catch (const std::exception& e) {
            qDebug().noquote() << u"Stop address search unavailable (%1)"_qs.arg(QString::fromLatin1(typeid(e).name()));
        }
        co_return found;
    }

private:
    static FoundStopPlace placeOf(const GoogleLatLng& at, const QList<QString>& types, const QList<GoogleAddressComponent>& components)
    {
        FoundStopPlace place{.position = LatLng{at.lat, at.lng}, .cityLevel = isCityLevelOnlyResult(types)};
        for (const GoogleAddressComponent& c : components) {
            // A country component with an empty short name is skipped. There is no early exit, so
            // with two usable ones the later wins; with none, the country code keeps its default.
            if (c.types.contains(u"country"_qs) && !c.shortName.isEmpty())
                place.countryCode = c.shortName;
        }
        return place;
    }

    ProviderContainer& m_account;
    CompanyRoutingClient& m_routing;
    HereRoutingClient& m_here;
    PlacesClient& m_places;
};

// The work order's route settings are the route legs' choices.
class RouteLegsSettings : public WorkOrderRouteSettings {
public:
    // Reading makes the controller if there is none yet, unlike save(), status() and errorText(),
    // which first check that it exists.
    void reset(ProviderContainer& account) const override { account.read(routeLegsProvider).reset(); }
    QCoro::Task<void> restoreSavedPlan(ProviderContainer& account, Trip trip) const override
    {
        return account.read(routeLegsProvider).restoreSavedPlan(std::move(trip));
    }
    QCoro::Task<void> retrySavedPlanRestore(ProviderContainer& account) const override
    {
        // The namespace is needed: the member of the same name hides the free function.
        return quorvane::retrySavedPlanRestore(account.read(routeLegsProvider));
    }
    // Only a controller the editor already made has choices to store.
    QCoro::Task<void> save(ProviderContainer& account, Trip saved) const override
    {
        if (!account.exists(routeLegsProvider))
            co_return;
        co_await account.read(routeLegsProvider).persistRoutePlan(std::move(saved));
    }
    // Asking for the status must not make a controller, so an account without one gets the default
    // Status.
    Status status(ProviderContainer& account) const override
    {
        if (!account.exists(routeLegsProvider))
            return Status{};
        const RouteLegsController& legs = account.read(routeLegsProvider);
        return Status{legs.restoreFailed(), legs.isRestoring(), hasBusyRouteLeg(legs.state())};
    }
    // Reads without the exists() check, so this call can make the controller.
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

// Reports and publishes the driver's route from the same legs controller that RouteLegsSettings
// uses, and sends the work order through the send coordinator. It holds no state: the account
// comes with each call.
class LegsDriverRoute : public WorkOrderDriverRoute {
public:
    Status status(ProviderContainer& account, const std::optional<QString>& driverId, const QList<Goods>& goods) const override
    {
        const RouteLegsController& legs = account.read(routeLegsProvider);
        const RouteLegsState& state = legs.state();
        Status status;
        status.legCount = static_cast<int>(state.legs.size());
        // An incomplete leg counts as busy too: with three legs, nothing loading and one of them
        // incomplete, legCount is 3 and legsBusy is true.
        status.legsBusy = state.loading || hasBusyRouteLeg(state)
            || std::any_of(state.legs.cbegin(), state.legs.cend(), [](const RouteLegOptions& leg) { return leg.busy || isLegIncomplete(leg); });
        status.publishing = state.publishing;
        status.restoring = legs.isRestoring();
        status.restoreFailed = legs.restoreFailed();
        // Compares against the draft's current rows and the goods and driver passed in, so an edit
        // in the form can change the answer without any change in the legs.
        status.unpublished = isDriverRouteUnpublished(legs, account.read(routeDraftProvider).rows(), goods, driverId);
        return status;
    }
    // The returned handle is the subscription: while a copy of it lives, changed is called for the
    // legs and for the draft. It holds a null pointer, so it tests as false even when active; keep
    // it and do not check it. The last copy must go before the two controllers do, since its
    // deleter refers to them.
    std::shared_ptr<void> watch(ProviderContainer& account, std::function<void()> changed) const override
    {
        RouteLegsController& legs = account.read(routeLegsProvider);
        RouteDraftController& draft = account.read(routeDraftProvider);
        auto keep = std::make_shared<std::vector<std::unique_ptr<ProviderSubscription>>>();
        // These callbacks do nothing: changes are reported by the listeners below. The
        // subscriptions are held in keep for as long as the handle needs the controllers.
        keep->push_back(account.listen(routeLegsProvider, [] {}));
        keep->push_back(account.listen(routeDraftProvider, [] {}));
        // Passed as a copy and not moved, because the draft needs the same callback on the next
        // line.
        const int legsId = legs.addListener(changed);
        const int draftId = draft.addListener(changed);
        // A shared_ptr runs its custom deleter even for a null pointer, which a unique_ptr would
        // not do. The listeners are removed in the deleter's body; keep, being one of its
        // captures, is released only after that.
        return std::shared_ptr<void>(nullptr, [&legs, &draft, legsId, draftId, keep](void*) {
            legs.removeListener(legsId);
            draft.removeListener(draftId);
        });
    }
    QCoro::Task<bool> publish(ProviderContainer& account, QString notice, QString tripId, QString workerId) const override
    {
        return account.read(routeLegsProvider).publishDriverRoute(std::move(notice), std::move(tripId), std::move(workerId));
    }
    // Nullopt means the order was sent; a text is the failure, ready to show in the given
    // language. Exceptions do not leave the try block, whether they come from reading the
    // coordinator or from the sending itself.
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
            // Everything other than a StateError gets the general prefix and its own text.
            // current_exception() is valid only inside this handler, so the text is made here.
            failure = strings(TextPair{"Failed to send to driver: ", "Грешка при изпращане към шофьора: "})
                + failureText(std::current_exception());
        }
        co_return failure;
    }
};

// The bell's traffic-ban warnings: the ban days of the running work orders in the user's alert
// countries.
class FeedTrafficBanWarnings final : public TrafficBanWarnings {
public:
    explicit FeedTrafficBanWarnings(ProviderContainer& account) : m_account(account) {}

    QCoro::Task<QList<TrafficBanWarning>> warnings() override
    {
        QList<TrafficBanWarning> out;
        // With no alert countries chosen the list is empty at once and the trip alerts are not
        // read.
        if (m_account.read(trafficBanAlertCodesProvider).isEmpty())
            co_return out;
        QCoro::Task<QList<TripTrafficBanAlert>> reading = readFuture(m_account, trafficBanTripAlertsProvider);
        const QList<TripTrafficBanAlert> alerts = co_await std::move(reading);
        for (const TripTrafficBanAlert& alert : alerts) {
            // The trip is dereferenced below, so an alert without one must be skipped. Of three
            // alerts, one outside the user's countries and one without a trip, a single warning
            // remains.
            if (!alert.isAlertCountry || !alert.trip)
                continue;
            out.append(TrafficBanWarning{alert.key, alert.trip->id, alert.trip->tripNumber, alert.trip->truckPlateNumber,
                alert.country, alert.countryCode, alert.date});
        }
        co_return out;
    }

private:
    ProviderContainer& m_account;
};

} // namespace routing_module

// Registers builders only: the lambdas run later, when a provider or an extension point is first
// needed.
void registerRoutingModule(AppModules& modules)
{
    // The company's maps draw its routing provider's base tiles.
    modules.overrideApp(mapBaseTileEndpointsProvider.overrideWith([](Ref& ref) {
        return std::make_unique<CompanyMapTileEndpoints>(ref.watch(companyMapTileSettingsProvider),
            ref.watch(companyRoutingSettingsProvider));
    }));
    // The engine follows the company's routing setting; only a change of the engine itself
    // reaches the draft.
    modules.overrideApp(workOrderRoutingEngineProvider.overrideWith([](Ref& ref) {
        CompanyRoutingSettingsWatch* settings = &ref.watch(companyRoutingSettingsProvider);
        settings->start();
        const auto engineNow = [settings] {
            // There may be no current settings yet; the engine is then chosen from nullopt.
            const CompanyRoutingSettings* current = settings->current();
            return workOrderRoutingEngineOf(current ? std::optional(current->provider) : std::nullopt);
        };
        // The engine this provider was built with. A settings change that leads to the same engine
        // is ignored; one that leads to another invalidates the provider, and the next build
        // captures the new value.
        const WorkOrderRoutingEngine built = engineNow();
        const QMetaObject::Connection connection = QObject::connect(settings, &CompanyRoutingSettingsWatch::changed,
            [ref, engineNow, built]() mutable {
                if (engineNow() != built)
                    ref.invalidateSelf();
            });
        // The connection has no context object, so Qt would keep it until the settings object is
        // destroyed. Without this, each rebuild would leave an old handler behind, still holding
        // its ref.
        ref.onDispose([connection] { QObject::disconnect(connection); });
        return built;
    }));
    modules.overrideApp(routeDraftProvider.overrideWith([](Ref& ref) {
        std::unique_ptr<RouteDraftController> draft = makeRouteDraftController(ref);
        // The services and the key hook keep this pointer and read the account when called, so
        // they see its values of that moment.
        ProviderContainer* account = &ref.container();
        auto services = std::make_shared<routing_module::EditorRoutes>(*account, ref.watch(companyRoutingClientProvider),
            ref.watch(hereRoutingClientProvider), ref.watch(placesClientProvider));
        auto calculation = std::make_shared<EditorRouteCalculation>(*draft, ref.clock(), std::move(services));
        // Installed before the hooks are read back below, so that whatever is set by then is
        // carried over.
        calculation->install();
        StopTimeZoneService* zones = &ref.watch(stopTimeZoneServiceProvider);
        auto lookup = std::make_shared<StopTimeZoneLookup>(*draft, [zones](QList<StopTimeZoneRequest> stops) {
            return zones->resolve(std::move(stops));
        });
        // Works on a copy of the present hooks and replaces two of them; starting from an empty
        // RouteDraftHooks would drop the others.
        RouteDraftHooks filled = draft->hooks();
        // Holds the lookup weakly: once it is gone, a call does nothing.
        filled.resolveTimeZones = [weak = std::weak_ptr<StopTimeZoneLookup>(lookup)](QList<int> rows) {
            if (const auto l = weak.lock())
                l->start(std::move(rows));
        };
        filled.truckAccessKey = [account](const QList<ActivityFormRow>& rows) { return routing_module::editorTruckAccessKey(*account, rows); };
        draft->setHooks(std::move(filled));
        // Ties both helpers to the draft's life. They refer to the draft, so they must not outlive
        // it, and the hook above holds the lookup only weakly, so without this it would end with
        // this builder.
        draft->attach(std::make_shared<std::pair<std::shared_ptr<EditorRouteCalculation>, std::shared_ptr<StopTimeZoneLookup>>>(
            calculation, lookup));
        // Returning moves the pointer, not the controller, so the helpers' references to the draft
        // stay valid.
        return draft;
    }));
    // This adapter and the next have no members and ignore the ref; the warnings below keep the
    // container they are built with.
    modules.implement(workOrderRouteSettingsPoint, [](Ref&) { return std::make_unique<routing_module::RouteLegsSettings>(); });
    modules.implement(workOrderDriverRoutePoint, [](Ref&) { return std::make_unique<routing_module::LegsDriverRoute>(); });
    modules.implement(trafficBanWarningsPoint,
        [](Ref& ref) { return std::make_unique<routing_module::FeedTrafficBanWarnings>(ref.container()); });
}

} // namespace quorvane

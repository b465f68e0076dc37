/*
 * Routes each request to PTV, TomTom or the comparison of both, as the company's setting says at
 * that moment. A call reads the setting, runs the chosen provider and reads the setting again; if
 * it differs, the result is dropped with an exception, so no result of an outdated setting reaches
 * the caller. TomTom clients, toll matchers and comparison clients are created on first use and
 * kept per company, while one PTV client serves all. Since the client can be destroyed while a
 * call is suspended, the coroutines hold a shared flag and test it before they touch members
 * again.
 */
#include "routing/api/CompanyRoutingClient.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/clients/HybridRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/PtvTollMatcher.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "routing/clients/TruckApproach.h"

#include <QDebug>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

CompanyRoutingClient::CompanyRoutingClient(SettingsReader settings, std::shared_ptr<PtvRoutingClient> ptv, TomTomFactory tomTom, Clock& clock)
    : m_settings(std::move(settings)), m_ptv(std::move(ptv)), m_tomTomFactory(std::move(tomTom)), m_clock(&clock)
{
}

// The flag is shared with the suspended coroutines, which hold their own pointer to it and can
// still read it once the members are gone.
CompanyRoutingClient::~CompanyRoutingClient()
{
    *m_alive = false;
}

namespace {

// The client ends with the account (its settings watch and caches with it); `alive` is the
// frame's copy of its flag.
void requireAlive(const std::shared_ptr<bool>& alive)
{
    if (!*alive)
        throw OwnerGoneError();
}

} // namespace

// The returned reference points at the object behind the shared pointer, not into the map, so it
// stays valid when further companies are added.
TomTomRoutingClient& CompanyRoutingClient::tomTomFor(const QString& companyId)
{
    auto& client = m_tomTom[companyId];
    // The lookup has already inserted an empty pointer. If the factory throws, that empty entry
    // remains and the next call tries again.
    if (!client) {
        client = std::shared_ptr<TomTomRoutingClient>(m_tomTomFactory(companyId));
        // Routes that avoid countries are PTV's.
        client->setPtvClient(m_ptv);
    }
    return *client;
}

PtvTollMatcher& CompanyRoutingClient::tollMatcherFor(const QString& companyId)
{
    // Held by shared pointer because the comparison client's toll function keeps a copy of its
    // own.
    auto& matcher = m_tollMatchers[companyId];
    if (!matcher)
        matcher = std::make_shared<PtvTollMatcher>(m_ptv, companyId, *m_clock);
    return *matcher;
}

// The comparison client gets its providers as functions. Those for TomTom capture a plain pointer,
// which relies on the company's entry in m_tomTom staying in place as long as the comparison
// client is used; PTV and the toll matcher are captured as shared pointers.
HybridRoutingClient& CompanyRoutingClient::hybridFor(const QString& companyId)
{
    auto& client = m_hybrid[companyId];
    if (!client) {
        // The comparison shares the company's TomTom client (and its cache) with the TomTom setting.
        TomTomRoutingClient* tomTom = &tomTomFor(companyId);
        // Called only to make sure the entry exists. The toll function below copies the pointer
        // straight from m_tollMatchers and would otherwise get an empty one.
        tollMatcherFor(companyId);
        std::shared_ptr<PtvRoutingClient> ptv = m_ptv;
        client = std::make_shared<HybridRoutingClient>(
            [ptv](TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, std::optional<Instant> departure, bool alternatives,
                HybridRoutingClient::RoutesProgress onRoutes) {
                return ptv->calculateRoutes(std::move(profile), std::move(waypoints), departure, alternatives, std::move(onRoutes));
            },
            // TomTom reports no intermediate lists.
            [tomTom](TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, std::optional<Instant> departure, bool alternatives,
                HybridRoutingClient::RoutesProgress) {
                return tomTom->calculateRoutes(std::move(profile), std::move(waypoints), departure, alternatives);
            },
            *m_clock,
            [tomTom](TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, std::optional<Instant> departure, QList<LatLng> supporting) {
                // Supporting points pin the route to a given course, so no alternatives are asked
                // for.
                return tomTom->calculateRoutes(std::move(profile), std::move(waypoints), departure, false, std::move(supporting));
            },
            // PTV prices its own routes by id; TomTom's are matched at PTV first.
            [ptv, matcher = std::shared_ptr<PtvTollMatcher>(m_tollMatchers.value(companyId))](RouteResult route, Instant departure,
                TruckVehicleProfile profile) -> QCoro::Task<RouteResult> {
                if (route.provider != u"ptv"_s) {
                    auto matched = matcher->estimateTolls(std::move(route), departure, std::move(profile));
                    co_return co_await std::move(matched);
                }
                auto priced = ptv->estimateTolls(std::move(route), departure, std::move(profile));
                co_return co_await std::move(priced);
            });
    }
    return *client;
}

// Wraps one provider call between two reads of the setting. The function receives the setting read
// at the start and must choose its provider from that, not read it again, or the comparison at the
// end would not cover what was used. It is taken by value and so lives in the coroutine frame
// until the call ends. A failure of the provider passes through without the second read.
template<typename Run>
QCoro::Task<RouteResult> CompanyRoutingClient::runUnlessSettingsChanged(Run run)
{
    const std::shared_ptr<bool> alive = m_alive;
    auto before = m_settings();
    const CompanyRoutingSettings start = co_await std::move(before);
    // The client may have gone while the setting was read, and the function about to run uses its
    // members.
    requireAlive(alive);
    auto work = run(start);
    RouteResult result = co_await std::move(work);
    auto unchanged = ensureSettingsUnchanged(start, alive);
    co_await std::move(unchanged);
    co_return result;
}

// Both arguments are taken by value because the caller's copies need not outlive the suspension.
// After it only local values are compared, so no member is touched.
QCoro::Task<void> CompanyRoutingClient::ensureSettingsUnchanged(CompanyRoutingSettings start, std::shared_ptr<bool> alive)
{
    // Comes before the read because m_settings is a member. An ended client is reported here as a
    // changed setting, not as a missing owner: the result is void either way.
    if (!*alive)
        throw RoutingSettingsChangedException();
    auto after = m_settings();
    const CompanyRoutingSettings end = co_await std::move(after);
    if (!(end == start))
        throw RoutingSettingsChangedException();
}

QCoro::Task<RouteResult> CompanyRoutingClient::calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to,
    std::optional<Instant> departure)
{
    // This lambda is no coroutine itself. It picks the provider and returns that provider's task,
    // and any setting other than comparison or TomTom goes to PTV.
    auto run = runUnlessSettingsChanged([this, profile, from, to, departure](const CompanyRoutingSettings& settings) -> QCoro::Task<RouteResult> {
        if (settings.provider == RoutingProvider::hybrid)
            return hybridFor(settings.companyId).calculateLeg(profile, from, to, departure, true);
        if (settings.provider == RoutingProvider::tomtom) {
            TomTomRoutingClient& tomTom = tomTomFor(settings.companyId);
            // TomTom is asked for a route over two waypoints and the first one is the leg. The
            // inner lambda captures nothing and takes all it needs as parameters, since these live
            // in the coroutine frame while the closure itself is gone once the call expression
            // ends.
            return [](TomTomRoutingClient& client, TruckVehicleProfile p, LatLng a, LatLng b, std::optional<Instant> at) -> QCoro::Task<RouteResult> {
                auto routes = client.calculateRoutes(p, {RouteWaypoint{.position = a}, RouteWaypoint{.position = b}}, at, false);
                const QList<RouteResult> found = co_await std::move(routes);
                co_return found.first();
            }(tomTom, profile, from, to, departure);
        }
        return m_ptv->calculateLeg(profile, from, to, departure);
    });
    co_return co_await std::move(run);
}

QCoro::Task<RouteResult> CompanyRoutingClient::calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> points)
{
    auto run = runUnlessSettingsChanged([this, profile, points](const CompanyRoutingSettings& settings) -> QCoro::Task<RouteResult> {
        if (settings.provider == RoutingProvider::hybrid)
            return hybridFor(settings.companyId).calculateRouteForWaypoints(profile, points);
        if (settings.provider == RoutingProvider::tomtom)
            return tomTomFor(settings.companyId).calculateRouteForWaypoints(profile, points);
        return m_ptv->calculateRouteForWaypoints(profile, points);
    });
    co_return co_await std::move(run);
}

// Follows the same steps as runUnlessSettingsChanged but spells them out, because the intermediate
// lists need the starting setting and a mark for the end of the call.
QCoro::Task<QList<RouteResult>> CompanyRoutingClient::calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
    std::optional<Instant> departure, bool needAlternatives, RoutesProgress onRoutes)
{
    const std::shared_ptr<bool> alive = m_alive;
    auto before = m_settings();
    const CompanyRoutingSettings start = co_await std::move(before);
    requireAlive(alive);
    // Intermediate lists reach the caller only while the call runs under the setting it began with.
    auto finished = std::make_shared<bool>(false);
    RoutesProgress gated;
    // Without a receiver the function stays empty, and no settings are read for intermediate
    // lists.
    if (onRoutes) {
        // Each intermediate list starts a task of its own that reads the setting anew. The lambda
        // copies all it needs, m_settings included, so it does not reach back into the client.
        gated = [settings = m_settings, start, finished, alive, onRoutes, owner = m_guard.ticket()](const QList<RouteResult>& routes) {
            startOwnedTask(owner, u"routingPreviewSettings"_s, [settings, start, finished, alive, onRoutes, routes]() -> QCoro::Task<void> {
                try {
                    auto reading = settings();
                    const CompanyRoutingSettings now = co_await std::move(reading);
                    // The setting is read asynchronously, so the answer can come after the final
                    // result. The finished mark keeps such a late list from replacing it.
                    if (*alive && !*finished && now == start)
                        onRoutes(routes);
                } catch (...) {
                    // A failed read costs only this intermediate list; the calculation itself goes
                    // on.
                    qDebug().noquote() << u"Routing preview settings unavailable: %1"_s.arg(failureTypeName(std::current_exception()));
                }
            });
        };
    }
    // Capturing by reference is enough here, as the lambda is called at once and only returns the
    // provider's task.
    QCoro::Task<QList<RouteResult>> work = [&]() -> QCoro::Task<QList<RouteResult>> {
        if (start.provider == RoutingProvider::hybrid)
            return hybridFor(start.companyId).calculateRoutes(profile, waypoints, departure, needAlternatives, gated);
        if (start.provider == RoutingProvider::tomtom)
            return tomTomFor(start.companyId).calculateRoutes(profile, waypoints, departure, needAlternatives);
        return m_ptv->calculateRoutes(profile, waypoints, departure, needAlternatives, gated);
    }();
    QList<RouteResult> routes;
    // The call counts as finished on failure as well, so no intermediate list follows an error. On
    // success the mark is set before the last settings check, which can suspend again.
    try {
        routes = co_await std::move(work);
    } catch (...) {
        *finished = true;
        throw;
    }
    *finished = true;
    auto unchanged = ensureSettingsUnchanged(start, alive);
    co_await std::move(unchanged);
    co_return routes;
}

// The route's own provider decides who prices it, not the current setting, which only supplies the
// company id. A PTV route is thus still priced at PTV after the company has moved to TomTom.
QCoro::Task<RouteResult> CompanyRoutingClient::estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile)
{
    auto run = runUnlessSettingsChanged([this, route, departure, profile](const CompanyRoutingSettings& settings) {
        if (route.provider != u"ptv"_s)
            return tollMatcherFor(settings.companyId).estimateTolls(route, departure, profile);
        return m_ptv->estimateTolls(route, departure, profile);
    });
    co_return co_await std::move(run);
}

// Only the TomTom setting uses TomTom; the comparison matches at PTV as well. The budget is passed
// on as a plain pointer and must stay valid until the task has ended.
QCoro::Task<QList<LatLng>> CompanyRoutingClient::matchTrack(QList<TrackPosition> positions, PtvRequestBudget* budget)
{
    const std::shared_ptr<bool> alive = m_alive;
    auto reading = m_settings();
    const CompanyRoutingSettings settings = co_await std::move(reading);
    requireAlive(alive);
    QList<LatLng> matched;
    if (settings.provider == RoutingProvider::tomtom) {
        auto snapping = tomTomFor(settings.companyId).matchTrack(std::move(positions), budget);
        matched = co_await std::move(snapping);
    } else {
        auto matching = m_ptv->matchTrack(std::move(positions), budget);
        matched = co_await std::move(matching);
    }
    // A track matched by the provider of a setting that has since changed is not the company's.
    auto unchanged = ensureSettingsUnchanged(settings, alive);
    co_await std::move(unchanged);
    co_return matched;
}

QCoro::Task<std::optional<LatLng>> CompanyRoutingClient::findTruckApproach(std::optional<Instant> departure, LatLng stop, LatLng other,
    TruckVehicleProfile profile, bool isOrigin)
{
    const std::shared_ptr<bool> alive = m_alive;
    auto before = m_settings();
    const CompanyRoutingSettings start = co_await std::move(before);
    requireAlive(alive);
    // The approach is searched with the fastest mode whatever the caller chose. The profile is a
    // copy, so the caller's own is unchanged.
    profile.routingMode = RoutingMode::fastest;
    TruckRoutesCall routes;
    if (start.provider == RoutingProvider::tomtom) {
        TomTomRoutingClient* tomTom = &tomTomFor(start.companyId);
        // No alternatives are requested in either branch. The search sees just this function and
        // does not know which provider answers.
        routes = [tomTom](TruckVehicleProfile p, QList<RouteWaypoint> waypoints, std::optional<Instant> at) {
            return tomTom->calculateRoutes(std::move(p), std::move(waypoints), at, false);
        };
    } else {
        // The comparison searches approaches over its PTV side.
        std::shared_ptr<PtvRoutingClient> ptv = m_ptv;
        routes = [ptv](TruckVehicleProfile p, QList<RouteWaypoint> waypoints, std::optional<Instant> at) {
            return ptv->calculateRoutes(std::move(p), std::move(waypoints), at, false);
        };
    }
    auto finding = discoverTruckApproach(std::move(routes), *m_clock, departure, isOrigin, stop, other, std::move(profile));
    const std::optional<LatLng> found = co_await std::move(finding);
    auto unchanged = ensureSettingsUnchanged(start, alive);
    co_await std::move(unchanged);
    co_return found;
}

// Gives out an opaque token that stands for the current setting: as long as the entry is kept, the
// same company, provider and update time return the same pointer, so two tokens can be compared by
// address.
QCoro::Task<std::shared_ptr<const void>> CompanyRoutingClient::settingsToken()
{
    const std::shared_ptr<bool> alive = m_alive;
    auto before = m_settings();
    const CompanyRoutingSettings start = co_await std::move(before);
    requireAlive(alive);
    auto unchanged = ensureSettingsUnchanged(start, alive);
    co_await std::move(unchanged);
    // The check above may have suspended, and m_tokens is used next.
    requireAlive(alive);
    const QString provider = enumName(start.provider);
    auto& table = m_tokens[start.companyId + u'\n' + provider];
    // The JSON array quotes its parts, so no two different settings can run together into one key.
    // A setting without an update time is keyed with null.
    const QString key = QString::fromStdString(Json::array({start.companyId, provider, start.updatedAt ? Json(*start.updatedAt) : Json()}).dump());
    std::shared_ptr<const void> token;
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table[i].first == key) {
            // Taken out here and appended again below, so the table runs from least to most
            // recently used.
            token = table.takeAt(i).second;
            break;
        }
    }
    // The value 0 means nothing; only the address of the new object counts.
    if (!token)
        token = std::make_shared<int>(0);
    table.append({key, token});
    // Drops the least recently used entries. Whoever still holds such a token keeps it alive, but
    // the next request for that setting gets a new one and the two no longer match.
    while (table.size() > kSettingsTokenCapacity)
        table.removeFirst();
    co_return token;
}

// The settings reader captures the watch by plain pointer, so the watch must live at least as long
// as the client.
const Provider<CompanyRoutingClient> companyRoutingClientProvider{"companyRoutingClient", ProviderScope::account, [](Ref& ref) {
    const RoutingServiceSettings& services = ref.watch(routingServiceSettingsProvider);
    CompanyRoutingSettingsWatch* settings = &ref.watch(companyRoutingSettingsProvider);
    Clock* clock = &ref.clock();
    auto ptv = std::make_shared<PtvRoutingClient>(nullptr, *clock, services.ptvHost, services.ptvKey);
    // The factory ignores the company id: each company gets a TomTom client of its own, all with
    // the same host and key. Both are copied into the closure because it runs later, on a
    // company's first use.
    return std::make_unique<CompanyRoutingClient>([settings] { return settings->read(); }, std::move(ptv),
        [clock, host = services.tomTomHost, key = services.tomTomKey](const QString&) {
            return std::make_unique<TomTomRoutingClient>(nullptr, *clock, host, key);
        },
        *clock);
}};

} // namespace quorvane

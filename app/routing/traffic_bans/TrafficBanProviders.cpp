/*
 * Registers providers that load the traffic-ban calendar and the active truck work orders, then
 * joins the two into alerts per trip. Data runs from the backend client and the trips repository
 * through the first two providers into the third, which watches both and the alert country codes.
 * The three loading providers belong to the account scope, while the site address belongs to the
 * app scope.
 */
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "core/runtime/EnvironmentSettings.h"
#include "core/runtime/AwaitEvery.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/util/SofiaTime.h"
#include "settings/api/TrafficBanAlertCodes.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <chrono>
#include <memory>

namespace quorvane {

namespace {
// Reads the clock through the ref instead of asking the system, so the calendar load and the alert
// search share one source of time.
QDateTime localNow(Ref& ref)
{
    return sofiaWallDateTime(ref.clock().now());
}
} // namespace

const FutureProvider<TrafficBanCalendar> trafficBanCalendarProvider{"trafficBanCalendar", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<TrafficBanCalendar> {
        BackendClient& client = ref.watch(backendClientProvider);
        co_return co_await loadTrafficBanCalendar(client, localNow(ref));
    },
    Retention::disposeImmediately()};

const FutureProvider<QList<Trip>> trafficBanActiveWorkOrdersProvider{"trafficBanActiveWorkOrders", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<Trip>> {
        // The values of these two are not used; watching them makes a change in either rebuild the
        // list.
        ref.watch(tripsRefreshProvider);
        ref.watch(workOrderListInvalidationProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        // Kept for 120 s from the build, so the page and the outlook opened one after the other
        // share one load; the timer ends with the instance.
        auto link = std::make_shared<KeepAliveLink>(ref.keepAlive());
        // The callback shares ownership of the link because it can run after this coroutine's
        // frame is gone.
        ref.startTimer(std::chrono::seconds(120), [link] { link->close(); });
        co_return co_await activeTripsWithTruckFrom(repository);
    },
    Retention::disposeImmediately()};

const FutureProvider<QList<TripTrafficBanAlert>> trafficBanTripAlertsProvider{"trafficBanTripAlerts", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<TripTrafficBanAlert>> {
        // All three inputs are taken before the first suspension, so no new dependency is asked of
        // the ref after the wait.
        QCoro::Task<TrafficBanCalendar> calendar = watchFuture(ref, trafficBanCalendarProvider);
        QCoro::Task<QList<Trip>> workOrders = watchFuture(ref, trafficBanActiveWorkOrdersProvider);
        const QSet<QString> alertCountries = ref.watch(trafficBanAlertCodesProvider);
        // Both loads run at once; both are awaited, so neither is left running unowned.
        QCoro::Task<std::tuple<TrafficBanCalendar, QList<Trip>>> loading = awaitEvery(std::move(calendar), std::move(workOrders));
        const std::tuple<TrafficBanCalendar, QList<Trip>> loaded = co_await std::move(loading);
        // The ref may have been superseded during the wait; the coroutine then ends with an empty
        // list before it reads the clock through the ref.
        if (!ref.isCurrent())
            co_return QList<TripTrafficBanAlert>{};
        co_return findTripTrafficBanAlerts(alertCountries, localNow(ref), std::get<0>(loaded), std::get<1>(loaded));
    },
    Retention::disposeImmediately()};

const Provider<QUrl> trafficBanSiteProvider{"trafficBanSite", ProviderScope::app,
    [](Ref&) { return QUrl(environmentText("QUORVANE_TRAFFIC_BAN_SITE")); }};

} // namespace quorvane

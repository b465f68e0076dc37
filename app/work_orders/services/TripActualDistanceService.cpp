/*
 * Finds the actual distance of a completed work order and has its driven route recorded. A current
 * stored distance answers first, and otherwise the GPS source is asked. After a completion both
 * steps run in turn, the time window of the distance result being handed on to the route recorder,
 * and then the views are refreshed. The source and the capture are optional, and without them the
 * steps end quietly.
 */
#include "work_orders/services/TripActualDistanceService.h"

#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/hub/DistanceInsights.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/records/TripDerivedValues.h"

namespace quorvane {

TripActualDistanceResult actualDistanceFromStored(const Trip& trip)
{
    TripActualDistanceResult result;
    // A stored distance of 0 is accepted; an absent, negative or outdated one leaves the default
    // result.
    if (!trip.actualDistance || *trip.actualDistance < 0 || !hasCurrentActualDistance(trip))
        return result;
    result.status = TripActualDistanceStatus::available;
    result.actual_distance_meters = trip.actualDistance;
    result.source = trip.actualDistanceSource;
    return result;
}

TripActualDistanceService::TripActualDistanceService(ProviderContainer& account) : m_account(account) {}

QCoro::Task<TripActualDistanceResult> TripActualDistanceService::resolveForTrip(Trip trip)
{
    // An open work order with an outdated distance also ends here, with the default result, and
    // the GPS source is not asked.
    if (!isTripCompleted(trip) || hasCurrentActualDistance(trip))
        co_return actualDistanceFromStored(trip);
    const TripGpsActualsSource source = m_account.read(tripGpsActualsSourceProvider);
    if (!source.watch)
        co_return TripActualDistanceResult{};
    QList<QString> ids{trip.id};
    QCoro::Task<QHash<QString, TripActualDistanceResult>> asking = source.watch(m_account, std::move(ids));
    const QHash<QString, TripActualDistanceResult> results = co_await std::move(asking);
    // An id missing from the answer gives a default result, not an error.
    co_return results.value(trip.id);
}

const Provider<TripActualDistanceService> tripActualDistanceServiceProvider{"tripActualDistanceService",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<TripActualDistanceService>(ref.container()); }};

TripGpsRouteRecorder::TripGpsRouteRecorder(ProviderContainer& account, Capture capture)
    : m_account(account), m_capture(std::move(capture))
{
}

// A stored route of fewer than two points counts as none. If either end of the window is given,
// the capture runs even over an existing route.
QCoro::Task<void> TripGpsRouteRecorder::recordRoute(Trip trip, std::optional<Instant> queryEnd, std::optional<Instant> queryStart)
{
    const bool hasRoute = trip.actualRoutePolyline && trip.actualRoutePolyline->size() >= 2;
    if ((hasRoute && !queryEnd && !queryStart) || !m_capture)
        co_return;
    QCoro::Task<void> capturing = m_capture(m_account, std::move(trip), queryEnd, queryStart);
    co_await std::move(capturing);
}

// Default is an empty capture, with which the recorder does nothing.
const Provider<TripGpsRouteCapture> tripGpsRouteCaptureProvider{"tripGpsRouteCapture", ProviderScope::account,
    [](Ref&) { return std::make_unique<TripGpsRouteCapture>(); }};

const Provider<TripGpsSnapshotRefresh> tripGpsSnapshotRefreshProvider{"tripGpsSnapshotRefresh", ProviderScope::account,
    [](Ref&) { return std::make_unique<TripGpsSnapshotRefresh>(); }};

const Provider<TripGpsRouteRecorder> tripGpsRouteRecorderProvider{"tripGpsRouteRecorder", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TripGpsRouteRecorder>(ref.container(), ref.watch(tripGpsRouteCaptureProvider)); }};

QCoro::Task<void> captureActualDistanceAfterCompletion(ProviderContainer& account, Trip trip)
{
    // Taken before the first wait, since the account may be gone when the coroutine resumes. It
    // must be tested after each wait before `account` is used again.
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    try {
        TripActualDistanceService& service = account.read(tripActualDistanceServiceProvider);
        QCoro::Task<TripActualDistanceResult> resolving = service.resolveForTrip(trip);
        const TripActualDistanceResult result = co_await std::move(resolving);
        if (!alive)
            co_return;
        TripGpsRouteRecorder& recorder = account.read(tripGpsRouteRecorderProvider);
        // A result built from the stored distance sets no window here, so a route already present
        // is then kept.
        QCoro::Task<void> recording = recorder.recordRoute(trip, result.query_end_at, result.query_start_at);
        co_await std::move(recording);
    } catch (...) {
        // The completion is stored: a distance or route that could not be had changes nothing.
    }
    // Reached after a failure too, so this test also covers an exception thrown by either wait.
    // The refresh below runs whether or not a distance was found.
    if (!alive)
        co_return;
    // What was shown of the open work order was measured over its planned times.
    renewTripGpsActuals(account, trip.id);
    invalidateWorkOrderListPages(account);
    refreshWorkOrderViews(account);
}

} // namespace quorvane

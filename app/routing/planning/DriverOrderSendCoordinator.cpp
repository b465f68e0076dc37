/*
 * Publishes a work order's saved route to its driver, with sends of the same order sharing one
 * flight. A send reads the trip, checks that it has a driver and a saved plan, builds the snapshot
 * and publishes it under a request id. That id is tied to a fingerprint of the data sent and is
 * dropped only after success or when too many are remembered, so a failed send can be repeated as
 * the same request. Repository access goes through the seams, which leaves the coordinator with
 * the order of steps and the two pieces of shared state: running flights and remembered ids.
 */
#include "routing/planning/DriverOrderSendCoordinator.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "routing/clients/CanonicalJson.h"
#include "routing/planning/RoutePlanRepository.h"
#include "routing/planning/RouteLegs.h"
#include "work_orders/api/DriverRoutePlan.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
class AccountSeams : public DriverOrderSendCoordinator::Seams {
public:
    AccountSeams(TripsRepository& trips, RoutePlanRepository& plans) : m_trips(trips), m_plans(plans) {}

    QCoro::Task<std::optional<Trip>> readTrip(QString id) override { return fetchTripFrom(m_trips, std::move(id), true); }

    // Empty when no plan is saved, which send() reports as its own error, apart from a failing
    // load.
    QCoro::Task<std::optional<QString>> savedPlanFingerprint(QString id) override
    {
        QCoro::Task<std::optional<SavedRoutePlan>> loading = m_plans.loadRoutePlan(std::move(id));
        const std::optional<SavedRoutePlan> saved = co_await std::move(loading);
        if (!saved)
            co_return std::nullopt;
        co_return saved->plan.fingerprint;
    }

    Json driverSnapshot(const Trip& trip) override { return buildDriverRouteSnapshot(trip); }

    QCoro::Task<QString> publish(QString summary, QString planFingerprint, QString requestId, Trip trip, QString driverId,
        Json snapshot) override
    {
        return publishSavedDriverRoute(m_plans, std::move(summary), std::move(planFingerprint), std::move(requestId), std::move(trip),
            std::move(driverId), std::move(snapshot));
    }

    void forgetTrip(const QString& id) override { invalidateTripIn(m_trips, id); }

    QString newRequestId() override { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

private:
    // Borrowed, not owned: both repositories must outlive this object.
    TripsRepository& m_trips;
    RoutePlanRepository& m_plans;
};
} // namespace

DriverOrderSendCoordinator::DriverOrderSendCoordinator(std::unique_ptr<Seams> seams) : m_seams(std::move(seams)) {}

std::unique_ptr<DriverOrderSendCoordinator::Seams> DriverOrderSendCoordinator::accountSeams(TripsRepository& trips, RoutePlanRepository& plans)
{
    return std::make_unique<AccountSeams>(trips, plans);
}

bool DriverOrderSendCoordinator::isSending(const QString& workOrderId) const
{
    const auto it = m_inFlight.constFind(workOrderId);
    // An ended flight stays in the map until the next sendOnce, so finding an entry is not enough.
    return it != m_inFlight.cend() && (*it)->isRunning();
}

QCoro::Task<QString> DriverOrderSendCoordinator::sendOnce(QString workOrderId, QString changeSummary)
{
    // Ended sends leave their slot; the map keeps only the running ones.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();)
        it = (*it)->isRunning() ? std::next(it) : m_inFlight.erase(it);
    // A new id gets a null entry here, filled just below. The reference must not be used after the
    // co_await, since another sendOnce may have changed the map by then.
    std::shared_ptr<SharedFlight<QString>>& flight = m_inFlight[workOrderId];
    if (!flight)
        flight = std::make_shared<SharedFlight<QString>>();
    // The flight lives as long as the run joined: the next sendOnce may drop the map's entry.
    const std::shared_ptr<SharedFlight<QString>> kept = flight;
    const std::function<QCoro::Task<QString>()> start = [this, workOrderId, changeSummary] { return send(workOrderId, changeSummary); };
    QCoro::Task<QString> joined = kept->join(start);
    co_return co_await std::move(joined);
}

// Each check throws before anything is published, so a refused send leaves no request id behind.
QCoro::Task<QString> DriverOrderSendCoordinator::send(QString workOrderId, QString changeSummary)
{
    // Taken before the first co_await. The ticket is tested after each later one, before m_seams
    // or another member is touched, because the coordinator may be destroyed while a call is
    // pending.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    QCoro::Task<std::optional<Trip>> reading = m_seams->readTrip(workOrderId);
    const std::optional<Trip> trip = co_await std::move(reading);
    if (!alive)
        throw OwnerGoneError();
    if (!trip || EnumReader<TripStatusEnum>::read(trip->status) == TripStatusEnum::cancelled)
        throw StateError(u"driver_order_unavailable"_s);
    // A driver id of blanks only, such as "  ", counts as no driver.
    const QString driverId = trip->driverId.value_or(QString()).trimmed();
    if (driverId.isEmpty())
        throw StateError(u"driver_select_linked"_s);
    QCoro::Task<std::optional<QString>> planReading = m_seams->savedPlanFingerprint(workOrderId);
    const std::optional<QString> plan = co_await std::move(planReading);
    if (!alive)
        throw OwnerGoneError();
    if (!plan)
        throw StateError(u"saved_route_save_first"_s);
    const Json snapshot = m_seams->driverSnapshot(*trip);
    // Covers what makes two sends the same: trip, its revision, driver, plan, snapshot and
    // summary. Changing just the summary from "A" to "B" gives another fingerprint and so a new
    // request id.
    const QString fingerprint = canonicalJsonFingerprint(Json::array({trip->id.toStdString(),
        routePlanRevisionText(trip->updatedAt).toStdString(), driverId.toStdString(), plan->toStdString(), snapshot,
        changeSummary.toStdString()}));
    const QString requestId = requestIdFor(fingerprint);
    QCoro::Task<QString> publishing = m_seams->publish(changeSummary, *plan, requestId, *trip, driverId, snapshot);
    // A failure keeps the request id: the same data sent again is the same request.
    const QString answer = co_await std::move(publishing);
    // Sent: with the account gone there is nothing left to forget.
    if (alive) {
        // After a success the same data sent again is a new request with a new id.
        forgetRequest(fingerprint);
        m_seams->forgetTrip(workOrderId);
    }
    co_return answer;
}

// Returns the remembered id for this fingerprint, else creates and stores one. Entries stand
// oldest first and a lookup does not move them, so the earliest created goes first once the limit
// is passed; a retry of that data then gets a fresh id.
QString DriverOrderSendCoordinator::requestIdFor(const QString& fingerprint)
{
    for (const auto& [key, id] : m_requestIds)
        if (key == fingerprint)
            return id;
    const QString id = m_seams->newRequestId();
    m_requestIds.append({fingerprint, id});
    while (m_requestIds.size() > maxRememberedRequests)
        m_requestIds.removeFirst();
    return id;
}

void DriverOrderSendCoordinator::forgetRequest(const QString& fingerprint)
{
    m_requestIds.removeIf([&](const std::pair<QString, QString>& entry) { return entry.first == fingerprint; });
}

// Account scope ties the running flights and remembered ids to one account.
const Provider<DriverOrderSendCoordinator> driverOrderSendCoordinatorProvider{"driverOrderSendCoordinator", ProviderScope::account,
    [](Ref& ref) {
        return std::make_unique<DriverOrderSendCoordinator>(
            DriverOrderSendCoordinator::accountSeams(ref.watch(tripsRepositoryProvider), ref.watch(routePlanRepositoryProvider)));
    }};

} // namespace quorvane

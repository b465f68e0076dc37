// The saved route plan of the editor's work order: forgetting it before a load, restoring it
// after, completing the chosen PTV legs' details and storing the plan after a save.

#include "routing/planning/RouteErrorTexts.h"
#include "routing/planning/RouteLegs.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "routing/clients/CanonicalJson.h"
#include "routing/planning/EditorRouteCalculation.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The canonical fingerprint of a published driver snapshot; none without one.
std::optional<QString> snapshotFingerprint(const std::optional<Json>& snapshot)
{
    // Uses the same canonical form as driverSnapshotFingerprint, so the two values can be
    // compared.
    return snapshot ? std::optional<QString>(canonicalJsonFingerprint(*snapshot)) : std::nullopt;
}

} // namespace

// Clears everything tied to the previous work order and leaves the controller in the restoring
// state. restoreSavedPlan does not raise that state itself but ends it, so it has to follow; until
// then no alternatives load starts and no plan is saved.
void RouteLegsController::reset()
{
    editorSide().setRestoring(true);
    m_restoring = true;
    // A restore still waiting for the store sees the changed number and drops its answer.
    ++m_restoreGeneration;
    m_autoLoadTimer.cancel();
    // Does the same for an alternatives load in flight, whose legs belong to the old rows.
    ++m_alternativesGeneration;
    cancelTollEstimates();
    m_lastSignature.reset();
    m_loadedSignature.reset();
    m_savedPlanFingerprint.reset();
    m_saveFailed = false;
    m_restoreFailed = false;
    m_publishedPlanFingerprint.reset();
    m_publishedSnapshotFingerprint.reset();
    m_publishedWorkerId.reset();
    m_driverRouteOutdated = false;
    m_publishRequestKey.reset();
    m_publishRequestId.reset();
    m_loadedPlanWorkOrderId.reset();
    m_legOptionsCache.clear();
    m_legSignatures.clear();
    m_pinnedLegs.clear();
    // Published last, when all the fields behind the state are already cleared.
    publish(RouteLegsState{});
}

// Loads the stored plan and publishes its legs without searching for routes. Without a stored
// plan, or when the stops no longer fit it, fresh legs are built from the rows. A failure is shown
// as an error code and blocks loads, saves and publication until reset() runs.
QCoro::Task<void> RouteLegsController::restoreSavedPlan(Trip trip)
{
    m_rememberedWorkOrder = trip;
    // The number is read, not raised: reset() owns it, and a later reset makes this restore
    // outdated.
    const int generation = m_restoreGeneration;
    const std::shared_ptr<bool> alive = m_alive;
    const auto current = [&] { return *alive && m_restoreGeneration == generation; };
    std::exception_ptr failure;
    try {
        std::optional<SavedRoutePlan> saved;
        auto loading = planStore().loadRoutePlan(trip.id);
        saved = co_await std::move(loading);
        if (!current())
            co_return;
        m_loadedPlanWorkOrderId = trip.id;
        // Without a stored plan these become empty, so nothing counts as published.
        m_publishedPlanFingerprint = saved ? saved->publishedFingerprint : std::nullopt;
        m_publishedWorkerId = saved ? saved->publishedWorkerId : std::nullopt;
        m_publishedSnapshotFingerprint = saved ? snapshotFingerprint(saved->publishedSnapshot) : std::nullopt;
        const QList<ActivityFormRow> rows = currentRows();
        QList<RouteLegOptions> legs;
        if (!saved) {
            const TruckVehicleProfile profile = editorSide().vehicleProfile();
            legs = buildRouteSnapshot(rows, profile, {}).restoreLegOptions(rows);
        } else {
            // The stored profile goes to the editor first, so that what follows works with the
            // vehicle the plan was made for.
            editorSide().setVehicleProfile(saved->plan.profile);
            legs = saved->plan.restoreLegOptions(rows);
            if (legs.isEmpty()) {
                // The stops moved since: fresh legs with the stored profile; the next save stores
                // them, since the stored fingerprint is kept.
                legs = buildRouteSnapshot(rows, saved->plan.profile, {}).restoreLegOptions(rows);
                // Marks the driver's route as outdated, which makes the next save complete the
                // legs through prepareSavedRoute.
                m_driverRouteOutdated = true;
            }
            m_savedPlanFingerprint = saved->plan.fingerprint;
        }
        const QString signature = routeSignature();
        // Both signatures are set to the restored route, just as a load does at its start, before
        // the legs are published.
        m_lastSignature = signature;
        m_loadedSignature = signature;
        RouteLegsState next;
        next.legs = std::move(legs);
        // The state is built anew, so the enabled flag has to be carried in from its own member.
        next.enabled = m_enabled;
        publish(std::move(next));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && current()) {
        qDebug().noquote() << u"Saved route restore failed."_s;
        m_restoreFailed = true;
        RouteLegsState next = m_state;
        next.errorCode = u"saved_route_restore_failed"_s;
        try {
            publish(std::move(next));
        } catch (...) {
            // If even the error cannot be published, the restoring flags still have to fall, or
            // the editor would stay locked in that state.
            m_restoring = false;
            editorSide().setRestoring(false);
            throw;
        }
    }
    // An outdated restore leaves the flags alone, since they now belong to the reset that overtook
    // it.
    if (current()) {
        m_restoring = false;
        editorSide().setRestoring(false);
    }
}

// Completes the chosen PTV legs with tolls and guided navigation before a save, one leg after the
// other, and does nothing while the driver's route is up to date. Any failure is thrown on, so the
// plan is not stored with details missing.
QCoro::Task<void> RouteLegsController::prepareSavedRoute()
{
    if (!m_driverRouteOutdated)
        co_return;
    const int generation = m_alternativesGeneration;
    const std::shared_ptr<bool> alive = m_alive;
    for (int j = 0; j < m_state.legs.size(); ++j) {
        const RouteLegOptions& leg = m_state.legs[j];
        const RouteResult* selected = leg.selectedRoute();
        // Legs that already have guided navigation are skipped, so a repeated save asks only for
        // what is absent.
        if (!leg.complete || leg.busy || leg.alternatives.isEmpty() || !selected || selected->provider != u"ptv"_s ||
            selected->routeId.isEmpty() || selected->guidedNavigation)
            continue;
        const QString signature = routeSignature();
        // Copied before the first publish, which replaces the state that leg and selected point
        // into.
        const RouteResult route = *selected;
        // Kept beside the copy to tell the same route object from an equal one that was loaded
        // again in the meantime.
        const auto identity = route.details.segmentPointsMemo;
        // A scheduled or running estimate for this leg is dropped, so it cannot compete with the
        // one requested here.
        m_tollTimers.erase(j);
        m_tollTokens.remove(j);
        {
            RouteLegsState next = m_state;
            next.tollLegsRunning.insert(j);
            publish(std::move(next));
        }
        const QList<ActivityFormRow> rows = currentRows();
        const Instant now = m_clock.now().toUtc();
        // A leg without a row of its own is priced as if it left now.
        const Instant departure = j < rows.size() ? editor_route_calculation::departureOf(rows[j], now) : now;
        const TruckVehicleProfile profile = editorSide().vehicleProfile();
        std::exception_ptr failure;
        try {
            if (!tolls().pricesTolls())
                throw StateError(u"Route inputs changed while preparing the saved route."_s);
            auto pricing = tolls().estimateTolls(route, departure, profile);
            const RouteResult estimate = co_await std::move(pricing);
            // After the wait the leg must still show the very same route under the same inputs.
            // The alive flag is tested first because the other tests read members.
            const RouteResult* still = *alive && generation == m_alternativesGeneration && routeSignature() == signature &&
                                               j < m_state.legs.size()
                                           ? m_state.legs[j].selectedRoute()
                                           : nullptr;
            if (!still || !(*still == route) || still->details.segmentPointsMemo != identity)
                throw StateError(u"Route inputs changed while preparing the saved route."_s);
            // Only tolls and guided navigation come from the estimate; the line and the rest stay
            // those of the chosen route. An estimate without navigation does not erase what is
            // there.
            RouteResult priced = route;
            priced.tollTotal = estimate.tollTotal;
            priced.tollsByCountry = estimate.tollsByCountry;
            priced.tollSource = estimate.tollSource;
            priced.tollError = estimate.tollError;
            if (estimate.guidedNavigation)
                priced.guidedNavigation = estimate.guidedNavigation;
            RouteLegsState next = m_state;
            RouteLegOptions& changed = next.legs[j];
            changed.alternatives[changed.selectedIndex] = priced;
            const QList<RouteManipulationPoint> shape = changed.shapePoints;
            publish(std::move(next));
            applyLegRouteToRows(j, priced, shape);
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs after success and failure alike, so the leg does not keep its running mark.
        if (*alive && generation == m_alternativesGeneration) {
            RouteLegsState next = m_state;
            next.tollLegsRunning.remove(j);
            publish(std::move(next));
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!*alive)
            co_return;
    }
}

// Stores the plan for a saved work order, or returns early when there is nothing to store. Throws
// while a restore or a leg edit is pending, when the stops do not match, and when the store fails.
QCoro::Task<void> RouteLegsController::persistRoutePlan(Trip trip)
{
    const bool anyBusy = hasBusyRouteLeg(m_state);
    if (!m_savedPlanFingerprint && !m_restoring && !m_restoreFailed && !anyBusy && !m_state.hasUserChoice) {
        // No stored plan and no choice: the default route is implied.
        m_rememberedWorkOrder = trip;
        co_return;
    }
    if (m_restoreFailed)
        throw StateError(u"Retry loading the saved route settings before saving."_s);
    if (m_restoring)
        throw StateError(u"Route settings are still loading."_s);
    if (anyBusy)
        throw StateError(u"Resolve the pending route edit before saving."_s);
    const std::shared_ptr<bool> alive = m_alive;
    co_await prepareSavedRoute();
    // The preparation waits on the network, so the controller may be gone by now.
    if (!*alive)
        co_return;

    // The rows in the saved work order's stop order.
    const QList<ActivityFormRow> rows = currentRows();
    QHash<QString, int> byStopId;
    for (int i = 0; i < rows.size(); ++i) {
        // Rows without a stop id cannot be matched and are left out; if an id occurs twice, the
        // later row wins.
        if (!rows[i].stopId.isEmpty())
            byStopId.insert(rows[i].stopId, i);
    }
    QList<ActivityFormRow> ordered;
    QList<int> indices;
    for (const TripActivity& stop : trip.activities) {
        // A stop without an id counts as unmatched and fails the save, like an id the editor does
        // not have.
        const auto it = stop.stopId ? byStopId.constFind(*stop.stopId) : byStopId.constEnd();
        if (it == byStopId.constEnd())
            throw StateError(u"Saved work order stops differ from the route editor."_s);
        ordered.append(rows[*it]);
        indices.append(*it);
    }
    // A leg keeps its choice only while its two stops stay adjacent in the same order.
    QList<RouteLegOptions> renumbered;
    for (int j = 0; j + 1 < indices.size(); ++j) {
        // With indices 2, 3, 0 the leg from row 2 to 3 is kept and becomes leg 0, while the pair
        // 3, 0 has no leg to carry over.
        if (indices[j + 1] != indices[j] + 1)
            continue;
        for (const RouteLegOptions& leg : m_state.legs) {
            if (leg.legIndex != indices[j])
                continue;
            RouteLegOptions copy = leg;
            copy.legIndex = j;
            renumbered.append(std::move(copy));
        }
    }
    const TruckVehicleProfile profile = editorSide().vehicleProfile();
    const std::shared_ptr<const RouteSnapshot> snapshot = m_snapshotMemo.snapshotFor(ordered, profile, renumbered);
    // An unchanged plan of the same work order is not written again. After switching to another
    // work order, an equal fingerprint alone does not suffice.
    if (m_loadedPlanWorkOrderId == trip.id && m_savedPlanFingerprint == snapshot->fingerprint) {
        m_rememberedWorkOrder = trip;
        co_return;
    }
    try {
        auto saving = planStore().saveRoutePlan(trip.id, trip.updatedAt, *snapshot);
        co_await std::move(saving);
    } catch (...) {
        if (*alive) {
            // Remembered beyond the error code, so publishDriverRoute refuses until a later save
            // succeeds or reset() runs.
            m_saveFailed = true;
            RouteLegsState next = m_state;
            next.errorCode = u"saved_route_save_failed"_s;
            publish(std::move(next));
        }
        throw;
    }
    if (!*alive)
        co_return;
    m_saveFailed = false;
    if (m_state.errorCode) {
        RouteLegsState next = m_state;
        next.errorCode.reset();
        publish(std::move(next));
    }
    m_loadedPlanWorkOrderId = trip.id;
    m_savedPlanFingerprint = snapshot->fingerprint;
    m_rememberedWorkOrder = trip;
    // Also true when nothing was published yet, as an empty fingerprint differs from any value.
    m_driverRouteOutdated = m_publishedPlanFingerprint != snapshot->fingerprint;
}

} // namespace quorvane

namespace quorvane {

namespace {
// The one error code for every unmet precondition in publishDriverRoute that a save has to settle.
constexpr char kSaveFirst[] = "saved_route_save_first";
} // namespace

// Checks each stop before the request goes out; one with unresolved truck access stops the
// publication with an error. The repository is held by reference and must outlive the wait.
QCoro::Task<QString> publishSavedDriverRoute(RoutePlanRepository& plans, QString summary, QString planFingerprint,
    QString requestId, Trip trip, QString workerId, Json driverSnapshot)
{
    for (const TripActivity& stop : trip.activities) {
        if (hasUnresolvedTruckAccess(stop))
            throw StateError(u"truck_route_access_unresolved"_s);
    }
    co_return co_await plans.publishSavedDriverRoute(trip.id, workerId, trip.updatedAt, planFingerprint, requestId,
        std::move(driverSnapshot), summary);
}

QString RouteLegsController::driverSnapshotFingerprint(const Trip& trip) const
{
    return canonicalJsonFingerprint(driverPublishing().driverSnapshot(trip));
}

// Sends the saved plan to the driver once editor, saved plan and driver agree. Returns false
// without an error code when the legs are not ready or something is already running; a failure
// returns false and sets the code.
QCoro::Task<bool> RouteLegsController::publishDriverRoute(QString summary, QString workOrderId, QString workerId)
{
    syncWithDraft();
    const bool allComplete = std::all_of(m_state.legs.cbegin(), m_state.legs.cend(), [](const RouteLegOptions& l) { return l.complete; });
    // Empty legs are tested on their own, because all_of is true for an empty list.
    if (hasBusyRouteLeg(m_state) || m_state.loading || m_state.publishing || m_state.legs.isEmpty() || !allComplete)
        co_return false;
    {
        RouteLegsState next = m_state;
        // Set before the first wait, so a second call made meanwhile is turned away above.
        next.publishing = true;
        next.errorCode.reset();
        publish(std::move(next));
    }
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const auto saveFirst = [] { return StateError(QString::fromLatin1(kSaveFirst)); };
        if (m_restoring || m_restoreFailed || m_saveFailed)
            throw saveFirst();
        if (m_loadedPlanWorkOrderId != workOrderId || !m_savedPlanFingerprint)
            throw saveFirst();
        if (!m_rememberedWorkOrder || m_rememberedWorkOrder->id != workOrderId)
            throw saveFirst();
        // A copy, since the remembered work order can be replaced while the request is under way.
        const Trip saved = *m_rememberedWorkOrder;
        if (saved.driverId.value_or(QString()) != workerId)
            throw saveFirst();
        if (driverPublishing().editorPlanDiffers(saved))
            throw saveFirst();
        const TruckVehicleProfile profile = editorSide().vehicleProfile();
        // Rebuilds the fingerprint from the current rows, profile and legs, so an edit made after
        // the save is noticed.
        if (buildRouteSnapshot(currentRows(), profile, m_state.legs).fingerprint != *m_savedPlanFingerprint)
            throw saveFirst();

        const Json snapshot = driverPublishing().driverSnapshot(saved);
        const QString fingerprint = *m_savedPlanFingerprint;
        const QString key = canonicalJsonFingerprint(Json::array({saved.id.toStdString(),
            routePlanRevisionText(saved.updatedAt).toStdString(), workerId.toStdString(), fingerprint.toStdString(), snapshot,
            summary.toStdString()}));
        // The request id follows the content: repeating an unchanged publication after a failure
        // sends the same id, while a new summary, for example, gets a new one.
        if (m_publishRequestKey != key) {
            m_publishRequestKey = key;
            m_publishRequestId = driverPublishing().newRequestId();
        }
        auto publishing = driverPublishing().publishSavedDriverRoute(summary, fingerprint, *m_publishRequestId, saved, workerId, snapshot);
        const QString answer = co_await std::move(publishing);
        // The route was published even though the controller is gone, so the answer is still true.
        if (!*alive)
            co_return true;
        m_publishedPlanFingerprint = fingerprint;
        m_publishedSnapshotFingerprint = canonicalJsonFingerprint(snapshot);
        m_publishedWorkerId = workerId;
        m_rememberedWorkOrder = saved;
        m_driverRouteOutdated = false;
        driverPublishing().driverRoutePublished(saved.id);
        // Asked again because the notification runs other code, which may have ended this
        // controller.
        if (!*alive)
            co_return true;
        RouteLegsState next = m_state;
        next.publishing = false;
        next.message = answer;
        next.hasUserChoice = true;
        publish(std::move(next));
        co_return true;
    } catch (const AppError& e) {
        if (*alive) {
            RouteLegsState next = m_state;
            // Each failure path has to clear the flag, or no later publication could start.
            next.publishing = false;
            next.errorCode = e.message();
            publish(std::move(next));
        }
    } catch (const std::exception& e) {
        if (*alive) {
            RouteLegsState next = m_state;
            next.publishing = false;
            next.errorCode = QString::fromUtf8(e.what());
            publish(std::move(next));
        }
    }
    co_return false;
}

} // namespace quorvane

/*
 * Holds the part of the draft controller that starts, delays, cancels and ends route calculations,
 * the calculation itself being left to a hook. Each step copies `m_state`, changes the copy and
 * hands it to `publish`. `m_revision` ties late answers to their run: `startRun` raises it and
 * returns it, and the run's later calls do nothing once the number has moved on. Row edits go
 * through `scheduleRecalculation`, which merges requests made close together into one.
 */
#include "work_orders/api/RouteDraftController.h"

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvane {

void RouteDraftController::calculateRoute(int leg)
{
    // The request runs now, so a delayed one is dropped; otherwise the timer would start a second
    // calculation soon after.
    cancelPendingRecalculation();
    m_hooks.calculateRoute(leg);
}

int RouteDraftController::clampLegIndex(int leg) const
{
    const int n = int(m_state.rows.size());
    if (n < 2)
        return 0;
    // n rows have n - 1 legs, numbered 0 to n - 2: with 4 rows, leg 5 becomes 2 and leg -1 becomes
    // 0.
    return std::clamp(leg, 0, n - 2);
}

void RouteDraftController::scheduleRecalculation(int leg)
{
    if (!canRouteRows(m_state.rows)) {
        cancelPendingRecalculation();
        clearRoute(true);
        return;
    }
    int clamped = clampLegIndex(leg);
    // Requests waiting together keep the earliest leg: 3 followed by 1 gives 1, and a later 4
    // still leaves 1.
    if (m_pendingLeg)
        clamped = std::min(clamped, *m_pendingLeg);
    m_pendingLeg = clamped;
    m_recalcTimer = m_clock.startTimer(kRecalculationDelay, [this] {
        // The leg is taken and cleared before the hook runs, so a request the hook itself makes
        // starts afresh.
        const int from = m_pendingLeg.value_or(0);
        m_pendingLeg.reset();
        m_hooks.calculateRoute(from);
    });
}

void RouteDraftController::cancelPendingRecalculation()
{
    m_recalcTimer.cancel();
    m_pendingLeg.reset();
}

void RouteDraftController::invalidateCalculation()
{
    // The number rises even after the controller has closed, so that late answers are turned down;
    // only the publishing is skipped.
    ++m_revision;
    if (!m_alive)
        return;
    RouteDraftState next = m_state;
    next.pendingTollLegs.clear();
    publish(std::move(next));
}

void RouteDraftController::clearRoute(bool invalidate)
{
    if (invalidate)
        invalidateCalculation();
    // Copied after the invalidation, which publishes a state of its own that an earlier copy would
    // undo.
    RouteDraftState next = m_state;
    clearRowRouteFields(next.rows, 0);
    next.legPolylines.clear();
    next.stopMarkers.clear();
    endCalculation(next);
    next.pendingTollLegs.clear();
    publish(std::move(next));
}

void RouteDraftController::markRouteFailed()
{
    // Clearing comes first because `endCalculation` resets `routeFailed`.
    clearRoute(false);
    RouteDraftState next = m_state;
    next.routeFailed = true;
    publish(std::move(next));
}

void RouteDraftController::finishTollEstimate(int runRevision, int leg)
{
    if (!m_alive || runRevision != m_revision || !m_state.pendingTollLegs.contains(leg))
        return;
    RouteDraftState next = m_state;
    next.pendingTollLegs.remove(leg);
    publish(std::move(next));
}

void RouteDraftController::routingEngineChanged()
{
    // The rows and the drawn route stay as they are; `restartCalculation` is the one that also
    // clears them and schedules a new run.
    cancelPendingRecalculation();
    invalidateCalculation();
    m_cache.clear();
}

void RouteDraftController::restartCalculation()
{
    cancelPendingRecalculation();
    m_cache.clear();
    clearRoute(true);
    scheduleRecalculation(0);
}

void RouteDraftController::applyChosenRoute(QList<ActivityFormRow> rows, QList<QList<LatLng>> legPolylines,
    QList<RouteStopMarker> markers)
{
    RouteDraftState next = m_state;
    next.rows = withRoutedLegs(m_state.rows, std::move(rows));
    next.legPolylines = std::move(legPolylines);
    next.stopMarkers = std::move(markers);
    endCalculation(next);
    // Set after `endCalculation`, which empties the fraction.
    next.progressFraction = 1.0;
    publish(std::move(next));
}

void RouteDraftController::endCalculation(RouteDraftState& state)
{
    state.isCalculating = false;
    state.routeFailed = false;
    state.routeError.reset();
    state.progressTitle.reset();
    state.progressDetail.reset();
    state.progressFraction.reset();
    state.progress.reset();
}

int RouteDraftController::startRun()
{
    cancelPendingRecalculation();
    invalidateCalculation();
    // Passes false because the revision was raised just above.
    clearRoute(false);
    return m_revision;
}

void RouteDraftController::publishRunProgress(int run, const QString& title, const QString& detail, double fraction,
    std::optional<RouteCalculationProgress> progress)
{
    if (!isRunCurrent(run))
        return;
    RouteDraftState next = m_state;
    next.isCalculating = true;
    next.progressTitle = title;
    next.progressDetail = detail;
    next.progressFraction = fraction;
    next.progress = progress;
    publish(std::move(next));
}

void RouteDraftController::endRun(int run)
{
    if (!isRunCurrent(run))
        return;
    // The route, `routeFailed` and `routeError` are left as the run had them.
    RouteDraftState next = m_state;
    next.isCalculating = false;
    next.progress.reset();
    next.progressFraction.reset();
    next.progressTitle.reset();
    next.progressDetail.reset();
    next.pendingTollLegs.clear();
    publish(std::move(next));
}

void RouteDraftController::failRunRestoring(int run, RouteDraftState before, QString error)
{
    if (!isRunCurrent(run))
        return;
    // `before` replaces the whole state, rows included, so edits published since it was taken are
    // not kept.
    endCalculation(before);
    before.routeFailed = true;
    before.routeError = std::move(error);
    before.pendingTollLegs.clear();
    publish(std::move(before));
}

void RouteDraftController::applyRunResult(int run, QList<ActivityFormRow> rows, QList<QList<LatLng>> legPolylines,
    QList<RouteStopMarker> markers, QSet<int> pendingTollLegs)
{
    if (!isRunCurrent(run))
        return;
    RouteDraftState next = m_state;
    next.rows = withRoutedLegs(m_state.rows, std::move(rows));
    next.legPolylines = std::move(legPolylines);
    next.stopMarkers = std::move(markers);
    endCalculation(next);
    // These legs stay pending until `finishTollEstimate` removes them one by one.
    next.pendingTollLegs = std::move(pendingTollLegs);
    publish(std::move(next));
}

void RouteDraftController::failRun(int run, std::optional<QString> error)
{
    if (!isRunCurrent(run))
        return;
    // The message is written afterwards, since this call clears `routeError`.
    markRouteFailed();
    if (error) {
        RouteDraftState next = m_state;
        next.routeError = std::move(error);
        publish(std::move(next));
    }
}

} // namespace quorvane

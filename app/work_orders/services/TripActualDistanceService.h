#pragma once

// A completed work order's GPS actual distance and route: the stored distance while it is still
// trusted, else what the GPS source knows of it; the driven route is kept by the route recorder.
// Both lean on the GPS area's source and capture, and answer "no data" without them.

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripActualDistanceResult.h"
#include "work_orders/api/TripGpsActualsSeams.h"
#endif

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The stored distance as an available result when it is valid and current, else "no GPS data".
TripActualDistanceResult actualDistanceFromStored(const Trip& trip);

class TripActualDistanceService {
public:
    explicit TripActualDistanceService(ProviderContainer& account);
    // An open work order, or one whose stored distance is current: the stored result; otherwise
    // the GPS source's answer for it (none: no GPS data).
    QCoro::Task<TripActualDistanceResult> resolveForTrip(Trip trip);

private:
    ProviderContainer& m_account;
};
extern const Provider<TripActualDistanceService> tripActualDistanceServiceProvider;

class TripGpsRouteRecorder {
public:
    using Capture = TripGpsRouteCapture;

    TripGpsRouteRecorder(ProviderContainer& account, Capture capture);
    // Nothing for a work order that has a driven route already when no window is given.
    QCoro::Task<void> recordRoute(Trip trip, std::optional<Instant> queryEnd, std::optional<Instant> queryStart);
    bool canCapture() const { return bool(m_capture); }

private:
    ProviderContainer& m_account;
    Capture m_capture;
};
extern const Provider<TripGpsRouteRecorder> tripGpsRouteRecorderProvider;

// After a work order was completed: its actual distance resolved and its route recorded for the
// result's window, then the lists and views read afresh. Failures change nothing and are dropped.
QCoro::Task<void> captureActualDistanceAfterCompletion(ProviderContainer& account, Trip trip);

} // namespace quorvane

/*
 * Stands in for the services behind the legs controller by forwarding calls to the functions in a
 * LegScript. The path is the same for most calls: the controller calls a RouteLegsServices method,
 * the override looks at the matching function in the script, and either passes the arguments on or
 * gives a fixed answer. Toll pricing and leg search work in two steps instead: a yes-or-no method
 * reports whether the function is set, and the call itself relies on that answer. The asynchronous
 * overrides hand back or await the script's task, so a test decides when a step ends and with what
 * result.
 */
#pragma once

// The legs controller's services as a test scripts them, one behaviour at a time: what a test
// leaves unset answers as a service that has nothing there (the standard profile, PTV, no toll
// pricing, no leg search, no stored plan, nothing to publish).

#include "core/runtime/AppErrors.h"
#include "routing/planning/RouteLegs.h"

#include <QUuid>

#include <functional>
#include <memory>

namespace quorvane::testing {

// Every field may stay empty, and an empty std::function converts to false, which is what the
// overrides test. A coroutine lambda with captures keeps them in the closure stored here, so don't
// replace a function while a task it returned is still suspended.
struct LegScript {
    std::function<TruckVehicleProfile()> vehicleProfile;
    std::function<WorkOrderRoutingEngine()> engine;
    std::function<QCoro::Task<RouteResult>(RouteResult, Instant, TruckVehicleProfile)> estimateTolls;
    std::function<void(std::optional<int> forcedLeg, bool refresh)> loadAlternatives;
    std::function<void(int leg, int section, int variant)> applyShapingChoice;
    std::function<void(double)> setPricingTotalKilometers;
    std::function<QCoro::Task<std::optional<SavedRoutePlan>>(QString tripId)> loadRoutePlan;
    std::function<QCoro::Task<void>(QString tripId, Instant updatedAt, RouteSnapshot snapshot)> saveRoutePlan;
    std::function<void(const TruckVehicleProfile&)> setVehicleProfile;
    std::function<void(bool)> setRestoring;
    std::function<Json(const Trip&)> driverSnapshot;
    std::function<bool(const Trip& saved)> editorPlanDiffers;
    std::function<QCoro::Task<QString>(QString summary, QString planFingerprint, QString requestId, Trip trip, QString workerId,
        Json driverSnapshot)>
        publishSavedDriverRoute;
    std::function<void(const QString& tripId)> driverRoutePublished;
    std::function<QCoro::Task<QList<RouteLegOptions>>(QList<ActivityFormRow> rows, std::function<bool()> isCurrent, QSet<int> legs,
        QMap<int, QList<RouteManipulationPoint>> shapePoints, TruckVehicleProfile profile, QMap<int, RouteResult> initialRoutes,
        std::function<void(const RouteLegOptions&)> onProgress)>
        searchLegRoutes;
};

// The controller reference that two of the methods receive is left unnamed and not passed on, so a
// script sees only the plain values of the call.
class ScriptedLegServices : public RouteLegsServices {
public:
    explicit ScriptedLegServices(LegScript script = {}) : script(std::move(script)) {}

    TruckVehicleProfile vehicleProfile() override
    {
        return script.vehicleProfile ? script.vehicleProfile() : TruckVehicleProfile::standard();
    }
    WorkOrderRoutingEngine engine() override { return script.engine ? script.engine() : WorkOrderRoutingEngine::ptv; }
    // Tied to the script's function rather than to a flag, so the answer cannot disagree with what
    // estimateTolls can do.
    bool pricesTolls() const override { return bool(script.estimateTolls); }
    QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile) override
    {
        // No check here: call it only while pricesTolls() is true. An empty std::function throws
        // std::bad_function_call, and because this method is not a coroutine the exception leaves
        // at the call, not at the await.
        return script.estimateTolls(std::move(route), departure, std::move(profile));
    }
    void loadAlternatives(RouteLegsController&, std::optional<int> forcedLeg, bool refresh) override
    {
        if (script.loadAlternatives)
            script.loadAlternatives(forcedLeg, refresh);
    }
    void applyShapingChoice(RouteLegsController&, int leg, int section, int variant) override
    {
        if (script.applyShapingChoice)
            script.applyShapingChoice(leg, section, variant);
    }
    void setPricingTotalKilometers(double kilometres) override
    {
        if (script.setPricingTotalKilometers)
            script.setPricingTotalKilometers(kilometres);
    }
    QCoro::Task<std::optional<SavedRoutePlan>> loadRoutePlan(QString tripId) override
    {
        if (!script.loadRoutePlan)
            co_return std::nullopt;
        // The task is kept in this coroutine's frame while it is awaited, and awaited as an rvalue
        // so that the plan is moved out of it.
        auto loading = script.loadRoutePlan(std::move(tripId));
        co_return co_await std::move(loading);
    }
    QCoro::Task<void> saveRoutePlan(QString tripId, Instant updatedAt, RouteSnapshot snapshot) override
    {
        if (!script.saveRoutePlan)
            co_return;
        auto saving = script.saveRoutePlan(std::move(tripId), updatedAt, std::move(snapshot));
        co_await std::move(saving);
    }
    void setVehicleProfile(const TruckVehicleProfile& profile) override
    {
        if (script.setVehicleProfile)
            script.setVehicleProfile(profile);
    }
    void setRestoring(bool restoring) override
    {
        if (script.setRestoring)
            script.setRestoring(restoring);
    }
    Json driverSnapshot(const Trip& trip) override { return script.driverSnapshot ? script.driverSnapshot(trip) : Json::object(); }
    // Short-circuits to false when nothing is scripted, so the editor then counts as holding the
    // saved plan.
    bool editorPlanDiffers(const Trip& saved) override { return script.editorPlanDiffers && script.editorPlanDiffers(saved); }
    QCoro::Task<QString> publishSavedDriverRoute(QString summary, QString planFingerprint, QString requestId, Trip trip, QString workerId,
        Json snapshot) override
    {
        // The one unset function that fails instead of giving a neutral answer. This is a
        // coroutine, so the StateError is stored in the task and reaches the caller at its
        // co_await.
        if (!script.publishSavedDriverRoute)
            throw StateError(QStringLiteral("saved_route_save_first"));
        auto publishing = script.publishSavedDriverRoute(std::move(summary), std::move(planFingerprint), std::move(requestId),
            std::move(trip), std::move(workerId), std::move(snapshot));
        co_return co_await std::move(publishing);
    }
    void driverRoutePublished(const QString& tripId) override
    {
        if (script.driverRoutePublished)
            script.driverRoutePublished(tripId);
    }
    // Not scriptable: each call makes a new random id, 36 characters long without the braces. A
    // test can compare ids but cannot foretell one.
    QString newRequestId() override { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // Guards searchLegRoutes in the same way as pricesTolls guards the toll estimate.
    bool searchesLegs() const override { return bool(script.searchLegRoutes); }
    QCoro::Task<QList<RouteLegOptions>> searchLegRoutes(QList<ActivityFormRow> rows, std::function<bool()> isCurrent, QSet<int> legs,
        QMap<int, QList<RouteManipulationPoint>> shapePoints, TruckVehicleProfile profile, QMap<int, RouteResult> initial,
        std::function<void(const RouteLegOptions&)> onProgress) override
    {
        return script.searchLegRoutes(std::move(rows), std::move(isCurrent), std::move(legs), std::move(shapePoints), std::move(profile),
            std::move(initial), std::move(onProgress));
    }

    // Public, and read afresh on each call, so a test can set or swap a behaviour after
    // construction.
    LegScript script;
};

} // namespace quorvane::testing

#pragma once

// The work-order editor's route calculation: the route draft's calculation hook. A run takes the
// located stops, calculates every leg (no driving between identical positions, a cached leg at the
// same positions, else the company's routing client with the leg's appointment as departure and a
// 15 s limit), shows its progress, writes each leg into its first row and hands the kilometres to
// pricing; tolls the route came without are estimated afterwards in the background. Answers of a
// run that is no longer current are dropped; a failure ends as one of the route error keys.

#include "core/runtime/Clock.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/planning/TruckApproach.h"
#include "work_orders/api/RouteDraft.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

namespace editor_route_calculation {
// The departure of the leg after `row`: its appointment, or `now` without one.
Instant departureOf(const ActivityFormRow& row, const Instant& now);
} // namespace editor_route_calculation

// A cached leg (as the run stores it in the draft's cache) with a finite, non-negative distance and
// time, valid end positions and a non-empty line of valid points.
bool isValidCachedLeg(const Json& leg);

// Every input that changes a truck route of the editor, the stop positions aside: the routed
// profile, the trailer, the goods weight, the engine ("HERE" while the editor routes through
// HERE) and each stop's appointment. A run whose key differs from the cached legs' drops them.
QString truckAccessCacheKey(const TruckVehicleProfile& profile, const std::optional<Truck>& trailer, double goodsWeightKg,
    const QString& engine, const QList<ActivityFormRow>& rows);

struct EditorRouteCalculationHooks {
    // One leg of the company's routing client.
    std::function<QCoro::Task<RouteResult>(TruckVehicleProfile, LatLng, LatLng, std::optional<Instant>)> calculateLeg;
    // The route with its toll price, when it came without one.
    std::function<QCoro::Task<RouteResult>(RouteResult, Instant, TruckVehicleProfile)> estimateTolls;
    // The profile the editor routes with (the editor's vehicle profile provider, when it exists).
    std::function<TruckVehicleProfile()> vehicleProfile;
    // Where the route's kilometres go (the editor's pricing, when it exists).
    std::function<void(double kilometres)> setPricingTotalKilometers;
    // The company client's approach points and setting token, for legs between two towns.
    TruckApproachProvider approachProvider;
};

class EditorRouteCalculation : public QObject {
    // No signals: a QObject only so that its runs end with it.
public:
    static constexpr Clock::Duration kLegTimeout{15000};
    static constexpr Clock::Duration kTollDelay{100};

    EditorRouteCalculation(RouteDraftController& draft, Clock& clock, EditorRouteCalculationHooks hooks,
        QObject* parent = nullptr);
    ~EditorRouteCalculation() override;

    // Fills the draft's calculation hook (its other hooks are left as they are).
    void install();
    QCoro::Task<void> run(int leg);
    int runsStarted() const { return m_runs; }

private:
    // The leg through the approach search, within the leg's time limit.
    QCoro::Task<RouteResult> legWithin(TruckVehicleProfile profile, ActivityFormRow from, ActivityFormRow to,
        std::optional<Instant> departure, int run, std::function<void(int, int)> onApproachAttempt);
    QCoro::Task<void> estimateTolls(int run, QList<std::pair<int, RouteResult>> legs, TruckVehicleProfile profile);

    RouteDraftController& m_draft;
    Clock& m_clock;
    EditorRouteCalculationHooks m_hooks;
    int m_runs = 0;
    // Approach points that worked, for the next runs over the same stops (shared with legs still
    // running after their run ended).
    std::shared_ptr<TruckApproachCaches> m_approachCaches = std::make_shared<TruckApproachCaches>();
};

} // namespace quorvane

#pragma once

// The work-order editor's route calculation: the route draft's calculation hook. A run places the
// stops that have no position yet, calculates every leg, two at a time (no driving between
// identical positions, a cached leg at the same positions, else the company's routing client with
// the leg's appointment as departure and a 15 s limit), shows its stage and progress, writes each
// leg into its first row and hands the kilometres to pricing; tolls the route came without are
// estimated afterwards in the background and kept with the cached leg. Answers of a run that is
// no longer current (another run, another truck-access key) are dropped; a failure ends as one of
// the route error keys, and one the user's choices caused keeps the route shown before.

#include "core/runtime/Clock.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/clients/TruckApproach.h"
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

// A stop's place as the run found it: its position, whether only its town is known, its country.
struct FoundStopPlace {
    LatLng position;
    bool cityLevel = false;
    std::optional<QString> countryCode;
};

// What the editor's route run needs around it. The routing module implements it over the
// company's routing client (HERE while the editor routes through HERE), the place search and the
// editor's profile and pricing.
class EditorRouteServices {
public:
    virtual ~EditorRouteServices() = default;
    // One leg departing at `departure`.
    virtual QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to, Instant departure) = 0;
    // The route with its toll price, when it came without one.
    virtual QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile) = 0;
    // The company client's approach points and setting token, for legs between two towns.
    virtual TruckApproachProvider approachProvider() = 0;
    // The profile the editor routes with, read at each run.
    virtual TruckVehicleProfile vehicleProfile() = 0;
    // Where the route's kilometres go.
    virtual void setPricingTotalKilometers(double kilometres) = 0;
    // The place of a place id; none when the place search knows none (or fails).
    virtual QCoro::Task<std::optional<FoundStopPlace>> placeOfId(QString placeId) = 0;
    // The place of an address typed without a suggestion picked; none when the search finds none
    // (or fails).
    virtual QCoro::Task<std::optional<FoundStopPlace>> placeOfAddress(QString address) = 0;
};

class EditorRouteCalculation : public QObject {
    // No signals: a QObject only so that its runs end with it.
public:
    static constexpr Clock::Duration kLegTimeout{15000};
    static constexpr Clock::Duration kTollDelay{100};
    // Legs calculated at the same time within one run.
    static constexpr int kLegWorkers = 2;

    EditorRouteCalculation(RouteDraftController& draft, Clock& clock, std::shared_ptr<EditorRouteServices> services,
        QObject* parent = nullptr);
    ~EditorRouteCalculation() override;

    // Fills the draft's calculation hook (its other hooks are left as they are).
    void install();
    QCoro::Task<void> run(int leg);
    int runsStarted() const { return m_runs; }

    // One run's shared state (EditorRouteCalculation.cpp).
    struct Run;
    struct LegSlot;

private:
    QCoro::Task<void> calculate(std::shared_ptr<Run> run);
    // The rows with every stop placed (a place id through its details, a typed address through the
    // place search) and the rows that could not be; none once the run is no longer current.
    QCoro::Task<std::optional<std::pair<QList<ActivityFormRow>, QList<int>>>> resolveRowLocations(std::shared_ptr<Run> run,
        QList<ActivityFormRow> rows);
    QCoro::Task<void> legWorker(std::shared_ptr<Run> run);
    QCoro::Task<LegSlot> computeLeg(std::shared_ptr<Run> run, int leg);
    // The leg through the approach search, within the leg's time limit.
    QCoro::Task<RouteResult> legWithin(std::shared_ptr<Run> run, int leg, ActivityFormRow from, ActivityFormRow to, Instant departure);
    void publishProgress(const Run& run);
    void recordApproachProgress(std::shared_ptr<Run> run, int leg, int attempt);
    void fail(const Run& run, std::exception_ptr error);
    void showPlacedRows(const QList<ActivityFormRow>& rows);
    QCoro::Task<void> estimateTolls(std::shared_ptr<Run> run, int fromRow, int toRow, RouteResult route, Instant departure,
        QList<QList<double>> written);

    RouteDraftController& m_draft;
    Clock& m_clock;
    std::shared_ptr<EditorRouteServices> m_services;
    int m_runs = 0;
    // Approach points that worked, for the next runs over the same stops (shared with legs still
    // running after their run ended).
    std::shared_ptr<TruckApproachCaches> m_approachCaches = std::make_shared<TruckApproachCaches>();
};

} // namespace quorvane

#pragma once

// The per-leg route choices of the work-order editor. Between every two consecutive located stops
// lies one leg; the controller keeps, per leg, the alternatives offered, the one chosen, the user's
// shaping and the chosen route's toll estimate. It watches the route draft, the vehicle profile and
// the company's routing engine, drops every choice when the routing inputs change, and writes a
// chosen route back into the leg's first row. Loading alternatives and applying a section choice
// are other features' work: they enter through the parts of RouteLegsServices.

#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"
#include "core/runtime/ListenerList.h"
#include "domain/catalogue/RoutingEnums.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "routing/api/RouteResult.h"
#include "routing/planning/RouteLegOptions.h"
#include "routing/planning/RoutePlanRepository.h"
#include "routing/planning/RouteSnapshot.h"
#include "work_orders/api/RouteDraft.h"

#include <QList>
#include <QObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct RouteLegsState {
    bool enabled = false;
    bool loading = false;
    bool publishing = false;
    QList<RouteLegOptions> legs;
    // Error code or text of the last failed operation.
    std::optional<QString> errorCode;
    std::optional<QString> message;
    // The user picked an alternative or changed shaping since the last reset.
    bool hasUserChoice = false;
    int expectedLegCount = 0;
    QSet<int> tollLegsRunning;

    // A running load has in fact delivered every leg.
    bool allLegsResolved() const;
    // Not busy, no shaping or section choices, some alternative and none that runs into a restriction.
    static bool isLegResolved(const RouteLegOptions& leg);
};

// Some leg waits for a recalculation after its shaping changed (the editor does not save then).
bool hasBusyRouteLeg(const RouteLegsState& state);
// The leg's choice is not known to match the geometry stored in its row.
bool isLegIncomplete(const RouteLegOptions& leg);

// The most shaping points one leg may send besides the ungrouped ones; RoutePointLimitException
// when they do not fit at all.
int alternativePointBudget(int ungrouped, int groups);
// Hands out `n` units one per bucket per round, never past a bucket's capacity.
QList<int> distributeRoundRobin(const QList<int>& capacities, int n);
// The shaping points within PTV's route-point limit: ungrouped points are kept, each section group
// is thinned evenly.
QList<RouteManipulationPoint> fitShapePointsToLimit(const QList<RouteManipulationPoint>& points);
// Evenly spread points along the line (every 1 km resampled) to offer as shaping handles.
QList<LatLng> routeShapingCandidates(const QList<LatLng>& points);
// Where along the line (0..1 of its planar length) the point lies nearest.
double polylineFractionAt(LatLng point, const QList<LatLng>& polyline);
// A no-driving section, or a drive of at least two valid points with no negative distance or time.
bool isUsableRouteResult(const RouteResult& route);
// All segment points of the route, in order.
QList<LatLng> routePoints(const RouteResult& route);

// Writes the chosen route of a leg into the draft: the leg's first row gets its distance, time,
// tolls, line, shaping and approaches; the pending and running calculations and the cached legs go.
// Throws ArgumentError for a leg outside the located rows, StateError when the route does not fit
// the stops and FormatError "Truck access could not be verified." when its ends cannot be checked;
// the draft is then left as it was. `approaches` finds the leg's approach points (by default
// deriveWaypointApproaches); `setPricingTotalKilometers` receives the route's kilometres.
void applyLegRoute(RouteDraftController& draft, int legIndex, const QList<RouteManipulationPoint>& shapePoints,
    const RouteResult& route,
    const std::function<QList<WaypointApproach>(const ActivityFormRow& from, const ActivityFormRow& to, const RouteResult&)>& approaches = {},
    const std::function<void(double)>& setPricingTotalKilometers = {});

class RouteLegsController;

// What the legs controller reads and calls beyond the draft: the account's routing and editor
// (routeLegsProvider's), or a test's fake.
// What the legs ask of the features around them, cut by who asks: the editor the legs serve, the
// toll pricing, the alternatives' search, the stored plan and the driver's published route. Each
// part of the controller calls only its own; one object (the account's, or a test's) gives them all.

// The editor the legs serve.
class RouteLegsEditorSide {
public:
    virtual ~RouteLegsEditorSide() = default;
    virtual TruckVehicleProfile vehicleProfile() = 0;
    virtual WorkOrderRoutingEngine engine() = 0;
    virtual void setPricingTotalKilometers(double kilometres) = 0;
    // Puts a restored vehicle profile into the editor.
    virtual void setVehicleProfile(const TruckVehicleProfile& profile) = 0;
    // Mirrors `restoring` for screens that wait for the restore.
    virtual void setRestoring(bool restoring) = 0;
};

// The toll price of a route.
class RouteLegsTollPricing {
public:
    virtual ~RouteLegsTollPricing() = default;
    // Whether estimateTolls prices a route; without it the routes keep the tolls they came with.
    virtual bool pricesTolls() const = 0;
    // The route with its toll price.
    virtual QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile) = 0;
};

// The alternatives of the legs and their shaping.
class RouteLegsAlternativeSearch {
public:
    virtual ~RouteLegsAlternativeSearch() = default;
    // Loads the alternatives of every leg (or of one, forced) of `legs`.
    virtual void loadAlternatives(RouteLegsController& legs, std::optional<int> forcedLeg, bool refresh) = 0;
    // Applies variant `variant` of section `section` of a leg of `legs`.
    virtual void applyShapingChoice(RouteLegsController& legs, int leg, int section, int variant) = 0;
    // Whether searchLegRoutes searches legs; without it nothing loads.
    virtual bool searchesLegs() const = 0;
    // The search of the given legs (RouteAlternativesService.searchLegRoutes).
    virtual QCoro::Task<QList<RouteLegOptions>> searchLegRoutes(QList<ActivityFormRow> rows, std::function<bool()> isCurrent,
        QSet<int> legs, QMap<int, QList<RouteManipulationPoint>> shapePoints, TruckVehicleProfile profile,
        QMap<int, RouteResult> initialRoutes, std::function<void(const RouteLegOptions&)> onProgress) = 0;
};

// The stored plan of a work order and its save.
class RouteLegsPlanStore {
public:
    virtual ~RouteLegsPlanStore() = default;
    virtual QCoro::Task<std::optional<SavedRoutePlan>> loadRoutePlan(QString tripId) = 0;
    virtual QCoro::Task<void> saveRoutePlan(QString tripId, Instant updatedAt, RouteSnapshot snapshot) = 0;
};

// Publishing to the driver: the driver snapshot of a saved work order, whether the editor now
// shows other stops or goods than the saved work order, the call, and what follows a success
// (the assignment list and the work-order caches read again).
class RouteLegsDriverPublishing {
public:
    virtual ~RouteLegsDriverPublishing() = default;
    virtual Json driverSnapshot(const Trip& trip) = 0;
    virtual bool editorPlanDiffers(const Trip& saved) = 0;
    virtual QCoro::Task<QString> publishSavedDriverRoute(QString summary, QString planFingerprint, QString requestId, Trip trip,
        QString workerId, Json driverSnapshot) = 0;
    virtual void driverRoutePublished(const QString& tripId) = 0;
    // A fresh UUID v4 text.
    virtual QString newRequestId() = 0;
};

// Every part at once: what the controller is given.
class RouteLegsServices : public RouteLegsEditorSide,
                          public RouteLegsTollPricing,
                          public RouteLegsAlternativeSearch,
                          public RouteLegsPlanStore,
                          public RouteLegsDriverPublishing {
};

// Publishes the stored plan of a saved work order through the repository; StateError
// "truck_route_access_unresolved" before any call when a stop's truck access is unresolved
// (hasUnresolvedTruckAccess).
QCoro::Task<QString> publishSavedDriverRoute(RoutePlanRepository& plans, QString summary, QString planFingerprint,
    QString requestId, Trip trip, QString workerId, Json driverSnapshot);

// The radius of a shaping point placed or moved on the map: whole metres within 50..5000, 50
// when absent or not a number.
int shapingPointRadius(std::optional<double> value);

// The engine the company's routing setting names; ptv without a setting yet.
WorkOrderRoutingEngine workOrderRoutingEngineOf(const std::optional<RoutingProvider>& provider);

class RouteLegsController {
public:
    static constexpr Clock::Duration kAutoLoadDelay{150};
    static constexpr Clock::Duration kTollDelay{1000};
    static constexpr Clock::Duration kLegCacheLifetime{120000};
    static constexpr int kLegCacheSize = 24;
    // Selection values from here on encode a section variant: 1000 + 16 x section + variant.
    static constexpr int kSectionChoiceBase = 1000;

    RouteLegsController(RouteDraftController& draft, Clock& clock, std::unique_ptr<RouteLegsServices> services);
    ~RouteLegsController();
    RouteLegsController(const RouteLegsController&) = delete;
    RouteLegsController& operator=(const RouteLegsController&) = delete;

    const RouteLegsState& state() const { return m_state; }
    int addListener(std::function<void()> listener);
    void removeListener(int id) { m_listeners.remove(id); }

    // Switched on once the editor's route view shows; never switched off.
    void enableAlternatives();
    // Brings the legs in line with the rows, the profile and the engine (`previousEngine`: the
    // engine before a switch).
    void syncWithDraft(std::optional<WorkOrderRoutingEngine> previousEngine = std::nullopt);
    void vehicleProfileChanged() { syncWithDraft(); }
    void engineChanged(WorkOrderRoutingEngine previous) { syncWithDraft(previous); }

    // The draft's rows that carry any location input, in order.
    QList<ActivityFormRow> currentRows() const;
    static Json rowSignature(const ActivityFormRow& row);
    Json profileSummary() const;
    QString routeSignature(std::optional<WorkOrderRoutingEngine> engine = std::nullopt) const;
    QString legSignature(const RouteLegOptions& leg, const ActivityFormRow& from, const ActivityFormRow& to) const;

    void scheduleAutoLoad();
    void cancelTollEstimates();
    void scheduleTollEstimate(int legIndex, bool force = false);
    void selectAlternative(int legIndex, int value);
    void setLegAlternatives(int legIndex, QList<RouteManipulationPoint> shapePoints,
        std::optional<QMap<QString, int>> sectionChoices = std::nullopt);
    bool isLegReady(int legIndex) const;
    RouteLegOptions rebuildLegFromRow(const RouteLegOptions& leg, const ActivityFormRow& row) const;
    // Writes the route through applyLegRoute, telling syncWithDraft that the change is its own.
    void applyLegRouteToRows(int legIndex, const RouteResult& route, const QList<RouteManipulationPoint>& shapePoints);

    static constexpr std::chrono::milliseconds kNewLegSearchLimit{10000};
    // Loads the alternatives of every leg: unchanged legs and legs cached within two minutes are
    // kept, the others searched one after another (a new unshaped leg within 10 s, showing its
    // first routes as they come). Failures go into the state's error code, never thrown; the
    // legs from before stay.
    QCoro::Task<void> loadPtvAlternatives(std::optional<int> forcedLeg = std::nullopt, bool refresh = false);
    // Variant `variant` of section `section` chosen for a leg: an alternative (or a route from
    // before the shaping) that already takes every chosen variant is selected; otherwise the
    // variants become shaping points and the leg is loaded again.
    QCoro::Task<void> applyShapingChoice(int legIndex, int section, int variant);

    // A load's legs for the inputs of the moment, with the leg signatures they were loaded for.
    void applyLoadedLegs(QList<RouteLegOptions> legs, QMap<int, QString> legSignatures = {});
    // Ends with the controller: a context for connections and owned tasks.
    QObject* lifetime() const { return m_owner.get(); }
    bool isLoadCurrent(int generation, const QString& signature) const;
    static bool isLegChanged(const RouteLegOptions& rebuilt, const RouteLegOptions& current);
    std::optional<RouteLegOptions> cachedLegOptions(const QString& legSignature) const;
    void cacheLegOptions(const QString& legSignature, RouteLegOptions leg);
    bool driverRouteOutdated() const { return m_driverRouteOutdated; }
    // A saved plan of that work order was restored: it is what the driver has.
    void markPlanRestored(QString workOrderId)
    {
        m_loadedPlanWorkOrderId = std::move(workOrderId);
        m_driverRouteOutdated = false;
    }
    bool hasPendingAutoLoad() const { return m_autoLoadTimer.isPending(); }

    // The saved plan of a work order. reset() comes before a work order is loaded; the restore
    // re-applies the stored profile and leg choices to the rows and never throws.
    void reset();
    QCoro::Task<void> restoreSavedPlan(Trip trip);
    // Gives every chosen PTV leg without a guided-navigation code its details; throws on the first
    // failure and StateError "Route inputs changed while preparing the saved route." when the
    // inputs moved meanwhile.
    QCoro::Task<void> prepareSavedRoute();
    // Stores the plan of the work order as just saved, in its stop order, unless it is already
    // the stored one. Throws StateError for a refusal and the save's own failure.
    QCoro::Task<void> persistRoutePlan(Trip trip);
    const std::optional<Trip>& rememberedWorkOrder() const { return m_rememberedWorkOrder; }
    const std::optional<QString>& loadedPlanWorkOrderId() const { return m_loadedPlanWorkOrderId; }
    const std::optional<QString>& savedPlanFingerprint() const { return m_savedPlanFingerprint; }
    const std::optional<QString>& publishedPlanFingerprint() const { return m_publishedPlanFingerprint; }
    const std::optional<QString>& publishedSnapshotFingerprint() const { return m_publishedSnapshotFingerprint; }
    const std::optional<QString>& publishedWorkerId() const { return m_publishedWorkerId; }
    bool isRestoring() const { return m_restoring; }
    bool restoreFailed() const { return m_restoreFailed; }
    bool saveFailed() const { return m_saveFailed; }
    int restoreGeneration() const { return m_restoreGeneration; }

    // Sends the stored plan of the saved work order to its driver; false (with the reason in the
    // state's error code, none for a leg still loading or busy) when it cannot.
    QCoro::Task<bool> publishDriverRoute(QString summary, QString workOrderId, QString workerId);
    // The fingerprint of the driver snapshot that publishing the work order would send.
    QString driverSnapshotFingerprint(const Trip& trip) const;
    bool hasPendingTollEstimate(int legIndex) const;

    // Shaping from the map. Every edit is refused without a change for an invalid leg, point or
    // position; a rebuild past the provider's route-point limit leaves the leg as it was with the
    // limit's message as the state's error. A change stores the leg's points and asks the routing
    // provider again for that leg.
    QCoro::Task<void> addShapingPoint(int legIndex, LatLng position, std::optional<double> radius,
        std::optional<double> fraction = std::nullopt, std::optional<QString> label = std::nullopt);
    QCoro::Task<void> moveShapingPoint(int legIndex, int pointIndex, LatLng position, std::optional<double> radius = std::nullopt);
    QCoro::Task<void> removeShapingPoint(int legIndex, int pointIndex);
    // Every leg loses its shaping; nothing while alternatives load or when no leg is shaped.
    QCoro::Task<void> clearAllShaping();
    // The route choices are shown on a map: the alternatives load unless every leg is settled.
    QCoro::Task<void> activateAlternatives();
    // The route choices were shown on a map: once per controller, while no load runs, the legs
    // are marked shown and their alternatives are scheduled.
    void noteMapShown();
    // Drops every choice and builds the legs again (running searches are ignored).
    void resetRouteChoices();
    // The choices are hidden: running searches and toll estimates are ignored from now on.
    void deactivateAlternatives();

    // The line a leg's shaping is measured along: the chosen alternative of a settled leg, else
    // the stored line of the leg's first row, else none.
    QList<LatLng> legRouteLine(int legIndex) const;
    bool isShapingPointIndexValid(int legIndex, int pointIndex) const;
    static bool isValidMapPosition(LatLng position);
    // The leg's section choices whose anchor lies before `fraction` along the line.
    static QMap<QString, int> shapingSelectionsBefore(const RouteLegOptions& leg, const QList<LatLng>& line, double fraction);
    // The leg's shaping points with `selections` turned into 100 m points of their sections, in
    // order along the line, leaving room for `extraPoints`; RoutePointLimitException when the
    // kept points and the extra ones do not fit the provider's limit.
    static QList<RouteManipulationPoint> buildLegShapingPoints(const RouteLegOptions& leg, const QMap<QString, int>& selections,
        const QList<LatLng>& line, double fraction, int extraPoints = 0);
    static RouteLegOptions clearLegShaping(const RouteLegOptions& leg);

private:
    void publish(RouteLegsState state);
    bool draftBusy() const;
    bool rowReady(const ActivityFormRow& row) const;
    bool routeMatchesRow(const RouteLegOptions& leg, const RouteResult& route, const ActivityFormRow& row) const;
    QCoro::Task<void> runTollEstimate(int legIndex, std::shared_ptr<int> token, QString signature, int generation,
        TruckVehicleProfile profile, Instant departure, RouteResult route);
    bool isTollRequestCurrent(int legIndex, const std::shared_ptr<int>& token, const QString& signature, int generation,
        const RouteResult& route) const;
    void applyPricedRoute(int legIndex, RouteResult priced);
    // The steps of loadPtvAlternatives. Each leg's step answers false once the load is no longer
    // current (nothing more of it may be shown) and throws what fails the load.
    struct AlternativesLoad;
    // A leg kept as loaded (nothing of it changed) or taken from the cache; none on a refresh.
    std::optional<RouteLegOptions> reusedLeg(AlternativesLoad& load, int legIndex, const QString& key) const;
    QCoro::Task<bool> loadLegAlternatives(AlternativesLoad& load, int legIndex);
    // The leg's routes from the search (a new unshaped leg within the time limit, its first routes
    // shown as they come); none once the load is no longer current.
    QCoro::Task<std::optional<RouteLegOptions>> searchLegAlternatives(const AlternativesLoad& load, int legIndex,
        const QMap<int, RouteResult>& initial);
    // The sections where the leg's alternatives part, with the leg's choices from before.
    QCoro::Task<bool> findLegSections(const AlternativesLoad& load, int legIndex, RouteLegOptions& leg);
    // A route that misses the chosen variants is searched again through points of theirs.
    QCoro::Task<bool> steerLegOntoChoices(const AlternativesLoad& load, int legIndex, RouteLegOptions& leg,
        const QMap<int, RouteResult>& initial);
    void publishLoadFailure(const std::exception_ptr& error, const QList<RouteLegOptions>& before);
    void finishLoad(const AlternativesLoad& load);

    RouteDraftController& m_draft;
    Clock& m_clock;
    // The parts of the services each part of the controller calls.
    RouteLegsEditorSide& editorSide() const { return *m_services; }
    RouteLegsTollPricing& tolls() const { return *m_services; }
    RouteLegsAlternativeSearch& alternativeSearch() const { return *m_services; }
    RouteLegsPlanStore& planStore() const { return *m_services; }
    RouteLegsDriverPublishing& driverPublishing() const { return *m_services; }

    std::unique_ptr<RouteLegsServices> m_services;
    // Owns the toll estimates: they end with the controller.
    std::unique_ptr<QObject> m_owner;
    RouteLegsState m_state;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_enabled = false;
    // A map has shown the route choices once; later showings change nothing.
    bool m_mapShownNoted = false;
    int m_alternativesGeneration = 0;
    std::optional<QString> m_lastSignature;
    std::optional<QString> m_loadedSignature;
    bool m_applyingLegRoute = false;
    bool m_restoring = false;
    bool m_restoreFailed = false;
    bool m_driverRouteOutdated = false;
    std::optional<QString> m_loadedPlanWorkOrderId;
    std::optional<Trip> m_rememberedWorkOrder;
    std::optional<QString> m_savedPlanFingerprint;
    // The plan of an unchanged route is the snapshot built for the save before.
    RouteSnapshotMemo m_snapshotMemo;
    std::optional<QString> m_publishedPlanFingerprint;
    std::optional<QString> m_publishedSnapshotFingerprint;
    std::optional<QString> m_publishedWorkerId;
    // The driver-route publishing's request: a repeated press with the same inputs reuses the id.
    std::optional<QString> m_publishRequestKey;
    std::optional<QString> m_publishRequestId;
    int m_restoreGeneration = 0;
    bool m_saveFailed = false;
    TimerHandle m_autoLoadTimer;
    std::unordered_map<int, TimerHandle> m_tollTimers;
    QMap<int, std::shared_ptr<int>> m_tollTokens;
    QMap<int, QString> m_legSignatures;
    QSet<int> m_pinnedLegs;
    QList<std::pair<QString, std::pair<Instant, RouteLegOptions>>> m_legOptionsCache;
    int m_draftListener = -1;
    ListenerList m_listeners;
};

class Ref;
template<typename T>
class Provider;
std::unique_ptr<RouteLegsController> makeRouteLegsController(Ref& ref);
// The per-leg choices of the editor's route draft; they live while the editor listens.
extern const Provider<RouteLegsController> routeLegsProvider;
// True while a saved plan is being restored, so other screens can wait for it.
extern const Provider<bool> savedPlanRestoringProvider;

} // namespace quorvane

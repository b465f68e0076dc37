#pragma once

// The route draft of the work-order editor: the stop rows in driving order and what was drawn of
// their route. The controller decides which edits make legs stale, debounces recalculations and
// time-zone look-ups on the clock it is given, and keeps a revision so that answers of outdated
// calculations can be dropped. The calculation, the time-zone look-up and the geocoding of typed
// addresses are hooks that the routing features fill; by default they do nothing.

#include "core/models/LatLng.h"
#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "partners/api/StopAddressValidator.h"
#include "work_orders/api/ActivityFormRow.h"
#include "work_orders/api/RouteDraftState.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quorvane {

class ProviderContainer;
class Ref;
template<typename T>
class Provider;

// Leg results of earlier calculations, keyed "<from row>_<to row>", for the routing's run to reuse.
class RouteResultCache {
public:
    static QString legCacheKey(int fromRow, int toRow);
    void put(int fromRow, int toRow, Json leg) { m_entries.insert(legCacheKey(fromRow, toRow), std::move(leg)); }
    std::optional<Json> lookup(int fromRow, int toRow) const;
    // Drops every leg that involves a row at `bound` or later.
    void dropStaleLegEntries(int bound);
    void clear()
    {
        m_entries.clear();
        key.reset();
    }
    int size() const { return int(m_entries.size()); }
    // The entries belong to another truck-access key (or to none).
    bool keyDiffers(const QString& truckAccessKey) const { return key != truckAccessKey; }

    // The truck-access key the entries belong to.
    std::optional<QString> key;

private:
    QMap<QString, Json> m_entries;
};

// One loading and one unloading row.
QList<ActivityFormRow> defaultActivityRows();
QString newStopId();

// Empties the route-to-next fields of every row from `from` on (from 0 when negative).
void clearRowRouteFields(QList<ActivityFormRow>& rows, int from);
// A calculated route's rows as they stand now: the rows a run read when it started, as edited
// since (an appointment, a note, the goods, a time zone), each with the run's route-to-next
// fields. A row the run did not read stays out.
QList<ActivityFormRow> withRoutedLegs(const QList<ActivityFormRow>& current, QList<ActivityFormRow> routed);
// At least two located rows and none still resolving its address.
bool canRouteRows(const QList<ActivityFormRow>& rows);
// A row with a kind, an address, a place or a valid position.
bool isStopRowInUse(const ActivityFormRow& row);
// The leg of `from` to `to` is a leg between identical positions: the same valid position,
// distance 0, time 0, toll 0, an empty point list, no shaping and no violations.
bool isNoDrivingLeg(const ActivityFormRow& from, const ActivityFormRow& to);
// The time of a drive of that many metres at 80 km/h, whole seconds.
qint64 estimatedTravelSeconds(double metres);
// Whether the edit from `before` to `after` touches what the route is made of.
bool isLocationRelevantChange(const ActivityFormRow& before, const ActivityFormRow& after);

// The date part of the nearest earlier row's appointment (searching from index - 1 down).
std::optional<QDate> previousStopDate(const QList<ActivityFormRow>& rows, int index);
// The rows after `index` once the row at `index` holds its new appointment: undated later rows get
// a date (the matching unloading stop of a loading stop takes its whole appointment), earlier-dated
// ones move onto the running date keeping their time of day. Unchanged rows stay as they are.
QList<ActivityFormRow> cascadeAppointmentDates(QList<ActivityFormRow> rows, int index);
// The row at index `to` after moving the row at `from` into insertion slot `slot` (counted before
// the removal); -1 when the move is void.
int finalIndexForSlot(int from, int slot, int count);

// Where the routing features enter the draft. Each default does nothing.
struct RouteDraftHooks {
    // Gives every hook its do-nothing default (built once, in the controller's own file).
    RouteDraftHooks();

    // Calculates the route from the leg starting at this row.
    std::function<void(int leg)> calculateRoute;
    // Looks up the time zones of these rows and hands them back through applyRowUpdates.
    std::function<void(QList<int> rows)> resolveTimeZones;
    // Geocodes the typed address of the row for that address revision (after the typing pause);
    // a row it leaves unplaced goes to the route calculation, which looks it up.
    std::function<void(int row, int revision)> resolveTypedAddress;
    // The truck-access key of the rows; a change invalidates the cached legs.
    std::function<QString(const QList<ActivityFormRow>&)> truckAccessKey;
};

class RouteDraftController {
public:
    static constexpr Clock::Duration kRecalculationDelay{250};
    static constexpr Clock::Duration kTimeZoneDelay{120};
    static constexpr Clock::Duration kAddressResolutionDelay{300};

    explicit RouteDraftController(Clock& clock, RouteDraftHooks hooks = {});
    ~RouteDraftController();
    RouteDraftController(const RouteDraftController&) = delete;
    RouteDraftController& operator=(const RouteDraftController&) = delete;

    // Called after every change of the state; the id removes the listener again.
    int addListener(std::function<void()> listener);
    void removeListener(int id) { m_listeners.remove(id); }

    const RouteDraftState& state() const { return m_state; }
    const QList<ActivityFormRow>& rows() const { return m_state.rows; }
    int revision() const { return m_revision; }
    RouteResultCache& resultCache() { return m_cache; }
    const RouteDraftHooks& hooks() const { return m_hooks; }
    void setHooks(RouteDraftHooks hooks) { m_hooks = std::move(hooks); }
    // Keeps what fills the hooks alive exactly as long as the draft (released first when it goes).
    void attach(std::shared_ptr<void> helper) { m_attachment = std::move(helper); }

    // --- rows ---
    void setRow(int index, const ActivityFormRow& row) { updateRow(index, row, true); }
    void updateRow(int index, ActivityFormRow row, bool recalculate);
    // Appends an unloading stop dated the day of the last dated stop (time type "none").
    void addRow();
    // Removes the stop at index unless it is the only one.
    bool removeRow(int index);
    // Rows filled from an imported document.
    void replaceRows(QList<ActivityFormRow> rows, QList<StopPlanIssue> issues);
    // Rows of an imported document whose addresses are still being validated: no route and no
    // calculation until the validation asks for one (the default rows when there are none).
    void replaceRowsForReview(QList<ActivityFormRow> rows, QList<StopPlanIssue> issues);
    // The route calculation could not place the rows at `indices` of `rows` (others are skipped):
    // they need review ("place-details-unresolved") and lose their place and time zone; every
    // leg, the cached legs and the running calculation go.
    void markRowsUnresolved(QList<ActivityFormRow> rows, const QList<int>& indices);
    // Rows whose edit leaves the route as it is (the goods they hold): one update, no recalculation.
    void setRowsKeepingRoute(QList<ActivityFormRow> rows);
    // Rows refreshed by a background step (the time-zone look-up).
    void applyRowUpdates(QList<ActivityFormRow> rows);
    // The rows of a saved work order with what can be drawn of its stored route.
    void restoreFromSavedStops(QList<ActivityFormRow> rows, bool routeUsable, QList<LatLng> markers,
        QList<QList<LatLng>> legs);
    // Back to the two default rows with no route.
    void reset();
    int indexOfRow(const QString& identity) const;
    // The answer of the typed-address resolution asked for the row `identity` at `revision` with
    // `text`: written only while the row still has that revision and that text (blanks and letter
    // case aside). The row takes the resolved address (else the typed one), place, position,
    // country and city-level flag; it is resolved when the answer has a valid position and needs
    // review with the answer's issue otherwise. The route is cleared from the previous leg and,
    // once resolved and no row is still resolving, calculated again from there.
    void applyTypedAddressResolution(const QString& identity, int revision, const QString& text, const AddressResolution& found);

    // --- appointments ---
    std::optional<QDate> previousStopDate(int index) const { return quorvane::previousStopDate(m_state.rows, index); }
    // Sets a stop's appointment and carries its date on to the later stops.
    void applyRowTime(int index, ActivityFormRow row);

    // --- location edits ---
    bool applyStopLocation(int index, const QString& address, std::optional<QString> countryCode,
        std::optional<QString> placeId, std::optional<LatLng> position, std::optional<QString> companyName = std::nullopt,
        bool allowInvalidCoordinates = false, const std::optional<Address>& savedAddress = std::nullopt);
    // A saved place chosen for a stop (an address-book entry or a customer's saved address): its
    // position is taken even when invalid (the stop then needs review), and an address-book entry
    // also offers its preferred loading time where the stop has no appointment of its own.
    bool applySavedLocation(int index, const QString& address, const QString& companyName,
        const std::optional<Address>& savedAddress, std::optional<QString> placeId, std::optional<LatLng> position);
    void markStopCoordinatesInvalid(int index, const QString& address);
    // The row's new address revision, or -1 for an index outside the rows.
    int editStopAddressText(int index, const QString& text);
    void moveRow(int from, int slot);

    // --- the route ---
    int clampLegIndex(int leg) const;
    void scheduleRecalculation(int leg);
    // Runs the calculation hook now from that leg, in place of any pending one.
    void calculateRoute(int leg);
    void cancelPendingRecalculation();
    void invalidateCalculation();
    void clearRoute(bool invalidate = false);
    void markRouteFailed();
    void finishTollEstimate(int runRevision, int leg);
    void scheduleTimeZoneResolution(const QList<int>& indices);
    void clearResultCache() { m_cache.clear(); }
    // The company's routing engine changed: nothing calculated so far counts.
    void routingEngineChanged();
    // Calculates the whole route again from the first leg, without the cached legs.
    void restartCalculation();
    // A route chosen for a leg outside any run: the rows with the chosen leg, the drawn legs and
    // markers; no calculation is left running, pending or shown as failed.
    void applyChosenRoute(QList<ActivityFormRow> rows, QList<QList<LatLng>> legPolylines, QList<RouteStopMarker> markers);

    // --- one calculation run (the calculation hook drives these) ---
    // A new run: the revision is raised and the drawn route cleared; returns the run's revision.
    int startRun();
    // The run is the latest one and the controller lives.
    bool isRunCurrent(int run) const { return m_alive && run == m_revision; }
    // Shows the run's progress (with its stage and leg counts when given); nothing when the run is
    // no longer current.
    void publishRunProgress(int run, const QString& title, const QString& detail, double fraction,
        std::optional<RouteCalculationProgress> progress = std::nullopt);
    // The run's result: rows with their legs, the drawn legs and markers, the legs whose tolls are
    // still being estimated.
    void applyRunResult(int run, QList<ActivityFormRow> rows, QList<QList<LatLng>> legPolylines,
        QList<RouteStopMarker> markers, QSet<int> pendingTollLegs);
    // The run failed: the route is cleared and, when `error` is given, shown as failed with it.
    void failRun(int run, std::optional<QString> error);
    // The run failed on a choice of the user (an excluded country, an operation the provider
    // cannot do): the state before the run comes back, shown as failed with `error`.
    void failRunRestoring(int run, RouteDraftState before, QString error);
    // The run ended without a result of its own: no calculation shows as running and no toll
    // estimate as pending (nothing when the run is no longer current).
    void endRun(int run);

    // --- per-row timers ---
    void cancelRowTimer(const QString& identity);
    void cancelPendingStopLookups();
    bool hasRowTimer(const QString& identity) const { return m_rowTimers.count(identity) > 0; }
    bool hasPendingRecalculation() const { return m_recalcTimer.isPending(); }
    std::optional<int> pendingLeg() const { return m_pendingLeg; }
    bool hasPendingTimeZoneLookup() const { return m_timeZoneTimer.isPending(); }
    // Starts at once what of the route still waits for its pause: the look-ups of typed addresses
    // and the recalculation (a save does, so that it carries the route's estimate).
    void runPendingRouteWork();
    // A recalculation or a typed address's look-up waits for its pause, a calculation runs, or its
    // tolls are being estimated.
    bool isRouteWorkPending() const;

private:
    // No calculation running, failed or in progress.
    static void endCalculation(RouteDraftState& state);
    void publish(RouteDraftState state);
    void publishRowChange(QList<ActivityFormRow> rows, int fromLeg);
    // The current state with `rows`, its drawn route and calculation progress dropped.
    RouteDraftState withRowsAndNoRoute(QList<ActivityFormRow> rows) const;
    void ensureIdentities(QList<ActivityFormRow>& rows);
    // The typed address of the row `identity` at `revision` looked up, and routed when it stays unplaced.
    void resolveTypedRow(const QString& identity, int revision);

    Clock& m_clock;
    RouteDraftHooks m_hooks;
    RouteDraftState m_state;
    RouteResultCache m_cache;
    int m_revision = 0;
    bool m_alive = true;
    qint64 m_nextIdentity = 0;
    TimerHandle m_recalcTimer;
    std::optional<int> m_pendingLeg;
    TimerHandle m_timeZoneTimer;
    QSet<int> m_timeZoneWaiting;
    std::unordered_map<QString, TimerHandle> m_rowTimers;
    QMap<int, std::function<void()>> m_listeners;
    int m_nextListener = 0;
    std::shared_ptr<void> m_attachment;
};

// Listens to the company's routing engine: a switch drops the pending and the running
// calculation and the cached legs (and starts nothing).
std::unique_ptr<RouteDraftController> makeRouteDraftController(Ref& ref);
// The editor's route draft; it lives while the editor listens to it.
extern const Provider<RouteDraftController> routeDraftProvider;
// The company's routing engine: ptv until the routing features follow the company's setting.
extern const Provider<WorkOrderRoutingEngine> workOrderRoutingEngineProvider;
// True while the editor routes through HERE instead of the company's routing client.
extern const Provider<bool> useHereRoutingProvider;
// Empties the editor draft's cached legs after the current event (nothing without a draft).
void scheduleRouteCacheClear(ProviderContainer& account);

} // namespace quorvane

#pragma once

// Pricing the tolls a vehicle incurred over a stretch of its GPS history: every movement range
// map-matched and priced path by path at the time the vehicle entered it, a range that cannot be
// matched priced once along at most 25 of its points, a request budget checked beforehand, and
// priced ranges kept so that a repeated calculation costs nothing.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"
#include "core/runtime/ListenerList.h"
#include "core/models/LatLng.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/RouteWaypoint.h"

#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct HistoryRangePoint {
    LatLng position;
    Instant time;
    std::optional<double> heading;
    // What the provider reported, for cutting the history into driving ranges.
    std::optional<bool> ignition;
    std::optional<bool> engine;
    std::optional<double> odometerKm;
};

// The stretches in which the vehicle drove, in time order: a range opens at a point with ignition
// and engine on whose odometer moved by more than 0.0001 km (or is the first reading), keeps the
// points while the ignition stays on and closes at the first point without it; a range of one
// point is dropped. A point without an odometer reading never opens a range.
QList<QList<HistoryRangePoint>> splitHistoryIntoDrivingRanges(const QList<HistoryRangePoint>& points);
// "<profile key>::<lat>,<lng>,<epoch ms>|...", latitude and longitude with 5 decimals, the time
// in whole milliseconds rounded down: what a range's price is cached under.
QString historyTollRangeKey(const QString& profileKey, const QList<HistoryRangePoint>& samples);
// The settings of the truck that change a toll, joined by "|": the PTV profile, axles, weights,
// dimensions, emission class, routing mode, toll avoidance, traffic, trailers, tunnel code,
// excluded countries, hazardous goods and low-emission-zone approvals. Two profiles that price
// alike (their CO2 class, tunnel category or fuel alone differ) have the same fingerprint.
QString truckProfileFingerprint(const TruckVehicleProfile& profile);

// The points whose position can be priced (finite, within range, not both 0), by time, a point at
// the position of the last kept one dropped.
QList<HistoryRangePoint> historyTollValidPoints(QList<HistoryRangePoint> points);
// The few points a driving range is priced along: its ends, turns of 25 degrees or more once
// 200 m from the last kept point, and every 500 m or 180 s; then simplified (simplifyPolyline),
// ends kept. A range of fewer than 2 points has none.
QList<HistoryRangePoint> sampleHistoryTollRange(const QList<HistoryRangePoint>& range);

// One movement range of the history plan, with the key its price is cached under.
struct HistoryTollRange {
    QString key;
    QList<HistoryRangePoint> points;
};

struct HistoryTollRangeResult {
    double tollPrice = 0;
    QMap<QString, double> tollsByCountry;
    int apiCalls = 0;
    bool fallback = false;
};

struct HistoryTollPlan {
    QList<HistoryTollRange> ranges;
    int historyPoints = 0;
    int sampledPoints = 0;
    int estimatedApiCalls = 0;
    int cachedRanges = 0;
    int cachedFallbackRanges = 0;
    bool overBudget = false;
};

struct HistoryTollResult {
    double totalToll = 0;
    QMap<QString, double> tollsByCountry; // by country code
    int apiRequests = 0;
    int billableTransactions = 0;
    int cachedRanges = 0;
    int historyPoints = 0;
    int sampledPoints = 0;
    int ranges = 0;
    int fallbackRanges = 0;
    bool anyFallback = false;
};

struct HistoryTollPreview {
    int estimatedApiCalls = 0;
    int ranges = 0;
    int cachedRanges = 0;
    int cachedFallbackRanges = 0;
    bool overBudget = false;
};

// One path of a matched track: its PTV route id and the track position it starts at.
struct HistoryMatchedPath {
    QString routeId;
    int startIndex = 0;
};

// The map matching and pricing the service needs (HistoryTrackMatcher's: PTV's, checked against
// the company's setting). Each request a function makes is added to `budget` when one is given.
struct HistoryTollMatching {
    std::function<QCoro::Task<QList<HistoryMatchedPath>>(QList<TrackPosition> positions, PtvRequestBudget* budget)> match;
    std::function<QCoro::Task<RouteResult>(QString routeId, Instant departure, TruckVehicleProfile profile, PtvRequestBudget* budget)>
        priceRouteId;
    std::function<QCoro::Task<RouteResult>(Instant departure, TruckVehicleProfile profile, QList<LatLng> waypoints, PtvRequestBudget* budget)>
        priceWaypoints;
};

inline constexpr int kHistoryTollApiBudget = 250;
inline constexpr int kHistoryTollCallsPerRange = 3;
inline constexpr int kHistoryTollRangeCacheSize = 512;
inline constexpr std::chrono::milliseconds kHistoryTollRangePause{250};
inline constexpr int kHistoryTollFallbackWaypoints = 25;

// At most 25 points: all of them up to 25, else the first, every k-th (k = max(1, ceil((n - 2) /
// 23))) up to 24 points, then the last unless it is the last one taken.
QList<HistoryRangePoint> historyFallbackWaypoints(const QList<HistoryRangePoint>& points);

class HistoryTollService {
public:
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    HistoryTollService(HistoryTollMatching matcher, Delay delay);

    // The ranges with their estimate: 3 calls per range not in the cache, over budget above 250.
    HistoryTollPlan plan(QList<HistoryTollRange> ranges, int historyPoints, int sampledPoints) const;
    HistoryTollPreview preview(const HistoryTollPlan& plan) const;
    // StateError with the budget text before any request when the plan is over budget.
    QCoro::Task<HistoryTollResult> calculate(HistoryTollPlan plan, TruckVehicleProfile profile,
        std::function<void(int done, int total)> onProgress = {}, PtvRequestBudget* budget = nullptr);
    // `calculate` with its own request count: the result's API requests are the PTV and TomTom
    // requests this run made (none for ranges from the cache), its billable ones PTV's billable.
    QCoro::Task<HistoryTollResult> calculateCounted(HistoryTollPlan plan, TruckVehicleProfile profile,
        std::function<void(int done, int total)> onProgress = {});
    QCoro::Task<HistoryTollRangeResult> priceRange(HistoryTollRange range, TruckVehicleProfile profile, PtvRequestBudget* budget = nullptr);

    qsizetype cachedRangeCount() const { return m_cache.size(); }

private:
    const HistoryTollRangeResult* cached(const QString& key) const;
    void remember(const QString& key, HistoryTollRangeResult result);

    HistoryTollMatching m_matcher;
    Delay m_delay;
    // Oldest first; bounded so that a long-running screen does not grow it without end.
    QList<std::pair<QString, HistoryTollRangeResult>> m_cache;
    AsyncGuard m_lifetime;
};

// The points of a history selection cut into movement ranges, with the counts the result reports.
struct HistoryTollRanges {
    QList<HistoryTollRange> ranges;
    int historyPoints = 0;
    int sampledPoints = 0;
};
// The driving ranges of the valid points, each by its samples and keyed by the profile's
// fingerprint; a history without a driving range is one range of all its valid points. Sampled
// points: the samples of all ranges, or the valid points when fewer than 2 are valid.
HistoryTollRanges historyTollRanges(const QList<HistoryRangePoint>& points, const TruckVehicleProfile& profile);

struct HistoryTollPanelState {
    bool calculating = false;
    bool previewing = false;
    int rangesDone = 0;
    int rangesTotal = 0;
    std::optional<HistoryTollResult> result;
    std::optional<HistoryTollPreview> preview;
    std::optional<QString> error;
    std::optional<QString> previewError;
    std::optional<QString> calculationKey;
    std::optional<QString> previewKey;
};

// The state of the history screen's toll panel. `key` names the screen's selection (vehicle,
// period, selection, profile): an answer that arrives for an older key, or after the notifier
// went, changes nothing.
class HistoryTollNotifier {
public:
    using RangeCutter = std::function<HistoryTollRanges(const QList<HistoryRangePoint>& points)>;

    // Without a cutter the points are cut by historyTollRanges for the profile of each call.
    HistoryTollNotifier(std::shared_ptr<HistoryTollService> service, RangeCutter cut = {});
    ~HistoryTollNotifier();
    HistoryTollNotifier(const HistoryTollNotifier&) = delete;
    HistoryTollNotifier& operator=(const HistoryTollNotifier&) = delete;

    const HistoryTollPanelState& state() const { return m_state; }
    // Called after every change of the state; the id removes the listener again.
    int addListener(std::function<void()> listener);
    void removeListener(int id) { m_listeners.remove(id); }

    QCoro::Task<void> calculate(QList<HistoryRangePoint> points, QString key, TruckVehicleProfile profile);
    QCoro::Task<void> preview(QList<HistoryRangePoint> points, QString key, TruckVehicleProfile profile);
    // Back to the initial state; the answers of a running calculation or preview are dropped.
    void clear();

private:
    void publish(HistoryTollPanelState next);

    std::shared_ptr<HistoryTollService> m_service;
    RangeCutter m_cut;
    HistoryTollPanelState m_state;
    ListenerList m_listeners{1};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane

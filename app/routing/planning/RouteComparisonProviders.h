#pragma once

// How a screen asks for a route comparison: one provider member per request (work order and its
// revision, GPS window, fetch policy and refresh marker), so that a new revision, window or
// "Refresh from GPS" starts a new comparison and everything else reuses the one computed.

#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "routing/planning/RouteComparison.h"
#include "work_orders/api/TripActualDistanceResult.h"

#include <QHashFunctions>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QThreadPool;

namespace quorvane {

class TripGpsRepository;

// A refresh asked for once: the first comparison that reads it fetches afresh, later rebuilds of
// the same request do not.
class RouteComparisonRefresh {
public:
    bool pending() const { return m_pending; }
    bool consume()
    {
        const bool was = m_pending;
        m_pending = false;
        return was;
    }

private:
    bool m_pending = true;
};

struct RouteComparisonRequest {
    Trip trip;
    std::optional<Instant> windowStart;
    std::optional<Instant> windowEnd;
    RouteComparisonFetchPolicy policy = RouteComparisonFetchPolicy::allowBackfill;
    // Compared by identity: a new marker is a new request.
    std::shared_ptr<RouteComparisonRefresh> refresh;

    friend bool operator==(const RouteComparisonRequest& a, const RouteComparisonRequest& b)
    {
        return a.trip.id == b.trip.id && a.trip.updatedAt == b.trip.updatedAt && a.windowStart == b.windowStart
            && a.windowEnd == b.windowEnd && a.policy == b.policy && a.refresh.get() == b.refresh.get();
    }
};
size_t qHash(const RouteComparisonRequest& request, size_t seed = 0);

// The key of a refresh marker: the work order's revision and window.
struct RouteComparisonRefreshKey {
    QString tripId;
    Instant updatedAt;
    std::optional<Instant> windowStart;
    std::optional<Instant> windowEnd;
    friend bool operator==(const RouteComparisonRefreshKey&, const RouteComparisonRefreshKey&) = default;
};
size_t qHash(const RouteComparisonRefreshKey& key, size_t seed = 0);

inline constexpr std::chrono::milliseconds kComparisonRecordLimit{20000};
inline constexpr std::chrono::milliseconds kComparisonWorkLimit{60000};

struct RouteComparisonContext {
    TripGpsRepository& gps;
    // The current record of the work order; none when it is gone.
    std::function<QCoro::Task<std::optional<Trip>>(QString id)> readTrip;
    Clock& clock;
    QThreadPool& pool;
    // False once the asking provider went: the comparison then ends with none.
    std::function<bool()> live;
};

// The comparison for the request: the current record (at most 20 s), the refresh marker consumed
// (a pending one fetches afresh with backfill), the planned geometry, the GPS track and the
// analysis, those three within 60 s (TimeoutError beyond). Large inputs are analysed on `pool`.
QCoro::Task<std::optional<RouteComparison>> computeRouteComparison(RouteComparisonContext context,
    RouteComparisonRequest request);

extern const FutureProviderFamily<std::optional<RouteComparison>, RouteComparisonRequest> routeComparisonProvider;
extern const ProviderFamily<std::shared_ptr<RouteComparisonRefresh>, RouteComparisonRefreshKey> routeComparisonRefreshProvider;

// The comparison of a work order over the GPS window; `refresh`: the history is fetched again and
// a missing plan rebuilt.
class RouteComparisonSource {
public:
    virtual ~RouteComparisonSource() = default;
    virtual QCoro::Task<std::optional<RouteComparison>> compare(Trip trip, std::optional<Instant> windowStart,
        std::optional<Instant> windowEnd, bool refresh) = 0;
};

// How the distance explorer's comparison of `trip` may load: asking the GPS provider and the
// routing engine for what is missing (allowBackfill) only for an order measured by the stop probe
// (starting on or after the cut-over) that is completed, or whose GPS result is available with
// both ends of its window; stored data only otherwise.
RouteComparisonFetchPolicy varianceComparisonFetchPolicy(const Trip& trip, const std::optional<TripActualDistanceResult>& gps);

// The comparison card's loader over the two providers of `account` (the signed-in account's
// container): `refresh` stores a new marker first; a member that failed is loaded again.
std::shared_ptr<RouteComparisonSource> routeComparisonLoader(ProviderContainer& account,
    RouteComparisonFetchPolicy policy = RouteComparisonFetchPolicy::cachedOnly);

} // namespace quorvane

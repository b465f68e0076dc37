#pragma once

// Toll prices for routes another provider calculated: the route's line is resampled every 50 m
// (at most 16,000 positions), map-matched at PTV, checked to follow the same road corridor, and the
// PTV toll prices of the matched paths are summed. A match is kept 11 hours (it does not depend on
// the departure), a price 300 s per geometry, vehicle and 5-minute departure bucket; requests
// that overlap share one calculation. Pricing problems never fail the call: the route comes back
// with a toll error the user can retry on.

#include "core/runtime/Instant.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/api/PtvMapMatching.h"

#include <QList>
#include <QString>

#include <chrono>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class PtvRoutingClient;

inline constexpr double kTollMatchStepMetres = 50;
inline constexpr int kTollMatchSampleLimit = 16000;

// The first `limit` samples spread evenly over the dense points: sample j is dense point
// round((n - 1) * j / (limit - 1)); the dense points themselves when there are no more than
// `limit`. The dense index of every sample goes to `indexes`.
QList<LatLng> downsampleTollTrack(const QList<LatLng>& dense, int limit, QList<qsizetype>* indexes = nullptr);

class PtvTollMatcher {
public:
    static constexpr std::chrono::seconds kMatchLifetime{39600};
    static constexpr int kMatchCapacity = 32;
    static constexpr std::chrono::seconds kResultLifetime{300};
    static constexpr int kResultCapacity = 64;

    PtvTollMatcher(std::shared_ptr<PtvRoutingClient> ptv, QString companyId, Clock& clock);
    ~PtvTollMatcher();
    PtvTollMatcher(const PtvTollMatcher&) = delete;
    PtvTollMatcher& operator=(const PtvTollMatcher&) = delete;

    // The route with toll price, tolls by country and toll source "ptv", or with the toll error
    // "Toll estimate unavailable: <reason>. Retry toll calculation.".
    QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile);

    int cachedResults() const { return int(m_results.size()); }

    // The key texts, public for the tests that pin them.
    static QString geometryKey(const QString& companyId, const QList<LatLng>& points);
    static QString requestKey(const QString& geometryKey, const TruckVehicleProfile& profile, const Instant& departure);

    struct Pending;

private:
    struct CachedMatch {
        Instant expires;
        MatchedTrack track;
        qint64 order = 0;
    };
    struct CachedResult {
        Instant expires;
        RouteResult route;
        qint64 order = 0;
    };

    QCoro::Task<RouteResult> calculate(RouteResult route, QList<LatLng> points, QString geometryKey, Instant departure,
        TruckVehicleProfile profile);
    QCoro::Task<RouteResult> price(RouteResult route, QList<LatLng> points, QString geometryKey, Instant departure,
        TruckVehicleProfile profile);

    std::shared_ptr<PtvRoutingClient> m_ptv;
    QString m_companyId;
    Clock& m_clock;
    qint64 m_insertions = 0;
    std::map<QString, CachedMatch> m_matches;
    std::map<QString, CachedResult> m_results;
    std::map<QString, std::shared_ptr<Pending>> m_pending;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane

// The GPS actuals of a list of 1,000 completed work orders of 10 stops each, one linked truck
// each: every input fingerprint, and every stored snapshot tested for reuse (fingerprint match,
// payload read, plausibility) as a second list does before asking any provider, beside a bare
// loop that hashes the same texts, and the first map a list's live distances show (the stored
// distances of the same work orders). Budget: 50 ms each. Run by hand:
//   build/app/gps/tests/gps_actuals_benchmark

#include "domain/gps/TripGpsActualsRules.h"
#include "domain/tests/catalogue/TripStops.h"
#include "gps/tracks/TripGpsActualsResolver.h"
#include "work_orders/hub/DistanceInsights.h"

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

constexpr int kWorkOrders = 1000;
constexpr int kStops = 10;

struct Lists {
    QList<Trip> trips;
    QList<QList<GpsTruckProviderLink>> links;
    QList<std::optional<TripGpsSnapshot>> snapshots;
    QStringList texts;
};

const Lists& lists()
{
    static const Lists built = [] {
        Lists l;
        const Instant first = *Instant::parseIso(QStringLiteral("2026-11-03T08:00:00"));
        for (int i = 0; i < kWorkOrders; ++i) {
            Trip trip;
            trip.id = QStringLiteral("8d3c1f2a-4b5e-4c6d-9e7f-%1").arg(i, 12, 10, QLatin1Char('0'));
            trip.truckId = QStringLiteral("truck-%1").arg(i);
            trip.truckPlateNumber = QStringLiteral("CA%1AB").arg(i, 4, 10, QLatin1Char('0'));
            trip.status = QStringLiteral("completed");
            trip.totalDistance = 420000;
            for (int s = 0; s < kStops; ++s) {
                TripActivity stop = quorvane::testing::tripStop(s == 0 ? TripActivityType::loading : TripActivityType::unloading,
                    {}, first.addSecs(qint64(i) * 3600 + s * 5400), 42.6977 + s * 0.05, 23.3219 + s * 0.07);
                stop.isCompleted = true;
                stop.completedAt = stop.dateTime.toUtc().addSecs(600);
                trip.activities.append(stop);
            }
            GpsTruckProviderLink link;
            link.id = QStringLiteral("link-%1").arg(i);
            link.truckId = *trip.truckId;
            link.accountId = QStringLiteral("1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");
            link.vehicleId = QString::number(10000 + i);
            l.trips.append(trip);
            l.links.append({link});
            TripGpsSnapshot snapshot;
            snapshot.tripId = trip.id;
            snapshot.inputFingerprint = tripGpsInputFingerprint(trip, {link});
            snapshot.snapshotVersion = kTripGpsSnapshotVersion;
            snapshot.distancePayload = Json{{"status", "available"}, {"actual_distance_meters", 431250.0},
                {"source", "gps_odometer_stop_probe_v2_windowed"}, {"query_start_at", "2026-11-03T06:00:00Z"},
                {"query_end_at", "2026-11-03T20:00:00Z"}, {"verified_window", true}};
            l.snapshots.append(snapshot);
            l.texts.append(snapshot.inputFingerprint.repeated(6));
        }
        return l;
    }();
    return built;
}

void BM_InputFingerprints(benchmark::State& state)
{
    const Lists& l = lists();
    for (auto _ : state) {
        for (qsizetype i = 0; i < l.trips.size(); ++i)
            benchmark::DoNotOptimize(tripGpsInputFingerprint(l.trips[i], l.links[i]));
    }
}
BENCHMARK(BM_InputFingerprints)->Unit(benchmark::kMillisecond);

void BM_SnapshotReuse(benchmark::State& state)
{
    const Lists& l = lists();
    const Instant now = *Instant::parseIso(QStringLiteral("2026-12-30T09:00:00Z"));
    for (auto _ : state) {
        int reused = 0;
        for (qsizetype i = 0; i < l.trips.size(); ++i) {
            const QString fingerprint = tripGpsInputFingerprint(l.trips[i], l.links[i]);
            reused += TripGpsActualsResolver::resultFromSnapshot(fingerprint, now, l.snapshots[i], l.trips[i]).has_value();
        }
        if (reused != kWorkOrders)
            state.SkipWithError("a snapshot was not reused");
    }
}
BENCHMARK(BM_SnapshotReuse)->Unit(benchmark::kMillisecond);

// The live distances' first map: the distances the same work orders hold (entered by hand; an
// odometer distance after the cut-over waits for its snapshot), each checked for currency and
// plausibility.
void BM_StreamFirstMap(benchmark::State& state)
{
    static const QList<Trip> measured = [] {
        QList<Trip> trips = lists().trips;
        for (Trip& trip : trips) {
            trip.actualDistance = 431250;
            trip.actualDistanceSource = QStringLiteral("manual");
        }
        return trips;
    }();
    for (auto _ : state) {
        QHash<QString, TripActualDistanceResult> first;
        for (const Trip& trip : measured) {
            if (std::optional<TripActualDistanceResult> stored = storedGpsOdometer(trip))
                first.insert(trip.id, *stored);
        }
        if (first.size() != kWorkOrders)
            state.SkipWithError("a stored distance was not shown");
        benchmark::DoNotOptimize(first.size());
    }
}
BENCHMARK(BM_StreamFirstMap)->Unit(benchmark::kMillisecond);

// The floor: FNV-1a over texts as long as the fingerprints' inputs.
void BM_BareHashLoop(benchmark::State& state)
{
    const Lists& l = lists();
    for (auto _ : state) {
        for (const QString& text : l.texts)
            benchmark::DoNotOptimize(fnv1aHex32(text));
    }
}
BENCHMARK(BM_BareHashLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

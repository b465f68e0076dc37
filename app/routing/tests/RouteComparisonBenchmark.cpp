// The route comparison and the traffic-ban matching at their sizes, each beside a bare loop over
// the same points:
//   build/app/routing/tests/routing_comparison_benchmark
// analyzeRouteComparison of a 1,200-point planned route and a 1,200-point track that leaves it
// for a while; findTripTrafficBanAlerts over 500 work orders and 60 ban days.

#include "core/util/GeoMath.h"
#include "routing/planning/RouteComparison.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Times the route comparison and the ban matching on generated data, each next to a plain loop
// that shows the cost of a raw pass over the same sizes. winding makes both lines from one wave
// pattern and moves a middle stretch north by offsetKm, so 0 gives the plan and 3 the track that
// leaves it. BanFixture fills calendar and work orders by rotating through eight countries. The
// data is built before the timed loops, which therefore leave its cost out.
QList<TrackPoint> winding(int n, double offsetKm)
{
    QList<TrackPoint> points;
    for (int i = 0; i < n; ++i) {
        // t runs from 0 to 1 including both ends, so n must be at least 2.
        const double t = double(i) / (n - 1);
        double lat = 42.6977 + 3.0 * t + 0.05 * std::sin(t * 40);
        const double lng = 23.3219 + 8.0 * t;
        // With n = 1200 this moves points 401 to 599; 3 km become 3 / 111.195, about 0.027 degrees
        // of latitude.
        if (i > n / 3 && i < n / 2)
            lat += offsetKm / 111.195;
        points.append(TrackPoint{lat, lng, Instant::fromUtcMicros((1766131200LL + i * 30) * 1000000)});
    }
    return points;
}

void AnalyzeRouteComparison1200x1200(benchmark::State& state)
{
    const PlannedRouteGeometry planned{winding(1200, 0), PlannedRouteGeometrySource::saved};
    const QList<TrackPoint> track = winding(1200, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzeRouteComparison(u"trip"_s, planned, track));
}
BENCHMARK(AnalyzeRouteComparison1200x1200)->Unit(benchmark::kMillisecond);

// One haversine distance from every track point to every planned point.
void BareLoop1200x1200(benchmark::State& state)
{
    const QList<TrackPoint> planned = winding(1200, 0);
    const QList<TrackPoint> track = winding(1200, 3);
    for (auto _ : state) {
        double sum = 0;
        for (const TrackPoint& a : track)
            for (const TrackPoint& b : planned)
                sum += haversineKm(a.latitude, a.longitude, b.latitude, b.longitude);
        // Handing sum over keeps the compiler from dropping the 1,440,000 distances, whose result
        // is otherwise unused.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BareLoop1200x1200)->Unit(benchmark::kMillisecond);

struct BanFixture {
    TrafficBanCalendar calendar;
    QList<Trip> workOrders;
    QDateTime now{QDate(2026, 12, 19), QTime(8, 0)};

    BanFixture()
    {
        const char* countries[][2] = {{"Germany", "DE"}, {"Austria", "AT"}, {"Italy", "IT"}, {"France", "FR"}, {"Hungary", "HU"},
            {"Poland", "PL"}, {"Romania", "RO"}, {"Bulgaria", "BG"}};
        for (int d = 0; d < 60; ++d) {
            TrafficBanRestriction day{QDate(2026, 12, 19).addDays(d), u"day"_s, {}};
            for (int c = 0; c < 4; ++c) {
                // Four neighbouring countries a day, moving on by one: day 0 has DE, AT, IT and
                // FR, day 5 has PL, RO, BG and DE.
                const auto& country = countries[(d + c) % 8];
                day.countries.append(TrafficBanCountry{QString::fromLatin1(country[0]), QString::fromLatin1(country[1]),
                    {u"00:00 - 22:00"_s}, std::nullopt});
            }
            calendar.days.append(day);
        }
        for (int w = 0; w < 500; ++w) {
            Trip trip;
            trip.id = u"wo-%1"_s.arg(w);
            trip.tripNumber = u"202612-%1"_s.arg(w, 4, 10, QChar(u'0'));
            trip.truckId = u"truck"_s;
            trip.status = u"active"_s;
            for (int s = 0; s < 4; ++s) {
                TripActivity stop;
                // The base is 08:00 UTC on the first ban day. Starts spread over 40 days and stops
                // follow daily, so the latest stop falls on day 42, counted from 0, within the
                // calendar's 60.
                stop.dateTime = Instant::fromUtcMicros((1797667200LL + (w % 40) * 86400 + s * 86400) * 1000000);
                stop.countryCode = QString::fromLatin1(countries[(w + s) % 8][1]);
                // The toll country is three places on from the stop's own: the first stop of order
                // 0 is in DE with a toll in FR.
                stop.tollsByCountry = QMap<QString, double>{{QString::fromLatin1(countries[(w + s + 3) % 8][1]), 10.0}};
                trip.activities.append(stop);
            }
            workOrders.append(trip);
        }
    }
};

void FindTripTrafficBanAlerts500x60(benchmark::State& state)
{
    const BanFixture f;
    const QSet<QString> alerts{u"DE"_s, u"AT"_s};
    // Kept outside the loop so that the count can be reported after timing; the input is the same
    // in each pass.
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<TripTrafficBanAlert> result = findTripTrafficBanAlerts(alerts, f.now, f.calendar, f.workOrders);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["alerts"] = double(found);
}
BENCHMARK(FindTripTrafficBanAlerts500x60)->Unit(benchmark::kMillisecond);

// Every work order's stops against every ban day's countries, comparing codes only.
void BareLoopBans500x60(benchmark::State& state)
{
    const BanFixture f;
    for (auto _ : state) {
        // 500 orders, 4 stops, 60 days and 4 countries make 480,000 comparisons per pass; a match
        // adds 1.
        qsizetype hits = 0;
        for (const Trip& trip : f.workOrders)
            for (const TripActivity& stop : trip.activities)
                for (const TrafficBanRestriction& day : f.calendar.days)
                    for (const TrafficBanCountry& country : day.countries)
                        hits += country.countryCode == stop.countryCode;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BareLoopBans500x60)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

// Defines main, which has to stand outside the namespaces.
BENCHMARK_MAIN();

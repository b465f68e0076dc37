// A day of positions for 100 trucks (2,880 each) decoded into history points, as RangeGPS JSON and
// as AdvanceGPS CSV, beside a bare JSON parse and a bare line split of the same bytes; and the
// merge and place labelling of the 2,000 vehicles of one 5 s refresh, beside a bare copy of the
// list; a day of Eurowag journey answers for 100 trucks read into points (readers, clip and
// de-duplication) beside a bare JSON parse of the same answers. Run by hand:
//   build/app/gps/tests/gps_data_benchmark

#include "core/runtime/Json.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/providers/AdvanceGpsFormat.h"
#include "gps/providers/RangeGpsFormat.h"
#include "gps/providers/eurowag/EurowagHistory.h"
#include "gps/providers/eurowag/EurowagJson.h"
#include "core/util/Polylines.h"
#include "partners/api/OfflinePlaceGeocoder.h"
#include "paths/BuildPaths.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"


#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

constexpr int kTrucks = 100;
// One position every 30 seconds: 2,880 x 30 = 86,400 seconds. The builders below write the 30, and
// the 12 journeys of 240 points, as plain numbers, so a change here has to be made there too.
constexpr int kPointsPerDay = 2880;
// In seconds and 64 bits wide, which the conversions to microseconds below rely on: times
// 1,000,000 it is about 1.7e15, far beyond 32 bits.
constexpr qint64 kDayStart = 1735689600; // 2025-01-01T00:00:00Z

// Built on the first call and kept in a static, so the repeated runs of a benchmark, and the two
// benchmarks that use it, read the same bytes.
const std::vector<QByteArray>& rangeAnswers()
{
    static const std::vector<QByteArray> answers = [] {
        std::vector<QByteArray> out;
        for (int truck = 0; truck < kTrucks; ++truck) {
            Json list = Json::array();
            for (int i = 0; i < kPointsPerDay; ++i) {
                // The last position, i = 2879, falls at 23:59:30, so the whole list stays within
                // one UTC day.
                const QDateTime at = QDateTime::fromSecsSinceEpoch(kDayStart + i * 30, Qt::UTC);
                // The values move from point to point: latitude runs from 42.0 to 42.2879, speed
                // cycles through 60 to 79 and heading wraps at 360. Longitude tells the trucks
                // apart. The time is written as six separate numbers, which the decoder has to put
                // together for each point.
                list.push_back(Json{{"coordinate", {{"latitude", 42.0 + i * 1e-4}, {"longitude", 23.0 + truck * 1e-3}}},
                    {"speed", 60 + i % 20}, {"heading", i % 360}, {"ignitionState", "ON"}, {"enginespeed", 1300},
                    {"totaldistance", 1000000 + i * 500}, {"totalfuel", 500000 + i * 150}, {"fuellevellitres", 400.5},
                    {"dateTime", {{"year", at.date().year()}, {"month", at.date().month()}, {"day", at.date().day()},
                                     {"hour", at.time().hour()}, {"minute", at.time().minute()}, {"seconds", at.time().second()}}}});
            }
            out.push_back(dumpJson(Json{{"positionList", list}}));
        }
        return out;
    }();
    return answers;
}

const std::vector<QString>& advanceAnswers()
{
    static const std::vector<QString> answers = [] {
        std::vector<QString> out;
        for (int truck = 0; truck < kTrucks; ++truck) {
            // The header line is the same field list that BM_AdvanceGpsDayDecode passes to the
            // reader; the row template below has to keep to its columns.
            QString text = advanceGpsDefaultHistoryFields() + u'\n';
            for (int i = 0; i < kPointsPerDay; ++i) {
                text += formatProviderDateTime(providerWallTime(Instant::fromUtcMicros((kDayStart + i * 30) * 1000000)));
                // Fixed notation keeps the 1e-4 degree steps visible, as in 42.000100 for i = 1,
                // and avoids exponents. The newline that ends each row also ends the whole text.
                text += QStringLiteral(",%1,%2,%3,%4,1,1,27.4,410.5,,,402.1,%5,18,19,1300\n")
                            .arg(42.0 + i * 1e-4, 0, 'f', 6)
                            .arg(23.0 + truck * 1e-3, 0, 'f', 6)
                            .arg(60 + i % 20)
                            .arg(i % 360)
                            .arg(10000.0 + i * 0.5, 0, 'f', 1);
            }
            out.push_back(text);
        }
        return out;
    }();
    return answers;
}

void BM_RangeGpsDayDecode(benchmark::State& state)
{
    // Fetched before the timed loop, so building the answers on the first call isn't measured.
    const auto& answers = rangeAnswers();
    for (auto _ : state) {
        qsizetype points = 0;
        for (const QByteArray& answer : answers)
            points += parseRangeGpsHistory(parseJson(answer)).size();
        // Keeps the sum in use, so that the compiler can't drop the decoding as dead work.
        benchmark::DoNotOptimize(points);
    }
    // The size of the input, 288,000 points per iteration, taken from the constants. It isn't a
    // count of what was decoded and would not show points being lost.
    state.counters["points"] = double(kTrucks * kPointsPerDay);
}
BENCHMARK(BM_RangeGpsDayDecode)->Unit(benchmark::kMillisecond);

// The floor for BM_RangeGpsDayDecode, which parses the same bytes too: the difference between the
// two is the cost of making points from the parsed JSON.
void BM_RangeGpsBareJsonParse(benchmark::State& state)
{
    const auto& answers = rangeAnswers();
    for (auto _ : state) {
        size_t entries = 0;
        for (const QByteArray& answer : answers)
            entries += parseJson(answer)["positionList"].size();
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_RangeGpsBareJsonParse)->Unit(benchmark::kMillisecond);

void BM_AdvanceGpsDayDecode(benchmark::State& state)
{
    const auto& answers = advanceAnswers();
    // The end of the generated day, 30 seconds after the last row, instead of the real clock, so
    // each run reads the same input at the same moment.
    const Instant now = Instant::fromUtcMicros((kDayStart + 86400) * 1000000);
    for (auto _ : state) {
        qsizetype points = 0;
        for (const QString& answer : answers)
            points += readAdvanceGpsHistory(answer, advanceGpsDefaultHistoryFields(), now).size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(kTrucks * kPointsPerDay);
}
BENCHMARK(BM_AdvanceGpsDayDecode)->Unit(benchmark::kMillisecond);

void BM_AdvanceGpsBareLineSplit(benchmark::State& state)
{
    const auto& answers = advanceAnswers();
    for (auto _ : state) {
        // Counts pieces, not points: each text gives its 2,880 rows, the header and an empty piece
        // after the final newline.
        qsizetype lines = 0;
        for (const QString& answer : answers)
            lines += answer.split(u'\n').size();
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_AdvanceGpsBareLineSplit)->Unit(benchmark::kMillisecond);

// Makes 2,000 records of 1,600 vehicles. Records 0 and 1600 both get id 0 and plate CA0000AB, one
// under account main and one under second, so the merge has 400 pairs to find.
QList<GpsVehicle> refreshVehicles(int round)
{
    QList<GpsVehicle> vehicles;
    vehicles.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
        GpsVehicle v;
        // A fifth of them seen through a second account too.
        const int id = i < 1600 ? i : i - 1600;
        v.id = QString::number(id);
        v.plate = QStringLiteral("CA%1AB").arg(id, 4, 10, QLatin1Char('0'));
        v.name = v.plate;
        v.provider = GpsProvider::rangeGps;
        v.accountId = i < 1600 ? QStringLiteral("main") : QStringLiteral("second");
        v.accountLabel = v.accountId;
        // Spreads the vehicles over a grid of 40 by 40, the integer division choosing the column
        // of longitude. Each round shifts the latitude by 1e-4, so no refresh repeats the
        // coordinates of the one before.
        v.position = LatLng{41.5 + (id % 40) * 0.05 + round * 1e-4, 22.5 + (id / 40) * 0.1};
        v.speed = 50 + id % 30;
        v.lastReportAt = Instant::fromUtcMicros((kDayStart + round * 5) * 1000000);
        vehicles.append(v);
    }
    return vehicles;
}

void BM_LiveMergeAndLabel2000(benchmark::State& state)
{
    QString error;
    // Static, so the lambda handed to the registry below can use it without a capture.
    static OfflinePlaceGeocoder geocoder(buildpaths::sourceDir(&error) + QStringLiteral("/assets/data/cities15000.txt"));
    // The index is loaded to the end before timing begins, so the labelling is measured without
    // it.
    testing::runTask(geocoder.loadIndex(), std::chrono::seconds(60));
    static testing::ManualClock clock;
    static testing::MemoryPreferenceStore preferences;
    static MemorySecureKeyValueStore secrets;
    // One registry serves all iterations of a run, as one does across successive refreshes, so
    // anything it keeps from one round is there in the next.
    ScopedGpsAccountRegistry registry(
        std::make_unique<GpsCredentialStore>(QStringLiteral("guest"), [] { return false; }, preferences.factory(), secrets, clock),
        nullptr, clock, [] { return 1.0; },
        [](double latitude, double longitude) { return geocoder.reverseGeocodeNearPlace(latitude, longitude); });
    int round = 0;
    for (auto _ : state) {
        // Building the 2,000 records is paused out of the time; only the merge and the labelling
        // count.
        state.PauseTiming();
        const QList<GpsVehicle> vehicles = refreshVehicles(++round);
        state.ResumeTiming();
        // Merged first, so that places are looked up only for the records that remain.
        const QList<GpsVehicle> merged = testing::runTask(registry.fillVehicleAddresses(registry.dedupeLiveVehicles(vehicles)));
        benchmark::DoNotOptimize(merged.size());
    }
}
BENCHMARK(BM_LiveMergeAndLabel2000)->Unit(benchmark::kMillisecond);

void BM_LiveBareCopy2000(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<GpsVehicle> vehicles = refreshVehicles(++round);
        state.ResumeTiming();
        // Copied element by element: assigning the list would only share its data and measure next
        // to nothing. The strings inside each vehicle are still shared, so this is the cost of the
        // records without their text.
        QList<GpsVehicle> copy;
        copy.reserve(vehicles.size());
        for (const GpsVehicle& v : vehicles)
            copy.append(v);
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_LiveBareCopy2000)->Unit(benchmark::kMillisecond);

// Twelve journeys of 240 positions a day per truck (2,880 points), each line an encoded polyline,
// as the journey-day answer carries them.
const std::vector<QByteArray>& eurowagDayAnswers()
{
    static const std::vector<QByteArray> answers = [] {
        std::vector<QByteArray> out;
        for (int truck = 0; truck < kTrucks; ++truck) {
            Json journeys = Json::array();
            for (int j = 0; j < 12; ++j) {
                QList<LatLng> line;
                // Latitude goes on rising across the journeys, so each of a truck's 2,880 points
                // has its own and none coincides with another. Longitude starts again with each
                // journey.
                for (int i = 0; i < 240; ++i)
                    line.append(LatLng{42.0 + (j * 240 + i) * 1e-4, 23.0 + truck * 1e-3 + i * 1e-5});
                // Journeys start every two hours and last 7,170 seconds, which is 239 steps of 30
                // seconds between 240 points. The next one starts 30 seconds later, so the spacing
                // stays even over the day, and the twelfth ends at 23:59:30.
                const QDateTime start = QDateTime::fromSecsSinceEpoch(kDayStart + j * 7200, Qt::UTC);
                // The polyline holds no times, only the start and the end are given here. The two
                // places take different shapes, one with coordinates and an address, the other
                // with just a name.
                journeys.push_back(Json{{"startDateTime", start.toString(Qt::ISODate).toStdString()},
                    {"endDateTime", start.addSecs(7170).toString(Qt::ISODate).toStdString()},
                    {"placeStart", {{"coordinates", {{"latitude", line.first().latitude}, {"longitude", line.first().longitude}}},
                                       {"address", {{"formattedAddress", "Sofia"}}}}},
                    {"placeEnd", {{"name", "Plovdiv"}}}, {"polyline", encodeEncodedPolyline(line).toStdString()},
                    {"distanceKm", 150}, {"durationMin", 120}, {"driver", {{"id", "D1"}, {"name", "Ivan"}, {"surname", "Petrov"}}}});
            }
            out.push_back(QByteArray::fromStdString(Json{{"data", {{"journeys", journeys}}}}.dump()));
        }
        return out;
    }();
    return answers;
}

void BM_EurowagJourneyDayDecode(benchmark::State& state)
{
    const auto& answers = eurowagDayAnswers();
    const Instant from = Instant::fromUtcMicros(kDayStart * 1000000);
    // The window covers the whole generated day, so the clip has every point to check and no
    // journey lies outside it.
    const Instant to = from.addSecs(86400);
    for (auto _ : state) {
        qsizetype points = 0;
        for (const QByteArray& answer : answers)
            points += clipAndDeduplicate(readEurowagHistoryDay(parseJson(answer)), from, to).size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(kTrucks * kPointsPerDay);
}
BENCHMARK(BM_EurowagJourneyDayDecode)->Unit(benchmark::kMillisecond);

void BM_EurowagBareJsonParse(benchmark::State& state)
{
    const auto& answers = eurowagDayAnswers();
    for (auto _ : state) {
        // The size of each parsed answer is that of its outer object, which has the single key
        // data, so the sum is 100. It serves only to keep the parse in use.
        qsizetype sizes = 0;
        for (const QByteArray& answer : answers)
            sizes += qsizetype(parseJson(answer).size());
        benchmark::DoNotOptimize(sizes);
    }
}
BENCHMARK(BM_EurowagBareJsonParse)->Unit(benchmark::kMillisecond);

} // namespace

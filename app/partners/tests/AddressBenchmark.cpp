// The nearest-town lookup over the shipped city list (index against a linear scan, and the index
// build), and the scoring of one stop against 100 saved places. Run by hand:
//   build/app/partners/tests/partners_address_benchmark

#include "partners/api/AddressCandidateScoring.h"
#include "partners/api/OfflinePlaceGeocoder.h"
#include "paths/BuildPaths.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// Reads and converts the city list on the first call only. The benchmarks call it before their
// loops, so the file reading stays out of the measured time.
const QList<OfflineCity>& shippedCities()
{
    static const QList<OfflineCity> cities = [] {
        QString error;
        QFile file(buildpaths::sourceDir(&error) + QStringLiteral("/assets/data/cities15000.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            // When the source directory could not be found, error holds that reason and is printed
            // in place of the file's own message.
            std::fprintf(stderr, "cannot read the city list %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(error.isEmpty() ? file.errorString() : error));
            std::exit(1);
        }
        return convertCitiesText(file.readAll());
    }();
    return cities;
}

// Gives 1,024 points, with latitudes from -90 up to 90 and longitudes from -180 up to 180.
std::vector<std::pair<double, double>> positions()
{
    // The fixed seed gives the index and the linear scan the same points, so their times can be
    // compared.
    QRandomGenerator random(7);
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < 1024; ++i)
        out.emplace_back(random.bounded(180.0) - 90.0, random.bounded(360.0) - 180.0);
    return out;
}

void BM_NearestTownIndex(benchmark::State& state)
{
    const NearestCityIndex index(shippedCities());
    const auto points = positions();
    size_t i = 0;
    for (auto _ : state) {
        // Wraps around after 1,024 iterations, however many the library decides to run.
        const auto& [lat, lng] = points[i++ % points.size()];
        benchmark::DoNotOptimize(index.nearest(lat, lng));
    }
}
BENCHMARK(BM_NearestTownIndex);

void BM_NearestTownLinearScan(benchmark::State& state)
{
    const QList<OfflineCity>& cities = shippedCities();
    const auto points = positions();
    size_t i = 0;
    for (auto _ : state) {
        const auto& [lat, lng] = points[i++ % points.size()];
        benchmark::DoNotOptimize(nearestCityByScan(cities, lat, lng));
    }
}
BENCHMARK(BM_NearestTownLinearScan);

void BM_NearestTownIndexBuild(benchmark::State& state)
{
    const QList<OfflineCity>& cities = shippedCities();
    for (auto _ : state)
        benchmark::DoNotOptimize(NearestCityIndex(cities));
}
BENCHMARK(BM_NearestTownIndexBuild)->Unit(benchmark::kMillisecond);

void BM_ScoreStopAgainst100SavedPlaces(benchmark::State& state)
{
    QList<Address> book;
    for (int i = 0; i < 100; ++i) {
        Address a;
        a.id = QString::number(i);
        a.companyName = QStringLiteral("Company %1 OOD").arg(i);
        // House numbers run from 1 to 40 and postcodes from 1000 to 1029, so places share parts of
        // their address with others.
        a.address = QStringLiteral("ul. Street %1 %2, %3 Sofia, Bulgaria").arg(i).arg(i % 40 + 1).arg(1000 + i % 30);
        a.lat = 42.6 + i * 0.001;
        a.lng = 23.3;
        book.append(a);
    }
    // This is exactly the address of entry 42: 42 % 40 + 1 = 3 and 1000 + 42 % 30 = 1012. The
    // company name below lacks the entry's "OOD".
    const QString stop = QStringLiteral("ul. Street 42 3, 1012 Sofia, Bulgaria");
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreAddressCandidates(book, stop, QStringLiteral("Company 42"), QStringLiteral("Company 42")));
}
BENCHMARK(BM_ScoreStopAgainst100SavedPlaces)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// The geofence list over 1,000 geofences: the filter and sort of each keystroke, beside a bare loop
// of the same name test and order; and the list widget showing them (filter, sort and the rows
// built and laid out). Budget: one 16 ms frame. Run by hand:
//   build/app/gps/tests/gps_geofence_list_benchmark

#include "gps/geofences/GeofenceWorkspace.h"
#include "gps/geofences/ui/GeofenceScreens.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace quorvane;

namespace {

constexpr int kGeofences = 1000;

const QList<Geofence>& geofences()
{
    static const QList<Geofence> built = [] {
        QList<Geofence> list;
        const char* places[] = {"Sofia depot", "Plovdiv yard", "Varna port", "Burgas terminal", "Ruse warehouse"};
        for (int i = 0; i < kGeofences; ++i) {
            Geofence geofence;
            geofence.id = QStringLiteral("0f6a2c1e-7b3d-4e5f-8a9b-%1").arg(i, 12, 10, QLatin1Char('0'));
            geofence.name = QString::fromLatin1(places[i % 5]) + QStringLiteral(" %1").arg(i);
            geofence.type = i % 3 == 0 ? GeofenceType::polygon : GeofenceType::circle;
            geofence.coordinates = {{{QStringLiteral("lat"), 42.0 + i * 0.001}, {QStringLiteral("lng"), 23.0}}};
            geofence.radius = 500 + i;
            geofence.isActive = i % 4 != 0;
            // Shuffled times, a tenth without any.
            if (i % 10 != 0)
                geofence.updatedAt = Instant::fromUtcMicros(1'700'000'000'000'000LL + qint64((i * 7919) % kGeofences) * 1'000'000);
            list.append(geofence);
        }
        return list;
    }();
    return built;
}

void BM_FilterAndSort1000(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(filterAndSortGeofences(geofences(), QStringLiteral(" Depot"), GeofenceStatusFilter::active));
        benchmark::DoNotOptimize(filterAndSortGeofences(geofences(), QString(), GeofenceStatusFilter::all));
    }
}
BENCHMARK(BM_FilterAndSort1000)->Unit(benchmark::kMillisecond);

void BM_BareLoop1000(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QString& needle : {QStringLiteral("depot"), QString()}) {
            QList<std::pair<std::int64_t, const Geofence*>> kept;
            for (const Geofence& geofence : geofences())
                if ((needle.isEmpty() || geofence.isActive) && geofence.name.contains(needle, Qt::CaseInsensitive))
                    kept.append({geofence.updatedAt ? geofence.updatedAt->microsSinceEpoch() : 0, &geofence});
            std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            benchmark::DoNotOptimize(kept);
        }
    }
}
BENCHMARK(BM_BareLoop1000)->Unit(benchmark::kMillisecond);

void BM_ListWidget1000(benchmark::State& state)
{
    QWidget window;
    window.resize(400, 800);
    auto* list = new GeofenceListView(&window);
    list->resize(window.size());
    window.show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        // Another list value each round, as after each change the owner passes in.
        QList<Geofence> shown = geofences();
        shown[round++ % kGeofences].isActive ^= true;
        list->setGeofences(AsyncValue<QList<Geofence>>::data(std::move(shown)));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ListWidget1000)->Unit(benchmark::kMillisecond);

} // namespace

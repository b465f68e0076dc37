// The geofence reads at a busy company's size: 2,000 geofences (1,000 circles, 1,000 polygons of
// 40 points), 1,500 of them active. The management screen's whole list and the live map's active
// ones, each through the repository, beside the same statement over bare libpq as the same user
// under row-level security. Prints the figures; run by hand:
//   build/app/gps/tests/gps_geofence_reads_benchmark

#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgResult.h"
#include "gps/geofences/GeofenceRepository.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

using namespace quorvane;

// Seeds the company's geofences once, then times four reads in pairs: a repository call, then the
// like statement over the bare connection. What a pair differs by is the cost of the application's
// way to the rows. Nothing is checked against the budget of a frame or any other limit; the
// figures are for the reader.
int main(int argc, char** argv)
{
    // Qt's event loop needs an application object, so it comes before the tasks that wait on it.
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    bench.join(u"Geofence List Benchmark"_qs, u"geofencelist"_qs, u"Geofences"_qs);
    // Even numbers become circles with one point and a radius of 500, odd ones polygons without a
    // radius. Their 40 points stand 9 degrees apart (pi / 20), so k from 1 to 40 makes one full
    // turn. Each fourth row is inactive, which hits circles alone: the 1,500 active ones are 500
    // circles and all 1,000 polygons.
    const double seeding = bench.seedRows({"geofences"}, [&](backend::PgConnection& db) {
        db.exec("INSERT INTO public.geofences (company_id, name, type, coordinates, radius, is_active, alert_settings) "
                "SELECT '" + bench.companyId.toLatin1() + "'::uuid, 'Depot ' || g, "
                "case when g % 2 = 0 then 'circle' else 'polygon' end, "
                "case when g % 2 = 0 then jsonb_build_array(jsonb_build_object('lat', 42 + g / 10000.0, 'lng', 23 + g / 10000.0)) "
                "else (SELECT jsonb_agg(jsonb_build_object('lat', 42 + g / 10000.0 + sin(k * pi() / 20) / 100, "
                "'lng', 23 + g / 10000.0 + cos(k * pi() / 20) / 100)) FROM generate_series(1, 40) k) end, "
                "case when g % 2 = 0 then 500 end, g % 4 <> 0, "
                "jsonb_build_object('on_enter', true, 'on_exit', true, 'push', true) "
                "FROM generate_series(1, 2000) g");
    });
    std::printf("seeded 2,000 geofences (1,000 polygons of 40 points): %.0f ms\n", seeding);
    backend::PgConnection& bare = bench.bare();
    std::printf("load averages at the start: %s\n\n", testing::loadAverages().constData());
    // Set by the work itself and printed after its last run, so a wrong row count shows beside the
    // times.
    qsizetype found = 0;
    const auto timed = [&](const char* title, const std::function<void()>& work) {
        const std::vector<double> times = testing::timesOf(7, work);
        // The first run is shown apart from the median of the seven, as it may pay for things
        // later runs find ready. The cast matches %lld whatever type qsizetype is.
        std::printf("%-60s first %8.1f  median %8.1f ms  (%lld rows)\n", title, times.front(), testing::median(times), qlonglong(found));
    };
    timed("every geofence (fetchGeofences)",
        [&] { found = testing::runTask(GeofenceRepository(*bench.client).fetchGeofences()).size(); });
    // Here the rows are counted and no Geofence is built from them. NULLS LAST is spelled out
    // because PostgreSQL puts nulls first in a descending order.
    timed("every geofence: the same statement over libpq",
        [&] { found = bare.exec("SELECT * FROM public.geofences ORDER BY created_at DESC NULLS LAST").rows(); });
    timed("the active ones (fetchActiveGeofences)",
        [&] { found = testing::runTask(GeofenceRepository(*bench.client).fetchActiveGeofences()).size(); });
    timed("the active ones: the same statement over libpq",
        [&] { found = bare.exec("SELECT * FROM public.geofences WHERE is_active ORDER BY created_at DESC NULLS LAST").rows(); });
    return 0;
}

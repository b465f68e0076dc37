#pragma once

// The main of the screen benchmarks: the offscreen platform, the time zones and the
// application's fonts, as the application draws with them.

#include "core/ui/AppFonts.h"
#include "core/util/SofiaTime.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace quorvane::testing {

inline int runOffscreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ensureTimeZonesInitialized();
    loadAppFonts(qEnvironmentVariable("QUORVANE_BINARY_DIR", QStringLiteral("build")) + QStringLiteral("/assets/fonts"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace quorvane::testing

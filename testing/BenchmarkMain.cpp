// The main of the benchmarks that run their cases through the benchmark library: the application
// object their cases need (QCoreApplication, QGuiApplication with QtGui, QApplication with
// widgets, by the build of this main they link), those that draw on the offscreen platform.
#if QUORVANE_BENCHMARK_APPLICATION == 3
#include <QApplication>
using BenchmarkApplication = QApplication;
#elif QUORVANE_BENCHMARK_APPLICATION == 2
#include <QGuiApplication>
using BenchmarkApplication = QGuiApplication;
#else
#include <QCoreApplication>
using BenchmarkApplication = QCoreApplication;
#endif

#include <QByteArray>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
#if QUORVANE_BENCHMARK_APPLICATION >= 2
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    BenchmarkApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Timing helpers of the command-line benchmarks that print their own tables.
namespace quorvane::testing {

// The process's peak resident memory so far, in MiB.
inline double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Wall time of `work` in milliseconds.
inline double ms(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The value at fraction `p` (0..1) of the sorted values; the values must not be empty.
inline double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The machine's load averages (1, 5 and 15 minutes), printed beside the figures.
inline QByteArray loadAverages()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 2 ? fields[0] + ' ' + fields[1] + ' ' + fields[2] : QByteArray("unknown");
}

inline double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

// The wall times of `rounds` runs of `work` in milliseconds; `before` (emptying a cache, say) runs
// ahead of each, untimed.
inline std::vector<double> timesOf(int rounds, const std::function<void()>& work,
                                   const std::function<void()>& before = nullptr)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        if (before)
            before();
        times.push_back(ms(work));
    }
    return times;
}

// Prints the first and the median of `rounds` timed runs of `read` on one line under `what`.
inline void reportTimes(const char* what, int rounds, const std::function<void()>& read)
{
    const std::vector<double> times = timesOf(rounds, read);
    std::printf("%-72s first %8.1f ms  median %8.1f ms\n", what, times.front(), median(times));
}

} // namespace quorvane::testing

// The driving-rule engine over a year of one driver's activities, beside a bare loop over the
// same activities summing their durations:
//   build/app/tachograph/tests/tachograph_rules_benchmark
// A year of working weeks: five days of driving, breaks, other work and daily rests, the weekend
// rest; about 5,000 activities. (Its working time averages above 48 hours a week: the average's
// findings are the ones it gives.)

#include "tachograph/rules/DrivingRules.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTimeZone>

namespace quorvane::tachorules {
namespace {

const RulesInput& aYear()
{
    static const RulesInput input = [] {
        RulesInput made;
        const qint64 start = QDateTime(QDate(2026, 1, 5), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        qint64 at = start;
        auto add = [&](Activity activity, int minutes) {
            // The unknown hour is the card out of the vehicle.
            made.activities.append(ActivityPeriod{activity, at, at + minutes * 60, activity != Activity::unknown, false});
            at += minutes * 60;
        };
        for (int week = 0; week < 52; ++week) {
            const qint64 monday = start + qint64(week) * 7 * 86400;
            for (int day = 0; day < 5; ++day) {
                at = monday + qint64(day) * 86400;
                add(Activity::rest, 6 * 60);
                add(Activity::work, 10 + day);
                add(Activity::availability, 10);
                add(Activity::work, 10);
                add(Activity::availability, 5);
                add(Activity::work, 5);
                add(Activity::availability, 5);
                add(Activity::driving, 150);
                add(Activity::rest, 15);
                add(Activity::driving, 100);
                add(Activity::rest, 30);
                add(Activity::availability, 25);
                add(Activity::driving, 180);
                add(Activity::rest, 45);
                add(Activity::work, 30);
                add(Activity::driving, 45);
                add(Activity::work, 5);
                add(Activity::driving, 40);
                add(Activity::rest, 24 * 60 - 6 * 60 - (45 + day) - 150 - 15 - 100 - 30 - 25 - 180 - 45 - 30 - 90 - 60);
                add(Activity::unknown, 60);
            }
            at = monday + 5 * 86400;
            add(Activity::rest, 2 * 24 * 60);
        }
        made.coverageStartUtc = start;
        made.coverageEndUtc = at;
        made.nowUtc = at;
        return made;
    }();
    return input;
}

void engineOverAYear(benchmark::State& state)
{
    const RulesInput& input = aYear();
    qsizetype findings = 0;
    for (auto _ : state) {
        RulesResult result = checkDrivingRules(input);
        findings = result.findings.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["activities"] = double(input.activities.size());
    state.counters["findings"] = double(findings);
}
BENCHMARK(engineOverAYear)->Unit(benchmark::kMillisecond);

void bareLoopOverAYear(benchmark::State& state)
{
    const RulesInput& input = aYear();
    for (auto _ : state) {
        qint64 minutes = 0;
        for (const ActivityPeriod& p : input.activities)
            minutes += (p.endUtc - p.startUtc) / 60;
        benchmark::DoNotOptimize(minutes);
    }
    state.counters["activities"] = double(input.activities.size());
}
BENCHMARK(bareLoopOverAYear)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvane::tachorules

BENCHMARK_MAIN();

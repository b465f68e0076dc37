#pragma once

// The rounds of the command-line benchmarks of a search tokens' fill-in: each starts with no
// tokens kept, times the fill-in's reads alone over bare libpq, empties the decryption cache and
// times the fill-in itself, watching the progress it shows.

#include "core/encryption/SearchTokenFill.h"
#include "core/tests/auth/BenchAccounts.h"
#include "testing/BenchTiming.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace quorvane::testing {

struct TokenFillRounds {
    std::vector<double> fills;
    std::vector<double> bare;
    int filled = 0;
    qsizetype bareRead = 0;
    // How often the last round showed its progress, and the last it showed.
    qsizetype steps = 0;
    SearchTokenFillProgress last;
};

// `rounds` rounds: `forget` drops the company's tokens, `bareReads` reads every page the fill-in
// reads and answers how many records it read, and `fill` runs the fill-in, calling `watch` with its
// runs first, and answers how many records got tokens.
inline TokenFillRounds timeTokenFill(BenchCompany& bench, int rounds, const std::function<void()>& forget,
    const std::function<qsizetype()>& bareReads,
    const std::function<int(const std::function<void(SearchTokenFillRuns&)>& watch)>& fill)
{
    TokenFillRounds out;
    for (int round = 0; round < rounds; ++round) {
        forget();
        out.bare.push_back(ms([&] { out.bareRead = bareReads(); }));
        bench.service.cache().clear();
        out.steps = 0;
        const auto watch = [&out](SearchTokenFillRuns& runs) {
            QObject::connect(&runs, &SearchTokenFillRuns::progressChanged, [&out, &runs] {
                if (const auto progress = runs.progressUnderWay()) {
                    out.last = *progress;
                    ++out.steps;
                }
            });
        };
        out.fills.push_back(ms([&] { out.filled = fill(watch); }));
    }
    return out;
}

// The rounds' figures under the fill-in's name, counting `records`.
inline void printTokenFill(const char* fillIn, const char* records, const TokenFillRounds& figures)
{
    std::printf("load averages: %s\n", loadAverages().constData());
    std::printf("fill-in (%s)  median %9.1f ms  best %9.1f ms  (%d %s; progress shown %lld times, last %lld of %lld)\n", fillIn,
        median(figures.fills), *std::min_element(figures.fills.begin(), figures.fills.end()), figures.filled, records,
        qlonglong(figures.steps), qlonglong(figures.last.done), qlonglong(figures.last.total));
    std::printf("its reads alone over libpq (pages of 1,000)  median %9.1f ms  best %9.1f ms  (%lld %s)\n", median(figures.bare),
        *std::min_element(figures.bare.begin(), figures.bare.end()), qlonglong(figures.bareRead), records);
}

// Runs `atSize` for each size the command line names (10,000 and 100,000 unless it names some),
// with QUORVANE_BENCH_ROUNDS rounds (2 unless set); answers the process's exit code.
inline int runTokenFillSizes(int argc, char** argv, const std::function<bool(int size, int rounds)>& atSize)
{
    const int asked = qEnvironmentVariableIntValue("QUORVANE_BENCH_ROUNDS");
    const int rounds = asked > 0 ? asked : 2;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {10000, 100000};
    bool ok = true;
    for (const int size : sizes)
        ok = atSize(size, rounds) && ok;
    return ok ? 0 : 1;
}

} // namespace quorvane::testing

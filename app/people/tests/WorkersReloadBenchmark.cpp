// The live workers list at 2,000 workers: one change of a row by someone else, delivered over
// realtime, reloads the whole table, decrypts every row's phone, e-mail and job title and filters
// the result by the search text; beside it, the same rows read through the repository without
// realtime, and a bare read of the rows over libpq (as the same user, under the same row-level
// security, no decryption). Prints the figures; run by hand:
//   build/app/people/tests/people_workers_reload_benchmark

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/runtime/Clock.h"
#include "core/tests/auth/BenchAccounts.h"
#include "core/tests/encryption/TestEncryption.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "domain/fleet/FleetRepositories.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/WorkerSearch.h"
#include "standin/StandinHooks.h"
#include "testing/BenchTiming.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "domain/workers/WorkersRepository.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

using namespace quorvane;
using backend::testing::StandinHooks;

namespace {

// The first load counts as finished only when the stream holds exactly this many rows, so the
// signed-in company must start with no workers of its own.
constexpr int kWorkers = 2000;
// Each cache mode runs this many rounds, so the rename happens fourteen times in all.
constexpr int kRounds = 7;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering puts each figure out as its line ends, even when the output goes to a file or
    // a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testing::PrivateBenchBackend bench;
    StandinHooks& hooks = bench.hooks;
    const testing::BenchOwner owner = bench.signInOwner(u"workersbench"_qs, u"Bench Transport"_qs, true);
    const QString& userId = owner.userId;
    BackendClient& client = *owner.client;
    testing::TestEncryption encryption;
    // The key has to be in place before the first createWorker, which encrypts through the same
    // service; without it there is nothing to measure, and the program ends with 1.
    if (!testing::loadCompanyKey(client, encryption.service)) {
        std::printf("the company key could not be loaded\n");
        return 1;
    }

    // Every row its own envelopes, so decryption is real work and no cached plaintext helps.
    WorkersRepository repository(client, encryption.fields);
    // The inserts run inside the printf argument, one after another, so this line appears only
    // once all rows exist. Rows 0, 3, 6 up to 1998 become drivers, 667 of the 2,000.
    std::printf("creating %d workers with encrypted phone, e-mail and job title: %.0f ms\n", kWorkers, testing::ms([&] {
        for (int i = 0; i < kWorkers; ++i)
            testing::runTask(repository.createWorker(QStringLiteral("Worker %1").arg(i),
                i % 3 == 0 ? u"Driver"_qs : u"Mechanic"_qs, QStringLiteral("worker%1@bench.example").arg(i),
                QStringLiteral("+359 88 %1").arg(1000000 + i)));
    }));

    RealtimeTokenKeeper keeper;
    keeper.start(client);
    testing::MemoryPreferenceStore preferences;
    std::vector<ProviderOverride> list;
    list.push_back(overrideBackendClient(client));
    list.push_back(encryption.override());
    list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
    ProviderContainer appContainer(std::move(list), testing::systemClock());
    // A child of appContainer, declared after it and therefore destroyed before it. The signed-in
    // user's id is set only at this level.
    ProviderContainer account(appContainer, ProviderScope::account,
        std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
    // Held until main ends, so the stream has a listener during all the reads below.
    auto subscription = account.listen(workersStreamProvider);
    // The value is null while nothing has loaded yet, so it is tested before its size is read.
    const auto loaded = [&] {
        const auto* value = account.read(workersStreamProvider).valueOrNull();
        return value && value->size() == kWorkers;
    };
    testing::waitUntil(loaded, 60000);
    // A rename made before the channel has joined might never be delivered, so the rounds wait for
    // the joined state.
    testing::waitUntil([&] {
        const auto channels = client.realtime().channels();
        return !channels.isEmpty() && channels[0]->state() == RealtimeChannel::State::joined;
    }, 10000);

    // One rename by someone else; the clock runs from the change until the filtered list that
    // carries it is in hand.
    const auto reloadRound = [&](int round, bool coldCache) {
        // Emptied before the clock starts, so the clearing itself is not part of the figure.
        if (coldCache)
            encryption.service.cache().clear();
        // The name differs in every round ("Renamed 0 cold", later "Renamed 0 warm"), so a list
        // from an earlier round can't end the wait below.
        const QString name = QStringLiteral("Renamed %1 %2").arg(round).arg(coldCache ? u"cold"_qs : u"warm"_qs);
        int kept = 0;
        const double elapsed = testing::ms([&] {
            // The first round finds the row as 'Worker 7', the later ones by the 'Renamed' name of
            // the round before. It is the same row each time, a mechanic since 7 % 3 is 1, so the
            // number of drivers stays the same.
            hooks.sql(u"update public.workers set name = $1 where name = 'Worker 7' or name like 'Renamed %'"_qs,
                nlohmann::json::array({name.toStdString()}));
            testing::waitUntil([&] {
                const auto* value = account.read(workersStreamProvider).valueOrNull();
                return value && std::any_of(value->begin(), value->end(), [&](const Worker& w) { return w.name == name; });
            }, 60000);
            // Filtering happens inside the timed lambda, so its cost is part of the round.
            kept = int(filterWorkersBySearch(account.read(workersStreamProvider).value(), u"driver"_qs).size());
        });
        return std::pair{elapsed, kept};
    };
    // Cold goes first; the first warm round then starts with the cache that the last cold reload
    // filled.
    for (bool cold : {true, false}) {
        std::vector<double> times;
        int kept = 0;
        for (int r = 0; r < kRounds; ++r) {
            const auto [elapsed, matches] = reloadRound(r, cold);
            times.push_back(elapsed);
            kept = matches;
        }
        std::printf("realtime change -> reload of %d workers, decrypted (%s cache) and searched: median %7.1f ms  best %7.1f ms  (%d match \"driver\")\n",
            kWorkers, cold ? "cold" : "warm", testing::median(times), *std::min_element(times.begin(), times.end()), kept);
    }

    // The cache is cleared in a callable of its own, apart from the measured fetch.
    std::vector<double> times = testing::timesOf(kRounds, [&] { testing::runTask(repository.fetchWorkers()); },
        [&] { encryption.service.cache().clear(); });
    std::printf("WorkersRepository.fetchWorkers (REST + decryption, cold cache):                  median %7.1f ms\n", testing::median(times));
    // Fetched once outside the clock, so the next figure covers the filter alone.
    QList<Worker> fetched = testing::runTask(repository.fetchWorkers());
    times = testing::timesOf(kRounds, [&] { filterWorkersBySearch(fetched, u"driver"_qs); });
    std::printf("filterWorkersBySearch over %d workers:                                       median %7.3f ms\n", kWorkers, testing::median(times));

    // A separate connection under the same user id, which leaves REST, realtime and the cache out
    // of this figure.
    const std::unique_ptr<backend::PgConnection> bare = bench.harness->asSignedInUser(userId);
    times = testing::timesOf(kRounds, [&] { bare->exec("SELECT * FROM public.workers ORDER BY created_at DESC"); });
    std::printf("bare libpq, the same rows (no decryption):                                       median %7.1f ms\n", testing::median(times));
    return 0;
}

/*
 * Runs provider containers against a hand-moved clock and checks which instances are built,
 * shared, rebuilt and disposed, and in what order. The providers form small chains, such as
 * screenState on repository on backend, and write to a global journal that the tests compare with
 * exact sequences. Further down come providers whose values arrive from coroutines, containers for
 * one account nested in an application container, and waits that outlive their owner or container.
 * Time passes only through `clock.advance`, while queued wake-ups of waits need the Qt event loop
 * or `sendPostedEvents`. The journal and the counters are globals, so a test that relies on their
 * numbers has to start from a known state.
 */
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <set>

using namespace std::chrono_literals;
using namespace quorvane;
using quorvane::testing::ManualClock;

namespace {

// What the providers below did, in order, for the assertions.
std::vector<std::string> journal;
// Shared by the repository and the reader provider, so a number shows how many builds of either
// came before it. Adding a `read` of one of them to a test shifts the numbers expected later.
int builds = 0;

struct Backend {
    // Must be virtual: a `FakeBackend` is also handed over as `std::unique_ptr<Backend>` or as a
    // plain `Backend`, and is then deleted through the base type.
    virtual ~Backend() = default;
    virtual QString name() const { return QStringLiteral("real"); }
};
struct FakeBackend : Backend {
    QString name() const override { return QStringLiteral("fake"); }
};

// The builder returns a `unique_ptr`, yet readers get a `Backend&`. That indirection is what lets
// an override put a derived class in place without slicing it.
inline const Provider<Backend> backendProvider{"backend", [](Ref& ref) {
    journal.push_back("build backend");
    ref.onDispose([] { journal.push_back("dispose backend"); });
    return std::make_unique<Backend>();
}};

// Holds a bare pointer to the backend and doesn't own it. The pointer stays valid because the
// repository watches the backend, so it is disposed before the backend is.
struct Repository {
    Backend* backend;
    int build;
};
inline const Provider<Repository> repositoryProvider{"repository", [](Ref& ref) {
    journal.push_back("build repository");
    ref.onDispose([] { journal.push_back("dispose repository"); });
    // Braced initialisers run from left to right, so the backend is built before the count goes
    // up. The first build in a test gets number 1.
    return Repository{&ref.watch(backendProvider), ++builds};
}};

inline const Provider<QString> screenStateProvider{"screenState", [](Ref& ref) {
    journal.push_back("build screenState");
    ref.onDispose([] { journal.push_back("dispose screenState"); });
    // Watches the same provider twice on purpose: both calls must give one instance. If the second
    // call built another, the label would show a higher number.
    return QStringLiteral("%1 #%2").arg(ref.watch(repositoryProvider).backend->name()).arg(ref.watch(repositoryProvider).build);
}};

// Reads the backend without depending on it.
inline const Provider<int> readerProvider{"reader", [](Ref& ref) {
    ref.read(backendProvider);
    return ++builds;
}};

inline const Provider<int> counterProvider{"counter", [](Ref&) { return 1; }};
inline const Provider<int> doubledProvider{"doubled", [](Ref& ref) { return ref.watch(counterProvider) * 2; }};

inline const ProviderFamily<QString, QString> truckLabelFamily{"truckLabel", [](Ref& ref, const QString& id) {
    journal.push_back("build " + id.toStdString());
    // Captures a copy of the id, since the callback runs long after the builder's reference
    // parameter has gone out of scope.
    ref.onDispose([id] { journal.push_back("dispose " + id.toStdString()); });
    return QStringLiteral("truck ") + id;
}};

// The counterpart to `truckLabelFamily`: with this retention an unused member goes at the next
// turn of the loop instead of after sixty seconds.
inline const ProviderFamily<int, int> squareFamily{"square", [](Ref& ref, const int& n) {
    ref.onDispose([n] { journal.push_back("dispose square " + std::to_string(n)); });
    return n * n;
}, Retention::disposeImmediately()};

class ProviderContainerTest : public ::testing::Test {
protected:
    // Clears what the previous test left in the globals. `loads`, `dependentEnds` and the list
    // settings are not covered here; tests that use them set them themselves.
    void SetUp() override
    {
        journal.clear();
        builds = 0;
    }
    // A member of the fixture, so it outlives the containers made inside the test bodies, which
    // keep using it until they are destroyed.
    ManualClock clock;
};

} // namespace

TEST_F(ProviderContainerTest, SharesOneInstanceAndAppliesOverrides)
{
    {
        // The inner block ends this container before the overridden one is made. Its repository
        // took build number 1, and the counter isn't reset between the two.
        ProviderContainer container({}, clock);
        auto& repository = container.read(repositoryProvider);
        EXPECT_EQ(&container.read(repositoryProvider), &repository);
        EXPECT_EQ(repository.backend, &container.read(backendProvider));
        EXPECT_EQ(container.read(screenStateProvider), "real #1");
        EXPECT_EQ(container.read(truckLabelFamily("CA1234")), "truck CA1234");
    }
    // Declared before the container so that it is destroyed after it. The shared pointer below has
    // an empty deleter because this object lives on the stack and must not be deleted.
    FakeBackend shared;
    ProviderContainer container({backendProvider.overrideWithValue(std::shared_ptr<Backend>(&shared, [](Backend*) {})),
                                 truckLabelFamily.overrideWith([](Ref&, const QString& id) { return "fake " + id; }),
                                 truckLabelFamily(QStringLiteral("X1")).overrideWithValue(QStringLiteral("pinned")),
                                 counterProvider.overrideWith([](Ref&) { return 21; })},
                                clock);
    EXPECT_EQ(&container.read(backendProvider), &shared);
    // Number 2, because the first container already built a repository in this test. The backend
    // is replaced, while the repository is built by its normal builder on top of it.
    EXPECT_EQ(container.read(screenStateProvider), "fake #2");
    EXPECT_EQ(container.read(truckLabelFamily("A")), "fake A");
    // Both the whole family and this one member are overridden, and the override for the single
    // member wins.
    EXPECT_EQ(container.read(truckLabelFamily("X1")), "pinned");
    // The override reaches what depends on it: the counter gives 21 and the unchanged builder
    // doubles that to 42.
    EXPECT_EQ(container.read(doubledProvider), 42);
}

TEST_F(ProviderContainerTest, InvalidationCascadesToDependentsAndNotifiesListeners)
{
    ProviderContainer container({}, clock);
    EXPECT_EQ(container.read(screenStateProvider), "real #1");
    // Takes build number 2, after the repository's 1. This is why the repository rebuilt further
    // down is number 3.
    const int readerBuild = container.read(readerProvider);
    int calls = 0;
    auto subscription = container.listen(screenStateProvider, [&] { ++calls; });
    QSignalSpy changed(subscription.get(), &ProviderSubscription::changed);
    journal.clear();

    container.invalidate(backendProvider);
    // Dependents go before what they depend on, so a dispose callback may still use the things its
    // instance was built from. The order is the reverse of the chain: screenState, repository,
    // backend.
    EXPECT_EQ(journal, (std::vector<std::string>{"dispose screenState", "dispose repository", "dispose backend"}));
    // Three instances were disposed, but the listener is told once. The callback and the Qt signal
    // are two routes for the same notice.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(container.exists(repositoryProvider));
    EXPECT_EQ(container.read(readerProvider), readerBuild) << "read() does not make a dependency";

    journal.clear();
    EXPECT_EQ(container.read(screenStateProvider), "real #3");
    // The outermost provider comes first because the builders write to the journal before they
    // watch anything; the inner builds run nested inside the outer one.
    EXPECT_EQ(journal, (std::vector<std::string>{"build screenState", "build repository", "build backend"}));

    subscription.reset();
    container.invalidate(repositoryProvider);
    // Still 1: the repository's invalidation would have reached screenState too, but the
    // subscription was dropped before it.
    EXPECT_EQ(calls, 1);
}

TEST_F(ProviderContainerTest, SetReplacesTheValueAndRebuildsDependents)
{
    ProviderContainer container({}, clock);
    EXPECT_EQ(container.read(doubledProvider), 2);
    std::vector<int> seen;
    // The listener reads the provider from inside its own notification, so the rebuilt value must
    // already be reachable there. Setting 5 has to yield 10, not the old 2.
    auto subscription = container.listen(doubledProvider, [&] { seen.push_back(container.read(doubledProvider)); });
    container.set(counterProvider, 5);
    EXPECT_EQ(container.read(counterProvider), 5);
    EXPECT_EQ(seen, std::vector<int>{10});
    container.set(counterProvider, 6);
    EXPECT_EQ(seen, (std::vector<int>{10, 12}));

    ProviderContainer fresh({}, clock);
    // The counter has no instance yet in this container. The value is stored without running the
    // builder, and the doubled provider then sees 50 and gives 100.
    fresh.set(counterProvider, 50);
    EXPECT_EQ(fresh.read(doubledProvider), 100) << "a set value is used without creating";
}

TEST_F(ProviderContainerTest, FamilyMembersStaySixtySecondsAfterTheirLastListener)
{
    ProviderContainer container({}, clock);
    auto first = container.listen(truckLabelFamily("A"));
    first.reset();
    // One second short of the limit, so the member must still be there. The returning listener
    // then stops this countdown.
    clock.advance(59s);
    EXPECT_TRUE(container.exists(truckLabelFamily("A")));
    auto back = container.listen(truckLabelFamily("A"));
    clock.advance(10min);
    EXPECT_TRUE(container.exists(truckLabelFamily("A"))) << "a returning listener cancels the countdown";
    // The countdown starts afresh at this point: 59 seconds keep the member and one more removes
    // it. The journal shows a single build, so the instance survived the ten minutes rather than
    // being made again.
    back.reset();
    clock.advance(59s);
    EXPECT_EQ(journal, std::vector<std::string>{"build A"});
    clock.advance(1s);
    EXPECT_FALSE(container.exists(truckLabelFamily("A")));
    EXPECT_EQ(journal, (std::vector<std::string>{"build A", "dispose A"}));

    // A plain read without listeners starts the countdown too; plain providers stay.
    container.read(truckLabelFamily("B"));
    container.read(backendProvider);
    clock.advance(60s);
    EXPECT_FALSE(container.exists(truckLabelFamily("B")));
    EXPECT_TRUE(container.exists(backendProvider));
}

TEST_F(ProviderContainerTest, ImmediateRetentionDisposesAtTheNextTurnAndDependentsKeepAlive)
{
    ProviderContainer container({}, clock);
    EXPECT_EQ(container.read(squareFamily(3)), 9);
    EXPECT_TRUE(container.exists(squareFamily(3))) << "a reference from read() holds until the loop turns";
    // Advancing by zero still runs what is due now, which makes it one turn of the loop without
    // time passing.
    clock.advance(0ms);
    EXPECT_FALSE(container.exists(squareFamily(3)));

    static const Provider<int> sumProvider{"sum", [](Ref& ref) { return ref.watch(squareFamily(2)) + ref.watch(squareFamily(4)); },
                                           Retention::disposeImmediately()};
    auto subscription = container.listen(sumProvider);
    // 2 * 2 plus 4 * 4. Nothing listens to the two squares directly; the sum watches them, and
    // that has to be enough to keep them.
    EXPECT_EQ(container.read(sumProvider), 20);
    clock.advance(1s);
    EXPECT_TRUE(container.exists(squareFamily(4))) << "a watching provider is a listener";
    journal.clear();
    subscription.reset();
    clock.advance(0ms);
    EXPECT_FALSE(container.exists(sumProvider));
    // A second turn, because the squares lose their last listener only when the sum is disposed
    // during the first, and their own release is then scheduled anew.
    clock.advance(0ms);
    EXPECT_FALSE(container.exists(squareFamily(2)));
    EXPECT_FALSE(container.exists(squareFamily(4)));
    // The order in which the two squares go is not part of the contract, so the journal is sorted
    // before it is compared.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"dispose square 2", "dispose square 4"}));
}

TEST_F(ProviderContainerTest, KeepAliveLinksTimersAndStaleRefs)
{
    std::optional<Ref> kept;
    KeepAliveLink link;
    int refreshes = 0;
    static const ProviderFamily<int, int> refreshingFamily{"refreshing", [&](Ref& ref, const int&) {
        // Keeps a copy of the `Ref` beyond the builder so that the test can use it after the
        // instance has ended. The timer callback holds a copy as well.
        kept = ref;
        link = ref.keepAlive();
        // The instance ends itself after 300 seconds. The link holds it against the retention,
        // which would otherwise drop it at the next turn, but not against an invalidation.
        ref.startTimer(300s, [ref]() mutable { ref.invalidateSelf(); });
        return ++refreshes;
    }, Retention::disposeImmediately()};

    ProviderContainer container({}, clock);
    EXPECT_EQ(container.read(refreshingFamily(1)), 1);
    clock.advance(10s);
    EXPECT_TRUE(container.exists(refreshingFamily(1))) << "held by the link";
    // Copied now, because the next build overwrites `kept` with the `Ref` of the new instance.
    auto stale = *kept;
    // 10 and 290 seconds together reach the 300 of the timer.
    clock.advance(290s);
    EXPECT_FALSE(container.exists(refreshingFamily(1))) << "the timer invalidated it";
    EXPECT_FALSE(stale.isCurrent());
    // A `Ref` whose instance has ended refuses to work instead of registering things on an
    // instance that is gone.
    EXPECT_THROW(stale.onDispose([] {}), std::logic_error);
    EXPECT_THROW(stale.read(counterProvider), std::logic_error);

    EXPECT_EQ(container.read(refreshingFamily(1)), 2);
    link.close();
    // Closing twice on purpose: the second call must do nothing. The member stays until the loop
    // turns, as it does after a plain read.
    link.close();
    EXPECT_TRUE(container.exists(refreshingFamily(1)));
    clock.advance(0ms);
    EXPECT_FALSE(container.exists(refreshingFamily(1)));
    EXPECT_EQ(clock.pendingTimers(), 0) << "the refresh timer ended with the instance";
}

TEST_F(ProviderContainerTest, FailuresAndCyclesLeaveNoInstance)
{
    static int attempts = 0;
    static const Provider<int> flakyProvider{"flaky", [](Ref& ref) {
        // Registered before the throw. A failed build must still run the callbacks it has
        // registered so far, or whatever it had already acquired would leak.
        ref.onDispose([] { journal.push_back("cleaned up"); });
        if (++attempts == 1)
            throw std::runtime_error("backend down");
        return attempts;
    }};
    ProviderContainer container({}, clock);
    EXPECT_THROW(container.read(flakyProvider), std::runtime_error);
    EXPECT_EQ(journal, std::vector<std::string>{"cleaned up"});
    EXPECT_FALSE(container.exists(flakyProvider));
    // The failure isn't remembered: the next read runs the builder again, and the second attempt
    // returns 2.
    EXPECT_EQ(container.read(flakyProvider), 2);

    // Naming itself in its own initialiser is fine here because the lambda runs at the first read,
    // when the provider is complete. The container has to notice the loop and throw rather than
    // recurse without end.
    static const Provider<int> selfProvider{"self", [](Ref& ref) -> int { return ref.watch(selfProvider) + 1; }};
    EXPECT_THROW(container.read(selfProvider), std::logic_error);
    EXPECT_FALSE(container.exists(selfProvider));
    EXPECT_EQ(container.read(backendProvider).name(), "real") << "the container still works";
}

TEST_F(ProviderContainerTest, DestroyingTheContainerDisposesDependentsFirst)
{
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{}, clock);
    container->read(screenStateProvider);
    // Listens in the middle of the chain, so the container is destroyed while a subscription is
    // still open and a dependent still exists.
    auto subscription = container->listen(repositoryProvider);
    journal.clear();
    container.reset();
    EXPECT_EQ(journal, (std::vector<std::string>{"dispose screenState", "dispose repository", "dispose backend"}));
    subscription.reset(); // outliving the container is harmless
}

namespace {

// Stands for a request that takes one second. The value and the failure flag are parameters, so
// they are fixed in the coroutine frame when the load starts; a failure shows after the wait and
// not at the call.
QCoro::Task<int> loadAfter(Clock& clock, int value, bool fail = false)
{
    co_await clock.sleep(1s);
    if (fail)
        throw std::runtime_error("load failed");
    co_return value;
}

int loads = 0;
inline const FutureProvider<int> companyProvider{"company", [](Ref ref) -> QCoro::Task<int> {
    // Watched before the first wait. The sum below is also worked out before the wait, so `loads`
    // counts loads that started: with counter 1, the second load gives 1 * 100 + 2 = 102 even if
    // the first is dropped.
    const int base = ref.watch(counterProvider);
    co_return co_await loadAfter(ref.clock(), base * 100 + ++loads);
}};
inline const FutureProviderFamily<QString, int> memberFamily{"member", [](Ref ref, const int& id) -> QCoro::Task<QString> {
    // Waits for the company and depends on it at the same time, so a company that changes makes
    // the member load again.
    const int company = co_await watchFuture(ref, companyProvider);
    if (id < 0)
        throw std::invalid_argument("no such member");
    co_return QStringLiteral("%1/%2").arg(company).arg(id);
}};
// How many loads of the dependent provider have ended (their frames gone).
inline int dependentEnds = 0;
inline const FutureProvider<int> dependentProvider{"dependent", [](Ref ref) -> QCoro::Task<int> {
    // A local object whose destructor runs however the load ends, by a value or by an exception.
    // It counts loads that really finished rather than values that were published.
    struct Ended {
        ~Ended() { ++dependentEnds; }
    } ended;
    co_return co_await watchFuture(ref, companyProvider) + 1;
}};

} // namespace

TEST_F(ProviderContainerTest, FutureProvidersPublishLoadsAndDropStaleOnes)
{
    loads = 0;
    ProviderContainer container({}, clock);
    int changes = 0;
    auto subscription = container.listen(companyProvider, [&] { ++changes; });
    EXPECT_TRUE(container.read(companyProvider).isLoading());

    // The first load is still asleep and would give 101. Both loads wake at the same advance, and
    // the stale result must be discarded.
    container.invalidate(companyProvider); // the first load becomes stale
    EXPECT_TRUE(container.read(companyProvider).isLoading());
    clock.advance(1s);
    EXPECT_EQ(container.read(companyProvider).value(), 102) << "only the second load applies";
    // One for the invalidation and one for the published value; the stale load adds none.
    EXPECT_EQ(changes, 2);

    // The wait has to be under way before the clock moves, so the advance sits between starting
    // the task and awaiting it. The lambda is a named local because its coroutine reaches the
    // captures through the closure object, which must outlive it.
    auto readWhileTheClockMoves = [&]() -> QCoro::Task<QString> {
        auto task = readFuture(container, memberFamily(7));
        clock.advance(1s);
        co_return co_await task;
    };
    auto member = quorvane::testing::runTask(readWhileTheClockMoves());
    EXPECT_EQ(member, "102/7");

    container.set(counterProvider, 2); // the company reloads, and the member with it
    EXPECT_TRUE(container.read(memberFamily(7)).isLoading());
    clock.advance(1s);
    // The third company load with the counter at 2: 2 * 100 + 3 = 203, reached through two levels
    // of reloading.
    EXPECT_EQ(container.read(memberFamily(7)).value(), "203/7");

    auto failed = memberFamily(-1);
    // No clock movement is needed: the company is already loaded, so the member's load runs
    // straight on to its throw. Awaiting it then rethrows the original exception type.
    EXPECT_TRUE(container.read(failed).hasError());
    EXPECT_THROW(quorvane::testing::runTask(readFuture(container, failed)), std::invalid_argument);
}

namespace {

// A family parameter that knows whether it is still alive where a load reads it.
std::set<const void*> liveProbes;
// Records the address of each living copy. The user-written copy constructor suppresses the
// implicit move, so a moved probe is registered like a copied one and no instance escapes the set.
struct Probe {
    explicit Probe(int id) : id(id) { liveProbes.insert(this); }
    Probe(const Probe& other) : id(other.id) { liveProbes.insert(this); }
    Probe& operator=(const Probe&) = delete;
    ~Probe() { liveProbes.erase(this); }
    // Equality goes by id and not by address, so every `Probe(7)` made in the test names the same
    // family member.
    friend bool operator==(const Probe& a, const Probe& b) { return a.id == b.id; }
    int id;
};
// Must hash just what the equality compares, or equal probes would land on different members. The
// `::` is needed because this function hides the outer overloads by name.
std::size_t qHash(const Probe& probe, std::size_t seed) { return ::qHash(probe.id, seed); }

// What each load found of its parameter after its wait: its id, or -1 when it was freed.
std::vector<int> probesRead;
// Looks up the address first and reads the id only when the object is registered, so a parameter
// freed too early shows as -1 instead of being read.
int readProbe(const Probe& probe)
{
    return liveProbes.contains(&probe) ? probe.id : -1;
}
// The frame holds just a reference, so something else must keep the probe alive across the sleep.
// This is the hardest case for the family, which cannot rely on the load's own frame.
QCoro::Task<int> readProbeAfter(Clock& clock, const Probe& probe)
{
    co_await clock.sleep(1s);
    probesRead.push_back(readProbe(probe));
    co_return probe.id;
}
inline const FutureProviderFamily<int, Probe> probeFamily{"probe", [](Ref ref, const Probe& probe) -> QCoro::Task<int> {
    co_await ref.clock().sleep(1s);
    probesRead.push_back(readProbe(probe));
    co_return probe.id;
}};
// A load that is no coroutine itself and hands its parameter on by reference.
inline const FutureProviderFamily<int, Probe> handedOnProbeFamily{"handedOnProbe", [](Ref ref, const Probe& probe) {
    return readProbeAfter(ref.clock(), probe);
}};

} // namespace

// A load may wait as long as it likes: the member it loads for may be disposed meanwhile (a screen
// closed, the account ended), and its parameter still reads as it was given.
TEST_F(ProviderContainerTest, AFamilyLoadReadsItsParameterAfterItsMemberWasDisposed)
{
    struct Case {
        const char* what;
        const FutureProviderFamily<int, Probe>* family;
        bool refreshFirst;
    };
    for (const Case& c : {Case{"the first load", &probeFamily, false},
             Case{"a refresh's load", &probeFamily, true},
             Case{"a load that hands the parameter on", &handedOnProbeFamily, false}}) {
        SCOPED_TRACE(c.what);
        probesRead.clear();
        ProviderContainer container({}, clock);
        // Lets the first load finish and starts a second one into the same instance, so that the
        // load in flight is one begun by a refresh. The listener matters: a loaded value that
        // nothing uses would be dropped by the refresh instead.
        if (c.refreshFirst) {
            auto listening = container.listen((*c.family)(Probe(7)), [] {});
            clock.advance(1s);
            ASSERT_EQ(container.read((*c.family)(Probe(7))).value(), 7);
            container.refreshAll();
        } else {
            EXPECT_TRUE(container.read((*c.family)(Probe(7))).isLoading());
        }
        // In the refresh case the first load has already recorded a 7, which must not pass for the
        // result of the load under test.
        probesRead.clear();
        // The cast picks the base family type, which invalidates the family as a whole and so
        // disposes the member while its load sleeps.
        container.invalidate(static_cast<const ProviderFamily<AsyncValue<int>, Probe>&>(*c.family));
        ASSERT_FALSE(container.exists((*c.family)(Probe(7))));
        clock.advance(1s);
        // One entry, and it is the id. A -1 would mean that the parameter went away together with
        // the member.
        EXPECT_EQ(probesRead, std::vector<int>{7});
    }
    EXPECT_TRUE(liveProbes.empty()) << "each load's copy goes when the load ended";
}

namespace {

// The account's own id, given by whoever opens the account's container.
inline const Provider<QString> accountIdProvider{"accountId", mustOverride, ProviderScope::account};
// Takes from both levels: the id belongs to the account and the backend to the application. The id
// is copied into the dispose callback for the journal.
inline const Provider<QString> accountDataProvider{"accountData", ProviderScope::account, [](Ref& ref) {
    const QString id = ref.watch(accountIdProvider);
    ref.onDispose([id] { journal.push_back("dispose data of " + id.toStdString()); });
    return ref.watch(backendProvider).name() + QStringLiteral(" data of ") + id;
}};
// An application provider must not hold account data.
inline const Provider<QString> leakingProvider{"leaking", [](Ref& ref) { return ref.watch(accountDataProvider); }};

} // namespace

TEST_F(ProviderContainerTest, AccountContainersHoldTheAccountsDataAndDropItWhenTheyEnd)
{
    ProviderContainer app({}, clock);
    // An account provider has no place to live in the application container, so the read is
    // refused rather than creating an instance there.
    EXPECT_THROW(app.read(accountDataProvider), std::logic_error) << "no account, no account data";
    EXPECT_THROW(app.read(leakingProvider), std::logic_error);

    auto first = std::make_unique<ProviderContainer>(app, ProviderScope::account,
        std::vector<ProviderOverride>{accountIdProvider.overrideWithValue(QStringLiteral("ana"))});
    auto listener = first->listen(accountDataProvider);
    EXPECT_EQ(first->read(accountDataProvider), "real data of ana");
    EXPECT_TRUE(app.exists(backendProvider)) << "the application's instances are shared with the account";
    EXPECT_FALSE(app.exists(accountDataProvider));
    // The leaking provider belongs to the application, so being asked through the account does not
    // give it access to the account's data.
    EXPECT_THROW(first->read(leakingProvider), std::logic_error) << "also when read through the account";

    // An application provider the account's data watches rebuilds that data.
    journal.clear();
    app.invalidate(backendProvider);
    // The order holds across containers: the account's instance goes before the application's
    // backend it was made from.
    EXPECT_EQ(journal, (std::vector<std::string>{"dispose data of ana", "dispose backend"}));
    EXPECT_EQ(first->read(accountDataProvider), "real data of ana");

    // Reloading the account's data keeps its listeners; ending the account drops all of it.
    journal.clear();
    int changes = 0;
    auto counted = first->listen(accountDataProvider, [&] { ++changes; });
    // Disposes what the account holds but leaves the application's instances and the subscriptions
    // alone, so the callback is told once.
    first->invalidateAll();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(journal, std::vector<std::string>{"dispose data of ana"});
    EXPECT_TRUE(app.exists(backendProvider));
    first->read(accountDataProvider);
    journal.clear();
    // Two subscriptions are still open here. Ending the account disposes its data all the same and
    // doesn't touch the shared backend.
    first.reset();
    EXPECT_EQ(journal, std::vector<std::string>{"dispose data of ana"});
    EXPECT_TRUE(app.exists(backendProvider));

    // A new account in the same application has its own id and its own data, with nothing left
    // over from the first one.
    ProviderContainer second(app, ProviderScope::account, {accountIdProvider.overrideWithValue(QStringLiteral("ben"))});
    EXPECT_EQ(second.read(accountDataProvider), "real data of ben");
    EXPECT_THROW(ProviderContainer(app, ProviderScope::account, {backendProvider.overrideWithValue(FakeBackend())}),
        std::logic_error) << "an account cannot replace the application's providers";
}

namespace {

// What the account's backend answers to the next load of the list, after how long, and whether
// it fails.
int listOnServer = 1;
bool listLoadFails = false;
std::chrono::seconds listLoadTakes{1};
// Copies the answer and the failure flag before the wait, so a load returns what held when it
// started. A test may change the settings while it is under way, which is how an older load can
// come back with older data.
inline const FutureProvider<int> accountListProvider{"accountList", ProviderScope::account, [](Ref ref) -> QCoro::Task<int> {
    const int answer = listOnServer;
    const bool fails = listLoadFails;
    co_await ref.clock().sleep(listLoadTakes);
    if (fails)
        throw std::runtime_error("load failed");
    co_return answer;
}};
// A service made from the list, whose refresh drops a cache of its own.
inline const Provider<int> listServiceProvider{"listService", ProviderScope::account, [](Ref& ref) {
    journal.push_back("build service");
    ref.onDispose([] { journal.push_back("dispose service"); });
    ref.onRefresh([] { journal.push_back("refresh service"); });
    // Watches the list, so a published change disposes the service. A refresh that brings the same
    // data must leave it alone and just run its `onRefresh` callback.
    return ref.watch(accountListProvider).hasValue() ? 1 : 0;
}};
// A session that no refresh touches.
inline const Provider<QString> accountSessionStateProvider{"accountSessionState", ProviderScope::account, [](Ref& ref) {
    ref.onDispose([] { journal.push_back("dispose session"); });
    return QStringLiteral("session");
}};

} // namespace

// A refresh (a reconnect) reads the data again into the instances that exist: nothing is disposed
// for it, so references read before stay valid; a loaded value stays shown while it loads again
// and is replaced only by other data, and only the newest load decides.
TEST_F(ProviderContainerTest, ARefreshFetchesTheDataAgainAndKeepsEveryInstance)
{
    listOnServer = 1;
    listLoadFails = false;
    listLoadTakes = 1s;
    ProviderContainer app({}, clock);
    ProviderContainer account(app, ProviderScope::account, {});
    int listChanges = 0;
    auto listening = account.listen(accountListProvider, [&] { ++listChanges; });
    clock.advance(1s);
    ASSERT_EQ(account.read(accountListProvider).value(), 1);
    account.read(listServiceProvider);
    // Keeps the address and not the value, so that a session that was rebuilt with equal text
    // would be noticed.
    const QString* session = &account.read(accountSessionStateProvider);
    // Gives -1 when there is no value, which none of the lists here uses, so a lost value cannot
    // be taken for real data.
    const auto shown = [&] {
        const int* value = account.read(accountListProvider).valueOrNull();
        return value ? *value : -1;
    };

    struct Case {
        const char* what;
        int onServer;
        bool fails;
        int shownAfter;
        int changes;
        std::vector<std::string> journal;
    };
    // The order of the cases matters. The first two leave 1 in place, as the check right after the
    // refresh expects, and the last one disposes the service that all three need. Its journal has
    // no "build service" because nothing reads the service again.
    for (const Case& c : {Case{"the same data tells nobody", 1, false, 1, 0, {"refresh service"}},
             Case{"a failed load keeps what was shown", 5, true, 1, 0, {"refresh service"}},
             Case{"other data is published and rebuilds what was made from it", 5, false, 5, 1,
                 {"refresh service", "dispose service"}}}) {
        SCOPED_TRACE(c.what);
        listOnServer = c.onServer;
        listLoadFails = c.fails;
        listChanges = 0;
        journal.clear();
        account.refreshAll();
        EXPECT_EQ(shown(), 1) << "the last value stays while the list loads again";
        clock.advance(1s);
        EXPECT_EQ(shown(), c.shownAfter);
        EXPECT_EQ(listChanges, c.changes);
        EXPECT_EQ(journal, c.journal);
    }
    EXPECT_EQ(&account.read(accountSessionStateProvider), session) << "the session stays the same instance";

    // A load still on its way from before (a request held up while the backend was away) ends
    // after a newer one: the newer one's list stays.
    listOnServer = 8;
    listLoadTakes = 3s;
    // Starts a load that brings 8 after three seconds; the next refresh starts one that brings 9
    // after one. At one second the 9 is shown, and at three the late 8 must not replace it.
    account.refreshAll();
    listOnServer = 9;
    listLoadTakes = 1s;
    account.refreshAll();
    clock.advance(1s);
    EXPECT_EQ(shown(), 9);
    clock.advance(2s);
    EXPECT_EQ(shown(), 9);

    // A loaded value that nothing uses is dropped, and loads again when it is next read.
    listening.reset();
    ASSERT_TRUE(account.exists(accountListProvider));
    account.refreshAll();
    EXPECT_FALSE(account.exists(accountListProvider));
    listOnServer = 11;
    EXPECT_TRUE(account.read(accountListProvider).isLoading());
    clock.advance(1s); // the load ends rather than waiting for ever on the clock
    EXPECT_EQ(shown(), 11);
}

TEST_F(ProviderContainerTest, ConstructionFailsWithTheNamesOfMissingOverrides)
{
    static const Provider<int> portProvider{"port", mustOverride};
    try {
        // The last argument lists the providers that must have an override. The port has one, so
        // the error has to name just the account id.
        ProviderContainer container({portProvider.overrideWithValue(1)}, clock, {&portProvider, &accountIdProvider});
        FAIL() << "built without an override";
    } catch (const MissingOverrideError& error) {
        EXPECT_EQ(error.names(), QStringList{"accountId"});
        EXPECT_EQ(error.message(), "Provider should be overridden in the app: accountId");
    }
    ProviderContainer app({portProvider.overrideWithValue(1)}, clock, {&portProvider});
    EXPECT_EQ(app.read(portProvider), 1);
    EXPECT_THROW(ProviderContainer(app, ProviderScope::account, {}, {&accountIdProvider}), MissingOverrideError);

    // Without such a list the container is built, and the gap shows at the first read as a
    // `StateError` without a name.
    ProviderContainer unchecked({}, clock);
    try {
        unchecked.read(portProvider);
        FAIL() << "read without an override";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), "Provider should be overridden in the app");
    }
}

TEST_F(ProviderContainerTest, OverridesAddedLaterApplyOnlyToProvidersNothingReadYet)
{
    static const Provider<int> limitProvider{"limit", mustOverride};
    static const Provider<QString> regionProvider{"region", ProviderScope::account,
                                                  [](Ref&) { return QStringLiteral("default"); }};
    ProviderContainer app({}, clock);
    // Reads the counter indirectly. A provider that was built as a dependency counts as in use
    // just like one that was read directly.
    EXPECT_EQ(app.read(doubledProvider), 2);
    {
        // The inner block matters: while this account is open, its read of the region blocks the
        // override. Once the account has ended, the same override is accepted below.
        ProviderContainer account(app, ProviderScope::account, {accountIdProvider.overrideWithValue(QStringLiteral("a1"))});
        EXPECT_EQ(account.read(regionProvider), "default");
        EXPECT_THROW(app.addOverridesBeforeFirstRead({regionProvider.overrideWithValue(QStringLiteral("eu"))}),
                     std::logic_error) << "an open account read it";
    }

    // The counter was read through the doubled value; the backend was not read at all.
    try {
        // Mixes one provider that is still free with one in use; the whole call fails and the
        // message names the one in use.
        app.addOverridesBeforeFirstRead({backendProvider.overrideWith([](Ref&) { return std::make_unique<FakeBackend>(); }),
                                         counterProvider.overrideWithValue(5)});
        FAIL() << "an override of a provider in use was taken";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "an override of a provider already in use: counter");
    }
    EXPECT_THROW(app.addOverridesBeforeFirstRead({}, {&limitProvider}), MissingOverrideError);

    app.addOverridesBeforeFirstRead({backendProvider.overrideWith([](Ref&) { return std::make_unique<FakeBackend>(); }),
                                     limitProvider.overrideWithValue(3), regionProvider.overrideWithValue(QStringLiteral("eu"))},
                                    {&limitProvider});
    // Checks just the start of the label, since the build number has no bearing on whether the
    // backend was replaced.
    EXPECT_TRUE(app.read(screenStateProvider).startsWith(u"fake #")) << app.read(screenStateProvider).toStdString();
    EXPECT_EQ(app.read(limitProvider), 3);
    ProviderContainer next(app, ProviderScope::account, {accountIdProvider.overrideWithValue(QStringLiteral("a2"))});
    // An override given to the application also reaches account providers, for accounts opened
    // after it was added.
    EXPECT_EQ(next.read(regionProvider), "eu");
}

TEST_F(ProviderContainerTest, AWaitEndsOnceWhenItsProviderChangesTwiceInOneTurn)
{
    // Each case queues two or three change signals before the event loop runs once.
    const std::vector<std::pair<const char*, std::function<void(ProviderContainer&)>>> cases{
        {"reload then publish", [&](ProviderContainer& container) { container.invalidate(companyProvider); clock.advance(1s); }},
        {"publish then reload", [&](ProviderContainer& container) { clock.advance(1s); container.invalidate(companyProvider); }},
        {"publish, reload, publish", [&](ProviderContainer& container) {
             clock.advance(1s);
             container.invalidate(companyProvider);
             clock.advance(1s);
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        loads = 0;
        ProviderContainer container({}, clock);
        int ends = 0;
        std::optional<int> value;
        // Captures nothing and takes all it needs as parameters. The closure is a temporary that
        // is gone after this statement while the coroutine is still suspended, so captures would
        // dangle; the parameters live in the frame and refer to locals declared earlier.
        auto waiter = [](ProviderContainer& container, int& ends, std::optional<int>& value) -> QCoro::Task<> {
            auto task = readFuture(container, companyProvider);
            value = co_await std::move(task);
            ++ends;
        }(container, ends, value);
        change(container);
        // Delivers the queued signals, then moves the clock so that a reload started by the woken
        // wait can finish. It stops as soon as the wait has ended, with four turns as the limit so
        // that a hanging wait fails instead of looping.
        for (int turn = 0; turn < 4 && ends == 0; ++turn) {
            QCoreApplication::sendPostedEvents();
            clock.advance(1s);
        }
        // One more delivery after the end: a wake-up still queued for the finished wait would show
        // here as a second end.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(value.has_value());
    }
}

namespace {

// Held by a shared pointer in the coroutine's parameters, so the record remains valid for a wait
// that ends after others have let go of it.
struct WaitRecord {
    int ends = 0;
    int touchedOwner = 0;
    QString failure;
};

// Reads the company for an owner that may be gone when the wait ends.
QCoro::Task<> readForOwner(ProviderContainer& container, AsyncGuard::Ticket owner, std::shared_ptr<WaitRecord> record,
                           const FutureProvider<int>& provider = companyProvider)
{
    try {
        auto task = readFuture(container, provider);
        co_await std::move(task);
        // The ticket tests false once the owner is destroyed, so code after a wait must ask it
        // before touching the owner.
        if (owner)
            ++record->touchedOwner;
    } catch (const std::logic_error& error) {
        record->failure = QString::fromUtf8(error.what());
    }
    // Outside the `try`, so that a wait that failed counts as ended too.
    ++record->ends;
}

} // namespace

TEST_F(ProviderContainerTest, AWaitOutlivedByItsOwnerOrItsContainerEndsOnce)
{
    loads = 0;
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{}, clock);
    auto owner = std::make_unique<QObject>();
    auto record = std::make_shared<WaitRecord>();
    auto reading = readForOwner(*container, AsyncGuard::ticketFor(owner.get()), record);
    // The owner goes while the wait is suspended. The wait still has to finish normally, but must
    // not count as having touched the owner.
    owner.reset();
    container->invalidate(companyProvider);
    container->invalidate(companyProvider);
    for (int turn = 0; turn < 3; ++turn) { // each reload starts when the woken wait reads again
        QCoreApplication::sendPostedEvents();
        clock.advance(1s);
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(record->ends, 1);
    EXPECT_EQ(record->touchedOwner, 0);

    // The container goes with two changes queued: the wait wakes once and says why it ended.
    auto orphaned = std::make_shared<WaitRecord>();
    // Discards the loaded value first; otherwise the next wait would find it ready and end before
    // the container does.
    container->invalidate(companyProvider);
    auto orphanedReading = readForOwner(*container, {}, orphaned);
    container->invalidate(companyProvider);
    container->invalidate(companyProvider);
    container.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(orphaned->ends, 1);
    EXPECT_EQ(orphaned->failure, "the provider container was destroyed while a value was awaited");
    clock.advance(1s); // the loads the container started end, and their results are dropped
}

// The end of a container wakes the waits on it although nothing changed: each ends once, on a later
// turn of the loop, with the reason; so does a load of the same container that waits for another.
TEST_F(ProviderContainerTest, AWaitWhoseContainerGoesWithNothingQueuedEndsOnALaterTurn)
{
    loads = 0;
    dependentEnds = 0;
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{}, clock);
    auto direct = std::make_shared<WaitRecord>();
    auto throughALoad = std::make_shared<WaitRecord>();
    auto reading = readForOwner(*container, {}, direct);
    // This wait hangs on the dependent's load, which in turn waits for the company, so the end of
    // the container has to travel through two waits.
    auto readingTheDependent = readForOwner(*container, {}, throughALoad, dependentProvider);
    QCoreApplication::sendPostedEvents();
    container.reset();
    // Resuming inside the destructor would run the waiting code against a container that is half
    // gone.
    EXPECT_EQ(direct->ends + throughALoad->ends, 0) << "nothing ends inside the container's destructor";
    // Several turns, because the ends may come one after another. The clock stands still
    // meanwhile, so it is the container's end and not a finished load that wakes them.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::sendPostedEvents();
    for (const auto& record : {direct, throughALoad}) {
        EXPECT_EQ(record->ends, 1);
        EXPECT_EQ(record->failure, "the provider container was destroyed while a value was awaited");
    }
    EXPECT_EQ(dependentEnds, 1) << "the load that waited for the company ended too";
    // Lets the company's sleep on the clock run out before the test ends.
    clock.advance(1s);
}

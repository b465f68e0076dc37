// The registry and the live controller over stand-in clients on the manual clock: connecting with
// and without remember and signing in again at the next start, the remembered sign-in's messages,
// a user or company switch in the middle of a login, calls across a forgotten account, per-account
// failures and the Eurowag back-off, and the controller's start, ticks, kept vehicles, overtaken
// reloads, selection and foreground.

#include "core/runtime/FailureText.h"
#include "domain/catalogue/DomainErrors.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/live/GpsLiveController.h"
#include "gps/tests/GpsStandInClients.h"
#include "gps/tests/GpsTestAccounts.h"
#include "gps/tests/GpsTestDrive.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::StandInGpsFactory;

// Tests that need Eurowag to connect use this id. The id "ew-1" in
// RememberedSignInNamesEachProblem is refused as a legacy login, so the two are not
// interchangeable.
const QString kEurowagId = u"4f6f3f3e-1c2d-4a5b-9c8d-0123456789ab"_s;

// User name and label are built from the id, so "r1" gives "user-r1" and "Label r1". A test that
// needs a disabled account clears isEnabled on the returned copy.
GpsAccount makeAccount(const QString& id, GpsProvider provider, bool isDefault = false)
{
    GpsAccount a = testing::enabledGpsAccount(id, provider, u"user-"_s + id, u"Label "_s + id);
    a.isDefault = isDefault;
    return a;
}

// The default latitude of 42.7 lies above the limit of 40 in the label lookup of Accounts, so such
// a vehicle gets an address. A test passes a lower latitude, such as 10, for one without.
GpsVehicle vehicleAt(const char* id, const char* plate, double latitude = 42.7)
{
    GpsVehicle v;
    v.id = QString::fromLatin1(id);
    v.plate = QString::fromLatin1(plate);
    v.name = v.plate;
    v.position = LatLng{latitude, 23.3};
    return v;
}

// The preferences and secrets live here and not in the registry, so they survive it: destroying
// one registry and building another plays the next start of the app. The registries and their
// callbacks refer to these members, so the struct must outlive each registry made from it.
struct Accounts {
    testing::ManualClock clock;
    testing::MemoryPreferenceStore preferences;
    MemorySecureKeyValueStore secrets;
    std::shared_ptr<StandInGpsFactory> factory = std::make_shared<StandInGpsFactory>(clock);
    // The credential store asks for this through a callback, so a change reaches a registry that
    // already exists. Setting it to false plays a switch of user or company.
    bool member = true;
    int labelled = 0;

    // Each call builds a new registry with the same scope name over the same stores. Signed-in
    // clients are not carried over, while stored accounts, passwords and the automatic sign-in
    // settings are.
    std::unique_ptr<ScopedGpsAccountRegistry> registry()
    {
        auto store = std::make_unique<GpsCredentialStore>(u"company_c1.user_u1"_s, [this] { return member; },
            preferences.factory(), secrets, clock);
        return std::make_unique<ScopedGpsAccountRegistry>(std::move(store), factory, clock, [] { return 1.0; },
            [this](double latitude, double) -> QCoro::Task<std::optional<QString>> {
                ++labelled;
                // Both outcomes can be reached with the vehicles used here: 42.7 gives the label
                // and 10 gives no address.
                if (latitude > 40)
                    co_return u"Near Sofia, BG"_s;
                co_return std::nullopt;
            });
    }
    // Takes the task by value, so a task started earlier in a test has to be moved in. Time passes
    // on the manual clock, which is how the delays of several seconds in the scripts elapse.
    template<typename T>
    T run(QCoro::Task<T> task)
    {
        return testing::driveOnClock(clock, std::move(task), 1s);
    }
    void run(QCoro::Task<void> task) { testing::driveOnClock(clock, std::move(task)); }
};

// Three registries follow one another over the same stores. The first remembers r1, the second
// signs it in and then connects a2 without remember, and the third finds automatic sign-in turned
// off.
TEST(GpsAccountRegistry, RememberedConnectsSignInAgainAtTheNextStart)
{
    Accounts f;
    {
        auto registry = f.registry();
        EXPECT_TRUE(f.run(registry->connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps), u"pw"_s, true)));
        EXPECT_TRUE(registry->hasClientForAccount(u"r1"_s));
        EXPECT_EQ(registry->account(u"r1"_s)->lastLogin, f.clock.now());
        EXPECT_EQ(f.run(registry->readCredentials(u"r1"_s))->password, u"pw"_s);
        // A refused password must leave nothing behind: the client made for the attempt is
        // disposed, and a1 is missing from the report of the next start.
        EXPECT_FALSE(f.run(registry->connectAccount(makeAccount(u"a1"_s, GpsProvider::advanceGps), u"wrong"_s, true)));
        EXPECT_FALSE(registry->hasClientForAccount(u"a1"_s));
        EXPECT_EQ(f.factory->script(GpsProvider::advanceGps)->disposed, 1);
    }
    {
        auto next = f.registry();
        const auto report = f.run(next->signInRememberedAccountsReport());
        // The size is checked first because value() also gives an empty optional for a missing
        // key. Without this check, the next line would pass on an empty report too.
        ASSERT_EQ(report.size(), 1);
        EXPECT_EQ(report.value(u"r1"_s), std::nullopt);
        EXPECT_TRUE(next->hasClientForAccount(u"r1"_s));
        EXPECT_EQ(next->enabledProviders(), QList<GpsProvider>{GpsProvider::rangeGps});
        // A connect without remember turns the automatic sign-in off for the scope.
        EXPECT_TRUE(f.run(next->connectAccount(makeAccount(u"a2"_s, GpsProvider::advanceGps), u"pw"_s, false)));
        EXPECT_EQ(next->clientForProvider(GpsProvider::advanceGps).get(), next->clientForAccount(u"a2"_s));
        EXPECT_FALSE(next->clientForProvider(GpsProvider::eurowag));
    }
    auto third = f.registry();
    EXPECT_TRUE(f.run(third->signInRememberedAccountsReport()).isEmpty());
    EXPECT_FALSE(third->hasSignedInAccounts());
    EXPECT_EQ(f.run(third->storedAccounts()).size(), 1); // the session-only account was never stored
}

TEST(GpsAccountRegistry, RememberedSignInNamesEachProblem)
{
    // Four accounts are remembered, each failing or being skipped for its own reason. They run in
    // one report, which shows that one account's problem does not end the sign-in of the others.
    Accounts f;
    auto registry = f.registry();
    GpsCredentialStore& store = registry->store();
    GpsAccount legacy = makeAccount(u"ew-1"_s, GpsProvider::eurowag);
    GpsAccount missing = makeAccount(u"r-missing"_s, GpsProvider::rangeGps);
    GpsAccount refused = makeAccount(u"r-refused"_s, GpsProvider::rangeGps);
    GpsAccount disabled = makeAccount(u"a-off"_s, GpsProvider::advanceGps);
    disabled.isEnabled = false;
    // All four are stored and put on the automatic sign-in list, but no passwords are saved here.
    // Only r-refused gets one below, which leaves r-missing with an account and no credentials.
    for (const GpsAccount& a : {legacy, missing, refused, disabled}) {
        f.run(store.upsertAccount(a));
        f.run(store.addAutoLoginAccount(a.id));
    }
    GpsCredentials wrong;
    wrong.accountId = refused.id;
    wrong.username = refused.username;
    wrong.password = u"old"_s;
    f.run(store.saveCredentials(wrong));
    const auto report = f.run(registry->signInRememberedAccountsReport());
    EXPECT_EQ(report.value(u"ew-1"_s), u"Legacy Eurowag login disabled. Reconnect through Eurowag setup."_s);
    EXPECT_EQ(report.value(u"r-missing"_s), u"Credentials not found"_s);
    EXPECT_EQ(report.value(u"r-refused"_s), u"Authentication failed"_s);
    EXPECT_FALSE(report.contains(u"a-off"_s));
    // The legacy account is also taken off the automatic sign-in list, so its message is not
    // repeated at each start.
    EXPECT_FALSE(f.run(store.readAutoLoginAccountIds()).contains(u"ew-1"_s));
    // The disabled account is listed here and does not appear in the report, since being off is
    // not a sign-in problem.
    ASSERT_EQ(registry->disabledAccounts().size(), 1);
    EXPECT_EQ(f.factory->script(GpsProvider::eurowag)->logins, 0);

    // A manual connect of the same account is refused as well, but with another text, and the
    // reason is read per provider because the call itself returns only false.
    EXPECT_FALSE(f.run(registry->connectAccount(legacy, u"pw"_s, true)));
    EXPECT_EQ(registry->providerErrorFor(GpsProvider::eurowag),
        u"Eurowag requires a provisioned account. Connect it through the Eurowag account connection flow first."_s);

    // Disabled automatic sign-in: nothing at all, not even the disabled accounts.
    f.run(store.setAutoLoginDisabled(true));
    auto next = f.registry();
    EXPECT_TRUE(f.run(next->signInRememberedAccountsReport()).isEmpty());
    EXPECT_TRUE(next->disabledAccounts().isEmpty());
}

TEST(GpsAccountRegistry, ASwitchDuringALoginLeavesNothingOfTheOldScope)
{
    Accounts f;
    auto registry = f.registry();
    f.factory->script(GpsProvider::rangeGps)->loginDelay = 3s;
    // A QCoro task runs as soon as it is called, up to its first wait. The login is therefore
    // already under way when the clock moves, and one second later two of its three seconds
    // remain.
    auto connecting = registry->connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps), u"pw"_s, true);
    f.clock.advance(1s);
    f.member = false; // another user or company
    EXPECT_FALSE(f.run(std::move(connecting)));
    EXPECT_FALSE(registry->hasClientForAccount(u"r1"_s));
    EXPECT_TRUE(registry->enabledAccounts().isEmpty());
    // The login itself would have succeeded, so its client exists by then and has to be disposed
    // when the scope no longer holds.
    EXPECT_EQ(f.factory->script(GpsProvider::rangeGps)->disposed, 1);
    f.member = true;
    // Membership is restored before reading, so the empty list shows that the overtaken connect
    // stored no account, even though it asked to be remembered.
    EXPECT_TRUE(f.run(registry->storedAccounts()).isEmpty());

    // A provider call whose account is forgotten meanwhile fails with "SessionChanged".
    f.factory->script(GpsProvider::rangeGps)->loginDelay = 0s;
    ASSERT_TRUE(f.run(registry->connectAccount(makeAccount(u"r2"_s, GpsProvider::rangeGps), u"pw"_s, false)));
    // The call is started and left waiting, then the account is forgotten before the task is
    // driven to its end.
    auto reading = registry->history(u"r2"_s, u"v"_s, f.clock.now().addSecs(-60), f.clock.now());
    registry->forgetClient(u"r2"_s);
    // The exception is caught by hand because its text is compared, which EXPECT_THROW cannot do.
    // The text names provider, operation and error, but not the account.
    try {
        f.run(std::move(reading));
        FAIL() << "no failure";
    } catch (const GpsProviderException& e) {
        EXPECT_EQ(e.toString(), u"GPS provider=rangeGps operation=history error=SessionChanged"_s);
    }
}

// One account answers, one fails with an ordinary exception and one with status 401. The same
// registry is kept throughout, because the pause and the cache checked later build on the earlier
// loads.
TEST(GpsAccountRegistry, VehiclesAreLoadedPerAccountWithTheEurowagBackoff)
{
    Accounts f;
    auto registry = f.registry();
    // The two vehicles differ in latitude so that one load shows both an address and the lack of
    // one.
    f.factory->script(GpsProvider::rangeGps)->vehicles = {vehicleAt("1", "CA1111AA"), vehicleAt("2", "CB2222BB", 10)};
    f.factory->script(GpsProvider::advanceGps)->fetchFailure = std::make_exception_ptr(std::runtime_error("down"));
    ASSERT_TRUE(f.run(registry->connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps, true), u"pw"_s, false)));
    ASSERT_TRUE(f.run(registry->connectAccount(makeAccount(u"a1"_s, GpsProvider::advanceGps), u"pw"_s, false)));
    ASSERT_TRUE(f.run(registry->connectAccount(makeAccount(kEurowagId, GpsProvider::eurowag), u"pw"_s, false)));
    auto eurowag = f.factory->script(GpsProvider::eurowag);
    eurowag->fetchFailure = std::make_exception_ptr(EurowagRequestException(u"unauthorized"_s, 401));

    // The key is made of provider, account and vehicle id joined by bars. It picks vehicle 1 of
    // r1, the only one that is asked for further details.
    const LiveVehiclesResult result = f.run(registry->loadAllVehicles(false, u"rangeGps|r1|1"_s));
    ASSERT_EQ(result.vehicles.size(), 2);
    EXPECT_EQ(result.vehicles[0].address, u"Near Sofia, BG"_s);
    EXPECT_EQ(result.vehicles[1].address, std::nullopt);
    EXPECT_EQ(result.vehicles[0].driver, u"enriched"_s); // only the selected one
    EXPECT_EQ(result.vehicles[1].driver, std::nullopt);
    // An unexpected exception is reported by its type name. Its own text, "down", does not reach
    // the message.
    EXPECT_EQ(result.accountErrors.value(u"a1"_s), u"GPS provider=advanceGps operation=vehicles error=runtime_error"_s);
    EXPECT_EQ(result.accountErrors.value(kEurowagId), u"GPS provider=eurowag operation=request status=401 error=unauthorized"_s);
    // Status 401 marks the account as needing a reconnect, which pauses its automatic loading. The
    // failing AdvanceGPS account is not part of this check.
    EXPECT_TRUE(registry->vehicleBackoff(kEurowagId)->reconnectRequired);

    // Paused until reconnect: later loads ask nothing; a forced one asks again.
    const int fetches = eurowag->fetches;
    // The count of fetches must stay the same while the account still shows an error, now with the
    // note about the pause added at its end.
    const LiveVehiclesResult paused = f.run(registry->loadAllVehicles(false, std::nullopt));
    EXPECT_EQ(eurowag->fetches, fetches);
    EXPECT_TRUE(paused.accountErrors.value(kEurowagId).endsWith(u" Automatic refresh is paused until reconnect."_s));
    eurowag->fetchFailure = nullptr;
    eurowag->vehicles = {vehicleAt("e1", "CA9999EE")};
    // The forced load passes the pause, and its success removes the account's error. It also fills
    // the cache that the next unforced load is served from.
    const LiveVehiclesResult forced = f.run(registry->loadAllVehicles(true, std::nullopt));
    EXPECT_EQ(eurowag->fetches, fetches + 1);
    EXPECT_FALSE(forced.accountErrors.contains(kEurowagId));
    // Fresh for 15 s: the next load is served from the cache.
    f.run(registry->loadAllVehicles(false, std::nullopt));
    EXPECT_EQ(eurowag->fetches, fetches + 1);

    // An account disconnected while its request runs contributes nothing.
    f.factory->script(GpsProvider::rangeGps)->fetchDelay = 2s;
    // The load is started first and the account forgotten while it waits. In the opposite order r1
    // would not be asked at all and the test would show nothing.
    auto loading = registry->loadAllVehicles(false, std::nullopt);
    registry->forgetClient(u"r1"_s);
    const LiveVehiclesResult without = f.run(std::move(loading));
    for (const GpsVehicle& v : without.vehicles)
        EXPECT_NE(v.accountId, u"r1"_s);
    // The forgotten account must not show up as a failure either, since the user let it go.
    EXPECT_FALSE(without.accountErrors.contains(u"r1"_s));
}

// The order of the members matters: the base with clock and stores is built first, then the
// registry, then the controller that refers to it. Destruction runs the other way, so the
// controller goes before the registry it uses.
struct Live : Accounts {
    std::unique_ptr<ScopedGpsAccountRegistry> accounts = registry();
    GpsLiveController controller{*accounts, clock};
    // Counts how often the controller hands over a list of vehicles. The test of the ticks uses it
    // to tell light refreshes from a full reload.
    int handed = 0;
    Live()
    {
        controller.setVehiclesLoaded([this](const QList<GpsVehicle>&) { ++handed; });
    }
    // Writes the three things a remembered sign-in needs: the account, its password and its place
    // on the automatic sign-in list. It goes straight to the store, so no login is counted before
    // the controller starts.
    void remember(const GpsAccount& account)
    {
        run(accounts->store().upsertAccount(account));
        GpsCredentials c;
        c.accountId = account.id;
        c.username = account.username;
        c.password = u"pw"_s;
        run(accounts->store().saveCredentials(c));
        run(accounts->store().addAutoLoginAccount(account.id));
    }
};

TEST(GpsLiveController, TwoStartsShareOneSignInAndRefreshRunsInTurns)
{
    Live f;
    f.remember(makeAccount(u"r1"_s, GpsProvider::rangeGps));
    f.remember(makeAccount(u"a1"_s, GpsProvider::advanceGps));
    auto range = f.factory->script(GpsProvider::rangeGps);
    auto advance = f.factory->script(GpsProvider::advanceGps);
    range->vehicles = {vehicleAt("1", "CA1111AA")};
    advance->vehicles = {vehicleAt("9", "CB9999BB")};
    // The delay keeps the first start waiting for its login when the second one arrives. Without
    // it the first could be finished already, and sharing would not be tested.
    range->loginDelay = 2s;
    auto first = f.controller.start();
    auto second = f.controller.start();
    f.run(std::move(first));
    f.run(std::move(second));
    EXPECT_EQ(range->logins, 1);
    const GpsLiveState* state = f.controller.data();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->initialLoadDone);
    EXPECT_TRUE(state->liveUpdatesActive);
    EXPECT_EQ(state->vehicles.size(), 2);
    EXPECT_TRUE(f.controller.isTimerRunning());

    // Ticks 1 and 2 refresh RangeGPS and AdvanceGPS one after the other; tick 3 reloads all.
    const int rangeFetches = range->fetches;
    const int handed = f.handed;
    // Each tick fetches from RangeGPS once, which makes 3. Ticks 1 and 2 hand over a list after
    // each of the two providers and tick 3 hands over one for the whole reload, so 2 + 2 + 1 = 5.
    // Events are processed in each round so that a tick's work is done before the next.
    for (int tick = 1; tick <= 3; ++tick) {
        f.clock.advance(5s);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(range->fetches, rangeFetches + 3);
    EXPECT_EQ(f.handed, handed + 5); // two light refreshes of two providers, one full reload

    // In the background the timer stops; back in the foreground one reload runs at once.
    f.controller.onLifecycleChanged(false);
    EXPECT_FALSE(f.controller.isTimerRunning());
    f.clock.advance(20s);
    // Read after the 20 seconds in the background, so the difference counts only the reload caused
    // by the return.
    const int beforeReturn = range->fetches;
    f.controller.onLifecycleChanged(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(range->fetches, beforeReturn + 1);
    EXPECT_TRUE(f.controller.isTimerRunning());

    // Resumed after a sleep in which the timer could not run: the overdue refresh runs at once;
    // resumed again with fresh data, nothing more.
    QCoreApplication::processEvents();
    const int beforeWake = range->fetches;
    f.clock.jump(40s);
    f.controller.onResumed();
    QCoreApplication::processEvents();
    EXPECT_EQ(range->fetches, beforeWake + 1);
    f.controller.onResumed();
    QCoreApplication::processEvents();
    EXPECT_EQ(range->fetches, beforeWake + 1);

    // A later start with data less than 5 s old only resumes.
    f.controller.stopAutoRefresh();
    // The fetches are counted from after the stop, so an unchanged number shows that this start
    // used the data already loaded.
    const int beforeStart = range->fetches;
    f.run(f.controller.start());
    EXPECT_EQ(range->fetches, beforeStart);
}

// The selected vehicle's further details replace it; an answer that comes after another vehicle
// was selected, or without a selection, changes nothing.
TEST(GpsLiveController, TheSelectedVehiclesDetailsReplaceItUnlessTheSelectionMovedOn)
{
    Live f;
    f.remember(makeAccount(u"r1"_s, GpsProvider::rangeGps));
    auto range = f.factory->script(GpsProvider::rangeGps);
    range->vehicles = {vehicleAt("1", "CA1111AA"), vehicleAt("2", "CB2222BB")};
    f.run(f.controller.start(false));
    // An empty string means either a vehicle without a driver or no vehicle with that id, so a
    // check against it cannot tell the two apart.
    const auto driverOf = [&](const char* id) {
        for (const GpsVehicle& v : f.controller.data()->vehicles)
            if (v.id == QString::fromLatin1(id))
                return v.driver.value_or(QString());
        return QString();
    };
    const QString first = gpsVehicleKey(f.controller.data()->vehicles[0]);
    const QString second = gpsVehicleKey(f.controller.data()->vehicles[1]);

    // Counted from here, so any details asked for during the start do not matter.
    const int asked = range->enriched;
    f.run(f.controller.refreshSelectedVehicle());
    EXPECT_EQ(range->enriched, asked) << "nothing selected, nothing asked";

    f.controller.setSelectedVehicle(first);
    f.run(f.controller.refreshSelectedVehicle());
    EXPECT_EQ(driverOf("1"), u"enriched"_s);
    EXPECT_EQ(driverOf("2"), QString());

    range->enrichDelay = 2s;
    // The first vehicle already has its driver from the call above, so a late answer applied by
    // mistake would not show there. The unchanged time of the last update is what proves that the
    // answer was dropped.
    const std::optional<Instant> updated = f.controller.data()->lastUpdated;
    auto late = f.controller.refreshSelectedVehicle();
    f.controller.setSelectedVehicle(second);
    f.run(std::move(late));
    EXPECT_EQ(f.controller.data()->lastUpdated, updated) << "the late answer for the first vehicle is dropped";
    EXPECT_EQ(driverOf("2"), QString());
    EXPECT_EQ(f.controller.data()->selectedVehicleKey, second);
}

TEST(GpsLiveController, AFailingAccountKeepsItsVehiclesAndOvertakenReloadsAreDropped)
{
    Live f;
    auto range = f.factory->script(GpsProvider::rangeGps);
    auto advance = f.factory->script(GpsProvider::advanceGps);
    range->vehicles = {vehicleAt("1", "CA1111AA")};
    advance->vehicles = {vehicleAt("9", "CB9999BB")};
    ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps), u"pw"_s, false)));
    ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(u"a1"_s, GpsProvider::advanceGps), u"pw"_s, false)));
    // The selected vehicle belongs to the account that fails next, so the test also shows that its
    // selection survives the failure.
    f.controller.setSelectedVehicle(u"advanceGps|a1|9"_s);
    ASSERT_EQ(f.controller.data()->vehicles.size(), 2);

    advance->fetchFailure = std::make_exception_ptr(std::runtime_error("down"));
    // The failed account keeps the vehicles of its last good load, so the count stays at 2 and the
    // warning tells that some of them are cached.
    f.run(f.controller.refresh());
    const GpsLiveState* state = f.controller.data();
    EXPECT_EQ(state->vehicles.size(), 2);
    EXPECT_TRUE(state->accountErrors.contains(u"a1"_s));
    ASSERT_TRUE(state->warning);
    EXPECT_STREQ(state->warning->en, "Some GPS accounts are temporarily showing cached data.");
    EXPECT_EQ(state->selectedVehicleKey, u"advanceGps|a1|9"_s);

    // The vehicle gone from its provider: the selection goes with the next full reload.
    advance->fetchFailure = nullptr;
    // An empty answer is not a failure: the provider says it has no vehicles, so the kept one goes
    // and the warning with it.
    advance->vehicles = {};
    f.run(f.controller.refresh());
    EXPECT_EQ(f.controller.data()->selectedVehicleKey, std::nullopt);
    EXPECT_FALSE(f.controller.data()->warning);

    // A slow reload overtaken by a manual refresh: only the refresh's answer shows.
    range->fetchDelay = 5s;
    range->vehicles = {vehicleAt("1", "SLOW")};
    // The slow reload starts first with a delay of 5 s, and the refresh starts 1 s later with
    // none. The later request therefore finishes first.
    auto slow = f.controller.reloadVehicles();
    f.clock.advance(1s);
    range->fetchDelay = 0s;
    range->vehicles = {vehicleAt("1", "FAST")};
    auto manual = f.controller.refresh();
    f.run(std::move(manual));
    // The slow reload has to be driven to its end as well. Otherwise its answer would never arrive
    // and could not have overwritten the newer one.
    f.run(std::move(slow));
    ASSERT_EQ(f.controller.data()->vehicles.size(), 1);
    EXPECT_EQ(f.controller.data()->vehicles[0].plate, u"FAST"_s);

    // Every account disabled or gone: no vehicles and the timer stops.
    f.accounts->clearClients();
    // The clients were cleared in the registry behind the controller's back, so the refresh is
    // what brings its state and timer into line.
    f.run(f.controller.refresh());
    EXPECT_TRUE(f.controller.data()->vehicles.isEmpty());
    EXPECT_FALSE(f.controller.isTimerRunning());
}

// A pause or a resume while a reload waits for its provider holds after the reload published: the
// page that comes back to the live picture resumes it while the page that went paused it.
TEST(GpsLiveController, APauseOrResumeDuringAReloadOutlastsIt)
{
    Live f;
    auto range = f.factory->script(GpsProvider::rangeGps);
    range->vehicles = {vehicleAt("1", "CA1111AA")};
    ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps), u"pw"_s, false)));
    // Each round starts from the opposite state: for live = true updates are paused first and
    // resumed during the reload, and for false the other way round.
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "resumed during the reload" : "paused during the reload");
        if (live)
            f.controller.pauseLiveUpdates();
        else
            f.controller.resumeLiveUpdates();
        // Advancing by zero and processing events lets work that is already due run before the
        // state is checked.
        f.clock.advance(0s);
        QCoreApplication::processEvents();
        // Makes sure the round really starts in the opposite state. Without it the final check
        // could pass although the change during the reload had no effect.
        ASSERT_EQ(f.controller.data()->liveUpdatesActive, !live);
        range->fetchDelay = 3s;
        auto slow = f.controller.reloadVehicles(true);
        f.clock.advance(1s);
        if (live)
            f.controller.resumeLiveUpdates();
        else
            f.controller.pauseLiveUpdates();
        f.clock.advance(0s);
        QCoreApplication::processEvents();
        // The change has to show at once, while the reload still waits, and again after it has
        // published. A reload that wrote back the state it started with would fail only the second
        // check.
        EXPECT_EQ(f.controller.data()->liveUpdatesActive, live);
        range->fetchDelay = 0s;
        f.run(std::move(slow));
        EXPECT_EQ(f.controller.data()->liveUpdatesActive, live);
    }
}

TEST(GpsLiveController, AVehicleChosenOrLetGoDuringAReloadStaysSo)
{
    Live f;
    auto range = f.factory->script(GpsProvider::rangeGps);
    range->vehicles = {vehicleAt("1", "CA1111AA"), vehicleAt("2", "CA2222BB")};
    ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps), u"pw"_s, false)));
    const QList<GpsVehicle> loaded = f.controller.data()->vehicles;
    ASSERT_EQ(loaded.size(), 2);
    const QString first = gpsVehicleKey(loaded[0]);
    const QString second = gpsVehicleKey(loaded[1]);
    // Selection before the reload, selection set one second into it, and the selection expected
    // once it has published.
    struct Case {
        const char* what;
        std::optional<QString> before;
        std::optional<QString> during;
        std::optional<QString> after;
    };
    // The second case shows the rule: the reload starts with the first vehicle selected, the
    // second is chosen meanwhile, and the second must remain. In the last case the chosen key
    // matches no loaded vehicle, so the reload clears it.
    const QList<Case> cases{
        {"chosen during the reload", std::nullopt, first, first},
        {"another chosen during the reload", first, second, second},
        {"let go during the reload", second, std::nullopt, std::nullopt},
        {"one the reload no longer holds", std::nullopt, u"r1|gone"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.controller.setSelectedVehicle(c.before);
        range->fetchDelay = 3s;
        auto slow = f.controller.reloadVehicles(true);
        f.clock.advance(1s);
        f.controller.setSelectedVehicle(c.during);
        range->fetchDelay = 0s;
        f.run(std::move(slow));
        EXPECT_EQ(f.controller.data()->selectedVehicleKey, c.after);
    }
}

// The failure a switch ends with, or "" when it succeeded.
QString switchFailure(Accounts& f, ScopedGpsAccountRegistry& registry, const QString& id, bool enabled)
{
    try {
        // Calls the registry directly and not the controller, so the text returned is the
        // registry's own reason.
        f.run(registry.setAccountEnabled(id, enabled));
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

TEST(GpsAccountRegistry, DisablingParksTheClientAndEnablingReusesItOrSignsInAgain)
{
    Live f;
    auto range = f.factory->script(GpsProvider::rangeGps);
    // Connected with remember so that the password is stored. The last part of the test signs in
    // with it once the parked client is gone.
    ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps), u"pw"_s, true)));
    ASSERT_EQ(range->logins, 1);

    // Off: the client is parked, the live state lists the account as disabled.
    f.run(f.controller.setAccountEnabled(u"r1"_s, false));
    EXPECT_FALSE(f.accounts->hasClientForAccount(u"r1"_s));
    // No disposal is what tells a parked client from a dropped one, since the registry no longer
    // offers either for the account.
    EXPECT_EQ(range->disposed, 0);
    EXPECT_TRUE(f.controller.data()->enabledAccounts.isEmpty());
    ASSERT_EQ(f.controller.data()->disabledAccounts.size(), 1);
    EXPECT_FALSE(f.run(f.accounts->storedAccounts())[0].isEnabled);

    // On again: the parked client is still signed in, so no new login.
    f.run(f.controller.setAccountEnabled(u"r1"_s, true));
    EXPECT_TRUE(f.accounts->hasClientForAccount(u"r1"_s));
    EXPECT_EQ(range->logins, 1);
    EXPECT_EQ(f.controller.data()->enabledAccounts.size(), 1);
    // Already on: nothing happens, no provider call.
    f.run(f.controller.setAccountEnabled(u"r1"_s, true));
    EXPECT_EQ(range->logins, 1);

    // Without a parked client enabling signs in with the stored password.
    f.run(f.controller.setAccountEnabled(u"r1"_s, false));
    // Forgetting drops the parked client too, so enabling has nothing to reuse and the number of
    // logins rises from 1 to 2.
    f.accounts->forgetClient(u"r1"_s);
    f.run(f.controller.setAccountEnabled(u"r1"_s, true));
    EXPECT_EQ(range->logins, 2);
    EXPECT_TRUE(f.accounts->hasClientForAccount(u"r1"_s));
}

TEST(GpsAccountRegistry, ASwitchFailsWithItsReasonAndChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(Live&)> arrange;
        QString failure;
        // Most cases act on r1, which is connected for each of them. The first one overrides this
        // to ask for an account that was never stored.
        QString id = u"r1"_s;
    };
    // Kept outside the callback that sets it, so the handle is still held while the sign-in runs.
    TimerHandle midway;
    const QList<Case> cases{
        {"unknown account", [](Live&) {}, u"GPS account not found"_s, u"missing"_s},
        {"stored password gone",
            [](Live& f) { f.run(f.accounts->store().deleteCredentials(u"r1"_s)); },
            u"Saved credentials are unavailable. Reconnect the account."_s},
        {"provider refuses the stored password",
            [](Live& f) { f.factory->script(GpsProvider::rangeGps)->password = u"changed"_s; },
            u"GPS sign-in failed. Reconnect the account."_s},
        {"user or company changed before", [](Live& f) { f.member = false; },
            u"GPS session changed. Reconnect the account."_s},
        {"account forgotten during the sign-in",
            [&midway](Live& f) {
                // The login takes 2 s and the forget comes after half a second, so it falls in the
                // middle. It names another account, not r1: forgetting any account is enough to
                // end a sign-in that is under way.
                f.factory->script(GpsProvider::rangeGps)->loginDelay = 2s;
                midway = f.clock.startTimer(std::chrono::milliseconds(500), [&f] { f.accounts->forgetClient(u"other"_s); });
            },
            u"GPS session changed. Reconnect the account."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fixture, because its arrangement spoils the password, the script
        // or the membership.
        Live f;
        ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps), u"pw"_s, true)));
        f.run(f.controller.setAccountEnabled(u"r1"_s, false));
        // Enabling must sign in anew: no parked client.
        auto range = f.factory->script(GpsProvider::rangeGps);
        // Forgetting must dispose the parked client, which is checked as a rise of one before the
        // case is arranged.
        const int disposedBefore = range->disposed;
        f.accounts->forgetClient(u"r1"_s);
        f.run(f.accounts->store().upsertAccount([] {
            GpsAccount off = makeAccount(u"r1"_s, GpsProvider::rangeGps);
            off.isEnabled = false;
            return off;
        }()));
        EXPECT_EQ(range->disposed, disposedBefore + 1);
        c.arrange(f);
        EXPECT_EQ(switchFailure(f, *f.accounts, c.id, true), c.failure);
        EXPECT_FALSE(f.accounts->hasClientForAccount(u"r1"_s));
        // Restored so that the stored accounts can be read again after the case that took the
        // membership away.
        f.member = true;
        const QList<GpsAccount> stored = f.run(f.accounts->storedAccounts());
        ASSERT_EQ(stored.size(), 1);
        EXPECT_FALSE(stored[0].isEnabled);
        // Every client made for the attempt is gone again.
        EXPECT_EQ(range->disposed, f.factory->created);
    }
}

TEST(GpsLiveController, DisconnectForgetAndDisconnectAllKeepWhatEachPromises)
{
    Live f;
    QStringList removedLogins;
    bool backendRefuses = true;
    // Stands for the deletion of the backend login and fails until the flag is cleared. The
    // account is taken by value, so the coroutine holds its own copy.
    f.accounts->setBackendLoginRemover([&](GpsAccount account) -> QCoro::Task<void> {
        if (backendRefuses)
            throw std::runtime_error("Failed to delete account: down");
        removedLogins.append(account.id);
        co_return;
    });
    ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(u"r1"_s, GpsProvider::rangeGps), u"pw"_s, true)));
    ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(u"a1"_s, GpsProvider::advanceGps), u"pw"_s, true)));
    f.factory->script(GpsProvider::eurowag)->password = u""_s;
    ASSERT_TRUE(f.run(f.controller.connectAccount(makeAccount(kEurowagId, GpsProvider::eurowag), u""_s, true)));

    // Disconnect: the client goes, the stored account and password stay, no automatic sign-in.
    f.run(f.controller.disconnectAccount(u"r1"_s));
    EXPECT_FALSE(f.accounts->hasClientForAccount(u"r1"_s));
    EXPECT_FALSE(f.accounts->account(u"r1"_s));
    EXPECT_EQ(f.run(f.accounts->readCredentials(u"r1"_s))->password, u"pw"_s);
    EXPECT_FALSE(f.run(f.accounts->store().readAutoLoginAccountIds()).contains(u"r1"_s));
    // The AdvanceGPS and Eurowag accounts remain. The disconnected one is not listed as enabled,
    // although it is still stored.
    EXPECT_EQ(f.controller.data()->enabledAccounts.size(), 2);

    // Forget of a Eurowag account whose backend login cannot be deleted changes nothing here.
    EXPECT_THROW(f.run(f.controller.forgetAccount(kEurowagId)), std::runtime_error);
    EXPECT_TRUE(f.accounts->hasClientForAccount(kEurowagId));
    EXPECT_TRUE(f.run(f.accounts->readCredentials(kEurowagId)));
    backendRefuses = false;
    f.run(f.controller.forgetAccount(kEurowagId));
    EXPECT_EQ(removedLogins, QStringList{kEurowagId});
    EXPECT_FALSE(f.accounts->hasClientForAccount(kEurowagId));
    EXPECT_FALSE(f.run(f.accounts->readCredentials(kEurowagId)));
    // Another provider's account needs no backend call; a stored-only account is forgotten too.
    f.run(f.controller.forgetAccount(u"r1"_s));
    EXPECT_EQ(removedLogins.size(), 1);
    EXPECT_FALSE(f.run(f.accounts->readCredentials(u"r1"_s)));

    // Disconnect all: nothing signed in, automatic sign-in off, the stored account stays.
    f.controller.resumeLiveUpdates();
    f.run(f.controller.disconnectAllAccounts());
    EXPECT_FALSE(f.accounts->hasSignedInAccounts());
    EXPECT_FALSE(f.controller.isTimerRunning());
    EXPECT_TRUE(f.controller.data()->vehicles.isEmpty());
    EXPECT_TRUE(f.controller.data()->enabledAccounts.isEmpty());
    EXPECT_TRUE(f.run(f.accounts->store().isAutoLoginDisabled()));
    // Only a1 is left, since r1 and the Eurowag account were forgotten before. Disconnecting all
    // removes clients, not stored accounts.
    EXPECT_EQ(f.run(f.accounts->storedAccounts()).size(), 1);
    // A new registry over the same stores plays the next start and shows that the turned-off
    // automatic sign-in was saved.
    auto next = f.registry();
    EXPECT_TRUE(f.run(next->signInRememberedAccountsReport()).isEmpty());
}

} // namespace
} // namespace quorvane

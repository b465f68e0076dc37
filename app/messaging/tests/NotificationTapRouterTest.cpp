// The tap router: routes of every target kind, the request number of the non-work-order routes,
// one open at a time, the account compared after every wait, the texts for a notification without
// target and for a failure, and the editors' guards asked newest first.

#include "core/runtime/AppErrors.h"
#include "messaging/NotificationTapRouter.h"
#include "testing/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>

namespace quorvane {
namespace {

using quorvane::testing::runTask;

// A wait that ends when the test opens it.
class Gate {
public:
    // An open gate is ready at once, so a later wait passes straight through. A closed one keeps
    // the handle of a single waiter; a second waiter would overwrite the first.
    struct Awaiter {
        Gate& gate;
        bool await_ready() const noexcept { return gate.m_open; }
        void await_suspend(std::coroutine_handle<> waiting) { gate.m_waiter = waiting; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }
    bool waiting() const { return bool(m_waiter); }
    void open()
    {
        // Set before the resume, because the resumed coroutine runs inside this call and may reach
        // the gate again. The handle is also taken out first, so it cannot be resumed twice and
        // waiting() turns false.
        m_open = true;
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiter;
};

const QString kFinding = u"0b7c2a6e-5f1d-4c8e-9a3b-2d4e6f8a0c1e"_qs;
const QString kTruck = u"1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d"_qs;
const QString kGeofence = u"2b3c4d5e-6f7a-4b9c-8d1e-2f3a4b5c6d7e"_qs;

// Picks the fake service that stops at the gate; with none, they all run through.
enum class Stage { none, activation, resolution, guard, marking };

struct Fixture;

// The router's services over the fixture's fields.
class FakeServices final : public NotificationTapRouter::Services {
public:
    explicit FakeServices(Fixture& fixture) : f(fixture) {}
    std::optional<NotificationAccount> account() const override;
    bool canNavigate() const override;
    QCoro::Task<std::optional<NotificationTarget>> resolve(NotificationItem item, QString companyId) override;
    QCoro::Task<bool> guarded(NavigationContinuation action) override;
    void navigate(const QString& location) override;
    QCoro::Task<> markRead(QString itemId) override;
    QCoro::Task<> activateWindow() override;
    void showMessage(const QString& text) override;
    Language language() const override;

private:
    Fixture& f;
};

struct Fixture {
    Fixture() : router(std::make_unique<NotificationTapRouter>(std::make_unique<FakeServices>(*this))) {}

    static NotificationItem item(const QString& id = u"tacho:1"_qs)
    {
        NotificationItem i;
        i.id = id;
        i.type = u"tacho_compliance"_qs;
        return i;
    }

    std::optional<NotificationAccount> account = NotificationAccount{u"user-a"_qs, u"company-a"_qs};
    std::optional<NotificationTarget> target = NotificationTarget{NotificationDestinationKind::finding, kFinding, {}};
    bool canNavigate = true;
    bool resolveFails = false;
    Stage stage = Stage::none;
    Gate gate;
    Language language = Language::english;
    NavigationGuardRegistry guards;
    QStringList resolvedFor;
    QStringList navigated;
    QStringList marked;
    QStringList messages;
    int activations = 0;
    // Declared last, so it is built after the fields its FakeServices refers to and destroyed
    // before them.
    std::unique_ptr<NotificationTapRouter> router;
};

std::optional<NotificationAccount> FakeServices::account() const { return f.account; }
bool FakeServices::canNavigate() const { return f.canNavigate; }
QCoro::Task<std::optional<NotificationTarget>> FakeServices::resolve(NotificationItem item, QString company)
{
    // Noted before the wait, so the list counts look-ups that began, including one still held at
    // the gate.
    f.resolvedFor.append(company + u":"_qs + item.id);
    if (f.stage == Stage::resolution)
        co_await f.gate;
    if (f.resolveFails)
        throw TimeoutError(u"slow"_qs, std::chrono::seconds(10));
    co_return f.target;
}
QCoro::Task<bool> FakeServices::guarded(NavigationContinuation action)
{
    if (f.stage == Stage::guard)
        co_await f.gate;
    // The guard stage waits before any guard is asked, so a test can change the account after the
    // router has handed over its action but before that action runs.
    auto chain = runGuardedNavigation(f.guards, std::move(action));
    co_return co_await std::move(chain);
}
void FakeServices::navigate(const QString& location) { f.navigated.append(location); }
QCoro::Task<> FakeServices::markRead(QString id)
{
    if (f.stage == Stage::marking)
        co_await f.gate;
    // Recorded once the gate opens, so a held mark still enters the list when the account changed
    // meanwhile.
    f.marked.append(id);
}
QCoro::Task<> FakeServices::activateWindow()
{
    ++f.activations;
    if (f.stage == Stage::activation)
        co_await f.gate;
}
void FakeServices::showMessage(const QString& text) { f.messages.append(text); }
Language FakeServices::language() const { return f.language; }

TEST(NotificationTapRouter, everyKindHasItsRoute)
{
    const struct {
        NotificationTarget target;
        const char* route;
    } cases[] = {
        {{NotificationDestinationKind::trip, kFinding, {}}, "/transport/work-orders/edit-trip/0b7c2a6e-5f1d-4c8e-9a3b-2d4e6f8a0c1e"},
        {{NotificationDestinationKind::gps, kTruck, kGeofence},
            "/gps/dashboard?truckId=1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d&geofenceId=2b3c4d5e-6f7a-4b9c-8d1e-2f3a4b5c6d7e"},
        {{NotificationDestinationKind::gps, kTruck, {}}, "/gps/dashboard?truckId=1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d"},
        {{NotificationDestinationKind::gps, u"a&b=c d"_qs, {}}, "/gps/dashboard?truckId=a%26b%3Dc%20d"},
        {{NotificationDestinationKind::finding, kFinding, {}}, "/tacho?findingId=0b7c2a6e-5f1d-4c8e-9a3b-2d4e6f8a0c1e"},
        {{NotificationDestinationKind::syncRun, kFinding, {}}, "/tacho?syncRunId=0b7c2a6e-5f1d-4c8e-9a3b-2d4e6f8a0c1e"},
    };
    // Query values are percent-encoded: "a&b=c d" comes out as a%26b%3Dc%20d, so a value cannot
    // split into further parameters. A gps target without its second id leaves geofenceId out. The
    // request number is not part of this result; it appears only in what open() navigates to.
    for (const auto& c : cases)
        EXPECT_EQ(notificationTargetRoute(c.target), QString::fromUtf8(c.route)) << c.route;
}

TEST(NotificationTapRouter, navigatesMarksReadAndNumbersEveryRequestButAWorkOrders)
{
    Fixture f;
    EXPECT_TRUE(runTask(f.router->open(Fixture::item(u"tacho:1"_qs))));
    f.target = NotificationTarget{NotificationDestinationKind::gps, kTruck, kGeofence};
    EXPECT_TRUE(runTask(f.router->open(Fixture::item(u"geo:1"_qs))));
    // Same target as geo:1, yet the location differs from the one before it, because the request
    // number moves from 2 to 3.
    EXPECT_TRUE(runTask(f.router->open(Fixture::item(u"geo:2"_qs), true)));
    f.target = NotificationTarget{NotificationDestinationKind::trip, kFinding, {}};
    EXPECT_TRUE(runTask(f.router->open(Fixture::item(u"eta:1"_qs))));

    const QString gps = u"/gps/dashboard?truckId="_qs + kTruck + u"&geofenceId="_qs + kGeofence;
    // The kinds share one count: the finding takes 1 and the two gps opens take 2 and 3. The
    // number is joined with "&" because these routes already have a query; the trip's route has
    // none and stays bare.
    EXPECT_EQ(f.navigated, (QStringList{u"/tacho?findingId="_qs + kFinding + u"&notificationRequest=1"_qs,
                               gps + u"&notificationRequest=2"_qs, gps + u"&notificationRequest=3"_qs,
                               u"/transport/work-orders/edit-trip/"_qs + kFinding}));
    EXPECT_EQ(f.marked, (QStringList{u"tacho:1"_qs, u"geo:1"_qs, u"geo:2"_qs, u"eta:1"_qs}));
    EXPECT_EQ(f.resolvedFor.first(), u"company-a:tacho:1"_qs) << "resolved in the account's company";
    EXPECT_EQ(f.activations, 1) << "only the open that asked for it brings the window forward";
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(NotificationTapRouter, opensOneAtATime)
{
    Fixture f;
    f.stage = Stage::resolution;
    // A QCoro task starts running when it is called, so this open has already reached the gate in
    // resolve() before anything awaits it.
    auto first = f.router->open(Fixture::item());
    ASSERT_TRUE(f.gate.waiting());
    EXPECT_TRUE(f.router->isBusy());
    EXPECT_FALSE(runTask(f.router->open(Fixture::item(u"tacho:2"_qs)))) << "refused at once while one runs";
    f.gate.open();
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_FALSE(f.router->isBusy());
    // One entry shows that the refused open was turned away before its look-up, not after it.
    EXPECT_EQ(f.resolvedFor.size(), 1);
    EXPECT_EQ(f.marked, QStringList{u"tacho:1"_qs});
}

TEST(NotificationTapRouter, anAccountChangeDuringAnyWaitStopsWithoutMessageOrReadMark)
{
    const struct {
        Stage stage;
        bool switchCompany; // else sign out
        bool navigates;
    } cases[] = {
        {Stage::activation, true, false},
        {Stage::resolution, true, false},
        {Stage::resolution, false, false},
        {Stage::guard, true, false},
        {Stage::guard, false, false},
        // Navigated already: the read mark is not sent for the other account.
        {Stage::marking, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.stage));
        // A new fixture for each case: an opened gate stays open and would not hold the next one.
        Fixture f;
        f.stage = c.stage;
        // The window has to be asked for here, or the activation case would never reach its gate.
        auto opening = f.router->open(Fixture::item(), true);
        ASSERT_TRUE(f.gate.waiting());
        // The user stays the same, so comparing user ids alone would miss this change; the company
        // has to be compared too.
        if (c.switchCompany)
            f.account = NotificationAccount{u"user-a"_qs, u"company-b"_qs};
        else
            f.account.reset();
        f.gate.open();
        const bool result = runTask(std::move(opening));
        EXPECT_EQ(f.navigated.isEmpty(), !c.navigates);
        // The marking row alone expects true: the navigation is done by then, so a later account
        // change does not turn the open into a refusal.
        EXPECT_EQ(result, c.navigates && c.stage == Stage::marking);
        EXPECT_TRUE(f.messages.isEmpty());
        // In the marking case markRead() is already running when the account changes, and the fake
        // adds the id once the gate opens, so an empty list is not expected there.
        if (c.stage != Stage::marking) {
            EXPECT_TRUE(f.marked.isEmpty());
        }
        EXPECT_FALSE(f.router->isBusy());
    }
}

TEST(NotificationTapRouter, saysWhenTheTargetIsGoneOrTheOpenFailed)
{
    {
        Fixture f;
        f.target.reset();
        f.language = Language::bulgarian;
        EXPECT_FALSE(runTask(f.router->open(Fixture::item())));
        EXPECT_EQ(f.messages, QStringList{u"Това известие вече не е налично или нямате достъп до него."_qs});
        EXPECT_TRUE(f.navigated.isEmpty());
        EXPECT_TRUE(f.marked.isEmpty());
    }
    {
        Fixture f;
        f.resolveFails = true;
        EXPECT_FALSE(runTask(f.router->open(Fixture::item())));
        EXPECT_EQ(f.messages, QStringList{u"Could not open this notification. Please try again."_qs});
        EXPECT_FALSE(f.router->isBusy()) << "a failure frees the router";
        f.resolveFails = false;
        EXPECT_TRUE(runTask(f.router->open(Fixture::item())));
    }
    {
        // No place to navigate (the root is gone): no account, nothing happens.
        Fixture f;
        // The fixture's account is still set, so the empty currentAccount() comes from canNavigate
        // alone.
        f.canNavigate = false;
        EXPECT_FALSE(f.router->currentAccount().has_value());
        EXPECT_FALSE(runTask(f.router->open(Fixture::item())));
        EXPECT_TRUE(f.resolvedFor.isEmpty());
        EXPECT_TRUE(f.messages.isEmpty());
    }
}

TEST(NotificationTapRouter, asksTheNewestEditorFirstAndKeepEditingStopsTheChain)
{
    Fixture f;
    QStringList asked;
    // The second callable is a coroutine, and its captures live in the lambda object, not in the
    // coroutine frame, so the guard has to stay alive until its task ends. The asked list is held
    // by reference and must outlive the guards' calls.
    auto guard = [&asked](const char* name, bool agrees) {
        return NavigationGuard{[] { return true; },
            [&asked, name, agrees](NavigationContinuation next) -> QCoro::Task<bool> {
                asked.append(QString::fromLatin1(name));
                if (!agrees)
                    co_return false;
                // next() leads to the older guard or, after the last one, to the navigation, and
                // its answer is passed back. Returning false without calling it, as above, leaves
                // the older guards unasked and the location unchanged.
                co_return co_await next();
            }};
    };
    {
        // What add() returns holds the registration, so both guards leave the registry at the end
        // of this block. Were the refusing one still registered, it would stop the second open
        // below as well.
        auto first = f.guards.add(guard("first", true));
        auto second = f.guards.add(guard("second", false));
        EXPECT_FALSE(runTask(f.router->open(Fixture::item())));
        EXPECT_EQ(asked, QStringList{u"second"_qs});
        EXPECT_TRUE(f.navigated.isEmpty());
        EXPECT_TRUE(f.marked.isEmpty()) << "the item stays unread";
    }
    asked.clear();
    auto first = f.guards.add(guard("first", true));
    auto second = f.guards.add(guard("second", true));
    EXPECT_TRUE(runTask(f.router->open(Fixture::item())));
    EXPECT_EQ(asked, (QStringList{u"second"_qs, u"first"_qs}));
    EXPECT_EQ(f.navigated.size(), 1);
}

} // namespace
} // namespace quorvane

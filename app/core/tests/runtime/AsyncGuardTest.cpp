/*
 * Checks that work ending late leaves alone an owner that has gone or moved on. The coroutine
 * tests start a task that sleeps on a ManualClock, expire its ticket while it sleeps, and only
 * then move the clock so that it resumes; with the clock moved first, the result would already be
 * applied. A ticket expires when its guard advances or is destroyed, or when its QObject is
 * destroyed. Tickets are tried on their own, through watches, and through guarded, outcomeOfStep
 * and deliver, which each treat an expired one differently.
 */
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/OwnerGone.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorvane::AsyncGuard;
using quorvane::testing::ManualClock;
using quorvane::testing::runTask;

namespace {

// Sleeps for one second of the given clock, so advance(1s) in a test decides when the value or the
// failure arrives. The clock is held by reference and must outlive the task.
QCoro::Task<int> answerLater(quorvane::Clock& clock, int value, bool fail = false)
{
    co_await clock.sleep(1s);
    if (fail)
        throw std::runtime_error("load failed");
    co_return value;
}

// An owner in the shape screens and controllers take: a member coroutine that applies a result
// to its own state after a co_await.
class Controller : public QObject {
public:
    explicit Controller(ManualClock& clock, int* applied) : m_clock(clock), m_applied(applied) {}

    QCoro::Task<> reload(int value)
    {
        // Taken before the wait and kept in the coroutine's frame, so it can still be read when
        // this object is gone. A ticket taken after the wait would belong to the newer generation
        // and let a stale result through.
        const auto ticket = m_guard.ticket();
        const int loaded = co_await answerLater(m_clock, value);
        // Must come before any member is used: after the owner's deletion, m_value and m_applied
        // would be reached through a dangling this.
        if (!ticket)
            co_return;
        m_value = loaded;
        *m_applied = loaded;
    }
    // Expires the tickets of reloads already under way; a reload started afterwards takes one of
    // the new generation.
    void accountChanged() { m_guard.advance(); }
    int value() const { return m_value; }

private:
    ManualClock& m_clock;
    // Points outside the controller, so a test can still see after the deletion whether a result
    // was applied.
    int* m_applied;
    int m_value = 0;
    // Ends with the controller, which expires the tickets taken from it.
    AsyncGuard m_guard;
};

// Whether the owner went while the work waited, and whether the work failed: every pairing.
struct ExpiryCase {
    bool expire;
    bool fail;
};
constexpr ExpiryCase kExpiryCases[] = {{false, false}, {true, false}, {false, true}, {true, true}};

} // namespace

TEST(AsyncGuard, ResultIsDroppedWhenTheOwnerDiedOrTheGenerationMovedOn)
{
    ManualClock clock;
    int applied = 0;

    // The owner dies while the load is in flight: the coroutine resumes and must not touch it.
    auto owner = std::make_unique<Controller>(clock, &applied);
    // The task runs up to its sleep at once, so its ticket is taken before the owner is reset.
    auto orphan = owner->reload(1);
    owner.reset();
    clock.advance(1s);
    // Shows that the coroutine did resume and end, so the 0 below comes from the ticket check and
    // not from a load still asleep.
    EXPECT_TRUE(orphan.isReady());
    EXPECT_EQ(applied, 0);

    // Only the load started after the last change of account applies.
    Controller controller(clock, &applied);
    auto stale = controller.reload(2);
    controller.accountChanged();
    auto fresh = controller.reload(3);
    // Wakes both loads. The first returns 2 with a ticket from before accountChanged and stops;
    // the second applies 3.
    clock.advance(1s);
    EXPECT_EQ(controller.value(), 3);
    EXPECT_EQ(applied, 3);
}

TEST(AsyncGuard, TicketsCombineAndWatchQObjects)
{
    // A default ticket and one for a null object are expired from the start.
    EXPECT_FALSE(AsyncGuard::Ticket());
    EXPECT_FALSE(AsyncGuard::ticketFor(nullptr));
    AsyncGuard account;
    auto screen = std::make_unique<QObject>();
    // A combined ticket holds only while both parts do: here the account's advance ends it, with
    // the screen still alive.
    const auto ticket = AsyncGuard::ticketFor(screen.get()) & account.ticket();
    EXPECT_TRUE(ticket);
    account.advance();
    EXPECT_FALSE(ticket);
    // Valid again, because account.ticket() now belongs to the generation after the advance. This
    // time the screen's end expires it.
    const auto second = AsyncGuard::ticketFor(screen.get()) & account.ticket();
    EXPECT_TRUE(second);
    screen.reset();
    EXPECT_FALSE(second);
    auto guard = std::make_unique<AsyncGuard>();
    const auto third = guard->ticket();
    guard.reset();
    EXPECT_FALSE(third);
}

TEST(AsyncGuard, AWatchHearsOfTheFirstExpiryOnceAndOnlyWhileItLives)
{
    enum class End { advance, destroyGuard, destroyObject, destroyOtherGuard, dropWatch };
    const struct {
        const char* name;
        End end;
        int calls;
    } cases[] = {
        {"the guard advanced", End::advance, 1},
        {"the guard destroyed", End::destroyGuard, 1},
        {"the watched object destroyed", End::destroyObject, 1},
        {"a second guard of the ticket destroyed", End::destroyOtherGuard, 1},
        {"the watch dropped first", End::dropWatch, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto guard = std::make_unique<AsyncGuard>();
        auto other = std::make_unique<AsyncGuard>();
        auto object = std::make_unique<QObject>();
        int calls = 0;
        bool expiredWhenCalled = false;
        // Three independent sources in one ticket, so that each case can end a different one
        // first.
        const auto ticket = guard->ticket() & other->ticket() & AsyncGuard::ticketFor(object.get());
        // The returned watch has to be kept, since dropping it withdraws the callback.
        auto watch = ticket.watch([&] {
            ++calls;
            // Read inside the callback, because code called back may ask the ticket and must
            // already find it expired.
            expiredWhenCalled = !ticket;
        });
        switch (c.end) {
        case End::advance:
            guard->advance();
            break;
        case End::destroyGuard:
            guard.reset();
            break;
        case End::destroyObject:
            object.reset();
            break;
        case End::destroyOtherGuard:
            other.reset();
            break;
        case End::dropWatch:
            // Destroys the watch while the ticket is still valid; the advance after it then has
            // nobody to tell and calls stays 0.
            watch = {};
            guard->advance();
            break;
        }
        EXPECT_EQ(calls, c.calls);
        if (calls) {
            EXPECT_TRUE(expiredWhenCalled) << "the ticket reads as expired by then";
        }
        // Whatever else ends afterwards calls nothing more.
        guard.reset();
        other.reset();
        object.reset();
        EXPECT_EQ(calls, c.calls);
    }

    // A ticket that has already expired, and one that never was valid, call nothing; a watch may
    // outlive its guard, and tickets taken after an advance are watched afresh.
    AsyncGuard guard;
    const auto old = guard.ticket();
    guard.advance();
    int calls = 0;
    auto stale = old.watch([&] { ++calls; });
    auto never = AsyncGuard::Ticket().watch([&] { ++calls; });
    auto fresh = guard.ticket().watch([&] { ++calls; });
    guard.advance();
    guard.advance();
    // Only fresh counts: the first advance after it was set calls it, the second finds its ticket
    // already expired.
    EXPECT_EQ(calls, 1);
}

TEST(AsyncGuard, GuardedYieldsValuesAndFailuresOnlyWhileValid)
{
    ManualClock clock;
    for (const ExpiryCase& c : kExpiryCases) {
        AsyncGuard guard;
        auto task = quorvane::guarded(guard.ticket(), answerLater(clock, 42, c.fail));
        if (c.expire)
            guard.advance();
        clock.advance(1s);
        // A failure gets through only while the ticket is valid. With both expire and fail set,
        // the exception is swallowed and the result is nullopt, the same as for a value that came
        // too late.
        if (c.fail && !c.expire) {
            EXPECT_THROW(runTask(std::move(task)), std::runtime_error);
        } else {
            EXPECT_EQ(runTask(std::move(task)), c.expire ? std::nullopt : std::optional<int>(42));
        }
    }
}

// A controller's step: its failure kept for the controller to show, and the owner's end thrown in
// place of whatever the step did, so that nothing of a gone owner is touched.
TEST(AsyncGuard, AStepsOutcomeKeepsItsFailureWhileTheOwnerLives)
{
    ManualClock clock;
    for (const ExpiryCase& c : kExpiryCases) {
        AsyncGuard guard;
        const bool fail = c.fail;
        auto task = quorvane::outcomeOfStep(guard.ticket(), [&clock, fail]() -> QCoro::Task<void> {
            co_await answerLater(clock, 1, fail);
        });
        if (c.expire)
            guard.advance();
        clock.advance(1s);
        if (c.expire) {
            EXPECT_THROW(runTask(std::move(task)), quorvane::OwnerGoneError) << c.fail;
        } else {
            const quorvane::StepOutcome outcome = runTask(std::move(task));
            // A failing step does not throw out of runTask here: its exception travels in
            // outcome.failure, which is null after a step that succeeded.
            EXPECT_EQ(bool(outcome.failure), c.fail);
        }
    }
}

TEST(AsyncGuard, DeliverCallsBackOnlyWhileValid)
{
    ManualClock clock;
    std::vector<QString> calls;
    auto owner = std::make_unique<QObject>();
    const auto onError = [&](std::exception_ptr) { calls.push_back(QStringLiteral("error")); };
    quorvane::deliver(answerLater(clock, 1), AsyncGuard::ticketFor(owner.get()),
                      [&](int v) { calls.push_back(QString::number(v)); }, onError);
    quorvane::deliver(answerLater(clock, 2, true), AsyncGuard::ticketFor(owner.get()),
                      [&](int v) { calls.push_back(QString::number(v)); }, onError);
    clock.advance(1s);
    // Both loads are due at the same moment and are delivered in the order they were started, the
    // value before the error.
    EXPECT_EQ(calls, (std::vector<QString>{"1", "error"}));

    quorvane::deliver(answerLater(clock, 3), AsyncGuard::ticketFor(owner.get()),
                      [&](int v) { calls.push_back(QString::number(v)); }, onError);
    quorvane::deliver(answerLater(clock, 4, true), AsyncGuard::ticketFor(owner.get()),
                      [&](int v) { calls.push_back(QString::number(v)); }, onError);
    owner.reset();
    clock.advance(1s);
    // Still the two calls from before: with the owner gone, neither the value 3 nor the failure of
    // the fourth load is delivered.
    EXPECT_EQ(calls.size(), 2u);
}

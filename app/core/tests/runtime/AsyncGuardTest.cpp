#include "core/runtime/AsyncGuard.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorvane::AsyncGuard;
using quorvane::testing::ManualClock;
using quorvane::testing::runTask;

namespace {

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
        const auto ticket = m_guard.ticket();
        const int loaded = co_await answerLater(m_clock, value);
        if (!ticket)
            co_return;
        m_value = loaded;
        *m_applied = loaded;
    }
    void accountChanged() { m_guard.advance(); }
    int value() const { return m_value; }

private:
    ManualClock& m_clock;
    int* m_applied;
    int m_value = 0;
    AsyncGuard m_guard;
};

} // namespace

TEST(AsyncGuard, ResultIsDroppedWhenTheOwnerDiedOrTheGenerationMovedOn)
{
    ManualClock clock;
    int applied = 0;

    // The owner dies while the load is in flight: the coroutine resumes and must not touch it.
    auto owner = std::make_unique<Controller>(clock, &applied);
    auto orphan = owner->reload(1);
    owner.reset();
    clock.advance(1s);
    EXPECT_TRUE(orphan.isReady());
    EXPECT_EQ(applied, 0);

    // Only the load started after the last change of account applies.
    Controller controller(clock, &applied);
    auto stale = controller.reload(2);
    controller.accountChanged();
    auto fresh = controller.reload(3);
    clock.advance(1s);
    EXPECT_EQ(controller.value(), 3);
    EXPECT_EQ(applied, 3);
}

TEST(AsyncGuard, TicketsCombineAndWatchQObjects)
{
    EXPECT_FALSE(AsyncGuard::Ticket());
    EXPECT_FALSE(AsyncGuard::ticketFor(nullptr));
    AsyncGuard account;
    auto screen = std::make_unique<QObject>();
    const auto ticket = AsyncGuard::ticketFor(screen.get()) & account.ticket();
    EXPECT_TRUE(ticket);
    account.advance();
    EXPECT_FALSE(ticket);
    const auto second = AsyncGuard::ticketFor(screen.get()) & account.ticket();
    EXPECT_TRUE(second);
    screen.reset();
    EXPECT_FALSE(second);
    auto guard = std::make_unique<AsyncGuard>();
    const auto third = guard->ticket();
    guard.reset();
    EXPECT_FALSE(third);
}

TEST(AsyncGuard, GuardedYieldsValuesAndFailuresOnlyWhileValid)
{
    ManualClock clock;
    struct Case {
        bool expire;
        bool fail;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        AsyncGuard guard;
        auto task = quorvane::guarded(guard.ticket(), answerLater(clock, 42, c.fail));
        if (c.expire)
            guard.advance();
        clock.advance(1s);
        if (c.fail && !c.expire) {
            EXPECT_THROW(runTask(std::move(task)), std::runtime_error);
        } else {
            EXPECT_EQ(runTask(std::move(task)), c.expire ? std::nullopt : std::optional<int>(42));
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
    EXPECT_EQ(calls, (std::vector<QString>{"1", "error"}));

    quorvane::deliver(answerLater(clock, 3), AsyncGuard::ticketFor(owner.get()),
                      [&](int v) { calls.push_back(QString::number(v)); }, onError);
    quorvane::deliver(answerLater(clock, 4, true), AsyncGuard::ticketFor(owner.get()),
                      [&](int v) { calls.push_back(QString::number(v)); }, onError);
    owner.reset();
    clock.advance(1s);
    EXPECT_EQ(calls.size(), 2u);
}

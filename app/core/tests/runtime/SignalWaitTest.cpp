/*
 * Checks that a wait for a QObject's signal wakes its coroutine once, later from the event loop,
 * and tells whether the signal came. A small coroutine waits for objectNameChanged and writes the
 * result into an Outcome it shares with the test. The tests call sendPostedEvents() to deliver the
 * queued wake-ups themselves, so they can look at the Outcome both before and after a wake-up.
 */
#include "core/runtime/SignalWait.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace quorvane;

namespace {

struct Outcome {
    int ends = 0;
    // Empty until the wait ends; then true for the signal and false for an end without it.
    std::optional<bool> fired;
};

// The coroutine's frame keeps its own share of the outcome, so the record stays valid whichever
// side ends first.
QCoro::Task<> awaitName(QObject* sender, std::shared_ptr<Outcome> outcome,
                        std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    auto wait = nextSignal(sender, &QObject::objectNameChanged, timeout);
    outcome->fired = co_await std::move(wait);
    ++outcome->ends;
}

} // namespace

TEST(SignalWaitTest, ResumesOnceForSeveralEmissionsInOneTurn)
{
    QObject sender;
    auto outcome = std::make_shared<Outcome>();
    auto waiting = awaitName(&sender, outcome);
    // setObjectName() emits only when the name changes, so three emissions need three different
    // names.
    sender.setObjectName(QStringLiteral("first"));
    sender.setObjectName(QStringLiteral("second"));
    sender.setObjectName(QStringLiteral("third"));
    EXPECT_EQ(outcome->ends, 0) << "the wake-up is queued, never inside the emitter";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(outcome->ends, 1);
    EXPECT_EQ(outcome->fired, true);

    // A second wait on the same sender hears only what comes after it started.
    auto again = std::make_shared<Outcome>();
    auto waitingAgain = awaitName(&sender, again);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(again->ends, 0);
    sender.setObjectName(QStringLiteral("fourth"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(again->ends, 1);
    EXPECT_EQ(outcome->ends, 1);
}

TEST(SignalWaitTest, EndsWithoutTheSignalWhenTheSenderGoesOrTheTimeOutPasses)
{
    auto sender = std::make_unique<QObject>();
    auto gone = std::make_shared<Outcome>();
    auto waitingForGone = awaitName(sender.get(), gone);
    sender->setObjectName(QStringLiteral("late")); // dropped with its sender
    sender.reset();
    EXPECT_EQ(gone->ends, 0) << "not resumed inside the destructor";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(gone->ends, 1);
    EXPECT_EQ(gone->fired, false);

    auto none = std::make_shared<Outcome>();
    auto waitingForNone = awaitName(nullptr, none);
    // With no sender the coroutine has already ended when awaitName() returns: no events are sent
    // before this check.
    EXPECT_EQ(none->ends, 1);
    EXPECT_EQ(none->fired, false);

    QObject silent;
    auto timedOut = std::make_shared<Outcome>();
    auto waitingForSilent = awaitName(&silent, timedOut, 1ms);
    ASSERT_TRUE(quorvane::testing::waitUntil([&] { return timedOut->ends > 0; }));
    EXPECT_EQ(timedOut->fired, false);
    // The wait is over by now, so a late signal must not resume the coroutine a second time.
    silent.setObjectName(QStringLiteral("after the time-out"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(timedOut->ends, 1);
}

// Awaiting every task before the values or the first failure: each task waits at a gate of its own,
// the test lets them go in a case's order and looks after each whether the awaiting has ended.

#include "core/runtime/AwaitEvery.h"
#include "core/runtime/TaskOutcome.h"
#include "testing/Latch.h"
#include "testing/WaitUntil.h"

#include <QString>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quorvane {
namespace {

// Sizes the gates, the ended flags and both arrays of an EveryCase, so an index taken from order
// fits all of them.
constexpr std::size_t kGatedTasks = 3;

// What the gated tasks did, kept apart from their frames so that the test can look at it.
struct GatedRun {
    // The gated tasks refer to these by reference, so a run has to outlive its tasks; the tests
    // declare it before them for that.
    std::array<testing::Latch, kGatedTasks> gates;
    // The braces make every flag start as false.
    std::array<bool, kGatedTasks> ended{};
};

QCoro::Task<void> gatedStep(GatedRun& run, std::size_t index, bool fails)
{
    auto passing = testing::passLatch(run.gates[index]);
    co_await std::move(passing);
    // Set before the throw, so that a task which fails is seen to end just like one that succeeds.
    run.ended[index] = true;
    if (fails)
        throw std::runtime_error("task " + std::to_string(index));
}

// The inner step sets the ended flag and throws when asked to; its failure passes through the
// co_await, and value is then never returned.
template<typename T>
QCoro::Task<T> gatedValue(GatedRun& run, std::size_t index, bool fails, T value)
{
    auto stepping = gatedStep(run, index, fails);
    co_await std::move(stepping);
    co_return value;
}

// The failure must not be null, since rethrowing a null pointer is undefined; the callers assert
// that there is an error first.
std::string messageOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    }
}

struct EveryCase {
    const char* name;
    std::array<bool, kGatedTasks> fails;
    // The order in which the tasks are let go.
    std::array<std::size_t, kGatedTasks> order;
    // The failure passed on, none when empty.
    std::string rethrown;
};

// Of several failures the one earliest in the list is passed on, not the one earliest in time: in
// the fourth row task 2 throws before task 1, and "task 1" still comes out. In the last row the
// only failure happens first, yet the awaiting has to go on until tasks 1 and 0 have ended too.
const EveryCase kEveryCases[] = {
    {"all succeed", {false, false, false}, {0, 1, 2}, ""},
    {"the first fails", {true, false, false}, {0, 1, 2}, "task 0"},
    {"a later one fails", {false, true, false}, {0, 1, 2}, "task 1"},
    {"two fail, the later one sooner", {false, true, true}, {0, 2, 1}, "task 1"},
    {"the last fails while the first still runs", {false, false, true}, {2, 1, 0}, "task 2"},
};

// Lets the tasks of `run` go in the case's order, checking after each that the awaiting is still
// under way until the last has ended.
template<typename Outcome>
void letGoInOrder(GatedRun& run, const EveryCase& c, const Outcome& outcome, const char* form)
{
    for (std::size_t step = 0; step < kGatedTasks; ++step) {
        const std::size_t index = c.order[step];
        run.gates[index].open();
        ASSERT_TRUE(testing::waitUntil([&] { return run.ended[index]; })) << c.name << ", " << form;
        // Skipped after the last task, when nothing holds the awaiting back any more. For the
        // order 2, 1, 0 the check runs after tasks 2 and 1.
        if (step + 1 < kGatedTasks) {
            EXPECT_FALSE(outcome.done) << c.name << ", " << form << ": ended before task " << c.order[step + 1];
        }
    }
    // The last flag is set inside the task, before the awaiting itself has resumed, so done is
    // waited for and not read at once.
    ASSERT_TRUE(testing::waitUntil([&] { return outcome.done; })) << c.name << ", " << form;
}

TEST(AwaitEvery, EveryTaskOfAListEndsBeforeTheValuesOrTheFirstFailure)
{
    for (const EveryCase& c : kEveryCases) {
        {
            GatedRun run;
            std::vector<QCoro::Task<int>> tasks;
            // The tasks start here and stop at their closed gates; if they all succeed they give
            // 0, 10 and 20.
            for (std::size_t i = 0; i < kGatedTasks; ++i)
                tasks.push_back(gatedValue(run, i, c.fails[i], int(i) * 10));
            // Shared with settle, which records the end of the awaiting here as done with a value
            // or an error, so a failure can be inspected instead of being thrown into the test.
            auto outcome = std::make_shared<TaskOutcome<std::vector<int>>>();
            QCoro::Task<void> driving = settle(awaitEvery(std::move(tasks)), outcome);
            letGoInOrder(run, c, *outcome, "with values");
            if (c.rethrown.empty()) {
                ASSERT_FALSE(outcome->error) << c.name;
                EXPECT_EQ(*outcome->value, (std::vector<int>{0, 10, 20})) << c.name << ": the values in the list's order";
            } else {
                ASSERT_TRUE(outcome->error) << c.name << ": the failure passed on";
                EXPECT_EQ(messageOf(outcome->error), c.rethrown) << c.name;
            }
        }
        {
            // The same cases with tasks that return nothing. A fresh run is needed because the
            // gates of the first one are open by now.
            GatedRun run;
            std::vector<QCoro::Task<void>> tasks;
            for (std::size_t i = 0; i < kGatedTasks; ++i)
                tasks.push_back(gatedStep(run, i, c.fails[i]));
            auto outcome = std::make_shared<TaskOutcome<void>>();
            QCoro::Task<void> driving = settle(awaitEvery(std::move(tasks)), outcome);
            letGoInOrder(run, c, *outcome, "without values");
            if (c.rethrown.empty()) {
                EXPECT_FALSE(outcome->error) << c.name;
            } else {
                ASSERT_TRUE(outcome->error) << c.name << ": the failure passed on";
                EXPECT_EQ(messageOf(outcome->error), c.rethrown) << c.name;
            }
        }
    }
}

TEST(AwaitEvery, AnEmptyListEndsAtOnce)
{
    QCoro::Task<std::vector<int>> values = awaitEvery(std::vector<QCoro::Task<int>>{});
    // Ready without any gate or event loop: with nothing to wait for, the awaiting must not
    // suspend.
    ASSERT_TRUE(values.isReady());
    EXPECT_TRUE(QCoro::waitFor(std::move(values)).empty());
    QCoro::Task<void> steps = awaitEvery(std::vector<QCoro::Task<void>>{});
    EXPECT_TRUE(steps.isReady());
}

// The form that takes separate tasks of different types follows the same rules as the list: both
// end first, and with two failures the first argument's is passed on. In the last case task 1
// throws first and "task 0" is still the result.
TEST(AwaitEvery, TasksOfDifferentKindsGiveATupleOrTheFirstFailureOnceBothEnded)
{
    struct KindsCase {
        const char* name;
        std::array<bool, 2> fails;
        std::array<std::size_t, 2> order;
        std::string rethrown;
    };
    const KindsCase cases[] = {
        {"both succeed", {false, false}, {1, 0}, ""},
        {"the first fails while the second runs", {true, false}, {0, 1}, "task 0"},
        {"the second fails while the first runs", {false, true}, {1, 0}, "task 1"},
        {"both fail, the second sooner", {true, true}, {1, 0}, "task 0"},
    };
    for (const KindsCase& c : cases) {
        // Only gates 0 and 1 are used here; the third has no task waiting at it.
        GatedRun run;
        QCoro::Task<int> number = gatedValue(run, 0, c.fails[0], 7);
        QCoro::Task<QString> text = gatedValue(run, 1, c.fails[1], QStringLiteral("seven"));
        auto outcome = std::make_shared<TaskOutcome<std::tuple<int, QString>>>();
        QCoro::Task<void> driving = settle(awaitEvery(std::move(number), std::move(text)), outcome);
        run.gates[c.order[0]].open();
        ASSERT_TRUE(testing::waitUntil([&] { return run.ended[c.order[0]]; })) << c.name;
        // One task has ended, perhaps with a failure, and the other is still at its gate, so the
        // awaiting must not be done yet.
        EXPECT_FALSE(outcome->done) << c.name << ": ended before task " << c.order[1];
        run.gates[c.order[1]].open();
        ASSERT_TRUE(testing::waitUntil([&] { return outcome->done; })) << c.name;
        if (c.rethrown.empty()) {
            ASSERT_FALSE(outcome->error) << c.name;
            // The places in the tuple follow the arguments: the text was let go first in this case
            // and still comes second.
            EXPECT_EQ(*outcome->value, std::make_tuple(7, QStringLiteral("seven"))) << c.name;
        } else {
            ASSERT_TRUE(outcome->error) << c.name << ": the failure passed on";
            EXPECT_EQ(messageOf(outcome->error), c.rethrown) << c.name;
        }
    }
}

} // namespace
} // namespace quorvane

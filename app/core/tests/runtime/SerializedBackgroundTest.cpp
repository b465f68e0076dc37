#include "core/runtime/SerializedBackground.h"
#include "testing/RunTask.h"

#include <QByteArray>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace quorvane;

namespace {

// What the jobs saw, in the order they ran; only the jobs write it, one at a time.
std::mutex journalMutex;
std::vector<int> stepJournal;
std::atomic<int> running{0};
std::atomic<bool> overlapped{false};

struct Step {
    int number = 0;
    int sleepMs = 0;
    bool fails = false;
};

QThread* runStep(Step step)
{
    if (running.fetch_add(1) != 0)
        overlapped = true;
    // The job's own length: a job started beside a slow one would overlap it meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(step.sleepMs));
    {
        std::lock_guard lock(journalMutex);
        stepJournal.push_back(step.number);
    }
    running.fetch_sub(1);
    if (step.fails)
        throw std::runtime_error("step " + std::to_string(step.number) + " failed");
    return QThread::currentThread();
}

} // namespace

// A slow first job, a failing second one and a quick third: they run one at a time on one thread
// other than the caller's, in the order handed in, and the failure reaches its own caller only.
TEST(SerializedBackgroundTest, JobsRunOneAfterAnotherInOrderAndAFailureDoesNotStopTheNext)
{
    stepJournal.clear();
    QCoro::Task<QThread*> slow = runSerializedInBackground(runStep, Step{1, 80, false});
    QCoro::Task<QThread*> failing = runSerializedInBackground(runStep, Step{2, 0, true});
    QCoro::Task<QThread*> quick = runSerializedInBackground(runStep, Step{3, 0, false});

    QThread* const third = quorvane::testing::runTask(std::move(quick));
    try {
        quorvane::testing::runTask(std::move(failing));
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "step 2 failed");
    }
    QThread* const first = quorvane::testing::runTask(std::move(slow));

    EXPECT_EQ(stepJournal, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(first, third);
    EXPECT_NE(first, QThread::currentThread());
}

// The argument goes in as a copy: the caller's own bytes may change while the job runs.
TEST(SerializedBackgroundTest, TheArgumentIsCopiedIntoTheJob)
{
    QByteArray bytes("photo");
    std::latch changed{1};
    QCoro::Task<QByteArray> upper = runSerializedInBackground([&changed](QByteArray in) {
        // Read only once the caller has changed its own bytes.
        changed.wait();
        return in.toUpper();
    }, bytes);
    bytes.fill('x');
    changed.count_down();
    EXPECT_EQ(quorvane::testing::runTask(std::move(upper)), QByteArray("PHOTO"));
}

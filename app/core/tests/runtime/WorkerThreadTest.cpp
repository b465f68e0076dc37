#include "core/runtime/WorkerThread.h"
#include "testing/RunTask.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace quorvane;

namespace {

QCoro::Task<int> addOneOffThread(QThreadPool& pool, QObject* owner, bool& resumed)
{
    const int value = co_await onWorkerThread(pool, owner, [] { return 41; });
    resumed = true;
    co_return value + 1;
}

} // namespace

TEST(WorkerThreadTest, TheWorkRunsOffTheEventLoopAndItsValueOrFailureComesBack)
{
    QThreadPool pool;
    QObject owner;
    QThread* const loopThread = QThread::currentThread();
    QCoro::Task<QThread*> ran = onWorkerThread(pool, &owner, [] { return QThread::currentThread(); });
    QThread* const workThread = quorvane::testing::runTask(std::move(ran));
    EXPECT_NE(workThread, loopThread);

    QCoro::Task<int> failing = onWorkerThread(pool, &owner, []() -> int { throw std::invalid_argument("bad row"); });
    try {
        quorvane::testing::runTask(std::move(failing));
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "bad row");
    }
}

// The work ends while its owner lives; the owner goes before the event loop hands the result on.
// The awaiting coroutine does not go on with the value, but it ends (with OwnerGoneError) on a
// later turn of the loop, so that its frame and its callers' frames are not left waiting for ever.
TEST(WorkerThreadTest, ACoroutineWhoseOwnerIsGoneEndsWithoutTheValue)
{
    QThreadPool pool;
    auto owner = std::make_unique<QObject>();
    bool resumed = false;
    QCoro::Task<int> kept = addOneOffThread(pool, owner.get(), resumed);
    pool.waitForDone();
    owner.reset();
    EXPECT_FALSE(kept.isReady()) << "not ended inside the owner's destructor";
    EXPECT_THROW(quorvane::testing::runTask(std::move(kept)), OwnerGoneError);
    EXPECT_FALSE(resumed);

    QObject alive;
    QCoro::Task<int> delivered = addOneOffThread(pool, &alive, resumed);
    EXPECT_EQ(quorvane::testing::runTask(std::move(delivered)), 42);
    EXPECT_TRUE(resumed);
}

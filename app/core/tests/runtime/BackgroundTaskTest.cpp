/*
 * Follows the failure of a task that nobody awaits, and checks how an exception is put into words.
 * startOwnedTask takes an owner or a ticket and a callable, and a failure reaches the installed
 * sink only if the owner is still valid when it happens. SinkScope swaps in a sink that records
 * into Reported, while a ManualClock decides when the tasks fail.
 */
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace quorvane;
using quorvane::testing::ManualClock;

namespace {

// The lists grow together for failures derived from std::exception, so an operation and its
// message share an index.
struct Reported {
    QStringList operations;
    QStringList messages;
};

// Installs a sink for one test and puts the previous one back.
class SinkScope {
public:
    explicit SinkScope(Reported& reported)
    {
        // The sink keeps a reference to reported, which must therefore outlive this scope. The
        // sink that was installed before is returned and kept for the destructor.
        m_previous = setBackgroundErrorSink([&reported](std::exception_ptr error, const QString& operation) {
            reported.operations.append(operation);
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& failure) {
                reported.messages.append(QString::fromUtf8(failure.what()));
            }
        });
    }
    ~SinkScope() { setBackgroundErrorSink(std::move(m_previous)); }

private:
    BackgroundErrorSink m_previous;
};

QCoro::Task<void> failAfter(Clock& clock, std::chrono::seconds delay, const char* message)
{
    co_await clock.sleep(delay);
    throw std::runtime_error(message);
}

} // namespace

TEST(BackgroundTaskTest, FailuresReachTheSinkWhileTheOwnerLivesAndAreDroppedAfter)
{
    Reported reported;
    SinkScope scope(reported);
    ManualClock clock;
    auto owner = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    auto captured = std::make_shared<int>(0);
    startOwnedTask(owner.get(), QStringLiteral("kept"), [&clock, captured] { return failAfter(clock, 1s, "kept failed"); });
    startOwnedTask(gone.get(), QStringLiteral("dropped"), [&clock] { return failAfter(clock, 1s, "dropped failed"); });
    EXPECT_EQ(captured.use_count(), 2) << "the callable lives in the task until it ends";
    // Goes while its task is still asleep, so the failure comes to an owner that no longer exists.
    gone.reset();
    clock.advance(1s);
    EXPECT_EQ(reported.operations, QStringList{"kept"});
    EXPECT_EQ(reported.messages, QStringList{"kept failed"});
    EXPECT_EQ(captured.use_count(), 1);

    AsyncGuard guard;
    startOwnedTask(guard.ticket(), QStringLiteral("account load"), [&clock] { return failAfter(clock, 1s, "late"); });
    guard.advance(); // the account went meanwhile
    int started = 0;
    // A default ticket is expired from the start, so the callable is not even invoked.
    startOwnedTask(AsyncGuard::Ticket(), QStringLiteral("never"), [&started]() -> QCoro::Task<void> {
        ++started;
        co_return;
    });
    clock.advance(1s);
    EXPECT_EQ(reported.operations, QStringList{"kept"});
    EXPECT_EQ(started, 0) << "an owner that is gone starts nothing";
}

TEST(FailureText, TheSentenceOfAnyFailure)
{
    EXPECT_EQ(failureText(nullptr), QString());
    EXPECT_EQ(failureText(std::make_exception_ptr(std::runtime_error("Disk full"))), u"Disk full");
    EXPECT_EQ(failureText(std::make_exception_ptr(StateError(u"Не е готово"_qs))), u"Не е готово"_qs);
    // An int carries no message, so a general text stands in, or the one the caller passes.
    EXPECT_EQ(failureText(std::make_exception_ptr(42)), u"Unknown error");
    EXPECT_EQ(failureText(std::make_exception_ptr(42), u"unknown failure"), u"unknown failure");
}

TEST(FailureText, TheTypeNameWithoutTheText)
{
    EXPECT_EQ(failureTypeName(nullptr), QString());
    // Only the type is named, without its namespace, so whatever the message holds stays out of
    // the result.
    EXPECT_EQ(failureTypeName(std::make_exception_ptr(StateError(u"secret https://host/?key=1"_qs))), u"StateError");
    EXPECT_EQ(failureTypeName(std::make_exception_ptr(std::runtime_error("x"))), u"runtime_error");
    EXPECT_EQ(failureTypeName(std::make_exception_ptr(42)), u"Exception");
}

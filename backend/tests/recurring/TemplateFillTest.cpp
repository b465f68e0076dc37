// The template fill held to its limits while it runs: a template that decodes for long is ended by
// the deadline with a clear error, and by the server's stop within moments.

#include "recurring/TemplateFill.h"

#include "SlowTemplate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace quorvane::backend::recurring {
namespace {

using Clock = std::chrono::steady_clock;

// Limits wide enough that only the clock or the stop ends the fill.
TemplateLimits wideLimits()
{
    TemplateLimits limits;
    limits.maxStreamBytes = 2LL * 1024 * 1024 * 1024;
    limits.maxDecodedBytes = 64LL * 1024 * 1024 * 1024;
    limits.deadline = std::chrono::minutes(10);
    return limits;
}

const TemplateValues values{QStringLiteral("2026030001"), QDate(2026, 3, 10), QDate(2026, 4, 9)};

TEST(TemplateFill, theDeadlineEndsALongFillWithAClearError)
{
    const QByteArray pdf = slowTemplate(16);
    TemplateLimits limits = wideLimits();
    limits.deadline = std::chrono::milliseconds(300);
    const auto start = Clock::now();
    try {
        fillRecurringTemplate(pdf, values, limits);
        ADD_FAILURE() << "the fill ran to its end";
    } catch (const TemplateInvalid &error) {
        EXPECT_NE(std::string(error.what()).find("took longer than 300 ms"), std::string::npos) << error.what();
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(ms, 1500);
    std::cout << "[ figures ] a fill past its 300 ms deadline ended after " << ms << " ms" << std::endl;
}

TEST(TemplateFill, aStopEndsAFillWithinMomentsAndBlamesNoTemplate)
{
    const QByteArray pdf = slowTemplate(16);
    std::atomic<bool> stop{false};
    TemplateLimits limits = wideLimits();
    limits.stop = &stop;
    // The stop comes once the fill has decoded for 300 ms of its own thread's time, however busy
    // the machine is, and the fill's end is measured from that moment.
    clockid_t fillClock{};
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &fillClock), 0);
    const auto cpuMs = [fillClock] {
        timespec used{};
        clock_gettime(fillClock, &used);
        return used.tv_sec * 1000LL + used.tv_nsec / 1'000'000;
    };
    const long long cpuAtStart = cpuMs();
    const auto start = Clock::now();
    Clock::time_point stoppedAt;
    std::thread stopper([&] {
        while (cpuMs() - cpuAtStart < 300 && Clock::now() - start < std::chrono::minutes(1))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stoppedAt = Clock::now();
        stop = true;
    });
    EXPECT_THROW(fillRecurringTemplate(pdf, values, limits), FillInterrupted);
    const auto ended = Clock::now();
    stopper.join();
    const auto afterStop = std::chrono::duration_cast<std::chrono::milliseconds>(ended - stoppedAt).count();
    EXPECT_LT(afterStop, 1000);
    std::cout << "[ figures ] a fill ended " << afterStop << " ms after the stop" << std::endl;

    // The same template under the default limits is refused at once for what it decodes to.
    const auto refusedStart = Clock::now();
    EXPECT_THROW(checkRecurringTemplate(pdf, TemplateLimits{}), TemplateInvalid);
    const auto refusedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - refusedStart).count();
    EXPECT_LT(refusedMs, 1000);
    std::cout << "[ figures ] refused under the default limits in " << refusedMs << " ms" << std::endl;
}

} // namespace
} // namespace quorvane::backend::recurring

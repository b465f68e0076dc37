#pragma once

// The retry loop of GeminiOcrClient, a template over the attempt's value.

#include "core/runtime/Clock.h"

#include <algorithm>

namespace quorvane {

namespace geminiDetail {
inline std::chrono::milliseconds since(const Clock& clock, const Instant& start)
{
    return std::chrono::milliseconds((clock.now().microsSinceEpoch() - start.microsSinceEpoch()) / 1000);
}
} // namespace geminiDetail

template<typename T>
QCoro::Task<RetryOutcome<T>> retryGeminiCall(std::function<bool(std::exception_ptr)> retryable,
    std::function<QCoro::Task<T>()> attempt, GeminiRetryPolicy policy, Clock& clock, RandomSource random)
{
    const Instant start = clock.now();
    const int limit = policy.maxRetries + 1;
    for (int n = 1;; ++n) {
        std::exception_ptr failure;
        try {
            auto running = attempt();
            T value = co_await std::move(running);
            co_return RetryOutcome<T>{std::move(value), std::nullopt, n, geminiDetail::since(clock, start)};
        } catch (...) {
            failure = std::current_exception();
        }
        if (n >= limit || !retryable(failure))
            co_return RetryOutcome<T>{std::nullopt, geminiErrorText(failure), n, geminiDetail::since(clock, start)};
        std::chrono::milliseconds wait = geminiRetryDelay(n, policy, random);
        if (const auto asked = geminiAskedWait(failure)) {
            if (*asked > policy.maxDelay)
                co_return RetryOutcome<T>{std::nullopt, geminiErrorText(failure), n, geminiDetail::since(clock, start)};
            wait = std::max(wait, *asked);
        }
        co_await clock.sleep(wait);
    }
}

} // namespace quorvane

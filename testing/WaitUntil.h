#pragma once

#include <chrono>
#include <functional>

namespace quorvane::testing {

// Runs the event loop until `condition` holds and says whether it did; false once `limit` passed.
// The limit is a safety net only: what the test waits for is the condition, never an amount of
// time or a number of turns of the loop.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));
inline bool waitUntil(const std::function<bool()>& condition, int limitMs)
{
    return waitUntil(condition, std::chrono::milliseconds(limitMs));
}

} // namespace quorvane::testing

#pragma once

#include "core/runtime/Clock.h"
#include "testing/TestSupport.h"

#include <functional>
#include <optional>
#include <utility>

namespace quorvane::testing {

// A clock that always reads the instant it was given, while its timers run on the system clock: a
// screen shows the same day, dates and stamps on every run, yet what waits on a timer (a debounce,
// a retry, a deferred release) still comes, in real time. For a screen on the local backend, whose
// own rows carry the real time; a test of rules drives a ManualClock instead.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Instant at) : m_at(at) {}

    Instant now() const override { return m_at; }
    // For a test whose steps must come at different instants (what was used last, first).
    void setNow(Instant at) { m_at = at; }
    [[nodiscard]] TimerHandle startTimer(Duration delay, std::function<void()> callback) override
    {
        return systemClock().startTimer(delay, std::move(callback));
    }

private:
    Instant m_at;
};

// A clock that reads the system clock until a test fixes it, and then the instant it was given; its
// timers run on the system clock either way. For a fixture whose tests mostly keep real time, and
// a few of which picture a screen that shows the day.
class FixableClock final : public Clock {
public:
    Instant now() const override { return m_at ? *m_at : systemClock().now(); }
    void fix(Instant at) { m_at = at; }
    [[nodiscard]] TimerHandle startTimer(Duration delay, std::function<void()> callback) override
    {
        return systemClock().startTimer(delay, std::move(callback));
    }

private:
    std::optional<Instant> m_at;
};

} // namespace quorvane::testing

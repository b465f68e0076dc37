#pragma once

#include "core/runtime/Clock.h"

#include <chrono>
#include <optional>

namespace quorvane::testing {

// A clock that moves only when the test says so. Timers fire, in the order they are due, from
// inside advance() or setNow(); while a timer's callback runs, now() reads its due time, so that
// chains of timers see the times they would see for real. A timer started with no delay fires at
// the next advance(), including advance(0ms).
class ManualClock final : public Clock {
public:
    // 2025-01-01T00:00:00Z unless told otherwise.
    explicit ManualClock(Instant start = Instant::fromUtcMicros(1735689600LL * 1000000));
    ~ManualClock() override;

    Instant now() const override;
    [[nodiscard]] TimerHandle startTimer(Duration delay, std::function<void()> callback) override;

    // Moves the time forward by `by`, firing every timer that falls due on the way (also those
    // that the callbacks start, when they fall within the step).
    void advance(std::chrono::microseconds by);
    // Sets the time. Moving forward fires the timers due on the way; moving back fires nothing.
    void setNow(Instant to);
    // Moves the time forward without firing anything, as a machine waking from sleep finds it:
    // the timers that fell due fire at the next advance().
    void jump(std::chrono::microseconds by);

    int pendingTimers() const;
    // When the earliest pending timer is due.
    std::optional<Instant> nextDue() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing

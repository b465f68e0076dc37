#pragma once

#include "core/runtime/Instant.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace quorvane {

// A pending one-shot timer of a Clock. Destroying or cancelling the handle cancels the timer; a
// handle may be destroyed from inside its own callback. Move-only.
class TimerHandle {
public:
    // The clock's side of one timer; destroying it must cancel the timer.
    class Slot {
    public:
        virtual ~Slot() = default;
        virtual bool isPending() const = 0;
    };

    TimerHandle() = default;
    explicit TimerHandle(std::unique_ptr<Slot> slot) : m_slot(std::move(slot)) {}

    void cancel() { m_slot.reset(); }
    // True until the callback has started or the timer was cancelled.
    bool isPending() const { return m_slot && m_slot->isPending(); }

private:
    std::unique_ptr<Slot> m_slot;
};

// The source of "now" and of timers. Code that needs the time or a delay is given a Clock, so that
// tests can drive it with a ManualClock instead of waiting on the wall clock.
class Clock {
public:
    using Duration = std::chrono::milliseconds;

    virtual ~Clock() = default;

    virtual Instant now() const = 0;

    // Calls `callback` once, on the event loop, `delay` from now (a delay of zero or less: on the
    // next turn, never from inside this call). The returned handle cancels it when dropped.
    [[nodiscard]] virtual TimerHandle startTimer(Duration delay, std::function<void()> callback) = 0;

    // `co_await clock.sleep(2s);` inside a coroutine: resumes after `delay` by this clock.
    class SleepAwaiter {
    public:
        SleepAwaiter(Clock& clock, Duration delay) : m_clock(clock), m_delay(delay) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            m_timer = m_clock.startTimer(m_delay, [waiting] { waiting.resume(); });
        }
        void await_resume() const noexcept {}

    private:
        Clock& m_clock;
        Duration m_delay;
        TimerHandle m_timer;
    };
    SleepAwaiter sleep(Duration delay) { return SleepAwaiter(*this, delay); }
};

// The time from `now` to `deadline` in whole milliseconds, rounded up so that a wait of it ends no
// sooner than the deadline; zero once the deadline has passed.
Clock::Duration durationUntil(const Instant& now, const Instant& deadline);

// The wall clock (UTC) with Qt timers on the current thread's event loop.
class SystemClock final : public Clock {
public:
    Instant now() const override;
    [[nodiscard]] TimerHandle startTimer(Duration delay, std::function<void()> callback) override;

    // The process-wide instance, for the composition root; everything else is handed a Clock.
    static SystemClock& instance();
};

} // namespace quorvane

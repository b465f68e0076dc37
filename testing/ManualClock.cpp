/*
 * Pending timers sit in a map ordered by due time, and setNow(), which advance() also goes
 * through, takes them off its front and calls them synchronously. The clock and the handles it
 * gives out meet in one shared state: a handle finds its timer there by key, and destroying the
 * handle's slot cancels it. jump() leaves the map alone, so overdue timers stay pending.
 */
#include "testing/ManualClock.h"

#include <map>

namespace quorvane::testing {

struct ManualClock::State {
    Instant now;
    std::uint64_t nextSequence = 0;
    // Keyed by (due microsecond, start order): equal due times fire in the order they were started.
    std::map<std::pair<std::int64_t, std::uint64_t>, std::function<void()>> timers;
};

namespace {

class ManualTimerSlot final : public TimerHandle::Slot {
public:
    using Key = std::pair<std::int64_t, std::uint64_t>;
    ManualTimerSlot(std::weak_ptr<ManualClock::State> state, Key key) : m_state(std::move(state)), m_key(key) {}
    ~ManualTimerSlot() override
    {
        // Erases nothing once the timer has fired: sequence numbers are not reused, so the key
        // cannot hit a later timer.
        if (auto state = m_state.lock())
            state->timers.erase(m_key);
    }
    bool isPending() const override
    {
        const auto state = m_state.lock();
        return state && state->timers.contains(m_key);
    }

private:
    // Weak, so a handle may outlive the clock.
    std::weak_ptr<ManualClock::State> m_state;
    Key m_key;
};

} // namespace

ManualClock::ManualClock(Instant start) : m_state(std::make_shared<State>())
{
    m_state->now = start;
}

ManualClock::~ManualClock() = default;

Instant ManualClock::now() const
{
    return m_state->now;
}

TimerHandle ManualClock::startTimer(Duration delay, std::function<void()> callback)
{
    // A negative delay counts as zero.
    const std::int64_t due = m_state->now.microsSinceEpoch()
        + std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(delay).count());
    const auto key = std::make_pair(due, m_state->nextSequence++);
    m_state->timers.emplace(key, std::move(callback));
    return TimerHandle(std::make_unique<ManualTimerSlot>(m_state, key));
}

void ManualClock::advance(std::chrono::microseconds by)
{
    setNow(m_state->now.addMicros(std::max<std::int64_t>(0, by.count())));
}

void ManualClock::setNow(Instant to)
{
    // Keeps the state alive even if a callback destroys this clock.
    const auto state = m_state;
    // Looks up the front afresh each turn, because a callback may start or cancel timers.
    while (!state->timers.empty() && state->timers.begin()->first.first <= to.microsSinceEpoch()) {
        auto first = state->timers.begin();
        // Time never steps back for an overdue timer: due at 5 ms after a jump to 10 ms, its
        // callback reads 10 ms.
        if (const auto due = first->first.first; due > state->now.microsSinceEpoch())
            state->now = to.isUtc() ? Instant::fromUtcMicros(due) : Instant::fromLocalMicros(due);
        auto callback = std::move(first->second);
        // Erased before the call, so the callback already sees its own timer as no longer pending.
        state->timers.erase(first);
        callback();
    }
    state->now = to;
}

void ManualClock::jump(std::chrono::microseconds by)
{
    // Unlike in advance(), a negative step is not clamped and moves the time back.
    m_state->now = m_state->now.addMicros(by.count());
}

int ManualClock::pendingTimers() const
{
    return int(m_state->timers.size());
}

std::optional<Instant> ManualClock::nextDue() const
{
    if (m_state->timers.empty())
        return std::nullopt;
    const auto micros = m_state->timers.begin()->first.first;
    return m_state->now.isUtc() ? Instant::fromUtcMicros(micros) : Instant::fromLocalMicros(micros);
}

} // namespace quorvane::testing

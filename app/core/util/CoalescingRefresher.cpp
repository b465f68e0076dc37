/*
 * Keeps refreshes from overlapping by holding all progress in a shared state that the timer and
 * the running task can outlive the refresher with. A request either starts a task, marks a rerun
 * on the one under way, or arms the debounce timer, which later takes the same path. The end of a
 * task starts the marked rerun.
 */
#include "core/util/CoalescingRefresher.h"

#include "core/runtime/BackgroundTask.h"

namespace quorvane {

struct CoalescingRefresher::State {
    Clock* clock = nullptr;
    Callback callback;
    TimerHandle timer;
    bool running = false;
    bool rerunRequested = false;
    bool disposed = false;
    // Tasks started here live on after the refresher; they touch only this state.
    AsyncGuard guard;
};

CoalescingRefresher::CoalescingRefresher(Clock& clock) : m_state(std::make_shared<State>())
{
    m_state->clock = &clock;
}

CoalescingRefresher::~CoalescingRefresher()
{
    dispose();
}

void CoalescingRefresher::schedule(Callback callback, bool debounce)
{
    if (m_state->disposed)
        return;
    m_state->callback = std::move(callback);
    // Drops a pending debounce: requests at 0 s and 1.5 s give one run at 3.5 s.
    m_state->timer = TimerHandle();
    if (!debounce) {
        runNow(m_state);
        return;
    }
    // The state owns the timer, so a shared pointer in its callback would form a cycle.
    m_state->timer = m_state->clock->startTimer(kDebounce, [weak = std::weak_ptr<State>(m_state)] {
        if (const auto state = weak.lock()) {
            state->timer = TimerHandle();
            runNow(state);
        }
    });
}

void CoalescingRefresher::runNow()
{
    runNow(m_state);
}

void CoalescingRefresher::runNow(const std::shared_ptr<State>& state)
{
    if (state->disposed || !state->callback)
        return;
    if (state->running) {
        state->rerunRequested = true;
        return;
    }
    state->running = true;
    const Callback callback = state->callback;
    // A failed refresh only ends this run: the callback reports its own failures.
    startOwnedTask(state->guard.ticket(), QStringLiteral("coalescedRefresh"), [state, callback]() -> QCoro::Task<void> {
        try {
            co_await callback();
        } catch (...) {
        }
        // Must be cleared before the rerun, or runNow would merely mark another request and
        // nothing would start.
        state->running = false;
        if (state->rerunRequested && !state->disposed) {
            state->rerunRequested = false;
            runNow(state);
        }
    });
}

void CoalescingRefresher::dispose()
{
    m_state->disposed = true;
    m_state->timer = TimerHandle();
    m_state->callback = nullptr;
    m_state->rerunRequested = false;
}

bool CoalescingRefresher::isRunning() const
{
    return m_state->running;
}

} // namespace quorvane

#pragma once

#include "core/backend/BackendHttp.h"
#include "core/runtime/Clock.h"

#include <QObject>

#include <chrono>
#include <coroutine>
#include <memory>

namespace quorvane {

// `co_await` pauses for `delay` on `clock`, or until `trigger` fires if that comes first: a request
// cancelled between two attempts ends at once, not after the pause, when its owner may be gone.
// Copies share one state (g++ 12 may copy an awaiter); it lives in the awaiting frame.
class AbortablePause {
public:
    AbortablePause(Clock& clock, std::chrono::milliseconds delay, std::shared_ptr<AbortTrigger> trigger)
        : m_state(std::make_shared<State>(clock, delay, std::move(trigger)))
    {
    }

    bool await_ready() const noexcept { return m_state->trigger && m_state->trigger->isFired(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        State* state = m_state.get();
        state->timer = state->clock.startTimer(state->delay, [state, waiting] {
            QObject::disconnect(state->abort);
            waiting.resume();
        });
        if (state->trigger) {
            state->abort = QObject::connect(state->trigger.get(), &AbortTrigger::fired, state->trigger.get(),
                [state, waiting] {
                    // The resumed request may end and drop the pause, the trigger's last owner among them.
                    const std::shared_ptr<AbortTrigger> firing = state->trigger;
                    QObject::disconnect(state->abort);
                    state->timer.cancel();
                    waiting.resume();
                });
        }
    }
    void await_resume() const noexcept {}

private:
    struct State {
        State(Clock& clock, std::chrono::milliseconds delay, std::shared_ptr<AbortTrigger> trigger)
            : clock(clock), delay(delay), trigger(std::move(trigger))
        {
        }
        ~State() { QObject::disconnect(abort); }
        Clock& clock;
        std::chrono::milliseconds delay;
        std::shared_ptr<AbortTrigger> trigger;
        TimerHandle timer;
        QMetaObject::Connection abort;
    };
    std::shared_ptr<State> m_state;
};

} // namespace quorvane

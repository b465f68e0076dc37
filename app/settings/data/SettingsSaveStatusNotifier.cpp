/*
 * Runs one save at a time in the foreground of a shared status, moving it from saving to saved or
 * error. Each run takes a new generation number, and a later run makes the earlier ones silent
 * without stopping them.
 */
#include "settings/data/SettingsSaveStatusNotifier.h"

#include "core/auth/AccountError.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/FailureText.h"

#include <chrono>

namespace quorvane {

void SettingsSaveStatusNotifier::setState(SettingsSaveState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<bool> SettingsSaveStatusNotifier::run(Action action)
{
    m_resetTimer.cancel();
    auto shared = std::make_shared<Action>(std::move(action));
    m_lastAction = shared;
    const std::uint64_t ticket = ++m_generation;
    const auto alive = AsyncGuard::ticketFor(this);
    setState({SettingsSavePhase::saving, std::nullopt});
    std::exception_ptr failure;
    try {
        co_await (*shared)();
    } catch (...) {
        failure = std::current_exception();
    }
    // `alive` is tested first because m_generation may be read only while the object exists. An
    // overtaken run still reports its own outcome.
    if (!alive || m_generation != ticket)
        co_return !failure;
    if (failure) {
        QString text = failureText(failure);
        const qsizetype prefix = text.indexOf(QLatin1String("Exception: "));
        if (prefix >= 0)
            text.remove(prefix, 11);
        setState({SettingsSavePhase::error, text});
        co_return false;
    }
    setState({SettingsSavePhase::saved, std::nullopt});
    // The number is checked again on firing, so an old timer cannot reset a newer save's status.
    m_resetTimer = m_clock.startTimer(std::chrono::seconds(2), [this, ticket] {
        if (m_generation == ticket)
            setState({SettingsSavePhase::idle, std::nullopt});
    });
    co_return true;
}

QCoro::Task<void> SettingsSaveStatusNotifier::retry()
{
    if (!m_lastAction)
        co_return;
    const std::shared_ptr<Action> again = m_lastAction;
    Action copy = *again;
    co_await run(std::move(copy));
}

} // namespace quorvane

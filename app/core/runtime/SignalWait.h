#pragma once

// Waiting in a coroutine for the next emission of a Qt signal:
//
//     const bool fired = co_await nextSignal(subscription.get(), &ProviderSubscription::changed);
//
// Use it instead of qCoro(sender, &Sender::signal) for any signal that can be emitted more than once.
// The wake-up is queued (the emitter finishes its own work first), and a queued call that Qt has
// already posted is still delivered after a disconnect: a signal emitted twice in one turn of the
// event loop posts two calls, and with qCoro the second one resumes a wait that has already ended,
// whose frame is gone or suspended somewhere else. Here the wait and its connections share one
// state: the first call (or the time-out) takes the waiting coroutine out of it and disconnects, so
// every later call finds nothing to resume, and an abandoned wait leaves a state that resumes nobody.
//
// The result is true when the signal came, false when `timeout` passed first or the sender was
// destroyed (the coroutine then resumes on a later turn of the loop, never inside the destructor).

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

namespace detail {

struct SignalWaitState {
    std::coroutine_handle<> waiting;
    bool ended = false;
    bool fired = false;
    QMetaObject::Connection signalConnection;
    QMetaObject::Connection destroyedConnection;
    std::unique_ptr<QTimer> timer;

    void disconnect()
    {
        QObject::disconnect(signalConnection);
        QObject::disconnect(destroyedConnection);
        if (timer)
            timer->stop();
    }
    // Ends the wait once; whatever comes later is dropped.
    void end(bool byTheSignal)
    {
        if (ended)
            return;
        ended = true;
        fired = byTheSignal;
        disconnect();
        if (auto resumed = std::exchange(waiting, {}))
            resumed.resume();
    }
};

// The awaiter. Kept in a named variable by nextSignal (g++ 12 mishandles awaiter temporaries with
// owning members).
class SignalWait {
public:
    template<typename Sender, typename Signal>
    SignalWait(Sender* sender, Signal signal, std::optional<std::chrono::milliseconds> timeout)
        : m_state(std::make_shared<SignalWaitState>())
    {
        if (!sender) {
            m_state->ended = true;
            return;
        }
        const std::weak_ptr<SignalWaitState> weak = m_state;
        m_state->signalConnection = QObject::connect(
            sender, signal, sender,
            // Takes none of the signal's arguments: a private signal's tag arrives as a null reference.
            [weak] {
                if (const auto state = weak.lock())
                    state->end(true);
            },
            Qt::QueuedConnection);
        // Its own queued connections die with the sender, so the wake-up is posted to the application.
        m_state->destroyedConnection = QObject::connect(sender, &QObject::destroyed, [weak] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak] {
                    if (const auto state = weak.lock())
                        state->end(false);
                },
                Qt::QueuedConnection);
        });
        if (timeout) {
            m_state->timer = std::make_unique<QTimer>();
            m_state->timer->setSingleShot(true);
            m_state->timer->setInterval(*timeout);
            QObject::connect(m_state->timer.get(), &QTimer::timeout, m_state->timer.get(), [weak] {
                if (const auto state = weak.lock())
                    state->end(false);
            });
        }
    }
    ~SignalWait()
    {
        // A wait abandoned before it ended (its frame destroyed) must not be resumed later.
        if (!m_state)
            return;
        m_state->waiting = {};
        m_state->disconnect();
    }
    SignalWait(SignalWait&&) noexcept = default;
    SignalWait& operator=(SignalWait&&) = delete;

    bool await_ready() const noexcept { return m_state->ended; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_state->waiting = waiting;
        if (m_state->timer)
            m_state->timer->start();
    }
    bool await_resume() const noexcept { return m_state->fired; }

private:
    // Owned by the awaiter alone: the connections hold weak handles, so a call posted before the
    // wait ended finds either nothing or an ended state.
    std::shared_ptr<SignalWaitState> m_state;
};

} // namespace detail

// Waits for the next emission of `signal` by `sender` (see above); false at once for a null sender.
template<typename Sender, typename Signal>
QCoro::Task<bool> nextSignal(Sender* sender, Signal signal,
                             std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    detail::SignalWait wait(sender, signal, timeout);
    co_return co_await std::move(wait);
}

} // namespace quorvane

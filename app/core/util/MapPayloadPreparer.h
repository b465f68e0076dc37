#pragma once

// Builds what a map is sent from the newest of a stream of inputs, one build at a time:
//
//     MapPayloadPreparer<Request, Result> markers(this,
//         [this](const Request& r) -> QCoro::Task<Result> { co_return co_await onWorkerThread(m_pool, this, [r] { ... }); },
//         [this](Result r) { show(r); },
//         [](std::exception_ptr e) { log(e); });
//     markers.submit(request);
//
// Inputs handed in while a build runs replace each other; only the newest is built next. A result
// whose input was overtaken by a newer submission or a reset is dropped without being applied.
// The first build starts on the next turn of the event loop, never inside submit(), so that what
// the caller does right after submitting reaches the map first. Destroying the preparer (or its
// owner) disposes it: a build under way finishes on its worker and its result is dropped.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

template <typename In, typename Out>
class MapPayloadPreparer {
public:
    // Given the input by reference: it lives in the run loop until the build ends.
    using Prepare = std::function<QCoro::Task<Out>(const In&)>;
    using Apply = std::function<void(Out)>;
    using OnError = std::function<void(std::exception_ptr)>;

    MapPayloadPreparer(QObject* owner, Prepare prepare, Apply apply, OnError onError)
        : m_state(std::make_shared<State>())
    {
        m_state->owner = owner;
        m_state->prepare = std::move(prepare);
        m_state->apply = std::move(apply);
        m_state->onError = std::move(onError);
    }
    ~MapPayloadPreparer() { dispose(); }
    MapPayloadPreparer(const MapPayloadPreparer&) = delete;
    MapPayloadPreparer& operator=(const MapPayloadPreparer&) = delete;

    void submit(In input)
    {
        State& s = *m_state;
        if (s.disposed)
            return;
        ++s.generation;
        s.pending = std::move(input);
        if (s.running || s.owner.isNull())
            return;
        s.running = true;
        QMetaObject::invokeMethod(
            s.owner.data(),
            [state = m_state] {
                if (state->disposed || state->owner.isNull()) {
                    state->running = false;
                    return;
                }
                startOwnedTask(state->owner.data(), QStringLiteral("mapPayload"),
                    [state] { return runLoop(state); });
            },
            Qt::QueuedConnection);
    }

    void reset()
    {
        ++m_state->generation;
        m_state->pending.reset();
    }

    void dispose()
    {
        m_state->disposed = true;
        reset();
    }

    bool isRunning() const { return m_state->running; }
    bool hasPending() const { return m_state->pending.has_value(); }

private:
    struct State {
        QPointer<QObject> owner;
        Prepare prepare;
        Apply apply;
        OnError onError;
        std::optional<In> pending;
        quint64 generation = 0;
        bool running = false;
        bool disposed = false;
    };

    static QCoro::Task<> runLoop(std::shared_ptr<State> state)
    {
        while (!state->disposed && state->pending) {
            In input = std::move(*state->pending);
            state->pending.reset();
            const quint64 generation = state->generation;
            std::exception_ptr failure;
            try {
                QCoro::Task<Out> preparing = state->prepare(input);
                Out output = co_await std::move(preparing);
                if (!state->disposed && state->generation == generation)
                    state->apply(std::move(output));
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && !state->disposed && state->onError)
                state->onError(failure);
        }
        state->running = false;
    }

    std::shared_ptr<State> m_state;
};

} // namespace quorvane

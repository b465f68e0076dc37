#pragma once

#include <functional>
#include <map>

namespace quorvane {

// A one-shot cancellation signal: once cancelled it stays cancelled. Also serves as the abort
// signal of a request (fired by a time limit or by the user's cancel).
class UpdateCancelToken {
public:
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        // The listeners may unsubscribe (or subscribe) while they run.
        auto listeners = std::move(m_listeners);
        m_listeners.clear();
        for (auto& [id, listener] : listeners)
            listener();
    }

    bool isCancelled() const { return m_cancelled; }

    // Calls `listener` once when the token is cancelled: at once (from inside this call) when it
    // already is. Returns an id for unsubscribe().
    int subscribe(std::function<void()> listener)
    {
        if (m_cancelled) {
            listener();
            return 0;
        }
        const int id = ++m_nextId;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }

    void unsubscribe(int id) { m_listeners.erase(id); }

private:
    bool m_cancelled = false;
    int m_nextId = 0;
    std::map<int, std::function<void()>> m_listeners;
};

} // namespace quorvane

#pragma once

// The listeners of one piece of state: each added one gets an id to remove it by, and a change
// calls them all in the order they were added.

#include <QMap>

#include <functional>
#include <utility>

namespace quorvane {

class ListenerList {
public:
    // Ids are handed out from `firstId` on.
    explicit ListenerList(int firstId = 0) : m_nextId(firstId) {}

    int add(std::function<void()> listener)
    {
        const int id = m_nextId++;
        m_listeners.insert(id, std::move(listener));
        return id;
    }
    void remove(int id) { m_listeners.remove(id); }

    // Every listener there was when the call began, even one that an earlier listener removed
    // (a listener may remove itself or another while it is called).
    void notify() const
    {
        const auto listeners = m_listeners;
        for (const auto& listener : listeners)
            listener();
    }

private:
    QMap<int, std::function<void()>> m_listeners;
    int m_nextId;
};

} // namespace quorvane

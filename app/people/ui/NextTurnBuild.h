#pragma once

// Builds a screen once on the next turn of the event loop, however often it is asked before then:
// the provider changes, filter changes and theme or language changes of one turn cost one build.

#include <QObject>
#include <QTimer>

#include <functional>

namespace quorvane {

class NextTurnBuild {
public:
    NextTurnBuild(QObject* owner, std::function<void()> build) : m_owner(owner), m_build(std::move(build)) {}

    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        // Tied to the owner: a build asked for by a screen that then closed never runs.
        QTimer::singleShot(0, m_owner, [this] {
            m_pending = false;
            m_build();
        });
    }

private:
    QObject* m_owner;
    std::function<void()> m_build;
    bool m_pending = false;
};

} // namespace quorvane

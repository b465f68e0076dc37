#pragma once

// The home dashboard's periodic reload: every 60 s, but only while the application is in the
// foreground and the dashboard is the current page (not covered by a pushed page). Coming back to
// the foreground does not reload by itself; the next tick does.

#include "core/runtime/Clock.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace quorvane {

class HomeDashboardTick : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds period{60};

    // `isCurrent` tells whether the dashboard's page is the router's current one.
    HomeDashboardTick(Clock& clock, std::function<bool()> isCurrent, QObject* parent = nullptr);

    bool inForeground() const { return m_foreground; }
    void setInForeground(bool foreground) { m_foreground = foreground; }

signals:
    // A tick that found the dashboard visible.
    void reloadDue();

private:
    void schedule();
    void onTick();

    Clock& m_clock;
    std::function<bool()> m_isCurrent;
    bool m_foreground = true;
    TimerHandle m_timer;
};

} // namespace quorvane

/*
 * Emits a reload signal at a fixed period while the dashboard is visible, each tick arming the
 * next.
 */
#include "insights/home/HomeDashboardTick.h"

#include <QPointer>

namespace quorvane {

HomeDashboardTick::HomeDashboardTick(Clock& clock, std::function<bool()> isCurrent, QObject* parent)
    : QObject(parent), m_clock(clock), m_isCurrent(std::move(isCurrent))
{
    schedule();
}

void HomeDashboardTick::schedule()
{
    QPointer<HomeDashboardTick> self(this);
    m_timer = m_clock.startTimer(std::chrono::duration_cast<Clock::Duration>(period), [self] {
        if (self)
            self->onTick();
    });
}

void HomeDashboardTick::onTick()
{
    // Rearmed first, so hidden ticks keep the chain going and nothing here touches the object
    // after the signal.
    schedule();
    if (m_foreground && (!m_isCurrent || m_isCurrent()))
        emit reloadDue();
}

} // namespace quorvane

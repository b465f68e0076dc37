#include "core/runtime/Clock.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace quorvane {

namespace {

class QtTimerSlot final : public TimerHandle::Slot {
public:
    QtTimerSlot(Clock::Duration delay, std::function<void()> callback)
        : m_callback(std::move(callback))
    {
        m_timer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; a wait on this clock never ends before its delay.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            // The callback may destroy this slot (and so the handle): nothing is touched after it.
            auto callback = std::move(m_callback);
            m_callback = nullptr;
            callback();
        });
        m_timer->start(std::max<Clock::Duration::rep>(delay.count(), 0));
    }

    ~QtTimerSlot() override
    {
        m_timer->stop();
        m_timer->disconnect();
        // Deferred: the slot may be destroyed from inside the timer's own timeout signal.
        m_timer->deleteLater();
    }

    bool isPending() const override { return m_callback != nullptr; }

private:
    QTimer* m_timer = new QTimer;
    std::function<void()> m_callback;
};

} // namespace

Clock::Duration durationUntil(const Instant& now, const Instant& deadline)
{
    const std::int64_t micros = deadline.microsSinceEpoch() - now.microsSinceEpoch();
    return Clock::Duration(std::max<std::int64_t>(0, (micros + 999) / 1000));
}

Instant SystemClock::now() const
{
    return Instant::nowUtc();
}

TimerHandle SystemClock::startTimer(Duration delay, std::function<void()> callback)
{
    return TimerHandle(std::make_unique<QtTimerSlot>(delay, std::move(callback)));
}

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

} // namespace quorvane

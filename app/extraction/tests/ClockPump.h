#pragma once

// Moves a manual clock over the timers a running call waits on, while the event loop runs the
// call: every 2 ms, the clock goes to its next timer when `may` allows that wait.

#include "testing/ManualClock.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvane::testing {

inline std::unique_ptr<QTimer> pumpClock(ManualClock& clock, std::function<bool(std::chrono::microseconds)> may)
{
    auto pump = std::make_unique<QTimer>();
    pump->setInterval(2);
    QObject::connect(pump.get(), &QTimer::timeout, [&clock, may = std::move(may)] {
        if (!clock.nextDue())
            return;
        const auto next = std::chrono::microseconds(clock.nextDue()->microsSinceEpoch() - clock.now().microsSinceEpoch());
        if (may(next))
            clock.advance(next);
    });
    pump->start();
    return pump;
}

} // namespace quorvane::testing

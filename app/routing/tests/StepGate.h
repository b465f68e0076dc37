#pragma once

// A step of a stand-in (a read, a publish, a pause) that a test holds: while the gate's `holding`
// names the step, the step waits on the event loop until the test lets it go (letGo()). The state
// is shared, so that a step's frame never depends on the object (often ended meanwhile) that
// started it.

#include "testing/Latch.h"

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

struct StepGate {
    QString holding;
    // The steps waiting now.
    int waiting = 0;
    Latch moved;

    // Lets the held step go: each step waiting on it goes on at a later turn of the loop.
    void letGo()
    {
        holding.clear();
        moved.tell();
    }
};

inline QCoro::Task<void> passStep(std::shared_ptr<StepGate> gate, QString step)
{
    if (gate->holding != step)
        co_return;
    ++gate->waiting;
    auto passing = waitUntilTold(gate->moved, [held = gate.get(), step] { return held->holding != step; });
    co_await std::move(passing);
    --gate->waiting;
}

} // namespace quorvane::testing

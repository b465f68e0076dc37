#pragma once

// A step of a stand-in (a read, a publish, a pause) that a test holds: while the gate's `holding`
// names the step, the step waits on the event loop until the test lets it go. The state is shared,
// so that a step's frame never depends on the object (often ended meanwhile) that started it.

#include <QString>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

namespace quorvane::testing {

struct StepGate {
    QString holding;
    // The steps waiting now.
    int waiting = 0;
};

inline QCoro::Task<void> passStep(std::shared_ptr<StepGate> gate, QString step)
{
    if (gate->holding != step)
        co_return;
    ++gate->waiting;
    while (gate->holding == step) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(2));
        co_await std::move(pause);
    }
    --gate->waiting;
}

} // namespace quorvane::testing

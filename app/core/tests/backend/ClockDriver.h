#pragma once

// Runs a task to its end while moving a manual clock forward in steps, letting the event loop run
// between steps, so that work which resumes through the loop (network replies, queued signals)
// and work which waits on the clock interleave as they would for real.

#include "core/backend/BackendErrors.h"
#include "core/runtime/TaskOutcome.h"
#include "testing/ManualClock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// Each step: run the event loop once and, with real sockets involved, for `quiet` of real time;
// then advance the clock by `step`. Gives up after `maxSteps`.
template<typename T>
T driveWithClock(QCoro::Task<T> task, ManualClock& clock, std::chrono::milliseconds step,
    std::chrono::milliseconds quiet = std::chrono::milliseconds(0), int maxSteps = 400)
{
    auto state = std::make_shared<TaskOutcome<T>>();
    auto driver = settle(std::move(task), state);
    for (int i = 0; i < maxSteps && !state->done; ++i) {
        QElapsedTimer spent;
        spent.start();
        auto* dispatcher = QCoreApplication::eventDispatcher();
        do {
            dispatcher->processEvents(QEventLoop::AllEvents);
        } while (!state->done && spent.elapsed() < quiet.count());
        QCoreApplication::sendPostedEvents();
        if (!state->done)
            clock.advance(step);
    }
    if (!state->done)
        throw std::runtime_error("the task did not finish while the clock was driven");
    return state->take();
}

// Whether a task has ended with the aborted form of the HTTP client error.
template<typename T>
bool endedAborted(TaskOutcome<T>& outcome)
{
    if (!outcome.done || !outcome.error)
        return false;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const HttpClientException& error) {
        return error.kind() == HttpClientException::Kind::Aborted;
    } catch (...) {
        return false;
    }
}

} // namespace quorvane::testing

#pragma once

// A routing request that the fake server holds unanswered: the client's task ends at its own
// time-out on the test's manual clock, and not a millisecond before.

#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace quorvane::testing {

// Awaits `task`, whose request the server holds, while the clock runs to `timeout` less a
// millisecond (the task still waits) and then to `timeout` (the task ends); `failure` takes the
// `Failure` the task ended with. Fatal failures end only this step: call it under
// ASSERT_NO_FATAL_FAILURE.
template <typename Failure, typename T>
void expectEndedAtTheTimeout(QCoro::Task<T> task, FakeHttpServer& server, ManualClock& clock, std::chrono::milliseconds timeout,
    std::optional<Failure>& failure)
{
    bool ended = false;
    // Its task and where it writes come in as parameters, which live in the coroutine's frame; a
    // lambda's captures would live in a closure that ends before the coroutine does.
    const auto watch = [](QCoro::Task<T> awaited, bool& done, std::optional<Failure>& caught) -> QCoro::Task<void> {
        try {
            co_await std::move(awaited);
        } catch (const Failure& e) {
            caught = e;
        }
        done = true;
    };
    QCoro::Task<void> watcher = watch(std::move(task), ended, failure);
    ASSERT_TRUE(server.waitForRequests(1));
    clock.advance(timeout - std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return ended; }));
}

} // namespace quorvane::testing

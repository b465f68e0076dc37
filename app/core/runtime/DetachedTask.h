#pragma once

// The one way a task is let go without being awaited. QCoro's task is [[nodiscard]] in this build
// (cmake/NodiscardTask.cmake), so a dropped task does not compile; this is the exception, for the
// runtime's own wrapper coroutines alone: each catches every failure of the work it awaits and
// hands the outcome on (settle into its state, deliver to its callbacks, a future provider into its
// instance, startOwnedTask to the error reporter). Work that is started and not awaited goes
// through startOwnedTask (BackgroundTask.h), never through this.
//
// A dropped QCoro task does not stop its coroutine: the frame runs on from the event loop and frees
// itself when it ends.

#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane::detail {

inline void detachSelfContained(QCoro::Task<>&& task)
{
    [[maybe_unused]] QCoro::Task<> released = std::move(task);
}

} // namespace quorvane::detail

#pragma once

// What a coroutine throws when the object it belongs to went while it waited: an account's
// repository or service at a sign-out, a worker step's owner (see WorkerThread.h). Nothing of the
// object is touched on the way out; background tasks drop the failure once their owner is gone,
// and screens drop results through their own tickets (see AsyncGuard.h).

#include "core/runtime/AsyncGuard.h"

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvane {

class OwnerGoneError : public std::logic_error {
public:
    OwnerGoneError() : std::logic_error("the owner of this work went before the work ended") {}
};

// Throws OwnerGoneError once `owner` expired: called after a wait, before the owner is touched
// again.
inline void throwIfOwnerGone(const AsyncGuard::Ticket& owner)
{
    if (!owner)
        throw OwnerGoneError();
}

// The same for work that follows an owner only when it was given one.
inline void throwIfOwnerGone(const std::optional<AsyncGuard::Ticket>& owner)
{
    if (owner)
        throwIfOwnerGone(*owner);
}

// How a step ended: its failure, none when it ended well.
struct StepOutcome {
    std::exception_ptr failure;
};

// Runs `step` to its end and answers how it ended; throws OwnerGoneError instead when `owner`
// expired meanwhile, whatever the step did, so that a controller's state is set only while it
// lives.
inline QCoro::Task<StepOutcome> outcomeOfStep(AsyncGuard::Ticket owner, std::function<QCoro::Task<void>()> step)
{
    StepOutcome outcome;
    try {
        co_await step();
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    throwIfOwnerGone(owner);
    co_return outcome;
}

} // namespace quorvane

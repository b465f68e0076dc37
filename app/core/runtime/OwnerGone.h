#pragma once

// What a coroutine throws when the object it belongs to went while it waited: an account's
// repository or service at a sign-out, a worker step's owner (see WorkerThread.h). Nothing of the
// object is touched on the way out; background tasks drop the failure once their owner is gone,
// and screens drop results through their own tickets (see AsyncGuard.h).

#include "core/runtime/AsyncGuard.h"

#include <optional>
#include <stdexcept>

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

} // namespace quorvane

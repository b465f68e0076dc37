#pragma once

// What a coroutine throws when the object it belongs to went while it waited: an account's
// repository or service at a sign-out, a worker step's owner (see WorkerThread.h). Nothing of the
// object is touched on the way out; background tasks drop the failure once their owner is gone,
// and screens drop results through their own tickets (see AsyncGuard.h).

#include "core/runtime/AsyncGuard.h"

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

} // namespace quorvane

#pragma once

// What a wait throws when the object it waits for (a dialog, a sheet) was destroyed before it gave
// its answer, usually because its window or page went with it. The awaiting frame, and every frame
// awaiting that one, then ends at its co_await: nothing after the wait runs against what went, and
// no frame is left suspended for ever.
//
// It is deliberately no std::exception: a handler of failures (`catch (const std::exception&)`)
// lets it pass instead of taking it for a failure to show. A `catch (...)` around such a wait
// catches it too: it must rethrow, or check its owner's guard before it touches anything.
// The background-error sink never sees it (reportBackgroundFailure drops it).

namespace quorvane {

class AwaitedGone {};

} // namespace quorvane

#include "testing/Latch.h"

#include <qcoro/qcorosignal.h>

namespace quorvane::testing {

void Latch::open()
{
    m_open = true;
    tell();
}

QCoro::Task<void> passLatch(Latch& latch)
{
    auto passing = waitUntilTold(latch, [&latch] { return latch.isOpen(); });
    co_await std::move(passing);
}

QCoro::Task<void> waitUntilTold(Latch& latch, std::function<bool()> holds)
{
    // The signal reaches the step through the event loop (a queued call), so that the test's own
    // statement that let it go ends before the step goes on.
    while (!holds())
        co_await qCoro(&latch, &Latch::told);
}

} // namespace quorvane::testing

#include "testing/Latch.h"

#include <QTimer>

#include <utility>

namespace quorvane::testing {

Latch::~Latch()
{
    *m_alive = false;
    for (Told* told : m_waiting)
        told->m_latch = nullptr;
    for (Told* told : m_waking)
        told->m_latch = nullptr;
}

void Latch::open()
{
    m_open = true;
    tell();
}

void Latch::tell()
{
    if (m_wakeQueued)
        return;
    m_wakeQueued = true;
    // A later turn of the loop, so that the test's own statement that let the step go ends first.
    QTimer::singleShot(0, &m_context, [this] { wake(); });
}

void Latch::wake()
{
    m_wakeQueued = false;
    m_waking.splice(m_waking.end(), m_waiting);
    const std::shared_ptr<bool> alive = m_alive;
    // One at a time: a step that goes on may end another's frame, which then leaves m_waking.
    while (!m_waking.empty()) {
        Told* told = m_waking.front();
        m_waking.pop_front();
        const std::coroutine_handle<> waiting = std::exchange(told->m_waiting, {});
        told->m_latch = nullptr;
        waiting.resume();
        if (!*alive)
            return;
    }
}

Latch::Told::~Told()
{
    if (!m_latch)
        return;
    m_latch->m_waiting.remove(this);
    m_latch->m_waking.remove(this);
}

void Latch::Told::await_suspend(std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    m_latch->m_waiting.push_back(this);
}

QCoro::Task<void> passLatch(Latch& latch)
{
    auto passing = waitUntilTold(latch, [&latch] { return latch.isOpen(); });
    co_await std::move(passing);
}

QCoro::Task<void> waitUntilTold(Latch& latch, std::function<bool()> holds)
{
    while (!holds()) {
        Latch::Told told(latch);
        co_await told;
    }
}

} // namespace quorvane::testing

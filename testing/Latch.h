#pragma once

#include <QObject>

#include <coroutine>
#include <functional>
#include <list>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// What a stand-in's step waits on until the test lets it go, instead of looking at a flag now and
// then. While the latch is closed a step that passes it waits on the event loop; open() lets every
// waiting step go on, each at a later turn of the loop (as an answer that comes does), and every
// later step through until close(). A step that waits on a condition of the test's own looks at it
// again each time the test calls tell().
class Latch final {
public:
    explicit Latch(bool open = false) : m_open(open) {}
    ~Latch();
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;

    bool isOpen() const { return m_open; }
    void open();
    void close() { m_open = false; }
    // Wakes the waiting steps on a later turn of the loop, to look at what they wait for again.
    void tell();

    // One wait of a step until the next wake. A step whose frame goes while it waits (its task was
    // dropped) leaves the latch's lists, so that a wake never resumes a frame that is gone.
    class Told {
    public:
        explicit Told(Latch& latch) : m_latch(&latch) {}
        ~Told();
        // A copy is a wait of its own (the coroutine's promise may take the awaiter by value); only
        // one that has not started waiting is copied.
        Told(const Told& other) : m_latch(other.m_latch) {}
        Told& operator=(const Told&) = delete;

        bool await_ready() const noexcept { return m_latch == nullptr; }
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const noexcept {}

    private:
        friend class Latch;
        Latch* m_latch;
        std::coroutine_handle<> m_waiting;
    };

private:
    void wake();

    bool m_open;
    bool m_wakeQueued = false;
    std::list<Told*> m_waiting;
    // Those a wake under way has still to resume.
    std::list<Told*> m_waking;
    // False once the latch went: a step that went on may end the latch too.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The wakes go through the event loop with this as their context, so that a latch that goes
    // takes its queued wake with it.
    QObject m_context;
};

// Returns once `latch` is open, at once when it is. A latch that goes while a step waits leaves the
// step waiting; it ends with its task.
QCoro::Task<void> passLatch(Latch& latch);
// Returns once `holds()` is true, at once when it is, else looking again each time `latch` tells.
QCoro::Task<void> waitUntilTold(Latch& latch, std::function<bool()> holds);

} // namespace quorvane::testing

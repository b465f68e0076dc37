#pragma once

#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// What a stand-in's step waits on until the test lets it go, instead of looking at a flag now and
// then. While the latch is closed a step that passes it waits on the event loop; open() lets every
// waiting step go on, each at a later turn of the loop (as an answer that comes does), and every
// later step through until close(). A step that waits on a condition of the test's own looks at it
// again each time the test calls tell().
class Latch final : public QObject {
    Q_OBJECT

public:
    explicit Latch(bool open = false) : m_open(open) {}

    bool isOpen() const { return m_open; }
    void open();
    void close() { m_open = false; }
    // Wakes the waiting steps, to look at what they wait for again.
    void tell() { Q_EMIT told(); }

Q_SIGNALS:
    void told();

private:
    bool m_open;
};

// Returns once `latch` is open, at once when it is. A latch that goes while a step waits leaves the
// step waiting; it ends with its task.
QCoro::Task<void> passLatch(Latch& latch);
// Returns once `holds()` is true, at once when it is, else looking again each time `latch` tells.
QCoro::Task<void> waitUntilTold(Latch& latch, std::function<bool()> holds);

} // namespace quorvane::testing

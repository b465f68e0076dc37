// A build check, not a test program. Compiled as it is, it shows that every way this code base
// keeps a task, and QCoro's own headers and templates (which drop tasks inside themselves), still
// compile with the task type [[nodiscard]] (cmake/NodiscardTask.cmake). Compiled with
// QUORVANE_PROBE_DROP_A_TASK, it drops one task as a plain statement, which must be an error: the
// test core_dropped_task_does_not_compile builds it and looks for that error.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/SignalWait.h"

#include <QCoro/QCoroCore>
#include <QCoro/QCoroNetwork>
#include <QCoro/QCoroWebSockets>
#include <QObject>
#include <QTimer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <vector>

namespace quorvane::probe {

QCoro::Task<int> droppedTask()
{
    co_return 1;
}

QCoro::Task<void> keptTasks(QObject* owner, QTimer* timer)
{
#ifdef QUORVANE_PROBE_DROP_A_TASK
    droppedTask();
#endif
    co_await droppedTask();
    auto stored = droppedTask();
    std::vector<QCoro::Task<int>> running;
    running.push_back(droppedTask());
    startOwnedTask(owner, QStringLiteral("probe"), [] { return droppedTask(); });
    QCoro::connect(droppedTask(), owner, [](int) {});
    auto chained = droppedTask().then([](int value) { return value + 1; });
    co_await nextSignal(timer, &QTimer::timeout);
    co_await std::move(stored);
    co_await std::move(chained);
}

int waitedTask()
{
    return QCoro::waitFor(droppedTask());
}

} // namespace quorvane::probe

#pragma once

// Coroutines that nobody awaits: a button's action, a check started by an event, a load a
// provider starts for itself. Each is started through startOwnedTask, which ties it to an owner
// (a QObject, or a ticket such as a provider instance's or an account container's) and hands a
// failure to the process's background-error sink (the error reporter once diagnostics are set up)
// instead of letting it vanish in a discarded task:
//
//     startOwnedTask(this, "connectionRetry", [monitor = m_monitor] { return monitor->checkNow(true); });
//
// The callable is kept in the task's frame until the task ends, so its captures live as long as
// the coroutine it starts (a lambda coroutine's own captures would not). Once the owner is gone,
// whatever the task ends with is dropped, failures included. A suspended coroutine cannot be cut
// off safely, so the work itself still checks its owner's ticket after each co_await before it
// touches the owner (see AsyncGuard.h).

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/DetachedTask.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Where the failures of owned background tasks go: (failure, operation). The start-up installs the
// error reporter (configureDiagnostics); before that, and after the reporter ends, they are logged.
using BackgroundErrorSink = std::function<void(std::exception_ptr error, const QString& operation)>;

// Installs `sink` and returns the one it replaced. A process-wide hook like Qt's message handler:
// it belongs to whoever installed it, which puts the previous one back when it ends.
BackgroundErrorSink setBackgroundErrorSink(BackgroundErrorSink sink);

// Passes a failure to the installed sink (or the log).
void reportBackgroundFailure(std::exception_ptr error, const QString& operation);

namespace detail {
template<typename Make>
QCoro::Task<> runOwnedTask(AsyncGuard::Ticket owner, QString operation, Make make)
{
    std::exception_ptr error;
    try {
        co_await make();
    } catch (...) {
        error = std::current_exception();
    }
    if (error && owner)
        reportBackgroundFailure(error, operation);
}
} // namespace detail

// Starts `make()` (a callable returning a QCoro::Task) now, tied to `owner`; nothing starts when
// the owner is already gone. `operation` names the work in the error report.
template<typename Make>
void startOwnedTask(AsyncGuard::Ticket owner, QString operation, Make make)
{
    if (!owner)
        return;
    detail::detachSelfContained(detail::runOwnedTask(std::move(owner), std::move(operation), std::move(make)));
}

template<typename Make>
void startOwnedTask(QObject* owner, QString operation, Make make)
{
    startOwnedTask(AsyncGuard::ticketFor(owner), std::move(operation), std::move(make));
}

// Lets a task that is already made run on, tied to `owner`: a branch of a race that may lose and
// still runs to its end, a fill of a cache that no one waits for. The task keeps what it needs in
// its own frame.
inline void startOwnedTask(AsyncGuard::Ticket owner, QString operation, QCoro::Task<> task)
{
    startOwnedTask(std::move(owner), std::move(operation), [task = std::move(task)]() mutable { return std::move(task); });
}

} // namespace quorvane

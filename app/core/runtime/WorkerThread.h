#pragma once

// A step of a coroutine that would hold up the event loop for long (decoding a large answer)
// done on a thread of a pool, awaited like any other step:
//
//     const QList<Trip> trips = co_await onWorkerThread(m_decoders, this, [&encryption, body] { ... });
//
// The work may read only what outlives `pool`, whose destructor waits for the work: a pool that
// is a member of the owner, declared after what the work reads, ends the work before any of it
// goes. The coroutine goes on with the work's value only while `owner` lives: once the owner is
// gone, it resumes on a later turn of the event loop with `OwnerGoneError`, so that its frame and
// those awaiting it end instead of waiting for ever. Code between that `co_await` and the end of
// the frame must then not touch the owner (let the error pass, or check a guard first). A failure
// of the work is rethrown to the awaiting coroutine.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include "core/runtime/OwnerGone.h"
#include "core/runtime/SignalWait.h"

#include <exception>
#include <stdexcept>
#include <memory>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> onWorkerThread(QThreadPool& pool, QObject* owner, Work work)
{
    using T = std::invoke_result_t<Work>;
    static_assert(!std::is_void_v<T>, "the work gives a value");
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    // The watcher is the owner's: it goes with it, and the wait then ends without the signal.
    auto* watcher = new QFutureWatcher<T>(owner);
    watcher->setFuture(future);
    if (!co_await nextSignal(watcher, &QFutureWatcherBase::finished))
        throw OwnerGoneError();
    watcher->deleteLater();
    // Taken rather than copied: a copy would share its storage with the future's own result,
    // which lives until the watcher goes, so that the caller's first change copied it all.
    co_return future.takeResult();
}

} // namespace quorvane

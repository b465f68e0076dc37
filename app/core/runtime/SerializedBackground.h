#pragma once

// Heavy work that must never overlap with other heavy work of its kind (decoding and re-encoding
// a photo, turning images into a PDF) runs on one background thread of the whole application, one
// job after the other in the order the jobs were handed in:
//
//     const PreparedScanImage prepared = co_await runSerializedInBackground(prepareScanImagePngs, bytes);
//
// The argument is copied into the job and the result copied back out, so the job shares nothing
// with its caller. A job's failure goes to its caller only; the job after it still runs.

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quorvane {

namespace detail {
// Appends `job` to the application's one chain of background jobs.
void enqueueSerializedJob(std::function<void()> job);
} // namespace detail

template <typename Function, typename Argument>
QCoro::Task<std::invoke_result_t<Function, std::decay_t<Argument>>> runSerializedInBackground(Function function, Argument argument)
{
    using Result = std::invoke_result_t<Function, std::decay_t<Argument>>;
    static_assert(!std::is_void_v<Result>, "the job gives a value");
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    detail::enqueueSerializedJob([promise, function = std::move(function), argument = std::decay_t<Argument>(std::move(argument))]() mutable {
        try {
            promise->addResult(function(std::move(argument)));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    // Awaited through a watcher of its own and its one signal, as onWorkerThread does. Awaiting the
    // future itself (QCoro's future awaiter, built with GCC 12) now and then resumed this frame a
    // second time, from a later job's end, after the frame had ended and been freed.
    auto* watcher = new QFutureWatcher<Result>();
    watcher->setFuture(future);
    co_await qCoro(watcher, &QFutureWatcherBase::finished);
    watcher->deleteLater();
    co_return future.takeResult();
}

} // namespace quorvane

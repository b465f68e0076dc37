#pragma once

// A figure of the finance area computed on a thread of the application's pool, so that a change of
// period or truck never holds up the window while thousands of documents are summed:
//
//     co_return co_await computeFigureInBackground(documents.size(), [documents, currency] { return expensesBySupplier(documents, currency); });
//
// A figure of fewer than kFigureWorkInline items is computed in place, at once: a hop to a worker
// and back would cost it more than the sum, and it would show as loading for a turn.
// The work must hold copies of what it reads (documents, currency, the clock's reading): it runs
// after the provider that started it may be gone. The provider resumes on the main thread, and
// only while its own step lives: a figure of a period that was left, or of an account that signed
// out, is computed to its end on the worker and dropped there, never applied.

#include "core/runtime/WorkerThread.h"

#include <QObject>
#include <QtGlobal>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

// A few thousandths of a second at most of summing, with every figure of a change at once.
inline constexpr qsizetype kFigureWorkInline = 500;

template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> computeFigureInBackground(qsizetype items, Work work)
{
    if (items < kFigureWorkInline)
        co_return work();
    // The watcher of the work is this step's own: it goes with the step.
    auto owner = std::make_unique<QObject>();
    QCoro::Task<std::invoke_result_t<Work>> computing =
        onWorkerThread(*QThreadPool::globalInstance(), owner.get(), std::move(work));
    co_return co_await std::move(computing);
}

} // namespace quorvane

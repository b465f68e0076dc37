#include "core/encryption/SearchTokenFill.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/SignalWait.h"
#include "core/runtime/WorkerThread.h"

#include <QTimer>

#include <algorithm>
#include <exception>

namespace quorvane {

struct SearchTokenFillRuns::Running {
    QTimer finished;
};

SearchTokenFillRuns::SearchTokenFillRuns(QObject* parent) : QObject(parent) {}

SearchTokenFillRuns::~SearchTokenFillRuns() = default;

QCoro::Task<int> SearchTokenFillRuns::run(QString companyId, std::function<QCoro::Task<int>()> fill)
{
    if (companyId.isEmpty() || m_done.contains(companyId))
        co_return 0;
    if (const auto running = m_running.value(companyId)) {
        co_await nextSignal(&running->finished, &QTimer::timeout);
        co_return 0;
    }
    auto running = std::make_shared<Running>();
    running->finished.setSingleShot(true);
    m_running.insert(companyId, running);
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this);
    int stored = 0;
    bool completed = false;
    std::exception_ptr ownerGone;
    try {
        QCoro::Task<int> filling = fill();
        stored = co_await std::move(filling);
        completed = true;
    } catch (const OwnerGoneError&) {
        // The fill's owner went while its work ran: nothing of it may be touched any more.
        ownerGone = std::current_exception();
    } catch (...) {
        // Left for the next call: the search reads the records without tokens the slower way.
    }
    if (ownerGone || !alive) {
        // A caller waiting for this run holds its own share of it.
        running->finished.start(0);
        if (ownerGone)
            std::rethrow_exception(ownerGone);
        // These runs went while the fill ran (its requests fail when the account ends).
        co_return 0;
    }
    if (completed) {
        m_done.insert(companyId);
        emit this->completed(companyId, stored);
    }
    m_running.remove(companyId);
    if (m_progress.remove(companyId) > 0)
        emit progressChanged();
    running->finished.start(0);
    co_return stored;
}

std::optional<SearchTokenFillProgress> SearchTokenFillRuns::progressUnderWay() const
{
    if (m_progress.isEmpty())
        return std::nullopt;
    return *m_progress.constBegin();
}

void SearchTokenFillRuns::showProgress(const QString& companyId, SearchTokenFillProgress progress)
{
    m_progress.insert(companyId, progress);
    emit progressChanged();
}

QCoro::Task<int> fillSearchTokenPages(SearchTokenFillRuns& runs, QString companyId, SearchTokenFillProgress& progress,
    int pageSize, std::function<QCoro::Task<SearchTokenFillPage>(QString afterId)> page, AsyncGuard::Ticket alive)
{
    int stored = 0;
    QString after;
    for (;;) {
        auto filling = page(after);
        const SearchTokenFillPage step = co_await std::move(filling);
        if (!alive)
            throw OwnerGoneError();
        if (step.read == 0)
            break;
        stored += step.stored;
        progress.done += step.read;
        // Records written without tokens meanwhile are filled in too.
        progress.total = std::max(progress.total, progress.done);
        runs.showProgress(companyId, progress);
        after = step.lastId;
        if (step.read < pageSize || after.isEmpty())
            break;
    }
    co_return stored;
}

} // namespace quorvane

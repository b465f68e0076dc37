#include "core/encryption/SearchTokenFill.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/SignalWait.h"
#include "core/runtime/WorkerThread.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <exception>
#include <utility>
#include <vector>

namespace quorvane {

struct SearchTokenFillRuns::Running {
    QTimer finished;
};

SearchTokenFillRuns::SearchTokenFillRuns(QObject* parent) : QObject(parent)
{
    m_workers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
}

SearchTokenFillRuns::~SearchTokenFillRuns()
{
    m_workers.waitForDone();
}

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

QCoro::Task<Json> SearchTokenFillRuns::makeOnWorkers(Json rows, std::function<Json(const Json& slice)> make)
{
    Json out = Json::array();
    if (!rows.is_array() || rows.empty())
        co_return out;
    const qsizetype count = qsizetype(rows.size());
    // Slices too short would cost more to hand over than they take.
    constexpr qsizetype kFewestRowsPerSlice = 64;
    const qsizetype slices = std::clamp<qsizetype>((count + kFewestRowsPerSlice - 1) / kFewestRowsPerSlice, 1,
        qsizetype(std::max(1, m_workers.maxThreadCount())));
    const qsizetype each = (count + slices - 1) / slices;
    std::vector<QCoro::Task<Json>> making;
    for (qsizetype from = 0; from < count; from += each) {
        Json slice = Json::array();
        for (qsizetype i = from; i < std::min(count, from + each); ++i)
            slice.push_back(std::move(rows[size_t(i)]));
        making.push_back(onWorkerThread(m_workers, this, [make, slice = std::move(slice)] { return make(slice); }));
    }
    // Every slice is awaited, also after one failed: they run on this object's pool.
    QCoro::Task<std::vector<Json>> awaiting = awaitEvery(std::move(making));
    std::vector<Json> made = co_await std::move(awaiting);
    for (Json& slice : made) {
        for (Json& row : slice)
            out.push_back(std::move(row));
    }
    co_return out;
}

QCoro::Task<int> fillSearchTokenPages(SearchTokenFillRuns& runs, QString companyId, SearchTokenFillProgress& progress,
    int pageSize, std::function<QCoro::Task<SearchTokenFillRead>(QString afterId)> read, AsyncGuard::Ticket alive)
{
    // Stores under way at once: the backend writes one page while the next one is sent.
    constexpr size_t kStoresUnderWay = 2;
    int stored = 0;
    auto reading = read(QString());
    SearchTokenFillRead page = co_await std::move(reading);
    if (!alive)
        throw OwnerGoneError();
    // The pages being stored, oldest first, each with how many records it read.
    std::deque<std::pair<int, QCoro::Task<int>>> storing;
    std::exception_ptr failure;
    // Every store under way is awaited, also after a failure, since each works on the fill's
    // owner; the oldest first, so that the progress counts the pages in order.
    const auto settleOldest = [&]() -> QCoro::Task<void> {
        auto [records, task] = std::move(storing.front());
        storing.pop_front();
        try {
            const int kept = co_await std::move(task);
            if (!failure && alive) {
                stored += kept;
                progress.done += records;
                // Records written without tokens meanwhile are filled in too.
                progress.total = std::max(progress.total, progress.done);
                runs.showProgress(companyId, progress);
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    while (page.read > 0 && !failure) {
        while (storing.size() >= kStoresUnderWay) {
            auto settling = settleOldest();
            co_await std::move(settling);
        }
        if (failure)
            break;
        const bool last = page.read < pageSize || page.lastId.isEmpty();
        storing.emplace_back(page.read, page.store());
        if (last)
            break;
        auto next = read(page.lastId);
        try {
            page = co_await std::move(next);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            break;
    }
    while (!storing.empty()) {
        auto settling = settleOldest();
        co_await std::move(settling);
    }
    if (!alive)
        throw OwnerGoneError();
    if (failure)
        std::rethrow_exception(failure);
    co_return stored;
}

} // namespace quorvane

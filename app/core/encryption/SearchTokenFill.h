#pragma once

// Records written before their search kept tokens, or changed by a write that sent none, have no
// search tokens: their search reads them the slower way until their tokens are filled in, once
// per company while the application runs. These runs keep that once: a second ask while one runs
// waits for it, a completed company is not filled again, and a failed run is left for the next
// ask. They also keep how far the run under way has come, for the line that tells it.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Json.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// How far a fill-in under way has come: its pass (0 the first), and how many of the records the
// pass started with are done.
struct SearchTokenFillProgress {
    int pass = 0;
    qsizetype done = 0;
    qsizetype total = 0;
};

// One page a fill-in read: how many records (0: none left), the id of the last one, which the next
// page starts after, and the work that gives them their tokens and stores them, answering how
// many got tokens.
struct SearchTokenFillRead {
    int read = 0;
    QString lastId;
    std::function<QCoro::Task<int>()> store;
};

class SearchTokenFillRuns;

// Fills in the records of one kind a page of `pageSize` at a time (`read` reads the page after an
// id, none the first), until a page comes back short. Pages are stored while the next ones are
// read, two stores under way at most. Adds each stored page's records to `progress`, in the
// pages' order (the records written without tokens meanwhile raise its total), and shows it on
// `runs`. A failed read or store fails the fill once every store under way has ended; no page is
// read or stored after it. OwnerGoneError once `alive` expired. Answers how many records got
// tokens.
QCoro::Task<int> fillSearchTokenPages(SearchTokenFillRuns& runs, QString companyId, SearchTokenFillProgress& progress,
    int pageSize, std::function<QCoro::Task<SearchTokenFillRead>(QString afterId)> read, AsyncGuard::Ticket alive);

class SearchTokenFillRuns : public QObject {
    Q_OBJECT
public:
    explicit SearchTokenFillRuns(QObject* parent = nullptr);
    ~SearchTokenFillRuns() override;

    // Runs `fill` for the company unless a run of it completed; a call while one runs waits for
    // that run and answers 0. A failed fill is dropped (the next call tries again), except the
    // end of the fill's owner (OwnerGoneError), which is passed on. Answers what `fill` answered.
    QCoro::Task<int> run(QString companyId, std::function<QCoro::Task<int>()> fill);
    bool isDone(const QString& companyId) const { return m_done.contains(companyId); }
    // The run under way (an account's records are those of one company); none while nothing is
    // filled in.
    std::optional<SearchTokenFillProgress> progressUnderWay() const;
    // Called by the fill as it comes along.
    void showProgress(const QString& companyId, SearchTokenFillProgress progress);

    // The token rows of `rows` (a JSON array), made on these runs' worker threads in slices side
    // by side, each slice by `make` (which must read only what outlives these runs), in the rows'
    // order. The first failure of a slice is passed on once every slice has ended; OwnerGoneError
    // when these runs went meanwhile.
    QCoro::Task<Json> makeOnWorkers(Json rows, std::function<Json(const Json& slice)> make);

signals:
    // After every step a fill shows, and when a run ends.
    void progressChanged();
    // A run of the company completed, having stored the tokens of `stored` records.
    void completed(const QString& companyId, int stored);

private:
    struct Running;
    QSet<QString> m_done;
    QHash<QString, std::shared_ptr<Running>> m_running;
    QHash<QString, SearchTokenFillProgress> m_progress;
    // Last, so that the work on its threads ends before anything else of these runs goes.
    QThreadPool m_workers;
};

} // namespace quorvane

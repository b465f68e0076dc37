#pragma once

// Records written before their search kept tokens, or changed by a write that sent none, have no
// search tokens: their search reads them the slower way until their tokens are filled in, once
// per company while the application runs. These runs keep that once: a second ask while one runs
// waits for it, a completed company is not filled again, and a failed run is left for the next
// ask. They also keep how far the run under way has come, for the line that tells it.

#include "core/runtime/AsyncGuard.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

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

// One page of a fill-in: how many records it read (0: none left), how many of them got tokens,
// and the id of the last one read, which the next page starts after.
struct SearchTokenFillPage {
    int read = 0;
    int stored = 0;
    QString lastId;
};

class SearchTokenFillRuns;

// Fills in the records of one kind a page of `pageSize` at a time (`page` reads the page after an
// id, none the first), until a page comes back short, adding each page's records to `progress`
// (the records written without tokens meanwhile raise its total) and showing it on `runs`.
// OwnerGoneError once `alive` expired after a page. Answers how many records got tokens.
QCoro::Task<int> fillSearchTokenPages(SearchTokenFillRuns& runs, QString companyId, SearchTokenFillProgress& progress,
    int pageSize, std::function<QCoro::Task<SearchTokenFillPage>(QString afterId)> page, AsyncGuard::Ticket alive);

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
};

} // namespace quorvane

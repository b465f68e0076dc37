#pragma once

// Work orders written before the search kept tokens, or changed by a write that sent none, have
// no search tokens (the search reads their envelopes each time) and no tokens of the table's
// cells (the table's filters on those cells read the rows then). Their tokens are filled in once
// while the application runs, decrypted and computed here (the key never leaves the client), and
// stored only while each row still holds what was read.

#include "core/encryption/SearchTokenFill.h"
#include "core/runtime/ProviderContainer.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;
class TripsRepository;

// How far the fill-in under way has come: its pass (the search's tokens first, then the table
// cells'), and how many of the work orders the pass started with are done.
struct WorkOrderTokenFillProgress {
    enum class Pass { search, tableCells };
    Pass pass = Pass::search;
    qsizetype done = 0;
    qsizetype total = 0;
};
// The same of the runs' progress (their pass 0 is the search's).
WorkOrderTokenFillProgress workOrderTokenFillProgress(const SearchTokenFillProgress& progress);

class WorkOrderSearchTokenBackfill : public QObject {
    Q_OBJECT
public:
    WorkOrderSearchTokenBackfill(BackendClient& client, const FieldEncryption& encryption, TripsRepository& trips);
    ~WorkOrderSearchTokenBackfill();

    // Fills the tokens of the company's work orders that have none, in ranges of ids side by
    // side, a page at a time. A second call while one runs waits for the same run; once a run
    // completed the company is done for this run of the application. Failures are dropped (the
    // next call tries again). Answers how many work orders got tokens. Each pass logs how far it
    // came ("quorvane.workorders.tokens": done of total) after every page.
    QCoro::Task<int> run(QString companyId);
    // The same, for a caller that needs no count.
    QCoro::Task<void> runInBackground(QString companyId);
    bool isDone(const QString& companyId) const { return m_runs.isDone(companyId); }
    // The pass under way (an account's work orders are those of one company); none while nothing
    // is filled in.
    std::optional<WorkOrderTokenFillProgress> progressUnderWay() const;
    // The runs of the fill-in, whose progress the table's line tells.
    SearchTokenFillRuns& runs() { return m_runs; }

signals:
    // After every page of a pass, and when a run ends.
    void progressChanged();

private:
    struct Tally;
    QCoro::Task<int> fill(QString companyId);
    // `kind`: 0 the search's tokens, 1 those of the table's cells; `tally` counts the pass.
    QCoro::Task<int> fillRange(QString companyId, QString from, QString to, int kind, std::shared_ptr<Tally> tally);
    void showProgress(const QString& companyId, int kind, const Tally& tally);

    BackendClient& m_client;
    const FieldEncryption& m_encryption;
    TripsRepository& m_trips;
    SearchTokenFillRuns m_runs;
    // Last, so that the work on its threads ends before anything it reads goes.
    QObject m_lifetime;
    QThreadPool m_workers;
};

// Started beside the fill-in of the plate keys.
extern const Provider<WorkOrderSearchTokenBackfill> workOrderSearchTokenBackfillProvider;

} // namespace quorvane

#pragma once

#include "core/encryption/SearchTokenFill.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"

#include <QObject>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;
class FinanceNoteSource;
class InvoiceRepository;

// The fill-in of the tokens of the company's invoices and notes that have none (written before
// their search kept tokens, or changed by a write that sent none): until then the search reads
// each of them. Runs once per company while the application runs, the invoices first, then the
// notes of each source the backend can search, a page at a time; its progress counts every
// document of those kinds that had no tokens when it started.
class FinanceSearchTokenBackfill : public QObject {
    Q_OBJECT
public:
    FinanceSearchTokenBackfill(BackendClient& client, const FieldEncryption& fields, InvoiceRepository& invoices,
        std::shared_ptr<FinanceNoteSource> debitNotes, std::shared_ptr<FinanceNoteSource> creditNotes);
    ~FinanceSearchTokenBackfill() override;

    // Fills in the tokens of the documents of the company whose key is held; a call while one
    // runs waits for it. Failures are dropped (the next call tries again). Answers how many
    // documents got tokens.
    QCoro::Task<int> run();
    // The same, for a caller that needs no count.
    QCoro::Task<void> runInBackground();
    SearchTokenFillRuns& runs() { return m_runs; }

    // Documents read and given their tokens a page at a time.
    static constexpr int kPage = 500;

signals:
    // A run completed that gave documents tokens: a search answered before may find more now.
    void filled();

private:
    QCoro::Task<int> fill(QString companyId);

    BackendClient& m_client;
    const FieldEncryption& m_fields;
    InvoiceRepository& m_invoices;
    std::shared_ptr<FinanceNoteSource> m_debitNotes;
    std::shared_ptr<FinanceNoteSource> m_creditNotes;
    SearchTokenFillRuns m_runs;
    // Last: a fill still under way when this goes stops at its next step.
    QObject m_lifetime;
};

// What the line over the invoicing list says of a fill-in under way.
QString financeSearchTokenFillText(const SearchTokenFillProgress& progress, Language language);

// Started when the invoicing page opens.
extern const Provider<FinanceSearchTokenBackfill> financeSearchTokenBackfillProvider;

} // namespace quorvane

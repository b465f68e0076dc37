#pragma once

// The combined newest-first list of invoices, debit notes and credit notes, loaded page by page:
// one keyset pager per table merged into one order, the three kinds kept apart in the state, a
// first page that can reload as many rows as are shown, and the local updates after a save or a
// deletion.

#ifndef Q_MOC_RUN
#include "finance/api/FinanceDocumentPage.h"
#endif

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceRepository;

struct FinanceDocumentListState {
    QList<Invoice> invoices;
    QList<DebitNote> debitNotes;
    QList<CreditNote> creditNotes;
    bool isLoading = false;
    bool isLoadingMore = false;
    bool hasMore = true;
    std::optional<QString> error;
    std::optional<Instant> cursorCreatedAt;
    std::optional<QString> cursorId;

    qsizetype loadedCount() const { return invoices.size() + debitNotes.size() + creditNotes.size(); }
};

// Where the list's rows come from: the invoice pages (cached by the repository) and the note
// sources that exist.
struct FinanceListSources {
    std::function<QCoro::Task<FinanceDocumentPage>(int limit, std::optional<Instant>, std::optional<QString>)> invoicePage;
    std::function<void()> invalidateInvoices;
    FinanceNoteSource* debitNotes = nullptr;
    FinanceNoteSource* creditNotes = nullptr;

    static FinanceListSources of(InvoiceRepository& invoices, FinanceNoteSource* debitNotes, FinanceNoteSource* creditNotes);
};

// The newest-first order of invoice-shaped rows: a row with a creation time first, later first,
// then the greater id (a row without an id by its number).
bool financeRowComesFirst(const Invoice& a, const Invoice& b);

class FinanceDocumentListController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    explicit FinanceDocumentListController(FinanceListSources sources, QObject* parent = nullptr);
    ~FinanceDocumentListController() override;

    const FinanceDocumentListState& state() const { return m_state; }

    // Reloads from the newest row; with keepLoaded as many rows as are shown (at least 50).
    QCoro::Task<void> loadFirstPage(bool keepLoaded = false);
    // Appends the next 50 rows; nothing while a load runs or when nothing is left.
    QCoro::Task<void> loadNextPage();
    // Drops the sources' caches, then loads the first page.
    QCoro::Task<void> refresh(bool keepLoaded = false);

    // After a save: replaces the shown invoice of that id, or puts it in front.
    void upsertInvoice(const Invoice& invoice);
    // After a deletion: the invoice leaves the list and does not come back from a cached page
    // until the next first-page load.
    void removeInvoice(const QString& id);

signals:
    void stateChanged();

private:
    struct Pager;
    QCoro::Task<FinanceDocumentPage> fetch(int limit, bool first);
    void setState(FinanceDocumentListState state);

    FinanceListSources m_sources;
    FinanceDocumentListState m_state;
    std::uint64_t m_generation = 0;
    QSet<QString> m_removedIds;
    // The ids of the rows in the state, per kind: a page is appended without a look through the
    // rows already loaded.
    QSet<QString> m_shownInvoiceIds;
    QSet<QString> m_shownDebitNoteIds;
    QSet<QString> m_shownCreditNoteIds;
    std::shared_ptr<Pager> m_pager;
};

} // namespace quorvane

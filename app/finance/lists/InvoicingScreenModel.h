#pragma once

// The state behind the invoicing screen, without widgets: the combined list or a drill-down set,
// the rows it shows, the total the table reports, select-all across pages, the next rows of the
// list or of the backend's search, the automatic paging while a column filter is set, the full document set the filters need, Refresh, and
// the table/grid choice.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/PreferenceStore.h"
#include "core/runtime/TextPair.h"
#include "finance/api/FinanceDocumentListController.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/lists/FinanceDocumentRows.h"
#endif

#include "finance/lists/FinanceDocumentSelection.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <qcoro/qcorotask.h>

namespace quorvane {

// A fixed set handed in by a dashboard drill-down.
struct FinanceDrilldownDocuments {
    QList<std::variant<Invoice, DebitNote, CreditNote>> documents;
    FinanceDocumentListState asListState() const;
};

// Without a drill-down set: the rows when the trimmed search is not blank, else the invoice and
// note counts (each falling back to what is loaded while its count is not known); with one: the
// rows after the filters.
qsizetype invoicingTotalCount(bool drilldown, const QString& searchText, qsizetype rowCount,
    std::optional<qint64> invoiceCount, std::optional<qint64> noteCount, const FinanceDocumentListState& state);

// Where the screen's state reads the full document set, what Refresh drops besides the list, and
// when a frame has been drawn.
class InvoicingDocumentSource {
public:
    virtual ~InvoicingDocumentSource() = default;
    // The full set of documents (invoices and adapted notes); `dropAllDocuments` makes the next
    // call load anew.
    virtual QCoro::Task<QList<Invoice>> loadAllDocuments() = 0;
    virtual void dropAllDocuments() = 0;
    // What Refresh drops besides the list and the full set: the counts, the note search and the
    // finance views.
    virtual void invalidateSources() = 0;
    // Runs `callback` once the current frame has been drawn.
    virtual void afterFrame(std::function<void()> callback) = 0;
    // The backend search's next page of `text` from `from`, a page of each kind that has more.
    virtual QCoro::Task<FinanceSearchResult> searchNextPage(QString text, FinanceSearchCursors from) = 0;
    // Whether the backend narrows the documents by the column filters (filterPage).
    virtual bool filtersOnServer() const { return false; }
    // The page of each kind the filters (backendColumnFilters' form) can keep, from `from`.
    virtual QCoro::Task<FinanceSearchResult> filterPage(Json filters, FinanceSearchCursors from);
    // What reads the values a column filter offers over every document, when the backend lists
    // them for the column; none: the filter lists the values of the rows it has.
    virtual std::function<QCoro::Task<FinanceColumnValues>()> columnValuesLoader(const QString& columnId)
    {
        (void)columnId;
        return {};
    }
};

class InvoicingScreenModel : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // The combined list; none with a drill-down set.
        FinanceDocumentListController* list = nullptr;
        std::optional<FinanceDrilldownDocuments> drilldown;
        FinanceDocumentSelection* selection = nullptr;
        QList<InvoiceTableColumn> columns;
        // None: no full set, no preload and no automatic paging (a drill-down set, or a list
        // paged by hand).
        InvoicingDocumentSource* source = nullptr;
        Language language = Language::english;
    };

    explicit InvoicingScreenModel(Dependencies dependencies, QObject* parent = nullptr);
    ~InvoicingScreenModel() override;

    bool hasDrilldown() const { return m_deps.drilldown.has_value(); }
    FinanceDocumentListState listState() const;

    void setSearchText(const QString& text);
    void setFilters(const ColumnFilters& filters);
    void setSearchResults(QList<Invoice> invoices, QList<DebitNote> debitNotes, QList<CreditNote> creditNotes);
    // The backend's search of `text` over every document, its first page of each kind: while the
    // search text is that text, more rows are the search's next pages (loadMoreRows), not the list's.
    void setServerSearchResults(const QString& text, FinanceSearchResult result);
    // A backend-answered search is what the rows show.
    bool showsServerSearch() const;
    // The backend's pages of what the column filters keep are what the rows show (no search text,
    // a source that filters on the server); more rows are the filter's next pages, not the list's.
    bool showsServerFilter() const;
    // Whether more rows can come and are not on their way: the search's next page while it answers,
    // else the list's next page.
    bool hasMoreRows() const;
    bool loadingMoreRows() const;
    // The next rows the user asked for (a scroll near the end): the backend search's next page
    // while it answers the shown search, else the list's next page. Nothing while one loads.
    QCoro::Task<void> loadMoreRows();
    void setCounts(std::optional<qint64> invoiceCount, std::optional<qint64> noteCount);
    // The newest debit and credit notes as their live lists hold them now (the compact list shows
    // these besides the notes of the paged list and of the search).
    void setLiveNotes(QList<DebitNote> debitNotes, QList<CreditNote> creditNotes);
    const QString& searchText() const { return m_searchText; }
    const ColumnFilters& filters() const { return m_filters; }

    FinanceRows rows() const;
    // The compact list's rows: the paged list's invoices, then the debit and credit notes of the
    // live lists, the paged list and the search (a drill-down set's own), searched and merged with
    // the invoice search results; no column filter of the wide table applies. `known` holds every row before the search.
    FinanceRows compactRows() const;
    qsizetype totalCount() const;
    // Shown when the list holds nothing and the first page failed or is loading.
    bool showsLoading() const;
    std::optional<QString> blockingError() const;
    // No drill-down set and nothing at all in the list.
    bool showsEmptyState() const;

    // The full set, once requested: loading, loaded or failed; none before.
    const std::optional<AsyncValue<QList<Invoice>>>& allDocuments() const { return m_allDocuments; }
    bool allDocumentsComplete() const;
    // What a column filter lists its values from: the full set once loaded, else every loaded row
    // whatever the column filters (a filter never narrows the values it is chosen from).
    QList<Invoice> filterSourceRows() const;
    // Starts the full set's load unless one is pending or done; a failed one is dropped first.
    void requestAllFinanceDocuments();
    // The reader of the column's filter values over every document; none without a source or
    // where the backend does not list them.
    std::function<QCoro::Task<FinanceColumnValues>()> columnValuesLoader(const QString& columnId) const;
    // One preload after the frame while none is pending or done, however often this is called.
    void scheduleInvoiceFilterPreload();
    bool preloadScheduled() const { return m_preloadScheduled; }

    // What a build does after drawing: the preload when filters are set, the automatic paging when
    // a search or a filter is set.
    void afterBuild();
    bool autoLoadingPages() const { return m_autoLoading; }

    // Selects `shownRows` and the matching note rows, then loads page after page, recomputing the
    // selection, until nothing is left or the user changes the selection. Reports a page error
    // as "Error loading invoices: <error>".
    QCoro::Task<void> selectAllMatchingDocuments(QList<Invoice> shownRows);
    QCoro::Task<void> refresh();

signals:
    void changed();
    void message(const QString& text);

private:
    QCoro::Task<void> runAutoPaging();
    bool wantsServerFilter() const;
    // The filter's first page (the answer for the filters now set) or its next one.
    QCoro::Task<void> loadFilterPage(bool first);
    bool wantsAllPages() const;
    FinanceRowSources loadedSources() const;
    QSet<QString> matchingIds(const QList<Invoice>& extra) const;

    Dependencies m_deps;
    QString m_searchText;
    ColumnFilters m_filters;
    QList<Invoice> m_invoiceSearchResults;
    QList<DebitNote> m_debitSearchResults;
    QList<DebitNote> m_liveDebitNotes;
    QList<CreditNote> m_liveCreditNotes;
    QList<CreditNote> m_creditSearchResults;
    std::optional<QString> m_serverSearchedText;
    FinanceSearchCursors m_serverSearchNext;
    bool m_searchLoadingMore = false;
    // The filters the backend's filter pages answer, the rows they sent, where they go on.
    std::optional<ColumnFilters> m_serverFiltered;
    QList<Invoice> m_invoiceFilterResults;
    QList<DebitNote> m_debitFilterResults;
    QList<CreditNote> m_creditFilterResults;
    FinanceSearchCursors m_serverFilterNext;
    bool m_filterLoading = false;
    std::optional<qint64> m_invoiceCount;
    std::optional<qint64> m_noteCount;
    std::optional<AsyncValue<QList<Invoice>>> m_allDocuments;
    std::uint64_t m_allDocumentsGeneration = 0;
    bool m_preloadScheduled = false;
    bool m_autoLoading = false;
    bool m_autoScheduled = false;
    AsyncGuard m_guard;
};

} // namespace quorvane

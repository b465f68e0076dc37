/*
 * Works out what the invoicing screen shows and which documents to read next. Documents come from
 * a fixed drilldown set or the paged list, joined by search results and by pages the server
 * filtered; the row builders turn them into rows, and `changed` announces that they should be read
 * again. afterBuild then starts what is still needed: the server's first filter page or, for
 * filters it does not answer, the preload and the automatic paging. Tasks hold a ticket from
 * m_guard and test it after a wait before they touch the model again, so new awaiting code must do
 * the same.
 */
#include "finance/lists/InvoicingScreenModel.h"

#include "core/runtime/BackgroundTask.h"
#include "finance/lists/FinanceDocumentSelection.h"

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// An exception_ptr can be looked into only by rethrowing it. typeid on the caught reference gives
// the type actually thrown, and the log gets that type without the error's message. The name's
// form depends on the compiler.
QString errorTypeName(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLatin1(typeid(e).name());
    } catch (...) {
        return u"unknown"_s;
    }
}

} // namespace

// Presents the drilldown's mixed documents as a list that is completely loaded, so the callers of
// listState() can treat both alike. Each kind keeps its documents in their given order.
FinanceDocumentListState FinanceDrilldownDocuments::asListState() const
{
    FinanceDocumentListState state;
    for (const auto& document : documents) {
        if (const auto* invoice = std::get_if<Invoice>(&document))
            state.invoices.append(*invoice);
        else if (const auto* debit = std::get_if<DebitNote>(&document))
            state.debitNotes.append(*debit);
        else
            state.creditNotes.append(std::get<CreditNote>(document));
    }
    state.isLoading = false;
    state.isLoadingMore = false;
    state.hasMore = false;
    return state;
}

// A drilldown or a search counts the rows at hand, since the stored counts know nothing of either.
qsizetype invoicingTotalCount(bool drilldown, const QString& searchText, qsizetype rowCount,
    std::optional<qint64> invoiceCount, std::optional<qint64> noteCount, const FinanceDocumentListState& state)
{
    if (drilldown || !searchText.trimmed().isEmpty())
        return rowCount;
    // Each count falls back on its own: with invoiceCount 120, no noteCount, and 3 debit and 2
    // credit notes loaded, the result is 120 + 5 = 125.
    const qint64 invoices = invoiceCount.value_or(state.invoices.size());
    const qint64 notes = noteCount.value_or(state.debitNotes.size() + state.creditNotes.size());
    return qsizetype(invoices + notes);
}

// The answer of a source that does not filter on its server: no documents, and cursors that lead
// to no further page.
QCoro::Task<FinanceSearchResult> InvoicingDocumentSource::filterPage(Json filters, FinanceSearchCursors from)
{
    (void)filters;
    (void)from;
    FinanceSearchResult none;
    none.next = {{false, {}, {}}, {false, {}, {}}, {false, {}, {}}};
    co_return none;
}

// The list's changes are passed on as the model's own. The list may be null, and the methods below
// test for that.
InvoicingScreenModel::InvoicingScreenModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    if (m_deps.list)
        connect(m_deps.list, &FinanceDocumentListController::stateChanged, this, &InvoicingScreenModel::changed);
}

InvoicingScreenModel::~InvoicingScreenModel() = default;

// The drilldown wins over the list; with neither, the state is a default one.
FinanceDocumentListState InvoicingScreenModel::listState() const
{
    if (m_deps.drilldown)
        return m_deps.drilldown->asListState();
    return m_deps.list ? m_deps.list->state() : FinanceDocumentListState{};
}

void InvoicingScreenModel::setSearchText(const QString& text)
{
    // Setting the same text again emits nothing and so causes no rebuild.
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit changed();
}

void InvoicingScreenModel::setFilters(const ColumnFilters& filters)
{
    if (filters == m_filters)
        return;
    m_filters = filters;
    emit changed();
}

// Results set this way have no further pages on the server: with the searched text reset,
// showsServerSearch() turns false and loadMoreRows() no longer follows the search cursors.
void InvoicingScreenModel::setSearchResults(QList<Invoice> invoices, QList<DebitNote> debitNotes, QList<CreditNote> creditNotes)
{
    m_serverSearchedText.reset();
    m_invoiceSearchResults = std::move(invoices);
    m_debitSearchResults = std::move(debitNotes);
    m_creditSearchResults = std::move(creditNotes);
    emit changed();
}

void InvoicingScreenModel::setServerSearchResults(const QString& text, FinanceSearchResult result)
{
    const FinanceSearchCursors next = result.next;
    setSearchResults(std::move(result.invoices), std::move(result.debitNotes), std::move(result.creditNotes));
    // Must come after setSearchResults, which resets it. That call has already emitted `changed`
    // while no server search was showing, so a second signal is needed for the text and the
    // cursors to count.
    m_serverSearchedText = text.trimmed();
    m_serverSearchNext = next;
    emit changed();
}

// Holds while the results belong to the text now typed. Both sides are trimmed, so a trailing
// space does not turn the search off; an empty searched text does not count as a search.
bool InvoicingScreenModel::showsServerSearch() const
{
    return !hasDrilldown() && m_serverSearchedText && !m_serverSearchedText->isEmpty()
        && *m_serverSearchedText == m_searchText.trimmed();
}

// A search text takes the filters away from the server; rows() then hands them to the row builder
// together with the search results.
bool InvoicingScreenModel::wantsServerFilter() const
{
    return !hasDrilldown() && m_deps.source && m_deps.source->filtersOnServer() && !m_filters.isEmpty()
        && m_searchText.trimmed().isEmpty();
}

// m_serverFiltered keeps the filters last answered, or last failed, so results for an earlier
// choice are not taken for the current one.
bool InvoicingScreenModel::showsServerFilter() const
{
    return wantsServerFilter() && m_serverFiltered && *m_serverFiltered == m_filters;
}

// The cases run in order of precedence: drilldown, search, server filter, list. While the first
// filter page is outstanding the answer is false, so the list's own pages are not offered in its
// place.
bool InvoicingScreenModel::hasMoreRows() const
{
    if (hasDrilldown())
        return false;
    if (showsServerSearch())
        return m_serverSearchNext.anyMore();
    if (wantsServerFilter())
        return showsServerFilter() && m_serverFilterNext.anyMore();
    return listState().hasMore;
}

bool InvoicingScreenModel::loadingMoreRows() const
{
    if (showsServerSearch())
        return m_searchLoadingMore;
    if (wantsServerFilter())
        return m_filterLoading;
    return listState().isLoadingMore;
}

// With `first` the page starts from empty cursors and replaces the earlier results; otherwise it
// continues from the stored cursors and is appended. m_filterLoading admits one page at a time.
QCoro::Task<void> InvoicingScreenModel::loadFilterPage(bool first)
{
    if (m_filterLoading || !m_deps.source || !wantsServerFilter())
        co_return;
    const auto ticket = m_guard.ticket();
    // Kept in a local because m_filters can change during the wait; comparing the two afterwards
    // tells whether the answer is still wanted.
    const ColumnFilters filters = m_filters;
    const FinanceSearchCursors from = first ? FinanceSearchCursors{} : m_serverFilterNext;
    m_filterLoading = true;
    emit changed();
    std::optional<FinanceSearchResult> page;
    std::optional<QString> failure;
    try {
        page = co_await m_deps.source->filterPage(backendColumnFilters(filters), from);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Tested before any member is touched, as the model may have been destroyed during the wait.
    if (!ticket)
        co_return;
    m_filterLoading = false;
    // An answer for filters no longer set is dropped.
    if (page && wantsServerFilter() && m_filters == filters) {
        if (first) {
            m_invoiceFilterResults.clear();
            m_debitFilterResults.clear();
            m_creditFilterResults.clear();
        }
        m_invoiceFilterResults.append(page->invoices);
        m_debitFilterResults.append(page->debitNotes);
        m_creditFilterResults.append(page->creditNotes);
        m_serverFiltered = filters;
        m_serverFilterNext = page->next;
    }
    if (failure) {
        // Asked again at the next build only once the filters change or the list is refreshed.
        m_serverFiltered = filters;
        // With no cursor leading on, hasMoreRows() turns false and loadMoreRows() does not repeat
        // the failed page.
        m_serverFilterNext = {{false, {}, {}}, {false, {}, {}}, {false, {}, {}}};
        emit message(TextPair{"Error loading invoices", "Грешка при зареждане на фактурите"}.pick(m_deps.language) + u": "_s
            + *failure);
    }
    // Needed after a dropped answer too: m_filterLoading is free again, and the next afterBuild()
    // can ask for the filters now set.
    emit changed();
}

QCoro::Task<void> InvoicingScreenModel::loadMoreRows()
{
    if (hasDrilldown())
        co_return;
    if (!showsServerSearch() && wantsServerFilter()) {
        // The first page belongs to afterBuild(); here only a following one is read.
        if (showsServerFilter() && m_serverFilterNext.anyMore())
            co_await loadFilterPage(false);
        co_return;
    }
    if (!showsServerSearch()) {
        if (m_deps.list)
            co_await m_deps.list->loadNextPage();
        co_return;
    }
    if (m_searchLoadingMore || !m_serverSearchNext.anyMore() || !m_deps.source)
        co_return;
    const auto ticket = m_guard.ticket();
    // A copy, because m_serverSearchedText can be reset or replaced while the page is awaited.
    const QString text = *m_serverSearchedText;
    m_searchLoadingMore = true;
    emit changed();
    std::optional<FinanceSearchResult> page;
    std::optional<QString> failure;
    try {
        page = co_await m_deps.source->searchNextPage(text, m_serverSearchNext);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!ticket)
        co_return;
    m_searchLoadingMore = false;
    // An answer for a search no longer shown (typed anew, refreshed) is dropped.
    if (page && showsServerSearch() && *m_serverSearchedText == text) {
        m_invoiceSearchResults.append(page->invoices);
        m_debitSearchResults.append(page->debitNotes);
        m_creditSearchResults.append(page->creditNotes);
        m_serverSearchNext = page->next;
    }
    // The cursors are left as they were, so asking again retries the same page, unlike after a
    // failed filter page.
    if (failure)
        emit message(TextPair{"Error loading invoices", "Грешка при зареждане на фактурите"}.pick(m_deps.language) + u": "_s
            + *failure);
    emit changed();
}

void InvoicingScreenModel::setCounts(std::optional<qint64> invoiceCount, std::optional<qint64> noteCount)
{
    m_invoiceCount = invoiceCount;
    m_noteCount = noteCount;
    emit changed();
}

FinanceRowSources InvoicingScreenModel::loadedSources() const
{
    const FinanceDocumentListState state = listState();
    FinanceRowSources sources;
    sources.invoices = state.invoices;
    sources.debitNotes = state.debitNotes;
    sources.creditNotes = state.creditNotes;
    sources.drilldown = hasDrilldown();
    return sources;
}

FinanceRows InvoicingScreenModel::rows() const
{
    FinanceRowSources sources = loadedSources();
    if (!sources.drilldown) {
        sources.invoiceSearchResults = m_invoiceSearchResults;
        sources.debitNoteSearchResults = m_debitSearchResults;
        sources.creditNoteSearchResults = m_creditSearchResults;
    }
    // The filtered pages travel as search results, so they join the list's rows by the same path.
    // This cannot happen in a drilldown, for which wantsServerFilter() is false.
    if (showsServerFilter()) {
        sources.invoiceSearchResults += m_invoiceFilterResults;
        sources.debitNoteSearchResults += m_debitFilterResults;
        sources.creditNoteSearchResults += m_creditFilterResults;
    }
    sources.searchText = m_searchText;
    sources.filters = m_filters;
    return buildWideFinanceRows(sources, m_deps.columns);
}

void InvoicingScreenModel::setLiveNotes(QList<DebitNote> debitNotes, QList<CreditNote> creditNotes)
{
    m_liveDebitNotes = std::move(debitNotes);
    m_liveCreditNotes = std::move(creditNotes);
    emit changed();
}

// Notes are gathered from the live ones, the loaded ones and the search results; a drilldown uses
// its own documents alone. Column filters play no part here, only the search text.
FinanceRows InvoicingScreenModel::compactRows() const
{
    const FinanceRowSources sources = loadedSources();
    FinanceRows rows;
    rows.debitNotes = debitNoteMap(sources.drilldown ? sources.debitNotes : m_liveDebitNotes + sources.debitNotes + m_debitSearchResults);
    rows.creditNotes = creditNoteMap(sources.drilldown ? sources.creditNotes : m_liveCreditNotes + sources.creditNotes + m_creditSearchResults);
    rows.shown = buildCompactFinanceRows(sources.invoices, rows.debitNotes, rows.creditNotes,
        sources.drilldown ? QList<Invoice>() : m_invoiceSearchResults, m_searchText);
    rows.invoiceCount = std::count_if(rows.shown.cbegin(), rows.shown.cend(), [](const Invoice& row) { return !isNoteRow(row); });
    // Rows without an id cannot be looked up and are left out. For an id met twice the later list
    // wins, as insert replaces the earlier row.
    for (const QList<Invoice>& list : {sources.invoices, debitNoteRows(rows.debitNotes), creditNoteRows(rows.creditNotes)})
        for (const Invoice& row : list)
            if (row.id)
                rows.known.insert(*row.id, row);
    return rows;
}

qsizetype InvoicingScreenModel::totalCount() const
{
    const FinanceDocumentListState state = listState();
    const qsizetype shown = rows().shown.size();
    if (hasDrilldown())
        return shown;
    return invoicingTotalCount(false, m_searchText, shown, m_invoiceCount, m_noteCount, state);
}

// A reload with documents already present does not count as loading here. With nothing loaded,
// this, blockingError() and showsEmptyState() exclude one another, as they split on isLoading and
// then on error.
bool InvoicingScreenModel::showsLoading() const
{
    const FinanceDocumentListState state = listState();
    return state.isLoading && state.loadedCount() == 0;
}

std::optional<QString> InvoicingScreenModel::blockingError() const
{
    const FinanceDocumentListState state = listState();
    if (state.isLoading || state.loadedCount() != 0 || !state.error)
        return std::nullopt;
    return state.error;
}

bool InvoicingScreenModel::showsEmptyState() const
{
    if (hasDrilldown())
        return false;
    const FinanceDocumentListState state = listState();
    return !state.isLoading && !state.error && state.loadedCount() == 0;
}

bool InvoicingScreenModel::allDocumentsComplete() const
{
    return hasDrilldown() || (m_allDocuments && m_allDocuments->hasValue());
}

// Until the full set is read, the loaded documents stand in for it. loadedSources() carries
// neither search text nor filters, so values that the current filters hide are still among these
// rows.
QList<Invoice> InvoicingScreenModel::filterSourceRows() const
{
    if (m_allDocuments && m_allDocuments->hasValue())
        return m_allDocuments->value();
    return buildWideFinanceRows(loadedSources(), m_deps.columns).shown;
}

// Without a source, or in a drilldown, the function returned is empty. The caller must test it
// first, as calling an empty std::function throws.
std::function<QCoro::Task<FinanceColumnValues>()> InvoicingScreenModel::columnValuesLoader(const QString& columnId) const
{
    if (!m_deps.source || m_deps.drilldown)
        return {};
    return m_deps.source->columnValuesLoader(columnId);
}

// A set that is loading or loaded is kept, while a failed one is dropped and read again, so
// calling this once more is the retry.
void InvoicingScreenModel::requestAllFinanceDocuments()
{
    if (hasDrilldown() || !m_deps.source)
        return;
    if (m_allDocuments && m_allDocuments->hasError()) {
        m_deps.source->dropAllDocuments();
        m_allDocuments.reset();
    }
    if (m_allDocuments)
        return;
    m_allDocuments = AsyncValue<QList<Invoice>>::loading();
    // refresh() raises the generation as well: a read started as 1 finds 2 when it returns, and
    // its answer is dropped although the model is still alive and the ticket holds.
    const std::uint64_t generation = ++m_allDocumentsGeneration;
    emit changed();
    const auto ticket = m_guard.ticket();
    startOwnedTask(ticket, u"invoiceFilterPreload"_s, [this, ticket, generation]() -> QCoro::Task<void> {
        std::optional<QList<Invoice>> documents;
        std::exception_ptr failure;
        try {
            documents = co_await m_deps.source->loadAllDocuments();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!ticket || generation != m_allDocumentsGeneration)
            co_return;
        if (failure) {
            qDebug().noquote() << "Invoice filter preload failed: " << errorTypeName(failure);
            m_allDocuments = AsyncValue<QList<Invoice>>::failure(failure);
        } else {
            m_allDocuments = AsyncValue<QList<Invoice>>::data(std::move(*documents));
        }
        emit changed();
    });
}

// Waits for the end of the frame. The flag keeps repeated builds from queueing more callbacks, and
// m_allDocuments is looked at again inside, since a direct request may have started the read in
// the meantime.
void InvoicingScreenModel::scheduleInvoiceFilterPreload()
{
    if (hasDrilldown() || m_allDocuments || m_preloadScheduled || !m_deps.source)
        return;
    m_preloadScheduled = true;
    const auto ticket = m_guard.ticket();
    m_deps.source->afterFrame([this, ticket] {
        if (!ticket)
            return;
        m_preloadScheduled = false;
        if (!m_allDocuments)
            requestAllFinanceDocuments();
    });
}

bool InvoicingScreenModel::wantsAllPages() const
{
    // A search reads its further rows as the user asks for them (the backend search's next page, or
    // the list's where the backend cannot search), and so do filters the backend answers: only
    // other column filters read the list through.
    return !m_filters.isEmpty() && !wantsServerFilter();
}

// Can run after every build without piling up work: each branch first tests whether its task is
// already running, scheduled or done. This matters because the tasks emit `changed`, which can
// bring the next build.
void InvoicingScreenModel::afterBuild()
{
    if (hasDrilldown())
        return;
    if (wantsServerFilter()) {
        // The backend's first page for filters set anew; the full set is read only when a
        // filter's popup lists values from the rows.
        if (!m_filterLoading && (!m_serverFiltered || *m_serverFiltered != m_filters)) {
            // Reached for filters other than those last answered, and after refresh(), which
            // resets m_serverFiltered.
            const auto ticket = m_guard.ticket();
            startOwnedTask(ticket, u"invoiceFilterPage"_s, [this] { return loadFilterPage(true); });
        }
        return;
    }
    if (!m_filters.isEmpty())
        scheduleInvoiceFilterPreload();
    const FinanceDocumentListState state = listState();
    // A list in error is not paged further, or each build would ask for the failing page again.
    if (!wantsAllPages() || m_autoLoading || m_autoScheduled || !state.hasMore || state.isLoading || state.isLoadingMore
        || state.error || !m_deps.source)
        return;
    m_autoScheduled = true;
    const auto ticket = m_guard.ticket();
    m_deps.source->afterFrame([this, ticket] {
        if (!ticket)
            return;
        m_autoScheduled = false;
        // Select-all pages through the same list and may have begun since the callback was queued,
        // so it is looked at again here.
        if (m_autoLoading || (m_deps.selection && m_deps.selection->selectAllInProgress()))
            return;
        startOwnedTask(ticket, u"invoiceAutoPaging"_s, [this] { return runAutoPaging(); });
    });
}

QCoro::Task<void> InvoicingScreenModel::runAutoPaging()
{
    const auto ticket = m_guard.ticket();
    m_autoLoading = true;
    // Clears the flag on every way out, an exception included; left set, it would block automatic
    // paging for good. The ticket is tested because the model may be gone by then.
    struct Reset {
        InvoicingScreenModel* model;
        AsyncGuard::Ticket ticket;
        ~Reset()
        {
            if (ticket)
                model->m_autoLoading = false;
        }
    } reset{this, ticket};
    while (ticket) {
        if (m_deps.selection && m_deps.selection->selectAllInProgress())
            break;
        // Read anew before each page, so clearing the filters, or a change that hands them to the
        // server, ends the run after the page under way.
        if (!wantsAllPages())
            break;
        const FinanceDocumentListState state = m_deps.list->state();
        if (!state.hasMore || state.isLoading || state.isLoadingMore)
            break;
        co_await m_deps.list->loadNextPage();
        // The order matters: m_deps belongs to the model and may be read only while the ticket
        // holds.
        if (!ticket || m_deps.list->state().error)
            break;
    }
}

// Rows without an id cannot be selected, and the set drops ids found in both lists. The loop goes
// through pointers to avoid copying the lists, so `current` must stay a named local.
QSet<QString> InvoicingScreenModel::matchingIds(const QList<Invoice>& extra) const
{
    QSet<QString> ids;
    const FinanceRows current = rows();
    for (const QList<Invoice>* list : std::initializer_list<const QList<Invoice>*>{&extra, &current.shown})
        for (const Invoice& row : *list)
            if (row.id && !row.id->isEmpty())
                ids.insert(*row.id);
    return ids;
}

// The in-progress flag is both the lock against a second run and the switch that stops this one:
// refresh() clears it, and the loop sees that before or after a page and ends.
QCoro::Task<void> InvoicingScreenModel::selectAllMatchingDocuments(QList<Invoice> shownRows)
{
    FinanceDocumentSelection* selection = m_deps.selection;
    if (!selection || selection->selectAllInProgress())
        co_return;
    const auto ticket = m_guard.ticket();
    // The model and the selection can go away independently during a wait, so each is watched on
    // its own: the model by the ticket, the selection by this pointer.
    QPointer<FinanceDocumentSelection> selectionAlive(selection);
    selection->setSelectAllInProgress(true);
    selection->replaceFromSelectAll(matchingIds(shownRows));
    std::optional<QString> failure;
    if (!hasDrilldown() && m_deps.list) {
        while (ticket && selectionAlive) {
            if (!m_deps.list->state().hasMore || !selection->selectAllInProgress())
                break;
            try {
                co_await m_deps.list->loadNextPage();
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            if (!ticket || !selectionAlive || !selection->selectAllInProgress())
                break;
            // A page can fail in two ways, by throwing or by leaving an error in the list's state;
            // both end the loop and are reported once below.
            if (!failure && m_deps.list->state().error)
                failure = m_deps.list->state().error;
            if (failure)
                break;
            // rows() is built again here, so the documents of the new page are taken under the
            // search and filters set at this moment.
            selection->replaceFromSelectAll(matchingIds({}));
        }
    }
    if (failure && ticket)
        emit message(TextPair{"Error loading invoices", "Грешка при зареждане на фактурите"}.pick(m_deps.language) + u": "_s
            + *failure);
    // Done even when the model is gone: with the flag left set, each later select-all on this
    // selection would return at its first test.
    if (selectionAlive)
        selection->setSelectAllInProgress(false);
}

// Everything dropped here goes before the wait. Raising the generation keeps a full read under way
// from bringing back old documents, and resetting m_serverFiltered makes the next afterBuild() ask
// for the first filter page again.
QCoro::Task<void> InvoicingScreenModel::refresh()
{
    const auto ticket = m_guard.ticket();
    if (m_deps.selection)
        m_deps.selection->setSelectAllInProgress(false);
    ++m_allDocumentsGeneration;
    m_allDocuments.reset();
    m_serverFiltered.reset();
    if (m_deps.source)
        m_deps.source->dropAllDocuments();
    emit changed();
    if (m_deps.list)
        co_await m_deps.list->refresh(false);
    if (!ticket)
        co_return;
    // Comes after the list's own refresh has finished, and only if the model still exists.
    if (m_deps.source)
        m_deps.source->invalidateSources();
}

} // namespace quorvane

/*
 * Keeps the finance list's state and loads it page by page, publishing each change through
 * setState. Without a note source, pages come straight from the invoice source and the cursor
 * lives in the state; with one, a Pager merges invoices, debit notes and credit notes into one
 * order and keeps a cursor per source. loadFirstPage starts a new generation, loadNextPage
 * continues the current one, and a result whose generation has passed is dropped. Sets of shown
 * and removed invoice ids keep pages that arrive later consistent with upserts and removals made
 * in between.
 */
#include "finance/api/FinanceDocumentListController.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/OwnerGone.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/InvoiceRepository.h"

#include <QPointer>

#include <vector>

namespace quorvane {

namespace {

// An invoice without an id is ordered by its number, so the tie-break in financeRowComesFirst has
// a text to compare for it too.
QString orderingId(const Invoice& row)
{
    return row.id ? *row.id : row.invoiceNumber;
}

// Appends the record unless a record of its id is shown already (`shown` holds their ids).
template <typename Record>
void appendNew(QList<Record>& list, QSet<QString>& shown, const Record& record)
{
    // A record without an id cannot be recognised again, so it is appended without a duplicate
    // check.
    if (record.id) {
        if (shown.contains(*record.id))
            return;
        shown.insert(*record.id);
    }
    list.append(record);
}

template <typename Record>
QSet<QString> idsOf(const QList<Record>& list)
{
    QSet<QString> ids;
    ids.reserve(list.size());
    for (const Record& record : list)
        if (record.id)
            ids.insert(*record.id);
    return ids;
}

} // namespace

// Dated rows come before undated ones, newer before older, and equal times fall back to the
// greater id text: at the same microsecond "b2" precedes "a9". Two rows with equal keys give false
// both ways, as a strict ordering needs.
bool financeRowComesFirst(const Invoice& a, const Invoice& b)
{
    if (a.createdAt.has_value() != b.createdAt.has_value())
        return a.createdAt.has_value();
    if (a.createdAt && a.createdAt->microsSinceEpoch() != b.createdAt->microsSinceEpoch())
        return a.createdAt->microsSinceEpoch() > b.createdAt->microsSinceEpoch();
    return orderingId(a) > orderingId(b);
}

// The lambdas hold the repository by reference and the note sources stay plain pointers, so all of
// them must outlive the sources built here. A null note source means that kind is not listed.
FinanceListSources FinanceListSources::of(InvoiceRepository& invoices, FinanceNoteSource* debitNotes,
    FinanceNoteSource* creditNotes)
{
    FinanceListSources sources;
    sources.invoicePage = [&invoices](int limit, std::optional<Instant> at, std::optional<QString> id) {
        return invoices.fetchInvoicePage(limit, at, id);
    };
    sources.invalidateInvoices = [&invoices] { invoices.invalidateCache(); };
    sources.debitNotes = debitNotes;
    sources.creditNotes = creditNotes;
    return sources;
}

// One source per kind (invoices, then debit notes, then credit notes), each with its own buffer
// and cursor.
struct FinanceDocumentListController::Pager {
    struct Source {
        std::function<QCoro::Task<FinanceDocumentPage>(int, std::optional<Instant>, std::optional<QString>)> fetch;
        QList<FinanceDocument> buffer;
        std::optional<Instant> cursorCreatedAt;
        std::optional<QString> cursorId;
        bool hasMore = true;
    };
    // next() replaces this vector as a whole at its end, so buffers and cursors change together or
    // not at all.
    std::vector<Source> sources;
    // Valid while the list lives: its sources (the account's repositories) end no later than it.
    AsyncGuard::Ticket owner;

    // The next `n` records in the merged order. Works on copies: a failure leaves the pager as it was.
    QCoro::Task<FinanceDocumentPage> next(int n)
    {
        std::vector<Source> work = sources;
        FinanceDocumentPage page;
        while (page.items.size() < n) {
            std::vector<Source*> filled;
            std::vector<QCoro::Task<FinanceDocumentPage>> fills;
            // Each source that still has records needs one in its buffer before a choice is made,
            // or a newer one could be missed. With invoices of days 10 and 8 and a debit note of
            // day 9, 10 and 9 go out; the debit notes are then asked again before 8 may follow.
            for (Source& source : work) {
                if (source.buffer.isEmpty() && source.hasMore) {
                    filled.push_back(&source);
                    fills.push_back(source.fetch(kPageSize, source.cursorCreatedAt, source.cursorId));
                }
            }
            // Every fill ends before a failure is passed on.
            QCoro::Task<std::vector<FinanceDocumentPage>> awaiting = awaitEvery(std::move(fills));
            const std::vector<FinanceDocumentPage> pages = co_await std::move(awaiting);
            // The list (and its account) ended meanwhile: no further page is asked of its sources.
            if (!owner)
                throw OwnerGoneError();
            // `filled` and `pages` run in parallel, as fills were pushed in the same order. The
            // pointers into `work` stay valid because that vector is not resized after the copy.
            for (std::size_t i = 0; i < filled.size(); ++i) {
                Source* source = filled[i];
                const FinanceDocumentPage& fetched = pages[i];
                // A page that promises more must bring records and a complete cursor that differs
                // from the last one. Otherwise the same records could be handed out twice, or
                // another source's record could go out ahead of ones this source still holds.
                if (fetched.hasMore
                    && (fetched.items.isEmpty() || !fetched.nextCreatedAt || !fetched.nextId
                        || (fetched.nextCreatedAt == source->cursorCreatedAt && fetched.nextId == source->cursorId)))
                    throw StateError(u"Finance document pagination did not advance."_qs);
                source->buffer = fetched.items;
                source->cursorCreatedAt = fetched.nextCreatedAt;
                source->cursorId = fetched.nextId;
                source->hasMore = fetched.hasMore;
            }
            Source* best = nullptr;
            Invoice bestRow;
            for (Source& source : work) {
                if (source.buffer.isEmpty())
                    continue;
                Invoice row = financeDocumentRow(source.buffer.first());
                // The comparison is strict, so on a full tie the earlier source wins: an invoice
                // goes before a debit note, and that before a credit note.
                if (!best || financeRowComesFirst(row, bestRow)) {
                    best = &source;
                    bestRow = std::move(row);
                }
            }
            // The fill step has just run, so no filled buffer here means that no source has a
            // record to give; the page may then be shorter than `n`.
            if (!best)
                break;
            page.items.append(best->buffer.takeFirst());
        }
        // A removal made during the awaits changed the old `sources`, not `work`, so a removed
        // invoice can come back into a buffer here. The controller's m_removedIds keeps it off the
        // list when it is handed out.
        sources = std::move(work);
        page.hasMore = false;
        // Records left in a buffer count as more even if their source is exhausted. The page's own
        // cursor stays empty, since the position is kept in the sources.
        for (const Source& source : sources)
            page.hasMore = page.hasMore || !source.buffer.isEmpty() || source.hasMore;
        co_return page;
    }

    // Only invoices are matched, so a note with the same id stays, and an invoice without an id
    // never matches.
    void dropBuffered(const QString& id)
    {
        for (Source& source : sources) {
            source.buffer.removeIf([&](const FinanceDocument& d) {
                return std::holds_alternative<Invoice>(d) && std::get<Invoice>(d).id == id;
            });
        }
    }
};

FinanceDocumentListController::FinanceDocumentListController(FinanceListSources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources))
{
}

FinanceDocumentListController::~FinanceDocumentListController() = default;

void FinanceDocumentListController::setState(FinanceDocumentListState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<FinanceDocumentPage> FinanceDocumentListController::fetch(int limit, bool first)
{
    if (m_pager) {
        // The local copy keeps the pager alive across the await when loadFirstPage replaces
        // m_pager or the controller is destroyed meanwhile.
        std::shared_ptr<Pager> pager = m_pager;
        co_return co_await pager->next(limit);
    }
    if (first)
        co_return co_await m_sources.invoicePage(limit, std::nullopt, std::nullopt);
    co_return co_await m_sources.invoicePage(limit, m_state.cursorCreatedAt, m_state.cursorId);
}

// With `keepLoaded` the rows shown stay in the state until the answer arrives; without it the list
// is emptied at once. A failure keeps whatever is shown and only sets the error.
QCoro::Task<void> FinanceDocumentListController::loadFirstPage(bool keepLoaded)
{
    QPointer<FinanceDocumentListController> self(this);
    // Raising the generation outdates every load still running. If load 3 waits while a refresh
    // starts load 4, load 3 finds 4 in m_generation and leaves the state alone.
    const std::uint64_t generation = ++m_generation;
    // Cleared before the request, so from here on the set holds just the ids removed while this
    // load and its later pages run.
    m_removedIds.clear();
    // Reloads as many documents as are shown, but at least one page: with a page size of 50, 120
    // loaded documents ask for 120 and 30 ask for 50.
    const int size = keepLoaded && m_state.loadedCount() > kPageSize ? int(m_state.loadedCount()) : kPageSize;
    m_pager.reset();
    if (m_sources.debitNotes || m_sources.creditNotes) {
        m_pager = std::make_shared<Pager>();
        m_pager->owner = AsyncGuard::ticketFor(this);
        m_pager->sources.push_back({m_sources.invoicePage, {}, {}, {}, true});
        for (FinanceNoteSource* notes : {m_sources.debitNotes, m_sources.creditNotes}) {
            if (notes) {
                m_pager->sources.push_back({[notes](int limit, std::optional<Instant> at, std::optional<QString> id) {
                    return notes->fetchPage(limit, at, id);
                }, {}, {}, {}, true});
            }
        }
    }
    FinanceDocumentListState loading = keepLoaded ? m_state : FinanceDocumentListState();
    if (!keepLoaded) {
        m_shownInvoiceIds.clear();
        m_shownDebitNoteIds.clear();
        m_shownCreditNoteIds.clear();
    }
    loading.isLoading = true;
    loading.isLoadingMore = false;
    loading.hasMore = true;
    loading.error.reset();
    // With the cursor cleared and hasMore set, a loadNextPage after a failed first load starts
    // again from the beginning.
    loading.cursorCreatedAt.reset();
    loading.cursorId.reset();
    setState(std::move(loading));

    std::optional<FinanceDocumentPage> page;
    QString failure;
    try {
        page = co_await fetch(size, true);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // `self` is tested first because the controller may be gone after the await, and reading
    // m_generation would then touch a destroyed object.
    if (!self || generation != m_generation)
        co_return;
    // Read again after the await, so changes to the state made during the load are the starting
    // point, not the copy from before it.
    FinanceDocumentListState next = m_state;
    next.isLoading = false;
    if (!page) {
        next.error = failure;
        setState(std::move(next));
        co_return;
    }
    next.invoices.clear();
    next.debitNotes.clear();
    next.creditNotes.clear();
    for (const FinanceDocument& document : page->items) {
        if (const auto* invoice = std::get_if<Invoice>(&document)) {
            if (!invoice->id || !m_removedIds.contains(*invoice->id))
                next.invoices.append(*invoice);
        } else if (const auto* debit = std::get_if<DebitNote>(&document)) {
            next.debitNotes.append(*debit);
        } else {
            next.creditNotes.append(std::get<CreditNote>(document));
        }
    }
    next.hasMore = page->hasMore;
    next.cursorCreatedAt = page->nextCreatedAt;
    next.cursorId = page->nextId;
    // Rebuilt from the rows actually taken over, so the sets match the new lists and loadNextPage
    // can skip repeats.
    m_shownInvoiceIds = idsOf(next.invoices);
    m_shownDebitNoteIds = idsOf(next.debitNotes);
    m_shownCreditNoteIds = idsOf(next.creditNotes);
    setState(std::move(next));
}

QCoro::Task<void> FinanceDocumentListController::loadNextPage()
{
    // One page at a time: a second request while one runs would start from the same position.
    // After a failure hasMore is still set, so calling again retries.
    if (m_state.isLoading || m_state.isLoadingMore || !m_state.hasMore)
        co_return;
    QPointer<FinanceDocumentListController> self(this);
    // The generation is read, not raised: a next page belongs to the running list and must give
    // way to a new first load.
    const std::uint64_t generation = m_generation;
    FinanceDocumentListState loading = m_state;
    loading.isLoadingMore = true;
    loading.error.reset();
    setState(std::move(loading));

    std::optional<FinanceDocumentPage> page;
    QString failure;
    try {
        page = co_await fetch(kPageSize, false);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || generation != m_generation)
        co_return;
    // Taken, not copied: the lists grow in place instead of being copied whole for every page.
    FinanceDocumentListState next = std::move(m_state);
    next.isLoadingMore = false;
    if (!page) {
        next.error = failure;
        setState(std::move(next));
        co_return;
    }
    for (const FinanceDocument& document : page->items) {
        if (const auto* invoice = std::get_if<Invoice>(&document)) {
            // The removed ids are checked apart from the shown ones, since removeInvoice takes the
            // id out of m_shownInvoiceIds and appendNew alone would bring the row back.
            if (!invoice->id || !m_removedIds.contains(*invoice->id))
                appendNew(next.invoices, m_shownInvoiceIds, *invoice);
        } else if (const auto* debit = std::get_if<DebitNote>(&document)) {
            appendNew(next.debitNotes, m_shownDebitNoteIds, *debit);
        } else {
            appendNew(next.creditNotes, m_shownCreditNoteIds, std::get<CreditNote>(document));
        }
    }
    next.hasMore = page->hasMore;
    next.cursorCreatedAt = page->hasMore ? page->nextCreatedAt : std::nullopt;
    next.cursorId = page->hasMore ? page->nextId : std::nullopt;
    setState(std::move(next));
}

QCoro::Task<void> FinanceDocumentListController::refresh(bool keepLoaded)
{
    // The caches are emptied before loading, so that the first page is not answered from what they
    // held.
    if (m_sources.invalidateInvoices)
        m_sources.invalidateInvoices();
    for (FinanceNoteSource* notes : {m_sources.debitNotes, m_sources.creditNotes}) {
        if (notes)
            notes->invalidateCache();
    }
    co_await loadFirstPage(keepLoaded);
}

// A known invoice is replaced where it stands, even if its date changed; a new one goes to the top
// without sorting. An invoice without an id is added each time.
void FinanceDocumentListController::upsertInvoice(const Invoice& invoice)
{
    FinanceDocumentListState next = m_state;
    for (Invoice& shown : next.invoices) {
        if (invoice.id && shown.id == invoice.id) {
            shown = invoice;
            setState(std::move(next));
            return;
        }
    }
    if (invoice.id) {
        // The id leaves the removed set and joins the shown one, so a later page that also brings
        // this invoice does not add it again.
        m_removedIds.remove(*invoice.id);
        m_shownInvoiceIds.insert(*invoice.id);
    }
    next.invoices.prepend(invoice);
    setState(std::move(next));
}

void FinanceDocumentListController::removeInvoice(const QString& id)
{
    // Remembered for a page that is already on its way and may still contain this invoice; the
    // shown rows and the pager's buffers are handled below.
    m_removedIds.insert(id);
    m_shownInvoiceIds.remove(id);
    if (m_pager)
        m_pager->dropBuffered(id);
    FinanceDocumentListState next = m_state;
    next.invoices.removeIf([&](const Invoice& shown) { return shown.id == id; });
    setState(std::move(next));
}

} // namespace quorvane

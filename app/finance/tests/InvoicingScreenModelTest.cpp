// The invoicing screen's state over an invoice list in memory: the total it reports, select-all
// across pages and what stops it, the full-set preload scheduled once per frame, the automatic
// paging while filtering, a search's further rows, Refresh, and the stored table/grid choice.

#include "core/runtime/AppErrors.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "testing/GatedPreferenceStore.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <coroutine>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::runTask;

// Exercises InvoicingScreenModel without a widget, over 150 numbered invoices served newest first
// in pages. The fixture is the model's document source: full loads, drops and invalidations become
// counters, a search is answered from the same rows in pages of two, and callbacks due after a
// frame wait in a vector until a test ends the frame. SetUp has already read one page, so fetch
// counts in the tests start from 1. A test changes the search, the filters or the selection, lets
// the waiting work run, and compares counters, messages and rows.
Invoice numbered(int n)
{
    Invoice row;
    // Padding to three digits keeps text order and number order the same: 7 becomes inv-007,
    // before inv-010.
    row.id = u"inv-%1"_s.arg(n, 3, 10, QChar(u'0'));
    row.invoiceNumber = row.id.value();
    row.clientName = n % 2 ? u"Odd Ltd"_s : u"Even Ltd"_s;
    // A higher number is a newer invoice, one minute apart. The LL suffixes keep the product in 64
    // bits, since seconds times a million does not fit in 32.
    row.createdAt = Instant::fromUtcMicros((1'735'689'600LL + n * 60LL) * 1'000'000);
    row.currency = u"EUR"_s;
    return row;
}

// Newest first, pages after the id of the last row given, with a gate and a failing page.
struct InvoicePages {
    QList<Invoice> rows;
    int fetches = 0;
    // The ordinal of the fetch that throws, counted from 1 with SetUp's own included; 0 matches no
    // fetch.
    int failAtFetch = 0;
    bool gated = false;
    std::vector<std::coroutine_handle<>> waiting;

    struct Gate {
        InvoicePages* pages;
        // With the gate open the awaiting coroutine does not suspend at all, so a page is answered
        // within the call.
        bool await_ready() const noexcept { return !pages->gated; }
        void await_suspend(std::coroutine_handle<> h) { pages->waiting.push_back(h); }
        void await_resume() const noexcept {}
    };
    void open()
    {
        // The flag falls first, so a resumed run that asks for another page passes straight
        // through. The list is swapped out before the loop because a resumed coroutine may add to
        // it.
        gated = false;
        for (auto h : std::exchange(waiting, {}))
            h.resume();
    }

    QCoro::Task<FinanceDocumentPage> page(int limit, std::optional<Instant>, std::optional<QString> afterId)
    {
        // Counted before the gate, so a request still held there already shows in `fetches`; the
        // local copy keeps its own number while others come in.
        const int fetch = ++fetches;
        // Named first: g++ 12 mishandles a braced temporary inside a co_await expression.
        Gate gate{this};
        co_await gate;
        if (fetch == failAtFetch)
            throw std::runtime_error("page refused");
        // The page starts one past the cursor's row: after inv-101, at index 49, it starts at 50.
        // An id that is not in the list runs past the end and gives an empty last page.
        qsizetype start = 0;
        if (afterId)
            while (start < rows.size() && rows[start].id != afterId)
                ++start;
        if (afterId)
            ++start;
        FinanceDocumentPage out;
        for (qsizetype i = start; i < rows.size() && out.items.size() < limit; ++i)
            out.items.append(rows[i]);
        // Of 150 rows in pages of 50, the third gives 100 + 50 < 150, false, so it carries no
        // cursor.
        out.hasMore = start + out.items.size() < rows.size();
        if (out.hasMore) {
            out.nextCreatedAt = std::get<Invoice>(out.items.last()).createdAt;
            out.nextId = std::get<Invoice>(out.items.last()).id;
        }
        co_return out;
    }
};

// The fixture is the model's document source: it counts the loads, drops and invalidations, and
// holds the frame's callbacks until `endFrame`.
class InvoicingScreenModelTest : public ::testing::Test, public InvoicingDocumentSource {
protected:
    void SetUp() override
    {
        // Appended from 150 down, so index 0 is the newest. A second call appends the 150 again
        // and puts a new list in place, but leaves the fetch count as it is.
        for (int n = 150; n >= 1; --n)
            pages.rows.append(numbered(n));
        FinanceListSources sources;
        sources.invoicePage = [this](int limit, std::optional<Instant> at, std::optional<QString> id) {
            return pages.page(limit, at, id);
        };
        sources.invalidateInvoices = [] {};
        list = std::make_unique<FinanceDocumentListController>(sources);
        // The first page, 150 to 101, is loaded before a test body begins: `pages.fetches` is 1
        // and 25 odd and 25 even rows are there.
        runTask(list->loadFirstPage());
    }

    std::unique_ptr<InvoicingScreenModel> model(std::optional<FinanceDrilldownDocuments> drilldown = std::nullopt)
    {
        InvoicingScreenModel::Dependencies deps;
        // The model works either on the paged list or on a fixed set of documents; with a set
        // given it gets no list at all.
        deps.list = drilldown ? nullptr : list.get();
        deps.drilldown = std::move(drilldown);
        deps.selection = &selection;
        deps.columns = invoiceTableColumnLabel(Language::english);
        deps.source = this;
        return std::make_unique<InvoicingScreenModel>(std::move(deps));
    }

    QCoro::Task<QList<Invoice>> loadAllDocuments() override
    {
        // Counted before the failure is thrown, so a refused load counts as a load too.
        ++fullLoads;
        if (failFullLoad)
            throw std::runtime_error("offline");
        // A copy: QCoro's co_return would move a member out.
        QList<Invoice> all = pages.rows;
        co_return all;
    }
    void dropAllDocuments() override { ++fullDrops; }
    void invalidateSources() override { ++sourceInvalidations; }
    void afterFrame(std::function<void()> callback) override { frame.push_back(std::move(callback)); }
    // The backend's search in pages of two: the odd invoices before the cursor's id.
    QCoro::Task<FinanceSearchResult> searchNextPage(QString text, FinanceSearchCursors from) override
    {
        // Recorded before the refusal, so a failed ask is in the list as well; an empty string
        // means the search began at the top.
        searchedFrom.push_back(from.invoices.id.value_or(QString()));
        if (failSearch)
            throw std::runtime_error("search refused");
        FinanceSearchResult out;
        out.next = {{false, {}, {}}, {false, {}, {}}, {false, {}, {}}};
        bool started = !from.invoices.id;
        for (const Invoice& row : pages.rows) {
            if (!started) {
                // The cursor's own row turns the flag on and is then skipped, so the last match of
                // one page is not the first of the next.
                started = row.id == from.invoices.id;
                continue;
            }
            if (!documentMatchesSearch(row, normaliseFinanceSearchText(text)))
                continue;
            // A third match proves there is more, and the cursor is the second one. From inv-097
            // the page is 095 and 093; meeting 091 sets the cursor to inv-093.
            if (out.invoices.size() == 2) {
                out.next.invoices = {true, out.invoices.last().createdAt, out.invoices.last().id};
                break;
            }
            out.invoices.append(row);
        }
        co_return out;
    }

    void endFrame()
    {
        // Swapped out first: a callback that schedules another puts it into the fresh vector, for
        // the next frame, and not into the one being walked.
        for (auto& callback : std::exchange(frame, {}))
            callback();
    }

    InvoicePages pages;
    std::unique_ptr<FinanceDocumentListController> list;
    FinanceDocumentSelection selection;
    std::vector<std::function<void()>> frame;
    int fullLoads = 0;
    int fullDrops = 0;
    int sourceInvalidations = 0;
    bool failFullLoad = false;
    std::vector<QString> searchedFrom;
    bool failSearch = false;
};

TEST(InvoicingTotalCount, SearchDrilldownAndCountFallbacks)
{
    // Two loaded invoices and one loaded credit note replace a count that is not known: 2 + 7 = 9
    // without the invoice count, 120 + 1 = 121 without the note count. The shown rows are passed
    // as 9.
    FinanceDocumentListState state;
    state.invoices = {numbered(1), numbered(2)};
    state.creditNotes = {CreditNote{}};
    struct Case {
        const char* name;
        bool drilldown;
        QString search;
        std::optional<qint64> invoices;
        std::optional<qint64> notes;
        qsizetype expected;
    };
    const Case cases[] = {
        {"both counts", false, {}, 120, 7, 127},
        {"blank search counts, not rows", false, u"   "_s, 120, 7, 127},
        {"a search counts rows", false, u"odd"_s, 120, 7, 9},
        {"no invoice count: the loaded invoices", false, {}, std::nullopt, 7, 9},
        {"no note count: the loaded notes", false, {}, 120, std::nullopt, 121},
        {"drill-down: the filtered rows", true, {}, 120, 7, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoicingTotalCount(c.drilldown, c.search, 9, c.invoices, c.notes, state), c.expected) << c.name;
}

TEST_F(InvoicingScreenModelTest, SelectAllWalksEveryPageOfTheMatchingRows)
{
    auto screen = model();
    screen->setSearchText(u"odd"_s);
    // The first page alone holds 25 odd invoices; the other 50 of the 75 have to come from the two
    // pages that select-all reads.
    ASSERT_EQ(screen->rows().shown.size(), 25);
    runTask(screen->selectAllMatchingDocuments(screen->rows().shown));
    EXPECT_EQ(selection.ids().size(), 75) << "the odd invoices of all three pages";
    EXPECT_TRUE(selection.ids().contains(u"inv-001"_s));
    EXPECT_FALSE(selection.selectAllInProgress());
    EXPECT_EQ(pages.fetches, 3);
    EXPECT_EQ(screen->totalCount(), 75);
}

TEST_F(InvoicingScreenModelTest, SelectAllStopsWhenTheUserChangesTheSelection)
{
    auto screen = model();
    QStringList messages;
    QObject::connect(screen.get(), &InvoicingScreenModel::message, [&](const QString& text) { messages.append(text); });
    // Shut only now, after SetUp's page, so the run selects the 50 loaded rows and then hangs in
    // fetch 2.
    pages.gated = true;
    auto run = screen->selectAllMatchingDocuments(screen->rows().shown);
    EXPECT_EQ(selection.ids().size(), 50);
    EXPECT_TRUE(selection.selectAllInProgress());
    // A second select-all while one runs does nothing.
    runTask(screen->selectAllMatchingDocuments({}));
    EXPECT_EQ(pages.fetches, 2);
    // A selection made by the user clears the in-progress flag at once, while the run is still
    // suspended; the run has to notice that when its page arrives.
    selection.setSelection({u"inv-150"_s});
    EXPECT_FALSE(selection.selectAllInProgress());
    // Opened before the run is waited for, since a closed gate would leave it suspended for good.
    pages.open();
    runTask(std::move(run));
    EXPECT_EQ(selection.ids(), QSet<QString>{u"inv-150"_s}) << "the user's selection stays";
    EXPECT_EQ(pages.fetches, 2) << "no page after the change";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(InvoicingScreenModelTest, SelectAllReportsAPageErrorAndKeepsWhatItSelected)
{
    auto screen = model();
    QStringList messages;
    QObject::connect(screen.get(), &InvoicingScreenModel::message, [&](const QString& text) { messages.append(text); });
    // Fetch 1 was SetUp's and fetch 2 succeeds, which makes 100 selected ids; the third page is
    // the one refused.
    pages.failAtFetch = 3;
    runTask(screen->selectAllMatchingDocuments(screen->rows().shown));
    EXPECT_EQ(selection.ids().size(), 100);
    EXPECT_FALSE(selection.selectAllInProgress());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"Error loading invoices: "_s)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(u"page refused"_s));
}

TEST_F(InvoicingScreenModelTest, PreloadIsScheduledOncePerFrameAndRetriedAfterAFailure)
{
    auto screen = model();
    screen->afterBuild();
    EXPECT_TRUE(frame.empty()) << "no filter, no search: nothing scheduled";
    screen->setFilters({{u"status"_s, {u"paid"_s}}});
    failFullLoad = true;
    // Three builds in one frame leave a single callback waiting.
    for (int build = 0; build < 3; ++build)
        screen->scheduleInvoiceFilterPreload();
    EXPECT_TRUE(screen->preloadScheduled());
    ASSERT_EQ(frame.size(), 1u);
    endFrame();
    EXPECT_EQ(fullLoads, 1);
    ASSERT_TRUE(screen->allDocuments());
    EXPECT_TRUE(screen->allDocuments()->hasError());
    EXPECT_FALSE(screen->allDocumentsComplete());

    failFullLoad = false;
    // Asked for directly, so it loads without waiting for a frame. The source answers within the
    // call, and the result can be read on the next line.
    screen->requestAllFinanceDocuments();
    EXPECT_EQ(fullDrops, 1) << "a failed set is dropped before the next load";
    EXPECT_EQ(fullLoads, 2);
    EXPECT_TRUE(screen->allDocumentsComplete());
    EXPECT_EQ(screen->allDocuments()->value().size(), 150);
    screen->scheduleInvoiceFilterPreload();
    screen->requestAllFinanceDocuments();
    EXPECT_EQ(fullLoads, 2) << "none while one is done";
}

TEST_F(InvoicingScreenModelTest, ColumnFiltersPageThroughTheWholeList)
{
    auto screen = model();
    screen->setFilters({{u"clientName"_s, {u"Even Ltd"_s}}});
    // Built twice in the same frame: neither the preload nor the paging run is queued a second
    // time.
    screen->afterBuild();
    screen->afterBuild();
    // The preload and one paging run.
    ASSERT_EQ(frame.size(), 2u);
    endFrame();
    EXPECT_TRUE(testing::waitUntil([&] { return !list->state().hasMore && !screen->autoLoadingPages(); }));
    EXPECT_EQ(pages.fetches, 3);
    EXPECT_EQ(screen->rows().shown.size(), 75);

    // Select-all in progress: the run does not start.
    SetUp();
    auto other = model();
    other->setFilters({{u"clientName"_s, {u"Odd Ltd"_s}}});
    other->afterBuild();
    // Raised after the run was queued, so the queued callback itself has to look at the flag.
    selection.setSelectAllInProgress(true);
    endFrame();
    EXPECT_EQ(pages.fetches, 4) << "only the first page of the new list";
}

// The backend's answer to a search holds its matches: the list is not read through for that text;
// nor for a text it has not answered (or could not), whose further rows are the list's pages the
// user asks for.
TEST_F(InvoicingScreenModelTest, ASearchTheBackendAnsweredReadsNoFurtherPages)
{
    auto screen = model();
    // The text has blanks around it and the answer is filed under the trimmed text; the two must
    // still match.
    screen->setSearchText(u" odd "_s);
    Invoice found = numbered(49); // beyond the first page
    DebitNote note;
    note.id = u"debit-odd"_s;
    note.debitNoteNumber = u"DN-1"_s;
    note.clientName = u"Odd Ltd"_s;
    screen->setServerSearchResults(u"odd"_s, FinanceSearchResult{{found}, {note}, {}, {{false, {}, {}}, {false, {}, {}}, {false, {}, {}}}});
    const FinanceRows compact = screen->compactRows();
    EXPECT_TRUE(std::any_of(compact.shown.cbegin(), compact.shown.cend(), [](const Invoice& row) {
        return isNoteRow(row) && row.invoiceNumber == u"DN-1"_s;
    })) << "the compact list shows the search's notes too";
    screen->afterBuild();
    EXPECT_TRUE(frame.empty()) << "nothing scheduled for the answered text";
    EXPECT_EQ(pages.fetches, 1);
    QList<QString> shown;
    for (const Invoice& row : screen->rows().shown)
        shown.append(row.id.value_or(QString()));
    EXPECT_TRUE(shown.contains(*found.id)) << "the backend's match is shown";

    // The answer belongs to "odd", so it no longer applies, and asking for more goes to the list's
    // pages instead of the search.
    screen->setSearchText(u"even"_s);
    EXPECT_FALSE(screen->showsServerSearch());
    screen->afterBuild();
    EXPECT_TRUE(frame.empty()) << "a text not answered reads no page by itself";
    EXPECT_TRUE(screen->hasMoreRows());
    runTask(screen->loadMoreRows());
    EXPECT_EQ(pages.fetches, 2) << "the next rows asked for are the list's next page";
    EXPECT_TRUE(searchedFrom.empty());
}

// An answer that filled its page holds more matches: they come a page at a time from where the
// last one ended as the user asks for them, never by reading the list; an answer for a text no
// longer shown is dropped, a failure is told and the shown matches stay.
TEST_F(InvoicingScreenModelTest, ASearchAnswerThatFilledItsPageReadsTheSearchsNextPageWhenAsked)
{
    auto screen = model();
    QStringList messages;
    QObject::connect(screen.get(), &InvoicingScreenModel::message, [&](const QString& text) { messages.append(text); });
    const auto shownIds = [&] {
        QStringList ids;
        for (const Invoice& row : screen->rows().shown)
            ids.append(*row.id);
        return ids;
    };
    screen->setSearchText(u"odd"_s);
    FinanceSearchResult first;
    // Beyond the loaded page of 150 to 101.
    first.invoices = {numbered(99), numbered(97)};
    first.next = {{true, numbered(97).createdAt, numbered(97).id}, {false, {}, {}}, {false, {}, {}}};
    screen->setServerSearchResults(u"odd"_s, first);
    screen->afterBuild();
    EXPECT_TRUE(frame.empty()) << "a full page of matches reads no list page";
    ASSERT_TRUE(screen->hasMoreRows());

    failSearch = true;
    // The refused ask must leave the cursor at inv-097, from where the next call gets 095 and 093.
    runTask(screen->loadMoreRows());
    EXPECT_EQ(messages, QStringList{u"Error loading invoices: search refused"_s});
    EXPECT_TRUE(screen->hasMoreRows()) << "the same page can be asked for again";
    failSearch = false;

    runTask(screen->loadMoreRows());
    EXPECT_EQ(searchedFrom.back(), u"inv-097"_s);
    EXPECT_TRUE(shownIds().contains(u"inv-095"_s) && shownIds().contains(u"inv-093"_s));
    EXPECT_TRUE(shownIds().contains(u"inv-099"_s)) << "the first page's matches stay";
    runTask(screen->loadMoreRows());
    EXPECT_EQ(searchedFrom.back(), u"inv-093"_s) << "each page from where the last one ended";
    EXPECT_TRUE(shownIds().contains(u"inv-089"_s));
    EXPECT_EQ(pages.fetches, 1) << "no page of the list";

    screen->setSearchText(u"odd ltd"_s);
    EXPECT_FALSE(screen->showsServerSearch()) << "another text is not the answered one";
    const std::size_t asked = searchedFrom.size();
    // Going back to the answered text shows its matches again without asking the search anew;
    // `asked` is compared further down.
    screen->setSearchText(u"odd"_s);
    EXPECT_TRUE(screen->showsServerSearch());
    // A second answer for the same text replaces the cursor too, so nothing is left to ask for,
    // although the list itself still has pages.
    screen->setServerSearchResults(u"odd"_s, FinanceSearchResult{{numbered(149)}, {}, {}, {{false, {}, {}}, {false, {}, {}}, {false, {}, {}}}});
    EXPECT_FALSE(screen->hasMoreRows()) << "a page that held every match";
    runTask(screen->loadMoreRows());
    EXPECT_EQ(searchedFrom.size(), asked);
    EXPECT_EQ(pages.fetches, 1);
}

TEST_F(InvoicingScreenModelTest, RefreshStopsSelectAllAndDropsTheFullSet)
{
    auto screen = model();
    screen->requestAllFinanceDocuments();
    ASSERT_TRUE(screen->allDocumentsComplete());
    selection.setSelectAllInProgress(true);
    runTask(screen->refresh());
    EXPECT_FALSE(selection.selectAllInProgress());
    EXPECT_FALSE(screen->allDocuments());
    EXPECT_EQ(fullDrops, 1);
    EXPECT_EQ(sourceInvalidations, 1);
    EXPECT_EQ(pages.fetches, 2) << "the first page again";
    // 50 and not 100: the page read again replaces the old rows instead of following them.
    EXPECT_EQ(list->state().invoices.size(), 50);
}

TEST_F(InvoicingScreenModelTest, ADrilldownSetNeverPagesCountsOrLoadsTheFullSet)
{
    FinanceDrilldownDocuments documents;
    documents.documents = {numbered(1), numbered(2)};
    CreditNote credit;
    credit.id = u"c"_s;
    documents.documents.append(credit);
    auto screen = model(documents);
    EXPECT_FALSE(screen->listState().hasMore);
    EXPECT_EQ(screen->rows().shown.size(), 3);
    // A fixed set is complete from the start, which is why a filter schedules neither a preload
    // nor paging.
    EXPECT_TRUE(screen->allDocumentsComplete());
    screen->setFilters({{u"documentType"_s, {u"Invoice"_s}}});
    screen->afterBuild();
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(screen->totalCount(), 2);
    EXPECT_FALSE(screen->showsEmptyState());
    runTask(screen->selectAllMatchingDocuments(screen->rows().shown));
    EXPECT_EQ(selection.ids().size(), 2);
    EXPECT_EQ(fullLoads, 0);
}

TEST(InvoiceViewModeController, StoredIndexPlainKeyAndUserChoiceFirst)
{
    struct Case {
        std::optional<QString> stored;
        InvoiceViewMode mode;
    };
    // 0 is the grid and 1 the table; nothing stored and an index out of range both fall back to
    // the table.
    const Case cases[] = {{u"0"_s, InvoiceViewMode::grid}, {u"1"_s, InvoiceViewMode::table}, {std::nullopt, InvoiceViewMode::table},
        {u"7"_s, InvoiceViewMode::table}};
    for (const Case& c : cases) {
        testing::MemoryPreferenceStore store;
        if (c.stored)
            store.values.insert(u"invoice_view_mode"_s, *c.stored);
        InvoiceViewModeController controller(store.factory());
        EXPECT_TRUE(testing::waitUntil([&] { return controller.readFinished(); }));
        EXPECT_EQ(controller.mode(), c.mode) << c.stored.value_or(u"none"_s).toStdString();
    }

    testing::MemoryPreferenceStore store;
    store.values.insert(u"invoice_view_mode"_s, u"1"_s);
    // Holds the read back until it is opened, so the choice is made before the stored value is
    // known.
    testing::GatedPreferenceStore gated(store);
    InvoiceViewModeController controller(gated.factory());
    controller.setMode(InvoiceViewMode::grid);
    gated.open();
    EXPECT_TRUE(testing::waitUntil([&] { return controller.readFinished(); }));
    EXPECT_EQ(controller.mode(), InvoiceViewMode::grid) << "the user's choice wins over a late read";
    EXPECT_EQ(store.values.value(u"invoice_view_mode"_s).toString(), u"0"_s);

    testing::MemoryPreferenceStore untouched;
    untouched.values.insert(u"invoice_view_mode"_s, u"0"_s);
    // With `false` the controller keeps out of the store: the stored 0 does not make it a grid,
    // and the later choice is not written.
    InvoiceViewModeController drilldown(untouched.factory(), false);
    EXPECT_EQ(drilldown.mode(), InvoiceViewMode::table);
    drilldown.setMode(InvoiceViewMode::grid);
    EXPECT_EQ(untouched.writes, 0);
}

} // namespace
} // namespace quorvane

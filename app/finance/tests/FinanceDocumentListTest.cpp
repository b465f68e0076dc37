// The combined finance list over in-memory keyset sources: page sizes, the merged order, reloads
// that keep the shown rows, local removals, overtaken loads and a pager that does not advance.

#include "finance/api/FinanceDocumentListController.h"
#include "finance/api/FinanceDocuments.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <coroutine>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Feeds rows with fixed creation times to FinanceDocumentListController through sources that
// answer from memory. The fixture owns one MemoryTable of invoices and two MemoryNotes, and
// sources() hands out callbacks and pointers into them, so a controller must not outlive the
// fixture. Loads are coroutines that runTask drives to their end; a test then reads state() and
// the tables' fetch counts. A closed Gate holds a fetch half way and the stuck flag makes a table
// ignore its cursor, which gives overlapping loads and pages that repeat.
Instant at(int minute)
{
    // The sum is in seconds and becomes microseconds at the end, so at(1) lies 60'000'000
    // microseconds after at(0).
    return Instant::fromUtcMicros((1'735'689'600LL + minute * 60LL) * 1'000'000);
}

// Id and number start out equal. A test that needs two rows with one id changes invoiceNumber
// afterwards to tell which of them was kept.
Invoice invoiceAt(int minute, const QString& id)
{
    Invoice invoice;
    invoice.id = id;
    invoice.invoiceNumber = id;
    invoice.createdAt = at(minute);
    return invoice;
}

// Works for DebitNote and CreditNote alike, since it touches only id and createdAt. The type has
// to be named in the call because it appears in no parameter.
template <typename Note>
Note noteAt(int minute, const QString& id)
{
    Note note;
    note.id = id;
    note.createdAt = at(minute);
    return note;
}

// Holds the coroutines that reach it until it is opened.
struct Gate {
    bool closed = false;
    std::vector<std::coroutine_handle<>> waiting;
    struct Awaiter {
        // A plain pointer: the Gate must stay alive until the coroutines waiting on it have been
        // resumed.
        Gate* gate;
        bool await_ready() const noexcept { return !gate->closed; }
        // The handle is only stored here. The coroutine goes on inside open(), on the stack of
        // whoever calls it.
        void await_suspend(std::coroutine_handle<> h) { gate->waiting.push_back(h); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }
    void open()
    {
        // Cleared before the resumes, so a coroutine that reaches the gate again during them
        // passes straight through.
        closed = false;
        // The list is moved out first. A resumed coroutine could otherwise push into the vector
        // while the loop walks over it.
        for (auto h : std::exchange(waiting, {}))
            h.resume();
    }
};

// A table read newest first, after a cursor, as the keyset query reads it.
struct MemoryTable {
    QList<FinanceDocument> rows;
    // Counted on entry, before any wait at the gate, so a held fetch is included.
    int fetches = 0;
    // While set, the cursor is ignored and a request for a later page gets the newest rows again.
    bool stuck = false;
    Gate* gate = nullptr;

    QCoro::Task<FinanceDocumentPage> page(int limit, std::optional<Instant> cursorAt, std::optional<QString> cursorId)
    {
        ++fetches;
        // Copied before the wait, so a held fetch answers with the rows as they were when it was
        // called, whatever a test appends meanwhile.
        const QList<FinanceDocument> snapshot = rows;
        if (gate && gate->closed)
            co_await gate->wait();
        QList<FinanceDocument> sorted = snapshot;
        // A stable sort keeps rows with the same time and id in the order they were added, as with
        // two rows that have no id and both compare as an empty string.
        std::stable_sort(sorted.begin(), sorted.end(), [](const FinanceDocument& a, const FinanceDocument& b) {
            const auto ia = financeDocumentId(a).value_or(QString());
            const auto ib = financeDocumentId(b).value_or(QString());
            // The optional is dereferenced unchecked, so a row put into this table needs a
            // createdAt.
            const Instant ta = *std::visit([](const auto& d) { return d.createdAt; }, a);
            const Instant tb = *std::visit([](const auto& d) { return d.createdAt; }, b);
            // Newest first, and at equal times the greater id first: "b" comes before "a". The
            // cursor test below has to follow the same order, or rows would be skipped or repeated
            // between pages.
            return ta != tb ? ta > tb : ia > ib;
        });
        FinanceDocumentPage out;
        qsizetype start = 0;
        if (cursorAt && !stuck) {
            while (start < sorted.size()) {
                const Instant t = *std::visit([](const auto& d) { return d.createdAt; }, sorted[start]);
                const QString id = financeDocumentId(sorted[start]).value_or(QString());
                // Stops at the first row strictly after the cursor. With the cursor at minute 51
                // and "i49", a row at minute 51 with id "i48" qualifies, while "i49" itself is
                // skipped. cursorId must be set whenever cursorAt is.
                if (t < *cursorAt || (t == *cursorAt && id < *cursorId))
                    break;
                ++start;
            }
        }
        const QList<FinanceDocument> rest = sorted.mid(start);
        // Strictly greater: 50 rows left with a limit of 50 make a last page, not a promise of an
        // empty one.
        out.hasMore = rest.size() > limit;
        out.items = rest.mid(0, limit);
        if (out.hasMore && !out.items.isEmpty()) {
            // The cursor is the last row handed out. On the last page it stays unset, which is how
            // a finished list ends up without one.
            out.nextCreatedAt = std::visit([](const auto& d) { return d.createdAt; }, out.items.last());
            out.nextId = financeDocumentId(out.items.last());
        }
        co_return out;
    }
};

// Gives a MemoryTable the interface of a note source. Paging goes through the table, with its gate
// and fetch count, whereas loadAll and fetchSummaries return the rows directly, unsorted and
// uncounted.
class MemoryNotes final : public FinanceNoteSource {
public:
    explicit MemoryNotes(FinanceDocumentTableType kind) : m_kind(kind) {}
    FinanceDocumentTableType kind() const override { return m_kind; }
    QCoro::Task<FinanceDocumentPage> fetchPage(int limit, std::optional<Instant> at, std::optional<QString> id) override
    {
        co_return co_await table.page(limit, at, id);
    }
    QCoro::Task<QList<FinanceDocument>> loadAll() override { co_return table.rows; }
    QCoro::Task<QList<FinanceDocument>> searchNotes(QString) override { co_return {}; }
    QCoro::Task<QList<FinanceDocument>> fetchSummaries() override { co_return table.rows; }
    QCoro::Task<qint64> countNotes() override { co_return table.rows.size(); }
    QCoro::Task<void> markOverdue(QString) override { co_return; }
    void invalidateCache() override { ++invalidations; }

    MemoryTable table;
    int invalidations = 0;

private:
    FinanceDocumentTableType m_kind;
};

class FinanceDocumentListTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and the note sources are plain pointers to its members.
    // Without notes the two pointers are left as FinanceListSources sets them, and the list pages
    // invoices alone.
    FinanceListSources sources(bool withNotes)
    {
        FinanceListSources s;
        s.invoicePage = [this](int limit, std::optional<Instant> cursorAt, std::optional<QString> cursorId) {
            return invoices.page(limit, cursorAt, cursorId);
        };
        s.invalidateInvoices = [this] { ++invoiceInvalidations; };
        if (withNotes) {
            s.debitNotes = &debits;
            s.creditNotes = &credits;
        }
        return s;
    }

    MemoryTable invoices;
    MemoryNotes debits{FinanceDocumentTableType::debitNote};
    MemoryNotes credits{FinanceDocumentTableType::creditNote};
    int invoiceInvalidations = 0;
};

TEST_F(FinanceDocumentListTest, InvoicesAloneComeInPagesOfFifty)
{
    // 120 rows come as pages of 50, 50 and 20. The highest index is the newest, so inv-119 leads.
    for (int i = 0; i < 120; ++i)
        invoices.rows.append(invoiceAt(i, u"inv-%1"_qs.arg(i, 3, 10, QChar(u'0'))));
    FinanceDocumentListController list(sources(false));
    runTask(list.loadFirstPage());
    EXPECT_EQ(list.state().invoices.size(), 50);
    EXPECT_EQ(list.state().invoices.first().id, u"inv-119"_qs);
    runTask(list.loadNextPage());
    runTask(list.loadNextPage());
    EXPECT_EQ(list.state().invoices.size(), 120);
    EXPECT_FALSE(list.state().hasMore);
    EXPECT_FALSE(list.state().cursorCreatedAt);
    runTask(list.loadNextPage());
    EXPECT_EQ(invoices.fetches, 3) << "nothing is asked for once nothing is left";

    // A reload keeping what is shown asks for as many rows in one page.
    for (int i = 0; i < 17; ++i)
        invoices.rows.append(invoiceAt(200 + i, u"new-%1"_qs.arg(i, 2, 10, QChar(u'0'))));
    // 137 rows now, read from the start as 50, 50 and 37.
    runTask(list.loadFirstPage());
    runTask(list.loadNextPage());
    runTask(list.loadNextPage());
    ASSERT_EQ(list.state().loadedCount(), 137);
    // Taken just before the refresh, so the check below sees the refresh's fetches alone: one
    // request for 137 rows instead of three pages.
    const int before = invoices.fetches;
    runTask(list.refresh(true));
    EXPECT_EQ(invoiceInvalidations, 1);
    EXPECT_EQ(list.state().invoices.size(), 137);
    EXPECT_EQ(invoices.fetches, before + 1);
}

TEST_F(FinanceDocumentListTest, KindsMergeIntoOneNewestFirstOrder)
{
    // The kinds take turns minute by minute: row 0 of each falls on minutes 0, 1 and 2, and row 29
    // on 87, 88 and 89. No two rows share a time.
    for (int i = 0; i < 30; ++i) {
        invoices.rows.append(invoiceAt(3 * i, u"i%1"_qs.arg(i, 2, 10, QChar(u'0'))));
        debits.table.rows.append(noteAt<DebitNote>(3 * i + 1, u"d%1"_qs.arg(i, 2, 10, QChar(u'0'))));
        credits.table.rows.append(noteAt<CreditNote>(3 * i + 2, u"c%1"_qs.arg(i, 2, 10, QChar(u'0'))));
    }
    FinanceDocumentListController list(sources(true));
    runTask(list.loadFirstPage());
    const auto& s = list.state();
    EXPECT_EQ(s.loadedCount(), 50);
    // The 50 newest of 90 (minutes 40 to 89): invoices at multiples of 3 among them.
    EXPECT_EQ(s.invoices.size(), 16);
    // Debit notes sit at 3i + 1, so minute 40 is i = 13 and 13 to 29 makes 17. Invoices at 3i
    // start only at 42, i = 14, which makes 16.
    EXPECT_EQ(s.debitNotes.size(), 17);
    EXPECT_EQ(s.creditNotes.size(), 17);
    EXPECT_EQ(s.creditNotes.first().id, u"c29"_qs);
    EXPECT_TRUE(s.hasMore);
    runTask(list.loadNextPage());
    EXPECT_EQ(list.state().loadedCount(), 90);
    EXPECT_FALSE(list.state().hasMore);
}

TEST_F(FinanceDocumentListTest, EqualTimesOrderByIdWithTheNotesPrefix)
{
    // "invoice-9" < "debit-note:x" is false: 'i' > 'd', so the invoice comes first.
    Invoice invoice = invoiceAt(5, u"invoice-9"_qs);
    DebitNote debit = noteAt<DebitNote>(5, u"x"_qs);
    EXPECT_TRUE(financeRowComesFirst(invoice, debitNoteAsInvoiceView(debit)));
    // At the same minute the greater id wins, as in the table's own sort.
    EXPECT_TRUE(financeRowComesFirst(invoiceAt(5, u"b"_qs), invoiceAt(5, u"a"_qs)));
    Invoice timeless = invoiceAt(5, u"z"_qs);
    timeless.createdAt.reset();
    // A row without a creation time goes last, even behind the oldest dated one.
    EXPECT_TRUE(financeRowComesFirst(invoiceAt(0, u"a"_qs), timeless));
}

TEST_F(FinanceDocumentListTest, RemovedAndRepeatedInvoicesStayOut)
{
    // The first page shows i59 down to i10, so i05 and i09 are both still to come when they are
    // removed and upserted.
    for (int i = 0; i < 60; ++i)
        invoices.rows.append(invoiceAt(i, u"i%1"_qs.arg(i, 2, 10, QChar(u'0'))));
    FinanceDocumentListController list(sources(true));
    runTask(list.loadFirstPage());
    list.removeInvoice(u"i05"_qs);
    list.upsertInvoice(invoiceAt(999, u"i09"_qs));
    runTask(list.loadNextPage());
    const auto& shown = list.state().invoices;
    // 50 shown, plus i09 put in front, plus the ten rows of the second page less i05 and i09: 50 +
    // 1 + 8 = 59.
    EXPECT_EQ(shown.size(), 59);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const Invoice& i) { return i.id == u"i09"_qs; }), 1)
        << "put in front, not appended again";
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const Invoice& i) { return i.id == u"i05"_qs; }));
    EXPECT_EQ(shown.first().id, u"i09"_qs);
}

// A later page appends only rows it brings anew: a key already shown is dropped, a key it
// repeats is kept once (its first row), and rows without a key are always appended.
TEST_F(FinanceDocumentListTest, ALaterPageAppendsOnlyRowsItBringsAnew)
{
    // Times fall from minute 100 to 51, which fills the first page exactly. The rows added below,
    // at 40 to 37, are therefore the whole second page.
    for (int i = 0; i < 50; ++i)
        invoices.rows.append(invoiceAt(100 - i, u"i%1"_qs.arg(i, 2, 10, QChar(u'0'))));
    Invoice shownAgain = invoiceAt(40, u"i10"_qs);
    shownAgain.invoiceNumber = u"again"_qs;
    Invoice first = invoiceAt(39, u"new"_qs);
    first.invoiceNumber = u"first"_qs;
    Invoice second = invoiceAt(38, u"new"_qs);
    second.invoiceNumber = u"second"_qs;
    Invoice keyless = invoiceAt(37, QString());
    keyless.id.reset();
    keyless.invoiceNumber = u"keyless"_qs;
    // The keyless invoice goes in twice on purpose: without an id the two can't be told apart as
    // repeats, and both have to appear.
    invoices.rows.append({shownAgain, first, second, keyless, keyless});
    FinanceDocumentListController list(sources(false));
    runTask(list.loadFirstPage());
    ASSERT_EQ(list.state().invoices.size(), 50);
    runTask(list.loadNextPage());
    QStringList numbers;
    for (const Invoice& invoice : list.state().invoices.mid(50))
        numbers.append(invoice.invoiceNumber);
    EXPECT_EQ(numbers, (QStringList{u"first"_qs, u"keyless"_qs, u"keyless"_qs}));
    EXPECT_EQ(list.state().invoices[10].invoiceNumber, u"i10"_qs) << "the row shown first stays as it was";
}

// A first page read again (as many rows as were shown, or a fresh start) is what the next page
// appends to: nothing of it is repeated and nothing after it is dropped.
TEST_F(FinanceDocumentListTest, ThePageAfterAReloadAppendsEveryRowAfterItOnce)
{
    // Index 0 is the newest, so the table already stands in list order and its ids can be compared
    // with the shown ones as they are.
    for (int i = 0; i < 130; ++i)
        invoices.rows.append(invoiceAt(1000 - i, u"i%1"_qs.arg(i, 3, 10, QChar(u'0'))));
    for (const bool keepLoaded : {true, false}) {
        SCOPED_TRACE(keepLoaded ? "as many as were shown" : "from the first page");
        FinanceDocumentListController list(sources(false));
        runTask(list.loadFirstPage());
        runTask(list.loadNextPage());
        ASSERT_EQ(list.state().invoices.size(), 100);
        // Keeping the 100 shown rows leaves 30 for the next page; starting afresh gives 50, 50 and
        // 30. Both must end in the same 130 ids.
        runTask(list.loadFirstPage(keepLoaded));
        while (list.state().hasMore)
            runTask(list.loadNextPage());
        QList<QString> ids;
        for (const Invoice& invoice : list.state().invoices)
            ids.append(*invoice.id);
        QList<QString> all;
        for (const FinanceDocument& row : invoices.rows)
            all.append(*std::get<Invoice>(row).id);
        EXPECT_EQ(ids, all);
    }
}

TEST_F(FinanceDocumentListTest, AnOvertakenFirstPageIsDropped)
{
    invoices.rows.append(invoiceAt(1, u"a"_qs));
    FinanceDocumentListController list(sources(false));
    // The first load is held with the table as it was; the second one sees a new row and wins.
    Gate gate;
    gate.closed = true;
    invoices.gate = &gate;
    // A QCoro task starts running when it is called, so this load has already taken its snapshot
    // of one row and waits at the gate.
    auto first = list.loadFirstPage();
    // Taken off the table so that the second load isn't held. The first one already waits on the
    // Gate itself and doesn't need the pointer again.
    invoices.gate = nullptr;
    invoices.rows.append(invoiceAt(2, u"b"_qs));
    runTask(list.loadFirstPage());
    EXPECT_EQ(list.state().invoices.size(), 2);
    gate.open();
    // The first task is run to its end as well, so that its late result has had its chance to
    // overwrite the two rows.
    runTask(std::move(first));
    EXPECT_EQ(list.state().invoices.size(), 2) << "the overtaken result is dropped";
    EXPECT_FALSE(list.state().isLoading);
}

TEST_F(FinanceDocumentListTest, AStuckPagerFailsWithoutLosingItsState)
{

    // Only debit notes have rows, so the merged first page of 50 is made of them alone.
    for (int i = 0; i < 120; ++i)
        debits.table.rows.append(noteAt<DebitNote>(i, u"d%1"_qs.arg(i, 3, 10, QChar(u'0'))));
    FinanceDocumentListController merged(sources(true));
    runTask(merged.loadFirstPage());
    ASSERT_EQ(merged.state().debitNotes.size(), 50);
    // From here a request with a cursor gets the newest rows back, still with hasMore set while
    // the limit is below 120. Nothing in the answer ends the paging, so the controller has to
    // notice the lack of progress.
    debits.table.stuck = true;
    runTask(merged.loadNextPage());
    runTask(merged.loadNextPage());
    EXPECT_EQ(merged.state().error, u"Finance document pagination did not advance."_qs);
    EXPECT_FALSE(merged.state().isLoadingMore);
}

} // namespace
} // namespace quorvane

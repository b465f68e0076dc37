// The note editors' shared actions without a backend: the note built from the fields (numbers,
// decimal texts, reason and notes, item types by direction), the checks before a save over a
// scripted screen and look-up, the guarded hand-off, the close with the stored note, and the mail
// body of a note.

#include "core/runtime/AppErrors.h"
#include "finance/notes/NoteEditorActions.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QPromise>
#include <QCoroFuture>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// The factor of a million turns seconds into the microseconds that fromUtcMicros takes, and the LL
// suffix makes the product 64-bit, since it would overflow 32 bits. The same instant serves as
// opening time, clock start and update time, so the results do not depend on the day the tests
// run.
const Instant kSavedAt = Instant::fromUtcMicros(1735689600LL * 1000000);

// Gives a line that differs between rows only in its item type. The save tests need at least one
// such line, because a note without lines is refused before the hand-off.
LineItemDraft draft(const char* itemType)
{
    LineItemDraft d;
    d.position = 0;
    d.itemType = QString::fromUtf8(itemType);
    d.description = u"Sofia - Bucharest"_qs;
    d.quantity = 1;
    d.quantityType = InvoiceQuantityType::count;
    d.unitPrice = 100;
    return d;
}

// Each row fills the text fields once and builds both kinds from them, which holds the two
// builders to the same parsing. A rate that cannot be read becomes 0, while an unreadable amount
// becomes none, so "nothing typed" stays distinct from a typed zero.
TEST(NoteRecordBuilderTest, NumbersAndDecimalTextsFollowTheEditorRules)
{
    struct Case {
        const char* name;
        QString number, taxRate, taxAmount, totalAmount;
        // The number is a text and not a value: blanks around it go, but the leading zeros of
        // 0000000042 must survive.
        QString builtNumber;
        double rate;
        std::optional<double> tax, total;
    } cases[] = {
        {"empty", QString(), u"20.0"_qs, QString(), QString(), QString(), 20, std::nullopt, std::nullopt},
        {"blanks around", u"  0000000042 "_qs, u" 9,5 "_qs, u"12,34"_qs, u"100"_qs, u"0000000042"_qs, 9.5, 12.34, 100.0},
        {"not numbers", u"7"_qs, u"abc"_qs, u"x"_qs, u"1,234.5"_qs, u"7"_qs, 0, std::nullopt, std::nullopt},
        {"empty rate", u"7"_qs, QString(), u" "_qs, QString(), u"7"_qs, 0, std::nullopt, std::nullopt},
    };
    // A comma is read as the decimal separator: " 9,5 " gives 9.5 and "12,34" gives 12.34. It is
    // not a thousands separator, so "1,234.5" is no number and leaves the total without an
    // override.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEditorFields f(NoteKind::credit, kSavedAt);
        f.number.setText(c.number);
        f.taxRate.setText(c.taxRate);
        f.taxAmount.setText(c.taxAmount);
        f.totalAmount.setText(c.totalAmount);
        // The three leading arguments are the file address, the id and the update time, in that
        // order. None for all of them is a note that was not stored yet.
        const CreditNote credit = buildCreditNoteFromEditor(std::nullopt, std::nullopt, std::nullopt, f);
        EXPECT_EQ(credit.creditNoteNumber, c.builtNumber);
        EXPECT_EQ(credit.taxRate, c.rate);
        // Both sides are optionals, so a row that expects none fails if the builder returns 0
        // instead.
        EXPECT_EQ(credit.taxAmountOverride, c.tax);
        EXPECT_EQ(credit.totalAmountOverride, c.total);
        const DebitNote debit = buildDebitNoteFromEditor(std::nullopt, f);
        EXPECT_EQ(debit.debitNoteNumber, c.builtNumber);
        EXPECT_EQ(debit.taxRate, c.rate);
    }
}

TEST(NoteRecordBuilderTest, ReasonAndNotesKeepTheStoredTextsWhileTheNotesAreUnchanged)
{
    struct Case {
        const char* name;
        std::optional<QString> loadedNotes;
        std::optional<QString> loadedReason;
        QString typed;
        QString reason;
        std::optional<QString> notes;
    } cases[] = {
        {"unchanged keeps a differing reason", u"Stored notes"_qs, u"Stored reason"_qs, u"Stored notes"_qs, u"Stored reason"_qs, u"Stored notes"_qs},
        {"absent stored notes, box empty", std::nullopt, u"Stored reason"_qs, QString(), u"Stored reason"_qs, std::nullopt},
        {"edited replaces both", u"Stored notes"_qs, u"Stored reason"_qs, u"  New text "_qs, u"New text"_qs, u"New text"_qs},
        {"emptied", u"Stored notes"_qs, u"Stored reason"_qs, u"   "_qs, u"See note details"_qs, std::nullopt},
        {"new note", std::nullopt, std::nullopt, u"Damaged goods"_qs, u"Damaged goods"_qs, u"Damaged goods"_qs},
        {"new note, empty", std::nullopt, std::nullopt, QString(), u"See note details"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEditorFields f(NoteKind::debit, kSavedAt);
        // The loaded texts are set by hand here; they are what the builder compares the box with,
        // so they must be in place before the build.
        f.loadedNotes = c.loadedNotes;
        f.loadedReason = c.loadedReason;
        f.notes.setText(c.typed);
        const DebitNote n = buildDebitNoteFromEditor(std::nullopt, f);
        EXPECT_EQ(n.reason, c.reason);
        EXPECT_EQ(n.notes, c.notes);
    }
}

// Client texts keep their outer blanks, but the original invoice number is trimmed. The item type
// "transport" becomes "Spedition" on a purchase only, matched without regard to case or outer
// blanks, so " TRANSPORT " with PaymentType::credit is stored as "Spedition" while a sale keeps
// "Transport". Other types, such as "Fuel", pass through unchanged.
TEST(NoteRecordBuilderTest, ClientTextsStayAsTypedAndItemTypesFollowTheDirection)
{
    struct Case {
        const char* name;
        // Credit stands for a purchase and debit for a sale. This is separate from the note's own
        // kind, which is a credit note in every row.
        PaymentType direction;
        const char* itemType;
        const char* stored;
    } cases[] = {
        {"purchase transport", PaymentType::credit, "transport", "Spedition"},
        {"purchase TRANSPORT", PaymentType::credit, " TRANSPORT ", "Spedition"},
        {"sales transport", PaymentType::debit, "Transport", "Transport"},
        {"purchase fuel", PaymentType::credit, "Fuel", "Fuel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEditorFields f(NoteKind::credit, kSavedAt);
        f.paymentType = c.direction;
        f.clientName.setText(u" Northwind "_qs);
        f.clientMol.setText(u" Maria "_qs);
        f.originalInvoiceNumber.setText(u" 0000000007 "_qs);
        f.lineItems = {draft(c.itemType)};
        f.isCopy = true;
        f.sourceTotalAmount = 120;
        // All three leading arguments are given this time, and the checks below find each one in
        // its own field of the note.
        const CreditNote n = buildCreditNoteFromEditor(u"c/credit_notes/CN_1.pdf"_qs, u"cn-1"_qs, kSavedAt, f);
        EXPECT_EQ(n.clientName, u" Northwind "_qs);
        EXPECT_EQ(n.clientMol, u" Maria "_qs);
        EXPECT_FALSE(n.clientEmail) << "an empty text is none";
        EXPECT_EQ(n.originalInvoiceNumber, u"0000000007"_qs);
        // Stops the test here if the list is empty, because the next line indexes it.
        ASSERT_EQ(n.items.size(), 1);
        EXPECT_EQ(n.items[0].itemType, QString::fromUtf8(c.stored));
        EXPECT_EQ(n.id, u"cn-1"_qs);
        EXPECT_EQ(n.fileUrl, u"c/credit_notes/CN_1.pdf"_qs);
        EXPECT_EQ(n.updatedAt, kSavedAt);
        // The builder receives an update time only, so it must leave the creation time empty
        // instead of copying the other one into it.
        EXPECT_FALSE(n.createdAt);
        EXPECT_TRUE(n.isCopy);
        EXPECT_EQ(n.sourceTotalAmount, 120);
        EXPECT_EQ(n.paymentType, c.direction);
    }
}

// Stands in for the user: the answers are set in advance, and the questions and messages are
// recorded for the checks. Its coroutines return without suspending, so a save passes through them
// without waiting. By default every question is declined, so a test that forgets to script an
// answer sees the save stop.
class ScriptedScreen final : public NoteSaveScreen {
public:
    bool shown = true;
    bool valid = true;
    // None means that the user closed the question without choosing, which cancels the save.
    std::optional<PaymentType> classification;
    bool saveUnlinked = false;
    int classifyAsked = 0;
    QList<QString> unlinkedAsked;
    QList<QString> snacks;
    // These two count the calls that lift the leave guard and put it back. A successful save lifts
    // it once; a failed hand-off must put it back.
    int allowed = 0;
    int disallowed = 0;

    bool isShown() const override { return shown; }
    // Fixes the language of the expected snack texts, which are therefore compared in Bulgarian.
    Language language() const override { return Language::bulgarian; }
    bool validateForm() override { return valid; }
    QCoro::Task<std::optional<PaymentType>> classifyUnlinkedNote() override
    {
        ++classifyAsked;
        co_return classification;
    }
    // The arguments are taken by value because a coroutine keeps its own copies in its frame,
    // while a reference to a caller's temporary could dangle after a suspension.
    QCoro::Task<bool> confirmSaveUnlinked(QString number, QString kind) override
    {
        // Number and kind are joined into one text, for example "INV-9|credit note", so that a
        // single comparison covers both.
        unlinkedAsked.append(number + u'|' + kind);
        co_return saveUnlinked;
    }
    QCoro::Task<void> allowLeaving() override
    {
        ++allowed;
        co_return;
    }
    void stopAllowingLeaving() override { ++disallowed; }
    void showSnack(NoteSnackKind, const QString& text) override { snacks.append(text); }
};

// Finds a number only on an exact match, so the caller has to trim it first. An unknown number
// returns the default result, whose outcome is not "found"; the fail switch covers the other case,
// a look-up that cannot answer at all.
class KnownInvoices final : public OriginalInvoiceLookup {
public:
    QList<QString> numbers;
    bool fail = false;
    QCoro::Task<InvoiceNumberLookup> findByNumber(QString number) override
    {
        // Thrown inside a coroutine, the error is kept in the task and reaches the caller when it
        // awaits the result, not at the call itself.
        if (fail)
            throw StateError(u"offline"_qs);
        InvoiceNumberLookup r;
        if (numbers.contains(number)) {
            r.outcome = InvoiceNumberLookup::Outcome::found;
            r.invoice = Invoice{};
        }
        co_return r;
    }
};

// A blank original invoice number leads to the classify question, and its answer replaces the type
// in the editor. Any other number is looked up, and only a missing invoice asks whether to save
// unlinked. So no row asks both questions. A linked credit note without a type falls back to
// credit, a purchase.
TEST(NoteSaveChecksTest, DirectionAndOriginalInvoiceDecideWhetherTheSaveGoesOn)
{
    struct Case {
        const char* name;
        NoteKind kind;
        QString original;
        // The type already in the editor does not spare an unlinked note the question: the
        // cancelled row holds debit here and still saves nothing.
        std::optional<PaymentType> editorType;
        std::optional<PaymentType> classification;
        bool invoiceExists;
        bool saveUnlinked;
        bool shown;
        std::optional<PaymentType> saved; // none: nothing handed over
        int classifyAsked;
        int unlinkedAsked;
    } cases[] = {
        {"linked credit without type is a purchase", NoteKind::credit, u"INV-1"_qs, std::nullopt, std::nullopt, true, false, true, PaymentType::credit, 0, 0},
        {"linked credit keeps its type", NoteKind::credit, u"INV-1"_qs, PaymentType::debit, std::nullopt, true, false, true, PaymentType::debit, 0, 0},
        {"linked debit keeps its type", NoteKind::debit, u"INV-1"_qs, PaymentType::credit, std::nullopt, true, false, true, PaymentType::credit, 0, 0},
        {"unlinked, classified", NoteKind::credit, u"  "_qs, std::nullopt, PaymentType::debit, false, false, true, PaymentType::debit, 1, 0},
        {"unlinked, cancelled", NoteKind::debit, QString(), PaymentType::debit, std::nullopt, false, false, true, std::nullopt, 1, 0},
        {"missing invoice, cancelled", NoteKind::credit, u" INV-9 "_qs, PaymentType::credit, std::nullopt, false, false, true, std::nullopt, 0, 1},
        {"missing invoice, save unlinked", NoteKind::debit, u"INV-9"_qs, PaymentType::debit, std::nullopt, false, true, true, PaymentType::debit, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ManualClock clock(kSavedAt);
        ScriptedScreen screen;
        screen.classification = c.classification;
        screen.saveUnlinked = c.saveUnlinked;
        screen.shown = c.shown;
        KnownInvoices invoices;
        // The invoice is registered under the trimmed number, because the look-up compares
        // exactly.
        if (c.invoiceExists)
            invoices.numbers = {c.original.trimmed()};
        // Written by the hand-off callback through a reference. It stays none when the callback
        // did not run, and that is how a stopped save is recognised.
        std::optional<PaymentType> handed;
        int closes = 0;
        if (c.kind == NoteKind::credit) {
            CreditNoteEditorState state({.now = kSavedAt});
            state.fields().paymentType = c.editorType;
            state.fields().originalInvoiceNumber.setText(c.original);
            state.fields().lineItems = {draft("transport")};
            state.finishOpening();
            // The first callback stands in for the store and returns the stored note; the second
            // closes the editor. Both capture locals by reference, which holds because the save
            // finishes inside this block.
            NoteSaveAction<CreditNote> action(state, screen, invoices,
                [&](CreditNote n) -> QCoro::Task<CreditNote> { handed = n.paymentType; co_return n; },
                [&](CreditNote) { ++closes; });
            runTask(action.save());
        } else {
            DebitNoteEditorState state(std::nullopt, clock, kSavedAt);
            state.fields().paymentType = c.editorType;
            state.fields().originalInvoiceNumber.setText(c.original);
            state.fields().lineItems = {draft("transport")};
            state.finishOpening();
            NoteSaveAction<DebitNote> action(state, screen, invoices,
                [&](DebitNote n) -> QCoro::Task<DebitNote> { handed = n.paymentType; co_return n; },
                [&](DebitNote) { ++closes; });
            runTask(action.save());
        }
        EXPECT_EQ(handed, c.saved);
        // The editor closes exactly once after a hand-off and not at all when a check stopped the
        // save.
        EXPECT_EQ(closes, c.saved ? 1 : 0);
        EXPECT_EQ(screen.classifyAsked, c.classifyAsked);
        EXPECT_EQ(screen.unlinkedAsked.size(), c.unlinkedAsked);
        if (c.unlinkedAsked) {
            // The question shows the trimmed number: " INV-9 " on a credit note is recorded as
            // "INV-9|credit note". The kind arrives in English although the screen's language is
            // Bulgarian.
            EXPECT_EQ(screen.unlinkedAsked[0], c.original.trimmed() + (c.kind == NoteKind::credit ? u"|credit note"_qs : u"|debit note"_qs));
        }
    }
}

// A look-up that throws is treated like a missing invoice: the user is asked, and the scripted
// "no" stops the save.
TEST(NoteSaveChecksTest, AFailedLookUpAsksAndAGoneScreenPasses)
{
    KnownInvoices invoices;
    invoices.fail = true;
    ScriptedScreen screen;
    EXPECT_FALSE(runTask(confirmOriginalInvoiceLink(u"INV-1"_qs, NoteKind::credit, invoices, screen)));
    EXPECT_EQ(screen.unlinkedAsked.size(), 1);
    // With no screen left there is nobody to ask, so the link check lets the note through although
    // the look-up would still fail.
    screen.shown = false;
    EXPECT_TRUE(runTask(confirmOriginalInvoiceLink(u"INV-1"_qs, NoteKind::credit, invoices, screen)));
    // The type check goes the other way: the debit passed in is not used as an answer, and the
    // result is none, which stops the save.
    EXPECT_FALSE(runTask(resolveNotePaymentType(NoteKind::credit, QString(), PaymentType::debit, screen)))
        << "an unlinked note cannot be classified without a screen";
}

// Holds the first save open inside its hand-off so that a second one overlaps it. The clock is
// manual, so the overlap lasts until the test moves the time and does not depend on timing.
TEST(NoteSaveActionTest, TheEditorClosesWithTheStoredNoteAndASecondSaveIsRefused)
{
    testing::ManualClock clock(kSavedAt);
    ScriptedScreen screen;
    KnownInvoices invoices;
    CreditNoteEditorState state({.now = kSavedAt});
    state.fields().paymentType = PaymentType::credit;
    state.fields().originalInvoiceNumber.setText(u"INV-1"_qs);
    state.fields().lineItems = {draft("transport")};
    invoices.numbers = {u"INV-1"_qs};
    state.finishOpening();
    int handlerCalls = 0;
    std::optional<CreditNote> closedWith;
    NoteSaveAction<CreditNote> action(state, screen, invoices,
        [&](CreditNote n) -> QCoro::Task<CreditNote> {
            ++handlerCalls;
            // Suspends the hand-off until the clock advances by 50 ms. Without this wait the first
            // save would be over before the second began.
            co_await clock.sleep(50ms);
            // The stored note differs from the one handed over in id and number, so the check at
            // the end can tell which of the two the editor closed with.
            n.id = u"cn-77"_qs;
            n.creditNoteNumber = u"0000000077"_qs;
            co_return n;
        },
        [&](CreditNote n) { closedWith = n; });

    // A QCoro task starts running at the call, so the save is already waiting in the hand-off when
    // the next line looks at the state.
    QCoro::Task<void> first = action.save();
    EXPECT_TRUE(state.isSaving);
    EXPECT_TRUE(state.hasUnsavedChanges()) << "nothing leaves while the save runs";
    // Returns at once with a message instead of queueing behind the first save; the call count of
    // 1 shows that the hand-off was not entered again.
    runTask(action.save());
    EXPECT_EQ(handlerCalls, 1);
    ASSERT_EQ(screen.snacks.size(), 1);
    EXPECT_EQ(screen.snacks[0], u"Грешка при запазване на кредитно известие: Credit note save is already in progress."_qs);
    clock.advance(50ms);
    // A task can be moved but not copied, hence std::move. The advance above has ended the sleep,
    // so the first save can finish here.
    runTask(std::move(first));
    EXPECT_FALSE(state.isSaving);
    ASSERT_TRUE(closedWith);
    EXPECT_EQ(closedWith->id, u"cn-77"_qs);
    EXPECT_EQ(closedWith->creditNoteNumber, u"0000000077"_qs) << "the stored number, not the empty typed one";
    // One call for two saves: the refused one must not lift the guard.
    EXPECT_EQ(screen.allowed, 1);
    EXPECT_TRUE(action.handedOver());
}

// An error from the hand-off must not escape to the caller. It turns into a snack and a false
// result, the saving flag falls back, and the leave guard is restored, so the unsaved note stays
// in the editor.
TEST(NoteSaveActionTest, AFailedHandOffKeepsTheEditorOpenAndTheGuardAsking)
{
    testing::ManualClock clock(kSavedAt);
    ScriptedScreen screen;
    KnownInvoices invoices;
    DebitNoteEditorState state(std::nullopt, clock, kSavedAt);
    state.fields().lineItems = {draft("transport")};
    state.finishOpening();
    // The note names no original invoice, so the classify question comes first and needs an
    // answer, or the save would end before the failing hand-off.
    screen.classification = PaymentType::debit;
    int closes = 0;
    // The co_return after the throw is not reached, but it makes the lambda a coroutine, so that
    // the error travels in the task as it would from a real store.
    NoteSaveAction<DebitNote> action(state, screen, invoices,
        [](DebitNote) -> QCoro::Task<DebitNote> { throw StateError(u"Network unreachable"_qs); co_return DebitNote{}; },
        [&](DebitNote) { ++closes; });
    EXPECT_FALSE(runTask(action.saveForGuard()));
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(state.isSaving);
    EXPECT_EQ(screen.disallowed, 1);
    ASSERT_EQ(screen.snacks.size(), 1);
    EXPECT_EQ(screen.snacks[0], u"Грешка при запазване на дебитно известие: Network unreachable"_qs);
    EXPECT_EQ(noteSaveErrorText(NoteKind::debit, Language::english, u"x"_qs), u"Error saving debit note: x"_qs);
}

// Type and original invoice are both valid here, so the missing lines are the only thing that can
// stop the save.
TEST(NoteSaveActionTest, ANoteWithoutLinesIsRefusedBeforeItsNumberIsDrawn)
{
    testing::ManualClock clock(kSavedAt);
    KnownInvoices invoices;
    invoices.numbers = {u"INV-1"_qs};
    // Shared by both blocks, so the final check covers the credit and the debit editor together.
    int handed = 0;
    {
        ScriptedScreen screen;
        CreditNoteEditorState state({.now = kSavedAt});
        state.fields().paymentType = PaymentType::debit;
        state.fields().originalInvoiceNumber.setText(u"INV-1"_qs);
        state.fields().lineItems.clear();
        state.finishOpening();
        NoteSaveAction<CreditNote> action(state, screen, invoices,
            [&](CreditNote n) -> QCoro::Task<CreditNote> { ++handed; co_return n; }, [](CreditNote) {});
        runTask(action.save());
        // Comparing the whole list also proves that the refusal is the only message shown.
        EXPECT_EQ(screen.snacks, QStringList{u"Кредитното известие трябва да съдържа поне един артикул"_qs});
    }
    {
        ScriptedScreen screen;
        DebitNoteEditorState state(std::nullopt, clock, kSavedAt);
        state.fields().paymentType = PaymentType::debit;
        state.fields().originalInvoiceNumber.setText(u"INV-1"_qs);
        state.fields().lineItems.clear();
        state.finishOpening();
        NoteSaveAction<DebitNote> action(state, screen, invoices,
            [&](DebitNote n) -> QCoro::Task<DebitNote> { ++handed; co_return n; }, [](DebitNote) {});
        runTask(action.save());
        EXPECT_EQ(screen.snacks, QStringList{u"Дебитното известие трябва да съдържа поне един артикул"_qs});
    }
    EXPECT_EQ(handed, 0) << "nothing reaches the repository, so no number is drawn";
}

// A missing or blank due date drops both its row and the payment sentence. A blank original
// invoice shows N/A, whose slash is escaped to &#47;, and a blank reason drops the reason row.
TEST(NoteEmailHtmlTest, BodyNamesTheNoteAndEscapesEveryText)
{
    struct Case {
        const char* name;
        NoteKind kind;
        std::optional<QString> due;
        std::optional<QString> original;
        QString reason;
        QList<QString> present;
        QList<QString> absent;
    } cases[] = {
        {"credit without due date", NoteKind::credit, std::nullopt, std::nullopt, u"Returned goods"_qs,
            {u"Credit Note 0000000042"_qs, u"Credit Note Number"_qs, u"N&#47;A"_qs, u"your credit note."_qs,
                u"If any information needs correction or clarification, please contact us."_qs, u"Credit Note details"_qs,
                u"Returned goods"_qs, u"FINANCIAL DOCUMENTS"_qs},
            {u"Due Date"_qs, u"Please process payment by"_qs}},
        {"debit with due date", NoteKind::debit, u"31.01.2025"_qs, u"0000000007"_qs, u"  "_qs,
            {u"Debit Note 0000000042"_qs, u"Due Date"_qs, u"Please process payment by 31.01.2025. If you need any clarification, please contact us."_qs,
                u"0000000007"_qs},
            {u"N&#47;A"_qs, u"Reason"_qs}},
        {"blank original invoice", NoteKind::debit, u" "_qs, u"  "_qs, u"Late fee"_qs,
            {u"N&#47;A"_qs, u"If you need any clarification, please contact us."_qs},
            {u"Due Date"_qs, u"Please process payment by"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The nearest double to 2.675 lies slightly below it, so plain formatting to two decimals
        // would give 2.67. The body must show 2.68, which is why this amount is used.
        NoteEmailContent content{.kind = c.kind, .clientName = u"Tom & Jerry <Ltd>"_qs, .companyName = u"Quick \"Cargo\""_qs,
            .currency = u"EUR"_qs, .issueDateText = u"01.01.2025"_qs, .dueDateText = c.due, .number = u"0000000042"_qs,
            .originalInvoiceNumber = c.original, .reason = c.reason, .totalText = noteEmailTotalText(2.675)};
        const QString html = buildNoteEmailHtml(content);
        for (const QString& text : c.present)
            EXPECT_TRUE(html.contains(text)) << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(html.contains(text)) << text.toStdString();
        EXPECT_TRUE(html.contains(u"Dear Tom &amp; Jerry &lt;Ltd&gt;,"_qs));
        EXPECT_FALSE(html.contains(u"<Ltd>"_qs));
        EXPECT_TRUE(html.contains(u"2.68 EUR"_qs));
        EXPECT_TRUE(html.contains(u"Total amount (EUR)"_qs));
        EXPECT_TRUE(html.contains(u"Kind regards,"_qs));
        EXPECT_TRUE(html.contains(u"lang=\"en\""_qs));
    }
    // Two decimals are written even when the last is zero, and thousands are not grouped.
    EXPECT_EQ(noteEmailTotalText(1234.5), u"1234.50"_qs);

    // The debit kind's body names the debit note only.
    NoteEmailContent credit{.kind = NoteKind::credit, .clientName = u"Acme"_qs, .companyName = u"Cargo"_qs,
        .currency = u"BGN"_qs, .issueDateText = u"01.01.2025"_qs, .dueDateText = u"31.01.2025"_qs, .number = u"0000000042"_qs,
        .originalInvoiceNumber = u"0000000007"_qs, .reason = u"Late fee"_qs, .totalText = u"12.00"_qs};
    // Only the kind differs from the credit content, so a "Credit Note" left in the body would
    // have to come from the wording and not from the data.
    NoteEmailContent debit = credit;
    debit.kind = NoteKind::debit;
    const QString html = buildNoteEmailHtml(debit);
    EXPECT_TRUE(html.contains(u"Debit Note 0000000042"_qs));
    EXPECT_FALSE(html.contains(u"Credit Note"_qs));
}

} // namespace
} // namespace quorvane

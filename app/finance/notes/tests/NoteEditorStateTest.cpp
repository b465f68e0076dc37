// The state of the note editors without a screen: the fields of new and stored notes, the snapshot
// and the unsaved-changes rules, line positions and edits, the customer fill, the debit preview
// debounce on a manual clock and the range of the date pickers.

#include "core/runtime/AppErrors.h"
#include "core/runtime/Json.h"
#include "finance/notes/NoteEditorState.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

const Instant kNow = Instant::fromUtcMicros(1735689600LL * 1000000); // 2025-01-01T00:00:00Z

// The id follows from the position, so two lines made with the same position also share an id.
// Vehicle identity and trip are filled because the tests check that they survive loading and
// editing.
InvoiceLineItem line(qint64 position, const QString& description)
{
    InvoiceLineItem l;
    l.id = u"line-"_qs + QString::number(position);
    l.position = position;
    l.vehicle = u"CA 1234 AB"_qs;
    l.vehicleIdentityId = u"veh-1"_qs;
    l.itemType = u"Transport"_qs;
    l.description = description;
    l.quantity = 2;
    l.quantityType = InvoiceQuantityType::tonnes;
    l.unitPrice = 1.25;
    l.tripId = u"trip-9"_qs;
    return l;
}

// Due date, payment type and client address are left out on purpose: the tests below rely on the
// editor keeping them empty. The client name is also typed out again in the unsaved-changes rows,
// so the two must stay the same.
CreditNote storedCreditNote()
{
    CreditNote n;
    n.id = u"cn-1"_qs;
    n.creditNoteNumber = u"0000000042"_qs;
    n.issueDate = Instant::fromUtcMicros(1733011200LL * 1000000);
    n.clientName = u"Northwind Haulage"_qs;
    n.clientEmail = u"billing@northwind.test"_qs;
    n.reason = u"Returned pallets"_qs;
    n.notes = u"Stored remark"_qs;
    n.taxRate = 7.5;
    n.taxAmountOverride = 12;
    n.currency = u"BGN"_qs;
    n.status = DocumentStatus::sent;
    n.items = {line(0, u"First"_qs), line(1, u"Second"_qs)};
    return n;
}

DebitNote storedDebitNote()
{
    DebitNote n;
    n.id = u"dn-1"_qs;
    // Blank but not empty, to show that a number made of spaces counts as no number.
    n.debitNoteNumber = u"  "_qs;
    n.issueDate = kNow;
    n.dueDate = kNow.addSecs(86400 * 10);
    n.clientName = u"Contoso Freight"_qs;
    n.reason = u"Extra waiting time"_qs;
    n.taxRate = 20;
    n.paymentType = PaymentType::credit;
    n.status = DocumentStatus::paid;
    n.currency = u"EUR"_qs;
    return n;
}

TEST(NoteEditorFieldsTest, NewNotesOpenWithTheirDefaultsAndAskNothingWhenLeftAlone)
{
    testing::ManualClock clock(kNow);
    CreditNoteEditorState credit({.now = kNow});
    DebitNoteEditorState debit(std::nullopt, clock, kNow);
    struct Case {
        const char* name;
        // Both editors are reached through their common base, so one loop checks the same defaults
        // for each kind. The pointers refer to the two locals above, which outlive the loop.
        NoteEditorState* state;
        DocumentStatus status;
    } cases[] = {// A new credit note is one we issue (payment type debit) until said otherwise: sent.
        {"credit", &credit, DocumentStatus::sent}, {"debit", &debit, DocumentStatus::sent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteEditorFields& f = c.state->fields();
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.taxRate.text(), u"20.0"_qs);
        EXPECT_EQ(f.currency, u"EUR"_qs);
        EXPECT_EQ(f.notes.text(), kNoteLegalRemark);
        EXPECT_EQ(f.issueDate, kNow);
        ASSERT_TRUE(f.dueDate);
        // The default due date is 30 days after the opening: 1 January plus 30 days is 31 January.
        // The date is read in UTC because a local zone behind it would give the day before.
        EXPECT_EQ(f.dueDate->toDateTime().toUTC().date(), QDate(2025, 1, 31));
        EXPECT_EQ(f.paymentType, PaymentType::debit);
        EXPECT_TRUE(f.isNumberAuto);
        EXPECT_TRUE(f.lineItems.isEmpty());
        // Before the opening is finished the state reports unsaved changes even though nothing was
        // touched; finishOpening is what lets the real comparison answer.
        EXPECT_TRUE(c.state->hasUnsavedChanges()) << "held back until the first frame";
        c.state->finishOpening();
        EXPECT_FALSE(c.state->hasUnsavedChanges());
    }
    // The uneven spacing, a blank before the comma here and a double blank in the next text, is
    // part of the expected remark. Tidying it up would change the text and fail these checks.
    EXPECT_TRUE(kNoteLegalRemark.contains(u"чл. 7 , ал. 1"_qs));
    EXPECT_TRUE(kNoteLegalRemark.contains(u"реквизити  на фактурата"_qs));
}

// Values the stored note lacks stay empty instead of taking the defaults of a new note. Otherwise
// merely opening an old note would add a due date or a payment type to it.
TEST(NoteEditorFieldsTest, StoredNotesFillEveryFieldAndKeepWhatIsNotShown)
{
    const auto credit = NoteEditorFields::fromCreditNote(storedCreditNote(), kNow);
    EXPECT_EQ(credit->number.text(), u"0000000042"_qs);
    EXPECT_FALSE(credit->isNumberAuto);
    EXPECT_EQ(credit->clientName.text(), u"Northwind Haulage"_qs);
    EXPECT_EQ(credit->clientAddress.text(), QString()) << "none gives an empty text";
    EXPECT_EQ(credit->taxRate.text(), u"7.5"_qs);
    // A whole amount is shown with one decimal, so 12 becomes "12.0", the same form as the default
    // rate "20.0".
    EXPECT_EQ(credit->taxAmount.text(), u"12.0"_qs);
    EXPECT_EQ(credit->totalAmount.text(), QString());
    EXPECT_EQ(credit->notes.text(), u"Stored remark"_qs);
    EXPECT_EQ(credit->loadedReason, u"Returned pallets"_qs);
    EXPECT_EQ(credit->status, DocumentStatus::sent);
    EXPECT_EQ(credit->currency, u"BGN"_qs);
    EXPECT_FALSE(credit->dueDate) << "a credit note without due date keeps none";
    EXPECT_FALSE(credit->paymentType) << "nor a payment type it did not have";
    ASSERT_EQ(credit->lineItems.size(), 2);
    EXPECT_EQ(credit->lineItems[1].description, u"Second"_qs);
    EXPECT_EQ(credit->lineItems[1].vehicleIdentityId, u"veh-1"_qs);
    EXPECT_EQ(credit->lineItems[1].tripId, u"trip-9"_qs);

    const Json snap = Json::parse(credit->snapshot().toStdString());
    // A missing value is written as null and its key stays, so the snapshot has the same keys
    // whatever the note holds.
    EXPECT_TRUE(snap["dueDate"].is_null());
    EXPECT_TRUE(snap["paymentType"].is_null());

    const auto debit = NoteEditorFields::fromDebitNote(storedDebitNote(), kNow);
    EXPECT_TRUE(debit->isNumberAuto) << "a blank stored number is drawn again";
    EXPECT_EQ(debit->paymentType, PaymentType::credit);
    EXPECT_EQ(debit->status, DocumentStatus::paid);
    EXPECT_EQ(debit->notes.text(), QString()) << "a stored note without notes shows none";
    EXPECT_FALSE(debit->loadedNotes);
}

// The snapshot text is compared as a whole to find changes, so its keys, their order and the form
// of each value matter. A new editable field has to be added to the snapshot, and to the list
// here, before an edit to it can count as unsaved.
TEST(NoteEditorFieldsTest, SnapshotHoldsTheTwentyThreeValuesInOrder)
{
    auto f = NoteEditorFields::fromCreditNote(storedCreditNote(), kNow);
    // The stored note has no due date; setting one lets the test see how an instant is written, in
    // UTC with six decimals.
    f->dueDate = kNow;
    const Json snap = Json::parse(f->snapshot().toStdString());
    std::vector<std::string> keys;
    // This walks the keys in the order they were written. The expected list is not alphabetical,
    // so the check needs a Json type that keeps insertion order.
    for (const auto& [key, value] : snap.items())
        keys.push_back(key);
    const std::vector<std::string> expected = {"number", "clientName", "clientEmail", "clientAddress",
        "clientVatNumber", "clientPhoneNumber", "clientMol", "clientEik", "iban", "originalInvoiceNumber", "notes",
        "paymentTerms", "taxRate", "taxAmount", "totalAmount", "issueDate", "dueDate", "currency", "paymentType",
        "status", "isCopy", "isNumberAuto", "lineItems"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(snap["status"], "sent");
    EXPECT_EQ(snap["dueDate"], "2025-01-01T00:00:00.000000Z");
    ASSERT_EQ(snap["lineItems"].size(), 2u);
    std::vector<std::string> lineKeys;
    for (const auto& [key, value] : snap["lineItems"][0].items())
        lineKeys.push_back(key);
    const std::vector<std::string> expectedLine = {"id", "position", "vehicle", "itemType", "description",
        "quantity", "quantityType", "unitPrice", "netAmountOverride", "taxAmountOverride", "taxRate",
        "transactionDate", "sourceDocumentNumber", "sourceCountry", "notes", "tripId"};
    EXPECT_EQ(lineKeys, expectedLine);
    // Each value in its own form: the quantity type by name, numbers as numbers, none as null.
    const Json& second = snap["lineItems"][1];
    EXPECT_EQ(second["id"], "line-1");
    EXPECT_EQ(second["position"], 1);
    EXPECT_EQ(second["description"], "Second");
    EXPECT_EQ(second["quantity"], 2.0);
    EXPECT_EQ(second["quantityType"], "tonnes");
    EXPECT_EQ(second["unitPrice"], 1.25);
    EXPECT_TRUE(second["netAmountOverride"].is_null());
    EXPECT_TRUE(second["transactionDate"].is_null());

    // What the snapshot leaves out does not count as a change.
    const QString before = f->snapshot();
    // None of these five values has a key in the snapshot, so changing them alone does not make
    // the editor ask before closing. The vehicle identity is the least obvious one, as the vehicle
    // text beside it does count.
    f->lineItems[0].vehicleIdentityId = u"veh-2"_qs;
    f->exchangeRateDate = kNow;
    f->paymentTermStartDate = kNow;
    f->sourceTotalAmount = 99;
    f->loadedReason = u"other"_qs;
    EXPECT_EQ(f->snapshot(), before);
}

// The answer comes from comparing the current snapshot with the baseline and not from a flag set
// on each edit, which is why typing a change and undoing it leaves nothing unsaved. Texts are
// compared as typed, so a single trailing blank counts. A running save reports true even with
// unchanged fields.
TEST(NoteEditorStateTest, UnsavedChangesFollowTheSnapshotAgainstTheBaseline)
{
    struct Case {
        const char* name;
        // Each edit acts on a fresh state opened from the same stored note, so the rows cannot
        // influence each other. An empty optional passed to appendLine, applyEditedLine or
        // fillClientFromCustomer means that the dialog was dismissed, and it must change nothing.
        std::function<void(CreditNoteEditorState&)> edit;
        bool unsaved;
    } cases[] = {
        {"nothing", [](CreditNoteEditorState&) {}, false},
        {"typed and restored", [](CreditNoteEditorState& s) {
             s.fields().clientName.setText(u"Northwind Haulage Ltd"_qs);
             s.fields().clientName.setText(u"Northwind Haulage"_qs);
         }, false},
        {"trailing blank", [](CreditNoteEditorState& s) { s.fields().clientName.setText(u"Northwind Haulage "_qs); }, true},
        {"copy switch", [](CreditNoteEditorState& s) { s.setIsCopy(true); }, true},
        {"status", [](CreditNoteEditorState& s) { s.setStatus(DocumentStatus::paid); }, true},
        {"payment type", [](CreditNoteEditorState& s) { s.setPaymentType(PaymentType::credit); }, true},
        {"currency", [](CreditNoteEditorState& s) { s.setCurrency(u"USD"_qs); }, true},
        {"due date picked", [](CreditNoteEditorState& s) { s.setDueDate(kNow); }, true},
        {"line removed", [](CreditNoteEditorState& s) { s.removeLine(0); }, true},
        {"line dialog dismissed", [](CreditNoteEditorState& s) { s.appendLine(std::nullopt); s.applyEditedLine(0, std::nullopt); }, false},
        {"no customer chosen", [](CreditNoteEditorState& s) { s.fillClientFromCustomer(std::nullopt); }, false},
        {"saving", [](CreditNoteEditorState& s) { s.isSaving = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreditNoteEditorState state({.note = storedCreditNote(), .now = kNow});
        state.finishOpening();
        c.edit(state);
        EXPECT_EQ(state.hasUnsavedChanges(), c.unsaved);
    }
}

// An import stays unsaved until the adopted note has an id and, if it came with a source PDF, a
// file address that is not blank. With a PDF and the id "cn-7" but the address "  ", the answer is
// therefore still true; without a PDF the id alone is enough.
TEST(NoteEditorStateTest, AnImportCountsAsUnsavedUntilStoredWithItsPdf)
{
    struct Case {
        const char* name;
        bool withPdf;
        std::optional<QString> savedId;
        std::optional<QString> fileUrl;
        bool unsaved;
    } cases[] = {
        {"not saved", true, std::nullopt, std::nullopt, true},
        {"saved, PDF not stored", true, u"cn-7"_qs, std::nullopt, true},
        {"saved, blank PDF address", true, u"cn-7"_qs, u"  "_qs, true},
        {"saved with its PDF", true, u"cn-7"_qs, u"c/credit_notes/CN_7_1.pdf"_qs, false},
        {"no source PDF, saved", false, u"cn-7"_qs, std::nullopt, false},
        {"no source PDF, not saved", false, std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreditNote imported = storedCreditNote();
        // An imported note has not been stored yet, so the id of the stored sample has to go.
        imported.id.reset();
        CreditNoteEditorState::Opening opening{.note = imported, .importedAndUnsaved = true, .now = kNow};
        // The source PDF is set only in rows that have one, because its presence is what makes the
        // file address a condition.
        if (c.withPdf)
            opening.sourcePdf = QByteArray("%PDF-1.4");
        CreditNoteEditorState state(opening);
        state.finishOpening();
        // Rows without an id skip the adoption, as if the save had not happened. In the others
        // only the id and file address differ from the imported note, so the answer depends on
        // those two.
        if (c.savedId) {
            CreditNote saved = imported;
            saved.id = c.savedId;
            saved.fileUrl = c.fileUrl;
            // This has to come after finishOpening: earlier the state would report unsaved changes
            // whatever was adopted.
            adoptSavedCreditNote(state, saved);
        }
        EXPECT_EQ(state.hasUnsavedChanges(), c.unsaved);
    }
}

// A new line takes the highest position plus one, whatever position it brings. After B is removed,
// 0 and 2 remain, so D gets 3; using the number of lines, 2, would collide with C.
TEST(NoteEditorStateTest, LinePositionsGrowPastGapsAndEditsKeepTheLineIdentity)
{
    CreditNote note = storedCreditNote();
    note.items = {line(0, u"A"_qs), line(1, u"B"_qs), line(2, u"C"_qs)};
    CreditNoteEditorState state({.note = note, .now = kNow});
    state.removeLine(1);
    state.appendLine(line(0, u"D"_qs));
    QList<qint64> positions;
    for (const LineItemDraft& d : state.fields().lineItems)
        positions.append(d.position);
    EXPECT_EQ(positions, (QList<qint64>{0, 2, 3}));

    // An empty list starts at 0, although the line passed in says 5.
    CreditNoteEditorState empty({.now = kNow});
    empty.appendLine(line(5, u"E"_qs));
    ASSERT_EQ(empty.fields().lineItems.size(), 1);
    EXPECT_EQ(empty.fields().lineItems[0].position, 0);

    // The test changes the identity of the returned line (id, position, vehicle, item type,
    // quantity type and trip) as well as its contents. Applying it must take over the contents and
    // ignore the rest.
    InvoiceLineItem edited = state.fields().lineForEditing(0);
    EXPECT_EQ(edited.tripId, u"trip-9"_qs);
    edited.id = u"other"_qs;
    edited.position = 9;
    edited.vehicle = u"PB 0000 XX"_qs;
    edited.itemType = u"Spedition"_qs;
    edited.quantityType = InvoiceQuantityType::count;
    edited.tripId.reset();
    edited.description = u"Edited"_qs;
    edited.quantity = 3;
    edited.unitPrice = 4.5;
    edited.netAmountOverride = 10;
    edited.sourceCountry = u"RO"_qs;
    state.applyEditedLine(0, edited);
    // A reference into the list, taken after the edit was applied. It would dangle if a line were
    // added or removed before the checks below.
    const LineItemDraft& d = state.fields().lineItems[0];
    EXPECT_EQ(d.id, u"line-0"_qs);
    EXPECT_EQ(d.position, 0);
    EXPECT_EQ(d.vehicle, u"CA 1234 AB"_qs);
    EXPECT_EQ(d.vehicleIdentityId, u"veh-1"_qs);
    EXPECT_EQ(d.itemType, u"Transport"_qs);
    EXPECT_EQ(d.quantityType, InvoiceQuantityType::tonnes);
    EXPECT_EQ(d.tripId, u"trip-9"_qs);
    EXPECT_EQ(d.description, u"Edited"_qs);
    EXPECT_EQ(d.quantity, 3);
    EXPECT_EQ(d.unitPrice, 4.5);
    EXPECT_EQ(d.netAmountOverride, 10);
    EXPECT_EQ(d.sourceCountry, u"RO"_qs);
}

// Choosing a customer replaces the client texts completely: a value the customer lacks empties its
// field, so that nothing of the previous client remains beside the new name. The MOL is the
// current one if there is one, otherwise the responsible person.
TEST(NoteEditorStateTest, ACustomerOverwritesTheClientTexts)
{
    Customer full;
    full.name = u"Fabrikam Logistics"_qs;
    full.email = u"office@fabrikam.test"_qs;
    full.phoneNumber = u"+359 2 000 000"_qs;
    full.vatNumber = u"BG123456789"_qs;
    full.eik = u"123456789"_qs;
    full.address = u"Sofia, 1 Main St"_qs;
    full.iban = u"BG80BNBG96611020345678"_qs;
    full.currentMol = u"Maria Ivanova"_qs;
    full.responsiblePerson = u"Petar Petrov"_qs;
    // Still has a responsible person, so this customer tests the fallback, and its missing address
    // tests the emptying.
    Customer noMol = full;
    noMol.currentMol.reset();
    noMol.address.reset();
    Customer bare;
    bare.name = u"Bare Ltd"_qs;

    struct Case {
        const char* name;
        Customer customer;
        QString mol;
        QString address;
        QString iban;
    } cases[] = {
        {"full", full, u"Maria Ivanova"_qs, u"Sofia, 1 Main St"_qs, u"BG80BNBG96611020345678"_qs},
        {"responsible person as MOL, no address", noMol, u"Petar Petrov"_qs, QString(), u"BG80BNBG96611020345678"_qs},
        {"nothing but a name", bare, QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreditNoteEditorState state({.note = storedCreditNote(), .now = kNow});
        // Set first so that a customer without an address has something to clear. An empty field
        // before and after would prove nothing.
        state.fields().clientAddress.setText(u"Old address"_qs);
        state.fields().originalInvoiceNumber.setText(u"0000000007"_qs);
        state.fillClientFromCustomer(c.customer);
        const NoteEditorFields& f = state.fields();
        EXPECT_EQ(f.clientName.text(), c.customer.name);
        EXPECT_EQ(f.clientEmail.text(), c.customer.email);
        EXPECT_EQ(f.clientMol.text(), c.mol);
        EXPECT_EQ(f.clientAddress.text(), c.address);
        EXPECT_EQ(f.iban.text(), c.iban);
        EXPECT_EQ(f.clientEik.text(), c.customer.eik.value_or(QString()));
        EXPECT_EQ(f.originalInvoiceNumber.text(), u"0000000007"_qs) << "nothing else changes";
    }
}

// Every change restarts a 300 ms wait, and the preview revision rises only when the wait runs out.
// The redraw callback does not wait, so the screen follows each keystroke while the costlier
// preview lags behind.
TEST(DebitNoteEditorStateTest, KeystrokesCloseTogetherRaiseThePreviewOnce)
{
    testing::ManualClock clock(kNow);
    int redraws = 0;
    DebitNoteEditorState state(std::nullopt, clock, kNow, [&] { ++redraws; });
    state.finishOpening();
    for (int i = 0; i < 5; ++i) {
        // Types "C", "Co" and so on up to "Conto", so each pass really changes the text. The
        // keystrokes fall at 0, 100, 200, 300 and 400 ms, and the clock stands at 500 ms after the
        // loop.
        state.fields().clientName.setText(u"Contoso"_qs.left(i + 1));
        clock.advance(100ms);
    }
    EXPECT_EQ(state.previewRevision(), 0);
    EXPECT_GE(redraws, 5) << "every keystroke is drawn at once";
    // Moves the clock to 699 ms, 299 ms after the last keystroke, which is one millisecond too
    // early.
    clock.advance(199ms);
    EXPECT_EQ(state.previewRevision(), 0);
    clock.advance(1ms);
    EXPECT_EQ(state.previewRevision(), 1) << "300 ms after the last keystroke";
    // The wait fires once; without a further change the revision stays where it is.
    clock.advance(1000ms);
    EXPECT_EQ(state.previewRevision(), 1);

    state.setStatus(DocumentStatus::paid);
    clock.advance(300ms);
    EXPECT_EQ(state.previewRevision(), 2) << "setters schedule the preview too";

    state.fields().clientName.setText(u"Contoso Freight"_qs);
    // The keystroke just before has a refresh pending. Closing must drop it, or it would fire on
    // an editor that is gone.
    state.close();
    clock.advance(1000ms);
    EXPECT_EQ(state.previewRevision(), 2) << "a closed editor raises nothing";
}

// A forced refresh raises the revision at once and cancels the pending wait, so one edit does not
// count twice. The link to the fields has to survive, so the next edit starts a new wait.
TEST(DebitNoteEditorStateTest, RefreshNowFlushesThePendingRedrawAndKeepsFollowingTheFields)
{
    testing::ManualClock clock(kNow);
    DebitNoteEditorState state(std::nullopt, clock, kNow);
    QList<qint64> told;
    // The listener reads the revision when it is called, so the recorded 1 and 2 also show that
    // the number rises before the listener runs.
    state.setPreviewRevisionListener([&] { told.append(state.previewRevision()); });
    state.finishOpening();
    state.fields().clientName.setText(u"Contoso"_qs);
    ASSERT_TRUE(state.hasPendingPreviewRefresh());
    state.refreshPreviewNow();
    EXPECT_EQ(state.previewRevision(), 1);
    EXPECT_FALSE(state.hasPendingPreviewRefresh());
    clock.advance(1000ms);
    EXPECT_EQ(state.previewRevision(), 1) << "the dropped timer does not raise it again";
    state.fields().clientName.setText(u"Contoso Freight"_qs);
    clock.advance(300ms);
    EXPECT_EQ(state.previewRevision(), 2) << "the fields are still followed after a forced refresh";
    EXPECT_EQ(told, (QList<qint64>{1, 2}));
    state.close();
    // Closing wins over a forced refresh: the call does nothing and the revision stays at 2.
    state.refreshPreviewNow();
    EXPECT_EQ(state.previewRevision(), 2) << "nothing after the editor closed";
}

// The debit editor watches its number field and switches to an automatic number as soon as the
// text is blank, spaces included. The credit editor keeps the old flag until updateNumberAuto is
// called, so code that reads the flag there has to call that first.
TEST(DebitNoteEditorStateTest, ClearingTheNumberMakesItAutomaticAtOnceOnlyInTheDebitEditor)
{
    testing::ManualClock clock(kNow);
    DebitNote stored = storedDebitNote();
    // The sample debit note has a blank number and would open as automatic already, so it gets a
    // real one before the field is cleared.
    stored.debitNoteNumber = u"0000000100"_qs;
    DebitNoteEditorState debit(stored, clock, kNow);
    EXPECT_FALSE(debit.fields().isNumberAuto);
    debit.fields().number.setText(u" "_qs);
    EXPECT_TRUE(debit.fields().isNumberAuto);

    CreditNoteEditorState credit({.note = storedCreditNote(), .now = kNow});
    credit.fields().number.setText(QString());
    EXPECT_FALSE(credit.fields().isNumberAuto) << "the credit editor updates it when an action runs";
    credit.fields().updateNumberAuto();
    EXPECT_TRUE(credit.fields().isNumberAuto);
}

// The text must match exactly, in lower case: "Credit" is refused just like "cash" or an empty
// text. The error comes before any change, so the earlier type stays.
TEST(DebitNoteEditorStateTest, OnlyDebitAndCreditReachThePaymentType)
{
    testing::ManualClock clock(kNow);
    DebitNoteEditorState state(std::nullopt, clock, kNow);
    // A new note starts as debit, so setting credit first makes it visible if a refused value were
    // to fall back to the default.
    state.setPaymentType(u"credit"_qs);
    EXPECT_EQ(state.fields().paymentType, PaymentType::credit);
    for (const QString& bad : {u"Credit"_qs, u"cash"_qs, QString()}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(state.setPaymentType(bad), ArgumentError);
        EXPECT_EQ(state.fields().paymentType, PaymentType::credit);
    }
}

// The range starts on 1 January 2020 or on the note's own date, whichever is earlier, and ends ten
// years after today. A note dated 30 November 2019 moves the start to that day, while one from
// 2031 leaves it alone. From 29 February 2024 the end is 28 February 2034, as 2034 is not a leap
// year.
TEST(NoteDatePickerTest, RangeReachesTenYearsAheadAndTheNotesOwnDate)
{
    struct Case {
        QDate today;
        std::optional<QDate> noteDate;
        QDate first;
        QDate last;
    } cases[] = {
        {QDate(2025, 6, 1), std::nullopt, QDate(2020, 1, 1), QDate(2035, 6, 1)},
        {QDate(2031, 3, 15), QDate(2031, 3, 15), QDate(2020, 1, 1), QDate(2041, 3, 15)},
        {QDate(2025, 6, 1), QDate(2019, 11, 30), QDate(2019, 11, 30), QDate(2035, 6, 1)},
        {QDate(2024, 2, 29), QDate(2020, 1, 1), QDate(2020, 1, 1), QDate(2034, 2, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const NoteDateRange r = noteDatePickerRange(c.today, c.noteDate);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
        // Together with the next check this keeps today inside the range, so a picker that opens
        // on today has a valid starting date.
        EXPECT_LE(r.first, c.today);
        EXPECT_GE(r.last, c.today);
    }
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// A credit editor at least 600 wide moves its actions into the app bar; the debit editor keeps the
// action bar at every width tested. While saving, the credit editor disables its buttons, but the
// debit editor hides the email action and leaves save and close enabled without letting them run.
TEST(NoteActionAvailabilityTest, FlagsAndWidthDecideWhatIsOfferedAndEnabled)
{
    struct Case {
        const char* name;
        NoteKind kind;
        int width;
        // Empty flags mean a ready editor, so each row names only the state it is about.
        NoteEditorFlags flags;
        // "Enabled" is how a button looks and "runs" is whether pressing it does anything. They
        // differ for the debit editor: while it saves, save is enabled but does not run, and close
        // behaves the same way, also while opening. A caller has to check both.
        bool inAppBar, actionBar, emailShown, email, print, save, saveRuns, close, closeRuns, busy, printBusy;
    } cases[] = {
        {"credit 600 ready", NoteKind::credit, 600, {}, true, false, true, true, true, true, true, true, true, false, false},
        {"credit 599 ready", NoteKind::credit, 599, {}, false, true, true, true, true, true, true, true, true, false, false},
        {"credit opening", NoteKind::credit, 599, {.isInitializing = true}, false, true, true, false, false, false, false, false, false, true, false},
        {"credit saving", NoteKind::credit, 900, {.isSaving = true}, true, false, true, false, false, false, false, false, false, true, true},
        {"credit printing", NoteKind::credit, 900, {.isPrinting = true}, true, false, true, true, false, true, true, true, true, false, true},
        {"debit 599 ready", NoteKind::debit, 599, {}, false, true, true, true, true, true, true, true, true, false, false},
        {"debit opening", NoteKind::debit, 1200, {.isInitializing = true}, false, true, true, false, false, false, false, true, false, true, false},
        {"debit saving", NoteKind::debit, 1200, {.isSaving = true}, false, true, false, false, false, true, false, true, false, false, true},
        {"debit printing", NoteKind::debit, 1200, {.isPrinting = true}, false, true, true, true, false, true, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteActionAvailability a = noteActionAvailability(c.kind, c.width, c.flags);
        // The width flag follows the 600 limit for both kinds, even though the debit editor does
        // not move its actions because of it.
        EXPECT_EQ(a.wide, c.width >= 600);
        EXPECT_EQ(a.actionsInAppBar, c.inAppBar);
        EXPECT_EQ(a.showActionBar, c.actionBar);
        EXPECT_EQ(a.emailShown, c.emailShown);
        EXPECT_EQ(a.emailEnabled, c.email);
        EXPECT_EQ(a.printEnabled, c.print);
        EXPECT_EQ(a.saveEnabled, c.save);
        EXPECT_EQ(a.saveRuns, c.saveRuns);
        EXPECT_EQ(a.closeEnabled, c.close);
        EXPECT_EQ(a.closeRuns, c.closeRuns);
        EXPECT_EQ(a.busy, c.busy);
        EXPECT_EQ(a.printBusy, c.printBusy);
    }
}

// The flag tells whether the opened note already had an id: false gives the "create" title and
// true the "edit" title, in the language asked for.
TEST(NoteActionAvailabilityTest, TitleDependsOnTheOpenedNotesIdOnly)
{
    EXPECT_EQ(noteEditorTitle(NoteKind::credit, false, Language::english), u"Create Credit Note"_qs);
    EXPECT_EQ(noteEditorTitle(NoteKind::credit, true, Language::bulgarian), u"Редактирай кредитно известие"_qs);
    EXPECT_EQ(noteEditorTitle(NoteKind::debit, false, Language::bulgarian), u"Създай дебитно известие"_qs);
    EXPECT_EQ(noteEditorTitle(NoteKind::debit, true, Language::english), u"Edit Debit Note"_qs);
}

} // namespace
} // namespace quorvane

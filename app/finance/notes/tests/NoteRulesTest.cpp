// The note rules without a backend: the monthly number form, the save payloads, the stored-note
// read with its defaults, the note as the invoice-shaped value the PDF layout prints with its
// options, the analytics directions, the merge of search results, and the original-invoice
// look-up over a fake editor on a manual clock.

#include "core/runtime/AppErrors.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/NoteAdoption.h"
#include "finance/api/NotePdf.h"
#include "finance/notes/NotesRepository.h"
#include "finance/notes/OriginalInvoiceLookup.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QCoroFuture>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// After trimming, a monthly number is exactly ten digits: the date's year and month, then four
// more digits. For 17 March 2025 the prefix is 202503, so 2025030007 passes, while eleven digits,
// nine digits, a letter in the tail or February's prefix fail.
TEST(NoteNumberRulesTest, MonthlyFormOfADate)
{
    const QDate march(2025, 3, 17);
    struct Case {
        const char* number;
        bool monthly;
    } cases[] = {
        {"2025030007", true},
        {" 2025030007 ", true},
        {"20250300071", false},
        {"202503000A", false},
        {"2025020007", false},
        {"202503007", false},
        {"INV-77", false},
        {"", false},
    };
    EXPECT_EQ(monthlyNumberPrefix(march), u"202503"_qs);
    EXPECT_EQ(monthlyNumberPrefix(QDate(2025, 11, 1)), u"202511"_qs);
    for (const Case& c : cases)
        EXPECT_EQ(isMonthlyNumberForDate(QString::fromLatin1(c.number), march), c.monthly) << c.number;
    // 31 March 22:30 UTC is already 1 April in Sofia.
    const Instant lateMarch = *Instant::parseIso(u"2025-03-31T22:30:00Z"_qs);
    // The month is taken from the instant in Bulgarian local time. A check on the UTC date would
    // turn both results round, refusing the April number and accepting the March one.
    EXPECT_TRUE(isCurrentMonthlyNumber(u"2025040001"_qs, lateMarch));
    EXPECT_FALSE(isCurrentMonthlyNumber(u"2025030001"_qs, lateMarch));
}

TEST(NoteNumberRulesTest, PdfObjectPathsKeepOnlySafeCharacters)
{
    EXPECT_EQ(notePdfObjectPath<CreditNote>(u"2025030007"_qs, 1700000000123), u"credit_notes/CN_2025030007_1700000000123.pdf"_qs);
    // Characters outside the kept set are replaced one for one, not dropped or merged. The three
    // of "../" become three underscores after the separator, the blank and the Cyrillic letter
    // become one each, and the typed underscore and hyphen stay. No slash from a number can
    // therefore add a folder level.
    EXPECT_EQ(notePdfObjectPath<DebitNote>(u"../a/b.c Ж_-"_qs, 5), u"debit_notes/DN____a_b_c___-_5.pdf"_qs);
}

// The odd values here are what the payload test depends on: blanks round the number, an original
// invoice number of blanks alone, a rate date with an offset, and neither due date nor payment
// type. Tidying them would empty several of its checks.
CreditNote sampleCredit()
{
    CreditNote note;
    note.id = u"c1"_qs;
    note.creditNoteNumber = u" CN-1 "_qs;
    note.issueDate = *Instant::parseIso(u"2025-03-10"_qs);
    note.clientName = u"Acme"_qs;
    note.originalInvoiceNumber = u"  "_qs;
    note.reason = u"Return"_qs;
    note.taxRate = 20;
    note.status = DocumentStatus::received;
    // 10:00 at +02:00 is 08:00 UTC, which is how the payload must write it.
    note.exchangeRateDate = *Instant::parseIso(u"2025-03-10T10:00:00+02:00"_qs);
    note.currency = u"EUR"_qs;
    return note;
}

TEST(NotePayloadTest, KeysInOrderAndTimesInUtc)
{
    // The half second shows that times are written with six decimals: .5 becomes .500000.
    const Instant now = *Instant::parseIso(u"2025-03-10T08:00:00.5Z"_qs);
    const Json created = noteCreatePayload(sampleCredit(), now);
    std::vector<std::string> keys;
    // The expected list is not alphabetical, so the comparison holds only while Json keeps keys in
    // the order they were inserted. A sorting object type would fail here with the same content.
    for (auto it = created.begin(); it != created.end(); ++it)
        keys.push_back(it.key());
    const std::vector<std::string> expected{"credit_note_number", "issue_date", "due_date", "client_name",
        "client_mol", "client_eik", "client_email", "client_address", "client_vat_number", "client_phone_number",
        "original_invoice_number", "reason", "notes", "payment_type", "payment_terms", "payment_term_start_date",
        "tax_rate", "tax_amount_override", "total_amount_override", "source_total_amount", "iban", "status", "is_copy",
        "exchange_rates", "exchange_rate_date", "created_at", "currency"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(created["credit_note_number"], " CN-1 ") << "the number as the note holds it";
    EXPECT_EQ(created["issue_date"], "2025-03-10");
    EXPECT_TRUE(created["due_date"].is_null());
    EXPECT_TRUE(created["payment_type"].is_null());
    EXPECT_TRUE(created["original_invoice_number"].is_null()) << "blank after trimming";
    EXPECT_EQ(created["status"], "received");
    // The dumped text is compared because a numeric comparison would accept the integer 20 as
    // well. The rate has to go out with its decimal point.
    EXPECT_EQ(created["tax_rate"].dump(), "20.0");
    EXPECT_EQ(created["created_at"], "2025-03-10T08:00:00.500000Z");
    EXPECT_EQ(created["exchange_rate_date"], "2025-03-10T08:00:00.000000Z");

    DebitNote debit;
    debit.debitNoteNumber = u"DN-1"_qs;
    debit.issueDate = *Instant::parseIso(u"2025-03-10"_qs);
    debit.dueDate = *Instant::parseIso(u"2025-04-09"_qs);
    debit.paymentType = PaymentType::credit;
    debit.status = DocumentStatus::sent;
    debit.currency = u"EUR"_qs;
    // The save payload differs from the create payload in its time stamp: it carries updated_at
    // and leaves created_at out, so saving does not send a new creation time.
    const Json saved = noteSavePayload(debit, now);
    EXPECT_FALSE(saved.contains("user_id"));
    EXPECT_FALSE(saved.contains("created_at"));
    std::vector<std::string> tail;
    for (auto it = saved.begin(); it != saved.end(); ++it)
        tail.push_back(it.key());
    // Just the end of the key order is compared: updated_at takes the place that created_at has on
    // creation, between the rate date and the currency.
    EXPECT_EQ(std::vector<std::string>(tail.end() - 3, tail.end()),
        (std::vector<std::string>{"exchange_rate_date", "updated_at", "currency"}));
    EXPECT_EQ(saved["debit_note_number"], "DN-1");
    EXPECT_EQ(saved["due_date"], "2025-04-09");
    EXPECT_EQ(saved["payment_type"], "credit");
}

TEST(NotePayloadTest, StoredNotesReadWithTheirDefaults)
{
    // One object serves both readers. It holds both number keys and leaves out status, payment
    // type, tax rate, currency, copy flag and lines, so what is read for those is the default.
    const Json bare{{"id", "n1"}, {"credit_note_number", "CN-1"}, {"debit_note_number", "DN-1"}, {"issue_date", "2025-03-10"},
        {"due_date", "2025-04-09"}, {"client_name", "Acme"}, {"reason", "r"}};
    const CreditNote credit = creditNoteFromSavedJson(bare);
    EXPECT_EQ(credit.status, DocumentStatus::received);
    EXPECT_EQ(credit.paymentType, std::nullopt);
    EXPECT_DOUBLE_EQ(credit.taxRate, 20);
    EXPECT_EQ(credit.currency, u"EUR"_qs);
    EXPECT_FALSE(credit.isCopy);
    EXPECT_TRUE(credit.items.isEmpty());
    const DebitNote debit = debitNoteFromSavedJson(bare);
    // The defaults depend on the kind of note: a credit note without the keys is received and has
    // no payment type, a debit note is sent and has the debit type.
    EXPECT_EQ(debit.status, DocumentStatus::sent);
    EXPECT_EQ(debit.paymentType, PaymentType::debit);

    // The lines are stored in reverse, position 2 before position 1, so reading "a" first proves
    // that they are sorted by position and not kept in stored order.
    Json withLines = bare;
    withLines["items"] = Json::array({Json{{"position", 2}, {"description", "b"}, {"quantity", 1.0}, {"unit_price", 1.0}},
        Json{{"position", 1}, {"description", "a"}, {"quantity", 1.0}, {"unit_price", 1.0}}});
    EXPECT_EQ(creditNoteFromSavedJson(withLines).items[0].description, u"a"_qs);

    Json bad = bare;
    // A missing status falls back to a default, but an unknown one is an error. Defaulting here as
    // well would show a note in a state it was never saved with.
    bad["status"] = "archived";
    try {
        creditNoteFromSavedJson(bad);
        FAIL();
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), u"\"archived\" is not one of the supported values: draft, sent, received, paid, overdue, cancelled"_qs);
    }
    bad = bare;
    bad["payment_type"] = "cash";
    // The same holds for the payment type: absent, it reads as debit in a debit note; present but
    // unknown, it throws.
    EXPECT_THROW(debitNoteFromSavedJson(bad), ArgumentError);
}

// Stands in for the layout: it keeps the requests in call order and answers with fixed bytes, so
// the test can check what would be printed without drawing a page.
class RecordingRenderer final : public NotePdfRenderer {
public:
    QCoro::Task<QByteArray> render(NotePdfRequest request) override
    {
        requests.append(request);
        co_return QByteArray("%PDF");
    }
    QList<NotePdfRequest> requests;
};

TEST(NotePdfTest, TheNoteIsPrintedAsAnInvoiceWithTheNoteOptions)
{
    CreditNote note = sampleCredit();
    note.originalInvoiceNumber = u"INV-9"_qs;
    note.exchangeRates = Json{{"BGN", 1.95583}};
    InvoiceLineItem line;
    line.quantity = 1.123456789;
    line.unitPrice = 1234.5;
    note.items = {line};
    // The conversion has to fill fields that a note may lack but an invoice needs. This note has
    // neither due date nor payment type, so both fallbacks are exercised, and the original
    // invoice's number travels in the purchase order field.
    const Invoice printed = invoiceFromCreditNote(note);
    EXPECT_EQ(printed.invoiceNumber, u" CN-1 "_qs);
    EXPECT_EQ(printed.dueDate, note.issueDate) << "no due date: the issue date";
    EXPECT_EQ(printed.paymentType, PaymentType::debit) << "no payment type: outgoing";
    EXPECT_EQ(printed.status, InvoiceStatus::received);
    EXPECT_EQ(printed.purchaseOrderNumber, u"INV-9"_qs);
    EXPECT_EQ(printed.exchangeRates->value(u"BGN"_qs), 1.95583);
    EXPECT_FALSE(printed.isProforma);
    EXPECT_TRUE(printed.tripIds.isEmpty());
    EXPECT_FALSE(printed.createdAt);

    // Status names are compared over the whole enum, so a document status added without an invoice
    // status of the same name fails here instead of printing a wrong one.
    for (const DocumentStatus status : enumValues<DocumentStatus>()) {
        note.status = status;
        EXPECT_EQ(enumName(invoiceFromCreditNote(note).status), enumName(status));
    }

    RecordingRenderer renderer;
    CreditNotePdfRenderInput input{note, CompanyProfile{}, u"bg"_qs, false, true};
    EXPECT_EQ(runTask(renderCreditNotePdfBytes(renderer, input)), QByteArray("%PDF"));
    DebitNote debit;
    debit.debitNoteNumber = u"DN-2"_qs;
    runTask(renderDebitNotePdfBytes(renderer, DebitNotePdfRenderInput{debit, CompanyProfile{}, u"en"_qs, true, false}));
    // Stops the test before the list is indexed when a request is missing.
    ASSERT_EQ(renderer.requests.size(), 2);
    // This reference points into the renderer's list. Another render through the same renderer
    // could move the elements, which is why the later failing call has to use a different one.
    const NotePdfLayoutOptions& credit = renderer.requests[0].options;
    EXPECT_EQ(credit.titleLabelKey, u"creditNote"_qs);
    EXPECT_EQ(credit.numberLabelKey, u"creditNoteNo"_qs);
    EXPECT_EQ(credit.quantityDecimals, 6);
    EXPECT_FALSE(credit.showCountLabel);
    EXPECT_FALSE(credit.paymentMethod);
    EXPECT_FALSE(credit.showAmountInWords);
    EXPECT_TRUE(credit.showPaymentTerms);
    EXPECT_FALSE(credit.recurringTemplate);
    EXPECT_EQ(renderer.requests[0].language, u"bg"_qs);
    EXPECT_EQ(renderer.requests[1].options.titleLabelKey, u"debitNote"_qs);
    EXPECT_EQ(renderer.requests[1].options.numberLabelKey, u"debitNoteNo"_qs);
    // Unit prices show at least two and at most six decimals, with thousands grouped: 1234.5 is
    // padded to 1,234.50, 0.1234567 is rounded to 0.123457, and 1234567.125 keeps its three
    // decimals.
    EXPECT_EQ(credit.formatUnitPrice(1234.5, u"EUR"_qs), u"EUR 1,234.50"_qs);
    EXPECT_EQ(credit.formatUnitPrice(0.1234567, u"USD"_qs), u"USD 0.123457"_qs);
    EXPECT_EQ(credit.formatUnitPrice(1234567.125, u"EUR"_qs), u"EUR 1,234,567.125"_qs);

    UnavailableNotePdfRenderer unavailable;
    // A renderer that cannot work reports it by throwing, and the error passes through the render
    // function to the caller rather than becoming an empty PDF.
    EXPECT_THROW(runTask(renderCreditNotePdfBytes(unavailable, input)), StateError);
    try {
        // The loader yields no profile, and the refresh must stop with an error instead of going
        // on without company details. The lambda captures nothing, so its coroutine does not
        // depend on the lambda object's lifetime.
        runTask(loadCompanyProfileForPdfRefresh([]() -> QCoro::Task<std::optional<CompanyProfile>> { co_return std::nullopt; }));
        FAIL();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Company profile unavailable for PDF refresh"_qs);
    }
}

Invoice invoiceNumbered(const QString& id, const QString& number, PaymentType type)
{
    Invoice invoice;
    invoice.id = id;
    invoice.invoiceNumber = number;
    invoice.paymentType = type;
    return invoice;
}

TEST(NoteAnalyticsTest, DirectionsComeFromTheIndexAndTheLoadedInvoices)
{
    Invoice proforma = invoiceNumbered(u"p"_qs, u"P-1"_qs, PaymentType::debit);
    proforma.isProforma = true;
    Invoice excluded = invoiceNumbered(u"x"_qs, u"X-1"_qs, PaymentType::debit);
    excluded.excludeFromAnalytics = true;
    // TWICE is carried by two invoices of opposite direction, so a note that names it has no
    // single answer.
    const QList<Invoice> invoices{invoiceNumbered(u"a"_qs, u"INV 1"_qs, PaymentType::debit),
        invoiceNumbered(u"b"_qs, u"TWICE"_qs, PaymentType::debit), invoiceNumbered(u"c"_qs, u"TWICE"_qs, PaymentType::credit),
        proforma, excluded};
    const auto credit = [](const QString& original) {
        CreditNote note;
        note.originalInvoiceNumber = original;
        return note;
    };
    // In order: a number that matches "INV 1" once case and blanks are evened out, the ambiguous
    // number, one known to the index alone, and no number at all.
    const QList<CreditNote> credits{credit(u"  inv   1 "_qs), credit(u"twice"_qs), credit(u"INDEXED"_qs), credit(u""_qs)};
    DebitNote debit;
    debit.originalInvoiceNumber = u"indexed"_qs;

    struct Case {
        const char* name;
        std::optional<FinanceDocumentIndex> index;
        std::optional<PaymentType> indexedDirection;
    };
    FinanceDocumentIndex index;
    // The key is in the evened-out form, in lower case. The notes' "INDEXED" and "indexed" both
    // have to be reduced to it before they are looked up.
    index.paymentTypesByNumber[u"indexed"_qs] = {PaymentType::credit};
    // Both runs use the same notes. Without an index the loaded invoices are the sole source, so
    // the two notes naming "indexed" get no direction; with it they get credit.
    const Case cases[] = {{"no index", std::nullopt, std::nullopt}, {"index", index, PaymentType::credit}};
    for (const Case& c : cases) {
        const QList<FinanceAnalyticsDocument> docs = buildAnalyticsDocuments(c.index, invoices, {debit}, credits);
        ASSERT_EQ(docs.size(), 3 + 1 + 4) << c.name << ": pro forma and excluded invoices left out";
        // The documents come in a fixed order: the three remaining invoices at 0 to 2, the debit
        // note at 3, and the four credit notes at 4 to 7 in the order given.
        EXPECT_EQ(docs[3].kind, FinancialDocumentType::debitNote);
        EXPECT_EQ(docs[3].sourcePaymentType, c.indexedDirection) << c.name;
        // This number is not in the index, yet the second run finds its direction too: an index
        // that lacks a number does not stop the loaded invoices from answering.
        EXPECT_EQ(docs[4].sourcePaymentType, PaymentType::debit) << c.name << ": case and blanks ignored";
        EXPECT_EQ(docs[5].sourcePaymentType, std::nullopt) << c.name << ": two directions";
        EXPECT_EQ(docs[6].sourcePaymentType, c.indexedDirection) << c.name;
        EXPECT_EQ(docs[7].sourcePaymentType, std::nullopt) << c.name;
    }
    const FinanceRowFilter due = dueSoonFilter(*Instant::parseIso(u"2025-03-01T00:00:00Z"_qs));
    // The limit is 30 days on: 1 March plus 30 days is 31 March. No lower issue date is set, so
    // older invoices that fall due are not cut off.
    EXPECT_EQ(due.dueBy, *Instant::parseIso(u"2025-03-31T00:00:00Z"_qs));
    EXPECT_FALSE(due.issuedFrom);
}

TEST(NoteSearchTest, MergeKeepsTheFirstPlaceAndTheLaterValue)
{
    Invoice a = invoiceNumbered(u"1"_qs, u"A"_qs, PaymentType::debit);
    Invoice b = invoiceNumbered(u"2"_qs, u"B"_qs, PaymentType::debit);
    Invoice bNewer = b;
    bNewer.clientName = u"newer"_qs;
    Invoice noId;
    noId.invoiceNumber = u"N"_qs;
    // The second list wins on content, the first on place. B stays second but takes the newer
    // client name, the invoice without an id is in both lists and comes out once, and C, new in
    // the second list, goes to the end: four in all.
    const QList<Invoice> merged = mergeInvoiceSearchResults({a, b, noId}, {bNewer, noId, invoiceNumbered(u"3"_qs, u"C"_qs, PaymentType::debit)});
    ASSERT_EQ(merged.size(), 4);
    EXPECT_EQ(merged[1].clientName, u"newer"_qs);
    EXPECT_EQ(merged[2].invoiceNumber, u"N"_qs);
    EXPECT_EQ(merged[3].invoiceNumber, u"C"_qs);
}

// The optionals start empty so that a setter that was not called can be told from one called with
// a default value.
class FakeAdoption final : public NoteEditorAdoption<DebitNote> {
public:
    bool isShown() const override { return shown; }
    void setStoredNote(const DebitNote& note) override { stored = note; }
    void setStatusField(DocumentStatus value) override { status = value; }
    void setNumberText(const QString& value) override { number = value; }
    bool shown = true;
    std::optional<DebitNote> stored;
    std::optional<DocumentStatus> status;
    QString number;
};

TEST(NoteAdoptionTest, TheSavedNoteReachesTheEditorAndItsFieldsOnlyWhileShown)
{
    DebitNote saved;
    saved.debitNoteNumber = u"2025030001"_qs;
    saved.status = DocumentStatus::paid;
    FakeAdoption editor;
    // With no saved note to adopt, the editor's stored note must stay as it was.
    adoptSavedDebitNote(editor, std::nullopt);
    EXPECT_FALSE(editor.stored);
    adoptSavedDebitNote(editor, saved);
    EXPECT_EQ(editor.stored, saved);
    EXPECT_EQ(editor.status, DocumentStatus::paid);
    EXPECT_EQ(editor.number, u"2025030001"_qs);
    FakeAdoption closed;
    closed.shown = false;
    // A closed editor still receives the stored note, but its status and number fields are not
    // touched. The shown check guards the fields, not the whole adoption.
    adoptSavedDebitNote(closed, saved);
    EXPECT_EQ(closed.stored, saved);
    EXPECT_FALSE(closed.status);
    EXPECT_TRUE(closed.number.isEmpty());
}

// --- the original-invoice look-up over a fake editor ---

class FakeNoteEditor final : public NoteLookupTarget {
public:
    bool isShown() const override { return shown; }
    bool isCreditNote() const override { return credit; }
    Language language() const override { return lang; }
    // Reading through value() gives an empty text for a field that was not set and adds no entry,
    // so an untouched field looks like an empty one to the controller.
    QString fieldText(NoteLookupField field) const override { return fields.value(int(field)); }
    void setFieldText(NoteLookupField field, const QString& text) override { fields[int(field)] = text; }
    Instant issueDate() const override { return issue; }
    void setDueDate(const Instant& value) override { due = value; }
    void setPaymentType(PaymentType type) override { paymentType = type; }
    void setCurrency(const QString& value) override { currency = value; }
    void replaceLineDrafts(const QList<LineItemDraft>& value) override { drafts = value; }
    void setLookupInProgress(bool value) override
    {
        busy = value;
        busyChanges.append(value);
    }
    void setFoundInvoice(const Invoice& invoice) override { found = invoice; }
    std::optional<Invoice> foundInvoice() const override { return found; }
    QString lastLoadedInvoiceNumber() const override { return lastLoaded; }
    void setLastLoadedInvoiceNumber(const QString& number) override { lastLoaded = number; }
    void showSnack(NoteSnackKind kind, const QString& text) override { snacks.append({kind, text}); }
    void schedulePreviewRefresh() override { ++previewRefreshes; }

    bool shown = true;
    bool credit = true;
    Language lang = Language::english;
    QHash<int, QString> fields;
    Instant issue = *Instant::parseIso(u"2025-05-10T00:00:00Z"_qs);
    std::optional<Instant> due;
    std::optional<PaymentType> paymentType;
    QString currency;
    QList<LineItemDraft> drafts;
    bool busy = false;
    // Keeps the whole sequence, since the final flag alone would not reveal a second look-up that
    // switched it on and off again.
    QList<bool> busyChanges;
    std::optional<Invoice> found;
    QString lastLoaded;
    QList<std::pair<NoteSnackKind, QString>> snacks;
    int previewRefreshes = 0;
};

// Answers each look-up when the test says so, in any order.
class ScriptedLookup final : public OriginalInvoiceLookup {
public:
    // A QCoro task runs at once up to its first real wait, so the number is recorded and the
    // promise parked before the caller gets its task back. That lets a test answer right after
    // starting a look-up.
    QCoro::Task<InvoiceNumberLookup> findByNumber(QString number) override
    {
        asked.append(number);
        // QPromise cannot be copied, and both the list and the waiting coroutine need it, hence
        // the shared pointer.
        auto promise = std::make_shared<QPromise<InvoiceNumberLookup>>();
        promise->start();
        pending.append(promise);
        co_return co_await promise->future();
    }
    // The index is the order in which the look-ups were asked, from 0. The result has to be added
    // before finishing, as a finished promise takes no more results. The test then runs the
    // look-up's task to its end.
    void answer(qsizetype index, InvoiceNumberLookup result)
    {
        pending[index]->addResult(result);
        pending[index]->finish();
    }
    QList<QString> asked;
    QList<std::shared_ptr<QPromise<InvoiceNumberLookup>>> pending;
};

// The values are chosen to tell rules apart: the dates lie 30 days apart while the terms say 15,
// the number has blanks round it, the currency is in lower case, and there is a tax override but
// no total override.
InvoiceNumberLookup foundInvoice()
{
    Invoice invoice;
    invoice.invoiceNumber = u" INV-5 "_qs;
    invoice.issueDate = *Instant::parseIso(u"2025-01-01T00:00:00Z"_qs);
    invoice.dueDate = *Instant::parseIso(u"2025-01-31T00:00:00Z"_qs);
    invoice.clientName = u"Invoice Client"_qs;
    invoice.clientEmail = u"office@client.bg"_qs;
    invoice.paymentType = PaymentType::credit;
    invoice.paymentTerms = u"Net 15"_qs;
    invoice.taxRate = 9;
    invoice.currency = u"usd"_qs;
    invoice.taxAmountOverride = 12.5;
    for (int i = 0; i < 3; ++i) {
        InvoiceLineItem line;
        line.id = QString::number(i);
        // Positions start at 1 here, so a list renumbered from 0 can be told from one that was
        // kept.
        line.position = i + 1;
        line.description = u"Line %1"_qs.arg(i);
        line.tripId = u"trip-%1"_qs.arg(i);
        invoice.items.append(line);
    }
    return {InvoiceNumberLookup::Outcome::found, invoice};
}

class NoteLookupTest : public ::testing::Test {
protected:

    // Members are destroyed in reverse order, so the controller goes before the look-up, the
    // editor and the clock it was built on. Keep it declared last.
    testing::ManualClock clock;
    FakeNoteEditor editor;
    std::unique_ptr<ScriptedLookup> lookup;
    std::unique_ptr<NoteInvoiceLookupController> controller;

    void SetUp() override
    {
        lookup = std::make_unique<ScriptedLookup>();
        controller = std::make_unique<NoteInvoiceLookupController>(editor, *lookup, clock);
    }

    // The field is set before the look-up is scheduled, as in a real editor: when the timer fires,
    // the scheduled text has to match what the field then holds.
    void type(const QString& text)
    {
        editor.fields[int(NoteLookupField::originalInvoiceNumber)] = text;
        controller->scheduleInvoiceLookup(text);
    }
    // Advancing the clock fires the timers; this lets the work they queued in the Qt event loop
    // run before the test looks at the results.
    void settle() { QCoreApplication::processEvents(); }
};

TEST_F(NoteLookupTest, TypingLooksUpOnce600msAfterTheLastChange)
{
    type(u"INV"_qs);
    clock.advance(std::chrono::milliseconds(599));
    type(u"INV-5"_qs);
    // By now 1198 ms have passed since the first change but 599 since the last. Nothing may have
    // been asked yet, which shows that a further change restarts the wait instead of adding a
    // second timer.
    clock.advance(std::chrono::milliseconds(599));
    settle();
    EXPECT_TRUE(lookup->asked.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(lookup->asked, QList<QString>({u"INV-5"_qs}));

    // A timer whose text was changed since does nothing; a blank field starts none.
    type(u"INV-6"_qs);
    // The field is emptied while the timer for INV-6 is pending. The blank text has to end that
    // timer's effect, so the count stays at one.
    editor.fields[int(NoteLookupField::originalInvoiceNumber)] = QString();
    controller->scheduleInvoiceLookup(QString());
    clock.advance(std::chrono::milliseconds(600));
    settle();
    EXPECT_EQ(lookup->asked.size(), 1);

    // The invoice just loaded is not looked up again by typing.
    editor.lastLoaded = u"INV-5"_qs;
    // The blanks show that the typed text is trimmed before it is compared with the last loaded
    // number.
    type(u" INV-5 "_qs);
    clock.advance(std::chrono::milliseconds(600));
    settle();
    EXPECT_EQ(lookup->asked.size(), 1);
    // A closed editor's timer acts no more.
    type(u"INV-7"_qs);
    editor.shown = false;
    clock.advance(std::chrono::milliseconds(600));
    settle();
    EXPECT_EQ(lookup->asked.size(), 1);
}

TEST_F(NoteLookupTest, ApplyRulesForCreditAndDebitEditors)
{
    struct Case {
        const char* name;
        bool credit;
        bool onlyFillEmpty;
        const char* expectedName;
        qint64 firstPosition;
        bool tripKept;
    } cases[] = {
        {"credit, all fields", true, false, "Invoice Client", 1, true},
        {"credit, only empty", true, true, "Typed Client", 1, true},
        {"debit, all fields", false, false, "Invoice Client", 0, false},
    };
    // A new editor and controller per case keep fields and messages from carrying over. The
    // look-up is shared, so its list grows and the case's own question is the last entry.
    for (const Case& c : cases) {
        FakeNoteEditor target;
        target.credit = c.credit;
        target.fields[int(NoteLookupField::clientName)] = u"Typed Client"_qs;
        target.fields[int(NoteLookupField::taxRate)] = u"20.0"_qs;
        NoteInvoiceLookupController local(target, *lookup, clock);
        // The task is held, not awaited, so that the busy flag can be seen while the answer is
        // outstanding.
        auto run = local.lookUpOriginalInvoice(u"INV-5"_qs, true, c.onlyFillEmpty);
        EXPECT_TRUE(target.busy);
        lookup->answer(lookup->pending.size() - 1, foundInvoice());
        runTask(std::move(run));
        EXPECT_FALSE(target.busy);
        EXPECT_EQ(target.fields.value(int(NoteLookupField::clientName)), QString::fromLatin1(c.expectedName)) << c.name;
        // This field was empty beforehand, so it is filled in the fill-empty case as well, where
        // the typed client name survives.
        EXPECT_EQ(target.fields.value(int(NoteLookupField::clientEmail)), u"office@client.bg"_qs) << c.name;
        EXPECT_EQ(target.fields.value(int(NoteLookupField::taxRate)), u"9.0"_qs) << c.name << ": always replaced";
        EXPECT_EQ(target.fields.value(int(NoteLookupField::paymentTerms)), u"Net 15"_qs);
        EXPECT_EQ(target.paymentType, PaymentType::credit);
        EXPECT_EQ(target.currency, u"USD"_qs);
        // The invoice's own span is moved to the note's issue date: 1 to 31 January is 30 days, so
        // a note of 10 May falls due on 9 June. "Net 15" is copied as text and does not enter the
        // sum.
        EXPECT_EQ(target.due, target.issue.addSecs(30 * 86400)) << "the invoice's 30 days";
        ASSERT_EQ(target.drafts.size(), 3) << c.name;
        // A credit editor keeps the invoice lines' positions and trips; a debit editor numbers
        // them from 0 and drops the trip links.
        EXPECT_EQ(target.drafts[0].position, c.firstPosition) << c.name;
        EXPECT_EQ(target.drafts[0].tripId.has_value(), c.tripKept) << c.name;
        EXPECT_EQ(target.fields.value(int(NoteLookupField::taxAmount)), u"12.5"_qs);
        EXPECT_EQ(target.fields.value(int(NoteLookupField::totalAmount)), QString()) << "no override: emptied";
        EXPECT_EQ(target.lastLoaded, u"INV-5"_qs);
        ASSERT_EQ(target.snacks.size(), 2);
        // The message shows the number with its own blanks, hence the double spaces, while the
        // number remembered as last loaded is trimmed.
        EXPECT_EQ(target.snacks[0], std::pair(NoteSnackKind::success, u"Invoice  INV-5  found and loaded"_qs));
        EXPECT_EQ(target.snacks[1], std::pair(NoteSnackKind::info, u"3 line items loaded from invoice"_qs));
        EXPECT_EQ(target.previewRefreshes > 0, !c.credit);
    }

    // Currencies: the invoice's own, in upper case (a BGN invoice's amounts stay BGN); EUR when it
    // names none.
    for (const auto& [given, taken] : {std::pair{"BGN", "BGN"}, std::pair{"gbp", "GBP"}, std::pair{"EUR", "EUR"},
             std::pair{" ron ", "RON"}, std::pair{"", "EUR"}}) {
        Invoice invoice = *foundInvoice().invoice;
        invoice.currency = QString::fromLatin1(given);
        // Applied directly, without a look-up, to the same editor over and over. The unnamed
        // currency comes after RON, so a value left from the previous round could not pass for the
        // EUR default.
        controller->applyFoundInvoice(invoice, false);
        EXPECT_EQ(editor.currency, QString::fromLatin1(taken));
    }
}

TEST_F(NoteLookupTest, OutcomesAreToldInBothLanguages)
{
    editor.lang = Language::bulgarian;
    auto missing = controller->lookUpOriginalInvoice(u"X-1"_qs);
    // A default-constructed answer means that no invoice was found. The snack list is not cleared
    // in this test, so the indices below run on from one look-up to the next.
    lookup->answer(0, {});
    runTask(std::move(missing));
    ASSERT_EQ(editor.snacks.size(), 1);
    EXPECT_EQ(editor.snacks[0].second,
        u"Фактура X-1 все още не съществува в приложението. Това Кредитно известие ще бъде запазено като несвързан документ. "
        "Изчисленията на приходите/разходите в таблото може да са неточни, докато оригиналната фактура не бъде импортирана "
        "или свързана."_qs);
    editor.lang = Language::english;
    // The wording follows the editor's kind as well as its language: the same missing number now
    // speaks of a Debit Note.
    editor.credit = false;
    auto missingEn = controller->lookUpOriginalInvoice(u"X-1"_qs, true);
    lookup->answer(1, {});
    runTask(std::move(missingEn));
    EXPECT_EQ(editor.snacks[1].second,
        u"Invoice X-1 does not exist in the app yet. This Debit Note will be saved as an unlinked document. Revenue/expense "
        "dashboard calculations may be wrong until the original invoice is imported or linked."_qs);
    EXPECT_TRUE(editor.drafts.isEmpty()) << "lines left alone";

    auto several = controller->lookUpOriginalInvoice(u"SHARED"_qs);
    // Several matches are not settled by picking one: the user gets a warning and no found invoice
    // is stored.
    lookup->answer(2, {InvoiceNumberLookup::Outcome::ambiguous, std::nullopt});
    runTask(std::move(several));
    EXPECT_EQ(editor.snacks[2], std::pair(NoteSnackKind::warning, u"Several invoices carry the number SHARED. Nothing was filled in."_qs));
    EXPECT_FALSE(editor.found);

    auto failing = controller->lookUpOriginalInvoice(u"ERR"_qs);
    // The exception surfaces where the look-up is awaited. The controller turns it into an error
    // message and clears the busy flag, so running the task does not throw.
    lookup->pending[3]->setException(std::make_exception_ptr(StateError(u"boom"_qs)));
    lookup->pending[3]->finish();
    runTask(std::move(failing));
    EXPECT_EQ(editor.snacks[3], std::pair(NoteSnackKind::error, u"Error looking up invoice: boom"_qs));
    EXPECT_FALSE(editor.busy);
}

TEST_F(NoteLookupTest, OnlyTheNewestOfOverlappingLookUpsApplies)
{
    auto older = controller->lookUpOriginalInvoice(u"OLD"_qs);
    auto newer = controller->lookUpOriginalInvoice(u"NEW"_qs);
    InvoiceNumberLookup newest = foundInvoice();
    newest.invoice->clientName = u"Newest"_qs;
    // The answers arrive in reverse order, the newer look-up's first. Busy must go off then,
    // although the older one is still waiting.
    lookup->answer(1, newest);
    runTask(std::move(newer));
    EXPECT_FALSE(editor.busy);
    lookup->answer(0, foundInvoice());
    runTask(std::move(older));
    EXPECT_EQ(editor.fields.value(int(NoteLookupField::clientName)), u"Newest"_qs) << "the older answer came last";
    // Both starts switch busy on, but just the newest switches it off. The overtaken look-up ends
    // silently, or its late end could clear the flag of one still running.
    EXPECT_EQ(editor.busyChanges, QList<bool>({true, true, false}));

    // An answer after the editor closed changes nothing.
    auto late = controller->lookUpOriginalInvoice(u"LATE"_qs);
    // Closing comes after the question and before the answer, so the look-up resumes with a found
    // invoice and has to drop it.
    controller->close();
    lookup->answer(2, foundInvoice());
    runTask(std::move(late));
    EXPECT_EQ(editor.fields.value(int(NoteLookupField::clientName)), u"Newest"_qs);
}

TEST_F(NoteLookupTest, TheButtonsLookUpEndsTheOneTheTypingScheduled)
{
    // The number typed, then the button pressed at once; the backend answers after the typing's
    // 600 ms have passed. The button's look-up replaces the typed client, and no second look-up
    // (filling empty fields only) overtakes it or leaves the editor busy once more.
    editor.fields[int(NoteLookupField::clientName)] = u"Typed Client"_qs;
    type(u"INV-5"_qs);
    // Pressing the button ends the pending timer. Had it survived, the 600 ms below would bring a
    // second question, and busyChanges would hold another true.
    auto pressed = controller->lookUpOriginalInvoice(u"INV-5"_qs);
    clock.advance(std::chrono::milliseconds(600));
    settle();
    EXPECT_EQ(lookup->asked.size(), 1);
    lookup->answer(0, foundInvoice());
    runTask(std::move(pressed));
    EXPECT_EQ(editor.fields.value(int(NoteLookupField::clientName)), u"Invoice Client"_qs);
    EXPECT_EQ(editor.busyChanges, QList<bool>({true, false}));
}

} // namespace
} // namespace quorvane

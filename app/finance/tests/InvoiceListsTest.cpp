// The invoicing lists' rules without a screen: row keys and merges, the statutory note text, the
// filters and sorts of the invoice table, the distinct values of a column filter, totals in mixed
// currencies, the status colours and due labels around midnight and a clock change, the date
// chips and the compact filters.

#include "core/enums/EnumSupport.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/FinanceDocumentActions.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/lists/InvoiceRowFilter.h"
#include "testing/TestSupport.h"

#include <QCryptographicHash>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Pins down the rules behind the lists on small hand-made documents: how rows are keyed and
// merged, filtered and sorted, totalled, coloured and labelled, and which menu entries they offer.
// Most checks are tables of cases run through one function, with results compared as lists of row
// ids, so both content and order count. Instants are given in UTC while many rules work on the day
// in Sofia, two hours ahead in winter, so several cases sit close to midnight. The current time is
// passed in as a value where a rule needs it, so results don't depend on the clock.
Instant day(int y, int m, int d, int hour = 0, int minute = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(hour, minute), Qt::UTC));
}

// The quantity is 1, so the price is also the net amount of the line: the default line is worth
// 100 net, or 120 with the 20% tax that invoice() sets.
InvoiceLineItem line(const QString& description, std::optional<QString> vehicle = std::nullopt,
    std::optional<QString> category = std::nullopt, double price = 100)
{
    InvoiceLineItem item;
    item.description = description;
    item.vehicle = std::move(vehicle);
    item.itemType = std::move(category);
    item.quantity = 1;
    item.unitPrice = price;
    return item;
}

// Without a number the id serves as both, which lets a case look for the cell text "bare" in the
// number column. Many expected values rest on the dates, currency and tax rate set here. Status
// and payment type stay at their defaults, which the tests below see as draft and debit.
Invoice invoice(const QString& id, const QString& number = {})
{
    Invoice row;
    row.id = id;
    row.invoiceNumber = number.isEmpty() ? id : number;
    row.issueDate = day(2025, 3, 10);
    row.dueDate = day(2025, 3, 20);
    row.currency = u"EUR"_s;
    row.taxRate = 20;
    return row;
}

QStringList ids(const QList<Invoice>& rows)
{
    QStringList out;
    for (const Invoice& row : rows)
        out.append(row.id.value_or(u"<none>"_s) + (row.id ? QString() : u":"_s + row.invoiceNumber));
    return out;
}

// The labels are English, and cases that filter or sort by label, such as "Paid" or "Credit Note",
// depend on that.
const QList<InvoiceTableColumn>& columns()
{
    static const QList<InvoiceTableColumn> english = invoiceTableColumnLabel(Language::english);
    return english;
}

TEST(FinanceDocumentRows, KeysAndOriginalNoteIds)
{
    CreditNote credit;
    credit.id = u"c1"_s;
    credit.creditNoteNumber = u"CN-1"_s;
    DebitNote debit;
    debit.debitNoteNumber = u"DN-7"_s;
    EXPECT_EQ(noteRowKey(credit), u"credit-note:c1"_s);
    EXPECT_EQ(noteRowKey(debit), u"debit-note:DN-7"_s) << "no id: the number";

    struct Case {
        std::optional<QString> id;
        std::optional<QString> original;
        FinanceDocumentTableType kind;
    };
    // The prefix must match in exact case and is taken off once, so "credit-note:x:y" leaves "x:y"
    // and "Debit-Note:abc" counts as a plain invoice id. A bare prefix still names the kind and
    // leaves an empty id, whereas an empty or absent id gives no id at all and the kind invoice.
    const Case cases[] = {
        {u"debit-note:"_s, u""_s, FinanceDocumentTableType::debitNote},
        {u"credit-note:"_s, u""_s, FinanceDocumentTableType::creditNote},
        {u"debit-note:abc"_s, u"abc"_s, FinanceDocumentTableType::debitNote},
        {u"credit-note:x:y"_s, u"x:y"_s, FinanceDocumentTableType::creditNote},
        {u"Debit-Note:abc"_s, u"Debit-Note:abc"_s, FinanceDocumentTableType::invoice},
        {u"CREDIT-NOTE:abc"_s, u"CREDIT-NOTE:abc"_s, FinanceDocumentTableType::invoice},
        {u"inv-1"_s, u"inv-1"_s, FinanceDocumentTableType::invoice},
        {u""_s, std::nullopt, FinanceDocumentTableType::invoice},
        {std::nullopt, std::nullopt, FinanceDocumentTableType::invoice},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(originalNoteId(c.id), c.original) << c.id.value_or(u"<none>"_s).toStdString();
        EXPECT_EQ(financeDocumentKindFromId(c.id), c.kind) << c.id.value_or(u"<none>"_s).toStdString();
    }
    Invoice row;
    row.id = u"debit-note:x"_s;
    EXPECT_EQ(rowDocumentTypeCode(row), u"DebitNote"_s);
    row.id = u"credit-note:x"_s;
    EXPECT_EQ(rowDocumentTypeCode(row), u"CreditNote"_s);
    // The kind is read from the id alone, so a row that loses its id falls back to being an
    // invoice.
    row.id.reset();
    EXPECT_EQ(rowDocumentTypeCode(row), u"Invoice"_s);
}

TEST(FinanceDocumentRows, NoteMapsAndTheirLookups)
{
    CreditNote a;
    a.creditNoteNumber = u"CN-1"_s;
    a.reason = u"first"_s;
    // Same number and no id, so b gets the same key as a. The map must keep one entry for both,
    // holding b's reason in a's place.
    CreditNote b = a;
    b.reason = u"second"_s;
    CreditNote c;
    c.id = u"c9"_s;
    c.creditNoteNumber = u"CN-9"_s;
    c.issueDate = day(2025, 4, 1);
    const CreditNoteMap credits = creditNoteMap({a, c, b});
    ASSERT_EQ(credits.order, (QList<QString>{u"credit-note:CN-1"_s, u"credit-note:c9"_s}))
        << "two notes without id and one number are one row, in the first one's place";
    EXPECT_EQ(credits.find(u"credit-note:CN-1"_s)->reason, u"second"_s);

    DebitNote d;
    d.id = u"d1"_s;
    d.debitNoteNumber = u"DN-1"_s;
    // Both the payment type and the due date are set on the debit note, so that the lookups
    // further down have something of the note's own to return.
    d.paymentType = PaymentType::debit;
    d.dueDate = day(2025, 5, 5);
    const DebitNoteMap debits = debitNoteMap({d});

    const QList<Invoice> rows = creditNoteRows(credits);
    ASSERT_EQ(rows.size(), 2);
    // The row view fills a missing due date with the issue date, here 1 April. The lookup by row
    // goes back to the note itself and must still report none, so code that needs the real due
    // date has to use the lookup and not the row's field.
    EXPECT_EQ(rows[1].dueDate, c.issueDate) << "a credit note without due date is due on its issue date";
    EXPECT_EQ(rowDueDate(rows[1], debits, credits), std::nullopt) << "the note's own due date: none";
    EXPECT_EQ(rowPaymentType(rows[1], debits, credits), PaymentType::credit);

    // Here the note does have a due date, 5 May, and the lookup returns it unchanged together with
    // the note's payment type.
    const Invoice debitRow = debitNoteRows(debits).first();
    EXPECT_EQ(rowDueDate(debitRow, debits, credits), d.dueDate);
    EXPECT_EQ(rowPaymentType(debitRow, debits, credits), PaymentType::debit);

    Invoice plain = invoice(u"inv-1"_s);
    plain.paymentType = PaymentType::credit;
    // An ordinary invoice has no entry in either map, so its own payment type and due date are
    // used.
    EXPECT_EQ(rowPaymentType(plain, debits, credits), PaymentType::credit);
    EXPECT_EQ(rowDueDate(plain, debits, credits), plain.dueDate);
    Invoice noId;
    // Without an id there is no key to look up. The result is a null pointer, which a caller must
    // test before use.
    EXPECT_EQ(findNoteForRow(noId, credits), nullptr);
}

TEST(FinanceDocumentRows, MergesKeepTheFirstPlaceAndTheLastValues)
{
    Invoice a = invoice(u"a"_s);
    Invoice b = invoice(u"b"_s);
    Invoice bFound = b;
    bFound.clientName = u"from search"_s;
    Invoice noId1;
    noId1.invoiceNumber = u"N-1"_s;
    Invoice noId1Later = noId1;
    noId1Later.clientName = u"later"_s;
    Invoice c = invoice(u"c"_s);

    // The second list wins on values and the first on places. bFound replaces b where b stood,
    // noId1Later finds noId1 through their common number N-1, and c, known to neither, goes to the
    // end although it comes first in its own list.
    const QList<Invoice> merged = mergeRowsById({a, b, noId1}, {c, bFound, noId1Later});
    EXPECT_EQ(ids(merged), (QStringList{u"a"_s, u"b"_s, u"<none>:N-1"_s, u"c"_s}));
    EXPECT_EQ(merged[1].clientName, u"from search"_s);
    EXPECT_EQ(merged[2].clientName, u"later"_s);
    EXPECT_TRUE(mergeRowsById({}, {}).isEmpty());
}

TEST(FinanceDocumentRows, WideRowsPutInvoicesBeforeNotesAndKnowEveryRow)
{
    FinanceRowSources sources;
    sources.invoices = {invoice(u"a"_s), invoice(u"b"_s)};
    Invoice bFromSearch = invoice(u"b"_s);
    bFromSearch.clientName = u"Search Ltd"_s;
    // One search result repeats a loaded invoice with a new client name and the other is new, so
    // both replacing and appending are covered.
    sources.invoiceSearchResults = {bFromSearch, invoice(u"z"_s)};
    DebitNote debit;
    debit.id = u"d1"_s;
    debit.debitNoteNumber = u"DN-1"_s;
    CreditNote credit;
    credit.id = u"c1"_s;
    credit.creditNoteNumber = u"CN-1"_s;
    sources.creditNotes = {credit};
    // The debit note arrives through the search results and the credit note through the loaded
    // ones. The expected order must come from the kind of document, with debit notes ahead of
    // credit notes, and not from where a note was found.
    sources.debitNoteSearchResults = {debit};

    FinanceRows rows = buildWideFinanceRows(sources, columns());
    EXPECT_EQ(ids(rows.shown), (QStringList{u"a"_s, u"b"_s, u"z"_s, u"debit-note:d1"_s, u"credit-note:c1"_s}));
    EXPECT_EQ(rows.shown[1].clientName, u"Search Ltd"_s);
    // Counts the invoices a, b and z and leaves out the two notes, which are rows as well.
    EXPECT_EQ(rows.invoiceCount, 3);
    EXPECT_EQ(rows.known.size(), 5);

    // In a drill-down the invoice found by search, z, is gone, while debit note d1 remains among
    // the rows.
    sources.drilldown = true;
    rows = buildWideFinanceRows(sources, columns());
    EXPECT_EQ(ids(rows.shown), (QStringList{u"a"_s, u"b"_s, u"debit-note:d1"_s, u"credit-note:c1"_s}))
        << "a drill-down set merges no backend results";

    sources.drilldown = false;
    sources.filters = {{u"documentType"_s, {u"Credit Note"_s}}};
    rows = buildWideFinanceRows(sources, columns());
    EXPECT_EQ(ids(rows.shown), (QStringList{u"credit-note:c1"_s}));
    // The four are a, b, d1 and c1. The filter hides z, and as a search result it isn't remembered
    // once hidden.
    EXPECT_EQ(rows.known.size(), 4) << "loaded and note rows are known when filtered away; a search result only when shown";
}

TEST(FinanceDocumentRows, DuplicateCopiesDropIdentityOnly)
{
    Invoice original = invoice(u"inv-1"_s, u"0000000042"_s);
    // The line gets an id of its own, because a copy that kept line ids would share them with the
    // original.
    original.items = {line(u"Sofia - Berlin CA1234AB"_s)};
    original.items[0].id = u"line-1"_s;
    original.sourceTotalAmount = 10;
    original.createdAt = day(2025, 1, 1);
    original.updatedAt = day(2025, 1, 2);
    original.fileUrl = u"storage://x.pdf"_s;
    original.tripIds = {u"t1"_s};
    // Analytics flag, trip links and the paid status are set so that the comparison below can
    // prove that they survive the copying.
    original.excludeFromAnalytics = true;
    original.status = InvoiceStatus::paid;
    const Invoice copy = copyInvoiceForDuplicate(original);
    EXPECT_FALSE(copy.id || copy.sourceTotalAmount || copy.createdAt || copy.updatedAt || copy.fileUrl);
    EXPECT_TRUE(copy.invoiceNumber.isEmpty());
    EXPECT_FALSE(copy.items[0].id);
    // The expected copy is the original with seven values cleared. Comparing whole invoices
    // catches what the single checks above can't see, namely another field that gets lost or
    // altered. A new field that identifies the document needs clearing both in the copy function
    // and here.
    Invoice expected = original;
    expected.id.reset();
    expected.invoiceNumber.clear();
    expected.sourceTotalAmount.reset();
    expected.createdAt.reset();
    expected.updatedAt.reset();
    expected.fileUrl.reset();
    expected.items[0].id.reset();
    EXPECT_EQ(copy, expected) << "everything else is copied unchanged";

    DebitNote debit;
    debit.id = u"d"_s;
    debit.debitNoteNumber = u"DN"_s;
    debit.reason = u"fuel"_s;
    debit.items = original.items;
    // Debit notes follow the same rule: id, number and line ids go, while the reason stays.
    const DebitNote debitCopy = copyDebitNoteForDuplicate(debit);
    EXPECT_FALSE(debitCopy.id);
    EXPECT_TRUE(debitCopy.debitNoteNumber.isEmpty());
    EXPECT_EQ(debitCopy.reason, u"fuel"_s);
    EXPECT_FALSE(debitCopy.items[0].id);
    CreditNote credit;
    credit.creditNoteNumber = u"CN"_s;
    credit.fileUrl = u"f"_s;
    EXPECT_FALSE(copyCreditNoteForDuplicate(credit).fileUrl);
}

// Comparing the hashes of the UTF-8 bytes makes each byte count: a letter that merely looks alike,
// or one blank fewer, gives a different hash. An edit that tidies up the spacing of the text will
// therefore fail here.
TEST(FinanceDocumentRows, ImportedCreditNoteTakesTheStatutoryTextByteForByte)
{
    // The text's exact UTF-8 bytes (the blank before the comma, the two before "на фактурата").
    EXPECT_EQ(QCryptographicHash::hash(STATUTORY_NOTE_TEXT.toUtf8(), QCryptographicHash::Sha256).toHex(),
        QCryptographicHash::hash(QByteArray("\xd0\xa1\xd1\x8a\xd0\xb3\xd0\xbb\xd0\xb0\xd1\x81\xd0\xbd\xd0\xbe \xd1\x87\xd0\xbb. 7 , "
                                            "\xd0\xb0\xd0\xbb. 1 \xd0\xbe\xd1\x82 \xd0\x97\xd0\xb0\xd0\xba\xd0\xbe\xd0\xbd\xd0\xb0 "
                                            "\xd0\xb7\xd0\xb0 \xd1\x81\xd1\x87\xd0\xb5\xd1\x82\xd0\xbe\xd0\xb2\xd0\xbe\xd0\xb4\xd1\x81"
                                            "\xd1\x82\xd0\xb2\xd0\xbe, \xd1\x87\xd0\xbb. 114 \xd0\xbe\xd1\x82 \xd0\x97\xd0\x94\xd0\x94"
                                            "\xd0\xa1 \xd0\xb8 \xd1\x87\xd0\xbb. 78 \xd0\xbe\xd1\x82 \xd0\x9f\xd0\x9f\xd0\x97\xd0\x94"
                                            "\xd0\x94\xd0\xa1 \xd0\xbf\xd0\xb5\xd1\x87\xd0\xb0\xd1\x82 \xd0\xb8 \xd0\xbf\xd0\xbe\xd0"
                                            "\xb4\xd0\xbf\xd0\xb8\xd1\x81 \xd0\xbd\xd0\xb5 \xd1\x81\xd0\xb0 \xd0\xb7\xd0\xb0\xd0\xb4"
                                            "\xd1\x8a\xd0\xbb\xd0\xb6\xd0\xb8\xd1\x82\xd0\xb5\xd0\xbb\xd0\xbd\xd0\xb8 \xd1\x80\xd0\xb5"
                                            "\xd0\xba\xd0\xb2\xd0\xb8\xd0\xb7\xd0\xb8\xd1\x82\xd0\xb8  \xd0\xbd\xd0\xb0 \xd1\x84\xd0"
                                            "\xb0\xd0\xba\xd1\x82\xd1\x83\xd1\x80\xd0\xb0\xd1\x82\xd0\xb0"),
            QCryptographicHash::Sha256)
            .toHex());

    // The invoice's own number must not reach the note. The note takes its number from the first
    // argument, CN-5, and the original invoice's number from the third.
    Invoice extracted = invoice(u"ignored"_s);
    extracted.clientName = u"Client"_s;
    extracted.clientEik = u"123"_s;
    extracted.currency = u"BGN"_s;
    extracted.exchangeRates = QMap<QString, double>{{u"EUR"_s, 0.5113}};
    extracted.items = {line(u"Freight"_s)};
    struct Case {
        std::optional<QString> notes;
        QString reason;
        QString notesOut;
    };
    // Reason and notes fall back separately. With no notes both take the statutory text. With
    // blank notes the reason becomes "See note details" and the notes take the statutory text.
    // With real text the reason is trimmed, while the notes keep their outer blanks as extracted.
    const Case cases[] = {
        {std::nullopt, STATUTORY_NOTE_TEXT, STATUTORY_NOTE_TEXT},
        {u"   "_s, u"See note details"_s, STATUTORY_NOTE_TEXT},
        {u"  Returned pallets "_s, u"Returned pallets"_s, u"  Returned pallets "_s},
    };
    for (const Case& c : cases) {
        extracted.notes = c.notes;
        const CreditNote note = creditNoteFromImportedInvoice(u"CN-5"_s, extracted, u"0000000012"_s);
        EXPECT_EQ(note.reason, c.reason);
        EXPECT_EQ(note.notes, c.notesOut);
        EXPECT_FALSE(note.id);
        EXPECT_EQ(note.creditNoteNumber, u"CN-5"_s);
        EXPECT_EQ(note.originalInvoiceNumber, u"0000000012"_s);
        // The extracted invoice left its payment type at the default, debit, so this value is set
        // by the conversion and not copied. The same goes for the status received.
        EXPECT_EQ(note.paymentType, PaymentType::credit);
        EXPECT_EQ(note.status, DocumentStatus::received);
        EXPECT_FALSE(note.paymentTerms);
        EXPECT_EQ(note.clientEik, u"123"_s);
        EXPECT_EQ(note.items, extracted.items);
        // The rates change type on the way, from a map of numbers to a JSON object with the same
        // key and value.
        EXPECT_EQ(note.exchangeRates, (Json{{"EUR", 0.5113}}));
    }
}

// One row per kind of value a filter reads.
struct FilterRows {
    // Carries one plate inside a description and another in the vehicle field, written with
    // blanks. Filters must find both, the second as PB5678KK. It is also the one row of the three
    // with a trip and with a creation time.
    Invoice plated = [] {
        Invoice row = invoice(u"plated"_s);
        row.items = {line(u"Sofia - Berlin CA1234AB"_s, std::nullopt, u"transport"_s), line(u"Extra"_s, u"PB 5678 KK"_s)};
        row.tripIds = {u"trip-1"_s};
        row.createdAt = day(2025, 1, 1, 10);
        row.status = InvoiceStatus::paid;
        return row;
    }();
    // The row for what is absent: no plate, no trip, no creation time, and a category made of
    // blanks, which must count as no category.
    Invoice bare = [] {
        Invoice row = invoice(u"bare"_s);
        row.items = {line(u"Consulting"_s, std::nullopt, u"  "_s)};
        row.issueDate = day(2024, 12, 31, 23, 30); // 01:30 on 1 January in Sofia
        row.dueDate = day(2025, 2, 1);
        row.paymentType = PaymentType::credit;
        return row;
    }();
    // A real credit note passed through the invoice view, so its id becomes "credit-note:n1". It
    // was issued at 18:00 UTC, 21:00 in Sofia, which is still 30 June there.
    Invoice note = [] {
        CreditNote credit;
        credit.id = u"n1"_s;
        credit.creditNoteNumber = u"CN-1"_s;
        credit.issueDate = day(2025, 6, 30, 18);
        credit.items = {line(u"Return"_s, std::nullopt, u"fuel"_s)};
        return creditNoteAsInvoiceView(credit);
    }();
    // Returns copies made at the moment of the call. Changing a member afterwards doesn't reach a
    // list that was filled earlier, which the cache test further down relies on.
    QList<Invoice> all() const { return {plated, bare, note}; }
};

TEST(InvoiceRowFilter, EveryKindOfFilter)
{
    const FilterRows rows;
    struct Case {
        const char* name;
        // Maps a column key to its accepted values. Values of one key are alternatives, and the
        // keys must all be met: an empty text together with CA1234AB keeps rows without a plate as
        // well as the row with that plate.
        ColumnFilters filters;
        QStringList kept;
    };
    // Ranges compare days in Sofia. The row bare, issued at 23:30 UTC on 31 December, is found
    // under 1 January. An end left empty is open, yet "range::" still demands a date, so the rows
    // without a creation time fail it. In the last case three entries keep both bare and the note,
    // and January then removes the note of 30 June.
    const Case cases[] = {
        {"no filters", {}, {u"plated"_s, u"bare"_s, u"credit-note:n1"_s}},
        {"an empty set is ignored", {{u"status"_s, {}}}, {u"plated"_s, u"bare"_s, u"credit-note:n1"_s}},
        {"linked", {{u"workOrderLink"_s, {u"linked"_s}}}, {u"plated"_s}},
        {"unlinked", {{u"workOrderLink"_s, {u"unlinked"_s}}}, {u"bare"_s, u"credit-note:n1"_s}},
        {"range with open end", {{u"issueDate"_s, {u"range:2025-01-01:"_s}}}, {u"plated"_s, u"bare"_s, u"credit-note:n1"_s}},
        {"range 0000-01-01 to a day", {{u"issueDate"_s, {u"range:0000-01-01:2025-03-10"_s}}}, {u"plated"_s, u"bare"_s}},
        {"range to 9999-12-31, time of day ignored", {{u"issueDate"_s, {u"range:2025-06-30:9999-12-31"_s}}},
            {u"credit-note:n1"_s}},
        {"both ends inclusive", {{u"issueDate"_s, {u"range:2025-03-10:2025-03-10"_s}}}, {u"plated"_s}},
        {"Sofia day of an evening UTC time", {{u"issueDate"_s, {u"range:2025-01-01:2025-01-01"_s}}}, {u"bare"_s}},
        {"missing creation time fails a range", {{u"createdAt"_s, {u"range::"_s}}}, {u"plated"_s}},
        {"createdAt without range has no column: ignored", {{u"createdAt"_s, {u"x"_s}}},
            {u"plated"_s, u"bare"_s, u"credit-note:n1"_s}},
        {"unknown key ignored", {{u"nonsense"_s, {u"x"_s}}}, {u"plated"_s, u"bare"_s, u"credit-note:n1"_s}},
        {"a plate from a description", {{u"vehicles"_s, {u"CA1234AB"_s}}}, {u"plated"_s}},
        {"a plate from a vehicle text", {{u"vehicles"_s, {u"PB5678KK"_s}}}, {u"plated"_s}},
        {"vehicles \"\" keeps rows without plate", {{u"vehicles"_s, {u""_s}}}, {u"bare"_s, u"credit-note:n1"_s}},
        {"vehicles \"\" and a plate", {{u"vehicles"_s, {u""_s, u"CA1234AB"_s}}}, {u"plated"_s, u"bare"_s, u"credit-note:n1"_s}},
        {"raw category", {{u"categoryTypes"_s, {u"fuel"_s}}}, {u"credit-note:n1"_s}},
        {"category \"\": blank categories count as none", {{u"categoryTypes"_s, {u""_s}}}, {u"bare"_s}},
        {"status by stored name", {{u"status"_s, {u"paid"_s}}}, {u"plated"_s}},
        {"status by label", {{u"status"_s, {u"Paid"_s}}}, {u"plated"_s}},
        {"payment type by stored name", {{u"paymentType"_s, {u"credit"_s}}}, {u"bare"_s, u"credit-note:n1"_s}},
        {"kind by label", {{u"documentType"_s, {u"Credit Note"_s}}}, {u"credit-note:n1"_s}},
        {"cell text", {{u"invoiceNumber"_s, {u"bare"_s}}}, {u"bare"_s}},
        {"every entry must pass",
            {{u"workOrderLink"_s, {u"unlinked"_s}}, {u"paymentType"_s, {u"credit"_s}}, {u"vehicles"_s, {u""_s}},
                {u"issueDate"_s, {u"range:2025-01-01:2025-01-31"_s}}},
            {u"bare"_s}},
    };
    // The cases run against the same three rows, and the filter has to keep them in their original
    // order, since the id lists are compared in order.
    for (const Case& c : cases)
        EXPECT_EQ(ids(applyColumnFilters(c.filters, columns(), rows.all())), c.kept) << c.name;
}

TEST(InvoiceRowFilter, SortsByEveryColumn)
{
    // Net amounts are 300 for a, 100 for b, 200 for c and nothing for the note, so at 20% the tax
    // is 60, 20, 40 and 0. The amount columns get four different values and need no tie rule.
    Invoice a = invoice(u"a"_s, u"0002"_s);
    a.createdAt = day(2025, 1, 2);
    a.updatedAt = day(2025, 2, 1);
    a.clientName = u"beta"_s;
    a.items = {line(u"ZZ"_s, u"PB1111AA"_s, u"transport"_s, 300)};
    a.status = InvoiceStatus::sent;
    Invoice b = invoice(u"b"_s, u"0001"_s);
    b.createdAt = day(2025, 1, 3);
    b.clientName = u"Beta"_s;
    b.items = {line(u"YY"_s, u"CA1111AA"_s, u"fuel"_s, 100)};
    b.status = InvoiceStatus::draft;
    b.paymentType = PaymentType::credit;
    b.issueDate = day(2025, 1, 1);
    Invoice c = invoice(u"c"_s, u"0001"_s); // ties b on the number: the id decides
    c.items = {line(u"XX"_s, std::nullopt, std::nullopt, 200)};
    c.status = InvoiceStatus::paid;
    // The override changes the total and nothing else. By total c is worth 1 and comes before b
    // with 120, while by subtotal its 200 still puts it after b's 100.
    c.totalAmountOverride = 1;
    CreditNote credit;
    credit.id = u"n"_s;
    credit.creditNoteNumber = u"0003"_s;
    // The note has the earliest creation time and c has none, which separates "earliest" from
    // "missing" in the two createdAt cases.
    credit.createdAt = day(2025, 1, 1);
    const Invoice note = creditNoteAsInvoiceView(credit);
    const QList<Invoice> rows{a, b, c, note};

    struct Case {
        const char* column;
        bool ascending;
        QStringList order;
        // Off by default, so a case sorts by stored values unless it asks for labels. For the
        // status this matters: stored order puts sent before paid, labels put Paid before Sent.
        bool withColumns = false;
    };
    // Equal values fall back to the number and then to the id, and a descending sort reverses that
    // too. By issue date a and c tie on 10 March, and c goes first as 0001 before 0002. An unknown
    // column sorts by this fallback alone, which gives b, c, a and the note.
    const Case cases[] = {
        {"createdAt", true, {u"credit-note:n"_s, u"a"_s, u"b"_s, u"c"_s}},
        {"createdAt", false, {u"b"_s, u"a"_s, u"credit-note:n"_s, u"c"_s}}, // missing last both ways
        {"updatedAt", true, {u"a"_s, u"b"_s, u"c"_s, u"credit-note:n"_s}},
        {"updatedAt", false, {u"a"_s, u"credit-note:n"_s, u"c"_s, u"b"_s}}, // ties by number then id, reversed
        {"invoiceNumber", true, {u"b"_s, u"c"_s, u"a"_s, u"credit-note:n"_s}},
        {"invoiceNumber", false, {u"credit-note:n"_s, u"a"_s, u"c"_s, u"b"_s}},
        // Code units: "" < "Beta" < "beta"; equal texts by number.
        {"clientName", true, {u"c"_s, u"credit-note:n"_s, u"b"_s, u"a"_s}},
        {"vehicles", true, {u"c"_s, u"credit-note:n"_s, u"b"_s, u"a"_s}},
        {"categoryTypes", true, {u"c"_s, u"credit-note:n"_s, u"b"_s, u"a"_s}},
        {"issueDate", true, {u"credit-note:n"_s, u"b"_s, u"c"_s, u"a"_s}},
        {"status", true, {u"b"_s, u"credit-note:n"_s, u"a"_s, u"c"_s}},
        {"status", true, {u"b"_s, u"credit-note:n"_s, u"c"_s, u"a"_s}, true}, // by label: Draft, Draft, Paid, Sent
        {"paymentType", true, {u"c"_s, u"a"_s, u"b"_s, u"credit-note:n"_s}},
        {"documentType", true, {u"b"_s, u"c"_s, u"a"_s, u"credit-note:n"_s}},
        {"subtotal", true, {u"credit-note:n"_s, u"b"_s, u"c"_s, u"a"_s}},
        {"vat", false, {u"a"_s, u"c"_s, u"b"_s, u"credit-note:n"_s}},
        {"total", true, {u"credit-note:n"_s, u"c"_s, u"b"_s, u"a"_s}},
        {"somethingElse", true, {u"b"_s, u"c"_s, u"a"_s, u"credit-note:n"_s}},
    };
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        // The columns are passed as a pointer, and null means sorting by stored values. The
        // comparison of neighbours below must be given the same direction and the same pointer, or
        // it would check a different order from the one produced.
        const auto sorted = sortInvoiceRows(rows, c.ascending, column, c.withColumns ? &columns() : nullptr);
        EXPECT_EQ(ids(sorted), c.order) << c.column << (c.ascending ? " asc" : " desc") << (c.withColumns ? " labels" : "");
        // One comparison agrees with the sort that takes its keys once per row.
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
            EXPECT_LE(compareInvoiceRows(sorted[i], sorted[i + 1], column, c.ascending, c.withColumns ? &columns() : nullptr), 0)
                << c.column;
    }
}

TEST(InvoiceRowFilter, DistinctValuesAreComputedOncePerListLanguageAndColumn)
{
    FilterRows rows;
    InvoiceRowList list(rows.all());
    // Values come in the order in which the rows first show them, each once. Two of the three rows
    // have no plate, yet the blank appears a single time.
    EXPECT_EQ(distinctColumnValues(u"en-GB"_s, u"vehicles"_s, list, columns()),
        (QStringList{u"CA1234AB"_s, u"PB5678KK"_s, u""_s})) << "plates one by one, the blank for rows without";
    EXPECT_EQ(distinctColumnValues(u"en-GB"_s, u"status"_s, list, columns()), (QStringList{u"paid"_s, u"draft"_s}));
    EXPECT_EQ(distinctColumnValues(u"en-GB"_s, u"paymentType"_s, list, columns()), (QStringList{u"debit"_s, u"credit"_s}));
    EXPECT_EQ(distinctColumnValues(u"en-GB"_s, u"categoryTypes"_s, list, columns()),
        (QStringList{u"transport"_s, u""_s, u"fuel"_s}));
    // A column that doesn't exist gives one blank value and not an empty list.
    EXPECT_EQ(distinctColumnValues(u"en-GB"_s, u"nope"_s, list, columns()), (QStringList{u""_s}));

    // A copy of the list shares its cache; a list built anew does not, even over equal rows.
    const InvoiceRowList copy = list;
    // The list took its own copies of the rows, so emptying this member changes nothing in it. The
    // change can be seen just in the list built from the members afterwards.
    rows.plated.items.clear();
    const QList<Invoice> changed{rows.plated, rows.bare, rows.note};
    EXPECT_EQ(distinctColumnValues(u"en-GB"_s, u"vehicles"_s, copy, columns()).size(), 3) << "cached";
    const InvoiceRowList rebuilt(changed);
    // Each newly built list gets its own generation number, which tells its values apart from
    // those of an older list.
    EXPECT_NE(rebuilt.generation(), list.generation());
    EXPECT_EQ(distinctColumnValues(u"en-GB"_s, u"vehicles"_s, rebuilt, columns()), (QStringList{u""_s}));
    // Same list as before, with another language and Bulgarian column labels. The column is found
    // by its key, so the numbers come out unchanged.
    EXPECT_EQ(distinctColumnValues(u"bg-BG"_s, u"invoiceNumber"_s, list, invoiceTableColumnLabel(Language::bulgarian)),
        (QStringList{u"plated"_s, u"bare"_s, u"CN-1"_s}));

    QStringList order{u""_s, u"b"_s, u"B"_s, u""_s, u"a"_s};
    // Capitals come before small letters, as their code units are lower, and blanks go last
    // instead of first. The two blanks must compare as equal, since a sort needs a comparison that
    // never puts both of two values first.
    std::stable_sort(order.begin(), order.end(), filterValueComesFirst);
    EXPECT_EQ(order, (QStringList{u"B"_s, u"a"_s, u"b"_s, u""_s, u""_s}));
}

TEST(InvoiceListDisplay, TotalsInMixedCurrenciesThroughEachRowsRates)
{
    // Each of the three invoices is worth 100 EUR net by a different route: directly in euro,
    // through its own rates, and in BGN without any rates given.
    Invoice euro = invoice(u"e"_s);
    euro.items = {line(u"x"_s, std::nullopt, std::nullopt, 100)};
    Invoice leva = invoice(u"l"_s);
    leva.currency = u"BGN"_s;
    leva.items = {line(u"x"_s, std::nullopt, std::nullopt, 200)};
    // At 0.5 euro to the lev, 200 BGN becomes 100 net and the tax of 40 becomes 20. The override
    // of 250 gives 125 gross, so for this row gross is not net plus tax.
    leva.exchangeRates = QMap<QString, double>{{u"BGN"_s, 1.0}, {u"EUR"_s, 0.5}};
    leva.totalAmountOverride = 250;
    Invoice fixed = invoice(u"f"_s);
    fixed.currency = u"BGN"_s;
    // This row names no rates, so the fixed rate of 1.95583 BGN to the euro applies: 195.583 /
    // 1.95583 = 100.
    fixed.items = {line(u"x"_s, std::nullopt, std::nullopt, 195.583)};

    const InvoiceTotals totals = invoiceTotals({euro, leva, fixed}, u"EUR"_s);
    EXPECT_EQ(totals.count, 3);
    EXPECT_EQ(totals.currency, u"EUR"_s);
    // Rates multiply and divide as floating-point numbers, so the sums are compared within a small
    // tolerance and not for equality.
    EXPECT_NEAR(totals.net, 100 + 100 + 100, 1e-6);
    EXPECT_NEAR(totals.vat, 20 + 20 + 20, 1e-6);
    EXPECT_NEAR(totals.gross, 120 + 125 + 120, 1e-6) << "the override counts as the gross amount";
    EXPECT_EQ(invoiceTotals({}, u"BGN"_s).gross, 0);

    // An invoice, its full credit note and a debit note: the credit note takes its amounts back.
    Invoice credit = euro;
    // The prefix on the id is enough to turn this copy of the invoice into a credit note. Its
    // amounts stay positive, and the totals subtract them because of the kind.
    credit.id = u"credit-note:c"_s;
    Invoice debit = euro;
    debit.id = u"debit-note:d"_s;
    debit.items = {line(u"x"_s, std::nullopt, std::nullopt, 10)};
    // Net is 100 - 100 + 10 = 10, tax 20 - 20 + 2 = 2 and gross 120 - 120 + 12 = 12. Notes add to
    // the count like other rows.
    const InvoiceTotals withNotes = invoiceTotals({euro, credit, debit}, u"EUR"_s);
    EXPECT_EQ(withNotes.count, 3);
    EXPECT_NEAR(withNotes.net, 10, 1e-6);
    EXPECT_NEAR(withNotes.vat, 2, 1e-6);
    EXPECT_NEAR(withNotes.gross, 12, 1e-6);

    // A supplier's invoice and a note on it are costs: the revenue leaves them out, the count keeps them.
    Invoice purchase = euro;
    purchase.id = u"p"_s;
    // On an invoice the payment type credit marks a purchase. That is a different thing from the
    // credit note above, whose kind comes from its id.
    purchase.paymentType = PaymentType::credit;
    Invoice purchaseCredit = credit;
    purchaseCredit.paymentType = PaymentType::credit;
    // Were the purchase credit note still subtracted, the net would be 0, and were the purchase
    // added as well it would be 100 again. Both have to be left out, not just one of them.
    const InvoiceTotals withPurchases = invoiceTotals({euro, purchase, purchaseCredit}, u"EUR"_s);
    EXPECT_EQ(withPurchases.count, 3);
    EXPECT_NEAR(withPurchases.net, 100, 1e-6);
    EXPECT_NEAR(withPurchases.vat, 20, 1e-6);
    EXPECT_NEAR(withPurchases.gross, 120, 1e-6);

    // The first currency given wins, then the second, and with neither the result is EUR.
    EXPECT_EQ(invoiceDisplayCurrency(u"BGN"_s, u"USD"_s), u"BGN"_s);
    EXPECT_EQ(invoiceDisplayCurrency(std::nullopt, u"USD"_s), u"USD"_s);
    EXPECT_EQ(invoiceDisplayCurrency(std::nullopt, std::nullopt), u"EUR"_s);
}

TEST(InvoiceListDisplay, StatusColoursFollowTheSofiaDayOfTheDueDate)
{
    // 23:30 Sofia on 25 March 2025 (winter time, UTC+2); the clocks move forward on 30 March.
    const Instant lateEvening = day(2025, 3, 25, 21, 30);
    // Midnight UTC is 02:00 in Sofia on 26 March, two and a half hours after the late evening
    // above. It still counts as tomorrow, because calendar days are compared and not hours.
    const Instant dueTomorrow = day(2025, 3, 26);
    struct Case {
        const char* name;
        InvoiceStatus status;
        std::optional<Instant> due;
        Instant now;
        QColor colour;
    };
    // Up to today the colour is red, from one to five days ahead orange, and from six days on the
    // status shows its own colour. From 25 to 30 March is five days, to 31 March six. Paid and
    // cancelled keep their colour however old the due date is, and overdue is red even when the
    // date lies ahead.
    const Case cases[] = {
        {"due today", InvoiceStatus::sent, day(2025, 3, 25), lateEvening, QColor(0xF44336)},
        {"due yesterday", InvoiceStatus::sent, day(2025, 3, 24), lateEvening, QColor(0xF44336)},
        {"due tomorrow in Sofia", InvoiceStatus::sent, dueTomorrow, lateEvening, QColor(0xFF9800)},
        {"after midnight in Sofia it is today", InvoiceStatus::sent, dueTomorrow, day(2025, 3, 25, 22, 30), QColor(0xF44336)},
        {"in 5 days across the clock change", InvoiceStatus::received, day(2025, 3, 30), lateEvening, QColor(0xFF9800)},
        {"in 6 days", InvoiceStatus::sent, day(2025, 3, 31), lateEvening, QColor(0x2196F3)},
        {"draft without due date", InvoiceStatus::draft, std::nullopt, lateEvening, QColor(0x9E9E9E)},
        {"received far ahead", InvoiceStatus::received, day(2025, 5, 1), lateEvening, QColor(0x9C27B0)},
        {"paid long past due", InvoiceStatus::paid, day(2020, 1, 1), lateEvening, QColor(0x4CAF50)},
        {"cancelled long past due", InvoiceStatus::cancelled, day(2020, 1, 1), lateEvening, QColor(0xFF9800)},
        {"overdue ahead", InvoiceStatus::overdue, day(2030, 1, 1), lateEvening, QColor(0xF44336)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dueAwareStatusColor(c.status, c.due, c.now), c.colour) << c.name;
        // The card's function takes a due date that must exist, so the draft without one is
        // checked through the first function alone. Where both apply they have to agree.
        if (c.due) {
            EXPECT_EQ(invoiceCardStatusColour(c.status, *c.due, c.now), c.colour) << c.name;
        }
    }
    // The filter chip has a green of its own for paid, different from the one used for the status
    // in the table above.
    EXPECT_EQ(invoiceFilterChipColour(InvoiceStatus::paid), QColor(0x2FA56A));
}

// Unlike the colours, these labels count elapsed time in full 24-hour days and drop the rest. The
// same invoice can thus have the colour of tomorrow and the label "Due today".
TEST(InvoiceListDisplay, DueLabelsCountWholeDaysFromNow)
{
    const Instant now = day(2025, 3, 29, 10); // the night before the clocks move forward
    struct Case {
        const char* name;
        InvoiceStatus status;
        Instant due;
        std::optional<QString> english;
        std::optional<QString> bulgarian;
    };
    // 23 hours either way is less than a full day, so both read as due today. Midnight tomorrow is
    // 14 hours away and reads the same. 30 hours late gives 1 day. A label appears up to 7 days
    // ahead and not at 8, and a paid invoice gets none however late it is.
    const Case cases[] = {
        {"23 hours ahead", InvoiceStatus::sent, now.addSecs(23 * 3600), u"(Due today)"_s, u"(Дължимо днес)"_s},
        {"23 hours ago", InvoiceStatus::sent, now.addSecs(-23 * 3600), u"(Due today)"_s, u"(Дължимо днес)"_s},
        {"midnight tomorrow seen at 10:00", InvoiceStatus::sent, day(2025, 3, 30), u"(Due today)"_s, u"(Дължимо днес)"_s},
        {"30 hours ago", InvoiceStatus::overdue, now.addSecs(-30 * 3600), u"(1d overdue)"_s, u"(1d просрочени)"_s},
        {"three days late", InvoiceStatus::sent, now.addSecs(-3 * 86400), u"(3d overdue)"_s, u"(3d просрочени)"_s},
        {"7 days ahead", InvoiceStatus::draft, now.addSecs(7 * 86400), u"(Due in 7d)"_s, u"(Дължимо след 7д)"_s},
        {"8 days ahead", InvoiceStatus::draft, now.addSecs(8 * 86400), std::nullopt, std::nullopt},
        {"paid", InvoiceStatus::paid, now.addSecs(-3 * 86400), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(invoiceDueLabel(c.status, c.due, now, Language::english), c.english) << c.name;
        EXPECT_EQ(invoiceDueLabel(c.status, c.due, now, Language::bulgarian), c.bulgarian) << c.name;
    }
}

TEST(InvoiceListDisplay, SortLabelsDateChipsAndCompactFilters)
{
    EXPECT_EQ(invoiceSortColumnLabel(u"createdAt"_s, Language::bulgarian), u"Създадена"_s);
    EXPECT_EQ(invoiceSortColumnLabel(u"updatedAt"_s, Language::bulgarian), u"Променено"_s);
    EXPECT_EQ(invoiceSortColumnLabel(u"dueDate"_s, Language::english), u"Due Date"_s);
    // The client name has no sort label here, so the function falls back to the one for the
    // creation date.
    EXPECT_EQ(invoiceSortColumnLabel(u"clientName"_s, Language::english), u"Created"_s);

    const Instant monday = day(2025, 3, 24, 8); // 10:00 in Sofia, a Monday
    // Goes there and back: makes the range for a chip and asks which chip that range belongs to.
    // Ranges that coincide can't be told apart, and then today wins over the current week.
    const auto chipOf = [&](InvoiceDateChip chip) { return selectedInvoiceDateChip(invoiceDateChipRange(chip, monday), monday); };
    EXPECT_EQ(chipOf(InvoiceDateChip::today), InvoiceDateChip::today);
    EXPECT_EQ(chipOf(InvoiceDateChip::currentWeek), InvoiceDateChip::today) << "on a Monday the week starts today";
    EXPECT_EQ(chipOf(InvoiceDateChip::currentMonth), InvoiceDateChip::currentMonth);
    EXPECT_EQ(chipOf(InvoiceDateChip::last30Days), InvoiceDateChip::last30Days);
    EXPECT_EQ(selectedInvoiceDateChip(std::nullopt, monday), InvoiceDateChip::all);
    // 20:00 UTC is 22:00 in Sofia, still Wednesday. In the middle of the week the ranges for today
    // and for the week differ, so the week is recognised.
    const Instant wednesday = day(2025, 3, 26, 20);
    EXPECT_EQ(selectedInvoiceDateChip(invoiceDateChipRange(InvoiceDateChip::currentWeek, wednesday), wednesday),
        InvoiceDateChip::currentWeek);
    const auto week = *invoiceDateChipRange(InvoiceDateChip::currentWeek, wednesday);
    EXPECT_EQ(dayOf(week.start), QDate(2025, 3, 24));
    // The range ends at the present moment in Sofia wall time, not at the end of the day or of the
    // week. Comparing it with a plain UTC instant would be two hours out.
    EXPECT_EQ(week.end, utcToSofiaWallTime(wednesday));
    // From 1 to 20 March fits no preset seen from 26 March, so the range counts as custom.
    EXPECT_EQ(selectedInvoiceDateChip(DateTimeRange{localMidnight(QDate(2025, 3, 1)), localMidnight(QDate(2025, 3, 20))}, wednesday),
        InvoiceDateChip::custom);

    // The two rows are ordered one way by creation and the other way by issue: early was created
    // later but issued first. A sort that used the wrong field would be seen at once.
    Invoice early = invoice(u"early"_s);
    early.issueDate = day(2025, 3, 1);
    early.createdAt = day(2025, 3, 5);
    Invoice evening = invoice(u"evening"_s);
    evening.issueDate = day(2025, 3, 26, 16); // 18:00 on the range's end day
    evening.createdAt = day(2025, 3, 2);
    evening.status = InvoiceStatus::paid;
    CompactListFilters filters;
    EXPECT_FALSE(filters.active());
    // The default order is by creation, newest first, so 5 March comes before 2 March although the
    // rows are passed in the other way round. Sorting in this way doesn't count as an active
    // filter.
    EXPECT_EQ(ids(applyCompactListFilters({evening, early}, filters)), (QStringList{u"early"_s, u"evening"_s}));
    filters.sortField = InvoiceMobileSortField::issueDate;
    // Choosing another sort field is enough to make the filters active, with no row filtered out.
    EXPECT_TRUE(filters.active());
    EXPECT_EQ(ids(applyCompactListFilters({early, evening}, filters)), (QStringList{u"evening"_s, u"early"_s}));
    // The range ends at midnight at the start of 26 March, yet the invoice issued at 18:00 that
    // day is kept, since the end counts as a whole day. The row early, issued on 1 March, falls
    // out.
    filters.dateRange = DateTimeRange{localMidnight(QDate(2025, 3, 20)), localMidnight(QDate(2025, 3, 26))};
    EXPECT_EQ(ids(applyCompactListFilters({early, evening}, filters)), (QStringList{u"evening"_s}));
    // The one row left by the dates is paid, so asking for sent as well leaves nothing.
    filters.status = InvoiceStatus::sent;
    EXPECT_TRUE(applyCompactListFilters({early, evening}, filters).isEmpty());
}

// Reduces menu entries to their keys, so the cases can compare content and order without depending
// on the language of the texts.
QStringList keys(const QList<RowMenuEntry>& entries)
{
    QStringList out;
    for (const RowMenuEntry& entry : entries)
        out.append(entry.key);
    return out;
}

TEST(FinanceDocumentActions, MenusPerRowKindAndOnlyForOfferedActions)
{
    // With each of these actions offered, an entry missing from a menu below is missing because of
    // the row itself.
    const QSet<FinanceRowAction> all = {FinanceRowAction::open, FinanceRowAction::edit, FinanceRowAction::duplicate,
        FinanceRowAction::viewPdf, FinanceRowAction::exportPdf, FinanceRowAction::email, FinanceRowAction::remove,
        FinanceRowAction::openLinkedWorkOrders, FinanceRowAction::toggleAnalyticsExclusion, FinanceRowAction::markPaid};

    Invoice outgoing = invoice(u"inv-1"_s);
    // The stored file brings "view_pdf" into the table menu, and the trip brings
    // "open_linked_work_orders" into all three menus.
    outgoing.fileUrl = u"storage://invoice_files/x.pdf"_s;
    outgoing.tripIds = {u"trip-1"_s};
    Invoice incoming = invoice(u"inv-2"_s);
    incoming.paymentType = PaymentType::credit;
    incoming.excludeFromAnalytics = true;
    // Already paid and a purchase, so neither "mark_paid" nor "email" may appear for this row.
    incoming.status = InvoiceStatus::paid;
    CreditNote credit;
    credit.id = u"c1"_s;
    credit.creditNoteNumber = u"CN-1"_s;
    credit.paymentType = PaymentType::credit;
    const Invoice creditRow = creditNoteAsInvoiceView(credit);
    DebitNote debit;
    debit.id = u"d1"_s;
    debit.debitNoteNumber = u"DN-1"_s;
    const Invoice debitRow = debitNoteAsInvoiceView(debit);

    struct Case {
        const char* name;
        Invoice row;
        QStringList table;
        QStringList card;
        QStringList compact;
    };
    // The three menus differ on purpose. Just the table offers "duplicate", while card and compact
    // menu offer "export" where the table has "view_pdf". For a credit note the table and the
    // compact menu include "email" and the card doesn't. The analytics switch for notes is found
    // on the card alone.
    const Case cases[] = {
        {"outgoing invoice with a file and a work order", outgoing,
            {u"edit"_s, u"duplicate"_s, u"view_pdf"_s, u"email"_s, u"open_linked_work_orders"_s, u"toggle_analytics_exclusion"_s, u"delete"_s},
            {u"edit"_s, u"export"_s, u"email"_s, u"open_linked_work_orders"_s, u"toggle_analytics_exclusion"_s, u"delete"_s},
            {u"view_details"_s, u"edit"_s, u"mark_paid"_s, u"export"_s, u"open_linked_work_orders"_s, u"email"_s, u"delete"_s}},
        {"incoming paid invoice", incoming, {u"edit"_s, u"duplicate"_s, u"toggle_analytics_exclusion"_s, u"delete"_s},
            {u"edit"_s, u"export"_s, u"toggle_analytics_exclusion"_s, u"delete"_s},
            {u"view_details"_s, u"edit"_s, u"export"_s, u"delete"_s}},
        {"credit note", creditRow, {u"edit"_s, u"duplicate"_s, u"email"_s, u"delete"_s}, {u"edit"_s, u"export"_s, u"toggle_analytics_exclusion"_s, u"delete"_s},
            {u"view_details"_s, u"edit"_s, u"export"_s, u"email"_s, u"delete"_s}},
        {"debit note", debitRow, {u"edit"_s, u"duplicate"_s, u"email"_s, u"delete"_s},
            {u"edit"_s, u"export"_s, u"email"_s, u"toggle_analytics_exclusion"_s, u"delete"_s},
            {u"view_details"_s, u"edit"_s, u"export"_s, u"email"_s, u"delete"_s}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys(invoiceRowMenuEntries(c.row, all, Language::english)), c.table) << c.name;
        EXPECT_EQ(keys(invoiceCardMenuEntries(c.row, all, Language::english)), c.card) << c.name;
        EXPECT_EQ(keys(compactRowActionEntries(c.row, all, Language::english)), c.compact) << c.name;
    }

    const auto texts = invoiceRowMenuEntries(creditRow, all, Language::bulgarian);
    // Entries are picked by position, so these checks rely on the key order tested above:
    // duplicate second, email third, delete last.
    EXPECT_EQ(texts[1].text, u"Дублирай кредитно известие"_s);
    EXPECT_EQ(texts[2].text, u"Изпрати имейл"_s);
    EXPECT_TRUE(texts.last().destructive);
    // The row is already excluded, so the switch offers the opposite. Its text depends on the
    // row's state while its key stays the same.
    EXPECT_EQ(invoiceRowMenuEntries(incoming, all, Language::english)[2].text, u"Include in analytics"_s);
    // The invoice's e-mail entry is worded differently from the credit note's in Bulgarian,
    // although both have the key "email".
    EXPECT_EQ(invoiceRowMenuEntries(outgoing, all, Language::bulgarian)[3].text, u"Изпрати по имейл"_s);
    // A note's title puts its kind before its number, while an invoice shows the number alone.
    EXPECT_EQ(compactRowActionsTitle(creditRow), u"Credit Note · CN-1"_s);
    EXPECT_EQ(compactRowActionsTitle(outgoing), u"inv-1"_s);

    // What is not offered goes; a picked key names its action only when offered, an unknown one none.
    const QSet<FinanceRowAction> some = {FinanceRowAction::edit, FinanceRowAction::remove};
    EXPECT_EQ(keys(invoiceRowMenuEntries(outgoing, some, Language::english)), (QStringList{u"edit"_s, u"delete"_s}));
    // Menu keys and action names are not the same words: "delete" leads to remove and
    // "view_details" to open. The key is checked against the offered set again when it is picked,
    // so "email" gives nothing here although it is a known key.
    EXPECT_EQ(offeredFinanceRowAction(u"delete"_s, some), FinanceRowAction::remove);
    EXPECT_EQ(offeredFinanceRowAction(u"email"_s, some), std::nullopt);
    EXPECT_EQ(offeredFinanceRowAction(u"nonsense"_s, all), std::nullopt);
    EXPECT_EQ(offeredFinanceRowAction(u"view_details"_s, all), FinanceRowAction::open);
    EXPECT_EQ(offeredFinanceRowAction(u"export"_s, all), FinanceRowAction::exportPdf) << "an export, not the stored PDF";
    EXPECT_EQ(offeredFinanceRowAction(u"view_pdf"_s, all), FinanceRowAction::viewPdf);
}

} // namespace
} // namespace quorvane

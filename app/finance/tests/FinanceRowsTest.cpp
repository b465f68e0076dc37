// The finance row formats, totals, note views, search and save item objects, without a backend.

#include "core/runtime/AppErrors.h"
#include "core/models/RecordJson.h"
#include "domain/catalogue/FleetRecords.h"
#include "finance/api/FinanceDocumentSaver.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/VehicleHistory.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Pins down how finance rows become records and go back to JSON, and the rules built on them:
// totals, note views, search, supplier keys and save objects. Most tests build a row as Json, read
// it with records::fromJson, then compare fields, the written form or the exception. Invoices are
// read strictly, while notes, fuel prices and vehicle history fall back to defaults for some
// unknown values, and the expected defaults differ between the kinds. The helpers line and
// invoiceRow give small valid inputs, which the tests then alter.
InvoiceLineItem line(double quantity, double price)
{
    InvoiceLineItem item;
    item.description = u"Transport"_qs;
    item.quantity = quantity;
    item.unitPrice = price;
    return item;
}

// Holds a few plain columns and leaves out status, currency and tax rate, so the tests see the
// defaults. The due date carries a time and the issue date does not, as both forms have to read as
// a day.
Json invoiceRow()
{
    return Json{{"id", "i1"}, {"invoice_number", "2025030001"}, {"issue_date", "2025-03-01"},
        {"due_date", "2025-03-31T00:00:00+00:00"}, {"client_name", "Acme"}};
}

// One row of the totals table. Each case is computed at an invoice rate of 20, set in the loop,
// and its name is printed on a failure.
struct TotalsCase {
    const char* name;
    QList<InvoiceLineItem> items;
    // None means no override, which differs from an override of 0: that one sets the tax to
    // nothing.
    std::optional<double> taxOverride;
    std::optional<double> totalOverride;
    double subtotal;
    double tax;
    double payable;
};

TEST(InvoiceTotals, FollowTheTaxAndOverrideRules)
{
    // Own tax as a fixed amount: it replaces the invoice rate for this line alone.
    InvoiceLineItem own = line(1, 100);
    own.taxAmountOverride = 5;
    InvoiceLineItem sourced = line(1, 100);
    // Set but empty on purpose: being present is what makes the line's own rate count.
    sourced.sourceDocumentNumber = u""_qs;
    sourced.taxRate = 9;
    InvoiceLineItem rateOnly = line(1, 100);
    rateOnly.taxRate = 9;
    InvoiceLineItem netOverride = line(3, 100);
    // Replaces quantity times price, 3 * 100 = 300, by 50, and the tax follows from the 50.
    netOverride.netAmountOverride = 50;
    // In the mixed case the first line brings its 5 and the second 100 * 20 / 100 = 20, so 25 in
    // tax and 225 to pay. A total override of 77 changes the amount payable while subtotal and tax
    // stay computed.
    const TotalsCase cases[] = {
        {"no lines", {}, std::nullopt, std::nullopt, 0, 0, 0},
        {"no lines, total override", {}, std::nullopt, 77, 0, 0, 77},
        {"invoice rate", {line(2, 50), line(1, 100)}, std::nullopt, std::nullopt, 200, 40, 240},
        {"tax override 0 beats own taxes", {own, line(1, 100)}, 0.0, std::nullopt, 200, 0, 200},
        {"one override: the others at the invoice rate", {own, line(1, 100)}, std::nullopt, std::nullopt, 200, 25, 225},
        {"source number and rate: own rate", {sourced}, std::nullopt, std::nullopt, 100, 9, 109},
        {"a rate without a source number is ignored", {rateOnly}, std::nullopt, std::nullopt, 100, 20, 120},
        {"net override", {netOverride}, std::nullopt, std::nullopt, 50, 10, 60},
    };
    for (const TotalsCase& c : cases) {
        Invoice invoice;
        invoice.items = c.items;
        invoice.taxRate = 20;
        invoice.taxAmountOverride = c.taxOverride;
        invoice.totalAmountOverride = c.totalOverride;
        EXPECT_DOUBLE_EQ(invoice.subtotal(), c.subtotal) << c.name;
        EXPECT_DOUBLE_EQ(invoice.taxAmount(), c.tax) << c.name;
        EXPECT_DOUBLE_EQ(invoice.payableTotal(), c.payable) << c.name;
    }
    EXPECT_FALSE(rateOnly.hasOwnTax());
    EXPECT_TRUE(sourced.hasOwnTax()) << "an empty source number counts as set";
}

TEST(InvoiceRows, ReadWithDefaultsAndTheLegacyWorkOrder)
{
    Json row = invoiceRow();
    // The single work order is trimmed and put after the listed ones, giving T2, T1.
    row["primary_trip_id"] = "  T1 ";
    row["trip_ids"] = Json::array({"T2"});
    row["exchange_rates"] = Json{{"EUR", 1}, {"USD", 0.55}};
    // Given out of order: b at 1, c without a position and a at 1.9. Reading cuts 1.9 to 1 and
    // sorts by position and then id, so they come back as c, a, b.
    row["invoice_line_items"] = Json::array({Json{{"id", "b"}, {"position", 1}, {"description", "x"}, {"quantity", 1}, {"unit_price", 1}},
        Json{{"id", "c"}, {"description", "y"}, {"quantity", 2}, {"unit_price", 1.5}},
        Json{{"id", "a"}, {"position", 1.9}, {"description", "z"}, {"quantity", 1}, {"unit_price", 1}}});
    const Invoice invoice = records::fromJson<Invoice>(row);
    EXPECT_EQ(invoice.taxRate, 20);
    // An invoice without a currency is in BGN, where a credit note below defaults to EUR.
    EXPECT_EQ(invoice.currency, u"BGN"_qs);
    EXPECT_EQ(invoice.status, InvoiceStatus::draft);
    EXPECT_EQ(invoice.paymentType, PaymentType::debit);
    EXPECT_EQ(invoice.tripIds, (QList<QString>{u"T2"_qs, u"T1"_qs}));
    EXPECT_EQ(invoice.exchangeRates->value(u"EUR"_qs), 1.0);
    EXPECT_EQ(invoice.exchangeRates->value(u"USD"_qs), 0.55);
    ASSERT_EQ(invoice.items.size(), 3);
    EXPECT_EQ(invoice.items[0].id, u"c"_qs) << "a missing position is 0";
    EXPECT_EQ(invoice.items[1].id, u"a"_qs) << "a real position is cut; equal positions sort by id";
    EXPECT_EQ(invoice.items[0].quantityType, InvoiceQuantityType::none);
    EXPECT_EQ(invoice.issueDate.toDateTime().date(), QDate(2025, 3, 1));

    // The trimmed primary id is already in the list, so it is not added twice.
    row["trip_ids"] = Json::array({"T1"});
    EXPECT_EQ(records::fromJson<Invoice>(row).tripIds, (QList<QString>{u"T1"_qs}));

    // The object form: 34 keys, days as yyyy-MM-dd, instants in UTC with "Z".
    Invoice withTimes = invoice;
    // Ten o'clock at two hours ahead of UTC is written as 08:00 with "Z" and six decimals.
    withTimes.createdAt = Instant::parseIso(u"2025-03-01T10:00:00+02:00"_qs);
    const Json object = records::toJson(withTimes);
    // The count catches a key added to or dropped from the form without this test being changed.
    EXPECT_EQ(object.size(), 34u);
    EXPECT_EQ(object["issue_date"], "2025-03-01");
    EXPECT_EQ(object["created_at"], "2025-03-01T08:00:00.000000Z");
    EXPECT_EQ(object["items"][0].size(), 17u);
    EXPECT_EQ(records::fromJson<Invoice>(object), withTimes) << "the object form reads back";
}

TEST(InvoiceRows, TheObjectFormAndTheSaveHeaderKeepEveryKeyAndKind)
{
    Json row = invoiceRow();
    // Whole numbers on purpose: client_eik has to come back as the text 123, and the tax rate as
    // 9.0.
    row["client_eik"] = 123;
    row["tax_rate"] = 9;
    row["exchange_rates"] = Json{{"EUR", 1}};
    row["trip_ids"] = Json::array({"T2"});
    row["primary_trip_id"] = "T1";
    row["created_at"] = "2025-03-01T10:00:00+02:00";
    row["invoice_line_items"] = Json::array({Json{{"id", "a"}, {"description", "x"}, {"quantity", 2}, {"unit_price", 40},
        {"transaction_date", "2025-03-02T10:00:00+02:00"}}});
    const Invoice invoice = records::fromJson<Invoice>(row);
    // Compared as dumped text, so the order of keys and the difference between 2 and 2.0 count
    // too. The variable hides the function line within this test.
    const char* line = R"({"id":"a","position":0,"vehicle":null,"vehicle_identity_id":null,"item_type":null,"description":"x",)"
        R"("quantity":2.0,"quantity_type":"none","unit_price":40.0,"net_amount_override":null,"tax_amount_override":null,)"
        R"("tax_rate":null,"transaction_date":"2025-03-02T08:00:00.000000Z","source_document_number":null,"source_country":null,)"
        R"("notes":null,"trip_id":null})";
    // The line's text is spliced into items, so one literal serves the whole invoice and the
    // single item.
    EXPECT_EQ(records::toJson(invoice).dump(),
        std::string(R"({"id":"i1","invoice_number":"2025030001","issue_date":"2025-03-01","due_date":"2025-03-31",)"
        R"("payment_term_start_date":null,"client_name":"Acme","client_mol":null,"client_email":null,"client_address":null,)"
        R"("client_vat_number":null,"client_eik":"123","client_phone_number":null,"iban":null,"fleet":null,"notes":null,"items":[)")
            + line
            + R"(],"status":"draft","payment_type":"debit","payment_terms":null,"purchase_order_number":null,"tax_rate":9.0,)"
              R"("tax_amount_override":null,"total_amount_override":null,"source_total_amount":null,)"
              R"("created_at":"2025-03-01T08:00:00.000000Z","updated_at":null,"file_url":null,"currency":"BGN","is_proforma":false,)"
              R"("is_copy":false,"exchange_rates":{"EUR":1.0},"exchange_rate_date":null,"trip_ids":["T2","T1"],)"
              R"("exclude_from_analytics":false})");
    EXPECT_EQ(records::toJson(invoice.items[0]).dump(), line);

    // The header the save procedure takes: the same keys and values but those it keeps itself,
    // the number trimmed, the stamp of the save. The procedure reads it as jsonb.
    Invoice sent = invoice;
    // The padded number must arrive trimmed. Fleet, file and copy flag get values as well, so that
    // one of them slipping into the header would break the comparison.
    sent.invoiceNumber = u" 2025030001 "_qs;
    sent.fleet = u"F"_qs;
    sent.fileUrl = u"f.pdf"_qs;
    sent.isCopy = true;
    // Parsed and compared as values, so key order does not matter. created_at is the time of the
    // save, not the invoice's own 2025-03-01, and the keys id, items, fleet, file_url, is_copy and
    // updated_at are absent.
    const nlohmann::json expected = nlohmann::json::parse(
        R"({"invoice_number":"2025030001","issue_date":"2025-03-01","due_date":"2025-03-31","client_name":"Acme",)"
        R"("client_mol":null,"client_email":null,"client_address":null,"client_vat_number":null,"client_eik":"123",)"
        R"("client_phone_number":null,"iban":null,"notes":null,"status":"draft","payment_type":"debit","payment_terms":null,)"
        R"("payment_term_start_date":null,"purchase_order_number":null,"tax_rate":9.0,"tax_amount_override":null,)"
        R"("total_amount_override":null,"source_total_amount":null,"created_at":"2025-03-05T10:00:00.000000Z","currency":"BGN",)"
        R"("is_proforma":false,"exchange_rates":{"EUR":1.0},"exchange_rate_date":null,"trip_ids":["T2","T1"],)"
        R"("exclude_from_analytics":false})");
    const Instant now = *Instant::parseIso(u"2025-03-05T12:00:00+02:00"_qs);
    EXPECT_EQ(nlohmann::json::parse(invoiceSaveHeader(sent, now).dump()), expected);
    // An update differs in the stamp alone: created_at goes and updated_at takes the same instant.
    nlohmann::json update = expected;
    update.erase("created_at");
    update["updated_at"] = "2025-03-05T10:00:00.000000Z";
    EXPECT_EQ(nlohmann::json::parse(invoiceUpdateHeader(sent, now).dump()), update);
    // Needed beside the comparison above, because nlohmann::json holds 9 and 9.0 equal and would
    // not notice an integer.
    EXPECT_TRUE(invoiceSaveHeader(sent, now)["tax_rate"].is_number_float()) << "40.0 stays a real";
}

TEST(NoteRows, TheObjectFormWritesLinesAsInvoiceLines)
{
    // Odd kinds that a credit note takes: an object in a text column becomes its JSON text, an
    // unknown status becomes received, the unit kg becomes count, the vehicle 5 becomes a text and
    // position 2.5 is cut to 2.
    const Json credit{{"credit_note_number", "CN-1"}, {"issue_date", "2025-03-01"}, {"client_mol", Json{{"v", "1"}}},
        {"status", "weird"}, {"client_eik", nullptr}, {"exchange_rates", nullptr},
        {"items", Json::array({Json{{"quantity_type", "kg"}, {"vehicle_identity_id", "v9"}, {"vehicle", 5}, {"position", 2.5}}})}};
    const CreditNote note = records::fromJson<CreditNote>(credit);
    // The line has the same keys as an invoice's, yet vehicle_identity_id is null although the row
    // gave v9: a note's line does not keep it.
    EXPECT_EQ(records::toJson(note).dump(),
        R"({"id":null,"credit_note_number":"CN-1","issue_date":"2025-03-01","due_date":null,"client_name":"",)"
        R"("client_mol":"{\"v\":\"1\"}","client_eik":null,"client_email":null,"client_address":null,"client_vat_number":null,)"
        R"("client_phone_number":null,"original_invoice_number":null,"reason":"","notes":null,"items":[{"id":null,"position":2,)"
        R"("vehicle":"5","vehicle_identity_id":null,"item_type":null,"description":"","quantity":0.0,"quantity_type":"count",)"
        R"("unit_price":0.0,"net_amount_override":null,"tax_amount_override":null,"tax_rate":null,"transaction_date":null,)"
        R"("source_document_number":null,"source_country":null,"notes":null,"trip_id":null}],"payment_type":null,)"
        R"("payment_terms":null,"payment_term_start_date":null,"tax_rate":20.0,"tax_amount_override":null,)"
        R"("total_amount_override":null,"source_total_amount":null,"iban":null,"status":"received","is_copy":false,)"
        R"("exchange_rates":null,"exchange_rate_date":null,"created_at":null,"updated_at":null,"file_url":null,"currency":"EUR"})");
    EXPECT_EQ(records::fromJson<CreditNote>(records::toJson(note)), note) << "the object form reads back";

    // A payment type of the wrong kind falls back to debit for a debit note.
    const DebitNote debit = records::fromJson<DebitNote>(Json{{"debit_note_number", "DN-1"}, {"issue_date", "2025-03-01"},
        {"due_date", "2025-03-10"}, {"payment_type", 7}, {"status", "sent"}, {"exchange_rates", Json{{"EUR", 1}}}});
    const Json written = records::toJson(debit);
    EXPECT_EQ(written["payment_type"], "debit");
    EXPECT_EQ(written["status"], "sent");
    EXPECT_EQ(written["due_date"], "2025-03-10");
    // A note's rates are kept as they came, 1 staying an integer, where an invoice writes 1.0.
    EXPECT_EQ(written["exchange_rates"].dump(), R"({"EUR":1})");
    EXPECT_EQ(written.size(), 31u);
    // The leniency has limits: these kinds throw. client_eik refuses a number here, which an
    // invoice reads as text.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, Json>>{{"exchange_rates", Json::array()},
             {"tax_amount_override", "1"}, {"issue_date", nullptr}, {"client_eik", 5}, {"items", Json::object()}}) {
        // A fresh valid row for each pass, so the one replaced value is what causes the throw.
        Json bad{{"debit_note_number", "DN-1"}, {"issue_date", "2025-03-01"}, {"due_date", "2025-03-10"}};
        bad[key] = value;
        EXPECT_THROW(records::fromJson<DebitNote>(bad), records::RecordJsonException) << key;
    }
}

TEST(InvoiceRows, RefuseUnknownValuesAndWrongTypes)
{
    Json row = invoiceRow();
    // Spelt with one l, unlike the supported "cancelled"; an invoice's status takes no near match
    // and has no fallback for an unknown word.
    row["status"] = "canceled";
    try {
        records::fromJson<Invoice>(row);
        FAIL() << "an unknown status was read";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(),
            u"`canceled` is not one of the supported values: draft, sent, received, paid, overdue, cancelled"_qs);
    }
    // A value of another kind goes through the same check and is shown as its text, so it raises
    // ArgumentError and not the RecordJsonException of the columns below.
    row["status"] = 5;
    try {
        records::fromJson<Invoice>(row);
        FAIL() << "a number was read as a status";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), u"`5` is not one of the supported values: draft, sent, received, paid, overdue, cancelled"_qs);
    }
    // These columns are not converted between kinds: the text 20 is no tax rate, and 1 is no flag.
    // The line item lacks its quantity.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, Json>>{
             {"invoice_number", nullptr}, {"issue_date", 5}, {"exchange_rates", Json{{"EUR", "1"}}},
             {"trip_ids", Json::array({1})}, {"client_name", nullptr}, {"tax_rate", "20"},
             {"invoice_line_items", Json::array({Json{{"description", "x"}, {"unit_price", 1}}})}, {"is_copy", 1}}) {
        Json bad = invoiceRow();
        bad[key] = value;
        EXPECT_THROW(records::fromJson<Invoice>(bad), records::RecordJsonException) << key;
    }
}

TEST(NoteRows, ReadLenientlyWithTheirOwnDefaults)
{
    // One rate is a number written as text and the other no number at all; the note reads with
    // both, and the view below turns them into 1.95583 and 0.
    const Json credit{{"credit_note_number", "CN-1"}, {"issue_date", "2025-03-01"}, {"status", "weird"},
        {"exchange_rates", Json{{"BGN", "1.95583"}, {"X", true}}},
        {"items", Json::array({Json{{"quantity_type", "kg"}, {"transaction_date", "soon"}}})}};
    const CreditNote note = records::fromJson<CreditNote>(credit);
    EXPECT_EQ(note.status, DocumentStatus::received);
    // The note keeps no payment type, yet its view and its analytics document count as credit.
    EXPECT_FALSE(note.paymentType);
    EXPECT_EQ(note.currency, u"EUR"_qs);
    ASSERT_EQ(note.items.size(), 1);
    EXPECT_EQ(note.items[0].quantityType, InvoiceQuantityType::count);
    EXPECT_EQ(note.items[0].description, u""_qs);
    EXPECT_FALSE(note.items[0].transactionDate);

    // The view gives a note the shape of an invoice, so the search can take both in one list. The
    // id gets a prefix for the kind, and the issue date stands in for the missing due date.
    const Invoice view = creditNoteAsInvoiceView(note);
    EXPECT_EQ(view.id, u"credit-note:CN-1"_qs) << "without an id, the number";
    EXPECT_EQ(view.dueDate, note.issueDate);
    EXPECT_EQ(view.paymentType, PaymentType::credit);
    // The kind comes first, then the reason, which is empty here and leaves the bare line break.
    EXPECT_EQ(view.notes, u"Credit Note\n"_qs);
    EXPECT_EQ(view.exchangeRates->value(u"BGN"_qs), 1.95583);
    EXPECT_EQ(view.exchangeRates->value(u"X"_qs), 0.0);
    EXPECT_EQ(documentKindLabel(view), u"Credit Note"_qs);
    // Printing is stricter than the view: rates that the view softens to 0 raise an error there.
    EXPECT_THROW(noteRatesForPrinting(note.exchangeRates), ArgumentError);

    // The due date is left out at first, to show that it is required here while the credit note
    // above reads without one.
    Json debit{{"id", "d1"}, {"debit_note_number", "DN-1"}, {"issue_date", "2025-03-01"}, {"reason", "Fuel"},
        {"notes", "  late  "}, {"original_invoice_number", " INV 1 "}};
    EXPECT_THROW(records::fromJson<DebitNote>(debit), records::RecordJsonException) << "a debit note needs its due date";
    debit["due_date"] = "2025-03-10";
    const DebitNote d = records::fromJson<DebitNote>(debit);
    EXPECT_EQ(d.status, DocumentStatus::draft);
    EXPECT_EQ(d.paymentType, PaymentType::debit);
    const Invoice dv = debitNoteAsInvoiceView(d);
    EXPECT_EQ(dv.id, u"debit-note:d1"_qs);
    // The parts stand in a fixed order, one to a line: kind, reason, notes, original number. The
    // padding around the last two is gone.
    EXPECT_EQ(dv.notes, u"Debit Note\nFuel\nlate\nOriginal invoice: INV 1"_qs);
    EXPECT_EQ(noteOriginalInvoiceNumber(dv), u"INV 1"_qs);
    EXPECT_TRUE(isNoteRow(dv));

    DebitNote overdue = d;
    overdue.status = DocumentStatus::overdue;
    EXPECT_EQ(invoiceStatusOfNote(overdue.status), InvoiceStatus::overdue);

    // The source payment type of the analytics, by the normalised original number.
    Invoice a;
    // Differs from the next one in case and spacing alone, so both fall under one key, as does the
    // debit note's padded number.
    a.invoiceNumber = u"INV 1"_qs;
    Invoice b;
    b.invoiceNumber = u"inv  1"_qs;
    b.paymentType = PaymentType::credit;
    // The two invoices under that key disagree, debit by default against credit, so no source type
    // is given; once they agree, their type is.
    EXPECT_FALSE(analyticsDocumentOf(d, indexInvoicePaymentTypes({a, b})).sourcePaymentType);
    b.paymentType = PaymentType::debit;
    EXPECT_EQ(analyticsDocumentOf(d, indexInvoicePaymentTypes({a, b})).sourcePaymentType, PaymentType::debit);
    EXPECT_EQ(analyticsDocumentOf(note, {}).paymentType, PaymentType::credit);

    // Keeps an id once and drops null and empty ones, so four rows give one id.
    EXPECT_EQ(noteIdsFromLineRows(Json::array({Json{{"credit_note_id", "n1"}}, Json{{"credit_note_id", nullptr}},
                                      Json{{"credit_note_id", "n1"}}, Json{{"credit_note_id", ""}}}),
                  "credit_note_id"),
        (QList<QString>{u"n1"_qs}));
}

TEST(FinanceSearch, MatchesKindWordsDatesPlatesAndAmounts)
{
    Invoice invoice = records::fromJson<Invoice>(invoiceRow());
    // Comes to 1200 plus 20 percent, 1440 payable, the amount searched for below; the plate stands
    // only in the description.
    InvoiceLineItem truck = line(1, 1200);
    truck.description = u"Freight with CA1234AB to Sofia"_qs;
    invoice.items = {truck};
    // Has no lines and its own dates in April, so the searches for a March date, the plate or the
    // amount must leave it out.
    Invoice empty = records::fromJson<Invoice>(invoiceRow());
    empty.id = u"i2"_qs;
    empty.issueDate = *Instant::parseIso(u"2025-04-02"_qs);
    empty.dueDate = empty.issueDate;
    DebitNote note = records::fromJson<DebitNote>(Json{{"id", "d1"}, {"debit_note_number", "DN-7"}, {"issue_date", "2025-05-05"},
        {"due_date", "2025-05-06"}});
    const QList<Invoice> documents{invoice, empty, debitNoteAsInvoiceView(note)};
    // Takes the ids in the order the filter returns them, so the comparisons check that order too.
    const auto ids = [&](const char* search) {
        QList<QString> out;
        for (const Invoice& d : filterDocumentsBySearch(documents, QString::fromUtf8(search)))
            out.append(d.id.value_or(QString()));
        return out;
    };
    // Matched inside the kind's name without regard to case: both invoices, and not the note.
    EXPECT_EQ(ids("Inv"), (QList<QString>{u"i1"_qs, u"i2"_qs}));
    EXPECT_EQ(ids("debit notes"), (QList<QString>{u"debit-note:d1"_qs}));
    EXPECT_EQ(ids("01.03.2025"), (QList<QString>{u"i1"_qs}));
    // The due date this time; a day matches in its numeric form and with a month name.
    EXPECT_EQ(ids("31 Mar 2025"), (QList<QString>{u"i1"_qs}));
    // Case and the space are ignored when comparing with the plate CA1234AB.
    EXPECT_EQ(ids("ca 1234"), (QList<QString>{u"i1"_qs}));
    EXPECT_EQ(ids("-..-"), (QList<QString>{u"i1"_qs})) << "only documents with a line";
    EXPECT_EQ(ids("1440.0"), (QList<QString>{u"i1"_qs})) << "the amount payable";
    // A blank search filters nothing.
    EXPECT_EQ(ids("   ").size(), 3);
    EXPECT_TRUE(ids("nothing like this").isEmpty());
}

// A text narrows the backend's search by tokens unless a document may match it beyond its texts:
// a part of a day in one of the written forms, an amount, a kind's name.
TEST(FinanceSearch, OnlyTextsThatFitADateFormOrAKindMatchBeyondTheTexts)
{
    // A text counts when it could be a piece of a written form: 2025-03 of 2025-03-10, nvoi of
    // Invoice. It does not once it breaks the form: march is longer than the short month name,
    // mar-2025 has a dash where a space belongs, and 20255 has a digit too many for a year.
    for (const auto& [text, beyond] : std::initializer_list<std::pair<const char*, bool>>{{"2025-03", true},
             {"10.03.2025", true}, {"3 mar 2", true}, {"Mar 2025", true}, {"sep", true}, {"1440.5", false}, {"2024054321", false},
             {"nvoi", true}, {"BG100042", false}, {"Acme", false}, {"march", false}, {"mar-2025", false},
             {"3 mar 20255", false}, {"Логистик", false}}) {
        EXPECT_EQ(financeSearchForms(QString::fromUtf8(text)).matchesBeyondTexts, beyond) << text;
    }
}

TEST(FinanceRules, SupplierKeysTermDaysAndItemObjects)
{
    // The first argument that is not blank wins, trimmed, lower-cased and with inner runs of
    // spaces made one; with nothing but blanks there is no key.
    EXPECT_EQ(supplierKey(u"  BG 123  456 "_qs, u"9"_qs, u"N"_qs), u"bg 123 456"_qs);
    EXPECT_EQ(supplierKey(u" "_qs, u" "_qs, u"  "_qs), std::nullopt);
    EXPECT_EQ(supplierKey(std::nullopt, u" 77 "_qs, u"Name"_qs), u"77"_qs);
    // The first number in the terms counts, so 45 and not 2 in the third case; without digits it
    // is 30 days.
    for (const auto& [terms, days] : std::initializer_list<std::pair<std::optional<QString>, int>>{
             {std::nullopt, 30}, {u"no digits"_qs, 30}, {u"45 days, 2 reminders"_qs, 45}, {u"net 7"_qs, 7}})
        EXPECT_EQ(paymentTermDays(terms), days) << terms.value_or(u"none"_qs).toStdString();

    // Padded type and blank work order id on purpose: the first is trimmed, the second has to be
    // sent as null and not as an empty id.
    InvoiceLineItem item = line(2, 10);
    item.itemType = u"  Transport "_qs;
    item.tripId = u"   "_qs;
    item.vehicleIdentityId = u"v1"_qs;
    // The payment type decides the word sent: Transport becomes Spedition on a credit invoice and
    // stays as it is on a debit one.
    const Json incoming = financeLineItemObject(item, FinanceDocumentKind::invoice, u"credit"_qs);
    EXPECT_EQ(incoming["item_type"], "Spedition");
    EXPECT_TRUE(incoming["trip_id"].is_null());
    EXPECT_EQ(incoming["vehicle_identity_id"], "v1");
    EXPECT_FALSE(incoming.contains("id"));
    EXPECT_EQ(financeLineItemObject(item, FinanceDocumentKind::invoice, u"debit"_qs)["item_type"], "Transport");
    // A credit note's line leaves the key out altogether, where an invoice's line has it.
    EXPECT_FALSE(financeLineItemObject(item, FinanceDocumentKind::creditNote, u"debit"_qs).contains("vehicle_identity_id"));

    Invoice invoice = records::fromJson<Invoice>(invoiceRow());
    invoice.invoiceNumber = u" 42 "_qs;
    const Json header = invoiceSaveHeader(invoice, *Instant::parseIso(u"2025-03-01T10:00:00Z"_qs));
    EXPECT_EQ(header["invoice_number"], "42");
    EXPECT_EQ(header["issue_date"], "2025-03-01");
    EXPECT_EQ(header["created_at"], "2025-03-01T10:00:00.000000Z");
    // The invoice does have the id i1, but the header must not carry it, nor the lines, which get
    // objects of their own.
    EXPECT_FALSE(header.contains("id"));
    EXPECT_FALSE(header.contains("items"));
    EXPECT_TRUE(invoiceUpdateHeader(invoice, Instant()).contains("updated_at"));
}

TEST(FuelPrices, ReadWithDefaultsAndUsablePrices)
{
    // Has no currency or fuel type, so the defaults EUR and diesel show; the price 2 is an integer
    // that has to read as a real.
    Json row{{"id", "f1"}, {"region", "EU"}, {"country_code", "BG"}, {"price_per_liter", 2}, {"effective_date", "2025-03-01"}};
    FuelPrice price = records::fromJson<FuelPrice>(row);
    EXPECT_EQ(price.currency, u"EUR"_qs);
    EXPECT_EQ(price.fuelType, FuelPriceType::diesel);
    EXPECT_EQ(price.pricePerLiter, 2.0);
    // An unknown fuel falls back to diesel without an error, unlike an invoice's unknown status.
    row["fuel_type"] = "hydrogen";
    EXPECT_EQ(records::fromJson<FuelPrice>(row).fuelType, FuelPriceType::diesel);
    row["fuel_type"] = "lpg";
    price = records::fromJson<FuelPrice>(row);
    EXPECT_EQ(price.fuelType, FuelPriceType::lpg);
    const Json written = records::toJson(price);
    EXPECT_EQ(written.size(), 12u);
    EXPECT_EQ(written["fuel_type"], "lpg");
    EXPECT_TRUE(written["created_at"].is_null());
    EXPECT_EQ(records::fromJson<FuelPrice>(written), price);
    // The region has no default: without it the row is refused.
    row.erase("region");
    EXPECT_THROW(records::fromJson<FuelPrice>(row), records::RecordJsonException);
    // NaN compares false with every number, so a check for price <= 0 alone would let it through,
    // and infinity as well.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(isUsableFuelPrice(bad)) << bad;
    EXPECT_TRUE(isUsableFuelPrice(1.45));
}

// An entry of a vehicle's history: texts of any kind read as their text (a missing or null one
// empty or none), the currency EUR and the source an expense line unless told otherwise, an
// unreadable time the local start of 1970; a number column that holds no number fails the entry
// naming it, and a row that is no object reads as an empty entry.
TEST(VehicleHistoryRows, EachColumnReadsAsItsTextOrDefaultAndNumbersFailByName)
{
    // Parses text instead of building Json, so the same helper can be given whole rows that are no
    // object, such as 5 or null.
    const auto read = [](const char* row) { return records::fromJson<VehicleHistoryEntry>(Json::parse(row)); };
    // Local midnight and not the UTC epoch: in a zone two hours ahead it is 1969-12-31 22:00 UTC.
    // Building the expected value from local time keeps the test independent of the machine's
    // zone.
    const Instant epoch = Instant::fromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
    const VehicleHistoryEntry full = read(R"({"source_id": "m1", "source_kind": "maintenance_record",
        "description": "Oil", "subtotal": 120.5, "category": "Service", "notes": "", "reference_number": 42,
        "occurred_at": "2025-03-01T10:00:00Z", "currency": "BGN", "counterpart_name": "Garage",
        "odometer_at_service": 150000, "quantity": 2, "unit_price": 60.25})");
    EXPECT_EQ(full.sourceId, u"m1"_qs);
    EXPECT_EQ(full.source, VehicleMaintenanceHistorySource::maintenanceRecord);
    EXPECT_EQ(full.description, u"Oil"_qs);
    EXPECT_EQ(full.subtotal, 120.5);
    EXPECT_EQ(full.category, u"Service"_qs);
    // An empty text stays an empty text; it is not turned into none.
    EXPECT_EQ(full.notes, u""_qs);
    EXPECT_EQ(full.referenceNumber, u"42"_qs);
    EXPECT_EQ(full.occurredAt, *Instant::parseIso(u"2025-03-01T10:00:00Z"));
    EXPECT_EQ(full.currency, u"BGN"_qs);
    EXPECT_EQ(full.counterpartName, u"Garage"_qs);
    EXPECT_EQ(full.odometerAtService, 150000.0);
    EXPECT_EQ(full.quantity, 2.0);
    EXPECT_EQ(full.unitPrice, 60.25);

    // Absent columns, null columns and no object at all must give one result, so the five rows
    // share the expectations.
    for (const char* row : {"{}", R"({"source_id": null, "source_kind": null, "description": null, "subtotal": null,
             "category": null, "occurred_at": null, "currency": null, "quantity": null})", "[]", "5", "null"}) {
        SCOPED_TRACE(row);
        const VehicleHistoryEntry empty = read(row);
        EXPECT_EQ(empty.sourceId, QString());
        EXPECT_EQ(empty.source, VehicleMaintenanceHistorySource::expenseInvoice);
        EXPECT_EQ(empty.description, QString());
        EXPECT_EQ(empty.subtotal, 0.0);
        EXPECT_EQ(empty.category, std::nullopt);
        EXPECT_EQ(empty.occurredAt, epoch);
        EXPECT_EQ(empty.currency, u"EUR"_qs);
        EXPECT_EQ(empty.quantity, std::nullopt);
    }
    // The source is matched with its case, so Maintenance_record with a capital falls back to the
    // expense line. An array or object in a text column becomes its compact JSON.
    const VehicleHistoryEntry odd = read(R"({"source_id": 7, "source_kind": "Maintenance_record", "description": true,
        "category": ["a"], "occurred_at": "soon", "currency": {"code": "EUR"}, "counterpart_name": 1.5})");
    EXPECT_EQ(odd.sourceId, u"7"_qs);
    EXPECT_EQ(odd.source, VehicleMaintenanceHistorySource::expenseInvoice);
    EXPECT_EQ(odd.description, u"true"_qs);
    EXPECT_EQ(odd.category, uR"(["a"])"_qs);
    EXPECT_EQ(odd.occurredAt, epoch);
    EXPECT_EQ(odd.currency, uR"({"code":"EUR"})"_qs);
    EXPECT_EQ(odd.counterpartName, u"1.5"_qs);
    // A number is not taken as a timestamp, so it counts as unreadable like the word above.
    EXPECT_EQ(read(R"({"occurred_at": 5})").occurredAt, epoch);

    // The last row has two bad numbers and names subtotal though quantity stands first, so the
    // message follows the reader's own order of columns and not the row's.
    const struct {
        const char* row;
        const char* message;
    } failures[] = {
        {R"({"subtotal": "12"})", "Vehicle history value subtotal is not a number"},
        {R"({"odometer_at_service": true})", "Vehicle history value odometer_at_service is not a number"},
        {R"({"quantity": []})", "Vehicle history value quantity is not a number"},
        {R"({"unit_price": {}})", "Vehicle history value unit_price is not a number"},
        {R"({"quantity": "1", "subtotal": "2"})", "Vehicle history value subtotal is not a number"},
    };
    // ADD_FAILURE records a row that was wrongly read and goes on, so one bad case does not hide
    // the others.
    for (const auto& item : failures) {
        SCOPED_TRACE(item.row);
        try {
            read(item.row);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message().toStdString(), item.message);
        }
    }
}

} // namespace
} // namespace quorvane

// The finance row formats, totals, note views, search and save item objects, without a backend.

#include "core/runtime/AppErrors.h"
#include "core/models/RecordJson.h"
#include "domain/catalogue/FleetRecords.h"
#include "finance/api/FinanceDocumentSaver.h"
#include "finance/api/FinanceDocuments.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

InvoiceLineItem line(double quantity, double price)
{
    InvoiceLineItem item;
    item.description = u"Transport"_qs;
    item.quantity = quantity;
    item.unitPrice = price;
    return item;
}

Json invoiceRow()
{
    return Json{{"id", "i1"}, {"invoice_number", "2025030001"}, {"issue_date", "2025-03-01"},
        {"due_date", "2025-03-31T00:00:00+00:00"}, {"client_name", "Acme"}};
}

struct TotalsCase {
    const char* name;
    QList<InvoiceLineItem> items;
    std::optional<double> taxOverride;
    std::optional<double> totalOverride;
    double subtotal;
    double tax;
    double payable;
};

TEST(InvoiceTotals, FollowTheTaxAndOverrideRules)
{
    InvoiceLineItem own = line(1, 100);
    own.taxAmountOverride = 5;
    InvoiceLineItem sourced = line(1, 100);
    sourced.sourceDocumentNumber = u""_qs;
    sourced.taxRate = 9;
    InvoiceLineItem rateOnly = line(1, 100);
    rateOnly.taxRate = 9;
    InvoiceLineItem netOverride = line(3, 100);
    netOverride.netAmountOverride = 50;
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
    row["primary_trip_id"] = "  T1 ";
    row["trip_ids"] = Json::array({"T2"});
    row["exchange_rates"] = Json{{"EUR", 1}, {"USD", 0.55}};
    row["invoice_line_items"] = Json::array({Json{{"id", "b"}, {"position", 1}, {"description", "x"}, {"quantity", 1}, {"unit_price", 1}},
        Json{{"id", "c"}, {"description", "y"}, {"quantity", 2}, {"unit_price", 1.5}},
        Json{{"id", "a"}, {"position", 1.9}, {"description", "z"}, {"quantity", 1}, {"unit_price", 1}}});
    const Invoice invoice = Invoice::fromJson(row);
    EXPECT_EQ(invoice.taxRate, 20);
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

    row["trip_ids"] = Json::array({"T1"});
    EXPECT_EQ(Invoice::fromJson(row).tripIds, (QList<QString>{u"T1"_qs}));

    // The object form: 34 keys, days as yyyy-MM-dd, instants in UTC with "Z".
    Invoice withTimes = invoice;
    withTimes.createdAt = Instant::parseIso(u"2025-03-01T10:00:00+02:00"_qs);
    const Json object = withTimes.toJson();
    EXPECT_EQ(object.size(), 34u);
    EXPECT_EQ(object["issue_date"], "2025-03-01");
    EXPECT_EQ(object["created_at"], "2025-03-01T08:00:00.000000Z");
    EXPECT_EQ(object["items"][0].size(), 17u);
    EXPECT_EQ(Invoice::fromJson(object), withTimes) << "the object form reads back";
}

TEST(InvoiceRows, RefuseUnknownValuesAndWrongTypes)
{
    Json row = invoiceRow();
    row["status"] = "canceled";
    try {
        Invoice::fromJson(row);
        FAIL() << "an unknown status was read";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(),
            u"`canceled` is not one of the supported values: draft, sent, received, paid, overdue, cancelled"_qs);
    }
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, Json>>{
             {"invoice_number", nullptr}, {"issue_date", 5}, {"exchange_rates", Json{{"EUR", "1"}}},
             {"trip_ids", Json::array({1})}, {"client_name", nullptr}}) {
        Json bad = invoiceRow();
        bad[key] = value;
        EXPECT_THROW(Invoice::fromJson(bad), records::RecordJsonException) << key;
    }
}

TEST(NoteRows, ReadLenientlyWithTheirOwnDefaults)
{
    const Json credit{{"credit_note_number", "CN-1"}, {"issue_date", "2025-03-01"}, {"status", "weird"},
        {"exchange_rates", Json{{"BGN", "1.95583"}, {"X", true}}},
        {"items", Json::array({Json{{"quantity_type", "kg"}, {"transaction_date", "soon"}}})}};
    const CreditNote note = CreditNote::fromJson(credit);
    EXPECT_EQ(note.status, DocumentStatus::received);
    EXPECT_FALSE(note.paymentType);
    EXPECT_EQ(note.currency, u"EUR"_qs);
    ASSERT_EQ(note.items.size(), 1);
    EXPECT_EQ(note.items[0].quantityType, InvoiceQuantityType::count);
    EXPECT_EQ(note.items[0].description, u""_qs);
    EXPECT_FALSE(note.items[0].transactionDate);

    const Invoice view = creditNoteAsInvoiceView(note);
    EXPECT_EQ(view.id, u"credit-note:CN-1"_qs) << "without an id, the number";
    EXPECT_EQ(view.dueDate, note.issueDate);
    EXPECT_EQ(view.paymentType, PaymentType::credit);
    EXPECT_EQ(view.notes, u"Credit Note\n"_qs);
    EXPECT_EQ(view.exchangeRates->value(u"BGN"_qs), 1.95583);
    EXPECT_EQ(view.exchangeRates->value(u"X"_qs), 0.0);
    EXPECT_EQ(documentKindLabel(view), u"Credit Note"_qs);
    EXPECT_THROW(noteRatesForPrinting(note.exchangeRates), ArgumentError);

    Json debit{{"id", "d1"}, {"debit_note_number", "DN-1"}, {"issue_date", "2025-03-01"}, {"reason", "Fuel"},
        {"notes", "  late  "}, {"original_invoice_number", " INV 1 "}};
    EXPECT_THROW(DebitNote::fromJson(debit), records::RecordJsonException) << "a debit note needs its due date";
    debit["due_date"] = "2025-03-10";
    const DebitNote d = DebitNote::fromJson(debit);
    EXPECT_EQ(d.status, DocumentStatus::draft);
    EXPECT_EQ(d.paymentType, PaymentType::debit);
    const Invoice dv = debitNoteAsInvoiceView(d);
    EXPECT_EQ(dv.id, u"debit-note:d1"_qs);
    EXPECT_EQ(dv.notes, u"Debit Note\nFuel\nlate\nOriginal invoice: INV 1"_qs);
    EXPECT_EQ(noteOriginalInvoiceNumber(dv), u"INV 1"_qs);
    EXPECT_TRUE(isNoteRow(dv));

    DebitNote overdue = d;
    overdue.status = DocumentStatus::overdue;
    EXPECT_EQ(invoiceStatusOfNote(overdue.status), InvoiceStatus::overdue);

    // The source payment type of the analytics, by the normalised original number.
    Invoice a;
    a.invoiceNumber = u"INV 1"_qs;
    Invoice b;
    b.invoiceNumber = u"inv  1"_qs;
    b.paymentType = PaymentType::credit;
    EXPECT_FALSE(analyticsDocumentOf(d, indexInvoicePaymentTypes({a, b})).sourcePaymentType);
    b.paymentType = PaymentType::debit;
    EXPECT_EQ(analyticsDocumentOf(d, indexInvoicePaymentTypes({a, b})).sourcePaymentType, PaymentType::debit);
    EXPECT_EQ(analyticsDocumentOf(note, {}).paymentType, PaymentType::credit);

    EXPECT_EQ(noteIdsFromLineRows(Json::array({Json{{"credit_note_id", "n1"}}, Json{{"credit_note_id", nullptr}},
                                      Json{{"credit_note_id", "n1"}}, Json{{"credit_note_id", ""}}}),
                  "credit_note_id"),
        (QList<QString>{u"n1"_qs}));
}

TEST(FinanceSearch, MatchesKindWordsDatesPlatesAndAmounts)
{
    Invoice invoice = Invoice::fromJson(invoiceRow());
    InvoiceLineItem truck = line(1, 1200);
    truck.description = u"Freight with CA1234AB to Sofia"_qs;
    invoice.items = {truck};
    Invoice empty = Invoice::fromJson(invoiceRow());
    empty.id = u"i2"_qs;
    empty.issueDate = *Instant::parseIso(u"2025-04-02"_qs);
    empty.dueDate = empty.issueDate;
    DebitNote note = DebitNote::fromJson(Json{{"id", "d1"}, {"debit_note_number", "DN-7"}, {"issue_date", "2025-05-05"},
        {"due_date", "2025-05-06"}});
    const QList<Invoice> documents{invoice, empty, debitNoteAsInvoiceView(note)};
    const auto ids = [&](const char* search) {
        QList<QString> out;
        for (const Invoice& d : filterDocumentsBySearch(documents, QString::fromUtf8(search)))
            out.append(d.id.value_or(QString()));
        return out;
    };
    EXPECT_EQ(ids("Inv"), (QList<QString>{u"i1"_qs, u"i2"_qs}));
    EXPECT_EQ(ids("debit notes"), (QList<QString>{u"debit-note:d1"_qs}));
    EXPECT_EQ(ids("01.03.2025"), (QList<QString>{u"i1"_qs}));
    EXPECT_EQ(ids("31 Mar 2025"), (QList<QString>{u"i1"_qs}));
    EXPECT_EQ(ids("ca 1234"), (QList<QString>{u"i1"_qs}));
    EXPECT_EQ(ids("-..-"), (QList<QString>{u"i1"_qs})) << "only documents with a line";
    EXPECT_EQ(ids("1440.0"), (QList<QString>{u"i1"_qs})) << "the amount payable";
    EXPECT_EQ(ids("   ").size(), 3);
    EXPECT_TRUE(ids("nothing like this").isEmpty());
}

TEST(FinanceRules, SupplierKeysTermDaysAndItemObjects)
{
    EXPECT_EQ(supplierKey(u"  BG 123  456 "_qs, u"9"_qs, u"N"_qs), u"bg 123 456"_qs);
    EXPECT_EQ(supplierKey(u" "_qs, u" "_qs, u"  "_qs), std::nullopt);
    EXPECT_EQ(supplierKey(std::nullopt, u" 77 "_qs, u"Name"_qs), u"77"_qs);
    for (const auto& [terms, days] : std::initializer_list<std::pair<std::optional<QString>, int>>{
             {std::nullopt, 30}, {u"no digits"_qs, 30}, {u"45 days, 2 reminders"_qs, 45}, {u"net 7"_qs, 7}})
        EXPECT_EQ(paymentTermDays(terms), days) << terms.value_or(u"none"_qs).toStdString();

    InvoiceLineItem item = line(2, 10);
    item.itemType = u"  Transport "_qs;
    item.tripId = u"   "_qs;
    item.vehicleIdentityId = u"v1"_qs;
    const Json incoming = financeLineItemObject(item, FinanceDocumentKind::invoice, u"credit"_qs);
    EXPECT_EQ(incoming["item_type"], "Spedition");
    EXPECT_TRUE(incoming["trip_id"].is_null());
    EXPECT_EQ(incoming["vehicle_identity_id"], "v1");
    EXPECT_FALSE(incoming.contains("id"));
    EXPECT_EQ(financeLineItemObject(item, FinanceDocumentKind::invoice, u"debit"_qs)["item_type"], "Transport");
    EXPECT_FALSE(financeLineItemObject(item, FinanceDocumentKind::creditNote, u"debit"_qs).contains("vehicle_identity_id"));

    Invoice invoice = Invoice::fromJson(invoiceRow());
    invoice.invoiceNumber = u" 42 "_qs;
    const Json header = invoiceSaveHeader(invoice, *Instant::parseIso(u"2025-03-01T10:00:00Z"_qs));
    EXPECT_EQ(header["invoice_number"], "42");
    EXPECT_EQ(header["issue_date"], "2025-03-01");
    EXPECT_EQ(header["created_at"], "2025-03-01T10:00:00.000000Z");
    EXPECT_FALSE(header.contains("id"));
    EXPECT_FALSE(header.contains("items"));
    EXPECT_TRUE(invoiceUpdateHeader(invoice, Instant()).contains("updated_at"));
}

TEST(FuelPrices, ReadWithDefaultsAndUsablePrices)
{
    Json row{{"id", "f1"}, {"region", "EU"}, {"country_code", "BG"}, {"price_per_liter", 2}, {"effective_date", "2025-03-01"}};
    FuelPrice price = records::fromJson<FuelPrice>(row);
    EXPECT_EQ(price.currency, u"EUR"_qs);
    EXPECT_EQ(price.fuelType, FuelPriceType::diesel);
    EXPECT_EQ(price.pricePerLiter, 2.0);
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
    row.erase("region");
    EXPECT_THROW(records::fromJson<FuelPrice>(row), records::RecordJsonException);
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(isUsableFuelPrice(bad)) << bad;
    EXPECT_TRUE(isUsableFuelPrice(1.45));
}

} // namespace
} // namespace quorvane

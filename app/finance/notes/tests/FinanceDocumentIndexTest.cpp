// The document index of raw rows: the payment types of each normalised invoice number and the
// work orders that count as invoiced, by invoice and by note direction.

#include "finance/api/FinanceAnalyticsRepository.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// The work order stands only in the invoice's own trip_ids while its line has none, so the index
// has to read it from there. The number doubles as the row's id.
Json invoiceRow(const char* number, const char* type, const char* trip, const char* status = "sent", bool proforma = false,
    bool excluded = false)
{
    return Json{{"id", number}, {"invoice_number", number}, {"payment_type", type}, {"status", status},
        {"is_proforma", proforma}, {"exclude_from_analytics", excluded}, {"trip_ids", Json::array({trip})},
        {"invoice_line_items", Json::array({Json{{"trip_id", nullptr}}})}};
}

// Here the work order stands only on the line, padded with blanks that the expected ids lack, so
// the index has to trim it. The number and type are Json so that a row can carry null for either.
Json noteRow(const char* lines, const Json& original, const Json& type, const char* trip, const char* status = "sent")
{
    return Json{{"id", trip}, {"original_invoice_number", original}, {"payment_type", type}, {"status", status},
        {lines, Json::array({Json{{"trip_id", std::string("  ") + trip + " "}}})}};
}

TEST(FinanceDocumentIndex, InvoicedWorkOrdersByInvoiceAndNoteDirection)
{
    // The first two numbers share one key, and both of their work orders count. MIX exists as
    // debit and as credit, so its number alone settles no direction. " Canceled" has a leading
    // blank, a capital and a single l, and still has to count as cancelled.
    const Json invoices = Json::array({
        invoiceRow("INV  1", "debit", "t-income"),
        invoiceRow("inv 1 ", "debit", "t-same-number"),
        invoiceRow("BUY-1", "credit", "t-purchase"),
        invoiceRow("PF-1", "debit", "t-proforma", "draft", true),
        invoiceRow("EX-1", "debit", "t-excluded", "sent", false, true),
        invoiceRow("C-1", "debit", "t-cancelled", " Canceled"),
        invoiceRow("MIX", "debit", "t-mix-a"),
        invoiceRow("MIX", "credit", "t-mix-b"),
    });
    // The original invoice's type goes before the note's own: the debit note on BUY-1 is left out
    // because that invoice is a credit one. MIX is undecided, so that note's own credit type
    // leaves it out. With neither an original nor a type, a debit note counts as invoiced.
    const Json debits = Json::array({
        noteRow("debit_note_line_items", "Inv 1", nullptr, "d-on-income"),
        noteRow("debit_note_line_items", "BUY-1", "debit", "d-on-purchase"),
        noteRow("debit_note_line_items", nullptr, nullptr, "d-unresolved-untyped"),
        noteRow("debit_note_line_items", "INV 1", nullptr, "d-cancelled", "cancelled"),
        noteRow("debit_note_line_items", "MIX", "credit", "d-mixed-own-credit"),
    });
    // The first note is typed credit but counts, because its original is a debit invoice. An
    // untyped note without an original does not count here, unlike a debit note, while an unknown
    // original leaves the decision to the note's own debit type.
    const Json credits = Json::array({
        noteRow("credit_note_line_items", "inv   1", "credit", "c-on-income"),
        noteRow("credit_note_line_items", nullptr, nullptr, "c-unresolved-untyped"),
        noteRow("credit_note_line_items", "unknown", "debit", "c-unresolved-debit"),
    });
    // The order is credit notes, debit notes, invoices. All three are plain Json, so swapped
    // arguments would still compile.
    const FinanceDocumentIndex index = buildFinanceDocumentIndex(credits, debits, invoices);
    // Letter case, outer blanks and inner runs of blanks make one key.
    EXPECT_EQ(index.paymentTypesByNumber.value(u"inv 1"_s), QSet<PaymentType>{PaymentType::debit});
    EXPECT_EQ(index.paymentTypesByNumber.value(u"pf-1"_s), QSet<PaymentType>{PaymentType::debit}) << "a pro forma number counts";
    EXPECT_EQ(index.paymentTypesByNumber.value(u"mix"_s), (QSet<PaymentType>{PaymentType::debit, PaymentType::credit}));
    const QSet<QString> expected{u"t-income"_s, u"t-same-number"_s, u"t-mix-a"_s, u"d-on-income"_s, u"d-unresolved-untyped"_s,
        u"c-on-income"_s, u"c-unresolved-debit"_s};
    // Comparing the whole set also catches extra entries: the purchase, pro forma, excluded and
    // cancelled rows and the credit side of MIX must all be absent.
    EXPECT_EQ(index.invoicedTripIds, expected);
}

TEST(FinanceDocumentIndex, NoRowsNoIndex)
{
    const FinanceDocumentIndex index = buildFinanceDocumentIndex(Json::array(), Json::array(), Json::array());
    EXPECT_TRUE(index.paymentTypesByNumber.isEmpty());
    EXPECT_TRUE(index.invoicedTripIds.isEmpty());
}

} // namespace
} // namespace quorvane

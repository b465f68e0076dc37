// The editor's small rules as tables: the e-mail pattern, VAT numbers and their currencies, the
// hundredths of the imported-total check, the attachment tiles' kind and size, the title, and the
// comparison of the lines with the linked work orders' agreed prices.

#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/WorkOrderAmountMismatches.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Blanks around the address are accepted while a blank inside fails, so whatever stores or sends
// the address cannot assume it was already trimmed. Letters beyond ASCII pass on both sides of the
// at sign.
TEST(InvoiceEditorRulesTest, EmailPattern)
{
    const struct {
        QString email;
        bool valid;
    } cases[] = {
        {u"anna@firma.bg"_s, true},
        {u"  anna@firma.bg  "_s, true},
        {u"a@b.c"_s, true},
        {u"anna@firma"_s, false},           // no dot after the at sign
        {u"anna@.bg"_s, false},             // the dot opens the domain
        {u"anna@firma."_s, false},          // the dot ends it
        {u"an na@firma.bg"_s, false},       // a blank inside
        {u"anna@fi@rma.bg"_s, false},
        {u"@firma.bg"_s, false},
        {u""_s, false},
        {u"анна@фирма.бг"_s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidInvoiceEmail(c.email), c.valid) << c.email.toStdString();
}

// The lookup ignores case ("pl" gives PLN) and falls back to EUR for a code it has no currency
// for, including the empty one. Greece is covered under both GR and EL.
TEST(InvoiceEditorRulesTest, VatNumbersAndTheirCurrencies)
{
    const struct {
        const char16_t* code;
        const char16_t* currency;
    } cases[] = {
        {u"BG", u"EUR"}, {u"DE", u"EUR"}, {u"GR", u"EUR"}, {u"EL", u"EUR"}, {u"ES", u"EUR"},
        {u"CZ", u"CZK"}, {u"DK", u"DKK"}, {u"HU", u"HUF"}, {u"PL", u"PLN"}, {u"pl", u"PLN"},
        {u"RO", u"RON"}, {u"SE", u"SEK"}, {u"GB", u"GBP"}, {u"CH", u"CHF"}, {u"NO", u"NOK"},
        {u"US", u"EUR"}, {u"XX", u"EUR"}, {u"", u"EUR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vatCountryCurrency(c.code), QString::fromUtf16(c.currency)) << QString::fromUtf16(c.code).toStdString();

    // List equality also checks order: EUR, GBP and CHF lead, and the rest follow alphabetically.
    // USD can be chosen for a line although no country code above leads to it, since US gives EUR.
    EXPECT_EQ(invoiceLineCurrencies(), (QList<QString>{u"EUR"_s, u"GBP"_s, u"CHF"_s, u"CZK"_s, u"DKK"_s, u"HUF"_s,
        u"NOK"_s, u"PLN"_s, u"RON"_s, u"SEK"_s, u"USD"_s}));
}

TEST(InvoiceEditorRulesTest, HundredthsRoundHalvesAwayFromZero)
{
    // 1.005 is held in binary as slightly less than 1.005, so multiplying by 100 and rounding
    // gives 100; the expected 101 needs a rounding that allows for this. The large amount gives
    // 12345678999 hundredths, which does not fit in 32 bits.
    const struct {
        double value;
        qint64 cents;
        const char16_t* text;
    } cases[] = {
        {100.004, 10000, u"100.00"}, {100.005, 10001, u"100.01"}, {1.005, 101, u"1.01"},
        {-1.005, -101, u"-1.01"}, {-1.5, -150, u"-1.50"}, {0.0, 0, u"0.00"}, {-0.004, 0, u"0.00"},
        {123456789.99, 12345678999, u"123456789.99"}, {0.07, 7, u"0.07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(amountCents(c.value), c.cents) << c.value;
        // The text is made from the whole hundredths, so -0.004 becomes 0 first and prints as
        // "0.00" with no minus sign.
        EXPECT_EQ(centsText(amountCents(c.value)), QString::fromUtf16(c.text)) << c.value;
    }
    // 2.675 also lies just below its half in binary, and ordinary two-decimal formatting would
    // print 2.67. Money text has to round the same way as amountCents, or the message and the
    // comparison could disagree.
    EXPECT_EQ(formatEditorMoney(u"EUR"_s, 2.675), u"EUR 2.68"_s);
    EXPECT_EQ(formatEditorMoney(u"BGN"_s, 1234567.5), u"BGN 1234567.50"_s) << "no grouping";
}

TEST(InvoiceEditorRulesTest, ImportedTotalComparison)
{
    // No comparison comes back when there is nothing to tell the user: no imported total, an
    // infinite or NaN one, or one equal to the calculated total in hundredths (100.004 and 100.0
    // are both 10000).
    EXPECT_FALSE(importedTotalComparison(std::nullopt, 120, {}, u"EUR"_s, Language::english));
    EXPECT_FALSE(importedTotalComparison(100.004, 100.0, {}, u"EUR"_s, Language::english)) << "same hundredths";
    EXPECT_FALSE(importedTotalComparison(std::numeric_limits<double>::infinity(), 1, {}, u"EUR"_s, Language::english));
    EXPECT_FALSE(importedTotalComparison(std::numeric_limits<double>::quiet_NaN(), 1, {}, u"EUR"_s, Language::english));

    const auto english = importedTotalComparison(118.50, 120.00, {}, u"EUR"_s, Language::english);
    ASSERT_TRUE(english);
    // The difference is the PDF total minus the calculated one, 118.50 - 120.00 = -1.50, so a
    // negative figure means that the PDF asks for less.
    EXPECT_EQ(english->message, u"PDF total: EUR 118.50. Calculated: EUR 120.00. Difference: EUR -1.50. "
                                u"The PDF total is used unless you choose another amount."_s);
    EXPECT_EQ(english->pdfTotalText, u"118.50"_s);
    const auto bulgarian = importedTotalComparison(118.50, 120.00, {}, u"EUR"_s, Language::bulgarian);
    EXPECT_EQ(bulgarian->message, u"Сума в PDF: EUR 118.50. Изчислена: EUR 120.00. Разлика: EUR -1.50. "
                                  u"Използва се сумата от PDF, освен ако изберете друга."_s);

    // The two buttons follow the final-amount text.
    const struct {
        // A button is off when pressing it would change nothing. Empty text turns off the
        // calculated one; text worth 11850 hundredths turns off the PDF one, whether typed with a
        // point, a comma or a third decimal. 118.51 is 11851 and "abc" is no amount, so both stay
        // on.
        QString finalText;
        bool usePdf;
        bool useCalculated;
    } buttons[] = {
        {u""_s, true, false},
        {u" "_s, true, true},          // white space is text
        {u"118.50"_s, false, true},
        {u"118,5"_s, false, true},
        {u"118.504"_s, false, true},
        {u"118.51"_s, true, true},
        {u"abc"_s, true, true},
    };
    for (const auto& b : buttons) {
        const auto view = importedTotalComparison(118.50, 120.00, b.finalText, u"EUR"_s, Language::english);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->usePdfTotalEnabled, b.usePdf) << b.finalText.toStdString();
        EXPECT_EQ(view->useCalculatedTotalEnabled, b.useCalculated) << b.finalText.toStdString();
    }
}

TEST(InvoiceEditorRulesTest, AttachmentKindAndSize)
{
    // Only the part after the last dot decides, in any case: "invoice.pdf.zip" is no PDF, and
    // neither is a bare "pdf" without a dot.
    const struct {
        const char16_t* name;
        AttachmentFileKind kind;
    } kinds[] = {
        {u"REPORT.PDF", AttachmentFileKind::pdf}, {u"scan.HEIC", AttachmentFileKind::other},
        {u"photo.jpeg", AttachmentFileKind::image}, {u"a.jpg", AttachmentFileKind::image},
        {u"a.png", AttachmentFileKind::image}, {u"a.GIF", AttachmentFileKind::image},
        {u"a.webp", AttachmentFileKind::image}, {u"pdf", AttachmentFileKind::other},
        {u"", AttachmentFileKind::other}, {u"invoice.pdf.zip", AttachmentFileKind::other},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(fileTypeIcon(QString::fromUtf16(k.name)), k.kind) << QString::fromUtf16(k.name).toStdString();

    // Units step by 1024, and the unit is picked before the number is rounded. That is why 1048575
    // bytes, or 1023.999 KB, reads "1024.0 KB" and not "1.0 MB". Zero and negative sizes give an
    // empty text.
    const struct {
        qint64 bytes;
        const char16_t* text;
    } sizes[] = {
        {-5, u""}, {0, u""}, {1, u"1 B"}, {512, u"512 B"}, {1023, u"1023 B"}, {1024, u"1.0 KB"},
        {1536, u"1.5 KB"}, {1048575, u"1024.0 KB"}, {1048576, u"1.0 MB"}, {5 * 1048576 + 524288, u"5.5 MB"},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(formatFileSize(s.bytes), QString::fromUtf16(s.text)) << s.bytes;
}

// The payment type matters only until the first save; a saved invoice has the same title for both
// types.
TEST(InvoiceEditorRulesTest, TitleFollowsSaveAndPaymentType)
{
    EXPECT_EQ(invoiceEditorTitle(false, PaymentType::debit).english(), u"Create Debit Invoice"_s);
    EXPECT_EQ(invoiceEditorTitle(false, PaymentType::credit).bulgarian(), u"Създай кредитна фактура"_s);
    EXPECT_EQ(invoiceEditorTitle(true, PaymentType::credit).english(), u"Edit Invoice"_s);
    EXPECT_EQ(invoiceEditorTitle(true, PaymentType::debit).bulgarian(), u"Редактирай фактура"_s);
}

Trip workOrder(QString id, QString number, double rate, QString currency = u"EUR"_s)
{
    Trip trip;
    trip.id = std::move(id);
    trip.tripNumber = std::move(number);
    // The block starts from the JSON defaults, so a test sets just the rate and the currency. The
    // trip's own forwarding flag and prices stay untouched, which lets the tests below switch them
    // on one at a time.
    PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
    pricing.ratePrice = rate;
    pricing.currency = std::move(currency);
    trip.pricingConfiguration = pricing;
    return trip;
}

// With a quantity of 1 the unit price is also the line's amount. Leaving out the id makes a line
// that belongs to no work order.
LineItemDraft line(double amount, std::optional<QString> tripId = std::nullopt)
{
    LineItemDraft draft;
    draft.quantity = 1;
    draft.unitPrice = amount;
    draft.tripId = std::move(tripId);
    return draft;
}

TEST(InvoiceEditorRulesTest, AgreedAmountOfAWorkOrder)
{
    Trip own = workOrder(u"a"_s, u"WO-1"_s, 1000);
    EXPECT_DOUBLE_EQ(workOrderInvoiceAmount(own, PaymentType::debit, u"EUR"), 1000);
    // The work order's own currency is converted into the invoice's (fixed euro rate 1.95583).
    EXPECT_NEAR(workOrderInvoiceAmount(own, PaymentType::debit, u"BGN"), 1955.83, 1e-9);

    // For a forwarded work order the agreed price depends on the invoice's direction: debit takes
    // the supplier price and credit the client price. The rate of 1000 stays set, so a result of
    // 1000 would show that the flag was ignored.
    Trip forwarded = own;
    forwarded.isForwarder = true;
    forwarded.supplierPrice = 900;
    forwarded.clientPrice = 700;
    EXPECT_DOUBLE_EQ(workOrderInvoiceAmount(forwarded, PaymentType::debit, u"EUR"), 900);
    EXPECT_DOUBLE_EQ(workOrderInvoiceAmount(forwarded, PaymentType::credit, u"EUR"), 700);

    Trip byBlock = own;   // the pricing block's flag alone makes it forwarded
    byBlock.pricingConfiguration->isForwarder = true;
    byBlock.pricingConfiguration->supplierPrice = 650;
    EXPECT_DOUBLE_EQ(workOrderInvoiceAmount(byBlock, PaymentType::debit, u"EUR"), 650);
    // A forwarded work order with neither prices nor a pricing block counts as 0.
    Trip bare;
    bare.isForwarder = true;
    EXPECT_DOUBLE_EQ(workOrderInvoiceAmount(bare, PaymentType::debit, u"EUR"), 0);
}

TEST(InvoiceEditorRulesTest, AmountMismatches)
{
    const Trip a = workOrder(u"a"_s, u"WO-1"_s, 1000);
    const Trip b = workOrder(u"b"_s, u" "_s, 500);   // blank number: labelled by its id
    // Totals are compared first: swapped lines of 500 and 1000 still add up to 1500, so nothing is
    // reported. Each difference holds the label, the agreed amount and the invoiced amount. With a
    // single work order, lines without an id or with a foreign one count as its own, 600 + 500 =
    // 1100. With several, an unassigned 50 might belong to the order without lines, so that order
    // is not listed as 500 against 0.
    const struct {
        const char* name;
        QList<LineItemDraft> lines;
        QList<Trip> trips;
        bool reported;
        QList<WorkOrderAmountDifference> differences;
        bool unassigned;
    } cases[] = {
        {"no work orders", {line(10)}, {}, false, {}, false},
        {"example: second one over", {line(1000, u"a"_s), line(600, u"b"_s)}, {a, b}, true,
            {{u"b"_s, 500, 600}}, false},
        {"exactly 0.01 apart is silent", {line(1000.01, u"a"_s)}, {a}, false, {}, false},
        {"0.011 apart is reported", {line(1000.011, u"a"_s)}, {a}, true, {{u"WO-1"_s, 1000, 1000.011}}, false},
        {"one work order takes every line", {line(600), line(500, u"x"_s)}, {a}, true, {{u"WO-1"_s, 1000, 1100}}, false},
        {"swapped amounts with equal totals", {line(500, u"a"_s), line(1000, u"b"_s)}, {a, b}, false, {}, false},
        {"a zero line without a work order is not unassigned", {line(0), line(1000, u"a"_s), line(600, u"b"_s)},
            {a, b}, true, {{u"b"_s, 500, 600}}, false},
        {"an unassigned amount skips a work order without lines", {line(50), line(1000, u"a"_s)}, {a, b}, true, {},
            true},
        {"a work order without lines counts 0 otherwise", {line(1200, u" a "_s)}, {a, b}, true,
            {{u"WO-1"_s, 1000, 1200}, {u"b"_s, 500, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = findWorkOrderAmountMismatches(c.lines, PaymentType::debit, c.trips, u"EUR"_s);
        // There is at most one result, covering all linked work orders together. The assertion
        // also keeps result[0] below from being read on an empty list.
        ASSERT_EQ(result.size(), c.reported ? 1 : 0);
        if (!c.reported)
            continue;
        EXPECT_EQ(result[0].differences, c.differences);
        EXPECT_EQ(result[0].hasUnassignedLines, c.unassigned);
        // The ids cover every linked work order, including those whose amounts agree, so this list
        // can be longer than the differences.
        EXPECT_EQ(result[0].tripIds.size(), c.trips.size());
    }

    // Totals and labels in link order, in the invoice's currency.
    const auto inLeva = findWorkOrderAmountMismatches({line(1000, u"a"_s)}, PaymentType::debit, {a}, u"BGN"_s);
    // The agreed 1000 EUR become 1955.83 BGN before they are compared, so a line with the same
    // bare number still differs.
    ASSERT_EQ(inLeva.size(), 1) << "1,000 EUR are not 1,000 BGN";
    EXPECT_NEAR(inLeva[0].workOrdersTotal, 1955.83, 1e-9);
    // The work orders are passed as b, a to show that labels keep the order given and are not
    // sorted. The agreed total is 500 + 1000, against a single line of 1.
    const auto both = findWorkOrderAmountMismatches({line(1)}, PaymentType::debit, {b, a}, u"EUR"_s);
    EXPECT_EQ(both[0].tripLabels, (QList<QString>{u"b"_s, u"WO-1"_s}));
    EXPECT_DOUBLE_EQ(both[0].workOrdersTotal, 1500);
    EXPECT_DOUBLE_EQ(both[0].invoiceSubtotal, 1);
}

} // namespace
} // namespace quorvane

#include "finance/editor/DuplicateInvoices.h"

namespace quorvane {
namespace {

TEST(InvoiceEditorRulesTest, DuplicateInvoicesForm)
{
    // The plates use three different separators on purpose. Matching drops separators and case and
    // looks anywhere in the plate: "pb-56" becomes PB56, which is found in PB5678XX, and "1234"
    // finds two plates. Empty text offers them all.
    const QList<QString> plates{u"CA-1234-AB"_s, u"PB 5678 XX"_s, u"CB.1234.KK"_s};
    const struct {
        const char16_t* typed;
        QList<QString> offered;
    } suggestions[] = {
        {u"", plates},
        {u" ca 1234 ", {u"CA-1234-AB"_s}},
        {u"1234", {u"CA-1234-AB"_s, u"CB.1234.KK"_s}},
        {u"pb-56", {u"PB 5678 XX"_s}},
        {u"XYZ", {}},
    };
    for (const auto& s : suggestions)
        EXPECT_EQ(truckPlateSuggestions(QString::fromUtf16(s.typed), plates), s.offered) << QString::fromUtf16(s.typed).toStdString();

    DuplicateInvoicesForm form{QDate(2025, 6, 10), QDate(2025, 6, 20)};
    EXPECT_TRUE(form.canConfirm());
    // Picking an issue date moves the due date only when it would otherwise fall earlier: 20 June
    // is before 25 June, so it becomes 25 June. Equal dates can be confirmed.
    form.pickIssueDate(QDate(2025, 6, 25));
    EXPECT_EQ(form.dueDate, QDate(2025, 6, 25)) << "the due date follows a later issue date";
    EXPECT_TRUE(form.canConfirm());
    // Setting the due date directly adjusts nothing, so 1 June stays before the issue date and
    // blocks confirming.
    form.dueDate = QDate(2025, 6, 1);
    EXPECT_FALSE(form.canConfirm());
    // The due date is made valid again first, so the missing plate is the only thing that can
    // block the next check.
    form.dueDate = QDate(2025, 7, 1);
    form.useAnotherTruck = true;
    EXPECT_FALSE(form.canConfirm()) << "a plate is needed";
    form.plate = u" ca 1234 "_s;
    EXPECT_TRUE(form.canConfirm());
    // The request carries the typed plate trimmed and in capitals, with its inner blank kept; it
    // is not swapped for the suggested "CA-1234-AB".
    EXPECT_EQ(form.request(), (DuplicateInvoicesRequest{QDate(2025, 6, 25), QDate(2025, 7, 1), u"CA 1234"_s}));
    // The typed plate is still in the form here; the switch alone decides whether the request
    // carries one.
    form.useAnotherTruck = false;
    EXPECT_EQ(form.request().replacementTruckPlate, std::nullopt);
}

} // namespace
} // namespace quorvane

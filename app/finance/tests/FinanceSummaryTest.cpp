// The figures of finance documents: each line's tax and gross, which documents count, the
// summary of a period (signs, directions, outstanding and overdue, months, top customers), the
// payments due within 30 days and the expenses per supplier.

#include "finance/api/FinanceSummary.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// A quantity of 1 makes the line's net equal to the unit price. Without ownTax the override stays
// unset and the line's tax has to be worked out from the document.
InvoiceLineItem netLine(double net, std::optional<double> ownTax = {})
{
    InvoiceLineItem line;
    line.description = u"Freight"_s;
    line.quantity = 1;
    line.unitPrice = net;
    line.taxAmountOverride = ownTax;
    return line;
}

// The text must be one that parseIso accepts, since the result is dereferenced directly. Callers
// pass both full UTC times and bare dates such as 2027-02-04, and the Sofia due date cases depend
// on that difference.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// The defaults describe a paid income invoice of 100 net and 20 tax, issued in March 2025, so a
// case names just the fields that matter to it. The cases use designated initializers, which C++
// requires in declaration order: moving a field here breaks them.
struct Doc {
    QString id;
    FinancialDocumentType kind = FinancialDocumentType::invoice;
    PaymentType payment = PaymentType::debit;
    QString status = u"paid"_s;
    QString client = u"Acme"_s;
    double net = 100;
    double tax = 20;
    const char* issued = "2025-03-05T10:00:00Z";
    // Null means the document has no due date.
    const char* due = nullptr;
};

// The gross is always net plus tax here, and the rate stays 20 even where a case sets the tax to
// 0. Open balance, source payment type and the held invoice or note are left unset; tests that
// need them assign them afterwards.
FinanceAnalyticsDocument make(const Doc& d)
{
    FinanceAnalyticsDocument document;
    document.id = d.id;
    document.number = u"N-"_s + d.id;
    document.kind = d.kind;
    document.paymentType = d.payment;
    document.status = d.status;
    document.clientName = d.client;
    document.subtotal = d.net;
    document.tax = d.tax;
    document.total = d.net + d.tax;
    document.taxRate = 20;
    document.currency = u"EUR"_s;
    document.issueDate = at(d.issued);
    if (d.due)
        document.dueDate = at(d.due);
    return document;
}

TEST(FinanceLineAmounts, TaxAndGrossAreLaidOverTheLines)
{
    struct Case {
        const char* name;
        QList<InvoiceLineItem> lines;
        double net, tax, total;
        QList<double> taxes;
        QList<double> gross;
        bool lineByLine;
    };
    // Shares follow the nets: 300 of 400 takes 60 of the 80 tax. In the fourth case the 10 above
    // net plus tax is split the same way, 7.5 and 2.5, giving 367.5 and 122.5. In the last, the
    // line's own 5 is kept and the other line takes the remaining 35 of 40. The flag is false
    // where plain proportions are enough.
    const QList<Case> cases{
        {"no lines", {}, 100, 20, 120, {}, {}, false},
        {"by net", {netLine(300), netLine(100)}, 400, 80, 480, {60, 20}, {360, 120}, false},
        // The nets cancel out: the taxes at the rate (20 and -20) make the document's 0, so they
        // stay; the gross weights are half each.
        {"100 and -100", {netLine(100), netLine(-100)}, 0, 0, 0, {20, -20}, {120, -120}, true},
        {"a total 10 above net + tax", {netLine(300), netLine(100)}, 400, 80, 490, {60, 20}, {367.5, 122.5}, true},
        {"own tax, the gap to the others", {netLine(100, 5.0), netLine(100)}, 200, 40, 240, {5, 35}, {105, 135}, true},
    };
    for (const Case& c : cases) {
        FinanceAnalyticsDocument document;
        document.items = c.lines;
        document.subtotal = c.net;
        document.tax = c.tax;
        document.total = c.total;
        document.taxRate = 20;
        const QList<double> taxes = lineTaxAmounts(document);
        const QList<double> gross = lineAmounts(document);
        // The loop below indexes the expected values by the size of the result, so a wrong size
        // has to end the test here.
        ASSERT_EQ(taxes.size(), c.taxes.size()) << c.name;
        for (qsizetype i = 0; i < taxes.size(); ++i) {
            // The shares come from divisions, so they are compared within a tolerance and not for
            // exact equality.
            EXPECT_NEAR(taxes[i], c.taxes[i], 1e-9) << c.name << " tax " << i;
            EXPECT_NEAR(gross[i], c.gross[i], 1e-9) << c.name << " gross " << i;
        }
        EXPECT_EQ(needsLineAllocation(document), c.lineByLine) << c.name;
    }
}

TEST(FinanceLineAmounts, TaxOfOffsettingLinesWithAnOverrideIsSharedEvenly)
{
    // Net sum 0 and a tax that the rate does not give: every line takes the same part.
    Invoice invoice;
    // At 20 % the two lines would give 20 and -20, which add up to 0 and not to this 10. That
    // mismatch is what separates this document from the "100 and -100" case above, where the taxes
    // at the rate are kept.
    invoice.taxAmountOverride = 10;
    FinanceAnalyticsDocument document;
    document.document = invoice;
    document.items = {netLine(100), netLine(-100)};
    document.tax = 10;
    document.total = 10;
    document.taxRate = 20;
    const QList<double> taxes = lineTaxAmounts(document);
    ASSERT_EQ(taxes.size(), 2);
    EXPECT_DOUBLE_EQ(taxes[0], 5);
    EXPECT_DOUBLE_EQ(taxes[1], 5);
}

TEST(FinanceDocumentRules, RelevanceDirectionAndKey)
{
    Invoice excluded;
    excluded.excludeFromAnalytics = true;
    Invoice proforma;
    proforma.isProforma = true;
    struct Case {
        const char* name;
        FinanceAnalyticsDocument document;
        bool relevant;
    };
    // The status is matched with one "l" as well as two, after trimming and without regard to
    // case; the next document covers the other spelling.
    FinanceAnalyticsDocument cancelled = make({.id = u"a"_s, .status = u" Canceled "_s});
    FinanceAnalyticsDocument cancelledNote = make({.id = u"b"_s, .kind = FinancialDocumentType::creditNote, .status = u"CANCELLED"_s});
    FinanceAnalyticsDocument excludedInvoice = make({.id = u"c"_s});
    excludedInvoice.document = excluded;
    FinanceAnalyticsDocument proformaInvoice = make({.id = u"d"_s});
    proformaInvoice.document = proforma;
    FinanceAnalyticsDocument note = make({.id = u"e"_s, .kind = FinancialDocumentType::debitNote});
    // Holding a debit note instead of an invoice means there is no exclusion or pro forma flag to
    // read, and the document still counts.
    note.document = DebitNote{};
    const QList<Case> cases{{"cancelled, any case and blanks", cancelled, false}, {"cancelled note", cancelledNote, false},
        {"excluded invoice", excludedInvoice, false}, {"pro forma invoice", proformaInvoice, false}, {"a note", note, true},
        {"a paid invoice", make({.id = u"f"_s}), true}};
    for (const Case& c : cases)
        EXPECT_EQ(isAnalyticsRelevant(c.document), c.relevant) << c.name;

    // Without a source payment type the note's own one decides. Once the source is set it wins, so
    // a note booked as credit against a debit invoice belongs to the income side.
    FinanceAnalyticsDocument credit = make({.id = u"x"_s, .kind = FinancialDocumentType::creditNote, .payment = PaymentType::credit});
    EXPECT_EQ(effectivePaymentType(credit), PaymentType::credit);
    credit.sourcePaymentType = PaymentType::debit;
    EXPECT_EQ(effectivePaymentType(credit), PaymentType::debit);
    // The kind is part of the key, which keeps an invoice and a credit note with the same id
    // apart.
    EXPECT_EQ(documentKey(credit), u"creditNote:x"_s);
    EXPECT_EQ(documentKey(make({.id = u"a1"_s})), u"invoice:a1"_s);
}

// The dashboard's period keeps a document by the day it was issued in Sofia: one issued late on
// the last evening of a month, or just after midnight of the next, lands in its Sofia month.
TEST(FinanceSummary, APeriodKeepsEachDocumentByItsSofiaDay)
{
    // Sofia is three hours ahead of UTC in summer and two in winter, so its day begins at 21:00
    // UTC in the April cases and at 22:00 UTC in the January and December ones.
    const struct {
        const char* issued;
        const char* sofiaMonth;
    } cases[] = {
        {"2025-04-30T20:59:00Z", "2025-04"}, // 23:59 on 30 April in Sofia (summer time)
        {"2025-04-30T21:00:00Z", "2025-05"}, // 00:00 on 1 May
        {"2025-04-30T21:30:00Z", "2025-05"},
        {"2025-01-31T21:59:00Z", "2025-01"}, // 23:59 on 31 January (winter time)
        {"2025-01-31T22:00:00Z", "2025-02"},
        {"2025-12-31T22:30:00Z", "2026-01"}, // already the new year in Sofia
    };
    for (const auto& c : cases) {
        const QList<FinanceAnalyticsDocument> documents{make({.id = u"d"_s, .issued = c.issued})};
        const QDate month = QDate::fromString(QString::fromLatin1(c.sofiaMonth) + u"-01"_s, Qt::ISODate);
        const QDate previous = month.addMonths(-1);
        // Both ends of the period are inclusive: for April it runs from the 1st to the 30th, and
        // the document of 20:59 UTC on 30 April must still be found. The neighbouring months are
        // then checked to be empty, so a document cannot be counted in two months.
        EXPECT_EQ(documentsIssuedWithin(documents, month, month.addMonths(1).addDays(-1)).size(), 1) << c.issued;
        EXPECT_TRUE(documentsIssuedWithin(documents, previous, month.addDays(-1)).isEmpty()) << c.issued;
        EXPECT_TRUE(documentsIssuedWithin(documents, month.addMonths(1), month.addMonths(2).addDays(-1)).isEmpty()) << c.issued;
    }
}

TEST(FinanceSummary, SignsDirectionsAndCollections)
{
    const Instant now = at("2025-03-10T14:00:00Z");
    // Its own payment type says expense but its source says income, so its 100 has to reduce the
    // revenue and leave the expenses alone.
    FinanceAnalyticsDocument creditOnIncome = make({.id = u"cn"_s, .kind = FinancialDocumentType::creditNote,
        .payment = PaymentType::credit, .net = 100, .tax = 0});
    creditOnIncome.sourcePaymentType = PaymentType::debit;
    // The order matters, because the upcoming list below picks documents by their position.
    const QList<FinanceAnalyticsDocument> documents{
        make({.id = u"i1"_s, .net = 1000, .tax = 200}),
        creditOnIncome,
        make({.id = u"late"_s, .status = u"sent"_s, .net = 500, .tax = 0, .due = "2025-03-01T00:00:00Z"}),
        make({.id = u"open"_s, .status = u"sent"_s, .net = 300, .tax = 0, .due = "2025-03-20T00:00:00Z"}),
        make({.id = u"od"_s, .status = u"overdue"_s, .net = 50, .tax = 0, .issued = "2025-05-02T09:00:00Z"}),
        make({.id = u"buy"_s, .payment = PaymentType::credit, .status = u"sent"_s, .client = u"Fuel Ltd"_s, .net = 100, .tax = 0,
            .due = "2025-03-25T00:00:00Z"}),
        make({.id = u"blank"_s, .status = u""_s, .client = u"Acme "_s, .net = 10, .tax = 0}),
    };
    // These are "open", 300 to come in, and "buy", 100 to pay out.
    const QList<FinanceAnalyticsDocument> upcoming{documents[3], documents[5]};
    const FinanceSummary summary = summarizeFinanceDocuments(documents, upcoming, u"EUR"_s, now);
    EXPECT_DOUBLE_EQ(summary.totalRevenue, 1200 - 100 + 500 + 300 + 50 + 10);
    EXPECT_DOUBLE_EQ(summary.totalRevenueWithoutVat, 1000 - 100 + 500 + 300 + 50 + 10);
    EXPECT_DOUBLE_EQ(summary.totalRevenueVat, 200);
    // Just the purchase counts as an expense; the credit note, although marked credit, was already
    // taken off the revenue.
    EXPECT_DOUBLE_EQ(summary.totalExpenses, 100);
    EXPECT_DOUBLE_EQ(summary.netProfit, summary.totalRevenue - 100);
    // A "sent" invoice already past its due date is neither outstanding nor overdue.
    EXPECT_DOUBLE_EQ(summary.outstandingAmount, 300);
    // This is "od", which counts by its status alone, as it has no due date.
    EXPECT_DOUBLE_EQ(summary.overdueAmount, 50);
    EXPECT_EQ(summary.invoiceStatusCounts.value(u"Unknown"_s), 1);
    // Purchases are in the status counts too: the three are "late", "open" and "buy".
    EXPECT_EQ(summary.invoiceStatusCounts.value(u"sent"_s), 3);
    // The May entry comes from "od". April has no documents and gets no entry, so the months are
    // not a gapless series.
    ASSERT_EQ(summary.monthlyData.size(), 2);
    EXPECT_EQ(summary.monthlyData[0].month, u"2025-03"_s);
    EXPECT_EQ(summary.monthlyData[1].month, u"2025-05"_s);
    EXPECT_DOUBLE_EQ(summary.monthlyData[0].expenses, 100);
    // A trailing blank makes another customer.
    ASSERT_EQ(summary.topCustomers.size(), 2);
    EXPECT_EQ(summary.topCustomers[1].customerName, u"Acme "_s);
    // The categories are keyed by the supplier's name.
    EXPECT_DOUBLE_EQ(summary.expensesByCategory.value(u"Fuel Ltd"_s), 100);
    ASSERT_EQ(summary.upcomingPayments.size(), 2);
    EXPECT_DOUBLE_EQ(summary.upcomingPayments[0].amount, 300);
    // A payment to a supplier is listed with a minus sign, which is why the projected cash flow is
    // 300 - 100 = 200.
    EXPECT_DOUBLE_EQ(summary.upcomingPayments[1].amount, -100);
    EXPECT_DOUBLE_EQ(summary.projectedCashFlow, 200);

    const FinanceSummary empty = summarizeFinanceDocuments({}, {}, u"EUR"_s, now);
    EXPECT_EQ(empty, FinanceSummary{});
}

// What is owed of an invoice is its balance (its notes and its payments taken off), never the
// whole gross again, and never below zero; a note on it is owed through it. The cash still to come
// in is what is owed; the VAT owed is the sales' VAT less the purchases'.
TEST(FinanceSummary, OutstandingAndCashFlowAreWhatIsLeftToPayAndVatIsOwedLessPaid)
{
    const Instant now = at("2025-03-10T14:00:00Z");
    // 1,440.00 at 20 %, 1,000.00 paid and a credit note of 120.00 against it: 320.00 left.
    FinanceAnalyticsDocument invoice = make({.id = u"i"_s, .status = u"sent"_s, .net = 1200, .tax = 240,
        .due = "2025-03-25T00:00:00Z"});
    // A balance that is set replaces the gross of 1,440.00 as the amount owed. Where it is unset,
    // as in the test above, the gross is used.
    invoice.openBalance = 320;
    FinanceAnalyticsDocument credit = make({.id = u"cn"_s, .kind = FinancialDocumentType::creditNote,
        .payment = PaymentType::debit, .status = u"sent"_s, .net = 100, .tax = 20, .due = "2025-03-25T00:00:00Z"});
    credit.sourcePaymentType = PaymentType::debit;
    // A supplier's 500.00 + 100.00 VAT, received.
    const FinanceAnalyticsDocument purchase = make({.id = u"s"_s, .payment = PaymentType::credit, .status = u"received"_s,
        .client = u"Fuel Ltd"_s, .net = 500, .tax = 100});
    // Overpaid (the backend reads a balance of 0) and a credit note on no known invoice: nothing owed.
    FinanceAnalyticsDocument overpaid = make({.id = u"o"_s, .status = u"overdue"_s, .net = 100, .tax = 0});
    // A balance of 0 is a known value and differs from an unset one: falling back to the gross
    // would make this overdue invoice owe 100.
    overpaid.openBalance = 0;
    const FinanceAnalyticsDocument looseCredit = make({.id = u"lc"_s, .kind = FinancialDocumentType::creditNote,
        .payment = PaymentType::debit, .status = u"sent"_s, .net = 50, .tax = 0, .due = "2025-03-25T00:00:00Z"});
    const QList<FinanceAnalyticsDocument> documents{invoice, credit, purchase, overpaid, looseCredit};
    // Both credit notes are passed as upcoming on purpose. They must drop out of the list, and the
    // cash flow must stay at 320 and not fall by their 120 and 50.
    const FinanceSummary summary = summarizeFinanceDocuments(documents, {invoice, credit, looseCredit}, u"EUR"_s, now);
    EXPECT_DOUBLE_EQ(summary.outstandingAmount, 320);
    EXPECT_DOUBLE_EQ(summary.overdueAmount, 0);
    EXPECT_DOUBLE_EQ(summary.projectedCashFlow, 320);
    ASSERT_EQ(summary.upcomingPayments.size(), 1);
    EXPECT_EQ(summary.upcomingPayments[0].invoiceId, u"i"_s);
    // The invoice's 240 less the credit note's 20. Taking off the purchase's 100 leaves the 120 of
    // VAT owed.
    EXPECT_DOUBLE_EQ(summary.totalRevenueVat, 220);
    EXPECT_DOUBLE_EQ(summary.totalExpensesVat, 100);
    EXPECT_DOUBLE_EQ(summary.totalVat, 120);
    // Revenue ignores what has been paid: the invoice enters with its full 1,440, and both credit
    // notes are subtracted.
    EXPECT_DOUBLE_EQ(summary.totalRevenue, 1440 - 120 + 100 - 50);

    // A truck's half of the invoice owes half of its balance.
    const QList<VehicleReportRow> shares{{invoice, 600, 120, 720}};
    EXPECT_DOUBLE_EQ(summarizeAllocatedDocuments(shares, now).outstandingAmount, 160);
}

TEST(FinanceSummary, TopCustomersAreTheFiveLargest)
{
    QList<FinanceAnalyticsDocument> documents;
    // Customers are added from smallest to largest, so the expected order comes from sorting. C1,
    // with 100, is the one cut off.
    for (int i = 1; i <= 6; ++i)
        documents.append(make({.id = QString::number(i), .client = u"C"_s + QString::number(i), .net = 100.0 * i, .tax = 0}));
    const FinanceSummary summary = summarizeFinanceDocuments(documents, {}, u"EUR"_s, at("2025-03-10T14:00:00Z"));
    ASSERT_EQ(summary.topCustomers.size(), 5);
    EXPECT_EQ(summary.topCustomers.front().customerName, u"C6"_s);
    EXPECT_EQ(summary.topCustomers.back().customerName, u"C2"_s);
}

TEST(FinanceUpcomingPayments, DueWithinThirtyDaysInWholeDaysCutTowardZero)
{
    const Instant now = at("2025-03-10T14:00:00Z");
    struct Case {
        const char* name;
        Doc doc;
        std::optional<qint64> days;
    };
    // From 14:00 on 10 March, midnight tomorrow is 10 hours away and gives 0, while midnight
    // yesterday is 38 hours back and gives -1, not -2. The limit is exact to the second: 30 days
    // to the hour is in, one second more is out. Overdue payments stay listed, with negative days.
    const QList<Case> cases{
        {"midnight tomorrow", {.id = u"a"_s, .status = u"sent"_s, .due = "2025-03-11T00:00:00Z"}, 0},
        {"midnight yesterday", {.id = u"b"_s, .status = u"overdue"_s, .due = "2025-03-09T00:00:00Z"}, -1},
        {"the thirtieth day", {.id = u"c"_s, .status = u"draft"_s, .due = "2025-04-09T14:00:00Z"}, 30},
        {"after thirty days", {.id = u"d"_s, .status = u"sent"_s, .due = "2025-04-09T14:00:01Z"}, std::nullopt},
        {"paid", {.id = u"e"_s, .status = u"paid"_s, .due = "2025-03-12T00:00:00Z"}, std::nullopt},
        {"no due date", {.id = u"f"_s, .status = u"sent"_s}, std::nullopt},
    };
    for (const Case& c : cases) {
        const QList<UpcomingPayment> payments = upcomingPaymentsOf({make(c.doc)}, u"EUR"_s, now);
        // Stops the test before payments[0] is read from an empty list.
        ASSERT_EQ(payments.size(), c.days ? 1 : 0) << c.name;
        if (c.days) {
            EXPECT_EQ(payments[0].daysUntilDue, *c.days) << c.name;
            EXPECT_EQ(payments[0].documentKey, u"invoice:"_s + c.doc.id) << c.name;
        }
    }
}

// Half past midnight in Sofia (22:30 UTC the evening before): a due date is a Sofia calendar day,
// so the one thirty days on is within the thirty days and falls due as Sofia's day begins.
TEST(FinanceUpcomingPayments, ADueDateIsTheSofiaDayItNames)
{
    // Already 00:30 on 5 January in Sofia.
    const Instant now = at("2027-01-04T22:30:00Z");
    struct Case {
        const char* name;
        Doc doc;
        std::optional<qint64> days;
        // Kept apart from the days because the 30 day window limits the upcoming list and not the
        // outstanding amount.
        bool outstanding;
    };
    // The bare date 2027-02-04 begins at 22:00 UTC on 3 February, half an hour short of 30 full
    // days, hence 29. Sofia's today began half an hour ago, so it is 0 days away but no longer
    // outstanding. A due date with its own time is taken as that instant, here exactly 30 days on.
    const QList<Case> cases{
        {"the thirtieth Sofia day", {.id = u"a"_s, .status = u"draft"_s, .due = "2027-02-04"}, 29, true},
        {"the thirty-first", {.id = u"b"_s, .status = u"sent"_s, .due = "2027-02-05"}, std::nullopt, true},
        {"Sofia's today", {.id = u"c"_s, .status = u"sent"_s, .due = "2027-01-05"}, 0, false},
        {"a due hour of its own", {.id = u"d"_s, .status = u"sent"_s, .due = "2027-02-03T22:30:00Z"}, 30, true},
    };
    for (const Case& c : cases) {
        const QList<UpcomingPayment> payments = upcomingPaymentsOf({make(c.doc)}, u"EUR"_s, now);
        ASSERT_EQ(payments.size(), c.days ? 1 : 0) << c.name;
        if (c.days) {
            EXPECT_EQ(payments[0].daysUntilDue, *c.days) << c.name;
        }
        // The upcoming list is left empty: the outstanding amount is read from the documents
        // themselves. The 120 is the default gross of Doc.
        const FinanceSummary summary = summarizeFinanceDocuments({make(c.doc)}, {}, u"EUR"_s, now);
        EXPECT_DOUBLE_EQ(summary.outstandingAmount, c.outstanding ? 120 : 0) << c.name;
    }
}

TEST(FinanceSummary, OneTrucksSharesAndItsUpcomingPayments)
{
    const Instant now = at("2025-03-10T14:00:00Z");
    // The truck carries 150 net, 30 tax and 180 gross of an invoice whose whole gross is 1200.
    VehicleReportRow income{make({.id = u"i"_s, .status = u"sent"_s, .net = 1000, .tax = 200, .due = "2025-03-20T00:00:00Z"}),
        150, 30, 180, u"EUR"_s, 1200, {}};
    VehicleReportRow credit{make({.id = u"c"_s, .kind = FinancialDocumentType::creditNote, .net = 100, .tax = 20}), 50, 10, 60,
        u"EUR"_s, 120, {}};
    const FinanceSummary summary = summarizeAllocatedDocuments({income, credit}, now);
    EXPECT_DOUBLE_EQ(summary.totalRevenue, 180 - 60);
    EXPECT_DOUBLE_EQ(summary.totalRevenueWithoutVat, 150 - 50);
    EXPECT_DOUBLE_EQ(summary.outstandingAmount, 180);
    // No upcoming list is passed in here; the summary derives it from the shares. The credit note
    // has no due date and adds nothing.
    ASSERT_EQ(summary.upcomingPayments.size(), 1);
    EXPECT_DOUBLE_EQ(summary.upcomingPayments[0].amount, 180);
}

TEST(FinanceExpensesBySupplier, ExpenseDocumentsPerSupplierLargestFirst)
{
    // With no source payment type set, the note's own credit puts it on the expense side, where it
    // lowers the supplier's total.
    FinanceAnalyticsDocument refund = make({.id = u"r"_s, .kind = FinancialDocumentType::creditNote, .payment = PaymentType::credit,
        .client = u"Fuel Ltd"_s, .net = 50, .tax = 0});
    const QList<FinanceAnalyticsDocument> documents{
        make({.id = u"a"_s, .payment = PaymentType::credit, .client = u"Fuel Ltd"_s, .net = 200, .tax = 40}),
        make({.id = u"b"_s, .payment = PaymentType::credit, .client = u"Tyres"_s, .net = 100, .tax = 0}),
        make({.id = u"c"_s, .payment = PaymentType::credit, .status = u"cancelled"_s, .client = u"Tyres"_s, .net = 900, .tax = 0}),
        make({.id = u"d"_s, .client = u"Customer"_s}),
        refund,
    };
    const QList<CounterpartyTotal> rows = expensesBySupplier(documents, u"EUR"_s);
    // The refund lowers Fuel Ltd's amount to 190 yet still counts as a document, giving 2. The
    // cancelled 900 adds neither amount nor count to Tyres, and the income document brings no row.
    const QList<CounterpartyTotal> expected{{u"Fuel Ltd"_s, 240 - 50, 2}, {u"Tyres"_s, 100, 1}};
    EXPECT_EQ(rows, expected);
}

// One truck's suppliers: its share of each expense document, a credit note negative, a blank
// name "Unknown" and names kept as stored (" Acme" and "Acme" are two).
TEST(FinanceExpensesBySupplier, OneTrucksSharesPerSupplier)
{
    // Net and tax can stay 0, as the supplier totals are built from the share's gross.
    const auto share = [](Doc doc, double gross) { return VehicleReportRow{make(doc), 0, 0, gross, u"EUR"_s, 0, {}}; };
    const QList<VehicleReportRow> shares{
        share({.id = u"a"_s, .payment = PaymentType::credit, .client = u"Acme"_s}, 100),
        share({.id = u"b"_s, .kind = FinancialDocumentType::creditNote, .payment = PaymentType::credit, .client = u"Acme"_s}, 30),
        share({.id = u"c"_s, .payment = PaymentType::credit, .client = u" Acme"_s}, 10),
        share({.id = u"d"_s, .payment = PaymentType::credit, .client = u"   "_s}, 80),
        share({.id = u"e"_s, .client = u"Customer"_s}, 500),
    };
    // Acme is 100 - 30 = 70 over two documents, which puts it below the 80 under "Unknown". The
    // customer's 500 is income and is left out, although it is the largest share.
    const QList<CounterpartyTotal> expected{{u"Unknown"_s, 80, 1}, {u"Acme"_s, 70, 2}, {u" Acme"_s, 10, 1}};
    EXPECT_EQ(expensesBySupplierOfShares(shares), expected);
}

} // namespace
} // namespace quorvane

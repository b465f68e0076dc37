// The finance reports over small document sets: lines (signs, truck scope, audit-only lines),
// each kind's tables, the report document, and every kind rendered and read back in English and
// Bulgarian, whole and for one truck.

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "insights/reports/FinanceReport.h"
#include "insights/tests/ReportReadBack.h"
#include "testing/PdfReadBack.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Fixes a calendar date at noon UTC, so local time zones up to nearly twelve hours either side of
// UTC still show the same day. The parse result is dereferenced without a check, so the argument
// must be a plain yyyy-MM-dd literal.
Instant day(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso) + u"T12:00:00Z"_qs);
}

// Fluent builder for one analytics document. The constructor fills a complete, consistent header,
// and the chained setters change one aspect and return the same object. Two calls depend on order:
// line() only appends an item, and totalsFromLines() must come after the last line() because it
// sums what has been appended so far.
struct Doc {
    FinanceAnalyticsDocument d;

    // The header totals are derived from net and rate: a net of 100 at the default 20 % gives tax
    // 20 and total 120, the gross that most expected values in these tests start from. Number and
    // client name come from the id, so a row can be traced back to its document.
    Doc(FinancialDocumentType kind, const char* id, const char* issued, PaymentType payment, double net, double rate = 20)
    {
        d.kind = kind;
        d.id = QString::fromLatin1(id);
        d.number = u"N-"_qs + d.id;
        d.issueDate = day(issued);
        d.paymentType = payment;
        d.subtotal = net;
        d.taxRate = rate;
        d.tax = net * rate / 100;
        d.total = d.subtotal + d.tax;
        d.currency = u"EUR"_qs;
        d.status = u"sent"_qs;
        d.clientName = u"Client "_qs + d.id;
        // The variant alternative has to agree with the kind, because original() and
        // invoiceFlags() reach the payload by its type and not through d.kind.
        if (kind == FinancialDocumentType::creditNote)
            d.document = CreditNote{};
        else if (kind == FinancialDocumentType::debitNote)
            d.document = DebitNote{};
        else
            d.document = Invoice{};
    }
    Doc& status(const char* s)
    {
        d.status = QString::fromUtf8(s);
        return *this;
    }
    Doc& client(const QString& name)
    {
        d.clientName = name;
        return *this;
    }
    // A document that skips this call keeps an unset due date, which the aging test relies on for
    // its "Missing due date" bucket.
    Doc& due(const char* iso)
    {
        d.dueDate = day(iso);
        return *this;
    }
    // Tells which side a note corrects, independently of the note's own payment type. A credit
    // note paid out with source kIn lowers revenue, as h5 does in the headline test, while one
    // with source kOut lowers expenses, as v4 does in the VAT test.
    Doc& source(PaymentType p)
    {
        d.sourcePaymentType = p;
        return *this;
    }
    // Sets the original number on whichever note type the variant holds. On an invoice neither
    // get_if matches, so the call changes nothing.
    Doc& original(const char* number)
    {
        if (auto* note = std::get_if<CreditNote>(&d.document))
            note->originalInvoiceNumber = QString::fromLatin1(number);
        if (auto* note = std::get_if<DebitNote>(&d.document))
            note->originalInvoiceNumber = QString::fromLatin1(number);
        return *this;
    }
    // Valid for invoices only: std::get throws std::bad_variant_access when the document holds a
    // note.
    Doc& invoiceFlags(bool excluded, bool proforma)
    {
        auto& invoice = std::get<Invoice>(d.document);
        invoice.excludeFromAnalytics = excluded;
        invoice.isProforma = proforma;
        return *this;
    }
    // Quantity 1 makes the unit price the net amount of the line. An ownRate left out means the
    // line states no rate itself, and a sourceNumber marks it as imported from another document.
    // The VAT summary treats a missing rate differently in those two cases, so the arguments are
    // kept separate. The header totals stay untouched here.
    Doc& line(double net, const char* itemType, std::optional<double> ownRate = std::nullopt, const char* sourceNumber = nullptr)
    {
        InvoiceLineItem item;
        item.quantity = 1;
        item.unitPrice = net;
        item.description = u"line"_qs;
        if (itemType)
            item.itemType = QString::fromUtf8(itemType);
        item.taxRate = ownRate;
        if (sourceNumber)
            item.sourceDocumentNumber = QString::fromLatin1(sourceNumber);
        d.items.append(item);
        return *this;
    }
    // Sums the lines into the header, each at its own rate or the document's.
    Doc& totalsFromLines()
    {
        // Starting from zero discards the constructor's figures, which is why documents built from
        // lines can pass a net of 0. For v1 below, 100 at the document's 20 % and 100 at its own 9
        // % give subtotal 200, tax 29 and total 229.
        d.subtotal = 0;
        d.tax = 0;
        for (const InvoiceLineItem& item : d.items) {
            d.subtotal += item.netAmount();
            d.tax += item.taxAmount(d.taxRate);
        }
        d.total = d.subtotal + d.tax;
        return *this;
    }
    // Copies the document out, so a chain on a temporary Doc can initialise a
    // FinanceAnalyticsDocument or a list element directly. The setters return a reference into
    // that temporary, which is gone after the full expression, so the conversion must happen
    // within it.
    operator FinanceAnalyticsDocument() const { return d; }
};

constexpr auto kInvoice = FinancialDocumentType::invoice;
constexpr auto kCredit = FinancialDocumentType::creditNote;
constexpr auto kDebit = FinancialDocumentType::debitNote;
// Debit stands for money coming in and credit for money going out: invoices with kIn are reported
// as revenue and receivables, those with kOut as expenses and payables.
constexpr auto kIn = PaymentType::debit;
constexpr auto kOut = PaymentType::credit;

// Sets up a report for March 2025 without a truck label, scoped rows or excluded documents; tests
// that need these assign them afterwards. Both ends of the period are included, so documents dated
// 1 and 31 March are selected and 1 April is not.
FinanceReportInput input(FinanceReportType type, QList<FinanceAnalyticsDocument> documents,
    ReportLanguage language = ReportLanguage::english)
{
    FinanceReportInput in;
    in.company = {u"Превоз ЕООД"_qs, QString()};
    in.type = type;
    in.period = {QDate(2025, 3, 1), QDate(2025, 3, 31)};
    in.documents = std::move(documents);
    in.reportingCurrency = u"EUR"_qs;
    in.language = language;
    return in;
}

// Makes the row that gives a truck its part of a document. Net and VAT are split out of the gross
// at a fixed 20 %, whatever the document's own rate: a gross of 48 becomes net 40 and VAT 8.
// Amounts are passed positive even for credit notes, since the sign is expected to come from the
// report code.
VehicleReportRow scoped(const FinanceAnalyticsDocument& document, double gross, double documentGross)
{
    VehicleReportRow row;
    row.document = document;
    row.gross = gross;
    row.net = gross / 1.2;
    row.vat = gross - row.net;
    row.documentGross = documentGross;
    row.currency = u"EUR"_qs;
    return row;
}

QList<QString> columnLabels(const ReportTable& table)
{
    QList<QString> labels;
    for (const ReportColumn& column : table.columns)
        labels.append(column.label);
    return labels;
}

TEST(FinanceReportLinesTest, SignsSharesAndTruckScopes)
{
    const FinanceAnalyticsDocument credit = Doc(kCredit, "c1", "2025-03-10", kOut, 100).source(kIn);
    const FinanceAnalyticsDocument invoice = Doc(kInvoice, "i1", "2025-03-11", kIn, 500);
    const FinanceAnalyticsDocument zero = Doc(kInvoice, "i2", "2025-03-12", kIn, 50);
    const FinanceAnalyticsDocument unscoped = Doc(kInvoice, "i3", "2025-03-13", kIn, 70);

    // Whole documents: a credit note counts negative.
    FinanceReportInput whole = input(FinanceReportType::financialDocumentRegister, {credit, invoice});
    QList<FinanceReportLine> lines = buildFinanceReportLines(whole, whole.documents);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].amounts.gross, -120);
    EXPECT_DOUBLE_EQ(lines[0].amounts.net, -100);
    EXPECT_DOUBLE_EQ(lines[0].amounts.vat, -20);
    EXPECT_FALSE(lines[0].amounts.allocation) << "no truck, no allocation";

    // A blank truck label chooses a truck but scopes nothing: whole documents, "Full document".
    whole.truckLabel = u"   "_qs;
    lines = buildFinanceReportLines(whole, whole.documents);
    ASSERT_EQ(lines.size(), 2);
    // Choosing a truck is what makes an allocation appear, even when the label is blank. The whole
    // gross of 500 plus 20 %, thus 600, then stands as the document gross.
    ASSERT_TRUE(lines[1].amounts.allocation);
    EXPECT_EQ(lines[1].amounts.allocation->basis, u"Full document"_qs);
    EXPECT_DOUBLE_EQ(lines[1].amounts.allocation->documentGross, 600);
    EXPECT_EQ(buildFinanceReportDocument(whole).scopeText, u"All documents"_qs);

    // Under a truck scope: the scoped part, its share positive, the document gross signed.
    FinanceReportInput truck = input(FinanceReportType::financialDocumentRegister, {credit, invoice, zero, unscoped});
    // The spaces around the label must not reach the report; the scope text is expected as the
    // trimmed plate further down.
    truck.truckLabel = u" CA1234AB "_qs;
    // The share is scoped gross over document gross: 48 / 120 = 0.4 for the credit note. The entry
    // for i2 has a document gross of 0, which cannot be a divisor, so its share is expected to
    // fall back to 1. Document i3 gets no entry on purpose.
    truck.scopedDocuments = {scoped(credit, 48, 120), scoped(invoice, 300, 600), scoped(zero, 10, 0)};
    lines = buildFinanceReportLines(truck, {credit, invoice, zero, unscoped});
    ASSERT_EQ(lines.size(), 3) << "a selected document the scope left out gives no line";
    EXPECT_DOUBLE_EQ(lines[0].amounts.gross, -48);
    EXPECT_DOUBLE_EQ(lines[0].share, 0.4);
    EXPECT_DOUBLE_EQ(lines[0].amounts.allocation->documentGross, -120);
    EXPECT_EQ(lines[0].amounts.allocation->basis, u"Detected truck allocation"_qs);
    EXPECT_DOUBLE_EQ(lines[2].share, 1) << "a scoped entry without document gross";
    EXPECT_EQ(buildFinanceReportDocument(truck).scopeText, u"CA1234AB"_qs);
    // The scoped list still holds three entries here, but one document is selected. Lines
    // therefore need both a selected document and a scoped entry for it.
    lines = buildFinanceReportLines(truck, {invoice});
    EXPECT_EQ(lines.size(), 1) << "a scoped entry whose document was not selected gives no line";
}

TEST(FinanceReportLinesTest, AuditOnlyLinesCarryTheirReason)
{
    // The order of the reasons matters: x1 is both excluded and pro forma and must report the
    // exclusion. The status is matched in either spelling and regardless of capitals, and x4 also
    // puts a credit note on the last day of the period.
    const struct {
        FinanceAnalyticsDocument document;
        const char* reason;
    } cases[] = {
        {Doc(kInvoice, "x1", "2025-03-05", kIn, 10).invoiceFlags(true, true), "Excluded from analytics"},
        {Doc(kInvoice, "x2", "2025-03-05", kIn, 10).invoiceFlags(false, true), "Proforma"},
        {Doc(kInvoice, "x3", "2025-03-05", kIn, 10).status("cancelled"), "Cancelled"},
        {Doc(kCredit, "x4", "2025-03-31", kIn, 10).status("Canceled"), "Cancelled"},
    };
    FinanceReportInput in = input(FinanceReportType::financialDocumentRegister, {});
    // Assigning a null string still sets the optional, so a truck counts as chosen while nothing
    // is scoped. That gives whole-document lines an allocation, whose basis carries the reason
    // read in the loop below.
    in.truckLabel = QString();
    for (const auto& c : cases)
        in.excludedDocuments.append(c.document);
    in.excludedDocuments.append(Doc(kInvoice, "late", "2025-04-01", kIn, 10).invoiceFlags(true, false));
    const QList<FinanceReportLine> lines = buildExcludedFinanceReportLines(in);
    ASSERT_EQ(lines.size(), 4) << "the day after the period is not listed, its last day is";
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].amounts.allocation->basis, QString::fromUtf8(cases[i].reason)) << i;

    // Under a truck scope the reason is followed by the allocation basis.
    in.truckLabel = u"CA1234AB"_qs;
    FinanceAnalyticsDocument linked = cases[0].document;
    // Linking the invoice to a trip changes the second half of the basis: with trip ids it reads
    // as a document-level work-order share, whereas the scoped documents without them in the
    // previous test read as a detected truck allocation.
    std::get<Invoice>(linked.document).tripIds = {u"t1"_qs};
    in.scopedExcludedDocuments = {scoped(linked, 12, 12)};
    const QList<FinanceReportLine> truckLines = buildExcludedFinanceReportLines(in);
    ASSERT_EQ(truckLines.size(), 1);
    EXPECT_EQ(truckLines[0].amounts.allocation->basis, u"Excluded from analytics · Document-level work-order share"_qs);

    // The input of a request over fresh reads: cancelled documents, then excluded or pro forma invoices.
    FinanceReportReads reads;
    // Of these reads, x3 is excluded for its status and two of the three bare invoices for their
    // flags; the default Invoice{} carries no flag and must be passed over. That makes three
    // excluded documents, with the cancelled one first. The cancelled document also stays in the
    // ordinary list, which keeps its size of 2.
    reads.documents = {cases[2].document, Doc(kInvoice, "ok", "2025-03-05", kIn, 1)};
    reads.invoices = {std::get<Invoice>(cases[0].document.document), Invoice{}, std::get<Invoice>(cases[1].document.document)};
    reads.reportingCurrency = u"BGN"_qs;
    reads.scopedDocuments = {scoped(reads.documents[1], 1, 1)};
    const FinanceReportRequest request{FinanceReportType::invoiceVatSummary, {QDate(2025, 3, 1), QDate(2025, 3, 31)}, ReportLanguage::bulgarian, {}};
    FinanceReportInput assembled = assembleFinanceReportInput(request, std::nullopt, reads);
    ASSERT_EQ(assembled.excludedDocuments.size(), 3);
    EXPECT_EQ(assembled.excludedDocuments[0].id, u"x3"_qs);
    EXPECT_EQ(assembled.excludedDocuments[1].kind, FinancialDocumentType::invoice);
    EXPECT_EQ(assembled.documents.size(), 2);
    EXPECT_EQ(assembled.reportingCurrency, u"BGN"_qs);
    EXPECT_FALSE(assembled.truckLabel);
    EXPECT_TRUE(assembled.scopedDocuments.isEmpty()) << "without a truck no scoped lists";
    // The same request and reads, now with a truck: the scoped rows that were dropped above must
    // be taken over.
    assembled = assembleFinanceReportInput(request, u"CA1234AB"_qs, reads);
    EXPECT_EQ(assembled.scopedDocuments.size(), 1);
    EXPECT_EQ(assembled.language, ReportLanguage::bulgarian);
}

TEST(FinanceReportTablesTest, AgingBucketsByCalendarDays)
{
    // Days are counted from the due date to 31 March 2025: 0, 30, 31 and 91 for the first four,
    // which sit on bucket edges. Counting elapsed hours between local midnights where clocks
    // change on 30 March would lose an hour and turn the 31 days of a31 into 30, one bucket too
    // low. A draft goes to its own bucket however old its due date is.
    const struct {
        const char* id;
        const char* due;
        const char* status;
        const char* bucket;
    } cases[] = {
        {"a0", "2025-03-31", "sent", "Not due"},
        {"a30", "2025-03-01", "sent", "1-30 days"}, // across the change to summer time on 30 March
        {"a31", "2025-02-28", "overdue", "31-60 days"},
        {"a91", "2024-12-30", "sent", "91+ days"},
        {"draft", "2024-01-01", "draft", "Drafts"},
        {"nodue", nullptr, "sent", "Missing due date"},
    };
    QList<FinanceAnalyticsDocument> documents;
    // The six documents share one issue date and are expected back in this order, which is what
    // lets detail.rows[i] be compared with cases[i] below.
    for (const auto& c : cases) {
        Doc doc(kInvoice, c.id, "2025-03-01", kIn, 100);
        doc.status(c.status);
        if (c.due)
            doc.due(c.due);
        documents.append(doc);
    }
    // Aging looks at what is open on the last day of the period, not at what was issued within it.
    // An invoice from 2019 must therefore be listed, and its 50 plus 20 % VAT appears as EUR 60.00
    // in the payables' 91+ bucket.
    documents.append(Doc(kInvoice, "old", "2019-06-01", kOut, 50).due("2019-07-01"));
    documents.append(Doc(kInvoice, "paid", "2025-03-02", kIn, 100).status("paid").due("2025-01-01"));
    // Its due date lies before the as-of day, yet it was issued one day after it. The issue date
    // decides, so it must not be listed.
    documents.append(Doc(kInvoice, "future", "2025-04-01", kIn, 100).due("2025-01-01"));
    const ReportDocument report = buildFinanceReportDocument(input(FinanceReportType::receivablesPayablesAging, documents));
    EXPECT_EQ(report.periodText, u"As of 31.03.2025"_qs);
    ASSERT_EQ(report.tables.size(), 3);
    const ReportTable& detail = report.tables[2];
    ASSERT_EQ(detail.rows.size(), 7) << "the paid one and the one issued after the as-of day are left out";
    for (qsizetype i = 0; i < 6; ++i)
        EXPECT_EQ(detail.rows[i].cells[4], QString::fromUtf8(cases[i].bucket)) << cases[i].id;
    EXPECT_EQ(detail.rows[5].cells[3], u"-"_qs);
    EXPECT_EQ(detail.rows[6].cells[2], u"Payable"_qs) << "issued years ago, still listed";
    EXPECT_EQ(detail.countLabel, u"7 documents"_qs);
    const ReportTable& receivables = report.tables[0];
    // Seven rows although no receivable is 61 to 90 days late: the buckets are fixed rows, so
    // indexes such as 4 for "91+ days" and 6 for drafts hold whatever the documents are.
    ASSERT_EQ(receivables.rows.size(), 7);
    EXPECT_EQ(receivables.rows[0].cells, (QList<QString>{u"Not due"_qs, u"1"_qs, u"EUR 120.00"_qs}));
    EXPECT_EQ(report.tables[1].rows[4].cells, (QList<QString>{u"91+ days"_qs, u"1"_qs, u"EUR 60.00"_qs}));
    const ReportDocument empty = buildFinanceReportDocument(input(FinanceReportType::receivablesPayablesAging, {}));
    EXPECT_EQ(empty.tables[0].rows.size(), 7) << "all seven buckets, also empty";
    EXPECT_EQ(*empty.tables[2].countLabel, u"0 documents"_qs);
    const ReportDocument bulgarian = buildFinanceReportDocument(input(FinanceReportType::receivablesPayablesAging, {}, ReportLanguage::bulgarian));
    EXPECT_EQ(*bulgarian.tables[2].countLabel, u"0 документа"_qs);
    EXPECT_EQ(bulgarian.tables[0].rows[6].cells[0], u"Чернови"_qs);
}

TEST(FinanceReportTablesTest, VatGroupsByRateMonthAndNote)
{
    // One line at the document's 20 %, one imported line with its own 9 %.
    const FinanceAnalyticsDocument split =
        Doc(kInvoice, "v1", "2025-03-03", kIn, 0).line(100, "Fuel").line(100, "Transport", 9, "IMP-1").totalsFromLines();
    // An imported line without a rate beside one with its own rate.
    const FinanceAnalyticsDocument notStated =
        Doc(kInvoice, "v2", "2025-03-04", kOut, 0).line(50, "Fuel", 9, "IMP-2").line(30, "Fuel", std::nullopt, "IMP-3").totalsFromLines();
    // An invoice and a credit note at 10 % on the expense side: 10 of input VAT less 1 leaves the
    // EUR 9.00 checked below.
    const FinanceAnalyticsDocument ten = Doc(kInvoice, "v3", "2025-03-05", kOut, 100, 10);
    const FinanceAnalyticsDocument credit = Doc(kCredit, "v4", "2025-03-06", kOut, 10, 10).source(kOut);
    // Groups follow the lines where a document has them. An ordinary line without a rate takes the
    // document's 20 %, as in v1, but an imported one does not: the 30 in v2 goes to "VAT not
    // stated" although its document has a rate of 20.
    FinanceReportInput in = input(FinanceReportType::invoiceVatSummary, {split, notStated, ten, credit});
    ReportDocument report = buildFinanceReportDocument(in);
    ASSERT_EQ(report.tables.size(), 3);
    const ReportTable& byRate = report.tables[0];
    QList<QString> groups;
    for (const ReportRow& row : byRate.rows)
        groups.append(row.cells[0]);
    // The labels are compared as text, so "9.00%" comes after "20.00%". The row indexes used below
    // depend on this order.
    EXPECT_EQ(groups, (QList<QString>{u"10.00%"_qs, u"20.00%"_qs, u"9.00%"_qs, u"VAT not stated"_qs})) << "code-unit order";
    EXPECT_EQ(byRate.rows[1].cells, (QList<QString>{u"20.00%"_qs, u"EUR 20.00"_qs, u"EUR 0.00"_qs, u"EUR 20.00"_qs, u"1"_qs}))
        << "the split document counts once in each of its groups";
    EXPECT_EQ(byRate.rows[2].cells[1], u"EUR 9.00"_qs);
    EXPECT_EQ(byRate.rows[2].cells[2], u"EUR 4.50"_qs);
    EXPECT_EQ(byRate.rows[0].cells[2], u"EUR 9.00"_qs) << "10 of the invoice less 1 of the credit note";
    // Both v1 and v2 have a 9 % line, one as output VAT of 9.00 and one as input VAT of 4.50, so
    // the group counts two documents. By month, v1 and v2 count once again and the total is 4.
    EXPECT_EQ(byRate.rows[2].cells[4], u"2"_qs);
    EXPECT_EQ(report.tables[1].rows.size(), 1);
    EXPECT_EQ(report.tables[1].rows[0].cells[0], u"2025-03"_qs);
    EXPECT_EQ(report.tables[1].rows[0].cells[4], u"4"_qs);
    ASSERT_EQ(report.tables[2].rows.size(), 1);
    EXPECT_EQ(report.tables[2].rows[0].cells[0], u"Credit note · Expense"_qs);

    // The same invoice under a truck scope: its scoped VAT goes to one group.
    in.truckLabel = u"CA1234AB"_qs;
    // The scoped row carries one VAT figure and no split by line, so it cannot be divided between
    // the 20 % and 9 % groups and goes to a group for mixed rates. The other three documents have
    // no scoped entry and drop out, leaving a single row.
    in.scopedDocuments = {scoped(split, 60, 229)};
    report = buildFinanceReportDocument(in);
    ASSERT_EQ(report.tables[0].rows.size(), 1);
    EXPECT_EQ(report.tables[0].rows[0].cells[0], u"Mixed VAT rates"_qs);
    in.language = ReportLanguage::bulgarian;
    EXPECT_EQ(buildFinanceReportDocument(in).tables[0].rows[0].cells[0], u"Различни ставки на ДДС"_qs);
}

TEST(FinanceReportTablesTest, TurnoverMergesPartiesAndSharesCreditNotes)
{
    // The blank name of t1 is shown as "Unknown" and must merge with the client really stored
    // under that name in t2. The credit note t4 is paid out but has a revenue source, so it
    // belongs to the customer Beta and not to the vendors.
    const QList<FinanceAnalyticsDocument> documents{
        Doc(kInvoice, "t1", "2025-03-01", kIn, 100).client(u"  "_qs).status("overdue"),
        Doc(kInvoice, "t2", "2025-03-02", kIn, 200).client(u"Unknown"_qs).status("paid"),
        Doc(kInvoice, "t3", "2025-03-03", kIn, 300).client(u"Beta"_qs).status("draft"),
        Doc(kCredit, "t4", "2025-03-04", kOut, 100).client(u"Beta"_qs).source(kIn),
        Doc(kInvoice, "t5", "2025-03-05", kOut, 50).client(u"Vendor"_qs),
    };
    const ReportDocument report = buildFinanceReportDocument(input(FinanceReportType::customerVendorTurnover, documents));
    ASSERT_EQ(report.tables.size(), 2);
    const ReportTable& customers = report.tables[0];
    ASSERT_EQ(customers.rows.size(), 2);
    // Unknown 360 (merged), Beta 360 - 120 = 240; total 600.
    EXPECT_EQ(customers.rows[0].cells, (QList<QString>{u"Unknown"_qs, u"2"_qs, u"EUR 300.00"_qs, u"EUR 60.00"_qs, u"EUR 360.00"_qs,
        u"60.0%"_qs, u"EUR 0.00"_qs, u"EUR 120.00"_qs}));
    EXPECT_EQ(customers.rows[1].cells[4], u"EUR 240.00"_qs);
    EXPECT_EQ(customers.rows[1].cells[5], u"40.0%"_qs);
    // The open amount nets the note against the draft: 360 - 120 = 240.
    EXPECT_EQ(customers.rows[1].cells[6], u"EUR 240.00"_qs) << "a draft and a sent note are open";
    EXPECT_EQ(report.tables[1].rows.size(), 1);
    EXPECT_EQ(report.tables[1].rows[0].cells[5], u"100.0%"_qs);
    // Without documents the tables have no party rows, in contrast to the aging buckets, and the
    // headline still shows a formatted zero.
    const ReportDocument none = buildFinanceReportDocument(input(FinanceReportType::customerVendorTurnover, {}));
    EXPECT_TRUE(none.tables[0].rows.isEmpty());
    EXPECT_EQ(none.headlineMetrics[0].value, u"EUR 0.00"_qs);
}

// Parties of equal amounts by name, capitals or not, whatever order their documents came in.
TEST(FinanceReportTablesTest, TurnoverListsPartiesOfEqualAmountsByName)
{
    // Three parties tie at 120 gross and Omega leads with 360. Zeta comes first in the input, so a
    // sort by amount that merely kept the input order would fail, and a case-sensitive comparison
    // would put "Beta" before "alpha".
    const QList<FinanceAnalyticsDocument> documents{
        Doc(kInvoice, "e1", "2025-03-01", kIn, 100).client(u"Zeta"_qs),
        Doc(kInvoice, "e2", "2025-03-02", kIn, 100).client(u"alpha"_qs),
        Doc(kInvoice, "e3", "2025-03-03", kIn, 300).client(u"Omega"_qs),
        Doc(kInvoice, "e4", "2025-03-04", kIn, 100).client(u"Beta"_qs),
    };
    const ReportDocument report = buildFinanceReportDocument(input(FinanceReportType::customerVendorTurnover, documents));
    QStringList names;
    for (const ReportRow& row : report.tables[0].rows)
        names.append(row.cells[0]);
    EXPECT_EQ(names, (QStringList{u"Omega"_qs, u"alpha"_qs, u"Beta"_qs, u"Zeta"_qs}));
}

TEST(FinanceReportTablesTest, RegisterColumnsRowsAndAuditSection)
{
    // The issue dates are out of order, so the newest-first sort has to move rows: r2 of 20 March,
    // r3 of 10 March, then r1 of 2 March. The empty status of r3 is shown as "Unknown", and r1 as
    // an invoice has no original document to name.
    const QList<FinanceAnalyticsDocument> documents{
        Doc(kInvoice, "r1", "2025-03-02", kIn, 100).status("overdue"),
        Doc(kCredit, "r2", "2025-03-20", kOut, 10).original("2025-0042").status("partially_paid"),
        Doc(kDebit, "r3", "2025-03-10", kOut, 10).status(""),
    };
    FinanceReportInput in = input(FinanceReportType::financialDocumentRegister, documents);
    ReportDocument report = buildFinanceReportDocument(in);
    ASSERT_EQ(report.tables.size(), 1) << "no excluded document, one table";
    const ReportTable& included = report.tables[0];
    EXPECT_EQ(included.columns.size(), 10);
    EXPECT_EQ(included.columns.last().label, u"Original document"_qs);
    EXPECT_EQ(*included.countLabel, u"3 documents"_qs);
    ASSERT_EQ(included.rows.size(), 3);
    // A credit note without a source payment type takes its direction from its own, here an
    // expense, and its net, VAT and gross are all negative.
    EXPECT_EQ(included.rows[0].cells, (QList<QString>{u"20.03.2025"_qs, u"N-r2"_qs, u"Credit note"_qs, u"Client r2"_qs, u"Expense"_qs,
        u"Partially paid"_qs, u"EUR -10.00"_qs, u"EUR -2.00"_qs, u"EUR -12.00"_qs, u"2025-0042"_qs}))
        << "newest first";
    EXPECT_EQ(included.rows[1].cells[5], u"Unknown"_qs);
    EXPECT_EQ(included.rows[1].cells[9], u"-"_qs) << "a note without its original number";
    EXPECT_EQ(included.rows[2].cells[5], u"Overdue"_qs);
    EXPECT_EQ(included.rows[2].cells[9], u"-"_qs);

    in.truckLabel = u"CA1234AB"_qs;
    // Scoping r1 alone makes it row 0 of the truck's register; r2 and r3 have no entry and
    // disappear.
    in.scopedDocuments = {scoped(documents[0], 60, 120)};
    in.excludedDocuments = {Doc(kInvoice, "x", "2025-03-15", kIn, 10).invoiceFlags(false, true)};
    // This copies the excluded document, so excludedDocuments has to be filled first.
    in.scopedExcludedDocuments = {scoped(in.excludedDocuments[0], 12, 12)};
    in.language = ReportLanguage::bulgarian;
    report = buildFinanceReportDocument(in);
    ASSERT_EQ(report.tables.size(), 2);
    // A truck changes the layout from 10 columns to 11: the gross becomes the allocated gross, and
    // the original-document column gives way to the document gross and the allocation basis.
    // Column indexes from 8 on therefore mean something different with a truck.
    EXPECT_EQ(report.tables[0].columns.size(), 11);
    EXPECT_EQ(columnLabels(report.tables[0]).mid(8),
        (QList<QString>{u"Разпределено общо"_qs, u"Общо по документ"_qs, u"Основа за разпределение"_qs}));
    EXPECT_EQ(report.tables[0].rows[0].cells[5], QString::fromUtf8("Просрочено")) << "a stored status in the report's language";
    EXPECT_EQ(report.tables[0].rows[0].cells[9], u"EUR 120.00"_qs);
    const ReportTable& audit = report.tables[1];
    EXPECT_TRUE(audit.rows[0].muted);
    EXPECT_EQ(audit.rows[0].cells[10], u"Проформа · Разпределение по разпознат камион"_qs);
    EXPECT_EQ(*audit.countLabel, u"1 документа"_qs);
}

TEST(FinanceReportTablesTest, StatementItemTypesMonthsAndStatusMix)
{
    // Covers the ways an item can lack a category: s3 has a line with a blank type and s2 has no
    // lines. Both must end up in the same uncategorised row, which is why that row counts 2.
    const QList<FinanceAnalyticsDocument> documents{
        Doc(kInvoice, "s1", "2025-03-02", kIn, 0).line(1000, "Transport").line(200, "Fuel", 0).totalsFromLines().status("paid"),
        Doc(kInvoice, "s2", "2025-03-03", kOut, 200, 0).status("paid"),
        Doc(kInvoice, "s3", "2025-03-30", kOut, 0).line(10, "  ").totalsFromLines(),
    };
    FinanceReportInput in = input(FinanceReportType::revenueExpenseStatement, documents, ReportLanguage::bulgarian);
    // Replaces the header that totalsFromLines() computed at 20 % with a zero-rated one, on the
    // input's copy. The Transport line without its own rate then carries no VAT, and the
    // document's total is 1200.
    in.documents[0].taxRate = 0;
    in.documents[0].tax = 0;
    in.documents[0].total = 1200;
    const ReportDocument report = buildFinanceReportDocument(in);
    ASSERT_EQ(report.tables.size(), 3);
    const ReportTable& types = report.tables[1];
    // The displayed labels alone would sort differently, with "Без категория" first. Checking the
    // translated text in stored-name order shows that translation happens after sorting.
    QList<QString> labels;
    for (const ReportRow& row : types.rows)
        labels.append(row.cells[0]);
    // Sorted by stored name: "Fuel" < "Transport" < "Без категория".
    EXPECT_EQ(labels, (QList<QString>{u"Гориво"_qs, u"Транспорт"_qs, u"Без категория"_qs}));
    EXPECT_EQ(types.rows[0].cells[4], u"1"_qs);
    EXPECT_EQ(types.rows[1].cells[1], u"EUR 1,000.00"_qs);
    EXPECT_EQ(types.rows[2].cells[4], u"2"_qs) << "a blank item type and a document without lines";
    const ReportTable& status = report.tables[2];
    ASSERT_GE(status.rows.size(), 1);
    // The stored status in the report's language.
    EXPECT_EQ(status.rows[0].cells, (QList<QString>{QString::fromUtf8("Платено"), u"2"_qs, u"EUR 1,400.00"_qs}));
    EXPECT_EQ(report.tables[0].rows[0].cells[0], u"2025-03"_qs);
}

TEST(FinanceReportDocumentTest, SelectionHeadlinesAndTones)
{
    // h1 and h2 sit on the two ends of the period, h3 one day past it. The status of h4 has spaces
    // and a capital and must still count as cancelled. Revenue is 100 - 10 = 90 and the net
    // position 90 - 250 = -160.
    const QList<FinanceAnalyticsDocument> documents{
        Doc(kInvoice, "h1", "2025-03-01", kIn, 100, 0),
        Doc(kInvoice, "h2", "2025-03-31", kOut, 250, 0),
        Doc(kInvoice, "h3", "2025-04-01", kIn, 1000, 0),
        Doc(kInvoice, "h4", "2025-03-15", kIn, 1000, 0).status(" Cancelled "),
        Doc(kCredit, "h5", "2025-03-15", kOut, 10, 0).source(kIn),
    };
    ReportDocument report = buildFinanceReportDocument(input(FinanceReportType::customerVendorTurnover, documents));
    EXPECT_EQ(report.periodText, u"01.03.2025 - 31.03.2025"_qs);
    EXPECT_EQ(report.headlineMetrics[0].value, u"EUR 90.00"_qs) << "the credit note lowers revenue";
    EXPECT_EQ(report.headlineMetrics[2].value, u"EUR -160.00"_qs);
    EXPECT_EQ(report.headlineMetrics[2].tone, ReportMetricTone::negative);
    QList<QString> summary;
    for (const ReportMetric& metric : report.summaryMetrics)
        summary.append(metric.value);
    // Three selected documents, of which h1 and h5 are on the revenue side and h2 on the expense
    // side. The credit note h5 counts again as an adjustment, so the figures do not add up to the
    // first one.
    EXPECT_EQ(summary, (QList<QString>{u"3"_qs, u"2"_qs, u"1"_qs, u"1"_qs, u"EUR"_qs}));
    report = buildFinanceReportDocument(input(FinanceReportType::customerVendorTurnover,
        {Doc(kInvoice, "e1", "2025-03-01", kIn, 10.999, 0), Doc(kInvoice, "e2", "2025-03-02", kOut, 10.999, 0)}));
    // Rounding would show 11.00 here. The equal expense brings the net position to zero, which
    // takes the accent tone and not the negative one.
    EXPECT_EQ(report.headlineMetrics[0].value, u"EUR 10.99"_qs) << "cut, not rounded";
    EXPECT_EQ(report.headlineMetrics[2].value, u"EUR 0.00"_qs);
    EXPECT_EQ(report.headlineMetrics[2].tone, ReportMetricTone::accent);
}

// Every kind, whole and for one truck, in both languages, read back from its PDF.
TEST(FinanceReportPdfTest, EveryKindRendersInBothLanguages)
{
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    testing::TempDir temp;
    const QList<FinanceAnalyticsDocument> documents{
        Doc(kInvoice, "p1", "2025-03-02", kIn, 1000).line(800, "Transport").line(200, "Fuel").totalsFromLines().client(u"Клиент Алфа"_qs).due("2025-02-01"),
        Doc(kInvoice, "p2", "2025-03-05", kOut, 300).client(u"Shell Bulgaria"_qs).due("2025-04-05").status("received"),
        Doc(kCredit, "p3", "2025-03-09", kOut, 100).source(kIn).original("N-p1").client(u"Клиент Алфа"_qs),
    };
    const FinanceAnalyticsDocument proforma = Doc(kInvoice, "p4", "2025-03-12", kIn, 50).invoiceFlags(false, true);
    // One table heading per kind and language, which shows that the rendered PDF is of the
    // requested kind and not merely a document with the common header.
    const struct {
        FinanceReportType type;
        const char* english;
        const char* bulgarian;
    } kinds[] = {
        {FinanceReportType::revenueExpenseStatement, "Monthly movement", "Месечно движение"},
        {FinanceReportType::financialDocumentRegister, "Included documents", "Включени документи"},
        {FinanceReportType::receivablesPayablesAging, "Receivables aging", "Давност на вземанията"},
        {FinanceReportType::invoiceVatSummary, "VAT by tax rate", "ДДС по данъчна ставка"},
        {FinanceReportType::customerVendorTurnover, "Customer turnover", "Оборот по клиенти"},
    };
    for (const auto& kind : kinds) {
        for (const ReportLanguage language : {ReportLanguage::english, ReportLanguage::bulgarian}) {
            for (const bool truck : {false, true}) {
                FinanceReportInput in = input(kind.type, documents, language);
                in.excludedDocuments = {proforma};
                if (truck) {
                    in.truckLabel = u"CA1234AB"_qs;
                    // Half of p1 and half of p3 belong to the truck; p2 has no entry and so is not
                    // part of the truck's report.
                    in.scopedDocuments = {scoped(documents[0], 600, 1200), scoped(documents[2], 60, 120)};
                }
                const ReportDocument document = buildFinanceReportDocument(in);
                // The preparation date is passed in, so the printed text does not depend on the
                // day the test runs.
                const QByteArray pdf = runTask(buildReportPdf(document, resources, QDate(2025, 4, 2)));
                // Page text and expected strings are both squeezed of spaces before they are
                // compared, because the spacing and line breaks of text extracted from a PDF
                // depend on the layout. The pages are joined first, so the check does not depend
                // on the page a text falls on.
                const QString text = testing::squeezed(testing::reportPdfPages(pdf).join(QString()));
                const bool bg = language == ReportLanguage::bulgarian;
                const QString where = financeReportKey(kind.type) + (bg ? u" bg"_qs : u" en"_qs) + (truck ? u" truck"_qs : QString());
                for (const QString& expected : {financeReportTitle(kind.type, language), QString::fromUtf8(bg ? kind.bulgarian : kind.english),
                         bg ? u"ПРИХОДИ ПО ДОКУМЕНТИ"_qs : u"INVOICE REVENUE"_qs, bg ? u"Отчетна валута"_qs : u"Reporting currency"_qs,
                         truck ? u"CA1234AB"_qs : (bg ? u"Всички документи"_qs : u"All documents"_qs),
                         bg ? u"Страница 1 /"_qs : u"Page 1 /"_qs, u"Превоз ЕООД"_qs})
                    EXPECT_TRUE(text.contains(testing::squeezed(expected))) << where.toStdString() << ": " << expected.toStdString();
                // The client's name is expected in the kinds that list parties: register, aging
                // and turnover. The VAT summary is skipped by this condition and the statement by
                // the one inside it.
                if (!truck && kind.type != FinanceReportType::invoiceVatSummary) {
                    EXPECT_TRUE(text.contains(u"КлиентАлфа"_qs) || kind.type == FinanceReportType::revenueExpenseStatement) << where.toStdString();
                }
                if (!truck)
                    testing::savePdfPictures(pdf, u"finance-report-"_qs + financeReportKey(kind.type) + (bg ? u"-bg"_qs : u"-en"_qs), temp);
            }
        }
    }
}

// The reports' column labels and headline figures read back in their places, in both languages:
// a label given another's text (the net column named as the gross, say) shows as a wrong row.
TEST(FinanceReportPdfTest, EachLabelStandsInItsPlaceInBothLanguages)
{
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    const QList<FinanceAnalyticsDocument> documents{
        Doc(kInvoice, "p1", "2025-03-02", kIn, 1000).line(800, "Transport").line(200, "Fuel").totalsFromLines().client(u"Клиент Алфа"_qs).due("2025-02-01"),
    };
    // Labels and values are held in one string in reading order, so the match fails if a label
    // stands over another's figure. Searching for them one by one would not notice that.
    const QString headlineEn = u"INVOICE REVENUE EUR 1,200.00 INVOICE EXPENSES EUR 0.00 NET DOCUMENT POSITION EUR 1,200.00 VAT BALANCE EUR 200.00 "
                               "Documents 1 Revenue documents 1 Expense documents 0 Adjustments 0 Reporting currency EUR"_qs;
    const QString headlineBg = u"ПРИХОДИ ПО ДОКУМЕНТИ EUR 1,200.00 РАЗХОДИ ПО ДОКУМЕНТИ EUR 0.00 НЕТНА ПОЗИЦИЯ EUR 1,200.00 ДДС БАЛАНС EUR 200.00 "
                               "Документи 1 Приходни документи 1 Разходни документи 0 Известия 0 Отчетна валута EUR"_qs;
    // The entries in lines are unbroken stretches of the page text. The Bulgarian register row is
    // given in two stretches, up to the direction and from the net amount on, so its status is not
    // checked. In the aging cases, 1 February to 31 March is 58 days, which puts the 1,200.00 in
    // the 31-60 bucket.
    const struct {
        FinanceReportType type;
        ReportLanguage language;
        QStringList lines;
    } cases[] = {
        {FinanceReportType::financialDocumentRegister, ReportLanguage::english,
            {u"Financial Document Register"_qs, u"Period: 01.03.2025 - 31.03.2025 SCOPE All documents Prepared 02.04.2025"_qs, headlineEn,
                u"Date Document Type Party Direction Status Net VAT Gross Original document"_qs,
                u"02.03.2025 N-p1 Invoice Клиент Алфа Revenue Sent EUR 1,000.00 EUR 200.00 EUR 1,200.00"_qs, u"Page 1 / 1"_qs}},
        {FinanceReportType::financialDocumentRegister, ReportLanguage::bulgarian,
            {u"Регистър на финансовите документи"_qs, u"Период: 01.03.2025 - 31.03.2025 ОБХВАТ Всички документи Изготвен на 02.04.2025"_qs,
                headlineBg, u"Дата Документ Тип Контрагент Посока Статус Нетно ДДС Общо Оригинален документ"_qs,
                u"02.03.2025 N-p1 Фактура Клиент Алфа Приход"_qs, u"EUR 1,000.00 EUR 200.00 EUR 1,200.00"_qs, u"Страница 1 / 1"_qs}},
        {FinanceReportType::invoiceVatSummary, ReportLanguage::english,
            {u"Invoice VAT Summary"_qs, u"VAT by tax rate Group Output VAT Input VAT VAT position Documents 20.00% EUR 200.00 EUR 0.00 EUR 200.00 1"_qs,
                u"VAT by month Group Output VAT Input VAT VAT position Documents 2025-03 EUR 200.00 EUR 0.00 EUR 200.00 1"_qs,
                u"Note adjustments No matching financial documents."_qs}},
        {FinanceReportType::invoiceVatSummary, ReportLanguage::bulgarian,
            {u"Обобщение на ДДС по документи"_qs,
                u"ДДС по данъчна ставка Група Начислен ДДС Данъчен кредит ДДС позиция Документи 20.00% EUR 200.00 EUR 0.00 EUR 200.00 1"_qs,
                u"ДДС по месец Група Начислен ДДС Данъчен кредит ДДС позиция Документи 2025-03 EUR 200.00 EUR 0.00 EUR 200.00 1"_qs,
                u"Корекции от известия Няма съответстващи финансови документи."_qs}},
        {FinanceReportType::receivablesPayablesAging, ReportLanguage::english,
            {u"Receivables & Payables Aging"_qs, u"Period: As of 31.03.2025"_qs,
                u"Receivables aging Bucket Documents Amount Not due 0 EUR 0.00 1-30 days 0 EUR 0.00 31-60 days 1 EUR 1,200.00 "
                "61-90 days 0 EUR 0.00 91+ days 0 EUR 0.00 Missing due date 0 EUR 0.00 Drafts 0 EUR 0.00"_qs,
                u"Payables aging Bucket Documents Amount"_qs,
                u"Open document detail 1 document Document Party Direction Due date Bucket Amount "
                "N-p1 Клиент Алфа Receivable 01.02.2025 31-60 days EUR 1,200.00"_qs}},
        {FinanceReportType::receivablesPayablesAging, ReportLanguage::bulgarian,
            {u"Анализ на вземания и задължения"_qs, u"Период: Към 31.03.2025"_qs,
                u"Давност на вземанията Група Документи Сума Непадежирали 0 EUR 0.00 1-30 дни 0 EUR 0.00 31-60 дни 1 EUR 1,200.00 "
                "61-90 дни 0 EUR 0.00 91+ дни 0 EUR 0.00 Без падеж 0 EUR 0.00 Чернови 0 EUR 0.00"_qs,
                u"Давност на задълженията Група Документи Сума"_qs,
                u"Детайли за отворени документи 1 документа Документ Контрагент Посока Падеж Група Сума "
                "N-p1 Клиент Алфа Вземане 01.02.2025 31-60 дни EUR 1,200.00"_qs}},
    };
    for (const auto& c : cases) {
        const ReportDocument document = buildFinanceReportDocument(input(c.type, documents, c.language));
        const QByteArray pdf = runTask(buildReportPdf(document, resources, QDate(2025, 4, 2)));
        const QString text = testing::squeezed(testing::reportPdfPages(pdf).join(QString()));
        const char* where = c.language == ReportLanguage::bulgarian ? " bg" : " en";
        for (const QString& line : c.lines)
            EXPECT_TRUE(text.contains(testing::squeezed(line))) << financeReportKey(c.type).toStdString() << where << ": " << line.toStdString();
    }
}

} // namespace
} // namespace quorvane

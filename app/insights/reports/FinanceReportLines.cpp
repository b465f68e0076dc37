/*
 * Turns finance documents into signed report lines in the reporting currency and supplies the
 * keys, titles and file names of the reports. assembleFinanceReportInput packs the loaded lists
 * into one input, and the two line builders work from that input and, for counted documents, from
 * the caller's selection. Both branch on the truck label: none or a blank one gives whole
 * documents, a plate gives the parts already cut for that truck. The document's sign is applied
 * here, so lines can be summed as they stand.
 */
#include "insights/reports/FinanceReportLines.h"

#include "core/format/CompactDate.h"
#include "core/shell/CommonTexts.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/VehicleScopeAllocation.h"
#include "insights/reports/FinanceReportText.h"

#include <QSet>

#include <array>

namespace quorvane {

namespace {

struct FinanceKind {
    FinanceReportType type;
    const char* key;
    TextPair description;
};

// kindOf picks a row by position and never looks at `type`, so the rows have to follow the order
// that enumIndex gives the kinds. A row out of place would give a report another kind's key and
// description.
constexpr std::array kFinanceKinds{
    FinanceKind{FinanceReportType::revenueExpenseStatement, "invoice_revenue_expense_statement",
        {"Revenue, expenses, net document position, VAT, monthly movement, statuses, and item types.",
            "Приходи, разходи, нетна позиция, ДДС, месечно движение, статуси и видове позиции."}},
    FinanceKind{FinanceReportType::financialDocumentRegister, "financial_document_register",
        {"Auditable invoice and note register with optional truck allocations and excluded-document disclosure.",
            "Одитируем регистър на фактури и известия с незадължителни разпределения към камион и видими изключени документи."}},
    FinanceKind{FinanceReportType::receivablesPayablesAging, "receivables_payables_aging",
        {"Separate customer and vendor balances by due-date bucket, including drafts and missing due dates.",
            "Отделни салда по клиенти и доставчици според падежа, включително чернови и липсващи падежи."}},
    FinanceKind{FinanceReportType::invoiceVatSummary, "invoice_vat_summary",
        {"Input and output VAT by rate and month, including debit- and credit-note adjustments.",
            "Входящ и изходящ ДДС по ставка и месец, включително корекции от дебитни и кредитни известия."}},
    FinanceKind{FinanceReportType::customerVendorTurnover, "customer_vendor_turnover",
        {"Separate customer-revenue and vendor-expense rankings without inferred profitability.",
            "Отделни класации за приходи от клиенти и разходи към доставчици без предполагаема рентабилност."}},
};

const FinanceKind& kindOf(FinanceReportType type)
{
    return kFinanceKinds[enumIndex(type)];
}

constexpr TextPair kFullDocument{"Full document", "Цял документ"};
constexpr TextPair kLineLink{"Line / work-order link", "Позиция / връзка със заявка"};
constexpr TextPair kDocumentShare{"Document-level work-order share", "Дял по заявки на ниво документ"};
constexpr TextPair kDetectedTruck{"Detected truck allocation", "Разпределение по разпознат камион"};
constexpr TextPair kExcludedFromAnalytics{"Excluded from analytics", "Изключен от анализите"};
constexpr TextPair kCancelled{"Cancelled", "Анулиран"};

bool lineHasVehicleLink(const InvoiceLineItem& line)
{
    if (line.tripId && !line.tripId->trimmed().isEmpty())
        return true;
    // A blank vehicle is handed on as none, so that blanks are not offered as a fallback plate.
    std::optional<QString> vehicle;
    if (line.vehicle && !line.vehicle->trimmed().isEmpty())
        vehicle = line.vehicle;
    return !extractPlatesWithFallback(line.description, vehicle).isEmpty();
}

// The most specific link wins: one linked line is enough to label the whole document, then come
// the invoice's own trip ids, and otherwise the truck counts as detected. Only invoices are tested
// for trip ids, so a note ends in the first or the last label.
QString allocationBasisLabel(const FinanceReportInput& input, const FinanceAnalyticsDocument& document)
{
    for (const InvoiceLineItem& line : document.items) {
        if (lineHasVehicleLink(line))
            return financeReportText(input, kLineLink);
    }
    if (const Invoice* invoice = std::get_if<Invoice>(&document.document); invoice && !invoice->tripIds.isEmpty())
        return financeReportText(input, kDocumentShare);
    return financeReportText(input, kDetectedTruck);
}

// The order settles documents with several reasons: an invoice both excluded from analytics and
// pro forma reads as excluded, and a cancelled pro forma invoice reads as pro forma. Whatever has
// neither flag is labelled cancelled, so this fits only documents already known to be excluded.
QString exclusionReasonLabel(const FinanceReportInput& input, const FinanceAnalyticsDocument& document)
{
    const Invoice* invoice = std::get_if<Invoice>(&document.document);
    if (invoice && invoice->excludeFromAnalytics)
        return financeReportText(input, kExcludedFromAnalytics);
    if (!invoice || !invoice->isProforma)
        return financeReportText(input, kCancelled);
    return financeReportText(input, commonTexts::proforma);
}

double toReportingCurrency(const FinanceReportInput& input, const FinanceAnalyticsDocument& document, double amount)
{
    return convertDocumentAmount(document, amount, input.reportingCurrency);
}

// The line stands for the entire document: its share stays 1, and item type amounts and allocation
// stay unset. With a sign of -1, a converted total of 120 becomes a gross of -120.
FinanceReportLine wholeLine(const FinanceReportInput& input, const FinanceAnalyticsDocument& document)
{
    const double sign = documentSign(document);
    FinanceReportLine line;
    line.document = document;
    line.amounts.net = toReportingCurrency(input, document, document.subtotal) * sign;
    line.amounts.vat = toReportingCurrency(input, document, document.tax) * sign;
    line.amounts.gross = toReportingCurrency(input, document, document.total) * sign;
    return line;
}

// The instant becomes a Sofia calendar day before it is compared, so the time of day cannot push a
// document out of the last day. In winter, 22:30 UTC on 31 January is already 00:30 on 1 February
// in Sofia and counts for February.
bool dayWithin(const Instant& instant, const ReportPeriod& period)
{
    const QDate day = sofiaCalendarDay(instant);
    return day >= period.start && day <= period.end;
}

} // namespace

QString financeReportKey(FinanceReportType type)
{
    return QString::fromLatin1(kindOf(type).key);
}

QString financeReportTitle(FinanceReportType type, ReportLanguage language)
{
    return enumLabel(type, reportTextLanguage(language));
}

QString financeReportDescription(FinanceReportType type, Language language)
{
    return kindOf(type).description.pick(language);
}

QString reportFileName(const QString& key, const ReportPeriod& period)
{
    return key + u'_' + formatCompactDate(period.start) + u'_' + formatCompactDate(period.end) + u".pdf"_qs;
}

QList<FinanceAnalyticsDocument> financeReportExcludedDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const QList<Invoice>& invoices)
{
    QList<FinanceAnalyticsDocument> excluded;
    for (const FinanceAnalyticsDocument& document : documents) {
        if (!isNotCancelledStatus(document.status))
            excluded.append(document);
    }
    for (const Invoice& invoice : invoices) {
        if (invoice.excludeFromAnalytics || invoice.isProforma)
            excluded.append(analyticsDocumentOfInvoice(invoice));
    }
    return excluded;
}

FinanceReportInput assembleFinanceReportInput(const FinanceReportRequest& request, std::optional<QString> truckPlate,
    FinanceReportReads reads)
{
    FinanceReportInput input;
    input.company = std::move(reads.company);
    input.type = request.type;
    input.period = request.period;
    // This has to run before the next line moves reads.documents away, or the cancelled documents
    // could no longer be found there.
    input.excludedDocuments = financeReportExcludedDocuments(reads.documents, reads.invoices);
    input.documents = std::move(reads.documents);
    input.reportingCurrency = std::move(reads.reportingCurrency);
    input.language = request.language;
    input.truckLabel = std::move(truckPlate);
    // Tests presence, not blankness: a blank plate also brings the scoped lists along, but the
    // line builders then leave them unread. Without a plate they stay empty even if the reads held
    // some.
    if (input.truckLabel) {
        input.scopedDocuments = std::move(reads.scopedDocuments);
        input.scopedExcludedDocuments = std::move(reads.scopedExcludedDocuments);
    }
    return input;
}

QString formatFinanceReportMoney(const FinanceReportInput& input, double amount)
{
    return input.reportingCurrency + u' ' + formatReportAmount(amount);
}

bool financeTruckChosen(const FinanceReportInput& input)
{
    return input.truckLabel.has_value();
}

bool financeTruckScopeApplies(const FinanceReportInput& input)
{
    return input.truckLabel && !input.truckLabel->trimmed().isEmpty();
}

// The scoped branch walks the truck's rows and uses the selection only as a filter, so lines come
// in the order of scopedDocuments, and a selected document without a row for the truck gives no
// line. The unscoped branch keeps the order of the selection.
QList<FinanceReportLine> buildFinanceReportLines(const FinanceReportInput& input,
    const QList<FinanceAnalyticsDocument>& selectedDocuments)
{
    QList<FinanceReportLine> lines;
    if (!financeTruckScopeApplies(input)) {
        for (const FinanceAnalyticsDocument& document : selectedDocuments) {
            FinanceReportLine line = wholeLine(input, document);
            if (financeTruckChosen(input))
                line.amounts.allocation = FinanceReportAllocation{line.amounts.gross, financeReportText(input, kFullDocument)};
            lines.append(std::move(line));
        }
        return lines;
    }
    QSet<QString> selected;
    for (const FinanceAnalyticsDocument& document : selectedDocuments)
        selected.insert(documentKey(document));
    for (const VehicleReportRow& scoped : input.scopedDocuments) {
        if (!selected.contains(documentKey(scoped.document)))
            continue;
        const double sign = documentSign(scoped.document);
        FinanceReportLine line;
        line.document = scoped.document;
        // Scoped amounts get the sign but no conversion: they are taken as being in the reporting
        // currency already, unlike the document total below.
        line.amounts.net = scoped.net * sign;
        line.amounts.vat = scoped.vat * sign;
        line.amounts.gross = scoped.gross * sign;
        line.amounts.allocation = FinanceReportAllocation{
            toReportingCurrency(input, scoped.document, scoped.document.total) * sign, allocationBasisLabel(input, scoped.document)};
        // The sign is left out of both values. 300 of a document gross of 1200 gives 0.25; a
        // document gross of zero gives 1 instead of a division by zero.
        line.share = scoped.documentGross != 0 ? scoped.gross / scoped.documentGross : 1;
        if (!scoped.byCategory.isEmpty())
            line.itemTypeAmounts = scoped.byCategory;
        lines.append(std::move(line));
    }
    return lines;
}

// Scoped rows are taken as they come, without a look at the period. Whole documents are filtered
// by issue day here, because financeReportExcludedDocuments does not filter by date.
QList<FinanceReportLine> buildExcludedFinanceReportLines(const FinanceReportInput& input)
{
    QList<FinanceReportLine> lines;
    if (financeTruckScopeApplies(input)) {
        for (const VehicleReportRow& scoped : input.scopedExcludedDocuments) {
            const double sign = documentSign(scoped.document);
            FinanceReportLine line;
            line.document = scoped.document;
            line.amounts.net = scoped.net * sign;
            line.amounts.vat = scoped.vat * sign;
            line.amounts.gross = scoped.gross * sign;
            // The reason comes first in the basis, as in "Cancelled · Detected truck allocation".
            // The gross beside it is that of the whole document, not the truck's part.
            line.amounts.allocation = FinanceReportAllocation{toReportingCurrency(input, scoped.document, scoped.document.total) * sign,
                exclusionReasonLabel(input, scoped.document) + u" · "_qs + allocationBasisLabel(input, scoped.document)};
            lines.append(std::move(line));
        }
        return lines;
    }
    for (const FinanceAnalyticsDocument& document : input.excludedDocuments) {
        if (!dayWithin(document.issueDate, input.period))
            continue;
        FinanceReportLine line = wholeLine(input, document);
        if (financeTruckChosen(input))
            line.amounts.allocation = FinanceReportAllocation{line.amounts.gross, exclusionReasonLabel(input, document)};
        lines.append(std::move(line));
    }
    return lines;
}

bool isFinanceRevenueDirection(const FinanceReportLine& line)
{
    return effectivePaymentType(line.document) == PaymentType::debit;
}

// The result has no credit-note sign: a caller that sums documents of mixed types has to multiply
// by documentSign, as wholeLine does.
double financeLineToReporting(const FinanceReportInput& input, const FinanceAnalyticsDocument& document, double amount)
{
    return toReportingCurrency(input, document, amount);
}

bool financeIssuedWithin(const FinanceAnalyticsDocument& document, const ReportPeriod& period)
{
    return dayWithin(document.issueDate, period);
}

} // namespace quorvane

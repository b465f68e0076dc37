/*
 * Turns finance documents into a printable report: metrics at the top and a set of tables chosen
 * by the report type. buildFinanceReportDocument drives it: it selects documents by status and
 * date, has them turned into report lines with amounts in the reporting currency, sums the metrics
 * and passes the same lines to one table builder. The builders gather lines into keyed groups or
 * buckets, and the small table functions sort, format and label them. No state is kept between
 * calls; language, currency, period and truck scope travel in the input.
 */
#include "insights/reports/FinanceReport.h"
#include "core/shell/CommonTexts.h"
#include "insights/reports/ReportLabels.h"

#include "core/util/DateHelpers.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceSummary.h"
#include "insights/reports/FinanceReportText.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

using Align = ReportCellAlignment;
using namespace report_labels;

constexpr TextPair kParty{"Party", "Контрагент"};
constexpr TextPair kDocument{"Document", "Документ"};
constexpr TextPair kBucket{"Bucket", "Група"};

QString tx(const FinanceReportInput& input, TextPair text)
{
    return financeReportText(input, text);
}

QString money(const FinanceReportInput& input, double amount)
{
    return formatFinanceReportMoney(input, amount);
}

ReportColumn column(const FinanceReportInput& input, TextPair label, double flex, Align alignment)
{
    return ReportColumn{tx(input, label), flex, alignment};
}

// Gives text such as 2025-03, from the Sofia calendar day of the instant. The zero padding
// matters: the month tables sort these keys as plain text, and without it month 10 would come
// before month 9.
QString monthKey(const Instant& instant)
{
    const QDate day = sofiaCalendarDay(instant);
    return QStringLiteral("%1-%2").arg(day.year(), 4, 10, QLatin1Char('0')).arg(day.month(), 2, 10, QLatin1Char('0'));
}

// The switch names each kind and has no default, so a compiler that checks switches can point here
// when a kind is added. An invoice leaves the switch and takes the last return.
QString kindLabel(const FinanceReportInput& input, const FinanceAnalyticsDocument& document)
{
    switch (document.kind) {
    case FinancialDocumentType::debitNote:
        return tx(input, {"Debit note", "Дебитно известие"});
    case FinancialDocumentType::creditNote:
        return tx(input, {"Credit note", "Кредитно известие"});
    case FinancialDocumentType::invoice:
        break;
    }
    return tx(input, {"Invoice", "Фактура"});
}

QString documentCountLabel(const FinanceReportInput& input, qsizetype n)
{
    if (input.language == ReportLanguage::bulgarian)
        return QString::number(n) + u" документа"_qs;
    return QString::number(n) + (n == 1 ? u" document"_qs : u" documents"_qs);
}

// For comparing statuses only, so " Draft" and "draft" are the same. Text shown to the reader goes
// through statusLabel instead.
QString lowerStatus(const FinanceAnalyticsDocument& document)
{
    return document.status.trimmed().toLower();
}

// Expects a value already in percent: pass 12.5 for 12.5%, not 0.125.
QString percentText(double value, int decimals = 1)
{
    return formatRounded(value, decimals) + u'%';
}

// --- turnover ---

struct PartyTurnover {
    int documents = 0;
    double net = 0;
    double vat = 0;
    double gross = 0;
    // Open and overdue are parts of gross that do not overlap: an overdue document adds to overdue
    // and not to open.
    double open = 0;
    double overdue = 0;
};

ReportTable turnoverTable(const FinanceReportInput& input, TextPair title, const OrderedGroups<PartyTurnover>& parties)
{
    ReportTable table;
    table.title = tx(input, title);
    table.columns = {column(input, kParty, 2.5, Align::left), column(input, commonTexts::documents, 1, Align::right),
        column(input, kNet, 1, Align::right), column(input, commonTexts::vat, 1, Align::right), column(input, kGross, 1, Align::right),
        column(input, {"Share", "Дял"}, 1, Align::right), column(input, {"Open", "Отворени"}, 1, Align::right),
        column(input, {"Overdue", "Просрочени"}, 1, Align::right)};
    QList<QString> keys = parties.keys;
    // Largest first; parties of equal amounts by name.
    std::stable_sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
        // Comparing whole numbers keeps tiny floating-point differences from deciding the order,
        // so parties with the same amount really reach the comparison by name.
        const qint64 left = rankedCents(parties.values[a].gross), right = rankedCents(parties.values[b].gross);
        return left != right ? left > right : rankedNameBefore(a, b);
    });
    // The base of the share column is the sum over this table alone, so customers and vendors each
    // have their own 100%.
    double total = 0;
    for (const PartyTurnover& party : parties.values)
        total += party.gross;
    for (const QString& key : keys) {
        const PartyTurnover& p = parties.values[key];
        // With a total of 1200, a party with 300 shows 25.0%. Amounts can cancel out to a total of
        // zero, and the check avoids dividing by it.
        const QString share = total == 0 ? u"0.0%"_qs : percentText(p.gross / total * 100);
        table.rows.append(ReportRow{{key, QString::number(p.documents), money(input, p.net), money(input, p.vat),
            money(input, p.gross), share, money(input, p.open), money(input, p.overdue)}});
    }
    return table;
}

// --- VAT ---

struct VatGroupTotals {
    double outputVat = 0;
    double inputVat = 0;
    // A set of document keys, so a document with three lines at one rate counts once in that
    // group. A document with two rates counts in both groups, so this column can add up to more
    // than the number of documents.
    QSet<QString> documents;
};

QString rateText(double rate)
{
    return percentText(rate, 2);
}

// Picks the rate a line is listed under. A line with a source document number but no rate is "VAT
// not stated". A line's own rate counts only together with a tax override or a source number;
// otherwise the document's rate is used. With a document rate of 20 and a line rate of 9, the line
// reads 9.00% if it has an override, and 20.00% if it has neither.
QString vatRateLabel(const FinanceReportInput& input, const InvoiceLineItem& line, double documentRate)
{
    const bool hasSource = line.sourceDocumentNumber.has_value();
    // Tested first, because such a line would otherwise fall through to the document's rate and
    // claim a rate that nobody stated for it.
    if (hasSource && !line.sourceDocumentNumber->trimmed().isEmpty() && !line.taxRate)
        return tx(input, {"VAT not stated", "ДДС не е посочен"});
    if (line.taxRate && (line.taxAmountOverride || hasSource))
        return rateText(*line.taxRate);
    return rateText(documentRate);
}

// Adds the amount as it comes: the caller has already applied the sign and the reporting currency.
// The direction only decides which side it lands on, so a negative amount lowers that side.
void addVatToGroup(OrderedGroups<VatGroupTotals>& groups, const QString& key, const FinanceReportLine& line, double amount)
{
    VatGroupTotals& group = groups[key];
    group.documents.insert(documentKey(line.document));
    if (isFinanceRevenueDirection(line))
        group.outputVat += amount;
    else
        group.inputVat += amount;
}

// The position is output less input: 500 charged and 320 deductible give 180, and a negative
// figure means that input VAT is the larger.
ReportTable vatTable(const FinanceReportInput& input, TextPair title, const OrderedGroups<VatGroupTotals>& groups)
{
    ReportTable table;
    table.title = tx(input, title);
    table.columns = {column(input, kGroup, 2, Align::left), column(input, {"Output VAT", "Начислен ДДС"}, 1, Align::right),
        column(input, {"Input VAT", "Данъчен кредит"}, 1, Align::right), column(input, {"VAT position", "ДДС позиция"}, 1, Align::right),
        column(input, commonTexts::documents, 1, Align::right)};
    QList<QString> keys = groups.keys;
    // UTF-16 code units: 10.00% before 20.00% before 9.00%.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    for (const QString& key : keys) {
        const VatGroupTotals& g = groups.values[key];
        table.rows.append(ReportRow{{key, money(input, g.outputVat), money(input, g.inputVat), money(input, g.outputVat - g.inputVat),
            QString::number(g.documents.size())}});
    }
    return table;
}

// --- aging ---

struct AgingBucketTotals {
    double amount = 0;
    int documents = 0;
};

// The order is fixed by agingBucket, which returns an index into this array. A new or moved entry
// needs the same change there and in the arrays of seven totals.
constexpr std::array<TextPair, 7> kBuckets{{
    {"Not due", "Непадежирали"},
    {"1-30 days", "1-30 дни"},
    {"31-60 days", "31-60 дни"},
    {"61-90 days", "61-90 дни"},
    {"91+ days", "91+ дни"},
    {"Missing due date", "Без падеж"},
    {"Drafts", "Чернови"},
}};

// Gives an index from 0 to 6 into kBuckets. Draft is tested before the due date, so a draft stays
// under Drafts however late it is. Days are counted from the due day to the report day: due on 10
// May and reported as of 31 May is 21 days, index 1.
int agingBucket(const FinanceAnalyticsDocument& document, QDate asOf)
{
    if (lowerStatus(document) == u"draft"_qs)
        return 6;
    if (!document.dueDate)
        return 5;
    const qint64 days = sofiaCalendarDay(*document.dueDate).daysTo(asOf);
    // A document due on the report day itself gives 0 days and is not yet late. The upper limits
    // belong to the lower bucket: 30 days is still index 1, and 31 is index 2.
    if (days <= 0)
        return 0;
    if (days <= 30)
        return 1;
    if (days <= 60)
        return 2;
    if (days <= 90)
        return 3;
    return 4;
}

// Prints a row for each bucket, empty ones included, so the table has the same shape in each
// report.
ReportTable agingTable(const FinanceReportInput& input, TextPair title, const std::array<AgingBucketTotals, 7>& buckets)
{
    ReportTable table;
    table.title = tx(input, title);
    table.columns = {column(input, kBucket, 2, Align::left), column(input, commonTexts::documents, 1, Align::right), column(input, commonTexts::amount, 2, Align::right)};
    for (std::size_t i = 0; i < buckets.size(); ++i)
        table.rows.append(ReportRow{{tx(input, kBuckets[i]), QString::number(buckets[i].documents), money(input, buckets[i].amount)}});
    return table;
}

// --- register and statement ---

// The stored statuses of the finance documents, as the report names them in its language (a
// Bulgarian report reads no English word for them).
constexpr std::pair<const char*, TextPair> kStatusLabels[] = {
    {"draft", {"Draft", "Чернова"}},
    {"sent", {"Sent", "Изпратено"}},
    {"received", {"Received", "Получено"}},
    {"paid", {"Paid", "Платено"}},
    {"partially_paid", {"Partially paid", "Частично платено"}},
    {"overdue", {"Overdue", "Просрочено"}},
    {"cancelled", {"Cancelled", "Анулирано"}},
    {"canceled", {"Cancelled", "Анулирано"}},
};

// Looks up the trimmed, lower-case status in the table above. Both spellings of cancelled lead to
// one label.
QString statusLabel(const FinanceReportInput& input, const QString& status)
{
    const QString stored = status.trimmed().toLower();
    for (const auto& [code, label] : kStatusLabels)
        if (stored == QLatin1String(code))
            return tx(input, label);
    // A status the table does not know, as it is stored.
    QString text = status;
    // Makes a stored code readable: "on_hold" becomes "On hold". The trim comes after the
    // replacement, so a status made only of underscores or spaces ends up empty and is shown as
    // unknown.
    text.replace(u'_', u' ');
    text = text.trimmed();
    if (text.isEmpty())
        return tx(input, commonTexts::unknownMasculine);
    return text.left(1).toUpper() + text.mid(1);
}

// The columns must match the cells of registerRowCells one by one: nine shared ones, then two more
// for a truck or one more without. Change both functions together.
QList<ReportColumn> registerColumns(const FinanceReportInput& input, bool truck)
{
    QList<ReportColumn> columns{column(input, commonTexts::date, 1, Align::left), column(input, kDocument, 1.3, Align::left),
        column(input, commonTexts::type, 1, Align::left), column(input, kParty, 2.2, Align::left), column(input, commonTexts::direction, 1, Align::left),
        column(input, commonTexts::status, 1, Align::left), column(input, kNet, 1, Align::right), column(input, commonTexts::vat, 1, Align::right),
        truck ? column(input, {"Allocated gross", "Разпределено общо"}, 1, Align::right) : column(input, kGross, 1, Align::right)};
    if (truck)
        columns.append(column(input, {"Document gross", "Общо по документ"}, 1, Align::right));
    columns.append(truck ? column(input, {"Allocation basis", "Основа за разпределение"}, 1.6, Align::left)
                         : column(input, {"Original document", "Оригинален документ"}, 1.6, Align::left));
    return columns;
}

// Only credit and debit notes refer to an original invoice. The lookup goes by the type held in
// the variant, and anything else gives no value.
std::optional<QString> originalInvoiceNumber(const FinanceAnalyticsDocument& document)
{
    if (const CreditNote* note = std::get_if<CreditNote>(&document.document))
        return note->originalInvoiceNumber;
    if (const DebitNote* note = std::get_if<DebitNote>(&document.document))
        return note->originalInvoiceNumber;
    return std::nullopt;
}

// Builds one register row, for included and excluded documents alike. With a truck, the amounts
// are those of the line, and the whole document's gross stands beside them along with the basis of
// the split.
QList<QString> registerRowCells(const FinanceReportInput& input, const FinanceReportLine& line, bool truck)
{
    const FinanceAnalyticsDocument& d = line.document;
    QList<QString> cells{formatDateDotted(sofiaCalendarDay(d.issueDate)), d.number, kindLabel(input, d), d.clientName,
        isFinanceRevenueDirection(line) ? tx(input, commonTexts::revenue) : tx(input, commonTexts::expense), statusLabel(input, d.status),
        money(input, line.amounts.net), money(input, line.amounts.vat), money(input, line.amounts.gross)};
    if (truck) {
        // A line without an allocation was not split, so its own gross stands in for the
        // document's, and the basis stays blank.
        cells.append(money(input, line.amounts.allocation ? line.amounts.allocation->documentGross : line.amounts.gross));
        cells.append(line.amounts.allocation ? line.amounts.allocation->basis : QString());
    } else if (d.kind == FinancialDocumentType::invoice) {
        cells.append(u"-"_qs);
    } else {
        const std::optional<QString> original = originalInvoiceNumber(d);
        // A note whose original number is missing or blank shows a dash, the same as an invoice.
        cells.append(original && !original->trimmed().isEmpty() ? *original : u"-"_qs);
    }
    return cells;
}

struct MovementTotals {
    double revenue = 0;
    double expenses = 0;
    int documents = 0;
};

// Counts one document per call, so it must be called at most once per line for a given group.
void addMovement(MovementTotals& totals, const FinanceReportLine& line, double amount)
{
    totals.documents += 1;
    if (isFinanceRevenueDirection(line))
        totals.revenue += amount;
    else
        totals.expenses += amount;
}

// Splits a line's gross by item type, with one entry per type. The merging matters for the counts:
// buildStatementTables calls addMovement once per entry, so a document with three fuel lines
// counts as one document under fuel.
QList<std::pair<QString, double>> itemTypeAmounts(const FinanceReportInput& input, const FinanceReportLine& line)
{
    QList<std::pair<QString, double>> amounts;
    const double sign = documentSign(line.document);
    auto add = [&](const QString& key, double amount) {
        for (auto& entry : amounts) {
            if (entry.first == key) {
                entry.second += amount;
                return;
            }
        }
        amounts.append({key, amount});
    };
    // Amounts that arrive with the line replace the calculation from the items. Only the sign is
    // applied to them, so they must already be in the reporting currency and at the line's share.
    if (line.itemTypeAmounts) {
        for (auto it = line.itemTypeAmounts->cbegin(); it != line.itemTypeAmounts->cend(); ++it)
            add(it.key(), it.value() * sign);
        return amounts;
    }
    const QList<double> grossByLine = lineAmounts(line.document);
    // Stops at the shorter of the two lists, so an item without a computed amount is left out and
    // no index runs past the end.
    for (qsizetype i = 0; i < line.document.items.size() && i < grossByLine.size(); ++i) {
        const InvoiceLineItem& item = line.document.items[i];
        QString type = item.itemType ? item.itemType->trimmed() : QString();
        if (type.isEmpty())
            type = tx(input, {"Uncategorized", "Без категория"});
        // Converts the item's gross first, then applies the sign and the share: 200 in the
        // reporting currency with sign -1 and share 0.5 adds -100.
        add(type, financeLineToReporting(input, line.document, grossByLine[i]) * sign * line.share);
    }
    return amounts;
}

// An empty `label` function prints the key itself, as the month table does.
ReportTable movementTable(const FinanceReportInput& input, TextPair title, const OrderedGroups<MovementTotals>& groups,
    const std::function<QString(const QString&)>& label)
{
    ReportTable table;
    table.title = tx(input, title);
    table.columns = {column(input, kGroup, 2.5, Align::left), column(input, {"Revenue", "Приходи"}, 1, Align::right),
        column(input, {"Expenses", "Разходи"}, 1, Align::right), column(input, kNet, 1, Align::right),
        column(input, commonTexts::documents, 1, Align::right)};
    QList<QString> keys = groups.keys;
    // Sorted by key before the labels are applied: months come out in time order, and item types
    // follow their stored text and not the translated names.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    for (const QString& key : keys) {
        const MovementTotals& t = groups.values[key];
        table.rows.append(ReportRow{{label ? label(key) : key, money(input, t.revenue), money(input, t.expenses),
            money(input, t.revenue - t.expenses), QString::number(t.documents)}});
    }
    return table;
}

} // namespace

// Groups the lines by trimmed party name, separately for each direction. A party that is both
// customer and vendor therefore appears in both tables, each time with the amounts of that side
// only.
QList<ReportTable> buildTurnoverTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines)
{
    OrderedGroups<PartyTurnover> customers;
    OrderedGroups<PartyTurnover> vendors;
    for (const FinanceReportLine& line : lines) {
        QString party = line.document.clientName.trimmed();
        // Lines without a party name are gathered under one "unknown" row, so their amounts still
        // count in the table's total.
        if (party.isEmpty())
            party = tx(input, commonTexts::unknownMasculine);
        PartyTurnover& p = isFinanceRevenueDirection(line) ? customers[party] : vendors[party];
        p.documents += 1;
        p.net += line.amounts.net;
        p.vat += line.amounts.vat;
        p.gross += line.amounts.gross;
        const QString status = lowerStatus(line.document);
        if (status == u"overdue"_qs)
            p.overdue += line.amounts.gross;
        else if (status == u"draft"_qs || status == u"sent"_qs || status == u"received"_qs)
            p.open += line.amounts.gross;
    }
    return {turnoverTable(input, {"Customer turnover", "Оборот по клиенти"}, customers),
        turnoverTable(input, {"Vendor turnover", "Оборот по доставчици"}, vendors)};
}

// Shows the same VAT from three angles: by rate, by month, and for notes alone. The note table
// repeats amounts already present in the other two, so the tables must not be added together.
QList<ReportTable> buildVatTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines)
{
    OrderedGroups<VatGroupTotals> byRate;
    OrderedGroups<VatGroupTotals> byMonth;
    OrderedGroups<VatGroupTotals> notes;
    for (const FinanceReportLine& line : lines) {
        const FinanceAnalyticsDocument& d = line.document;
        // A single item with its own tax is enough to leave the simple path, where the whole VAT
        // goes under the document's rate.
        const bool ownTax = std::any_of(d.items.cbegin(), d.items.cend(), [](const InvoiceLineItem& item) { return item.hasOwnTax(); });
        if (!ownTax) {
            addVatToGroup(byRate, rateText(d.taxRate), line, line.amounts.vat);
        } else if (!financeTruckScopeApplies(input)) {
            // Without a truck scope, each item's tax can go under its own rate. These are amounts
            // in the document's currency without a sign, so both conversion and sign are applied
            // here, unlike line.amounts.vat, which is used as it stands.
            const QList<double> taxes = lineTaxAmounts(d);
            for (qsizetype i = 0; i < d.items.size() && i < taxes.size(); ++i)
                addVatToGroup(byRate, vatRateLabel(input, d.items[i], d.taxRate), line,
                    financeLineToReporting(input, d, taxes[i]) * documentSign(d));
        } else {
            // Within a truck scope, the line's VAT is kept in one piece and not divided by item.
            // If the items agree on one label, it goes there; items at 20.00% and 9.00% send it to
            // the mixed group. At least one item exists on this path, so `common` is set.
            QSet<QString> labels;
            QString common;
            for (const InvoiceLineItem& item : d.items) {
                common = vatRateLabel(input, item, d.taxRate);
                labels.insert(common);
            }
            addVatToGroup(byRate, labels.size() == 1 ? common : tx(input, {"Mixed VAT rates", "Различни ставки на ДДС"}), line,
                line.amounts.vat);
        }
        addVatToGroup(byMonth, monthKey(d.issueDate), line, line.amounts.vat);
        if (d.kind != FinancialDocumentType::invoice) {
            // The direction is part of the key, so credit notes to customers and credit notes from
            // vendors get separate rows.
            const QString key = kindLabel(input, d) + u" · "_qs + (isFinanceRevenueDirection(line) ? tx(input, commonTexts::revenue) : tx(input, commonTexts::expense));
            addVatToGroup(notes, key, line, line.amounts.vat);
        }
    }
    return {vatTable(input, {"VAT by tax rate", "ДДС по данъчна ставка"}, byRate), vatTable(input, {"VAT by month", "ДДС по месец"}, byMonth),
        vatTable(input, {"Note adjustments", "Корекции от известия"}, notes)};
}

// Ages what is still owed as of the last day of the period; the first day plays no part. Each open
// document adds to one bucket, on the receivable or the payable side, and gets one row in the
// detail table, so the buckets and the detail add up to the same amounts.
QList<ReportTable> buildAgingTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines)
{
    const QDate asOf = input.period.end;
    std::array<AgingBucketTotals, 7> receivables{};
    std::array<AgingBucketTotals, 7> payables{};
    ReportTable detail;
    detail.title = tx(input, {"Open document detail", "Детайли за отворени документи"});
    detail.columns = {column(input, kDocument, 1.3, Align::left), column(input, kParty, 2.5, Align::left),
        column(input, commonTexts::direction, 1.2, Align::left), column(input, {"Due date", "Падеж"}, 1, Align::left),
        column(input, kBucket, 1.3, Align::left), column(input, commonTexts::amount, 1.3, Align::right)};
    for (const FinanceReportLine& line : lines) {
        const QString status = lowerStatus(line.document);
        // buildFinanceReportDocument has already dropped cancelled documents; the check here keeps
        // the rule for lines that were built in another way.
        if (status == u"cancelled"_qs || status == u"canceled"_qs)
            continue;
        // A paid invoice whose balance on the day was not read is taken as settled by then.
        if (status == u"paid"_qs && !line.document.openBalance)
            continue;
        // What was still owed on the day: an invoice's balance then (its notes count through it), an
        // unlinked debit note whole; never below zero, and a document that owed nothing is not open.
        const double owed = owedShareOf(line.document, std::abs(line.amounts.gross));
        if (rankedCents(owed) <= 0)
            continue;
        const int bucket = agingBucket(line.document, asOf);
        const bool revenue = isFinanceRevenueDirection(line);
        // The index fits the array because agingBucket returns 0 to 6 only.
        AgingBucketTotals& totals = revenue ? receivables[std::size_t(bucket)] : payables[std::size_t(bucket)];
        totals.amount += owed;
        totals.documents += 1;
        const QString due = line.document.dueDate ? formatDateDotted(sofiaCalendarDay(*line.document.dueDate)) : u"-"_qs;
        detail.rows.append(ReportRow{{line.document.number, line.document.clientName,
            revenue ? tx(input, {"Receivable", "Вземане"}) : tx(input, {"Payable", "Задължение"}), due,
            tx(input, kBuckets[std::size_t(bucket)]), money(input, owed)}});
    }
    // Set after the loop, because only then is it known how many documents were left after the
    // skips.
    detail.countLabel = documentCountLabel(input, detail.rows.size());
    return {agingTable(input, {"Receivables aging", "Давност на вземанията"}, receivables),
        agingTable(input, {"Payables aging", "Давност на задълженията"}, payables), detail};
}

// Lists the included documents, newest first, and then, if there are some, those left out of the
// totals.
QList<ReportTable> buildRegisterTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines)
{
    const bool truck = financeTruckChosen(input);
    // Sorts a copy, as the lines are shared with the caller. The sort is stable, so documents with
    // the same issue instant keep their incoming order.
    QList<FinanceReportLine> sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const FinanceReportLine& a, const FinanceReportLine& b) { return b.document.issueDate < a.document.issueDate; });
    ReportTable included;
    included.title = tx(input, {"Included documents", "Включени документи"});
    included.countLabel = documentCountLabel(input, sorted.size());
    included.columns = registerColumns(input, truck);
    for (const FinanceReportLine& line : sorted)
        included.rows.append(ReportRow{registerRowCells(input, line, truck)});
    QList<ReportTable> tables{included};
    // Built from the input and not from `lines`, since the documents left out of the totals are
    // not among those lines.
    const QList<FinanceReportLine> excluded = buildExcludedFinanceReportLines(input);
    if (excluded.isEmpty())
        return tables;
    ReportTable audit;
    audit.title = tx(input, {"Excluded / cancelled / proforma documents", "Изключени / анулирани / проформа документи"});
    audit.note = tx(input, {"Shown for auditability only; these rows do not affect report totals.",
        "Показани са само за проследимост и не участват в сумите на отчета."});
    audit.countLabel = documentCountLabel(input, excluded.size());
    audit.columns = registerColumns(input, truck);
    for (const FinanceReportLine& line : excluded)
        audit.rows.append(ReportRow{registerRowCells(input, line, truck), false, true});
    tables.append(audit);
    return tables;
}

// Builds three views of the same lines: by month, by item type and by status. A document counts
// once in the month table and once in the status table, but once per type in the item type table,
// so that table's document counts can add up to more.
QList<ReportTable> buildStatementTables(const FinanceReportInput& input, const QList<FinanceReportLine>& lines)
{
    OrderedGroups<MovementTotals> months;
    OrderedGroups<MovementTotals> itemTypes;
    OrderedGroups<std::pair<double, int>> statuses;
    // The same text that itemTypeAmounts gives to items without a type, so both cases end up in
    // one group.
    const QString uncategorized = tx(input, {"Uncategorized", "Без категория"});
    for (const FinanceReportLine& line : lines) {
        addMovement(months[monthKey(line.document.issueDate)], line, line.amounts.gross);
        const QList<std::pair<QString, double>> amounts = itemTypeAmounts(input, line);
        // A line with no item amounts at all still has a gross; without this step it would be
        // missing from the item type table while present in the month table.
        if (amounts.isEmpty())
            addMovement(itemTypes[uncategorized], line, line.amounts.gross);
        for (const auto& [type, amount] : amounts)
            addMovement(itemTypes[type], line, amount);
        // Grouped by the label and not by the stored status, so spellings that differ only in case
        // or outer spaces share a row.
        auto& status = statuses[statusLabel(input, line.document.status)];
        status.first += line.amounts.gross;
        status.second += 1;
    }
    const Language language = reportTextLanguage(input.language);
    ReportTable statusTable;
    statusTable.title = tx(input, {"Status mix", "Разбивка по статус"});
    statusTable.columns = {column(input, commonTexts::status, 2, Align::left), column(input, commonTexts::documents, 1, Align::right),
        column(input, {"Net movement", "Нетно движение"}, 2, Align::right)};
    for (const QString& key : statuses.keys) {
        const auto& [amount, documents] = statuses.values[key];
        statusTable.rows.append(ReportRow{{key, QString::number(documents), money(input, amount)}});
    }
    return {movementTable(input, {"Monthly movement", "Месечно движение"}, months, {}),
        movementTable(input, {"Breakdown by item type", "Разбивка по тип позиция"}, itemTypes,
            [language](const QString& type) { return invoiceCategoryLabel(language, type).value_or(type); }),
        statusTable};
}

// The order of steps matters: documents are selected first, lines are built from that selection,
// and both metrics and tables are taken from the same lines, so the figures at the top and in the
// tables rest on the same documents.
ReportDocument buildFinanceReportDocument(const FinanceReportInput& input)
{
    QList<FinanceAnalyticsDocument> selected;
    for (const FinanceAnalyticsDocument& document : input.documents) {
        if (!isNotCancelledStatus(document.status))
            continue;
        const QDate day = sofiaCalendarDay(document.issueDate);
        // Aging takes every document issued up to the last day, as an old one can still be unpaid.
        // For a period of 1 to 31 May, an invoice of 12 March enters the aging report but not the
        // register, which needs a date inside the period, both ends included.
        const bool inPeriod = input.type == FinanceReportType::receivablesPayablesAging
            ? day <= input.period.end
            : day >= input.period.start && day <= input.period.end;
        if (inPeriod)
            selected.append(document);
    }
    const QList<FinanceReportLine> lines = buildFinanceReportLines(input, selected);

    double revenue = 0;
    double expenses = 0;
    double revenueVat = 0;
    double expenseVat = 0;
    int revenueDocuments = 0;
    int expenseDocuments = 0;
    int adjustments = 0;
    for (const FinanceReportLine& line : lines) {
        // Debit counts as revenue and credit as expense. A document that is neither adds to no sum
        // here, yet it remains in the total number of documents, so the two counts by direction
        // need not add up to it.
        if (effectivePaymentType(line.document) == PaymentType::debit) {
            revenue += line.amounts.gross;
            revenueVat += line.amounts.vat;
            ++revenueDocuments;
        } else if (effectivePaymentType(line.document) == PaymentType::credit) {
            expenses += line.amounts.gross;
            expenseVat += line.amounts.vat;
            ++expenseDocuments;
        }
        // Notes are counted as adjustments in addition to their direction, so they are part of the
        // revenue or expense count too.
        if (line.document.kind != FinancialDocumentType::invoice)
            ++adjustments;
    }
    const double net = revenue - expenses;

    ReportDocument document;
    document.title = financeReportTitle(input.type, input.language);
    document.key = financeReportKey(input.type);
    // Aging describes one day and names only that; the other reports name both ends of the period.
    if (input.type == FinanceReportType::receivablesPayablesAging)
        document.periodText = tx(input, {"As of", "Към"}) + u' ' + formatDateDotted(input.period.end);
    else
        document.periodText = formatDateDotted(input.period.start) + u" - "_qs + formatDateDotted(input.period.end);
    // A missing truck label and a blank one both read as all documents.
    const QString truck = input.truckLabel.value_or(QString()).trimmed();
    document.scopeText = truck.isEmpty() ? tx(input, {"All documents", "Всички документи"}) : truck;
    document.sourceNote = input.language == ReportLanguage::bulgarian
        ? u"Източник: фактури, дебитни и кредитни известия. Анулираните, проформа и изключените от анализите документи не участват в изчислените суми. Стойностите са преобразувани в "_qs
            + input.reportingCurrency + u" по правилата за отчетност на приложението."_qs
        : u"Source: invoices, debit notes, and credit notes. Cancelled, proforma, and analytics-excluded documents do not affect calculated totals. Amounts are converted to "_qs
            + input.reportingCurrency + u" using the application reporting rules."_qs;
    document.emptyText = tx(input, {"No matching financial documents.", "Няма съответстващи финансови документи."});
    document.company = input.company;
    // Summed over all selected lines for each report type. In an aging report they therefore
    // include settled documents that its tables leave out.
    document.headlineMetrics = {
        {tx(input, {"Invoice revenue", "Приходи по документи"}), money(input, revenue), ReportMetricTone::positive},
        {tx(input, {"Invoice expenses", "Разходи по документи"}), money(input, expenses), ReportMetricTone::negative},
        {tx(input, {"Net document position", "Нетна позиция"}), money(input, net), net >= 0 ? ReportMetricTone::accent : ReportMetricTone::negative},
        {tx(input, {"VAT balance", "ДДС баланс"}), money(input, revenueVat - expenseVat), ReportMetricTone::neutral},
    };
    document.summaryMetrics = {
        {tx(input, commonTexts::documents), QString::number(lines.size())},
        {tx(input, {"Revenue documents", "Приходни документи"}), QString::number(revenueDocuments)},
        {tx(input, {"Expense documents", "Разходни документи"}), QString::number(expenseDocuments)},
        {tx(input, {"Adjustments", "Известия"}), QString::number(adjustments)},
        {tx(input, {"Reporting currency", "Отчетна валута"}), input.reportingCurrency},
    };
    // Only the chosen type's tables are built. The switch has no default, so a new report type
    // needs a case here or its document will have no tables.
    switch (input.type) {
    case FinanceReportType::revenueExpenseStatement:
        document.tables = buildStatementTables(input, lines);
        break;
    case FinanceReportType::financialDocumentRegister:
        document.tables = buildRegisterTables(input, lines);
        break;
    case FinanceReportType::receivablesPayablesAging:
        document.tables = buildAgingTables(input, lines);
        break;
    case FinanceReportType::invoiceVatSummary:
        document.tables = buildVatTables(input, lines);
        break;
    case FinanceReportType::customerVendorTurnover:
        document.tables = buildTurnoverTables(input, lines);
        break;
    }
    document.language = input.language;
    return document;
}

} // namespace quorvane

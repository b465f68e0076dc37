/*
 * Splits the gross of income and expense documents by the type written on their lines. Each
 * document is first reduced to a map from type to unsigned amount, which is then added with the
 * document's sign to the income or the expense side. Truck shares take the same path scaled down,
 * unless the row brings its own amounts by category.
 */
#include "finance/api/FinanceSummary.h"

#include "finance/api/VehicleScopeAllocation.h"
#include "finance/documents/RankedTotals.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

QString fallbackTypeLabel(const FinanceAnalyticsDocument& document)
{
    return effectivePaymentType(document) == PaymentType::debit ? u"Income"_s : u"Expense"_s;
}

// A line with a missing or blank type falls under the document's fallback label.
QString lineTypeLabel(const InvoiceLineItem& line, const QString& fallback)
{
    const QString label = line.itemType.value_or(QString()).trimmed();
    return label.isEmpty() ? fallback : label;
}

// One side of the breakdown, kept in first-seen order until ranked.
using TypeTotals = RankedTotals<FinanceTypeTotal, &FinanceTypeTotal::label, &FinanceTypeTotal::count>;

// The map has already merged lines of one type, so a document adds to each type once, however many
// lines carry it.
void addTypes(TypeTotals& totals, const QMap<QString, double>& types, double factor)
{
    for (auto it = types.constBegin(); it != types.constEnd(); ++it)
        totals.add(it.key(), it.value() * factor);
}

} // namespace

// Spreads the document's total in proportion to net: with a total of 120 on a subtotal of 100, a
// net part of 25 becomes 30. A zero subtotal cannot be divided by, so a zero part then stands for
// the whole total.
double grossShareOfNet(const FinanceAnalyticsDocument& document, double part)
{
    if (document.subtotal == 0)
        return part == 0 ? document.total : 0;
    return document.total * part / document.subtotal;
}

QMap<QString, double> documentTypeAmounts(const FinanceAnalyticsDocument& document, const QString& currency,
    const QString& fallbackLabel)
{
    QMap<QString, double> types;
    // Here the amounts per line are already gross, so no scaling from net is needed. The loop
    // stops at the shorter of the two lists.
    if (needsLineAllocation(document)) {
        const QList<double> gross = lineAmounts(document);
        for (qsizetype i = 0; i < document.items.size() && i < gross.size(); ++i)
            types[lineTypeLabel(document.items[i], fallbackLabel)] += convertDocumentAmount(document, gross[i], currency);
        return types;
    }
    double covered = 0;
    for (const InvoiceLineItem& line : document.items) {
        const double net = line.netAmount();
        if (net == 0)
            continue;
        covered += net;
        types[lineTypeLabel(line, fallbackLabel)] += convertDocumentAmount(document, grossShareOfNet(document, net), currency);
    }
    // Net not covered by lines goes to the fallback label. With a total of 120, a subtotal of 100
    // and lines of 60 and 30, the lines give 72 and 36 and the fallback 12. Lines above the
    // subtotal leave a negative rest, which brings the sum back to the total.
    if (covered == 0)
        types[fallbackLabel] += convertDocumentAmount(document, document.total, currency);
    else if (document.subtotal - covered != 0)
        types[fallbackLabel] +=
            convertDocumentAmount(document, grossShareOfNet(document, document.subtotal - covered), currency);
    return types;
}

FinanceTypeBreakdown financeTypeBreakdownOf(const QList<FinanceAnalyticsDocument>& documents, const QString& currency)
{
    TypeTotals income;
    TypeTotals expense;
    for (const FinanceAnalyticsDocument& document : documents) {
        if (!isAnalyticsRelevant(document))
            continue;
        const bool isIncome = effectivePaymentType(document) == PaymentType::debit;
        addTypes(isIncome ? income : expense, documentTypeAmounts(document, currency, fallbackTypeLabel(document)),
            documentSign(document));
    }
    return {income.ranked(), expense.ranked()};
}

FinanceTypeBreakdown financeTypeBreakdownOfShares(const QList<VehicleReportRow>& allocated, const QString& currency)
{
    TypeTotals income;
    TypeTotals expense;
    for (const VehicleReportRow& row : allocated) {
        const FinanceAnalyticsDocument& document = row.document;
        TypeTotals& side = effectivePaymentType(document) == PaymentType::debit ? income : expense;
        const double sign = documentSign(document);
        // Amounts by category are used without conversion and just receive the sign.
        if (!row.byCategory.isEmpty()) {
            for (auto it = row.byCategory.constBegin(); it != row.byCategory.constEnd(); ++it)
                side.add(it.key(), it.value() * sign);
            continue;
        }
        // A row with 30 of a gross of 120 takes a quarter of each type. A zero document gross
        // gives the factor 1 to avoid dividing by zero.
        const double part = row.documentGross != 0 ? row.gross / row.documentGross : 1.0;
        addTypes(side, documentTypeAmounts(document, currency, fallbackTypeLabel(document)), part * sign);
    }
    return {income.ranked(), expense.ranked()};
}

} // namespace quorvane

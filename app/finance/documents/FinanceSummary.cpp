/*
 * Condenses finance documents into totals, monthly figures, leading customers and payments falling
 * due, and ranks counterparties by amount. There are two ways in: whole documents, whose amounts
 * are converted to the reporting currency here, and rows holding a truck's share, whose amounts
 * are used as they come. Both feed the same accumulator one document at a time and then close it
 * with the list of payments due. Amounts travel unsigned until the accumulator or the ranking
 * functions apply the document's sign. Orderings by amount compare whole cents and settle ties by
 * name, so equal-looking sums come out in a fixed order.
 */
#include "finance/api/FinanceSummary.h"

#include "core/util/SofiaTime.h"
#include "finance/api/VehicleScopeAllocation.h"
#include "finance/documents/RankedTotals.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

bool isOpenStatus(const QString& status)
{
    return status == u"draft"_s || status == u"sent"_s || status == u"overdue"_s;
}

// There is an upper limit but no lower one: a payment long past due still passes, and one due
// exactly at the end of the window is included.
bool dueWithinWindow(const UpcomingPayment& payment, const Instant& now)
{
    return !(now.addSecs(kUpcomingPaymentSeconds).toUtc() < dueMomentOf(payment.dueDate));
}

// Payments due at the same moment are ordered by customer and then by document id, so the list
// does not depend on the order of the input.
void sortByDueDate(QList<UpcomingPayment>& payments)
{
    std::stable_sort(payments.begin(), payments.end(), [](const UpcomingPayment& a, const UpcomingPayment& b) {
        if (a.dueDate != b.dueDate)
            return a.dueDate < b.dueDate;
        if (a.customerName != b.customerName)
            return rankedNameBefore(a.customerName, b.customerName);
        return a.invoiceId < b.invoiceId;
    });
}

// Counts full spans of 24 hours, not calendar days crossed. The divisor is built as a 64-bit
// number because a day in microseconds exceeds the 32-bit range.
qint64 wholeDaysBetween(const Instant& from, const Instant& to)
{
    // Integer division cuts toward zero: 10 hours ahead is day 0, 38 hours ago is day -1.
    return (to.toUtc().microsSinceEpoch() - from.toUtc().microsSinceEpoch()) / (qint64(86400) * 1000000);
}

// `gross` is the document's (or its share's) total in the reporting currency, unsigned: what of it
// is still owed comes in for an income document and goes out for an expense.
UpcomingPayment paymentOf(const FinanceAnalyticsDocument& document, double gross, const Instant& now)
{
    const double owed = owedShareOf(document, gross);
    UpcomingPayment payment;
    payment.invoiceId = document.id;
    payment.documentKey = documentKey(document);
    // An empty number leaves the field unset instead of storing an empty text.
    if (!document.number.isEmpty())
        payment.invoiceNumber = document.number;
    payment.customerName = document.clientName;
    payment.amount = effectivePaymentType(document) == PaymentType::debit ? owed : -owed;
    // A document without a due date is treated as due now, which gives day 0. Both list builders
    // skip such documents, so this matters to direct callers of buildUpcomingPayment.
    payment.dueDate = document.dueDate.value_or(now);
    payment.daysUntilDue = wholeDaysBetween(now, dueMomentOf(payment.dueDate));
    return payment;
}

// The sums of the summary, fed one document (with the amounts that count of it) at a time.
class SummaryAccumulator {
public:
    explicit SummaryAccumulator(const Instant& now) : m_now(now) {}

    // Expects unsigned amounts already in the reporting currency and applies the sign itself. It
    // filters nothing: each document passed in is counted, whatever its status.
    void add(const FinanceAnalyticsDocument& document, double net, double vat, double gross)
    {
        const QString status = document.status.trimmed();
        m_summary.invoiceStatusCounts[status.isEmpty() ? u"Unknown"_s : status] += 1;
        const QDate day = sofiaCalendarDay(document.issueDate);
        // Year and month are padded with zeros so that the map's text order is also the order in
        // time. Without the padding "2024-10" would sort before "2024-3".
        const QString month = QString::number(day.year()).rightJustified(4, u'0') + u'-'
            + QString::number(day.month()).rightJustified(2, u'0');
        MonthlyFinancial& monthEntry = m_months[month];
        monthEntry.month = month;
        const double sign = documentSign(document);
        // Has to be worked out before the sign is applied to gross below, since the owed share is
        // defined on the unsigned total.
        const double owed = owedShareOf(document, gross);
        vat *= sign;
        gross *= sign;
        if (effectivePaymentType(document) == PaymentType::debit) {
            // Outstanding and overdue do not overlap: the first takes drafts and sent documents
            // whose due moment is still ahead, the second goes by the overdue status alone.
            if ((status == u"draft"_s || status == u"sent"_s) && document.dueDate && m_now.toUtc() < dueMomentOf(*document.dueDate))
                m_summary.outstandingAmount += owed;
            if (status == u"overdue"_s)
                m_summary.overdueAmount += owed;
            // The hash holds positions in the customer list rather than pointers, because
            // appending may move the list's elements.
            auto it = m_customerAt.constFind(document.clientName);
            if (it == m_customerAt.constEnd()) {
                it = m_customerAt.insert(document.clientName, m_customers.size());
                m_customers.append(CustomerRevenue{document.clientName, 0, 0});
            }
            m_customers[*it].invoiceCount += 1;
            m_customers[*it].totalRevenue += gross;
            monthEntry.revenue += gross;
            m_summary.totalRevenueVat += vat;
            m_summary.totalRevenueWithoutVat += net * sign;
            m_summary.totalRevenue += gross;
        } else {
            m_summary.expensesByCategory[document.clientName] += gross;
            monthEntry.expenses += gross;
            m_summary.totalExpensesVat += vat;
            m_summary.totalExpensesWithoutVat += net * sign;
            m_summary.totalExpenses += gross;
        }
    }

    // Call it once, after the last document: the cash flow is added to the running summary, so a
    // second call would count payments again. Expense payments are negative, so 500 coming in and
    // 200 going out project 300.
    FinanceSummary finish(QList<UpcomingPayment> upcoming)
    {
        sortByDueDate(upcoming);
        for (const UpcomingPayment& payment : std::as_const(upcoming))
            m_summary.projectedCashFlow += payment.amount;
        m_summary.upcomingPayments = std::move(upcoming);
        // Totals are compared in cents, so 100.001 and 100.004 tie at 10000 and the name decides.
        std::stable_sort(m_customers.begin(), m_customers.end(), [](const CustomerRevenue& a, const CustomerRevenue& b) {
            const qint64 left = rankedCents(a.totalRevenue), right = rankedCents(b.totalRevenue);
            return left != right ? left > right : rankedNameBefore(a.customerName, b.customerName);
        });
        // Fewer than five customers simply give a shorter list.
        m_summary.topCustomers = m_customers.mid(0, 5);
        m_summary.monthlyData = m_months.values();
        m_summary.netProfit = m_summary.totalRevenue - m_summary.totalExpenses;
        // The VAT owed: what the sales charged less what the purchases paid.
        m_summary.totalVat = m_summary.totalRevenueVat - m_summary.totalExpensesVat;
        return m_summary;
    }

private:
    Instant m_now;
    FinanceSummary m_summary{};
    // Keyed by the padded year and month, which makes the values come out oldest first.
    QMap<QString, MonthlyFinancial> m_months;
    QHash<QString, qsizetype> m_customerAt;
    QList<CustomerRevenue> m_customers;
};

} // namespace

// A due date at exactly midnight UTC is taken as a plain date and moved to the start of that day
// in Sofia: 15 January 00:00 UTC becomes 14 January 22:00 UTC, as Sofia is two hours ahead in
// winter. Any other time of day is kept as a real moment.
Instant dueMomentOf(const Instant& dueDate)
{
    const Instant utc = dueDate.toUtc();
    if (utc.toDateTime().time() != QTime(0, 0))
        return utc;
    return sofiaWallTimeToUtc(utc);
}

// Rounds to the nearest cent, so 0.004 becomes 0 and 0.006 becomes 1. Besides ranking, it decides
// whether a payment is large enough to list.
qint64 rankedCents(double amount)
{
    return std::llround(amount * 100);
}

// Case is ignored at first and used only to separate names that are otherwise equal, so "Alfa"
// comes before "alfa". Just identical names compare as equal, which keeps the sorts consistent.
bool rankedNameBefore(const QString& a, const QString& b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// Both days are included, and the documents keep their order.
QList<FinanceAnalyticsDocument> documentsIssuedWithin(const QList<FinanceAnalyticsDocument>& documents, QDate first, QDate last)
{
    QList<FinanceAnalyticsDocument> kept;
    for (const FinanceAnalyticsDocument& document : documents) {
        const QDate day = sofiaCalendarDay(document.issueDate);
        if (isNotCancelledStatus(document.status) && !(day < first) && !(last < day))
            kept.append(document);
    }
    return kept;
}

// Applies no test of status, due window or amount; upcomingPaymentsOf does that around it.
UpcomingPayment buildUpcomingPayment(const FinanceAnalyticsDocument& document, const QString& currency, const Instant& now)
{
    return paymentOf(document, convertDocumentAmount(document, document.total, currency), now);
}

QList<UpcomingPayment> upcomingPaymentsOf(const QList<FinanceAnalyticsDocument>& documents, const QString& currency,
    const Instant& now)
{
    QList<UpcomingPayment> payments;
    for (const FinanceAnalyticsDocument& document : documents) {
        if (!isNotCancelledStatus(document.status) || !isOpenStatus(document.status) || !document.dueDate)
            continue;
        UpcomingPayment payment = buildUpcomingPayment(document, currency, now);
        // What rounds to zero cents is left out, so a document with nothing left to pay does not
        // appear.
        if (dueWithinWindow(payment, now) && rankedCents(payment.amount) != 0)
            payments.append(std::move(payment));
    }
    sortByDueDate(payments);
    return payments;
}

// The totals come from one list and the payments from the other, so payments can reach beyond the
// documents being totalled. The first list is not checked for cancelled documents; the caller has
// to remove them, as documentsIssuedWithin does.
FinanceSummary summarizeFinanceDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const QList<FinanceAnalyticsDocument>& upcoming, const QString& currency, const Instant& now)
{
    SummaryAccumulator sums(now);
    for (const FinanceAnalyticsDocument& document : documents) {
        sums.add(document, convertDocumentAmount(document, document.subtotal, currency),
            convertDocumentAmount(document, document.tax, currency), convertDocumentAmount(document, document.total, currency));
    }
    return sums.finish(upcomingPaymentsOf(upcoming, currency, now));
}

// The rows must already be in the reporting currency, as no conversion takes place here.
FinanceSummary summarizeAllocatedDocuments(const QList<VehicleReportRow>& allocated, const Instant& now)
{
    SummaryAccumulator sums(now);
    QList<UpcomingPayment> upcoming;
    for (const VehicleReportRow& row : allocated) {
        sums.add(row.document, row.net, row.vat, row.gross);
        // The open statuses leave no room for a cancelled one, so no separate test for it is
        // needed.
        if (!isOpenStatus(row.document.status) || !row.document.dueDate)
            continue;
        // What is owed is worked out from the row's share, not from the whole document, so a
        // truck's cash flow carries its own part.
        UpcomingPayment payment = paymentOf(row.document, row.gross, now);
        if (dueWithinWindow(payment, now) && rankedCents(payment.amount) != 0)
            upcoming.append(std::move(payment));
    }
    return sums.finish(std::move(upcoming));
}

namespace {

// Adds one expense document's amount to its supplier's row, in the order suppliers are first met.
using SupplierTotals = RankedTotals<CounterpartyTotal, &CounterpartyTotal::name, &CounterpartyTotal::documentCount>;

} // namespace

// Signed amounts are added, so a document with a negative sign lowers its supplier's total.
QList<CounterpartyTotal> expensesBySupplier(const QList<FinanceAnalyticsDocument>& documents, const QString& currency)
{
    SupplierTotals totals;
    for (const FinanceAnalyticsDocument& document : documents) {
        if (!isAnalyticsRelevant(document) || effectivePaymentType(document) == PaymentType::debit)
            continue;
        totals.add(document.clientName, convertDocumentAmount(document, document.total, currency) * documentSign(document));
    }
    return totals.ranked();
}

// Unlike the version for whole documents, this one does not test relevance; the rows have to be
// selected beforehand.
QList<CounterpartyTotal> expensesBySupplierOfShares(const QList<VehicleReportRow>& allocated)
{
    SupplierTotals totals;
    for (const VehicleReportRow& row : allocated) {
        if (effectivePaymentType(row.document) == PaymentType::debit)
            continue;
        // A blank name is gathered under one label, while any other name is used exactly as
        // written.
        const QString name = row.document.clientName.trimmed().isEmpty() ? QStringLiteral("Unknown") : row.document.clientName;
        totals.add(name, row.gross * documentSign(row.document));
    }
    return totals.ranked();
}

// The income counterpart of expensesBySupplier, using the same accumulator with customers in place
// of suppliers.
QList<CounterpartyTotal> revenueByCustomer(const QList<FinanceAnalyticsDocument>& documents, const QString& currency)
{
    SupplierTotals totals;
    for (const FinanceAnalyticsDocument& document : documents) {
        if (!isAnalyticsRelevant(document) || effectivePaymentType(document) != PaymentType::debit)
            continue;
        const QString name = document.clientName.trimmed().isEmpty() ? QStringLiteral("Unknown") : document.clientName;
        totals.add(name, convertDocumentAmount(document, document.total, currency) * documentSign(document));
    }
    return totals.ranked();
}

// Takes each row's gross as it stands, so a customer's total covers just the shares in the rows.
QList<CounterpartyTotal> revenueByCustomerOfShares(const QList<VehicleReportRow>& allocated)
{
    SupplierTotals totals;
    for (const VehicleReportRow& row : allocated) {
        if (effectivePaymentType(row.document) != PaymentType::debit)
            continue;
        const QString name = row.document.clientName.trimmed().isEmpty() ? QStringLiteral("Unknown") : row.document.clientName;
        totals.add(name, row.gross * documentSign(row.document));
    }
    return totals.ranked();
}

} // namespace quorvane

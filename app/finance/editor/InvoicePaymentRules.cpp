/*
 * Judges payment input and invoice state in whole minor units, using doubles only to convert typed
 * or shown amounts.
 */
#include "finance/editor/InvoicePaymentRules.h"

#include "core/format/NumberFormat.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorRules.h"

#include <QRegularExpression>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

qint64 paymentAmountCentsFromText(const QString& text)
{
    static const QRegularExpression pattern(u"^\\d+(?:\\.\\d{1,2})?$"_s);
    const QString normal = normalizeDecimalSeparator(text);
    if (!pattern.match(normal).hasMatch())
        return 0;
    // "12,5" arrives here as "12.5" and gives 1250. The 0 for unreadable text needs no separate
    // error, since isPaymentAmountAllowed refuses anything below 1.
    return amountCents(normal.toDouble());
}

bool isAcceptedPaymentAmountEdit(const QString& text)
{
    static const QRegularExpression pattern(u"^\\d*(?:[.,]\\d{0,2})?$"_s);
    // Looser than the parser, so that typing can pass through unfinished texts: "12." is accepted
    // here but counts as 0 until a decimal follows.
    return text.isEmpty() || pattern.match(text).hasMatch();
}

bool isPaymentAmountAllowed(qint64 cents, qint64 balance)
{
    return cents >= 1 && cents <= balance;
}

bool isMarkedPaidWithoutPayments(InvoiceStatus status, const InvoicePaymentSummary& summary)
{
    return status == InvoiceStatus::paid && summary.paidTotal == 0 && summary.adjustedTotal > 0;
}

bool canRecordPayment(bool busy, InvoiceStatus status, const InvoicePaymentSummary& summary)
{
    // One overpaid unit or one unmatched note blocks recording, whatever the balance.
    return !busy && status != InvoiceStatus::cancelled && summary.balance >= 1 && summary.overpaid == 0
        && summary.unmatchedCurrencyNotes == 0;
}

QString paymentAmountFieldText(qint64 cents)
{
    return centsText(cents);
}

QString paymentMoneyText(const QString& currency, qint64 cents)
{
    return currency + u' ' + formatMoney(double(cents) / 100.0);
}

} // namespace quorvane

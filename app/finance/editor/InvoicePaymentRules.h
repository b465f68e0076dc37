#pragma once

// The payments panel's rules: the amount typed for a payment in minor units, which edits of the
// amount field are accepted, when the invoice counts as paid without recorded payments, and when
// a payment may be recorded at all.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#include "finance/api/InvoicePayments.h"
#endif

#include <QString>

namespace quorvane {

// Trimmed, "," read as "."; digits with at most two decimals in minor units (halves away from
// zero), else 0.
qint64 paymentAmountCentsFromText(const QString& text);
// The amount field takes only an empty text or digits with one "." or "," and two decimals.
bool isAcceptedPaymentAmountEdit(const QString& text);
// Between one minor unit and the balance.
bool isPaymentAmountAllowed(qint64 cents, qint64 balance);
// Marked paid while nothing was recorded against a positive total.
bool isMarkedPaidWithoutPayments(InvoiceStatus status, const InvoicePaymentSummary& summary);
bool canRecordPayment(bool busy, InvoiceStatus status, const InvoicePaymentSummary& summary);
// The balance in major units with two decimals and a point: 123450 is "1234.50".
QString paymentAmountFieldText(qint64 cents);
// "EUR 1,234.50": the currency, a blank and the grouped amount of the minor units.
QString paymentMoneyText(const QString& currency, qint64 cents);

} // namespace quorvane

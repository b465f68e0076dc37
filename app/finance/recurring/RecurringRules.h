#pragma once

// The rules of recurring schedules that the form and the dialogs share: labels, the finished
// state, amount texts, the invoice a schedule issues, the template's number and dates, the form's
// validators and the default e-mail texts.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quorvane {

QString recurringRunStatusLabel(const RecurringInvoiceRun& run, Language language);

// An end date and a stored next date after it.
bool isScheduleFinished(const RecurringInvoiceSchedule& schedule);

// The amount's shortest decimal form rounded half away from zero to two decimals, without
// thousands separators (1.005 gives "1.01", -2.5 gives "-2.50").
QString recurringAmountText(double amount);

// The total a source invoice issues: its total override, else its computed total.
double sourceInvoiceTotal(const Invoice& invoice);

QDate addCalendarDays(const QDate& date, int days);
// The days from issue to due of the source's payment terms: their first run of digits, else 30.
int sourcePaymentTermDays(const Invoice& invoice);

// The invoice the schedule issues: a copy of the source, received (supplier) or draft
// (customer), the schedule's pro forma flag, no copy flag, no work orders, purchase order,
// term start, source total or stored PDF.
Invoice invoiceForSchedule(const Invoice& source, bool isProforma);

// The number a template or preview shows: "R" + yyyy + MM + "0001" for a supplier invoice, else
// ten zeros; the backend fills the real one.
QString recurringTemplateNumber(PaymentType type, const QDate& nextDocument);

// The document the schedule issues next, as the PDF shows it: number of the template, issued on
// `nextDocument`, due after the source's payment-term days.
Invoice nextRecurringDocument(const Invoice& source, bool isProforma, const QDate& nextDocument);

// The form's validators: none when valid.
std::optional<TextPair> validateRequiredText(const std::optional<QString>& text);
std::optional<TextPair> validateEmailTemplateText(const std::optional<QString>& text);
std::optional<TextPair> validateSingleEmail(const std::optional<QString>& text);

struct RecurringEmailTexts {
    QString subject;
    QString body;
};
// The default subject and message in the document language ("bg", anything else English).
RecurringEmailTexts defaultRecurringEmailTexts(const Invoice& source, bool isProforma, const QString& language,
    const QString& companyName);

// The state line of a schedule card: "Paused", "Finished" or "Next document: dd.MM.yyyy".
QString scheduleStateLine(const RecurringInvoiceSchedule& schedule, Language language);

} // namespace quorvane

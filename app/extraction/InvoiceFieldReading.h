#pragma once

// Reading the header fields of an invoice the model answered with: amount texts in any local
// notation, the tax rate, dates, the status, the number, the currency with the refusal of lev
// invoices, the draft's notes; and the checks around a reply: the JSON object and the context
// lines in its text, whether it holds any invoice data, the checks of the finished draft, and the
// classification of a failed model call. Nothing here throws on bad input.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#endif
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The text form of an answer value: a text as it is, null as "null", anything else as JSON.
QString replyTextForm(const Json& value);
// The trimmed text form, the empty text for a missing or null value.
QString cleanReplyText(const Json& object, const char* key);

// 1 234,50 € → 1234.5; 1,234.50 → 1234.5; a single separator is a decimal mark; none when unreadable.
std::optional<double> parseAmountText(const QString& text);
double parseAmountOrZero(const QString& text);
// Rounded to cents, half away from zero; none for null or an unreadable value.
std::optional<double> roundedAmountOrNull(const Json& value);

struct InvoiceAmounts {
    double priceBeforeVat = 0;
    double vatAmount = 0;
    double totalAmount = 0;
};
InvoiceAmounts readInvoiceAmounts(const Json& reply);
double readTaxRate(const Json& reply);

// ISO, day-first numeric or month-name dates; none for a text that names no real calendar date.
std::optional<Instant> readInvoiceDate(const QString& text);
struct InvoiceDates {
    Instant issueDate;
    Instant dueDate;
};
// An unreadable issue date is `now`, an unreadable due date 30 days after `now`.
InvoiceDates readInvoiceDates(const Json& reply, const Instant& now);

InvoiceStatus mapInvoiceStatus(const Json& value);
QString readInvoiceNumber(const Json& value);

// The accepted currency code, or the English refusal.
struct CurrencyResolution {
    std::optional<QString> currency;
    std::optional<QString> failureMessage;
};
CurrencyResolution resolveInvoiceCurrency(const Json& reply);

// The six context lines a reply may carry (USER COMPANY: ..., VERIFICATION: ...).
struct CompanyContextLines {
    std::optional<QString> userCompany;
    std::optional<QString> userRole;
    std::optional<QString> clientCompany;
    std::optional<QString> clientRole;
    std::optional<QString> invoiceType;
    std::optional<QString> verification;
};
CompanyContextLines parseCompanyContextLines(const QString& text);

// The block "\n\nCompany Information (AI Detected):..." or the empty text.
QString describeDetectedCompanies(const std::optional<QString>& userCompany, const std::optional<QString>& userRole,
    const std::optional<QString>& clientCompany, const std::optional<QString>& invoiceType,
    const std::optional<QString>& verification);
QString composeInvoiceNotes(const QString& companyBlock, const Json& notes, const Json& iban, double net, double total,
    double vat);
// Two decimals, "." as the mark, half away from zero on the shortest decimal form.
QString formatFixed2(double value);

// The text of the JSON object in a reply (a fenced block, else the first balanced object, else the
// outer brace span), each only when it decodes; none otherwise.
std::optional<QString> extractReplyJson(const QString& text);
bool isTokenLimitFinish(const std::optional<QString>& finishReason);
bool hasMeaningfulInvoiceData(const Json& reply);

struct OcrCheckResult {
    QStringList errors;
    QStringList warnings;
};
OcrCheckResult checkExtractedInvoice(const Invoice& invoice);

// Three letters A-Z, in any case, blanks around allowed.
bool isIsoCurrencyCode(const QString& text);

// quotaExceeded, timeout or apiError, by the words of a failed call's text.
OcrFailureReason classifyOcrError(const QString& text);

} // namespace quorvane

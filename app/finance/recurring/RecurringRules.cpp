/*
 * Holds the plain rules behind recurring schedules: labels, amounts, the next document, validators
 * and default mail texts. The functions keep no state of their own and work from their arguments,
 * so the form can call them again after each change. A document is built in steps:
 * invoiceForSchedule strips what belonged to the source, then nextRecurringDocument adds number
 * and dates. The validators return the message to show, or nothing when the text is valid.
 */
#include "finance/recurring/RecurringRules.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/CommonTexts.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/recurring/RecurringTexts.h"

#include <QLocale>
#include <QRegularExpression>

namespace quorvane {

using namespace recurringTexts;

// A completed run has two labels: with emailedAt set it counts as e-mailed, otherwise just the PDF
// is ready.
QString recurringRunStatusLabel(const RecurringInvoiceRun& run, Language language)
{
    switch (run.status) {
    case RecurringInvoiceRunStatus::pending:
        return statusWaiting.pick(language);
    case RecurringInvoiceRunStatus::processing:
        return statusProcessing.pick(language);
    case RecurringInvoiceRunStatus::completed:
        return (run.emailedAt ? statusEmailed : statusPdfReady).pick(language);
    case RecurringInvoiceRunStatus::failed:
        return statusNeedsAttention.pick(language);
    case RecurringInvoiceRunStatus::deliveryUnknown:
        return statusCheckDelivery.pick(language);
    }
    // Reached when the status holds none of the listed values; the label is then empty. Having no
    // default case lets the compiler warn about a new status.
    return {};
}

// The end date itself still counts: with both dates on 31 March the schedule is not finished, with
// the next one on 30 April it is. Without an end date it does not finish.
bool isScheduleFinished(const RecurringInvoiceSchedule& schedule)
{
    return schedule.endDate && schedule.nextRunDate > *schedule.endDate;
}

QString recurringAmountText(double amount)
{
    // Rounded on the decimal digits of the shortest form, so 1.005 (stored as 1.00499...) is 1.01.
    QString text = QString::number(std::abs(amount), 'f', QLocale::FloatingPointShortest);
    const bool negative = amount < 0;
    qsizetype point = text.indexOf(u'.');
    // A whole amount has no point yet, so "5" becomes "5." and then, after the padding, "5.000".
    // The rounding below relies on three decimals being there.
    if (point < 0) {
        text += u'.';
        point = text.size() - 1;
    }
    while (text.size() - point - 1 < 3)
        text += u'0';
    // The third decimal alone decides; later digits cannot change a half-up result.
    const bool roundUp = text.at(point + 3) >= u'5';
    // The point is taken out so that a carry can run through all digits: "1.005" gives "100",
    // which rounds up to "101" and reads 1.01.
    QString digits = text.left(point) + text.mid(point + 1, 2);
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == u'9') {
            digits[i] = u'0';
            --i;
        }
        // When every digit was a 9 the number grows by one place: 9.995 gives "999", then "000",
        // then "1000", which reads 10.00.
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    QString whole = digits.left(digits.size() - 2);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const QString result = whole + u'.' + digits.right(2);
    // The sign is dropped if the amount rounds to nothing, so -0.001 gives "0.00" and not "-0.00".
    return negative && result != u"0.00" ? u'-' + result : result;
}

// Tests whether an override is present, not its size, so an override of 0 still replaces the
// computed total.
double sourceInvoiceTotal(const Invoice& invoice)
{
    return invoice.totalAmountOverride ? *invoice.totalAmountOverride : invoice.totalAmount();
}

QDate addCalendarDays(const QDate& date, int days)
{
    return date.addDays(days);
}

int sourcePaymentTermDays(const Invoice& invoice)
{
    return paymentTermDays(invoice.paymentTerms);
}

Invoice invoiceForSchedule(const Invoice& source, bool isProforma)
{
    Invoice invoice = source;
    // A credit payment type marks a supplier invoice, which is received; the others start as a
    // draft.
    invoice.status = source.paymentType == PaymentType::credit ? InvoiceStatus::received : InvoiceStatus::draft;
    invoice.isProforma = isProforma;
    invoice.isCopy = false;
    invoice.tripIds.clear();
    invoice.paymentTermStartDate.reset();
    invoice.purchaseOrderNumber.reset();
    invoice.sourceTotalAmount.reset();
    invoice.fileUrl.reset();
    // The lines carry trip links of their own, so clearing tripIds on the invoice is not enough.
    for (InvoiceLineItem& line : invoice.items)
        line.tripId.reset();
    return invoice;
}

// For a supplier document due to be issued on 15 March 2025 this gives R2025030001.
QString recurringTemplateNumber(PaymentType type, const QDate& nextDocument)
{
    if (type == PaymentType::credit)
        return u'R' + nextDocument.toString(QStringLiteral("yyyyMM")) + QStringLiteral("0001");
    return QStringLiteral("0000000000");
}

Invoice nextRecurringDocument(const Invoice& source, bool isProforma, const QDate& nextDocument)
{
    Invoice invoice = invoiceForSchedule(source, isProforma);
    invoice.invoiceNumber = recurringTemplateNumber(source.paymentType, nextDocument);
    // Midnight is taken in UTC, so the calendar day is the same when read back in UTC, whatever
    // the local zone.
    const auto midnight = [](const QDate& day) { return Instant::fromDateTime(QDateTime(day, QTime(0, 0), Qt::UTC)); };
    invoice.issueDate = midnight(nextDocument);
    // Counted from the new issue date, not from the source's dates: issued on 31 January 2025 with
    // 30 days, it is due on 2 March 2025.
    invoice.dueDate = midnight(addCalendarDays(nextDocument, sourcePaymentTermDays(source)));
    return invoice;
}

std::optional<TextPair> validateRequiredText(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return enterValue;
    return std::nullopt;
}

// Blank text is refused first, then each {{...}} group is compared exactly. "{{number}}" passes,
// while "{{amount}}" and "{{ number }}" with spaces do not.
std::optional<TextPair> validateEmailTemplateText(const std::optional<QString>& text)
{
    if (const auto required = validateRequiredText(text))
        return required;
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{[^}]*\\}\\}"));
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(*text)) {
        const QString found = match.captured();
        if (found != u"{{number}}" && found != u"{{issue_date}}" && found != u"{{due_date}}")
            return onlyPlaceholders;
    }
    return std::nullopt;
}

std::optional<TextPair> validateSingleEmail(const std::optional<QString>& text)
{
    static const QRegularExpression address(QStringLiteral("^[^\\s@,;<>]+@[^\\s@,;<>]+\\.[^\\s@,;<>]+$"));
    if (!address.match(text.value_or(QString()).trimmed()).hasMatch())
        return oneEmail;
    return std::nullopt;
}

// The amount, client and company names are written into the text now, while {{number}} and
// {{due_date}} stay as placeholders, because they differ for each document issued.
RecurringEmailTexts defaultRecurringEmailTexts(const Invoice& source, bool isProforma, const QString& language,
    const QString& companyName)
{
    const Language lang = language == u"bg" ? Language::bulgarian : Language::english;
    const QString word = (isProforma ? commonTexts::proforma : commonTexts::invoice).pick(lang);
    const QString amount = recurringAmountText(sourceInvoiceTotal(source)) + u' ' + source.currency;
    RecurringEmailTexts texts;
    texts.subject = word + QStringLiteral(" {{number}}");
    if (lang == Language::bulgarian) {
        texts.body = QStringLiteral("Здравейте, ") + source.clientName + QStringLiteral(",\n\nПриложено изпращаме ") + word
            + QStringLiteral(" {{number}} на стойност ") + amount + QStringLiteral(".\nСрок за плащане: {{due_date}}.\n\nПоздрави,\n")
            + companyName;
    } else {
        texts.body = QStringLiteral("Dear ") + source.clientName + QStringLiteral(",\n\nPlease find attached your ") + word
            + QStringLiteral(" {{number}} for ") + amount + QStringLiteral(".\nPayment due: {{due_date}}.\n\nKind regards,\n")
            + companyName;
    }
    return texts;
}

QString scheduleStateLine(const RecurringInvoiceSchedule& schedule, Language language)
{
    // Paused is tested first, so an inactive schedule that has also passed its end date reads as
    // paused.
    if (!schedule.isActive)
        return commonTexts::paused.pick(language);
    if (isScheduleFinished(schedule))
        return finished.pick(language);
    return nextDocument.pick(language) + formatDateOrDash(schedule.nextRunDate);
}

} // namespace quorvane

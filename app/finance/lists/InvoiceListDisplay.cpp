/*
 * Works out what the invoice lists display: currencies and totals, status colours, due labels,
 * date chips, and the compact list's filtering and sorting. Amounts go through the row's own
 * exchange rates where it has them. Days are mostly counted on the Sofia calendar, so UTC instants
 * are turned into wall time before their dates are compared. The date chips work in both
 * directions, from chip to range and from a range back to the chip to highlight.
 */
#include "finance/lists/InvoiceListDisplay.h"

#include "core/runtime/Json.h"
#include "core/util/CurrencyConversion.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// 24 × 3,600 seconds × 1,000,000 microseconds.
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

QString pick(Language language, const char* english, const char* bulgarian)
{
    return TextPair{english, bulgarian}.pick(language);
}

} // namespace

std::optional<Json> invoiceRatesJson(const Invoice& row)
{
    // A row without rates gives no object at all, which stays distinct from a row whose rate table
    // is empty.
    if (!row.exchangeRates)
        return std::nullopt;
    Json object = Json::object();
    for (auto it = row.exchangeRates->constBegin(); it != row.exchangeRates->constEnd(); ++it)
        object[it.key().toStdString()] = it.value();
    return object;
}

namespace {

QDate wallDay(Instant instant) { return dayOf(utcToSofiaWallTime(instant)); }

} // namespace

// The reporting currency wins over the current finance currency, and an empty text counts as
// missing, so the result is never empty.
QString invoiceDisplayCurrency(const std::optional<QString>& reportingCurrency,
    const std::optional<QString>& currentFinanceCurrency)
{
    if (reportingCurrency && !reportingCurrency->isEmpty())
        return *reportingCurrency;
    if (currentFinanceCurrency && !currentFinanceCurrency->isEmpty())
        return *currentFinanceCurrency;
    return u"EUR"_s;
}

double convertRowAmount(const Invoice& row, double amount, const QString& currency)
{
    return convertCurrency(row.currency, currency, amount, invoiceRatesJson(row));
}

double invoiceGrossAmount(const Invoice& row)
{
    // An override counts whenever it is set, even at 0; the computed total is used only without
    // one.
    return row.totalAmountOverride ? *row.totalAmountOverride : row.totalAmount();
}

InvoiceTotals invoiceTotals(const QList<Invoice>& rows, const QString& currency)
{
    // Each amount is converted with the rates of its own row before it is added, so rows in
    // different currencies can be summed. An empty list gives a count of 0 and the requested
    // currency.
    InvoiceTotals totals;
    // Counts all the rows passed in, including those the loop leaves out of the sums.
    totals.count = rows.size();
    totals.currency = currency;
    for (const Invoice& row : rows) {
        // Revenue is what the company charged: an invoice of a supplier (or a note on one) is a
        // cost, a pro forma charges nothing yet and a cancelled document nothing at all, whichever
        // rows the list shows.
        if (row.paymentType == PaymentType::credit || row.isProforma || row.status == InvoiceStatus::cancelled)
            continue;
        const std::optional<Json> rates = invoiceRatesJson(row);
        // A credit note takes back what its invoice charged: its amounts count against the others.
        const double sign = documentKind(row) == FinanceDocumentTableType::creditNote ? -1.0 : 1.0;
        const auto convert = [&](double amount) { return sign * convertCurrency(row.currency, currency, amount, rates); };
        totals.net += convert(row.subtotal());
        totals.vat += convert(row.taxAmount());
        totals.gross += convert(invoiceGrossAmount(row));
    }
    return totals;
}

QColor invoiceStatusColour(InvoiceStatus status)
{
    switch (status) {
    // A colour given as one number is read as red, green and blue, and its alpha is ignored, so
    // these are opaque.
    case InvoiceStatus::draft: return QColor(0x9E9E9E);
    case InvoiceStatus::sent: return QColor(0x2196F3);
    case InvoiceStatus::received: return QColor(0x9C27B0);
    case InvoiceStatus::paid: return QColor(0x4CAF50);
    case InvoiceStatus::overdue: return QColor(0xF44336);
    case InvoiceStatus::cancelled: return QColor(0xFF9800);
    }
    return QColor(0x9E9E9E);
}

QColor dueAwareStatusColor(InvoiceStatus status, const std::optional<Instant>& dueDate, Instant now)
{
    // Paid, overdue and cancelled documents keep their plain status colour whatever the due date,
    // as does an open one without a date.
    const bool open = status == InvoiceStatus::draft || status == InvoiceStatus::sent || status == InvoiceStatus::received;
    if (!open || !dueDate)
        return invoiceStatusColour(status);
    // Counts calendar days in Sofia, not elapsed hours: now at 23:00 and due at 01:00 the next day
    // is 1. Zero and negative values, due today or past, turn red; 1 to 5 turn orange; from 6 on
    // the status colour returns.
    const qint64 days = sofiaCalendarDay(now).daysTo(sofiaCalendarDay(*dueDate));
    if (days < 1)
        return QColor(0xF44336);
    if (days <= 5)
        return QColor(0xFF9800);
    return invoiceStatusColour(status);
}

QColor invoiceCardStatusColour(InvoiceStatus status, Instant dueDate, Instant now)
{
    return dueAwareStatusColor(status, dueDate, now);
}

// A separate palette from invoiceStatusColour; the two share only the colour for received, so a
// change to one does not carry over to the other.
QColor invoiceFilterChipColour(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::draft: return QColor(0x94A3B8);
    case InvoiceStatus::sent: return QColor(0x475569);
    case InvoiceStatus::received: return QColor(0x9C27B0);
    case InvoiceStatus::paid: return QColor(0x2FA56A);
    case InvoiceStatus::overdue: return QColor(0xD04B4B);
    case InvoiceStatus::cancelled: return QColor(0x64748B);
    }
    return QColor(0x94A3B8);
}

std::optional<QString> invoiceDueLabel(InvoiceStatus status, Instant dueDate, Instant now, Language language)
{
    if (status == InvoiceStatus::paid)
        return std::nullopt;
    // Truncated toward zero: 23 hours either side of now is still "today".
    const std::int64_t days = (dueDate.microsSinceEpoch() - now.toUtc().microsSinceEpoch()) / kMicrosPerDay;
    if (days < 0)
        return u"("_s + QString::number(-days) + u"d "_s + pick(language, "Overdue", "Просрочени").toLower() + u')';
    if (days == 0)
        return u"("_s + pick(language, "Due today", "Дължимо днес") + u')';
    if (days <= 7)
        return u"("_s + pick(language, "Due in ", "Дължимо след ") + QString::number(days)
            + pick(language, "d", "д") + u')';
    return std::nullopt;
}

QString invoiceSortColumnLabel(const QString& columnId, Language language)
{
    if (columnId == u"updatedAt")
        return pick(language, "Modified", "Променено");
    if (columnId == u"issueDate")
        return pick(language, "Issue Date", "Дата на издаване");
    if (columnId == u"dueDate")
        return pick(language, "Due Date", "Краен срок");
    // Any id not matched above, not just that of the creation date, gets this label.
    return pick(language, "Created", "Създадена");
}


QString invoiceDateChipLabel(InvoiceDateChip chip, Language language)
{
    switch (chip) {
    case InvoiceDateChip::all: return pick(language, "All", "Всички");
    case InvoiceDateChip::today: return pick(language, "Today", "Днес");
    case InvoiceDateChip::currentWeek: return pick(language, "Current Week", "Текуща седмица");
    case InvoiceDateChip::currentMonth: return pick(language, "Current Month", "Текущ месец");
    case InvoiceDateChip::last30Days: return pick(language, "30 days", "30 дни");
    case InvoiceDateChip::custom: return pick(language, "Custom Range", "Персонализиран");
    }
    return {};
}

std::optional<DateTimeRange> invoiceDateChipRange(InvoiceDateChip chip, Instant now)
{
    // The ranges are built from wall time, so their bounds are Sofia clock readings and not UTC
    // instants.
    const Instant wallNow = utcToSofiaWallTime(now);
    const QDate today = dayOf(wallNow);
    switch (chip) {
    case InvoiceDateChip::today:
        // 86,399 seconds after midnight is 23:59:59, so this range covers the whole day, while the
        // week, month and 30-day ranges end at the present moment.
        return DateTimeRange{localMidnight(today), localMidnight(today).addSecs(86'399)};
    case InvoiceDateChip::currentWeek:
        return DateTimeRange{dateRangeForPreset(DateRangePreset::currentWeek, now).start, wallNow};
    case InvoiceDateChip::currentMonth:
        return DateTimeRange{dateRangeForPreset(DateRangePreset::currentMonth, now).start, wallNow};
    case InvoiceDateChip::last30Days:
        // Wall times carry no zone, so 30 × 24 h back keeps the time of day across a clock change.
        return DateTimeRange{wallNow.addMicros(-30 * kMicrosPerDay), wallNow};
    // Neither chip yields a range by itself: one sets no limit, and the bounds of the other cannot
    // be derived from the chip.
    case InvoiceDateChip::all:
    case InvoiceDateChip::custom:
        break;
    }
    return std::nullopt;
}

// Recognises a chip by the days its range starts and ends on, ignoring the time of day, so a range
// made earlier today still matches.
InvoiceDateChip selectedInvoiceDateChip(const std::optional<DateTimeRange>& range, Instant now)
{
    if (!range)
        return InvoiceDateChip::all;
    const QDate today = sofiaCalendarDay(now);
    // A UTC bound is moved to Sofia wall time first, while a bound that is already wall time is
    // used as it stands; shifting it again could land on another day.
    const QDate start = range->start.isUtc() ? wallDay(range->start) : dayOf(range->start);
    const QDate end = range->end.isUtc() ? wallDay(range->end) : dayOf(range->end);
    // The ranges made by invoiceDateChipRange end on the current day, so a range with any other
    // end was picked by hand or has gone stale.
    if (end != today)
        return InvoiceDateChip::custom;
    // The order of the tests settles ties. On a Monday the week also starts today and "today"
    // wins; when the 1st is a Monday, the week wins over the month on the following days.
    if (start == today)
        return InvoiceDateChip::today;
    // Qt numbers Monday as 1. On a Wednesday, day 3, this adds 1 - 3 = -2 days and lands on
    // Monday.
    if (start == today.addDays(1 - today.dayOfWeek()))
        return InvoiceDateChip::currentWeek;
    if (start == QDate(today.year(), today.month(), 1))
        return InvoiceDateChip::currentMonth;
    if (start == today.addDays(-30))
        return InvoiceDateChip::last30Days;
    return InvoiceDateChip::custom;
}

QList<Invoice> applyCompactListFilters(const QList<Invoice>& rows, const CompactListFilters& filters)
{
    QList<Invoice> kept;
    std::optional<QDate> from;
    std::optional<QDate> to;
    // `from` and `to` are set together, which is why the loop below tests only `from` before
    // reading both.
    if (filters.dateRange) {
        const auto day = [](Instant i) { return i.isUtc() ? dayOf(utcToSofiaWallTime(i)) : dayOf(i); };
        from = day(filters.dateRange->start);
        to = day(filters.dateRange->end);
    }
    for (const Invoice& row : rows) {
        if (filters.status && row.status != *filters.status)
            continue;
        if (from) {
            const QDate issued = sofiaCalendarDay(row.issueDate);
            // Both end days are included, and the time of issue does not matter because only Sofia
            // days are compared.
            if (issued < *from || issued > *to)
                continue;
        }
        kept.append(row);
    }
    const bool byIssueDate = filters.sortField == InvoiceMobileSortField::issueDate;
    // Newest first; the stable sort leaves rows with equal times in the order they came in.
    std::stable_sort(kept.begin(), kept.end(), [byIssueDate](const Invoice& a, const Invoice& b) {
        if (byIssueDate)
            return a.issueDate.microsSinceEpoch() > b.issueDate.microsSinceEpoch();
        // A row without a creation time gets the smallest possible value and so sorts to the end.
        const std::int64_t ta = a.createdAt ? a.createdAt->microsSinceEpoch() : INT64_MIN;
        const std::int64_t tb = b.createdAt ? b.createdAt->microsSinceEpoch() : INT64_MIN;
        return ta > tb;
    });
    return kept;
}

} // namespace quorvane

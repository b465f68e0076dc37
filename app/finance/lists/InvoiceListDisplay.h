#pragma once

// What the invoicing lists show beside the rows themselves: the totals in the display currency,
// the status colours that follow the due date, the due label of a card, the label of the sort
// button, and the date chips and filters of the compact list.

#include "core/models/DateTimeRange.h"
#include "core/runtime/Json.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The reporting currency once known, else the one the finance overview hands down, else "EUR".
QString invoiceDisplayCurrency(const std::optional<QString>& reportingCurrency,
    const std::optional<QString>& currentFinanceCurrency);

// The row's rates as the JSON object conversions and notes read; none without rates.
std::optional<Json> invoiceRatesJson(const Invoice& row);
// `amount` of the row in `currency`, through the row's own rates, else the fixed euro table.
double convertRowAmount(const Invoice& row, double amount, const QString& currency);
// The gross amount the lists show: the total override, else the computed total.
double invoiceGrossAmount(const Invoice& row);

// The totals bar's sums over rows in `currency`: net, VAT and gross of the outgoing documents
// among them that are neither pro forma nor cancelled (the revenue), a credit note's counted
// against the invoices and debit notes; `count` is every row's.
struct InvoiceTotals {
    qsizetype count = 0;
    double net = 0;
    double vat = 0;
    double gross = 0;
    QString currency;
};
InvoiceTotals invoiceTotals(const QList<Invoice>& rows, const QString& currency);

// The fixed colour of each status (not the theme's).
QColor invoiceStatusColour(InvoiceStatus status);
// Paid, overdue and cancelled by their status; an open document due today or earlier red, within
// 5 days orange, else by its status; without a due date by its status. Days are Sofia calendar
// days between `now` and the due date.
QColor dueAwareStatusColor(InvoiceStatus status, const std::optional<Instant>& dueDate, Instant now);
QColor invoiceCardStatusColour(InvoiceStatus status, Instant dueDate, Instant now);
// The compact filter chips' softer palette.
QColor invoiceFilterChipColour(InvoiceStatus status);

// "(Due today)", "(Due in 3d)", "(2d overdue)" counted in whole 24-hour days from `now`; none for a
// paid row or a due date more than 7 days ahead.
std::optional<QString> invoiceDueLabel(InvoiceStatus status, Instant dueDate, Instant now, Language language);

// The wide layout's Sort button: "Created", "Modified", "Issue Date", "Due Date"; any other column
// reads "Created".
QString invoiceSortColumnLabel(const QString& columnId, Language language);

// The date chips of the compact filter sheet.
enum class InvoiceDateChip { all, today, currentWeek, currentMonth, last30Days, custom };
QString invoiceDateChipLabel(InvoiceDateChip chip, Language language);
// The range a chip sets, in Sofia wall time (none for all and custom).
std::optional<DateTimeRange> invoiceDateChipRange(InvoiceDateChip chip, Instant now);
// Which chip a range shows selected, by its calendar days against today.
InvoiceDateChip selectedInvoiceDateChip(const std::optional<DateTimeRange>& range, Instant now);

struct CompactListFilters {
    std::optional<InvoiceStatus> status;
    std::optional<DateTimeRange> dateRange;
    InvoiceMobileSortField sortField = InvoiceMobileSortField::createdAt;
    bool active() const { return status || dateRange || sortField != InvoiceMobileSortField::createdAt; }
};
// The rows whose status and issue day pass, newest first by the sort field.
QList<Invoice> applyCompactListFilters(const QList<Invoice>& rows, const CompactListFilters& filters);

} // namespace quorvane

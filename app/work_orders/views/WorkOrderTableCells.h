#pragma once

// What the work-order table shows in its cells and offers in a row's menu, worked out from a row
// and the selection without any widget: the columns with their headings, widths and alignment,
// the amount texts of the price cells, the stop count a row shows, the selection the bulk actions
// act on and the row's menu entries with their codes.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/api/TripTableRow.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

struct WorkOrderTableColumnSpec {
    QString key;
    TextPair heading;
    int width = 100;
    bool alignRight = false;
};

// The thirteen columns in display order. The "customer" column is headed "Carrier" and the table
// heads its price column "Supplier price".
const QList<WorkOrderTableColumnSpec>& workOrderTableColumnSpecs();
inline constexpr const char* kWorkOrderTableId = "work_orders_table";
// Only the two date columns sort, and they filter by date ranges.
bool isWorkOrderDateColumn(const QString& key);

struct WorkOrderPriceCell {
    QString amount;
    // Forwarded orders only: "Profit: <amount>" and whether it is a loss.
    std::optional<QString> profitLine;
    bool loss = false;
};
WorkOrderPriceCell workOrderPriceCell(const TripTableRow& row, Language language);
QString workOrderCarrierPriceText(const TripTableRow& row);

struct WorkOrderStopProgress {
    int completed = 0;
    int total = 0;
    double fraction() const { return total > 0 ? double(completed) / double(total) : 0.0; }
    QString text() const { return QString::number(completed) + u'/' + QString::number(total); }
};

// What the bulk actions and the row menu act on: every id matching the query once "select all"
// ran for a query, else the ticked rows.
struct EffectiveWorkOrderSelection {
    QSet<QString> ids;
    qint64 count = 0;
};

enum class WorkOrderRowActionLook { invoice, pdf, email, complete };
struct WorkOrderRowActionEntry {
    QString code;
    QString label;
    WorkOrderRowActionLook look = WorkOrderRowActionLook::invoice;
};
// The row's own entries of its menu, above View, Edit and Delete.
QList<WorkOrderRowActionEntry> workOrderRowActionEntries(const TripTableRow& row, const EffectiveWorkOrderSelection& selection,
    Language language);

// What the work-order table's row entries ask for: "generate_selected_invoice" invoices the
// owner's selected work orders (not the row); "generate_invoice", "open_pdf", "email" and
// "mark_complete" act on the row's work order. Another code asks for nothing.
enum class WorkOrderRowAction { invoiceSelected, invoice, openPdf, email, markComplete };
std::optional<WorkOrderRowAction> workOrderRowActionOf(const QString& code);

} // namespace quorvane

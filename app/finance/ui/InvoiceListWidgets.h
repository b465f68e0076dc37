#pragma once

// Small widgets of the invoicing lists: the totals bar above the table, the status chip of a card,
// the table/grid switch, the card of the compact list with its due label, and the row of active
// filter chips. None loads data: each shows what it is given and hands actions back.

#ifndef Q_MOC_RUN
#include "finance/lists/FinanceDocumentActions.h"
#include "finance/lists/InvoiceListDisplay.h"
#endif

#include <QFrame>
#include <QWidget>

namespace quorvane {

class FlowLayout;

// "Invoices" and the count (or "N selected"), then the net, VAT and gross sums in the display
// currency.
class InvoiceTotalsBar : public QFrame {
    Q_OBJECT
public:
    explicit InvoiceTotalsBar(QWidget* parent = nullptr);
    void setTotals(const InvoiceTotals& totals, bool selection);

private:
    FlowLayout* m_row;
};

// The status label, white and bold on the due-aware colour (cancelled: black at 54 %).
class InvoiceStatusChip : public QFrame {
    Q_OBJECT
public:
    InvoiceStatusChip(InvoiceStatus status, const QColor& colour, QWidget* parent = nullptr);
};

} // namespace quorvane

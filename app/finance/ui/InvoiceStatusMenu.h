#pragma once

// The status menu of the invoice table's status cell: the six statuses as chips, opened below the
// cell and kept inside the window; only a different status is handed on.

#include "domain/catalogue/FinanceEnums.h"

#include <QPoint>
#include <QPointer>

#include <functional>

class QMenu;
class QWidget;

namespace quorvane {

inline constexpr int kInvoiceStatusMenuWidth = 180;

// Where the menu's top-left corner goes for a cell whose bottom-left corner is at `cellBottomLeft`
// (window coordinates): left-aligned with the cell while it ends 20 px inside the window, else
// ending at the cell's left edge.
QPoint invoiceStatusMenuPosition(QPoint cellBottomLeft, int windowWidth);

// The dot, label and arrow size of the status cell at a zoom factor.
struct InvoiceStatusCellMetrics {
    int dot = 12;
    int arrow = 16;
    int labelPixelSize = 14;
};
InvoiceStatusCellMetrics invoiceStatusCellMetrics(double zoom);

// Opens the menu for a row whose status is `current`; `chosen` runs once the menu closed with
// another status. The menu deletes itself when it closes.
QPointer<QMenu> showInvoiceStatusMenu(QWidget* anchor, QPoint cellBottomLeft, InvoiceStatus current,
    std::function<void(InvoiceStatus)> chosen);

} // namespace quorvane

#pragma once

// Small widgets of the invoicing lists: the totals bar above the table, the status chip of a card,
// the table/grid switch, the card of the compact list with its due label, and the row of active
// filter chips. None loads data: each shows what it is given and hands actions back.

#ifndef Q_MOC_RUN
#include "finance/lists/FinanceDocumentActions.h"
#include "finance/lists/InvoiceListDisplay.h"
#endif

#include <QElapsedTimer>
#include <QFrame>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QToolButton;

namespace quorvane {

class FlowLayout;

class InvoiceViewModeController;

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

// "Table View" / "Grid View": exactly one is checked; a choice goes to the controller.
class InvoiceViewToggle : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceViewToggle(InvoiceViewModeController& controller, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void reword();
    InvoiceViewModeController& m_controller;
    QToolButton* m_table;
    QToolButton* m_grid;
};

// A card of the compact list: kind and number, client, amount with the due label, status chip.
class InvoiceListCard : public QFrame {
    Q_OBJECT
public:
    InvoiceListCard(const Invoice& row, std::optional<Instant> dueDate, bool showDueLabel, Instant now,
        std::function<void()> onOpen, QWidget* parent = nullptr);
    // A press held for half a second (or a context menu) opens the row's actions instead.
    void setOnShowActions(std::function<void()> onShowActions) { m_onShowActions = std::move(onShowActions); }
    // A tap on the status chip runs this with the chip's bottom-left corner in window coordinates
    // (the status menu opens there) instead of opening the row; none: the chip opens the row too.
    void setOnStatusTapped(std::function<void(QPoint)> onStatusTapped) { m_onStatusTapped = std::move(onStatusTapped); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void()> m_onOpen;
    std::function<void()> m_onShowActions;
    std::function<void(QPoint)> m_onStatusTapped;
    QWidget* m_statusChip = nullptr;
    QElapsedTimer m_pressed; // running while the left button is down
};

// The compact list's sheet of a row: a header card (client, amount, status) and one tile per
// entry; a tile ends the sheet with its key.
class InvoiceActionsSheet : public QWidget {
    Q_OBJECT
public:
    InvoiceActionsSheet(const Invoice& row, const QColor& statusColour, const QList<RowMenuEntry>& entries,
        QWidget* parent = nullptr);
};

// The status, date range and sort chips of the compact list; two at most, then "+N more".
class InvoiceFilterChips : public QWidget {
    Q_OBJECT
public:
    InvoiceFilterChips(const CompactListFilters& filters, QWidget* parent = nullptr);

signals:
    // A chip's close button: the filter it shows is to go, or ("+N more") the filter sheet to open.
    void statusCleared();
    void dateRangeCleared();
    void sortCleared();
    void moreRequested();
};

} // namespace quorvane

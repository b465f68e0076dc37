#pragma once

// The invoice list's controls: the switch between table and cards, and the filter chips.

#ifndef Q_MOC_RUN
#include "finance/lists/FinanceDocumentActions.h"
#include "finance/lists/InvoiceListDisplay.h"
#endif

#include <QWidget>

class QToolButton;

namespace quorvane {

class InvoiceViewModeController;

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
    void recolour();
    InvoiceViewModeController& m_controller;
    QToolButton* m_table;
    QToolButton* m_grid;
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

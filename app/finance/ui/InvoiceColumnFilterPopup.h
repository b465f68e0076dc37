#pragma once

// The column popup of the invoice table: the shared sort-and-filter menu over the values of one
// column, placed just below its header cell, 280 wide (as wide as the menu, which widens where a
// language's longer links need it). One popup at a time per table.

#ifndef Q_MOC_RUN
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/editor/InvoiceLabels.h"
#endif

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QHeaderView;
class QWidget;

namespace quorvane {

class Clock;
class InvoiceTableSettings;
struct Invoice;

// What the invoice table keeps between openings: the column whose popup is open and whether the
// full set has been asked for on behalf of a popup.
struct InvoiceColumnFilterState {
    QString column;
    QPointer<QWidget> popup;
    bool preloadStarted = false;
};

struct InvoiceColumnFilterInputs {
    QHeaderView* header = nullptr;
    int section = -1;
    QString columnId;
    QList<InvoiceTableColumn> columns;
    QList<Invoice> rows;
    InvoiceTableSettings* settings = nullptr;
    Language language = Language::english;
    const Clock* clock = nullptr; // the date range's calendar (none: a date column only sorts)
    // Reads the column's values over every document; none: the values of `rows`.
    std::function<QCoro::Task<FinanceColumnValues>()> loadValues;
};

// Does nothing while another popup of the table is open or when the header cell is not laid out;
// the open mark is dropped when the popup goes away.
QWidget* openInvoiceColumnFilter(InvoiceColumnFilterState& state, const InvoiceColumnFilterInputs& inputs);

// Asks for every invoice once per screen, so the popup can list all values of a column, while the
// table has not got them all. `preload` returns false when the load could not start; the next
// opening then tries again.
void preloadAllInvoicesForFilter(InvoiceColumnFilterState& state, bool allLoaded, const std::function<bool()>& preload);

// Date columns filter by a from/to range, not by values; the full set is not needed for them.
bool isInvoiceDateColumn(const QString& columnId);

} // namespace quorvane

#pragma once

// The work-order table: the shared table with the thirteen work-order columns, their drawn cells
// (number with the invoice mark and the "Shipper" tag, status, parties, route, dates, stop
// progress, prices with the profit of forwarded orders), the row menu with its action codes and
// sorting by the two date columns. It shows what it is given and reports what the user asks.

#ifndef Q_MOC_RUN
#include "core/runtime/PreferenceStore.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/api/WorkOrderListQuery.h"
#include "work_orders/views/WorkOrderTableCells.h"
#endif

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GenericTable;

class WorkOrderDataTable : public QWidget {
    Q_OBJECT
public:
    // `account` gives the stop progress a detail publishes; `preferences` keep widths and hidden
    // columns under the table id.
    WorkOrderDataTable(ProviderContainer* account, PreferenceStoreFactory preferences, QWidget* parent = nullptr);
    ~WorkOrderDataTable() override;

    // What the filter menus await before they open: the owner reads every column's values.
    void setFilterValuesSource(std::function<QCoro::Task<void>()> source);

    void setRows(QList<TripTableRow> rows, qint64 total);
    void setTickedIds(const QSet<QString>& ids);
    void setHighlightedId(const std::optional<QString>& id);
    void setEffectiveSelection(EffectiveWorkOrderSelection selection);
    // The query's column filters and sort, shown as the table's own.
    void setQueryFilters(const WorkOrderTableFilters& filters);
    // Column id to its value texts; a column without an entry offers the loaded rows' texts.
    void setFilterValues(const QHash<QString, QStringList>& values);
    void setHasMore(bool hasMore);
    void setReloading(bool reloading);
    // Work-order id to the number of the customer invoice holding it.
    void setInvoiceNumbers(QHash<QString, QString> numbers);

    GenericTable* table() const { return m_table; }
    const QList<WorkOrderRowActionEntry> rowActions(const QString& id) const;
    // The row by id, none when it is not loaded.
    const TripTableRow* rowOf(const QString& id) const;
    const QHash<QString, QString>& invoiceNumbers() const { return m_invoiceNumbers; }
    ProviderContainer* account() const { return m_account; }

Q_SIGNALS:
    void rowOpened(const QString& id);
    void rowEditRequested(const QString& id);
    void rowDeleteRequested(const QString& id);
    void invoiceOneRequested(const QString& id);
    // The row menu's invoice of the whole effective selection.
    void invoiceSelectedRequested(const QSet<QString>& ids);
    void openPdfRequested(const QString& id);
    void emailRequested(const QString& id);
    void markCompletedRequested(const QString& id);
    void tickedChanged(const QSet<QString>& ids);
    // The header's box and Ctrl+A on the table: `select` when no shown row is ticked.
    void headerCheckBoxToggled(const QSet<QString>& visibleIds, bool select);
    void queryChanged(const WorkOrderTableFilters& filters);
    void loadMoreRequested();

private:
    void runAction(const QString& code, const QString& id);

    ProviderContainer* m_account;
    std::function<QCoro::Task<void>()> m_filterValuesSource;
    GenericTable* m_table = nullptr;
    std::shared_ptr<const QList<TripTableRow>> m_rows;
    QHash<QString, int> m_indexById;
    QHash<QString, QString> m_invoiceNumbers;
    EffectiveWorkOrderSelection m_selection;
    bool m_applyingQuery = false;
};

} // namespace quorvane

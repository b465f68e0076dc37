#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "work_orders/api/WorkOrderListQuery.h"
#include "work_orders/lists/ui/WorkOrderPdfActions.h"
#endif

#include <QList>
#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

struct Trip;

// What the list does beyond reading its pages: by default the repository's matching ids, the
// documents folder, the PDF actions' own reads, the bulk attachment (with a file chooser), the
// filter sheet and the spreadsheet export. A test replaces one of them in a subclass.
class WorkOrderListServices {
public:
    explicit WorkOrderListServices(const PageContext& context) : m_context(context) {}
    virtual ~WorkOrderListServices() = default;

    // The ids of every work order matching a query.
    virtual QCoro::Task<QList<QString>> readMatchingIds(WorkOrderListQuery query);
    // Where the spreadsheets go.
    virtual QString documentsFolder();
    // How the PDF actions read the work order and open a stored PDF; empty seams: the account's.
    virtual WorkOrderPdfActions::Seams pdfSeams();
    // Attaching documents to the work orders, with its own dialogs and report; not offered
    // without a file chooser, and then the bars' "Attach Documents" stays disabled.
    virtual bool offersAttachDocuments() const;
    virtual QCoro::Task<void> attachDocuments(QWidget* context, QList<Trip> trips);
    // Chip bodies and the Filters button open the filter sheet over `from`.
    virtual void openFilterSheet(QWidget* from);
    // The spreadsheet export; `query` none: what the search filters select, else all matching
    // the whole query.
    virtual QCoro::Task<void> exportWorkOrders(QWidget* context, std::optional<WorkOrderListQuery> query);

protected:
    const PageContext& context() const { return m_context; }

private:
    PageContext m_context;
};

} // namespace quorvane

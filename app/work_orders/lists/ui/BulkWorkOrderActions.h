#pragma once

// What the selection bars of the work-order list start on the selected work orders: the shared
// confirmation, the frame that runs the per-item work behind a progress dialog and reports a
// summary, the blocking progress dialog, and the actions built on them (status change, PDF and
// spreadsheet export). Made afresh by each bar; it keeps nothing between actions, and every step
// after an await stops silently when the screen it was made for is gone.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/bulk/BulkWorkOrderService.h"
#include "work_orders/bulk/WorkOrderExport.h"
#include "work_orders/api/WorkOrderListQuery.h"
#endif

#include "core/shell/AttachmentChooser.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QDialog;

namespace quorvane {

class ProviderContainer;
class SystemOpener;

// Where exported files go and how they are opened; empty folders are the documents and the
// temporary folder, no opener opens nothing.
struct BulkActionFiles {
    SystemOpener* opener = nullptr;
    // The system's file chooser of the attach action; none: nothing can be attached.
    AttachmentChooser chooser;
    std::function<QString()> documentsFolder;
    std::function<QString()> tempFolder;
};

class BulkWorkOrderActions {
public:
    using Files = BulkActionFiles;

    BulkWorkOrderActions(QWidget* context, ProviderContainer& account, BulkActionFiles files = {});

    // True only on the confirm button; Cancel gives false, closing otherwise none.
    QCoro::Task<std::optional<bool>> confirmAction(QString confirmLabel, QString message, QString title, bool danger = false);

    using Operation = std::function<QCoro::Task<BulkOperationResult>()>;
    // Runs `operation` behind a progress dialog that cannot be dismissed, then (while the dialog
    // and the screen last) `onCompleted`, clears both selections, reloads the lists and opens the
    // summary. An operation that throws leaves the dialog open with "Operation failed". Ends when
    // the summary has opened (or the run stopped).
    QCoro::Task<> runWithProgressAndWait(QString progressMessage, Operation operation, QString actionName,
                                         std::function<void(const BulkOperationResult&)> onCompleted = {});
    QDialog* showResultDialog(const BulkOperationResult& result, const QString& actionName);
    QDialog* showProgressDialog(const QString& message);

    // Asks ("Delete Trips"), then deletes each work order in turn; the deleted ones leave the list.
    QCoro::Task<> deleteTrips(QList<Trip> trips);
    // After a bulk deletion: each deleted work order leaves the loaded page (its total lowered),
    // the company's list, the table's selection and expanded rows and every provider that may
    // still show it, and the views that show work orders load again. Nothing when none was deleted.
    static void removeDeletedWorkOrders(ProviderContainer& account, const BulkOperationResult& result);
    // Asks, then sets `newStatus` on each work order (completion completes every stop).
    QCoro::Task<> confirmBulkWorkOrderStatusUpdate(QList<Trip> trips, QString newStatus);
    // Each work order's PDF made, stored, fetched back, written to the temporary folder and opened.
    QCoro::Task<> exportPdfs(QList<Trip> trips);
    // The work orders to one spreadsheet in the documents folder, opened; the selection cleared.
    QCoro::Task<> exportExcel(QList<Trip> trips);
    // The documents chosen once attached to each work order in turn (a batch of its own each),
    // the work order shown again in the loaded lists, the selection cleared and the outcome
    // reported; nothing when no file was chosen or the payment-term question was cancelled.
    QCoro::Task<> attachDocuments(QList<Trip> trips);

private:
    void showMessage(const QString& text, bool success);
    WorkbookDestination destination() const;

    QPointer<QWidget> m_context;
    ProviderContainer* m_account;
    Files m_files;
};

// The list's "Export Excel": without a query the company's work orders as the list's search
// filters them, with one every work order matching it; "No matching results" when there are none.
QCoro::Task<> exportWorkOrdersFromList(QWidget* context, ProviderContainer& account,
                                       std::optional<WorkOrderListQuery> query = std::nullopt,
                                       BulkActionFiles files = {});

} // namespace quorvane

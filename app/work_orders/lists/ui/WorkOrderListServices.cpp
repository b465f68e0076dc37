/*
 * Carries out the list's side tasks by passing the page context's account, file opener and file
 * chooser to the repository, the bulk actions, the filter sheet and the export. The panel calls
 * these methods through virtual functions, and the longer ones are coroutines that end when the
 * work they started ends.
 */
#include "work_orders/lists/ui/WorkOrderListServices.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/lists/ui/BulkWorkOrderActions.h"
#include "work_orders/lists/ui/WorkOrderFilterSheet.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace quorvane {

QCoro::Task<QList<QString>> WorkOrderListServices::readMatchingIds(WorkOrderListQuery query)
{
    QCoro::Task<QList<QString>> reading = m_context.account->read(tripsRepositoryProvider).fetchMatchingTripIds(std::move(query));
    co_return co_await std::move(reading);
}

QString WorkOrderListServices::documentsFolder()
{
    return standardDocumentsFolder();
}

WorkOrderPdfActions::Seams WorkOrderListServices::pdfSeams()
{
    // Empty seams are filled in by the constructor of WorkOrderPdfActions.
    return {};
}

bool WorkOrderListServices::offersAttachDocuments() const
{
    return bool(m_context.chooser);
}

QCoro::Task<void> WorkOrderListServices::attachDocuments(QWidget* context, QList<Trip> trips)
{
    BulkActionFiles files;
    files.opener = m_context.opener;
    files.chooser = m_context.chooser;
    // Lives in this coroutine's frame, so it stays until the attaching awaited below has ended.
    BulkWorkOrderActions actions(context, *m_context.account, files);
    QCoro::Task<> attaching = actions.attachDocuments(std::move(trips));
    co_await attaching;
}

void WorkOrderListServices::openFilterSheet(QWidget* from)
{
    ProviderContainer* account = m_context.account;
    // The task captures the account pointer and a weak pointer to the widget, not this object. The
    // widget may be gone before the sheet opens.
    startOwnedTask(from, u"workOrderFilterSheet"_s, [from = QPointer<QWidget>(from), account]() -> QCoro::Task<void> {
        if (!from)
            co_return;
        QCoro::Task<bool> sheet = openWorkOrderFilterSheet(from, *account);
        co_await std::move(sheet);
    });
}

QCoro::Task<void> WorkOrderListServices::exportWorkOrders(QWidget* context, std::optional<WorkOrderListQuery> query)
{
    BulkActionFiles files;
    files.opener = m_context.opener;
    files.chooser = m_context.chooser;
    // Goes through the virtual method, so a subclass's folder is used. It captures this object,
    // which must outlive the export.
    files.documentsFolder = [this] { return documentsFolder(); };
    QCoro::Task<> exporting = exportWorkOrdersFromList(context, *m_context.account, std::move(query), files);
    co_await exporting;
}

} // namespace quorvane

/*
 * Turns the outcome of a bulk attachment into what the user sees: a four-second success message
 * when the error list is empty, otherwise a BulkOperationResult shown by the result dialog of
 * BulkWorkOrderActions.
 */
#include "work_orders/lists/ui/BulkAttachReport.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "work_orders/lists/ui/BulkWorkOrderActions.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair attachedPrefix{"Attached files to ", "Файловете са прикачени към "};
constexpr TextPair bulkAttach{"Bulk Attach Documents", "Групово прикачване на документи"};
} // namespace

QDialog* reportBulkAttachResult(QWidget* context, ProviderContainer& account, const QStringList& errors, int successCount,
                                int totalCount)
{
    if (!context)
        return nullptr;
    const AppStrings& strings = AppStrings::of(context);
    // The error list decides, not the counts, so a caller has to add a line for each failure it
    // wants shown.
    if (errors.isEmpty()) {
        if (MessageHost* host = MessageHost::of(context))
            host->showMessage(strings(attachedPrefix) + QString::number(successCount) + u' ' + strings(workOrderSharedTexts::selectedWorkOrders),
                              MessageHost::Tone::success, std::chrono::seconds(4));
        return nullptr;
    }
    BulkOperationResult result;
    result.total = totalCount;
    result.succeeded = successCount;
    // Derived rather than passed in: a total of 5 with 3 successes gives 2 failed.
    result.failed = totalCount - successCount;
    result.errors = errors;
    // A temporary is enough, because the dialog belongs to the window and deletes itself on close.
    return BulkWorkOrderActions(context, account).showResultDialog(result, strings(bulkAttach));
}

} // namespace quorvane

/*
 * Passes the target's name and the label hint to the documents area's attach dialog and turns its
 * answer into PickedInvoiceAttachments, or none. Without a dialog provider or a context widget it
 * returns none before anything is shown.
 */
#include "finance/ui/InvoiceAttachmentPick.h"

#include "core/runtime/ProviderContainer.h"
#include "documents/api/AttachFilesDialog.h"

namespace quorvane {

QCoro::Task<std::optional<PickedInvoiceAttachments>> pickInvoiceAttachments(ProviderContainer& account, QWidget* context,
    AttachmentChooser chooser, QString labelHint, QString subject)
{
    const std::shared_ptr<AttachFilesDialogs> dialogs = account.read(attachFilesDialogsPoint);
    if (!dialogs || !context)
        co_return std::nullopt;
    AttachFilesOptions options;
    options.targetName = std::move(subject);
    options.labelHint = std::move(labelHint);
    QCoro::Task<std::optional<AttachFilesResult>> picking =
        dialogs->showAttachFilesDialog(context, std::move(chooser), std::move(options));
    const std::optional<AttachFilesResult> result = co_await picking;
    // An empty answer becomes none, the same outcome as having no dialog to show.
    if (!result)
        co_return std::nullopt;
    co_return PickedInvoiceAttachments{result->files, result->label};
}

} // namespace quorvane

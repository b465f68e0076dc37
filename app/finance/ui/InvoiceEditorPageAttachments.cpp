/*
 * Puts together the attachments section of the invoice form from two sources: files added to the
 * saved invoice itself and files belonging to each selected trip. Data flows one way, from
 * attachmentFiles() through invoiceAttachmentEntries() into the section, while user actions come
 * back as callbacks. Adding and deleting both go through run() and then ask for rebuildForm(),
 * which is how the list catches up with the change.
 */
#include "finance/ui/InvoiceEditorPage.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "finance/editor/InvoiceAttachmentEntries.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/ui/InvoiceAttachmentsSection.h"

#include <QHash>
#include <QTimer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// The attachments: the invoice's own files and those of its linked work orders.
QWidget* InvoiceEditorPage::buildAttachments(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const std::optional<Invoice>& saved = m_controller->savedInvoice();
    QList<InvoiceCustomAttachment> added;
    // saved->id is read only behind this test; for an unsaved invoice the list stays empty.
    if (m_controller->isSaved())
        added = attachmentFiles().addedAttachments(*saved->id);
    QHash<QString, QList<TripCustomAttachment>> workOrderFiles;
    InvoiceAttachmentNotes notes;
    for (const Trip& trip : m_fields->selectedTrips) {
        WorkOrderAttachmentsRead read = attachmentFiles().workOrderAttachments(trip.id);
        // One trip still loading marks the whole section as loading, while failures are gathered
        // one per trip.
        notes.loading = notes.loading || read.loading;
        if (read.error)
            notes.failures.append(workOrderAttachmentsFailure(trip.tripNumber, *read.error, strings.language()));
        // Inserted even after a failed read, so each selected trip has an entry. The files are
        // moved out, so read.files is spent after this.
        workOrderFiles.insert(trip.id, std::move(read.files));
    }
    InvoiceAttachmentsActions actions;
    actions.open = [this](const InvoiceAttachmentEntry& entry) {
        attachmentFiles().openAttachment(entry.fileUrl, entry.storageBucket, entry.storagePath);
    };
    actions.confirmDelete = [this](QWidget* context, QString title) {
        return attachmentFiles().confirmDeleteAttachment(context, std::move(title));
    };
    actions.remove = [this](const QString& id) {
        run("invoiceDeleteAttachment", [this, id]() -> QCoro::Task<void> {
            QCoro::Task<void> deleting = attachmentFiles().deleteAttachment(*m_controller, id);
            co_await deleting;
            // Runs from the event loop, after this coroutine step has returned, and is dropped if
            // the page is destroyed first.
            QTimer::singleShot(0, this, [this] { rebuildForm(); });
        });
    };
    // An unsaved invoice gets no attachFiles action.
    if (m_controller->isSaved()) {
        actions.attachFiles = [this] {
            run("invoiceAddAttachments", [this]() -> QCoro::Task<void> {
                QCoro::Task<void> adding = attachmentFiles().addAttachments(*m_controller, this);
                co_await adding;
                QTimer::singleShot(0, this, [this] { rebuildForm(); });
            });
        };
    }
    return buildInvoiceAttachmentsSection(
        invoiceAttachmentEntries(saved, m_fields->selectedTrips, added, strings.language(), workOrderFiles), std::move(actions),
        parent, notes);
}

} // namespace quorvane

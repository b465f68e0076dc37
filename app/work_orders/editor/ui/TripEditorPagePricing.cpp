// The pricing step: the prices, the payment terms, the comments and the work order's documents
// (attached and deleted through the documents area's storage).
#include "work_orders/editor/ui/TripEditorPage.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/editor/TripAttachmentUploader.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/ui/PaymentTermsBlock.h"
#include "work_orders/editor/ui/TripEditorPageParts.h"
#include "work_orders/editor/ui/TripPricingSection.h"
#include "work_orders/editor/ui/WorkOrderDocumentsSection.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/pdf/WorkOrderDocumentHooks.h"
#include "work_orders/ui/CommentViews.h"
#include "work_orders/ui/EditorFrameBlocks.h"
#include "work_orders/ui/WorkOrderAttachActions.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvane {

// Builds a new widget tree on each call and returns its root, owned by the parent. The callbacks
// handed to the sections hold the bare page pointer, so the tree must not outlive the page.
QWidget* TripEditorPage::pricingBody(QWidget* parent, bool inlineCurrency)
{
    auto* body = new QWidget(parent);
    body->setObjectName(u"work-order-pricing-step"_qs);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new TripPricingSection(m_account, m_draft, [this] { scheduleRefresh(true); }, body, inlineCurrency));

    layout->addWidget(new PaymentTermsBlock(m_account, body));

    // The documents panel.
    WorkOrderDocumentsActions documentActions;
    // The panel gets its actions as callbacks: attaching and deleting run through the page's own
    // tasks, while opening goes straight to the system's handler for the URL.
    documentActions.attachFiles = [this] { attachDocuments(); };
    documentActions.deleteAttachment = [this](const QString& id) { deleteDocument(id); };
    documentActions.open = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    documentActions.opener = m_context.opener;
    // The lists are read only when they are there: the panel makes none of them.
    QList<Trip> listPage;
    if (m_account.exists(tripListProvider))
        listPage = m_account.read(tripListProvider).state().items;
    // The editor's own id wins over the one the page was opened with; the latter counts only while
    // the editor has none.
    const std::optional<QString> id = m_editor->tripId ? m_editor->tripId : m_params.tripId;
    // The kept trip is passed on only when the page has a work order id. The panel is created here
    // but takes its place in the split layout at the end.
    auto* documents = new WorkOrderDocumentsSection(m_account,
        documentsPanelTrip(hasWorkOrderId() ? m_editor->keptTrip : std::nullopt, id, listPage, {}),
        std::move(documentActions), body);

    // Below the prices, past a divider: the comments (with their templates) and the documents, side
    // by side from 700 px.
    auto* divider = new QWidget(body);
    divider->setObjectName(u"work-order-pricing-divider"_qs);
    // Lets this bare widget paint the background its style sheet sets; without it the line may
    // stay invisible.
    divider->setAttribute(Qt::WA_StyledBackground, true);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1;"_qs.arg(cssColor(subtleBorderColor(body))));
    // Adds to the layout's spacing of 12, so the divider has 12 + 4 = 16 px above it, and the same
    // below.
    layout->addSpacing(4);
    layout->addWidget(divider);
    layout->addSpacing(4);
    layout->addWidget(new EditorSplitLayout(new WorkOrderCommentsSection(m_account, body), documents, 24, body));
    return body;
}

// Wraps the page in a screen object for the uploader and runs the attaching as a task owned by the
// page. A work order without a kept trip ends the task before any uploader is made.
void TripEditorPage::attachDocuments()
{
    const Language language = AppStrings::of(this).language();
    // The editor's attaching: its busy overlay and messages, and no payment-date question.
    class EditorAttachments : public TripAttachmentScreen {
    public:
        explicit EditorAttachments(TripEditorPage& page)
            : m_page(&page),
              m_account(page.m_account),
              m_message(messagesOf(&page)),
              m_upload(workOrderAttachmentUpload(page.m_account, [message = m_message](const QString& warning) { message(warning, true); }))
        {
        }

        // Left out: the editor stores the files without a payment date and asks for none.
        QCoro::Task<std::optional<std::optional<QDate>>> choosePaymentDate() override { co_return std::optional<QDate>(); }
        QCoro::Task<void> upload(QString tripId, QStringList files, bool externalSharing, QString category, QString note,
            std::optional<QDate> paymentDate) override
        {
            // The texts and files come in by value and are moved on, so the stored task does not
            // depend on the caller's variables.
            QCoro::Task<void> storing = m_upload(std::move(tripId), std::move(files), externalSharing, std::move(category),
                std::move(note), paymentDate);
            co_await std::move(storing);
        }
        // The text is ignored: progress shows only as the page's busy state, which closeProgress
        // must clear again.
        void showProgress(const QString&) override
        {
            if (m_page)
                m_page->m_guard->setBusy(true);
        }
        void closeProgress() override
        {
            if (m_page)
                m_page->m_guard->setBusy(false);
        }
        void invalidateAttachmentLists(const QString& tripId) override
        {
            // Done before the page check, because the cached names belong to the account and are
            // stale even when the page has closed.
            m_account.invalidate(workOrderAttachmentNamesProvider);
            if (!m_page)
                return;
            // The reload is a task of its own and may outlast this screen object, which goes with
            // the uploader. The lambda therefore captures the account pointer and the id, not
            // this.
            ProviderContainer* account = &m_account;
            startOwnedTask(m_page.data(), u"reloadAttachments"_qs,
                [account, tripId] { return account->read(tripCustomAttachmentsProvider(tripId)).reload(); });
        }
        void showMessage(const QString& text, bool error) override { m_message(text, error); }

    private:
        // Becomes null when the page is destroyed during an upload, which the methods above check.
        // The account is a plain reference and must outlive the attaching.
        QPointer<TripEditorPage> m_page;
        ProviderContainer& m_account;
        // Must stay declared before m_upload: members are initialised in this order, and the
        // upload's warning callback copies this one.
        std::function<void(const QString&, bool)> m_message;
        std::function<QCoro::Task<void>(QString, QStringList, bool, QString, QString, std::optional<QDate>)> m_upload;
    };
    // Copied before the task starts, so a later change of the editor's kept trip does not alter
    // which work order gets the files.
    const std::optional<Trip> saved = m_editor->keptTrip;
    startOwnedTask(this, u"attachDocuments"_qs, [this, saved, language]() -> QCoro::Task<void> {
        if (!saved)
            co_return;
        // The named-document picker, then the upload (photos cropped into a PDF first); the
        // uploader lives until the attaching ends.
        TripAttachmentUploader uploader(m_account, std::make_unique<EditorAttachments>(*this), language);
        QCoro::Task<bool> attaching = attachDocumentsToWorkOrder(uploader, this, m_account, m_chooseFiles, *saved);
        co_await std::move(attaching);
    });
}

// Supplies the storage call and the message callback as hooks and leaves the deletion itself to
// deleteTripCustomAttachment. Unlike attaching, it does not stop without a kept trip but passes
// the empty value on.
void TripEditorPage::deleteDocument(const QString& attachmentId)
{
    const Language language = AppStrings::of(this).language();
    AttachmentDeletionHooks hooks;
    hooks.deleteDocument = [this](QString reference) -> QCoro::Task<void> {
        co_await m_account.read(companyDocumentStorageProvider).deleteDocument(std::move(reference));
    };
    // Drops messages once the page is gone.
    hooks.showMessage = messagesOf(this);
    startOwnedTask(this, u"deleteDocument"_qs,
        [this, hooks = std::move(hooks), attachmentId, trip = m_editor->keptTrip, language]() mutable -> QCoro::Task<void> {
            // Moving the hooks out of the capture is why the lambda is mutable; it can hand them
            // over only once.
            co_await deleteTripCustomAttachment(m_account, std::move(hooks), attachmentId, trip, language);
        });
}

} // namespace quorvane

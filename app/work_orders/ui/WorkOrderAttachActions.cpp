/*
 * Lets the user pick documents for a work order and attach them. attachDocumentsToWorkOrder()
 * opens the picker and wraps the uploader in a function; attachPickedDocuments() checks sizes,
 * then calls that function directly or hands it to the photo scanner when there are images.
 * ListAttachments is the screen side of an upload: payment date, progress, messages and reloading.
 * Each wait may outlast the screen, so it is held by QPointer and tested again before use.
 */
#include "work_orders/ui/WorkOrderAttachActions.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "work_orders/ui/ScreenProgressNote.h"
#include "documents/api/DocumentProviders.h"
#include "work_orders/api/WorkOrderFollowUps.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/documents/AttachmentNames.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/pdf/WorkOrderDocumentHooks.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QDialog>
#include <QPointer>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kWorkOrder{"work order", "заявка"};
// The limit is written out in the text, while the check uses kUnchangedDocumentMaxBytes, so the
// two have to be changed together.
constexpr TextPair kTooLarge{"%1 is larger than the 10 MB limit for unchanged documents.",
    "%1 е по-голям от ограничението от 10 MB за непроменени документи."};

// Without a message host for the widget the text is dropped silently.
void message(QWidget* context, const QString& text, bool error)
{
    if (MessageHost* host = MessageHost::of(context))
        host->showMessage(text, error ? MessageHost::Tone::error : MessageHost::Tone::success, std::chrono::seconds(4));
}
} // namespace

namespace {

// A list's attaching: the payment terms' question where the finance area offers it, the progress
// dialog and the messages over the list.
class ListAttachments : public TripAttachmentScreen {
public:
    ListAttachments(QWidget* context, ProviderContainer& account)
        : m_screen(context),
          m_account(account),
          m_upload(workOrderAttachmentUpload(account, [screen = QPointer<QWidget>(context)](const QString& warning) {
              if (screen)
                  message(screen, warning, true);
          })),
          m_progress(context)
    {
    }

    // The two optionals mean different things. An outer one without a value says there is no
    // answer to go on with, as when the screen is gone; an outer one holding an empty date says to
    // go on without a payment date, as when no payment terms are registered.
    QCoro::Task<std::optional<std::optional<QDate>>> choosePaymentDate() override
    {
        const std::shared_ptr<AttachmentPaymentTerms> terms = m_account.read(attachmentPaymentTermsPoint);
        if (!terms)
            co_return std::optional<QDate>();
        if (!m_screen)
            co_return std::nullopt;
        QCoro::Task<std::optional<std::optional<QDate>>> asking = terms->askRestartDate(m_screen, m_account);
        co_return co_await asking;
    }
    QCoro::Task<void> upload(QString tripId, QStringList files, bool externalSharing, QString category, QString note,
        std::optional<QDate> paymentDate) override
    {
        QCoro::Task<void> storing = m_upload(std::move(tripId), std::move(files), externalSharing, std::move(category), std::move(note),
            paymentDate);
        co_await std::move(storing);
    }
    void showProgress(const QString& text) override { m_progress.show(text); }
    void closeProgress() override { m_progress.close(); }
    void invalidateAttachmentLists(const QString& tripId) override
    {
        // The reload may still run after this object is gone, so the task captures the container
        // and not `this`, and is tied to the container's lifetime ticket.
        ProviderContainer* container = &m_account;
        container->invalidate(workOrderAttachmentNamesProvider);
        // Only a list that is already in use is reloaded; reading the provider otherwise would
        // create it just to load it.
        if (container->exists(tripCustomAttachmentsProvider(tripId)))
            startOwnedTask(container->lifetimeTicket(), u"reloadWorkOrderAttachments"_s,
                [container, tripId] { return container->read(tripCustomAttachmentsProvider(tripId)).reload(); });
    }
    void showMessage(const QString& text, bool error) override
    {
        if (m_screen)
            message(m_screen, text, error);
    }

private:
    QPointer<QWidget> m_screen;
    ProviderContainer& m_account;
    std::function<QCoro::Task<void>(QString, QStringList, bool, QString, QString, std::optional<QDate>)> m_upload;
    ScreenProgressNote m_progress;
};

} // namespace

// The caller owns the result. It keeps a reference to the account, which must therefore outlive
// it.
std::unique_ptr<TripAttachmentScreen> workOrderAttachmentScreen(QWidget* context, ProviderContainer& account)
{
    return std::make_unique<ListAttachments>(context, account);
}

// Returns false without uploading anything if one file is too large, so a pick is never attached
// in part for its size. Files are matched by path throughout; the name serves only for the
// message.
QCoro::Task<bool> attachPickedDocuments(QWidget* context, ProviderContainer& account,
    std::function<QCoro::Task<bool>(QStringList files)> upload, PickedAttachments picked, QString workOrderNumber)
{
    QPointer<QWidget> alive(context);
    QStringList names;
    for (const PickedWorkOrderFile& file : picked.files)
        names.append(file.path);
    const PickedFileSplit split = splitImageFiles(names);
    for (const PickedWorkOrderFile& file : picked.files) {
        // Only files that are not images are measured, and a file of exactly the limit passes.
        if (!split.others.contains(file.path) || file.size <= kUnchangedDocumentMaxBytes)
            continue;
        if (alive)
            message(alive, AppStrings::of(alive)(kTooLarge).arg(file.name), true);
        co_return false;
    }
    if (split.images.isEmpty()) {
        QCoro::Task<bool> uploading = upload(names);
        co_return co_await uploading;
    }
    // The direct upload above needs no screen, but cropping does, so a closed screen ends the
    // action here.
    if (!alive)
        co_return false;
    const std::shared_ptr<WorkOrderPhotoScanner> scanner = account.read(workOrderPhotoScannerPoint);
    if (!scanner) {
        // No scanner to crop with: the photos are kept as they were taken rather than dropped.
        QCoro::Task<bool> uploading = upload(names);
        co_return co_await uploading;
    }
    const QString fileName = mergedDocumentFileName(picked.label, picked.labelKey, workOrderNumber);
    // The other files go along with the images, and the upload function is given away: from here
    // the scanner decides when it is called.
    QCoro::Task<bool> scanning = scanner->cropAndAttach(alive, split.images, split.others, fileName, std::move(upload));
    co_return co_await scanning;
}

// The uploader is kept by address through the picking and the upload, so it must outlive the
// returned task.
QCoro::Task<bool> attachDocumentsToWorkOrder(TripAttachmentUploader& uploader, QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser, Trip trip)
{
    QPointer<QWidget> alive(context);
    if (!alive)
        co_return false;
    const AppStrings& strings = AppStrings::of(alive);
    QCoro::Task<std::optional<PickedAttachments>> picking =
        pickWorkOrderDocuments(alive, account, std::move(chooser), strings(workOrderSharedTexts::attachNameHint), strings(kWorkOrder), strings(workOrderSharedTexts::attachDocuments), true);
    const std::optional<PickedAttachments> picked = co_await picking;
    // Closing the picker without a choice and losing the screen while it was open end the same
    // way, with nothing attached.
    if (!picked || !alive)
        co_return false;
    TripAttachmentUploader* target = &uploader;
    const bool shared = picked->sharedExternally;
    const QString category = picked->labelKey.value_or(QString());
    const QString note = picked->label.value_or(QString());
    // This lambda is a coroutine, and its captures live in the function object, not in the
    // coroutine. The object must stay alive until the upload ends, which is why
    // attachPickedDocuments() takes it by value.
    auto upload = [target, trip, shared, category, note](QStringList files) -> QCoro::Task<bool> {
        QCoro::Task<bool> attaching = target->attachFiles(trip, std::move(files), shared, category, note);
        co_return co_await attaching;
    };
    QCoro::Task<bool> attaching = attachPickedDocuments(alive, account, std::move(upload), *picked, trip.tripNumber);
    co_return co_await attaching;
}

} // namespace quorvane

/*
 * Runs the attach flow as coroutines: a dialog settles the naming, the sharing and the source,
 * then one of three pickers fetches the files, unless a drop has already supplied them. A picker's
 * exception is caught here, shown as a message near the context widget and turned into an empty
 * result. The class at the end forwards its virtual calls to the two free functions, and the
 * registration offers that class to the other modules.
 */
#include "documents/ui/AttachFilesDialogs.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "documents/api/AttachmentFiles.h"
#include "documents/ui/AttachFilesDialogBody.h"

#include <QPointer>

#include <chrono>

using namespace Qt::StringLiterals;

namespace quorvane {


// Gives no result when the context or the chooser is missing, the dialog is not accepted, the
// context is gone after a wait, the fetch fails or no file comes back. The naming and sharing
// chosen in the dialog are dropped in these cases too.
QCoro::Task<std::optional<AttachFilesResult>> showAttachFilesDialog(QWidget* context, AttachmentChooser chooser,
    AttachFilesOptions options)
{
    QPointer<QWidget> alive(context);
    if (!alive || !chooser)
        co_return std::nullopt;
    const Language language = AppStrings::of(alive).language();
    // Copied before options is moved into the dialog on the next line; the pickers need it after
    // the dialog has closed.
    const AttachmentPickOptions pick = options.pick;
    QPointer<AttachFilesDialogBody> dialog = new AttachFilesDialogBody(std::move(options), alive);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    // The dialog deletes itself on closing and the context may vanish during the wait, so both
    // guarded pointers are tested before choice() is read.
    if (code != QDialog::Accepted || !dialog || !alive)
        co_return std::nullopt;
    AttachFilesResult picked = dialog->choice();
    // Files dropped on the dialog were read there: no chooser is opened for them.
    if (!dialog->droppedFiles().isEmpty()) {
        picked.files = dialog->droppedFiles();
        co_return picked;
    }
    std::optional<QString> failure;
    try {
        switch (dialog->source()) {
        case AttachFileSource::takePhoto: {
            QCoro::Task<QList<PickedAttachmentFile>> capturing = captureAttachmentPhoto();
            picked.files = co_await capturing;
            break;
        }
        case AttachFileSource::photos: {
            QCoro::Task<QList<PickedAttachmentFile>> choosing = chooseAttachmentPhotos(std::move(chooser), pick);
            picked.files = co_await choosing;
            break;
        }
        case AttachFileSource::pickFiles: {
            QCoro::Task<QList<PickedAttachmentFile>> choosing = pickAttachmentFiles(std::move(chooser), pick);
            picked.files = co_await choosing;
            break;
        }
        }
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return std::nullopt;
    // Reported only after the context has been tested, because the message host is looked up from
    // that widget.
    if (failure) {
        if (MessageHost* host = MessageHost::of(alive))
            host->showMessage(commonTexts::selectError.pick(language) + attachmentFailureText(*failure, language), MessageHost::Tone::error,
                std::chrono::seconds(4));
        co_return std::nullopt;
    }
    if (picked.files.isEmpty())
        co_return std::nullopt;
    co_return picked;
}

// The context serves the message alone: files that were picked are returned even if it has gone
// meanwhile. A failure ends in an empty list.
QCoro::Task<QList<PickedAttachmentFile>> pickFilesOrShowError(QWidget* context, AttachmentChooser chooser,
    AttachmentPickOptions options)
{
    QPointer<QWidget> alive(context);
    std::optional<QString> failure;
    QList<PickedAttachmentFile> files;
    try {
        QCoro::Task<QList<PickedAttachmentFile>> choosing = pickAttachmentFiles(std::move(chooser), std::move(options));
        files = co_await choosing;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure)
        co_return files;
    if (alive) {
        if (MessageHost* host = MessageHost::of(alive))
            host->showMessage(AppStrings::of(alive)(commonTexts::selectError) + attachmentFailureText(*failure, AppStrings::of(alive).language()),
                MessageHost::Tone::floating, std::chrono::seconds(4));
    }
    co_return QList<PickedAttachmentFile>();
}

namespace {
class DocumentAttachFilesDialogs : public AttachFilesDialogs {
public:
    QCoro::Task<std::optional<AttachFilesResult>> showAttachFilesDialog(QWidget* context, AttachmentChooser chooser,
        AttachFilesOptions options) const override
    {
        // The qualified name is needed: a plain call would find this member and recurse without
        // end.
        return quorvane::showAttachFilesDialog(context, std::move(chooser), std::move(options));
    }
    QCoro::Task<QList<PickedAttachmentFile>> pickFilesOrShowError(QWidget* context, AttachmentChooser chooser,
        AttachmentPickOptions options) const override
    {
        return quorvane::pickFilesOrShowError(context, std::move(chooser), std::move(options));
    }
};
} // namespace

std::shared_ptr<AttachFilesDialogs> makeAttachFilesDialogs()
{
    return std::make_shared<DocumentAttachFilesDialogs>();
}

void registerDocumentsUiModule(AppModules& modules)
{
    modules.implement(attachFilesDialogsPoint, [](Ref&) { return makeAttachFilesDialogs(); });
}

} // namespace quorvane

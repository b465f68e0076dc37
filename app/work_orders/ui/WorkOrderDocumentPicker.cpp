/*
 * Prepares the choices for attaching files, shows the dialog and turns its result into
 * PickedAttachments. pickWorkOrderDocuments() reads the saved names, joins them with the preset
 * document types in attachmentLabelOptions(), takes file types and size limit from
 * workOrderPickMode() and then waits for the dialog. After each wait it makes sure that the widget
 * still exists before going on. Files leave here as path, name and size, without their content.
 */
#include "work_orders/ui/WorkOrderDocumentPicker.h"

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "documents/api/DocumentProviders.h"
#include "work_orders/documents/AttachmentNames.h"

#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// This text repeats the extensions of workOrderPickMode() and both size limits by hand, so a
// change there has to be made here too, in both languages.
constexpr TextPair kCropFormats{
    "Documents: PDF, DOC, DOCX, TXT, GIF (max 10 MB each)\nCrop-ready images: JPEG, PNG, WebP, BMP, TIFF, HEIC and HEIF (max 50 MB each)",
    "Документи: PDF, DOC, DOCX, TXT, GIF (до 10 MB всеки)\nИзображения за изрязване: JPEG, PNG, WebP, BMP, TIFF, HEIC и HEIF (до 50 MB всяко)"};

AttachmentPickOptions pickOptions(const WorkOrderPickMode& mode)
{
    AttachmentPickOptions options;
    options.extensions = mode.extensions;
    options.maxBytes = mode.maxBytes;
    // Leaves the content unread while choosing; workOrderFiles() needs only path and name.
    options.deferBytes = true;
    return options;
}

QList<PickedWorkOrderFile> workOrderFiles(const QList<PickedAttachmentFile>& files)
{
    QList<PickedWorkOrderFile> out;
    // The size is asked from the disk, since no content is loaded. QFileInfo gives 0 for a path
    // that does not exist.
    for (const PickedAttachmentFile& file : files)
        out.append({file.path, file.name, QFileInfo(file.path).size()});
    return out;
}
} // namespace

QStringList PickedAttachments::paths() const
{
    QStringList out;
    for (const PickedWorkOrderFile& file : files)
        out.append(file.path);
    return out;
}

WorkOrderPickMode workOrderPickMode(bool allowCropReadyImages)
{
    WorkOrderPickMode mode;
    mode.extensions = {u"pdf"_s, u"doc"_s, u"docx"_s, u"txt"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s};
    if (allowCropReadyImages) {
        mode.extensions += {u"webp"_s, u"bmp"_s, u"tif"_s, u"tiff"_s, u"heic"_s, u"heif"_s};
        // The mode has one limit for all its types, so a 20 MB PDF passes this step when photos
        // are allowed; attachPickedDocuments() is what refuses it, by the 10 MB limit for
        // documents.
        mode.maxBytes = kCropReadyImageMaxBytes;
    }
    return mode;
}

QList<AttachmentLabelChoice> attachmentLabelOptions(Language language, const QStringList& savedNames)
{
    QList<DocumentNameOption> options;
    // A file attached under a document type keeps the type's English label, which the saved names
    // then list too: that name (in either language) is the type itself, offered above in the
    // interface's language.
    QStringList presetNames;
    for (const QString& kind : presetDocumentKinds()) {
        const DocumentNameOption preset = presetDocumentNameOption(kind, language);
        for (const Language each : {Language::english, Language::bulgarian})
            presetNames << presetDocumentNameOption(kind, each).label.toLower();
        presetNames << preset.defaultLabel.toLower();
        options.append(preset);
    }
    for (const QString& name : savedNames) {
        const QString trimmed = name.trimmed();
        // Names are compared trimmed and in lower case, but offered in their saved spelling: "
        // Gate Pass " becomes "Gate Pass", and a name of blanks only is dropped.
        if (!trimmed.isEmpty() && !presetNames.contains(trimmed.toLower()))
            options.append(savedDocumentNameOption(trimmed));
    }
    QList<AttachmentLabelChoice> choices;
    for (const DocumentNameOption& option : options)
        choices.append({option.id, option.label, option.defaultLabel, option.documentKind});
    return choices;
}

// Strings and chooser are taken by value so that the coroutine keeps them across its waits. It
// does not keep the widget or the account alive, hence the two watchers at the start.
QCoro::Task<std::optional<PickedAttachments>> pickWorkOrderDocuments(QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser, QString nameHint, QString targetLabel, QString title, bool allowCropReadyImages)
{
    QPointer<QWidget> alive(context);
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    QStringList saved;
    try {
        QCoro::Task<QStringList> reading = readFuture(account, workOrderAttachmentNamesProvider);
        saved = co_await reading;
    } catch (...) {
        // Without the saved names the presets and a new name still serve.
    }
    // Both widget and account may have gone during the read, so this comes before either is used
    // again. An empty chooser ends here too, before a dialog is shown.
    if (!alive || !chooser || !accountAlive)
        co_return std::nullopt;
    const Language language = AppStrings::of(alive).language();
    AttachFilesOptions options;
    options.title = title;
    options.targetName = targetLabel;
    options.labelHint = nameHint;
    options.labelChoices = attachmentLabelOptions(language, saved);
    options.allowCustomName = true;
    options.showShareToggle = true;
    if (allowCropReadyImages)
        options.supportedFormatsText = kCropFormats.pick(language);
    options.pick = pickOptions(workOrderPickMode(allowCropReadyImages));
    // The local shared pointer keeps the dialogs object alive while its dialog is awaited.
    const std::shared_ptr<AttachFilesDialogs> dialogs = account.read(attachFilesDialogsPoint);
    if (!dialogs)
        co_return std::nullopt;
    QCoro::Task<std::optional<AttachFilesResult>> picking = dialogs->showAttachFilesDialog(alive, std::move(chooser), std::move(options));
    const std::optional<AttachFilesResult> result = co_await picking;
    // A cancelled dialog and a widget that went away meanwhile give the same answer, so the caller
    // cannot tell them apart.
    if (!result || !alive)
        co_return std::nullopt;
    PickedAttachments picked;
    picked.files = workOrderFiles(result->files);
    picked.label = result->label;
    picked.labelKey = result->labelKey;
    picked.sharedExternally = result->shareOnTracking;
    co_return picked;
}

} // namespace quorvane

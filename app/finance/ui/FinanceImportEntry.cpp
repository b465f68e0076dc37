#include "finance/ui/FinanceImportEntry.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "finance/ui/ImportDuplicateDialog.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/InvoiceTypeChooser.h"
#include "finance/ui/notes/NoteEditorScreen.h"

#include <QFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

MessageHost::Tone toneOf(ImportMessageTone tone)
{
    return tone == ImportMessageTone::error ? MessageHost::Tone::error : MessageHost::Tone::floating;
}

ImportProgressStep stepOf(const InvoiceImportProgress& progress)
{
    return ImportProgressStep{progress.title, progress.detail, progress.message};
}

} // namespace

bool financeDocumentImportAvailable(ProviderContainer& account)
{
    return account.read(invoiceDocumentExtractorProvider) != nullptr;
}

FinanceImportSurface financeImportSurface(const PageContext& context, QPointer<QWidget> over)
{
    FinanceImportSurface surface;
    surface.language = over ? AppStrings::of(over).language() : Language::english;
    surface.mounted = [over] { return !over.isNull(); };
    AttachmentChooser chooser = context.chooser;
    surface.chooseFile = [chooser](QStringList extensions, QString, QString) -> QCoro::Task<std::optional<QString>> {
        if (!chooser)
            co_return std::nullopt;
        auto choosing = chooser(extensions, false);
        const QStringList chosen = co_await std::move(choosing);
        if (chosen.isEmpty())
            co_return std::nullopt;
        co_return chosen.first();
    };
    surface.readFile = [language = surface.language](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StateError(u"Cannot open the selected file."_s);
        // The size is checked before anything is read: a large scan is refused, not loaded.
        if (file.size() > kOcrDocumentMaxBytes)
            throw ArgumentError(ocrDocumentTexts::tooLarge.pick(language));
        return file.readAll();
    };
    // One progress dialog per run, owned by the run's surface copies.
    auto notifier = std::make_shared<QPointer<ImportProgressNotifier>>();
    surface.showProgress = [over, notifier](const InvoiceImportProgress& progress) {
        if (!*notifier) {
            if (!over)
                return;
            *notifier = new ImportProgressNotifier(stepOf(progress), over);
            showImportProgressDialog(over, **notifier);
            return;
        }
        (*notifier)->setStep(stepOf(progress));
    };
    surface.closeProgress = [notifier] {
        if (*notifier) {
            closeDialogAfterSave(**notifier);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    };
    auto overlay = std::make_shared<QPointer<ImportProgressNotifier>>();
    surface.setOverlay = [over, overlay](std::optional<InvoiceImportProgress> card) {
        if (!card) {
            if (*overlay) {
                closeDialogAfterSave(**overlay);
                (*overlay)->deleteLater();
                *overlay = nullptr;
            }
            return;
        }
        if (!*overlay) {
            if (!over)
                return;
            *overlay = new ImportProgressNotifier(stepOf(*card), over);
            showImportProgressDialog(over, **overlay);
            return;
        }
        (*overlay)->setStep(stepOf(*card));
    };
    surface.showMessage = [over](const QString& text, ImportMessageTone tone, int seconds) {
        if (!over)
            return;
        if (MessageHost* host = MessageHost::of(over))
            host->showMessage(text, toneOf(tone), std::chrono::seconds(seconds));
    };
    surface.askDuplicate = [over](QString number) -> QCoro::Task<std::optional<ImportDuplicateChoice>> {
        if (!over)
            co_return std::nullopt;
        auto asking = showImportDuplicateDialog(over, number);
        co_return co_await std::move(asking);
    };
    // The invoice editor page takes the draft and its document; its save is the editor's own, so
    // the run cannot tell a saved draft from a closed one and keeps the job until it is skipped.
    surface.openInvoiceEditor = [context](ImportedInvoiceReview review) -> QCoro::Task<std::optional<Invoice>> {
        openInvoiceEditor(context, review.draft, review.paymentType, {}, review.document);
        co_return std::nullopt;
    };
    surface.openCreditNoteEditor = [context, over](CreditNote note, QByteArray document)
        -> QCoro::Task<std::optional<CreditNote>> {
        if (!over)
            co_return std::nullopt;
        auto opening = openCreditNoteEditor(context, over, std::move(note), std::move(document));
        co_return co_await std::move(opening);
    };
    return surface;
}

QCoro::Task<void> importInvoiceFromDocument(PageContext context, QWidget* screen, PaymentType direction)
{
    const QPointer<QWidget> over(screen);
    if (!context.account || !over)
        co_return;
    auto importing = importInvoiceFromDocument(*context.account, financeImportSurface(context, over), direction);
    co_await std::move(importing);
}

QCoro::Task<void> importCreditNote(PageContext context, QWidget* screen)
{
    const QPointer<QWidget> over(screen);
    if (!context.account || !over)
        co_return;
    auto importing = importCreditNote(*context.account, financeImportSurface(context, over));
    co_await std::move(importing);
}

QCoro::Task<void> startNewInvoice(PageContext context, QWidget* screen)
{
    const QPointer<QWidget> over(screen);
    auto choosing = showInvoiceTypeChooser(over);
    const std::optional<InvoiceTypeChoice> choice = co_await std::move(choosing);
    if (!choice || !over)
        co_return;
    if (choice->creation == InvoiceCreationType::import && context.account
        && financeDocumentImportAvailable(*context.account)) {
        auto importing = importInvoiceFromDocument(context, over, choice->paymentType);
        co_await std::move(importing);
        co_return;
    }
    openInvoiceEditor(context, std::nullopt, choice->paymentType);
}

} // namespace quorvane

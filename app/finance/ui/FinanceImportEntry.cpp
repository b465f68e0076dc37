/*
 * Runs the invoice, credit note and bulk imports for a screen. Each import entry checks the
 * account and the screen, wraps both in a PageImportSurface and awaits the overload that takes an
 * account and a surface; that run then calls back through the surface for files, progress,
 * questions and editors. The screen is held as a QPointer throughout and tested again after waits,
 * because the user can leave it while a dialog or an extraction is pending. One progress card
 * serves the whole run, so offering Cancel must come before its first step is shown.
 */
#include "finance/ui/FinanceImportEntry.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "documents/api/AttachFilesDialog.h"
#include "finance/api/EurowagImport.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/import/ScanImageOptimiser.h"
#include "finance/ui/BulkImportOverviewDialog.h"
#include "finance/ui/FullServiceReminderFollowUp.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/ui/ImportDuplicateDialog.h"
#include "finance/ui/ImportedInvoiceEditorDialog.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/InvoiceTypeChooser.h"
#include "finance/ui/notes/NoteEditorScreen.h"

#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Only an error keeps its own tone; whatever else the import reports becomes a floating message.
MessageHost::Tone toneOf(ImportMessageTone tone)
{
    return tone == ImportMessageTone::error ? MessageHost::Tone::error : MessageHost::Tone::floating;
}

ImportProgressStep stepOf(const InvoiceImportProgress& progress)
{
    return ImportProgressStep{progress.title, progress.detail, progress.message};
}

// The import progress dialog over the screen: opened by the first step, closed once.
class ProgressCard {
public:
    explicit ProgressCard(QPointer<QWidget> over) : m_over(std::move(over)) {}
    ~ProgressCard() { close(); }

    // The next dialogs carry "Cancel", which sets the answer of `cancelled`.
    void offerCancel() { m_offersCancel = true; }
    bool cancelled() const { return m_cancelled; }

    // The first step creates the notifier and the dialog; later steps only change the notifier, so
    // the dialog stays in place. After close() the next step opens a new dialog. With the screen
    // gone and no dialog open, the step is dropped.
    void show(const InvoiceImportProgress& progress)
    {
        if (m_notifier) {
            m_notifier->setStep(stepOf(progress));
            return;
        }
        if (!m_over)
            return;
        m_notifier = new ImportProgressNotifier(stepOf(progress), m_over);
        QDialog* dialog = showImportProgressDialog(m_over, *m_notifier);
        // The button is decided when the dialog is created, so offerCancel() has no effect on one
        // that is already open.
        if (m_offersCancel && dialog && dialog->layout()) {
            auto* cancel = new QPushButton(TextPair{"Cancel", "Отказ"}.pick(AppStrings::of(m_over).language()), dialog);
            cancel->setObjectName(u"importProgressCancel"_s);
            // The click only records the wish and greys the button; the dialog stays until
            // close(). The flag is never reset, so it still holds if the run opens another dialog.
            // With the dialog as context, the connection ends when the dialog is destroyed.
            QObject::connect(cancel, &QPushButton::clicked, dialog, [this, cancel] {
                m_cancelled = true;
                cancel->setEnabled(false);
            });
            dialog->layout()->addWidget(cancel);
            // The alignment is set after addWidget, since a layout finds only widgets it already
            // holds.
            dialog->layout()->setAlignment(cancel, Qt::AlignHCenter);
            cancel->show();
        }
    }
    void close()
    {
        // Closing twice, or before any step was shown, does nothing, which lets the destructor
        // call this after an explicit close.
        if (!m_notifier)
            return;
        closeDialogAfterSave(*m_notifier);
        // The notifier is deleted from the event loop and not here, so code still running on it
        // can finish. The pointer is cleared at once, so a step arriving before the deletion opens
        // a new dialog instead of updating the old one.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }

private:
    QPointer<QWidget> m_over;
    QPointer<ImportProgressNotifier> m_notifier;
    bool m_offersCancel = false;
    bool m_cancelled = false;
};

// A question or the review lies over a dialog opened above the screen (the import overview), so
// that it takes the input; else over the screen.
QWidget* dialogHost(QWidget* screen)
{
    // The modal is used only when it is a window of its own and its parent lies in the screen's
    // window. With the import overview open over the invoicing screen, the overview is returned;
    // with a modal that belongs to another window, the screen is.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->window() != screen->window() && modal->parentWidget()
        && modal->parentWidget()->window() == screen->window())
        return modal;
    return screen;
}

} // namespace

bool financeDocumentImportAvailable(ProviderContainer& account)
{
    return account.read(invoiceDocumentExtractorProvider) != nullptr;
}

namespace {

// The screen of an import run: its chooser, one progress dialog for the run's steps, the credit
// note's card over the invoicing screen, its messages and dialogs; nothing once it is gone.
class PageImportSurface final : public FinanceImportSurface {
public:
    // m_over is declared before m_language and m_progress, so both start from the member; the
    // parameter has been moved from by then. Keep that order of fields. The language is read once,
    // so texts can still be picked after the screen is gone; without a screen it is English.
    PageImportSurface(const PageContext& context, QPointer<QWidget> over)
        : m_context(context), m_over(std::move(over)),
          m_language(m_over ? AppStrings::of(m_over).language() : Language::english), m_progress(m_over)
    {
        // A ZIP of an incoming invoice is a fuel-card package, when an area imports those.
        if (m_context.account)
            m_packages = m_context.account->read(eurowagPackageImportPoint);
    }

    Language language() override { return m_language; }
    bool mounted() override { return !m_over.isNull(); }
    // The two texts are ignored: the chooser gets the extensions alone.
    QCoro::Task<std::optional<QString>> chooseFile(QStringList extensions, QString, QString) override
    {
        return chooseOne(m_context.chooser, std::move(extensions));
    }
    // Failures are thrown, so an empty result means an empty file or a failed read, not one that
    // could not be opened. A file of exactly kOcrDocumentMaxBytes is still read; one byte more is
    // refused in the run's language.
    QByteArray readFile(const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StateError(u"Cannot open the selected file."_s);
        // The size is checked before anything is read: a large scan is refused, not loaded.
        if (file.size() > kOcrDocumentMaxBytes)
            throw ArgumentError(ocrDocumentTexts::tooLarge.pick(m_language));
        return file.readAll();
    }
    void showProgress(const InvoiceImportProgress& progress) override { m_progress.show(progress); }
    void closeProgress() override { m_progress.close(); }
    // The credit-note card lies over the invoicing screen, under the editor, until the run ends.
    void setOverlay(std::optional<InvoiceImportProgress> card) override
    {
        // The overlay is set through the account and not the widget, so an empty card can still
        // clear it after the screen is gone. The step's detail is not carried over.
        if (!m_context.account)
            return;
        showInvoiceProgressOverlay(*m_context.account,
            card ? std::optional<InvoiceProgressOverlay>(InvoiceProgressOverlay{card->title, card->message}) : std::nullopt);
    }
    void showMessage(const QString& text, ImportMessageTone tone, int seconds) override
    {
        // A message is dropped when the screen is gone or has no host.
        if (!m_over)
            return;
        if (MessageHost* host = MessageHost::of(m_over))
            host->showMessage(text, toneOf(tone), std::chrono::seconds(seconds));
    }
    QCoro::Task<std::optional<ImportDuplicateChoice>> askDuplicate(QString number) override
    {
        // The waiting is done in static coroutines that take what they need by value. A
        // coroutine's frame keeps its parameters but not the object it was called on, so these do
        // not touch the surface after a wait.
        return askDuplicateOver(m_over, std::move(number));
    }
    // Its first save ends the review with the stored invoice.
    QCoro::Task<std::optional<Invoice>> openInvoiceEditor(ImportedInvoiceReview review) override
    {
        return reviewOver(m_context, m_over, std::move(review));
    }
    QCoro::Task<std::optional<CreditNote>> openCreditNoteEditor(CreditNote note, QByteArray document) override
    {
        return openNoteOver(m_context, m_over, std::move(note), std::move(document));
    }
    // True only when the account supplied a package import at construction.
    bool importsFuelPackages() override { return bool(m_packages); }
    QCoro::Task<void> importFuelPackage(QStringList paths) override
    {
        return importPackageOver(m_context, m_over, m_packages, std::move(paths));
    }
    // Through the documents area's chooser: a file over 10 MiB or of a type not offered refuses
    // the choice, said as "Error selecting files: ..."; each document is read when its turn comes.
    QCoro::Task<QStringList> chooseFiles(QStringList extensions) override
    {
        // An empty list stands for a missing account, dialog service or chooser as well as for
        // nothing picked. In the first three cases Cancel is not offered either.
        QStringList paths;
        const std::shared_ptr<AttachFilesDialogs> dialogs =
            m_context.account ? m_context.account->read(attachFilesDialogsPoint) : nullptr;
        if (!m_context.chooser || !dialogs)
            co_return paths;
        // Only a run that picks many documents can stop between them.
        m_progress.offerCancel();
        AttachmentPickOptions options;
        options.extensions = std::move(extensions);
        options.multiple = true;
        options.deferBytes = true;
        auto picking = dialogs->pickFilesOrShowError(m_over.data(), m_context.chooser, std::move(options));
        // From here on only locals are used, so the rest does not depend on the surface. The
        // shared pointer in the frame keeps the dialog service alive while the user picks.
        const QList<PickedAttachmentFile> picked = co_await std::move(picking);
        for (const PickedAttachmentFile& file : picked)
            paths.append(file.path);
        co_return paths;
    }
    bool cancelled() override { return m_progress.cancelled(); }
    // The stored supplier invoices restart the serviced trucks' reminders; a failure is only said.
    QCoro::Task<void> followStoredInvoices(QList<Invoice> stored) override
    {
        // Needs an account; the import entries below return before building a surface without one.
        // The error callback holds its own weak pointer to the screen, so a failure reported after
        // the screen is gone is dropped.
        const QPointer<QWidget> over = m_over;
        return followStoredInvoicesWithFullServiceReminders(*m_context.account, over, std::move(stored),
            [over](const QString& error) {
                if (over)
                    showErrorSnackMessage(over, error);
            });
    }
    // A photo kept with the draft is made smaller; the extraction still reads the original.
    OcrImageOptimiser imageOptimiser() override { return optimiseImageForExtraction; }

private:
    static QCoro::Task<std::optional<QString>> chooseOne(AttachmentChooser chooser, QStringList extensions)
    {
        if (!chooser)
            co_return std::nullopt;
        auto choosing = chooser(extensions, false);
        const QStringList chosen = co_await std::move(choosing);
        // Cancelling gives an empty list, which becomes no answer; of several paths only the first
        // is used.
        if (chosen.isEmpty())
            co_return std::nullopt;
        co_return chosen.first();
    }
    static QCoro::Task<std::optional<ImportDuplicateChoice>> askDuplicateOver(QPointer<QWidget> over, QString number)
    {
        if (!over)
            co_return std::nullopt;
        // The host is looked up when the question is asked, not when the run starts, so a dialog
        // opened in between is taken into account.
        auto asking = showImportDuplicateDialog(dialogHost(over.data()), number);
        co_return co_await std::move(asking);
    }
    static QCoro::Task<std::optional<Invoice>> reviewOver(PageContext context, QPointer<QWidget> over,
        ImportedInvoiceReview review)
    {
        if (!over)
            co_return std::nullopt;
        auto reviewing = showImportedInvoiceEditorDialog(context, dialogHost(over.data()), std::move(review));
        co_return co_await std::move(reviewing);
    }
    static QCoro::Task<std::optional<CreditNote>> openNoteOver(PageContext context, QPointer<QWidget> over,
        CreditNote note, QByteArray document)
    {
        if (!over)
            co_return std::nullopt;
        // The qualified name is needed: inside the class the plain name finds the member
        // openCreditNoteEditor, which hides the free function. This editor gets the screen itself
        // and not dialogHost.
        auto opening = quorvane::openCreditNoteEditor(context, over, std::move(note), std::move(document));
        co_return co_await std::move(opening);
    }
    // The shared pointer is taken by value, so the package import lives until its coroutine has
    // finished.
    static QCoro::Task<void> importPackageOver(PageContext context, QPointer<QWidget> over,
        std::shared_ptr<EurowagPackageImport> packages, QStringList paths)
    {
        if (!over || !packages)
            co_return;
        auto importing = packages->importEurowagPackage(context, over.data(), std::move(paths));
        co_await std::move(importing);
    }

    PageContext m_context;
    QPointer<QWidget> m_over;
    Language m_language;
    // One progress dialog for the run's steps.
    ProgressCard m_progress;
    // Null when there is no account or no area imports fuel-card packages.
    std::shared_ptr<EurowagPackageImport> m_packages;
};

} // namespace

// The run shares ownership of the surface. When the last holder lets go, the progress card's
// destructor closes a dialog still open, also when the run ended by an exception.
std::shared_ptr<FinanceImportSurface> financeImportSurface(const PageContext& context, QPointer<QWidget> over)
{
    return std::make_shared<PageImportSurface>(context, std::move(over));
}

QCoro::Task<void> importInvoiceFromDocument(PageContext context, QWidget* screen, PaymentType direction)
{
    // The weak pointer is made before the first wait; the raw `screen` must not be used after one.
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
    // The chooser may have been cancelled, or the screen closed while it was open; both end here.
    if (!choice || !over)
        co_return;
    // Choosing the import without an account or an extractor falls through to the manual editor
    // with the chosen direction kept. An import choice with PaymentType::debit and no extractor,
    // for example, opens an empty debit invoice.
    if (choice->creation == InvoiceCreationType::import && context.account
        && financeDocumentImportAvailable(*context.account)) {
        auto importing = importInvoiceFromDocument(context, over, choice->paymentType);
        co_await std::move(importing);
        co_return;
    }
    openInvoiceEditor(context, std::nullopt, choice->paymentType);
}

QCoro::Task<void> bulkImportInvoices(PageContext context, QWidget* screen)
{
    const QPointer<QWidget> over(screen);
    if (!context.account || !over)
        co_return;
    ProviderContainer* account = context.account;
    auto importing = bulkImportInvoices(*account, financeImportSurface(context, over));
    std::optional<QList<ImportOverviewRow>> rows = co_await std::move(importing);
    // No list means there is no overview to show. A list without rows is still a value and opens
    // it.
    if (!rows || !over)
        co_return;
    auto showing = showImportOverview(context, over, std::move(rows));
    co_await std::move(showing);
}

} // namespace quorvane

#include "finance/ui/FinanceImportEntry.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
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
        if (m_offersCancel && dialog && dialog->layout()) {
            auto* cancel = new QPushButton(TextPair{"Cancel", "Отказ"}.pick(AppStrings::of(m_over).language()), dialog);
            cancel->setObjectName(u"importProgressCancel"_s);
            QObject::connect(cancel, &QPushButton::clicked, dialog, [this, cancel] {
                m_cancelled = true;
                cancel->setEnabled(false);
            });
            dialog->layout()->addWidget(cancel);
            dialog->layout()->setAlignment(cancel, Qt::AlignHCenter);
            cancel->show();
        }
    }
    void close()
    {
        if (!m_notifier)
            return;
        closeDialogAfterSave(*m_notifier);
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
    // One progress dialog for the run's steps, shared by the surface's copies.
    const auto progressShown = std::make_shared<ProgressCard>(over);
    surface.showProgress = [progressShown](const InvoiceImportProgress& progress) { progressShown->show(progress); };
    surface.closeProgress = [progressShown] { progressShown->close(); };
    surface.cancelled = [progressShown] { return progressShown->cancelled(); };
    surface.chooseFiles = [chooser, progressShown](QStringList extensions) -> QCoro::Task<QStringList> {
        if (!chooser)
            co_return QStringList();
        // Only a run that picks many documents can stop between them.
        progressShown->offerCancel();
        auto choosing = chooser(extensions, true);
        co_return co_await std::move(choosing);
    };
    // The credit-note card lies over the invoicing screen, under the editor, until the run ends.
    ProviderContainer* account = context.account;
    surface.setOverlay = [account](std::optional<InvoiceImportProgress> card) {
        if (!account)
            return;
        showInvoiceProgressOverlay(*account,
            card ? std::optional<InvoiceProgressOverlay>(InvoiceProgressOverlay{card->title, card->message}) : std::nullopt);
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
        auto asking = showImportDuplicateDialog(dialogHost(over.data()), number);
        co_return co_await std::move(asking);
    };
    // Its first save ends the review with the stored invoice.
    surface.openInvoiceEditor = [context, over](ImportedInvoiceReview review) -> QCoro::Task<std::optional<Invoice>> {
        if (!over)
            co_return std::nullopt;
        auto reviewing = showImportedInvoiceEditorDialog(context, dialogHost(over.data()), std::move(review));
        co_return co_await std::move(reviewing);
    };
    // A ZIP of an incoming invoice is a fuel-card package, when an area imports those.
    if (account) {
        if (auto packages = account->read(financeExtensionsProvider).importEurowagPackage) {
            surface.importFuelPackage = [account, over, packages](QString path) -> QCoro::Task<void> {
                if (!over)
                    co_return;
                auto importing = packages(*account, over.data(), QStringList{path});
                co_await std::move(importing);
            };
        }
    }
    // A photo kept with the draft is made smaller; the extraction still reads the original.
    surface.imageOptimiser = optimiseImageForExtraction;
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

QCoro::Task<void> bulkImportInvoices(PageContext context, QWidget* screen)
{
    const QPointer<QWidget> over(screen);
    if (!context.account || !over)
        co_return;
    ProviderContainer* account = context.account;
    FinanceImportSurface surface = financeImportSurface(context, over);
    // The stored supplier invoices restart the serviced trucks' reminders; a failure is only said.
    surface.followStoredInvoices = [account, over](QList<Invoice> stored) -> QCoro::Task<void> {
        auto following = followStoredInvoicesWithFullServiceReminders(*account, over, std::move(stored),
            [over](const QString& error) {
                if (over)
                    showErrorSnackMessage(over, error);
            });
        co_await std::move(following);
    };
    auto importing = bulkImportInvoices(*account, surface);
    std::optional<QList<ImportOverviewRow>> rows = co_await std::move(importing);
    if (!rows || !over)
        co_return;
    auto showing = showImportOverview(context, over, std::move(rows));
    co_await std::move(showing);
}

} // namespace quorvane

/*
 * Takes one Eurowag package from the chosen files to a saved invoice. importEurowagPackage creates
 * one EurowagRun, shared by the coroutines and callbacks of the import, and runImport leads it
 * through choosing, reading, loading the trucks and the review. The review's confirm either saves
 * directly or, for a draft that requires review, goes through the invoice editor. Since the screen
 * may close or the account change during a wait, both are checked again afterwards. Failures that
 * leave runImport become one message in importEurowagPackage, while an invoice stored only in part
 * is kept in the run so that the lists are still refreshed.
 */
#include "finance/fuel/ui/EurowagImportFlow.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanySessionScope.h"
#include "core/auth/EncryptionProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "documents/api/AttachFilesDialog.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "finance/api/EurowagImport.h"
#include "finance/api/FinanceProviders.h"
#include "finance/fuel/EurowagPackage.h"
#include "finance/fuel/EurowagSave.h"
#include "finance/fuel/ui/EurowagTexts.h"
#include "finance/fuel/ui/EurowagImportReviewDialog.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/ImportedInvoiceEditorDialog.h"
#include "finance/ui/InvoiceEditorPage.h"

#include <QDebug>
#include <QFileInfo>

#include <chrono>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace eurowagFlowTexts {
constexpr TextPair explanation{"Choose or drop one Eurowag ZIP, or the cover sheet and its PDFs. All costs will be saved in one "
                               "invoice entry.",
    "Изберете или плъзнете един ZIP от Eurowag, или обобщението и неговите PDF документи. Всички разходи ще се запишат в една "
    "фактура."};
constexpr TextPair formats{"ZIP or PDF files\nMax size: 50 MB per file", "ZIP или PDF файлове\nМакс. размер: 50 MB на файл"};
constexpr TextPair reading{"Reading cover sheet and transactions…", "Разчитане на обобщението и транзакциите…"};
// Thrown as an EurowagImportError, so it appears behind the packageFailed prefix.
constexpr TextPair trucksFailed{"The truck list could not be loaded. Check your connection and reopen the import.",
    "Списъкът с камиони не може да бъде зареден. Проверете връзката и отворете импорта отново."};
// Ends with a blank because the sentence of the actual failure is appended to it.
constexpr TextPair packageFailed{"The package could not be imported. Check the original files and their totals. ",
    "Пакетът не може да бъде импортиран. Проверете оригиналните файлове и техните сборове. "};
constexpr TextPair imported{"Eurowag costs imported as one invoice.", "Разходите от Eurowag са внесени в една фактура."};
} // namespace eurowagFlowTexts

namespace {

namespace flowWords = eurowagFlowTexts;

// A refused file choice: its English sentence is shown behind the package prefix.
class FileSelectionError : public std::exception {
public:
    explicit FileSelectionError(QString message) : m_message(std::move(message)) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return "FileSelectionError"; }

private:
    QString m_message;
};

// One run: its account, its snapshot and what the confirm callback leaves behind.
struct EurowagRun {
    PageContext context;
    // Becomes null when the widget is destroyed, so it has to be tested again after each wait
    // before it is used.
    QPointer<QWidget> screen;
    // Captured once at the start; later checks compare the session with that moment.
    CompanySessionScope scope;
    Language language = Language::english;
    // Filled by runImport after reading and used by the confirm steps, which hold the same run.
    EurowagImportDraft draft;
    // The invoice a failed confirm left stored. It lets runImport refresh the lists although the
    // review returned nothing.
    std::optional<Invoice> partial;

    // For places that stop quietly: a closed screen and a changed account both count as the end of
    // the run.
    bool current() const { return screen && scope.isCurrent(); }
    // For places where going on would touch the wrong account: it throws, and the user is told. A
    // closed screen is no error here and is tested separately.
    void ensureCurrent() const
    {
        if (!scope.isCurrent())
            throw EurowagAccountChanged();
    }
};

// The exception comes by reference, so typeid names the type actually thrown and not
// std::exception.
void logFailure(const char* prefix, const std::exception& error)
{
    // The failure's type and message only: no amounts, names or decrypted fields.
    qWarning().noquote() << QString::fromLatin1(prefix) + QString::fromLatin1(typeid(error).name()) + u": "_s
            + QString::fromUtf8(error.what());
}

// The chosen files with their content read, each within the picker's limit.
QList<NamedFileBytes> loadedFiles(QList<NamedFileBytes> files)
{
    try {
        // Only files whose reading was put off are read here; the others already hold their
        // content.
        for (NamedFileBytes& file : files)
            if (file.isDeferred()) {
                file.content = file.readBytes();
                // Drops the reader together with whatever it holds, as the content is now in the
                // file.
                file.readBytes = {};
            }
    } catch (const AppError& error) {
        // Changes the type but keeps the sentence: a plain AppError would reach the general
        // handler of importEurowagPackage, which shows only the general failure text.
        throw FileSelectionError(error.message());
    }
    return files;
}

// Paths that were handed in skip the dialog. An empty list means that nothing was chosen, and
// runImport then ends without a message.
QCoro::Task<QList<NamedFileBytes>> chooseFiles(std::shared_ptr<EurowagRun> run, QStringList paths)
{
    if (!paths.isEmpty()) {
        try {
            co_return pickedFilesFromPaths(paths, eurowagPickOptions(), u" is not a supported format."_s);
        } catch (const AppError& error) {
            throw FileSelectionError(error.message());
        }
    }
    const std::shared_ptr<AttachFilesDialogs> dialogs = run->context.account->read(attachFilesDialogsPoint);
    // Without a dialog provider, or once the screen has closed, this counts as nothing chosen.
    if (!dialogs || !run->screen)
        co_return QList<NamedFileBytes>();
    AttachFilesOptions options;
    options.title = financeSharedTexts::importEurowag.pick(run->language);
    options.explanation = flowWords::explanation.pick(run->language);
    options.supportedFormatsText = flowWords::formats.pick(run->language);
    options.offerLabel = false;
    options.pick = eurowagPickOptions();
    auto showing = dialogs->showAttachFilesDialog(run->screen.data(), run->context.chooser, options);
    const std::optional<AttachFilesResult> chosen = co_await std::move(showing);
    if (!chosen)
        co_return QList<NamedFileBytes>();
    co_return chosen->files;
}

// After the invoice editor stored the draft: the import's remaining steps; none keeps the editor
// open with the attachments message, and saving again repeats them.
QCoro::Task<std::optional<Invoice>> finishEditedDraft(std::shared_ptr<EurowagRun> run, Invoice saved)
{
    run->ensureCurrent();
    EurowagSaveService& service = run->context.account->read(eurowagSaveServiceProvider);
    try {
        auto finishing = service.finishEurowagDraft(std::move(saved), run->draft);
        Invoice finished = co_await std::move(finishing);
        // The steps are done, but the account or the screen is not the one the run began with, so
        // the invoice is not handed on.
        if (!run->current())
            co_return std::nullopt;
        co_return finished;
    } catch (const EurowagSettlementUnchecked& failure) {
        // Kept even though the editor stays open: if the user then cancels, runImport still learns
        // that an invoice was stored.
        run->partial = failure.invoice();
        if (run->screen)
            showErrorSnackMessage(run->screen, eurowagTexts::failed.pick(run->language));
        co_return std::nullopt;
    } catch (const EurowagAttachmentsIncomplete& failure) {
        // Leaves the handler without returning, so the message about the incomplete attachments
        // below is shown.
        run->partial = failure.invoice();
    }
    if (run->screen)
        showErrorSnackMessage(run->screen, eurowagTexts::incomplete.pick(run->language));
    co_return std::nullopt;
}

// The editable draft: the invoice editor prefilled with the composed (or found) invoice; its save
// finishes the import's remaining steps.
QCoro::Task<Invoice> openEurowagDraftEditor(std::shared_ptr<EurowagRun> run, EurowagAssignments assignments)
{
    EurowagSaveService& service = run->context.account->read(eurowagSaveServiceProvider);
    // Looked up before anything is composed, so that a repeated import continues the stored
    // invoice instead of starting a second one.
    auto finding = service.findImportedEurowagInvoice(run->draft);
    const std::optional<Invoice> found = co_await std::move(finding);
    run->ensureCurrent();
    // An invoice whose notes do not mark it as this package's import belongs to someone else's
    // entry, and editing it here would overwrite that.
    if (found && !run->draft.isImportOf(found->notes))
        throw EurowagDuplicateImport();
    ImportedInvoiceReview review;
    // The stored invoice is taken as it is; the assignments count only for a newly composed one.
    if (found)
        review.draft = *found;
    else
        review.draft = composeEurowagInvoice(run->draft, assignments);
    review.paymentType = PaymentType::credit;
    const std::optional<NamedFileBytes> cover = eurowagCoverFile(run->draft);
    // The cover sheet is passed along only while the invoice has no document, so a stored one is
    // not replaced.
    if (cover && (!found || !found->fileUrl || found->fileUrl->isEmpty()))
        review.document = cover->bytes();
    // Both callbacks hold the run itself, which keeps it alive for as long as the editor may call
    // them.
    review.scopeCurrent = [run] { return run->current(); };
    review.finishSaved = [run](Invoice saved) -> QCoro::Task<std::optional<Invoice>> {
        return finishEditedDraft(run, std::move(saved));
    };
    if (!run->screen)
        throw EurowagDraftReviewCancelled();
    auto editing = showImportedInvoiceEditorDialog(run->context, run->screen.data(), std::move(review));
    const std::optional<Invoice> edited = co_await std::move(editing);
    run->ensureCurrent();
    // The function has to return an invoice, so closing the editor without saving is reported as
    // an exception.
    if (!edited)
        throw EurowagDraftReviewCancelled();
    co_return *edited;
}

QCoro::Task<Invoice> confirmEurowagImport(std::shared_ptr<EurowagRun> run, EurowagAssignments assignments)
{
    run->ensureCurrent();
    try {
        if (run->draft.requiresReview) {
            auto editing = openEurowagDraftEditor(run, std::move(assignments));
            // Awaited inside the try, as is the save below: a failure surfaces at the co_await,
            // and only there can the handler catch it.
            co_return co_await std::move(editing);
        }
        EurowagSaveService& service = run->context.account->read(eurowagSaveServiceProvider);
        auto saving = service.saveEurowagImport(run->draft, std::move(assignments));
        co_return co_await std::move(saving);
    } catch (const EurowagAttachmentsIncomplete& failure) {
        // Noted for the refresh in runImport, then thrown on so that the review dialog learns of
        // the failure as well.
        run->partial = failure.invoice();
        throw;
    }
}

QCoro::Task<void> runImport(std::shared_ptr<EurowagRun> run, QStringList paths)
{
    ProviderContainer& account = *run->context.account;
    auto choosing = chooseFiles(run, std::move(paths));
    QList<NamedFileBytes> files = co_await std::move(choosing);
    if (!run->screen || files.isEmpty())
        co_return;
    run->ensureCurrent();

    ImportProgressNotifier notifier(ImportProgressStep{financeSharedTexts::importEurowag.pick(run->language), std::nullopt,
        flowWords::reading.pick(run->language)});
    showImportProgressDialog(run->screen.data(), notifier);
    QList<Truck> vehicles;
    try {
        // loadedFiles finishes before the background reading starts. Its refusal falls inside this
        // try too, so the progress dialog is closed.
        auto reading = readEurowagImportInBackground(loadedFiles(std::move(files)));
        run->draft = co_await std::move(reading);
        // Tested before the account, so a closed screen ends the import quietly even if the
        // account changed as well.
        if (!run->screen) {
            closeDialogAfterSave(notifier);
            co_return;
        }
        run->ensureCurrent();
        std::optional<QString> fleetFailure;
        try {
            auto loading = account.read(trucksRepositoryProvider).fetchVehicles();
            vehicles = co_await std::move(loading);
        } catch (const std::exception& error) {
            logFailure("Eurowag fleet loading failed: ", error);
            // Only noted here and thrown below, after the account check.
            fleetFailure = flowWords::trucksFailed.pick(run->language);
        }
        if (fleetFailure) {
            // A change of account can itself make the loading fail; checking it first reports that
            // change and not a missing truck list.
            run->ensureCurrent();
            throw EurowagImportError(*fleetFailure);
        }
        if (!run->screen) {
            closeDialogAfterSave(notifier);
            co_return;
        }
        run->ensureCurrent();
    } catch (...) {
        // Every way out of this block closes the progress dialog, a failure included; otherwise it
        // would stay open over the screen.
        closeDialogAfterSave(notifier);
        throw;
    }
    closeDialogAfterSave(notifier);

    // Whatever is in partial after the review therefore comes from a confirm of this review.
    run->partial.reset();
    auto reviewing = showEurowagImportReviewDialog(run->screen.data(), run->draft, std::move(vehicles),
        [run](EurowagAssignments assignments) { return confirmEurowagImport(run, std::move(assignments)); });
    const std::optional<Invoice> saved = co_await std::move(reviewing);
    if (!run->current())
        co_return;
    // Cancelled with nothing stored: there is nothing to refresh.
    if (!saved && !run->partial)
        co_return;
    std::optional<Invoice> changed = saved;
    // For example, the upload fails and the user closes the review: saved is empty, partial holds
    // the invoice, and the lists are refreshed with it.
    if (!changed)
        changed = run->partial;
    auto refreshing = refreshAfterInvoiceChange(account, changed, std::nullopt, true);
    co_await std::move(refreshing);
    // A partly stored invoice gets the refresh but not the success message.
    if (!run->current() || !saved)
        co_return;
    if (MessageHost* host = MessageHost::of(run->screen))
        host->showMessage(flowWords::imported.pick(run->language), MessageHost::Tone::floating, std::chrono::seconds(4));
}

} // namespace

// Used for the dialog and for paths handed in, so both accept the same files.
AttachmentPickOptions eurowagPickOptions()
{
    AttachmentPickOptions pick;
    pick.extensions = {u"zip"_s, u"pdf"_s};
    pick.multiple = true;
    pick.maxBytes = kEurowagPickedFileBytes;
    // Choosing does not read the content; loadedFiles does that later, where a read failure gets
    // its own message.
    pick.deferBytes = true;
    return pick;
}

QCoro::Task<void> importEurowagPackage(PageContext context, QPointer<QWidget> screen, QStringList paths)
{
    if (!context.account || !screen)
        co_return;
    auto run = std::make_shared<EurowagRun>();
    run->context = context;
    run->screen = screen;
    // Read once, so all texts of the run stay in one language and the messages need no screen to
    // choose it.
    run->language = AppStrings::of(screen).language();
    // Captured before the first wait, so that any later change of session is noticed.
    run->scope = CompanySessionScope::capture(context.account->read(backendClientProvider),
        context.account->read(encryptionServiceProvider));
    std::optional<QString> message;
    try {
        auto importing = runImport(run, std::move(paths));
        co_await std::move(importing);
    } catch (const EurowagAccountChanged&) {
        message = eurowagTexts::accountChanged.pick(run->language);
    } catch (const SessionScopeChangedError&) {
        message = eurowagTexts::accountChanged.pick(run->language);
    } catch (const EurowagImportError& error) {
        message = flowWords::packageFailed.pick(run->language) + error.message(run->language);
    } catch (const FileSelectionError& error) {
        message = flowWords::packageFailed.pick(run->language) + error.message();
    } catch (const std::exception& error) {
        logFailure("Eurowag import failed: ", error);
        message = eurowagTexts::failed.pick(run->language);
    } catch (...) {
        qWarning().noquote() << u"Eurowag import failed."_s;
        message = eurowagTexts::failed.pick(run->language);
    }
    // The handlers only choose the text. If the screen has closed meanwhile, the message is
    // dropped.
    if (message && run->screen)
        showErrorSnackMessage(run->screen, *message);
}

namespace {
class FinanceEurowagPackageImport : public EurowagPackageImport {
public:
    QCoro::Task<void> importEurowagPackage(const PageContext& context, QWidget* screen, QStringList paths) const override
    {
        // The raw pointer is wrapped before the first wait, and the context is copied into the
        // coroutine's own parameter, so neither reference has to outlive this call.
        return quorvane::importEurowagPackage(context, QPointer<QWidget>(screen), std::move(paths));
    }
};
} // namespace

std::shared_ptr<EurowagPackageImport> makeEurowagPackageImport()
{
    return std::make_shared<FinanceEurowagPackageImport>();
}

} // namespace quorvane

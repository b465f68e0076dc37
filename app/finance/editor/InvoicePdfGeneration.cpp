/*
 * Generates an invoice's PDF from the open editor, and readies an invoice with a stored file for
 * mailing. Generation runs its checks and asks for confirmation, composes the invoice from the
 * controller, lets the service write it with its PDF, then refreshes the views. An await can
 * outlast the screen or the session, so both are asked about again along the way. The objects
 * passed by reference must outlive the run.
 */
#include "finance/editor/InvoicePdfGeneration.h"

#include "core/auth/CompanySessionScope.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/shell/CommonTexts.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

namespace pdfTexts {
constexpr TextPair generated{"PDF generated and saved to the database.", "PDF файлът е генериран и запазен в базата данни."};
constexpr TextPair markedSent{"The invoice is now marked as sent.", "Фактурата вече е отбелязана като изпратена."};
constexpr TextPair copyError{"Copy error", "Копирай грешката"};
constexpr TextPair notFound{"Could not find the invoice. Please try again.", "Фактурата не е намерена. Опитайте отново."};
} // namespace pdfTexts

// No invoice, no URL and an empty URL all count as no file. A plain Invoice converts to the
// optional, so both forms can be passed.
bool hasStoredFile(const std::optional<Invoice>& invoice)
{
    return invoice && invoice->fileUrl && !invoice->fileUrl->isEmpty();
}

} // namespace

QString copyErrorText(Language language)
{
    return pdfTexts::copyError.pick(language);
}

QCoro::Task<std::optional<Invoice>> runInvoicePdfGeneration(InvoiceEditorController& controller,
    InvoiceRepository& repository, InvoiceService& service, InvoicePdfSurface& surface)
{
    const Language language = surface.language();
    if (!invoiceSourceDocumentReady(controller, repository, service, surface))
        co_return std::nullopt;
    const auto mounted = [&surface] { return surface.mounted(); };
    // The check hands back no result, so it can end the run only by throwing; calls to it belong
    // inside the try block.
    const auto active = [&surface] { surface.checkStillActive(); };
    const auto show = [&surface](const QString& text, bool error) {
        if (surface.mounted())
            surface.showMessage(text, error);
    };
    bool progressShown = false;
    const auto hideProgress = [&surface, &progressShown] {
        // The flag lets this be called twice: once before the success message and again after the
        // try block, where it then does nothing.
        if (progressShown)
            surface.hideProgress();
        progressShown = false;
    };

    std::optional<Invoice> stored;
    std::optional<QString> notCompleted;
    bool markedAsSent = false;
    std::optional<QString> completedNotice;
    std::exception_ptr failure;
    try {
        active();
        QCoro::Task<bool> checking = runInvoiceWriteChecks(controller, repository, service, surface, InvoiceWriteKind::pdf);
        if (!co_await checking)
            co_return std::nullopt;

        QCoro::Task<CompanyProfile> reading = surface.readProfile();
        const CompanyProfile profile = co_await reading;
        active();
        QCoro::Task<bool> asking = surface.confirmCompanyDetails(profile);
        if (!co_await asking)
            co_return std::nullopt;
        // The exits above need no clean-up, because progress is shown only from here on.
        active();
        surface.showProgress(commonTexts::generating.pick(language));
        progressShown = true;

        QCoro::Task<Invoice> composing = composeInvoiceFromEditor(controller, service);
        Invoice invoice = co_await composing;
        // A generated PDF is the document that goes out; the user is told of the new status.
        if (invoice.status == InvoiceStatus::draft) {
            // Only the composed copy changes here; the editor learns the new status with the saved
            // invoice. Any status but draft is kept.
            invoice.status = InvoiceStatus::sent;
            markedAsSent = true;
        }
        active();
        try {
            QCoro::Task<void> registering = surface.registerCustomer(invoice);
            co_await registering;
        } catch (const SessionScopeChangedError&) {
            // A changed session must end the run, so it goes on to the outer handler; without this
            // clause the next one would swallow it.
            throw;
        } catch (...) {
            // The registration reports its own failures.
        }

        const QString pdfLanguage = surface.pdfLanguage();
        const QString method = surface.paymentMethod();
        active();
        SaveWithPdfOptions options;
        options.profile = profile;
        options.activeCheck = active;
        options.onError = [show](const QString& text) { show(text, true); };
        // Each write the service makes is the editor's saved invoice at once: a later failure must
        // not leave the next action to store a second invoice.
        options.onSaved = [&controller, mounted](const Invoice& saved) {
            if (mounted())
                controller.setSavedInvoice(saved, hasStoredFile(saved));
        };
        // The watch spans the write: it is created before saveWithPdf and asked for its texts only
        // afterwards, so this order must stay.
        WorkOrderCompletionWatch completion(repository);
        QCoro::Task<Invoice> writing = service.saveWithPdf(std::move(invoice), pdfLanguage, method, std::move(options));
        stored = co_await writing;
        notCompleted = completion.warning(language);
        completedNotice = completion.notice(language);

        surface.putInLoadedLists(*stored);
        QCoro::Task<void> refreshing = surface.refreshViews(*stored);
        co_await refreshing;
        hideProgress();
        if (!mounted())
            co_return std::nullopt;
        QString said = pdfTexts::generated.pick(language);
        if (markedAsSent)
            said += u'\n' + pdfTexts::markedSent.pick(language);
        if (completedNotice)
            said += u'\n' + *completedNotice;
        // The warning joins the success text in one message, which is then shown as an error
        // although the PDF was made.
        if (notCompleted)
            show(said + u'\n' + *notCompleted, true);
        else
            show(said, false);
        // hasStoredFile also proves that both optionals hold a value, which the dereference of
        // `fileUrl` below relies on.
        if (surface.opensStoredPdf() && hasStoredFile(stored)) {
            QCoro::Task<void> opening = surface.openPdf(*stored->fileUrl);
            co_await opening;
        }
    } catch (...) {
        // Kept for later, so that the progress is gone before the failure is shown.
        failure = std::current_exception();
    }
    hideProgress();
    if (failure) {
        if (mounted())
            surface.showFailure(commonTexts::errorGeneratingPdf.pick(language) + failureText(failure));
        // Empty does not prove that nothing was written: refreshing the views or opening the PDF
        // can throw after the service has stored the invoice.
        co_return std::nullopt;
    }
    // Opening the PDF may have suspended the run, so the screen is asked about once more before
    // the controller is touched.
    if (stored && mounted())
        controller.setSavedInvoice(*stored, hasStoredFile(stored));
    co_return stored;
}

QCoro::Task<std::optional<Invoice>> prepareInvoiceForEmail(InvoiceEditorController& controller,
    InvoiceRepository& repository, std::function<QCoro::Task<std::optional<Invoice>>()> generatePdf,
    std::function<QCoro::Task<std::optional<Invoice>>()> save, std::function<bool()> stillValid,
    std::function<void(const QString& text, bool error)> showMessage, Language language)
{
    const bool fileOnItsWay = controller.hasPendingOriginalDocument();
    const bool fileStored = controller.isSaved() && hasStoredFile(controller.savedInvoice());
    std::optional<Invoice> result;
    // A PDF is generated only when the invoice has no file of its own. A pending original, or a
    // saved invoice with a file, needs just a save, which keeps that document as the one to mail.
    if (!fileOnItsWay && !fileStored) {
        QCoro::Task<std::optional<Invoice>> generating = generatePdf();
        result = co_await generating;
    } else {
        QCoro::Task<std::optional<Invoice>> saving = save();
        result = co_await saving;
    }
    // Stops without a message here. The id is needed for the read below, and without a file there
    // is nothing to attach.
    if (!result || !result->id || !hasStoredFile(result))
        co_return std::nullopt;
    // Dropped before the read, so that the invoice to be mailed is not answered from a cache older
    // than the save.
    repository.invalidateCache();
    QCoro::Task<std::optional<Invoice>> reading = repository.fetchInvoiceWithLines(*result->id);
    std::optional<Invoice> fresh = co_await reading;
    // Asked after the last await and before any message, so an outdated request ends silently. An
    // empty function counts as still valid.
    if (stillValid && !stillValid())
        co_return std::nullopt;
    if (!fresh) {
        // Calling an empty std::function would throw, so a caller may leave the message out.
        if (showMessage)
            showMessage(pdfTexts::notFound.pick(language), true);
        co_return std::nullopt;
    }
    co_return fresh;
}

} // namespace quorvane

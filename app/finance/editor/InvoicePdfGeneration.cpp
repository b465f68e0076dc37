#include "finance/editor/InvoicePdfGeneration.h"

#include "core/auth/CompanySessionScope.h"
#include "core/runtime/AppErrors.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

namespace pdfTexts {
constexpr TextPair generating{"Generating PDF...", "Генериране на PDF..."};
constexpr TextPair generated{"PDF generated and saved to the database.", "PDF файлът е генериран и запазен в базата данни."};
constexpr TextPair failed{"Error generating PDF: ", "Грешка при генериране на PDF: "};
constexpr TextPair copyError{"Copy error", "Копирай грешката"};
constexpr TextPair notFound{"Could not find the invoice. Please try again.", "Фактурата не е намерена. Опитайте отново."};
} // namespace pdfTexts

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
    InvoiceRepository& repository, InvoiceService& service, InvoicePdfGenerationHooks hooks)
{
    const InvoiceSaveHooks& save = hooks.save;
    const Language language = save.language;
    if (!invoiceSourceDocumentReady(controller, repository, service, save))
        co_return std::nullopt;
    const auto mounted = [&save] { return !save.mounted || save.mounted(); };
    const auto active = [&save] {
        if (save.checkStillActive)
            save.checkStillActive();
    };
    const auto show = [&save, &mounted](const QString& text, bool error) {
        if (save.showMessage && mounted())
            save.showMessage(text, error);
    };
    bool progressShown = false;
    const auto hideProgress = [&save, &progressShown] {
        if (progressShown && save.hideProgress)
            save.hideProgress();
        progressShown = false;
    };

    std::optional<Invoice> stored;
    std::exception_ptr failure;
    try {
        active();
        QCoro::Task<bool> checking = runInvoiceWriteChecks(controller, repository, service, save, InvoiceWriteKind::pdf);
        if (!co_await checking)
            co_return std::nullopt;

        if (!hooks.readProfile)
            throw StateError(u"No company profile source"_s);
        QCoro::Task<CompanyProfile> reading = hooks.readProfile();
        const CompanyProfile profile = co_await reading;
        active();
        if (hooks.confirmCompanyDetails) {
            QCoro::Task<bool> asking = hooks.confirmCompanyDetails(profile);
            if (!co_await asking)
                co_return std::nullopt;
        }
        active();
        if (save.showProgress) {
            save.showProgress(pdfTexts::generating.pick(language));
            progressShown = true;
        }

        QCoro::Task<Invoice> composing = composeInvoiceFromEditor(controller, service);
        Invoice invoice = co_await composing;
        // A generated PDF is the document that goes out.
        if (invoice.status == InvoiceStatus::draft)
            invoice.status = InvoiceStatus::sent;
        active();
        if (save.registerCustomer) {
            try {
                QCoro::Task<void> registering = save.registerCustomer(invoice);
                co_await registering;
            } catch (const SessionScopeChangedError&) {
                throw;
            } catch (...) {
                // The registration reports its own failures.
            }
        }

        const QString pdfLanguage = hooks.pdfLanguage ? hooks.pdfLanguage() : u"en"_s;
        const QString method = hooks.paymentMethod ? hooks.paymentMethod() : u"none"_s;
        active();
        SaveWithPdfOptions options;
        options.profile = profile;
        options.activeCheck = save.checkStillActive;
        options.onError = [show](const QString& text) { show(text, true); };
        // Each write the service makes is the editor's saved invoice at once: a later failure must
        // not leave the next action to store a second invoice.
        options.onSaved = [&controller, mounted](const Invoice& saved) {
            if (mounted())
                controller.setSavedInvoice(saved, hasStoredFile(saved));
        };
        QCoro::Task<Invoice> writing = service.saveWithPdf(std::move(invoice), pdfLanguage, method, std::move(options));
        stored = co_await writing;

        if (save.putInLoadedLists)
            save.putInLoadedLists(*stored);
        if (save.refreshViews) {
            QCoro::Task<void> refreshing = save.refreshViews(*stored);
            co_await refreshing;
        }
        hideProgress();
        if (!mounted())
            co_return std::nullopt;
        show(pdfTexts::generated.pick(language), false);
        if (hooks.openAfter && hasStoredFile(stored) && hooks.openPdf) {
            QCoro::Task<void> opening = hooks.openPdf(*stored->fileUrl);
            co_await opening;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    hideProgress();
    if (failure) {
        if (hooks.showFailure && mounted())
            hooks.showFailure(pdfTexts::failed.pick(language) + invoiceSaveErrorText(failure));
        co_return std::nullopt;
    }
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
    if (!fileOnItsWay && !fileStored) {
        QCoro::Task<std::optional<Invoice>> generating = generatePdf();
        result = co_await generating;
    } else {
        QCoro::Task<std::optional<Invoice>> saving = save();
        result = co_await saving;
    }
    if (!result || !result->id || !hasStoredFile(result))
        co_return std::nullopt;
    repository.invalidateCache();
    QCoro::Task<std::optional<Invoice>> reading = repository.fetchInvoiceWithLines(*result->id);
    std::optional<Invoice> fresh = co_await reading;
    if (stillValid && !stillValid())
        co_return std::nullopt;
    if (!fresh) {
        if (showMessage)
            showMessage(pdfTexts::notFound.pick(language), true);
        co_return std::nullopt;
    }
    co_return fresh;
}

} // namespace quorvane

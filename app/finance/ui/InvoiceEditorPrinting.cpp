/*
 * Prints the invoice as it stands in the editor. The coroutine asks which copies are wanted,
 * composes an invoice from the form, checks the company details and passes the result with a
 * renderer and a print service to the copying step. The shared screen state travels through the
 * pauses, and its page pointer is tested again before it serves as the parent of a dialog or a
 * print window. Failures from the composing onward end in one message on the screen.
 */
#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/ui/ModalDialogs.h"
#include "domain/common/CompanyProfileReader.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/PrintService.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/pdf/InvoicePdfProviders.h"
#include "finance/pdf/InvoicePrinting.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/InvoiceEditorScreen.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace quorvane::invoiceEditorScreenParts {
namespace {

namespace screenTexts {
constexpr TextPair saveBeforePrinting{"Save the invoice before printing.", "Запазете фактурата преди печат."};
constexpr TextPair noPrintOption{"Select at least one print option", "Изберете поне една опция за печат"};
// Ends in a colon and a space because the failure's own text is appended to it.
constexpr TextPair printFailed{"Error printing invoice: ", "Грешка при печат на фактурата: "};
} // namespace screenTexts

} // namespace

// Print: the form as it stands now of an invoice saved at least once (Print itself does not save),
// each chosen copy rendered and handed to the printing in turn, the original first.
QCoro::Task<void> printEditorInvoice(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller)
{
    // Read once, so the messages of one run stay in one language even if the setting changes
    // during a pause.
    const Language language = state->language();
    if (!controller.isSaved()) {
        state->message(screenTexts::saveBeforePrinting.pick(language), true);
        co_return;
    }
    // The printout needs a name where the form has none; the field shows what is printed.
    if (controller.fields().clientName.text().trimmed().isEmpty())
        controller.fields().clientName.setText(u"Client Name"_s);
    // Like the name above, the added line is written to the form itself, before the dialog opens.
    if (controller.fields().lineItems.isEmpty())
        controller.fields().addLine(controller.fields().defaultQuantityType);
    if (!state->page)
        co_return;
    QCoro::Task<std::optional<PrintCopiesSelection>> choosing = showPrintCopiesDialog(state->page.data());
    const std::optional<PrintCopiesSelection> copies = co_await choosing;
    if (!copies || !state->page)
        co_return;
    // Two different endings: no selection at all ends silently above, while a selection with both
    // boxes off gets a message.
    if (!copies->original && !copies->copy) {
        state->message(screenTexts::noPrintOption.pick(language), true);
        co_return;
    }
    // Declared outside the try so the closing call after the catch can reach it; it stays null
    // when a failure comes before the dialog is shown.
    std::shared_ptr<LoadingDialogHandle> progress;
    try {
        const InvoiceServicePreferences& preferences = state->account->read(invoiceServicePreferencesProvider);
        // The language of the printout is its own setting and may differ from the screen language
        // used for messages.
        const QString pdfLanguage = preferences.invoiceLanguage().value_or(u"en"_s);
        const QString method = preferences.paymentMethod().value_or(u"none"_s);
        QCoro::Task<Invoice> composing = composeInvoiceFromEditor(controller, state->account->read(invoiceServiceProvider));
        Invoice invoice = co_await composing;
        // The base invoice is marked as an original whatever the form says; which versions are
        // printed is passed on as two separate flags.
        invoice.isCopy = false;
        const auto readProfile = state->account->read(financeCompanyProfileProvider);
        QCoro::Task<std::optional<CompanyProfile>> reading = readProfile();
        const std::optional<CompanyProfile> profile = co_await reading;
        if (!state->page)
            co_return;
        // Thrown inside the try, so the user sees this text after the "Error printing invoice: "
        // prefix.
        if (!profile)
            throw StateError(financeSharedTexts::companyProfileNotFound.pick(language));
        QCoro::Task<bool> checking = checkCompanyDetails(state, profile, documentCounterparty(invoice),
            [page = state->page] { return !page.isNull(); });
        if (!(co_await checking) || !state->page)
            co_return;
        progress = showLoadingDialog(state->page.data(), financeSharedTexts::preparingPrint.pick(language));
        std::shared_ptr<InvoicePdfRenderer> renderer = state->account->read(invoicePdfRendererProvider);
        if (!renderer)
            throw StateError(u"No invoice PDF layout is installed"_s);
        // The provider gives a factory, called here with the page's window. The service and the
        // renderer stay in this coroutine's frame until the awaited printing has ended.
        std::unique_ptr<PrintService> printing = state->account->read(invoicePrintServiceProvider)(state->page->window());
        QCoro::Task<void> printed = printInvoiceCopies(*printing, *renderer, InvoicePdfRequest{invoice, *profile, pdfLanguage, method},
            copies->original, copies->copy);
        co_await printed;
    } catch (...) {
        state->message(screenTexts::printFailed.pick(language) + failureText(std::current_exception()), true);
    }
    // Reached after success and failure alike. The early returns inside the try come before the
    // dialog is opened, so they leave nothing to close.
    closeLoadingDialogOf(progress);
}

} // namespace quorvane::invoiceEditorScreenParts

/*
 * Looks up the client's VAT number by giving lookupInvoiceVatNumber an adapter over the editor,
 * which it calls back for messages, questions and the form's values. The adapter lives in the
 * coroutine frame of lookupEditorVatNumber, so it lasts until the look-up has ended. Controller
 * and widget are held by QPointer: if the page closes during a wait, later callbacks skip their
 * work or answer none. Answers reach the form through the controller alone.
 */
#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "partners/api/InvoiceVatLookup.h"

namespace quorvane::invoiceEditorScreenParts {
namespace {

namespace screenTexts {
constexpr TextPair validatingVat{"Validating VAT number...", "Проверка на ДДС номер..."};
} // namespace screenTexts

// The client block as the VAT look-up sees it: messages and the progress dialog over the page,
// the stored-customer question, and the answers written through the editor's controller.
class EditorVatLookup final : public InvoiceVatLookupEditor {
public:
    EditorVatLookup(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, QWidget* context)
        : m_state(std::move(state)), m_controller(&controller), m_context(context)
    {
    }
    // Takes the progress dialog down also when the look-up ends by an exception.
    ~EditorVatLookup() override { closeProgress(); }

    QObject* lifetimeObject() override { return m_context.data(); }
    void showMessage(const TextPair& text, const QString& detail) override
    {
        // A TextPair carries no tone, so the English text serves as the key, whatever language is
        // shown. A new error text must be added to this comparison, or it appears as a plain
        // message. The detail takes no part in it and is appended untranslated.
        const QString english = text.pick(Language::english);
        const bool error = english == commonTexts::busy.pick(Language::english)
            || english == commonTexts::errorValidatingVatNumber.pick(Language::english)
            || english == vatLookupTexts::invalidFormat.pick(Language::english);
        m_state->message(text.pick(m_state->language()) + detail, error);
    }
    void showProgress() override
    {
        if (m_context)
            m_progress = showLoadingDialog(m_context.data(), screenTexts::validatingVat.pick(m_state->language()));
    }
    void closeProgress() override
    {
        closeLoadingDialogOf(m_progress);
        m_progress.reset();
    }
    QString clientVatText() const override
    {
        // Read from the form at each call and not trimmed, so it follows what the user types
        // during the look-up.
        return m_controller ? m_controller->fields().clientVatNumber.text() : QString();
    }
    QCoro::Task<std::optional<bool>> askUseStoredCustomer(const Customer& customer) override
    {
        // The customer comes by reference, so the caller must keep it alive until the answer has
        // come.
        if (!m_context)
            co_return std::nullopt;
        QCoro::Task<std::optional<bool>> asking = showExistingCustomerDialog(m_context.data(), customer);
        co_return co_await asking;
    }
    void applyStoredCustomer(const Customer& customer) override
    {
        if (m_controller)
            m_controller->applyStoredCustomer(customer, clientVatText());
    }
    std::optional<QString> requesterVat() const override
    {
        const std::shared_ptr<FinanceDocumentsExtensions> settings = m_state->account->read(financeDocumentsExtensionsPoint);
        // Uses only a profile that is already loaded, so nothing is waited for. A missing, invalid
        // or blank one gives none; the trim serves the test, and the number is returned as stored.
        const std::optional<CompanyProfile> profile = settings ? settings->loadedCompanyProfile(*m_state->account) : std::nullopt;
        if (profile && profile->isValid && !profile->vatNumber.trimmed().isEmpty())
            return profile->vatNumber;
        return std::nullopt;
    }
    void applyVatResult(const VatLookupResult& result) override
    {
        // The address goes before the company name here; keep the order when changing the call.
        if (m_controller)
            m_controller->applyViesResult(result.address, result.companyName, result.eik, clientVatText().trimmed());
    }

private:
    std::shared_ptr<ScreenState> m_state;
    QPointer<InvoiceEditorController> m_controller;
    QPointer<QWidget> m_context;
    std::shared_ptr<LoadingDialogHandle> m_progress;
};

} // namespace

QCoro::Task<void> lookupEditorVatNumber(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QPointer<QWidget> context)
{
    // The controller reference is used only here, before the first wait; afterwards the adapter's
    // QPointer tells whether it still exists.
    EditorVatLookup editor(state, controller, context.data());
    QCoro::Task<void> looking = lookupInvoiceVatNumber(*state->account, editor);
    co_await looking;
}

} // namespace quorvane::invoiceEditorScreenParts

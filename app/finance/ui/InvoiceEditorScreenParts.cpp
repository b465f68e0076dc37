/*
 * The steps that several of the editor's actions have in common, run over one ScreenState held by
 * shared_ptr, so the state outlives a coroutine that is still waiting. The page in it is a
 * QPointer that turns null when the widget is deleted, so the steps that need the page test it
 * first and then do nothing or answer none. Services come from the account container instead,
 * which does not depend on the page. Questions travel from an action through a surface object to a
 * dialog over the page, and the answer returns as the task's result.
 */
#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanySessionScope.h"
#include "core/auth/EncryptionProviders.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/util/SofiaTime.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/CompanyDetailsDialog.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/ReportingFileOpener.h"

using namespace Qt::StringLiterals;

namespace quorvane::invoiceEditorScreenParts {

Language ScreenState::language() const
{
    // An action may ask after its page has closed; English then stands in, so the caller has a
    // language without testing the page.
    return page ? AppStrings::of(page.data()).language() : Language::english;
}

void ScreenState::message(const QString& text, bool error) const
{
    // A message for a closed page is dropped, which lets callers report a result after a wait
    // without testing the page first.
    if (!page)
        return;
    if (error)
        showErrorSnackMessage(page.data(), text);
    else
        showSnackMessage(page.data(), text);
}

// Who was signed in and which company key was held when an action began.
std::shared_ptr<CompanySessionScope> captureScope(const ScreenState& state)
{
    // Call it before the action's first co_await: both services are read at the moment of the
    // call, so a capture made after a wait would describe the session held by then.
    return std::make_shared<CompanySessionScope>(CompanySessionScope::capture(
        state.account->read(backendClientProvider), state.account->read(encryptionServiceProvider)));
}

// The client party as the form shows it now.
DocumentCounterparty editorCounterparty(const InvoiceEditorFields& fields)
{
    const QString typed = fields.invoiceNumber.text().trimmed();
    DocumentCounterparty party;
    // The number in the field wins over the saved one: " 0012 " gives "0012", while a field of
    // blanks trims to nothing and falls back to savedInvoiceNumber, which may itself be none.
    party.documentNumber = !typed.isEmpty() ? std::optional(typed) : fields.savedInvoiceNumber;
    party.clientName = fields.clientName.text();
    party.clientAddress = fields.clientAddress.text();
    party.clientVatNumber = fields.clientVatNumber.text();
    party.clientEik = fields.clientEik.text();
    return party;
}

namespace {

// The editor's incomplete-details question: asked over the page, the company settings opened
// through the router when the editor has one.
class EditorCompanyDetailsCheck final : public CompanyDetailsCheckSurface {
public:
    // The language is read through m_state because the parameter has been moved from by then; this
    // relies on m_state being declared before m_language. It is fixed here, so the whole check
    // speaks one language even if the page closes meanwhile.
    explicit EditorCompanyDetailsCheck(std::shared_ptr<ScreenState> state)
        : m_state(std::move(state)), m_language(m_state->language())
    {
    }

    bool mounted() override { return !m_state->page.isNull(); }
    quint64 sessionGeneration() override { return quint64(m_state->account->read(documentSessionProvider).generation()); }
    QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showDialog(QList<IncompleteDocumentDetails> documents) override
    {
        return ask(m_state, std::move(documents));
    }
    QCoro::Task<bool> openCompanySettings() override
    {
        // False when there is no router to open the settings with. True means only that the route
        // was pushed: the task does not wait for the user to fill in the settings or come back.
        if (!m_state->context.router)
            return finishedWith(false);
        m_state->context.router->push(u"/settings/company"_s);
        return finishedWith(true);
    }
    void showMessage(QString message) override { m_state->message(message, true); }
    Language language() override { return m_language; }

private:
    // Static, with the state passed by value: the coroutine's frame then owns what it needs while
    // the dialog is open and does not depend on this surface object.
    static QCoro::Task<std::optional<CompanyDetailsDialogChoice>> ask(std::shared_ptr<ScreenState> state,
        QList<IncompleteDocumentDetails> documents)
    {
        if (!state->page)
            co_return std::nullopt;
        QCoro::Task<std::optional<CompanyDetailsDialogChoice>> asking =
            showCompanyDetailsDialog(state->page.data(), std::move(documents));
        co_return co_await asking;
    }
    // Wraps a value that is already known in a task, as openCompanySettings has nothing to wait
    // for.
    static QCoro::Task<bool> finishedWith(bool opened) { co_return opened; }

    std::shared_ptr<ScreenState> m_state;
    Language m_language;
};

} // namespace

// The editor as the attachment actions see it: its messages, waiting dialog and the opener.
FinanceRowActionSurface attachmentSurface(std::shared_ptr<ScreenState> state)
{
    // The callbacks capture the state by value, so a copy of the surface keeps it alive. The
    // language is taken once, here.
    FinanceRowActionSurface surface;
    surface.language = state->language();
    surface.mounted = [state] { return !state->page.isNull(); };
    surface.showMessage = [state](QString text, FinanceRowActionSurface::Tone tone) {
        state->message(text, tone == FinanceRowActionSurface::Tone::error);
    };
    surface.showBusy = [state](QString text) -> std::function<void()> {
        // Without a page the caller still gets a function to call, one that does nothing, so it
        // need not tell the two cases apart.
        if (!state->page)
            return [] {};
        // The outer shared_ptr makes copies of the returned closer act on one and the same handle.
        auto handle = std::make_shared<std::shared_ptr<LoadingDialogHandle>>(showLoadingDialog(state->page.data(), text));
        return [handle] { closeLoadingDialogOf(*handle); };
    };
    // A refusal of the system's opener is said on the page.
    surface.openFile = reportingFileOpener(state->context.opener, state->language(),
        [state](const QString& text) { state->message(text, true); });
    return surface;
}

// True when the PDF may be made: nothing missing, or the user chose to generate anyway.
QCoro::Task<bool> checkCompanyDetails(std::shared_ptr<ScreenState> state, std::optional<CompanyProfile> profile,
    DocumentCounterparty party, std::function<bool()> stillValid)
{
    // The check takes a list of documents; the editor has one invoice, so it passes a single
    // party.
    QCoro::Task<bool> checking =
        ensureCompanyDetailsComplete(std::move(profile), std::make_shared<EditorCompanyDetailsCheck>(state), {std::move(party)},
            std::move(stillValid));
    co_return co_await checking;
}

// The company's switch for the payment-term question; none (and said) when it could not be read.
QCoro::Task<std::optional<bool>> readAttachmentPaymentTermsEnabled(std::shared_ptr<ScreenState> state)
{
    const std::shared_ptr<FinanceDocumentsExtensions> settings = state->account->read(financeDocumentsExtensionsPoint);
    try {
        // No extension means the question is off, which is false and not a failure; none is kept
        // for a read that failed, so callers must tell the two apart.
        if (!settings)
            co_return false;
        QCoro::Task<bool> reading = settings->attachmentPaymentTermsEnabled(*state->account);
        // Awaited inside the try, because a failure of the read is thrown at the co_await.
        co_return co_await reading;
    } catch (...) {
        state->message(financeSharedTexts::termSettingsFailed.pick(state->language()), true);
        co_return std::nullopt;
    }
}

// Today is the calendar day in Sofia by the state's clock, not the computer's own date: at 22:30
// UTC on 31 March it is already 1 April there. The answer is none when the page has gone before
// the question could be asked.
QCoro::Task<std::optional<PaymentTermStartChoice>> askPaymentTermStart(std::shared_ptr<ScreenState> state, QDate proposed)
{
    if (!state->page)
        co_return std::nullopt;
    Clock& clock = *state->clock;
    const QDate today = sofiaCalendarDay(clock.now());
    QCoro::Task<std::optional<PaymentTermStartChoice>> asking =
        choosePaymentTermStart(state->page.data(), proposed, today, clock);
    co_return co_await asking;
}

} // namespace quorvane::invoiceEditorScreenParts

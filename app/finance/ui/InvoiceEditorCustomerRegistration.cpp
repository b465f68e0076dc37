#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanySessionScope.h"
#include "core/backend/AppErrorReporter.h"
#include "core/enums/StartupEnums.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/FailureText.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "finance/api/CustomerCountProvider.h"
#include "finance/editor/InvoiceCustomerRegistration.h"
#include "finance/editor/InvoiceEditorController.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace quorvane::invoiceEditorScreenParts {
namespace {

// A registration's failure: logged, and reported while the account lives.
QCoro::Task<void> reportRegistrationFailure(
    std::shared_ptr<ScreenState> state, AsyncGuard::Ticket alive, std::exception_ptr failure)
{
    qWarning().noquote() << u"Invoice customer registration failed: "_s + failureText(failure);
    if (!alive)
        co_return;
    QCoro::Task<void> reporting = reportAppError(state->account->read(appErrorReporterProvider), failure,
        u"finance_customer"_s, u"sync_invoice_customer"_s, ErrorSeverity::warning);
    co_await reporting;
}

// The registration as the editor's screen sees it, in the session it began in.
class EditorRegistrationSurface final : public CustomerRegistrationSurface {
public:
    EditorRegistrationSurface(std::shared_ptr<ScreenState> state, bool announce)
        : m_state(std::move(state)), m_language(m_state->language()), m_scope(captureScope(*m_state)),
          m_alive(m_state->account->lifetimeTicket()), m_announce(announce)
    {
    }

    Language language() const override { return m_language; }
    void checkStillActive() override { m_scope->ensureCurrent(); }
    bool mounted() const override { return !m_state->page.isNull(); }
    void customersChanged() override
    {
        // The account may end (sign-out) while the registration's request is on its way.
        if (!m_alive)
            return;
        m_state->account->invalidate(customersListProvider);
        m_state->account->invalidate(customerCountProvider);
    }
    bool announcesNewCustomer() const override { return m_announce; }
    void showMessage(const QString& text) override { m_state->message(text, false); }
    QCoro::Task<void> report(std::exception_ptr failure) override
    {
        return reportRegistrationFailure(m_state, m_alive, failure);
    }

private:
    std::shared_ptr<ScreenState> m_state;
    Language m_language;
    std::shared_ptr<CompanySessionScope> m_scope;
    AsyncGuard::Ticket m_alive;
    bool m_announce;
};

} // namespace

// The client made a customer of the register after a save; failures are reported, not shown.
QCoro::Task<void> registerClient(std::shared_ptr<ScreenState> state, bool notify)
{
    if (!state->page)
        co_return;
    EditorRegistrationSurface surface(state, notify);
    QCoro::Task<void> registering = registerInvoiceCustomer(state->page->controller(),
        state->account->read(customersRepositoryProvider), surface);
    co_await registering;
}

} // namespace quorvane::invoiceEditorScreenParts

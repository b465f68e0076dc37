/*
 * Asks the provider behind fullServiceReminderResetPoint to reset reminders for freshly stored
 * invoices, and drops the cached vehicle costs when the reset reports a positive count. An
 * exception from either step is kept and shown through showError, so it does not reach the
 * awaiting caller.
 */
#include "finance/ui/FullServiceReminderFollowUp.h"

#include "core/runtime/FailureText.h"

#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/documents/FinanceDocumentActions.h"

namespace quorvane {

QCoro::Task<void> followStoredInvoicesWithFullServiceReminders(ProviderContainer& account, QPointer<QWidget> screen,
    QList<Invoice> stored, std::function<void(const QString& error)> showError)
{
    const std::shared_ptr<FullServiceReminderReset> reminders = account.read(fullServiceReminderResetPoint);
    if (!reminders || !screen || stored.isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        QCoro::Task<int> resetting = reminders->resetFullServiceReminders(account, screen.data(), std::move(stored));
        // The vehicles' cost figures include the service records just written.
        if (co_await resetting > 0)
            account.read(invoiceRepositoryProvider).clearVehicleCostCache();
    } catch (...) {
        failure = std::current_exception();
    }
    // The screen is checked again because it may have been destroyed while the reset was awaited.
    if (failure && screen && showError)
        showError(failureText(failure));
}

} // namespace quorvane

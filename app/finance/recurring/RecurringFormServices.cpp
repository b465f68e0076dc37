#include "finance/recurring/RecurringFormServices.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/util/DateRangePresets.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/api/RecurringInvoiceProviders.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "finance/pdf/InvoicePdfProviders.h"

namespace quorvane {

RecurringFormServices recurringFormServices(ProviderContainer& account)
{
    RecurringFormServices s;
    s.repository = account.read(recurringInvoiceRepositoryProvider);
    InvoiceRepository* invoices = &account.read(invoiceRepositoryProvider);
    s.loadInvoice = [invoices](QString id) { return invoices->fetchInvoiceWithLines(std::move(id)); };
    s.loadProfile = account.read(financeCompanyProfileProvider);
    ProviderContainer* container = &account;
    s.numberingMode = [container] { return container->read(invoiceServicePreferencesProvider).numberingMode(); };
    s.lastUsedNumber = [container] { return container->read(invoiceServicePreferencesProvider).lastUsedNumber(); };
    InvoicePdfBuilder* builder = &account.read(invoicePdfBuilderProvider);
    s.renderPdf = [builder, container](Invoice invoice, CompanyProfile profile, QString language,
                      bool recurringTemplate) -> QCoro::Task<QByteArray> {
        const InvoiceServicePreferences& preferences = container->read(invoiceServicePreferencesProvider);
        InvoicePdfOptions options;
        options.language = language;
        options.paymentMethod = preferences.paymentMethod();
        options.showAmountInWords = preferences.showAmountInWords().value_or(true);
        options.showPaymentTerms = preferences.showPaymentTerms().value_or(true);
        options.isRecurringTemplate = recurringTemplate;
        QCoro::Task<QByteArray> building = builder->build(std::move(invoice), std::move(profile), options);
        co_return co_await std::move(building);
    };
    BackendClient* client = &account.read(backendClientProvider);
    s.today = [client] { return sofiaToday(client->clock().now()); };
    s.schedulesChanged = [container] { container->invalidate(recurringSchedulesProvider); };
    const std::optional<QString> language = account.read(invoiceServicePreferencesProvider).invoiceLanguage();
    s.defaultLanguage = language.value_or(QStringLiteral("en"));
    return s;
}

} // namespace quorvane

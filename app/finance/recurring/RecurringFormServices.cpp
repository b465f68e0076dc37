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
    const InvoiceServicePreferences preferences = account.read(invoiceServicePreferencesProvider);
    s.numberingMode = preferences.numberingMode
        ? preferences.numberingMode
        : []() -> QCoro::Task<InvoiceNumberingMode> { co_return InvoiceNumberingMode::monthly; };
    s.lastUsedNumber = preferences.lastUsedNumber
        ? preferences.lastUsedNumber
        : []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; };
    InvoicePdfBuilder* builder = &account.read(invoicePdfBuilderProvider);
    s.renderPdf = [builder, preferences](Invoice invoice, CompanyProfile profile, QString language,
                      bool recurringTemplate) -> QCoro::Task<QByteArray> {
        InvoicePdfOptions options;
        options.language = language;
        options.paymentMethod = preferences.paymentMethod ? preferences.paymentMethod() : std::nullopt;
        options.showAmountInWords = (preferences.showAmountInWords ? preferences.showAmountInWords() : std::nullopt).value_or(true);
        options.showPaymentTerms = (preferences.showPaymentTerms ? preferences.showPaymentTerms() : std::nullopt).value_or(true);
        options.isRecurringTemplate = recurringTemplate;
        QCoro::Task<QByteArray> building = builder->build(std::move(invoice), std::move(profile), options);
        co_return co_await std::move(building);
    };
    BackendClient* client = &account.read(backendClientProvider);
    s.today = [client] { return sofiaToday(client->clock().now()); };
    ProviderContainer* container = &account;
    s.schedulesChanged = [container] { container->invalidate(recurringSchedulesProvider); };
    const std::optional<QString> language = preferences.invoiceLanguage ? preferences.invoiceLanguage() : std::nullopt;
    s.defaultLanguage = language.value_or(QStringLiteral("en"));
    return s;
}

} // namespace quorvane

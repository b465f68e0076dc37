/*
 * Adapts an account's provider container to the services the recurring schedule form works with.
 * The constructor reads the repository, the invoice reads, the PDF builder, the backend client and
 * the profile fetch once, while the preferences come from the container at each call. Loading and
 * rendering return the task of the service they forward to. The container and several services are
 * held by reference, so the adapter must not be used after the account is gone.
 */
#include "finance/recurring/RecurringFormServices.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/api/RecurringInvoiceProviders.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "finance/pdf/InvoicePdfProviders.h"

namespace quorvane {

namespace {

class AccountRecurringFormServices final : public RecurringFormServices {
public:
    explicit AccountRecurringFormServices(ProviderContainer& account)
        : m_account(account), m_repository(account.read(recurringInvoiceRepositoryProvider)),
          m_invoices(account.read(invoiceRepositoryProvider)), m_builder(account.read(invoicePdfBuilderProvider)),
          m_client(account.read(backendClientProvider)), m_loadProfile(account.read(financeCompanyProfileProvider))
    {
    }

    std::shared_ptr<RecurringInvoiceRepository> repository() override { return m_repository; }
    QCoro::Task<std::optional<Invoice>> loadInvoice(QString id) override { return m_invoices.fetchInvoiceWithLines(std::move(id)); }
    QCoro::Task<std::optional<CompanyProfile>> loadProfile() override { return m_loadProfile(); }
    QCoro::Task<InvoiceNumberingMode> numberingMode() override { return preferences().numberingMode(); }
    QCoro::Task<std::optional<qint64>> lastUsedNumber() override { return preferences().lastUsedNumber(); }
    QCoro::Task<QByteArray> renderPdf(Invoice invoice, CompanyProfile profile, QString language, bool recurringTemplate) override
    {
        const InvoiceServicePreferences& stored = preferences();
        InvoicePdfOptions options;
        // The caller picks the language here; the stored one reaches the form through
        // defaultLanguage().
        options.language = language;
        // Passed on as stored, unset included, whereas the two flags below turn an unset value
        // into true.
        options.paymentMethod = stored.paymentMethod();
        options.showAmountInWords = stored.showAmountInWords().value_or(true);
        options.showPaymentTerms = stored.showPaymentTerms().value_or(true);
        options.isRecurringTemplate = recurringTemplate;
        return m_builder.build(std::move(invoice), std::move(profile), options);
    }
    // The day is Sofia's, not UTC's: in winter, at UTC+2, 22:30 UTC on 31 January is already 1
    // February.
    QDate today() override { return sofiaCalendarDay(m_client.clock().now()); }
    // Drops the loaded schedule list, so that it is read again through the repository.
    void schedulesChanged() override { m_account.invalidate(recurringSchedulesProvider); }
    QString defaultLanguage() override { return preferences().invoiceLanguage().value_or(QStringLiteral("en")); }

private:
    // Read at each use: the preferences are the settings area's, not a copy taken when the form opened.
    const InvoiceServicePreferences& preferences() const { return m_account.read(invoiceServicePreferencesProvider); }

    ProviderContainer& m_account;
    // Shared ownership keeps the repository object alive for as long as the form holds these
    // services, though its provider may have called dispose() on it by then. The references beside
    // it give no such hold.
    std::shared_ptr<RecurringInvoiceRepository> m_repository;
    InvoiceRepository& m_invoices;
    InvoicePdfBuilder& m_builder;
    BackendClient& m_client;
    const std::function<QCoro::Task<std::optional<CompanyProfile>>()> m_loadProfile;
};

} // namespace

std::shared_ptr<RecurringFormServices> recurringFormServices(ProviderContainer& account)
{
    return std::make_shared<AccountRecurringFormServices>(account);
}

} // namespace quorvane

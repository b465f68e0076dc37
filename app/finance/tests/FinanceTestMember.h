#pragma once

// A signed-in member of a company on the local backend with the account's provider container:
// company key loaded, realtime token kept, document storage of the member's session.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "documents/api/DocumentProviders.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "finance/tests/FixedInvoicePreferences.h"
#include "testing/RunTask.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace quorvane::testing {

// One signed-in member with the account's container; `http` replaces the client's chain when given.
struct FinanceTestMember {
    FinanceTestMember(AccountSeed& seed, const QString& companyId, const QString& role, Clock& clock,
        std::vector<ProviderOverride> accountExtra = {}, std::vector<ProviderOverride> appExtra = {},
        std::shared_ptr<BackendHttpClient> http = nullptr)
        : client(newBackendClient(std::move(http)))
    {
        signInMemberWithCompanyKey(seed, *client, encryption.service, companyId, u"finance"_qs, userId, u"Finance"_qs, role);
        keeper.start(*client);
        storage = openCompanyStorage(*client, session, userId, companyId);
        // The invoicing preferences with nothing stored unless the account's overrides say otherwise.
        std::vector<ProviderOverride> appOverrides{
            overrideBackendClient(*client), encryption.override(), fixedInvoicePreferences()};
        appOverrides.insert(appOverrides.end(), appExtra.begin(), appExtra.end());
        app = std::make_unique<ProviderContainer>(std::move(appOverrides), clock);
        std::vector<ProviderOverride> accountOverrides{accountUserIdProvider.overrideWithValue(userId),
            companyDocumentStorageProvider.overrideWith([this](Ref&) {
                return std::shared_ptr<CompanyDocumentStorage>(storage.get(), [](CompanyDocumentStorage*) {});
            })};
        accountOverrides.insert(accountOverrides.end(), accountExtra.begin(), accountExtra.end());
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account, std::move(accountOverrides));
    }

    Invoice invoice(const QString& number)
    {
        const Invoice i = sampleInvoice(number, 1, 100, u"2099-03-31"_qs);
        return runTask(account->read(invoiceRepositoryProvider).createInvoice(i));
    }

    TestEncryption encryption;
    std::unique_ptr<BackendClient> client;
    RealtimeTokenKeeper keeper;
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    QString userId;
};

// A full-service reminders reset that records the numbers of the invoices handed to it and resets
// nothing.
class RecordingFullServiceReminders final : public FullServiceReminderReset {
public:
    explicit RecordingFullServiceReminders(QStringList& numbers) : m_numbers(numbers) {}
    QCoro::Task<int> resetFullServiceReminders(ProviderContainer&, QWidget*, QList<Invoice> invoices) const override
    {
        for (const Invoice& invoice : invoices)
            m_numbers.append(invoice.invoiceNumber);
        co_return 0;
    }

private:
    QStringList& m_numbers;
};

inline std::shared_ptr<FullServiceReminderReset> recordingFullServiceReminders(QStringList& numbers)
{
    return std::make_shared<RecordingFullServiceReminders>(numbers);
}

} // namespace quorvane::testing

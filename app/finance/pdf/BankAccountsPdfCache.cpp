#include "finance/pdf/BankAccountsPdfCache.h"

#include "finance/api/FinanceDocumentsExtensions.h"

namespace quorvane {

QCoro::Task<QList<BankAccount>> BankAccountsPdfCache::fetchUserBankAccounts()
{
    if (m_accounts)
        co_return *m_accounts;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto fetching = m_fetch();
    QList<BankAccount> accounts = co_await std::move(fetching);
    // Two documents that start before the cache is filled both read; the later answer stays. A
    // cache that ended with its account meanwhile keeps nothing, and the document still gets them.
    if (alive)
        m_accounts = accounts;
    co_return accounts;
}

QCoro::Task<QList<BankAccount>> BankAccountsPdfCache::loadBankAccountsForPdf()
{
    try {
        auto fetching = fetchUserBankAccounts();
        co_return co_await std::move(fetching);
    } catch (...) {
        // The payment block falls back to the profile's own bank data.
        co_return QList<BankAccount>{};
    }
}

const Provider<BankAccountsPdfCache> bankAccountsPdfCacheProvider{"bankAccountsPdfCache", ProviderScope::account,
    [](Ref& ref) {
        ProviderContainer* account = &ref.container();
        const std::shared_ptr<FinanceDocumentsExtensions> settings = ref.watch(financeDocumentsExtensionsPoint);
        auto cache = std::make_unique<BankAccountsPdfCache>([account, settings]() -> QCoro::Task<QList<BankAccount>> {
            if (!settings)
                co_return QList<BankAccount>{};
            co_return co_await settings->fetchBankAccounts(*account);
        });
        // Listened to, not watched: the layouts that hold this cache stay; only its copy goes.
        ref.listen(bankAccountsRevisionProvider, [raw = cache.get()] { raw->clear(); });
        return cache;
    }};

} // namespace quorvane

#pragma once

// The bank accounts printed on the account's documents, read once and kept in the account scope:
// it ends with the account (sign-out, company switch), so one account's accounts never reach
// another's documents. A failed read leaves it empty, so the next document tries again.

#include "core/models/CompanyRecords.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"

#include <QList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BankAccountsPdfCache {
public:
    using Fetch = std::function<QCoro::Task<QList<BankAccount>>()>;

    explicit BankAccountsPdfCache(Fetch fetch) : m_fetch(std::move(fetch)) {}

    // The cached list once filled; otherwise read, kept and returned. Failures propagate.
    QCoro::Task<QList<BankAccount>> fetchUserBankAccounts();
    // Never fails: an empty list when the accounts cannot be read.
    QCoro::Task<QList<BankAccount>> loadBankAccountsForPdf();
    // After a bank account was added, changed or deleted.
    void clear() { m_accounts.reset(); }
    bool isFilled() const { return m_accounts.has_value(); }

private:
    Fetch m_fetch;
    std::optional<QList<BankAccount>> m_accounts;
    // Valid while the cache lives; declared last.
    AsyncGuard m_lifetime;
};

extern const Provider<BankAccountsPdfCache> bankAccountsPdfCacheProvider;

} // namespace quorvane

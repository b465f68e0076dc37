#pragma once

// What the finance documents need of the settings area: the signed-in user's bank accounts,
// printed on invoices and notes. The settings module fills it (AppModules::extend); without it
// there is no account.

#include "core/models/CompanyRecords.h"
#include "core/runtime/ProviderContainer.h"

#include <QList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct FinanceDocumentsExtensions {
    // The user's accounts with IBAN and SWIFT decrypted, most recently changed first; throws
    // "Failed to get bank accounts: ..." when they cannot be read.
    std::function<QCoro::Task<QList<BankAccount>>(ProviderContainer& account)> fetchBankAccounts =
        [](ProviderContainer&) -> QCoro::Task<QList<BankAccount>> { co_return QList<BankAccount>{}; };
};

extern const Provider<FinanceDocumentsExtensions> financeDocumentsExtensionsProvider;

} // namespace quorvane

#pragma once

// What the finance documents need of the settings area: the issuing company's profile and the
// signed-in user's bank accounts, both printed on invoices and notes. The settings module fills
// them (AppModules::extend); without it there is no profile and no account.

#include "core/models/CompanyRecords.h"
#include "core/runtime/ProviderContainer.h"

#include <QList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct FinanceDocumentsExtensions {
    // None when the company has no profile; throws when it cannot be read.
    std::function<QCoro::Task<std::optional<CompanyProfile>>(ProviderContainer& account)> fetchCompanyProfile =
        [](ProviderContainer&) -> QCoro::Task<std::optional<CompanyProfile>> { co_return std::nullopt; };
    // The user's accounts with IBAN and SWIFT decrypted, most recently changed first; throws
    // "Failed to get bank accounts: ..." when they cannot be read.
    std::function<QCoro::Task<QList<BankAccount>>(ProviderContainer& account)> fetchBankAccounts =
        [](ProviderContainer&) -> QCoro::Task<QList<BankAccount>> { co_return QList<BankAccount>{}; };
};

extern const Provider<FinanceDocumentsExtensions> financeDocumentsExtensionsProvider;

} // namespace quorvane

#pragma once

// What the finance documents need of the settings area: the signed-in user's bank accounts,
// printed on invoices and notes, whether attachment dates start payment terms, and the Gmail
// sender of recurring invoices. The settings module fills it (AppModules::extend); without it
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
    // The Gmail address the account's documents are sent from while its connection is connected
    // (loaded when it was not yet); none otherwise (automatic e-mail of recurring invoices stays off).
    std::function<QCoro::Task<std::optional<QString>>(ProviderContainer& account)> gmailSender =
        [](ProviderContainer&) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // The company's "attachment_payment_terms_enabled" once it is read; throws with the setting's
    // failure when it cannot be read. Without the settings area it is off.
    std::function<QCoro::Task<bool>(ProviderContainer& account)> attachmentPaymentTermsEnabled =
        [](ProviderContainer&) -> QCoro::Task<bool> { co_return false; };
    // The company profile the settings already hold (their controller is not created for this);
    // none while it loads, when it failed or when the settings were not opened.
    std::function<std::optional<CompanyProfile>(ProviderContainer& account)> loadedCompanyProfile =
        [](ProviderContainer&) { return std::optional<CompanyProfile>(); };
};

extern const Provider<FinanceDocumentsExtensions> financeDocumentsExtensionsProvider;

// Raised by whoever adds, changes or deletes one of the user's bank accounts: the documents'
// copy of the accounts is read again for the next PDF.
extern const Provider<int> bankAccountsRevisionProvider;
void bankAccountsChanged(ProviderContainer& account);

} // namespace quorvane

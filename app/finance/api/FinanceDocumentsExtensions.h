#pragma once

// What the finance documents need of the settings area: the signed-in user's bank accounts,
// printed on invoices and notes, whether attachment dates start payment terms, and the Gmail
// sender of recurring invoices. The settings module implements it; without it there is no account,
// no sender, attachment dates start no payment term and no profile is held.

#include "core/models/CompanyRecords.h"
#include "core/runtime/MeetingPoint.h"

#include <QList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class FinanceDocumentsExtensions {
public:
    virtual ~FinanceDocumentsExtensions() = default;
    // The user's accounts with IBAN and SWIFT decrypted, most recently changed first; throws
    // "Failed to get bank accounts: ..." when they cannot be read.
    virtual QCoro::Task<QList<BankAccount>> fetchBankAccounts(ProviderContainer& account) const = 0;
    // The Gmail address the account's documents are sent from while its connection is connected
    // (loaded when it was not yet); none otherwise (automatic e-mail of recurring invoices stays off).
    virtual QCoro::Task<std::optional<QString>> gmailSender(ProviderContainer& account) const = 0;
    // The company's "attachment_payment_terms_enabled" once it is read; throws with the setting's
    // failure when it cannot be read.
    virtual QCoro::Task<bool> attachmentPaymentTermsEnabled(ProviderContainer& account) const = 0;
    // The company profile the settings already hold (their controller is not created for this);
    // none while it loads, when it failed or when the settings were not opened.
    virtual std::optional<CompanyProfile> loadedCompanyProfile(ProviderContainer& account) const = 0;
};

inline const OptionalPoint<FinanceDocumentsExtensions> financeDocumentsExtensionsPoint{"financeDocumentsExtensions"};

// Raised by whoever adds, changes or deletes one of the user's bank accounts: the documents'
// copy of the accounts is read again for the next PDF.
extern const Provider<int> bankAccountsRevisionProvider;
void bankAccountsChanged(ProviderContainer& account);

} // namespace quorvane

#pragma once

// The settings area's side of the finance documents, as a test sets it: each part a test leaves
// empty answers as the documents do without the settings (no account, no sender, no payment-term
// question, no profile).

#include "finance/api/FinanceDocumentsExtensions.h"

#include <functional>
#include <memory>

namespace quorvane::testing {

class FinanceDocumentsFake final : public FinanceDocumentsExtensions {
public:
    std::function<QCoro::Task<QList<BankAccount>>(ProviderContainer&)> bankAccounts;
    std::function<QCoro::Task<std::optional<QString>>(ProviderContainer&)> sender;
    std::function<QCoro::Task<bool>(ProviderContainer&)> paymentTerms;
    std::function<std::optional<CompanyProfile>(ProviderContainer&)> profile;

    QCoro::Task<QList<BankAccount>> fetchBankAccounts(ProviderContainer& account) const override
    {
        if (!bankAccounts)
            co_return QList<BankAccount>{};
        co_return co_await bankAccounts(account);
    }
    QCoro::Task<std::optional<QString>> gmailSender(ProviderContainer& account) const override
    {
        if (!sender)
            co_return std::nullopt;
        co_return co_await sender(account);
    }
    QCoro::Task<bool> attachmentPaymentTermsEnabled(ProviderContainer& account) const override
    {
        if (!paymentTerms)
            co_return false;
        co_return co_await paymentTerms(account);
    }
    std::optional<CompanyProfile> loadedCompanyProfile(ProviderContainer& account) const override
    {
        return profile ? profile(account) : std::nullopt;
    }
};

// A fake with only the payment-term setting, as the point's value.
inline std::shared_ptr<FinanceDocumentsExtensions> paymentTermsSetting(std::function<QCoro::Task<bool>(ProviderContainer&)> enabled)
{
    auto fake = std::make_shared<FinanceDocumentsFake>();
    fake->paymentTerms = std::move(enabled);
    return fake;
}

} // namespace quorvane::testing

/*
 * Pairs the default currency of the account's exchange rates with a conversion function, and hands
 * out a fresh pair each time the provider of those rates notifies its listeners.
 */
#include "finance/ui/AccountCurrencyConverter.h"

#include "core/runtime/ProviderContainer.h"
#include "finance/api/ExchangeRateService.h"
#include "finance/api/FinanceProviders.h"

namespace quorvane {

// The returned function keeps a reference to the account and reads the service again on each call,
// so it must not outlive the account.
DisplayCurrencyConverter accountCurrencyConverter(ProviderContainer& account)
{
    // The conversions run in the account's conversion cache, which ends with the account.
    return {account.read(exchangeRateServiceProvider).defaultCurrency(),
        [&account](QString from, QString to, double amount) {
            return account.read(exchangeRateServiceProvider).convert(std::move(from), std::move(to), amount);
        }};
}

std::unique_ptr<ProviderSubscription> followAccountCurrencyConverter(ProviderContainer& account,
    std::function<void(DisplayCurrencyConverter)> apply)
{
    return account.listen(exchangeRateServiceProvider,
        [&account, apply = std::move(apply)] { apply(accountCurrencyConverter(account)); });
}

} // namespace quorvane

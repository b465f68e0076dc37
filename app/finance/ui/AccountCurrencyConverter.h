#pragma once

// The invoice lists' currency converter of a signed-in account. The account's exchange rates are
// made anew whenever the profile changes (its default currency is the lists' base currency), so a
// list holds no rates of its own: each conversion goes through the ones the account holds then.

#include "finance/lists/InvoiceAmountConversion.h"

#include <functional>
#include <memory>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The base currency the account's rates now convert into, and conversions through whichever rates
// the account holds when each one starts.
DisplayCurrencyConverter accountCurrencyConverter(ProviderContainer& account);

// Gives `apply` the account's converter again each time its rates are made anew, until the
// subscription ends.
std::unique_ptr<ProviderSubscription> followAccountCurrencyConverter(ProviderContainer& account,
    std::function<void(DisplayCurrencyConverter)> apply);

} // namespace quorvane

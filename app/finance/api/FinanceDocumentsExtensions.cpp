/*
 * Keeps a per-account counter, starting at 0, that moves with each bank account change.
 */
#include "finance/api/FinanceDocumentsExtensions.h"

namespace quorvane {

const Provider<int> bankAccountsRevisionProvider{"bankAccountsRevision", ProviderScope::account, [](Ref&) { return 0; }};

void bankAccountsChanged(ProviderContainer& account)
{
    // A differing value marks the change.
    account.set(bankAccountsRevisionProvider, account.read(bankAccountsRevisionProvider) + 1);
}

} // namespace quorvane

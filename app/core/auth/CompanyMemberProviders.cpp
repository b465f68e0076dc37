/*
 * Reads the membership row once per storage scope and derives the owner flag from that same read,
 * so the two cannot disagree about the account.
 */
#include "core/auth/CompanyMemberProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyRepository.h"

namespace quorvane {

bool isCompanyOwnerRole(const std::optional<CompanyMember>& member)
{
    // No membership at all also counts as not the owner.
    return member && member->role == QLatin1String("owner");
}

} // namespace quorvane

namespace quorvane {

const FutureProvider<std::optional<CompanyMember>> currentCompanyMemberProvider{"currentCompanyMember",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<std::optional<CompanyMember>> {
        // The value is not used; watching it is what makes the membership be read again when the
        // scope changes.
        ref.watch(storageScopeKeyProvider);
        CompanyMembershipRepository& repository = ref.watch(companyMembershipRepositoryProvider);
        co_return co_await repository.fetchCurrentCompanyMember();
    }};

const FutureProvider<bool> isCompanyOwnerProvider{"isCompanyOwner", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<bool> {
        auto member = watchFuture(ref, currentCompanyMemberProvider);
        // A failed membership read is thrown again by this co_await, so it becomes this provider's
        // failure rather than false.
        co_return isCompanyOwnerRole(co_await std::move(member));
    }};

} // namespace quorvane

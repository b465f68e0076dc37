#pragma once

// The account-scoped team data: the repository, the member and pending-invitation lists (rebuilt
// when the signed-in user or company changes, reloaded when invalidated after a team action), and
// the claim review's service and list.

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/data/CompanyMemberProviders.h"
#include "core/data/DataProviders.h"
#include "core/runtime/FutureProvider.h"
#include "team/data/CompanyVerificationService.h"
#include "team/data/TeamRepository.h"

namespace quorvane {

inline const Provider<TeamRepository> teamRepositoryProvider{"teamRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TeamRepository>(ref.watch(backendClientProvider)); }};

inline const FutureProvider<QList<CompanyMember>> teamMembersProvider{"teamMembers", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<CompanyMember>> {
        ref.watch(storageScopeKeyProvider);
        TeamRepository& repository = ref.watch(teamRepositoryProvider);
        co_return co_await repository.fetchTeamMembers();
    }};

// Without a known company the list is empty: there is nobody to have invited.
inline const FutureProvider<QList<CompanyInvitation>> pendingInvitationsProvider{"pendingInvitations",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CompanyInvitation>> {
        ref.watch(storageScopeKeyProvider);
        TeamRepository& repository = ref.watch(teamRepositoryProvider);
        BackendClient& client = ref.watch(backendClientProvider);
        const std::optional<QString> companyId = co_await resolveCurrentCompanyId(client);
        if (!companyId)
            co_return QList<CompanyInvitation>();
        co_return co_await repository.fetchPendingInvitations(*companyId, client.clock().now().toUtc());
    }};

inline const Provider<CompanyVerificationService> companyVerificationServiceProvider{"companyVerificationService",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyVerificationService>(ref.watch(backendClientProvider)); }};

inline const FutureProvider<bool> isPlatformAdminProvider{"isPlatformAdmin", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<bool> {
        ref.watch(storageScopeKeyProvider);
        co_return co_await ref.watch(companyVerificationServiceProvider).isPlatformAdmin();
    }};

inline const FutureProvider<QList<CompanyVerificationClaim>> pendingCompanyClaimsProvider{"pendingCompanyClaims",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CompanyVerificationClaim>> {
        co_return co_await ref.watch(companyVerificationServiceProvider).listPendingClaims();
    }};

} // namespace quorvane

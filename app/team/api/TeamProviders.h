#pragma once

// The account-scoped team data: the repository, the member and pending-invitation lists (rebuilt
// when the signed-in user or company changes, reloaded when invalidated after a team action), and
// the claim review's service and list.

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/FutureProvider.h"
#include "team/data/CompanyVerificationService.h"
#include "team/data/TeamRepository.h"

namespace quorvane {

extern const Provider<TeamRepository> teamRepositoryProvider;

extern const FutureProvider<QList<CompanyMember>> teamMembersProvider;

// Without a known company the list is empty: there is nobody to have invited.
extern const FutureProvider<QList<CompanyInvitation>> pendingInvitationsProvider;

extern const Provider<CompanyVerificationService> companyVerificationServiceProvider;

extern const FutureProvider<bool> isPlatformAdminProvider;

extern const FutureProvider<QList<CompanyVerificationClaim>> pendingCompanyClaimsProvider;

} // namespace quorvane

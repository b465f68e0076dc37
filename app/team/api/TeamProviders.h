#pragma once

// The account-scoped team data: the repository, the member and pending-invitation lists (rebuilt
// when the signed-in user or company changes, reloaded when invalidated after a team action), and
// the claim review's service and list.

#include "core/auth/AccountContext.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/FutureProvider.h"
#include "partners/api/VatValidationAudit.h"
#include "team/api/CompanyVerificationService.h"
#include "team/api/TeamRepository.h"

#include <memory>

namespace quorvane {

extern const Provider<TeamRepository> teamRepositoryProvider;

extern const FutureProvider<QList<CompanyMember>> teamMembersProvider;

// Without a known company the list is empty: there is nobody to have invited.
extern const FutureProvider<QList<CompanyInvitation>> pendingInvitationsProvider;

extern const Provider<CompanyVerificationService> companyVerificationServiceProvider;

extern const FutureProvider<bool> isPlatformAdminProvider;

extern const FutureProvider<QList<CompanyVerificationClaim>> pendingCompanyClaimsProvider;

// The same procedures over the application's backend client, for the onboarding and invitation
// pages: they act for the signed-in session while its account's container may not be open yet
// (right after a sign-in). None of them keeps account data.
extern const Provider<TeamRepository> sessionTeamRepositoryProvider;
extern const Provider<CompanyMembershipRepository> sessionMembershipRepositoryProvider;
// Where the onboarding records VAT evidence before the account's own writer exists.
extern const Provider<std::shared_ptr<VatValidationAuditSink>> sessionVatValidationAuditSinkProvider;

} // namespace quorvane

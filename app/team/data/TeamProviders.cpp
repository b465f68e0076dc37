/*
 * Builds the team's repositories and services on the watched backend client and loads the lists
 * and the administrator flag through them. Each loader watches its dependencies before its first
 * wait, so a change in one of them can start a new load. The account-scoped objects can end during
 * a wait, which matters to a loader that needs them again afterwards. The three session providers
 * at the end name no account scope.
 */
#include "team/api/TeamProviders.h"

#include "core/auth/AuthProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/OwnerGone.h"

namespace quorvane {

// The repository holds a plain reference to the client, so it must not be used beyond the client's
// life.
const Provider<TeamRepository> teamRepositoryProvider{"teamRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TeamRepository>(ref.watch(backendClientProvider)); }};

const FutureProvider<QList<CompanyMember>> teamMembersProvider{"teamMembers", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<CompanyMember>> {
        // The key's value is not used; watching it ties the list to the signed-in user and
        // company.
        ref.watch(storageScopeKeyProvider);
        TeamRepository& repository = ref.watch(teamRepositoryProvider);
        co_return co_await repository.fetchTeamMembers();
    }};

const FutureProvider<QList<CompanyInvitation>> pendingInvitationsProvider{"pendingInvitations",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CompanyInvitation>> {
        ref.watch(storageScopeKeyProvider);
        TeamRepository& repository = ref.watch(teamRepositoryProvider);
        BackendClient& client = ref.watch(backendClientProvider);
        // The repository ends with the account, also while the company is looked up.
        const AsyncGuard::Ticket alive = ref.ticket();
        // Looking up the company is a wait of its own, so the references taken above may be stale
        // when it returns.
        const std::optional<QString> companyId = co_await resolveCurrentCompanyId(client);
        if (!companyId)
            co_return QList<CompanyInvitation>();
        // Checked before `repository` and `client` are touched again. The empty result above uses
        // neither, so it needs no check.
        if (!alive)
            throw OwnerGoneError();
        // The time is read after the lookup, so an invitation that expired during it is not
        // listed.
        co_return co_await repository.fetchPendingInvitations(*companyId, client.clock().now().toUtc());
    }};

const Provider<CompanyVerificationService> companyVerificationServiceProvider{"companyVerificationService",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyVerificationService>(ref.watch(backendClientProvider)); }};

const FutureProvider<bool> isPlatformAdminProvider{"isPlatformAdmin", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<bool> {
        ref.watch(storageScopeKeyProvider);
        co_return co_await ref.watch(companyVerificationServiceProvider).isPlatformAdmin();
    }};

const FutureProvider<QList<CompanyVerificationClaim>> pendingCompanyClaimsProvider{"pendingCompanyClaims",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CompanyVerificationClaim>> {
        // A refusal by the server throws out of this loader, so it can be told from an empty list
        // of claims.
        co_return co_await ref.watch(companyVerificationServiceProvider).listPendingClaims();
    }};

const Provider<TeamRepository> sessionTeamRepositoryProvider{"sessionTeamRepository",
    [](Ref& ref) { return std::make_unique<TeamRepository>(ref.watch(backendClientProvider)); }};

const Provider<CompanyMembershipRepository> sessionMembershipRepositoryProvider{"sessionMembershipRepository",
    [](Ref& ref) { return std::make_unique<CompanyMembershipRepository>(ref.watch(backendClientProvider)); }};

const Provider<std::shared_ptr<VatValidationAuditSink>> sessionVatValidationAuditSinkProvider{
    "sessionVatValidationAuditSink", [](Ref& ref) {
        // The explicit conversion makes the lambda return the interface pointer that the provider
        // is declared with, not one to the concrete class.
        return std::shared_ptr<VatValidationAuditSink>(std::make_shared<BackendVatValidationAudit>(ref.watch(backendClientProvider)));
    }};

} // namespace quorvane

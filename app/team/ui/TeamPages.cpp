#include "team/ui/TeamPages.h"

#include "core/auth/AccountError.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountRepository.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/auth/ProfileController.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/PageRegistry.h"
#include "core/shell/RouteTable.h"
#include "partners/api/ViesProviders.h"
#include "team/data/MembershipWatch.h"
#include "team/api/TeamProviders.h"
#include "team/ui/AcceptInvitationScreen.h"
#include "team/ui/OnboardingScreen.h"


namespace quorvane {

namespace {

// The page may be built before the signed-in account's container is open (the redirect after a
// sign-in runs first), so every port looks the account up when it runs; what needs only the
// session goes through the application's backend client.
OnboardingPorts onboardingPorts(std::function<TeamPagesContext()> context, const TeamPagesContext& now)
{
    ProviderContainer& app = *now.app;
    BackendClient& client = app.read(backendClientProvider);
    auto team = std::make_shared<TeamRepository>(client);
    OnboardingPorts ports;
    ports.hasCompanyMembership = [&app] { return app.read(accountRepositoryProvider).hasCompanyMembership(); };
    ports.refreshAccount = [context]() -> QCoro::Task<void> {
        ProviderContainer* account = context().account;
        if (!account)
            co_return;
        account->invalidate(currentCompanyMemberProvider);
        ProfileController& profile = account->read(profileControllerProvider);
        co_await profile.refresh();
    };
    ports.checkVat = [context](QString country, QString number) -> QCoro::Task<VatCheckResult> {
        ProviderContainer* account = context().account;
        if (!account)
            throw AccountError(QStringLiteral("User not authenticated"));
        ViesClient& vies = account->read(viesClientProvider);
        co_return co_await vies.checkVatNumberVies(country, number);
    };
    ports.createCompanyFromVat = [team](QString address, QString name, QString vat) {
        return team->createCompanyFromVat(address, name, vat);
    };
    ports.recordVatEvidence = [context, &client](VatCheckResult result, QString companyId) {
        ProviderContainer* account = context().account;
        std::shared_ptr<VatValidationAuditSink> writer = account
            ? account->read(vatValidationAuditSinkProvider)
            : std::make_shared<BackendVatValidationAudit>(client);
        startOwnedTask(AsyncGuard::ticketFor(&client), QStringLiteral("vatEvidence"),
            [writer, result, companyId] { return recordVatValidationEvent(writer, result, companyId); });
    };
    ports.navigate = now.navigate;
    ports.signOut = now.signOut;
    return ports;
}

// As above, the account is looked up when a port runs; "signed in" is the backend client's own
// session.
AcceptInvitationPorts invitationPorts(std::function<TeamPagesContext()> context, const TeamPagesContext& now)
{
    AcceptInvitationPorts ports;
    BackendClient& client = now.app->read(backendClientProvider);
    ports.signedIn = [&client] { return client.auth().currentUser().has_value(); };
    // The repositories live as long as the screen's ports, so their running calls keep them.
    auto memberships = std::make_shared<CompanyMembershipRepository>(client);
    auto team = std::make_shared<TeamRepository>(client);
    ports.findInvitation = [memberships](QString code) { return memberships->findPendingInvitationByCode(code); };
    ports.acceptInvitation = [team](QString code) { return team->acceptInvitation(code); };
    ports.afterJoin = [context] {
        ProviderContainer* account = context().account;
        if (!account)
            return;
        account->invalidate(currentCompanyMemberProvider);
        account->invalidate(teamMembersProvider);
        account->invalidate(pendingInvitationsProvider);
        ProfileController& profile = account->read(profileControllerProvider);
        startOwnedTask(&profile, QStringLiteral("profileRefresh"), [&profile] { return profile.refresh(); });
    };
    ports.showMessage = now.showMessage;
    ports.navigate = now.navigate;
    ports.now = [&client] { return client.clock().now(); };
    return ports;
}

} // namespace

void registerTeamPages(PageRegistry& pages, std::function<TeamPagesContext()> context)
{
    pages.registerPage(QStringLiteral("/onboarding"), [context](const RouterState& state) -> QWidget* {
        return new OnboardingScreen(onboardingPorts(context, context()), state.query(QStringLiteral("inviteCode")));
    });
    pages.registerPage(QStringLiteral("/accept-invitation"), [context](const RouterState& state) -> QWidget* {
        return new AcceptInvitationScreen(invitationPorts(context, context()), state.query(QStringLiteral("code")));
    });
}

std::unique_ptr<MembershipWatch> followOwnMembership(ProviderContainer& account, std::function<void(const QString&)> navigate)
{
    BackendClient& client = account.read(backendClientProvider);
    const std::optional<QString> userId = account.read(accountUserIdProvider);
    if (!userId)
        return nullptr;
    auto watch = std::make_unique<MembershipWatch>(client.realtime(), *userId);
    QObject::connect(watch.get(), &MembershipWatch::membershipChanged, watch.get(), [&account, navigate](bool present) {
        account.invalidate(currentCompanyMemberProvider);
        if (!present && navigate)
            navigate(QStringLiteral("/onboarding"));
    });
    return watch;
}

} // namespace quorvane

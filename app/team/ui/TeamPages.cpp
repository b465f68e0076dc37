#include "team/ui/TeamPages.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/auth/ProfileController.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/data/CompanyMemberProviders.h"
#include "core/shell/PageRegistry.h"
#include "core/shell/RouteTable.h"
#include "partners/vies/ViesProviders.h"
#include "team/data/MembershipWatch.h"
#include "team/data/TeamProviders.h"
#include "team/ui/AcceptInvitationScreen.h"
#include "team/ui/OnboardingScreen.h"

#include <QLabel>

namespace quorvane {

namespace {

OnboardingPorts onboardingPorts(const TeamPagesContext& context)
{
    ProviderContainer& account = *context.account;
    OnboardingPorts ports;
    ports.hasCompanyMembership = [&account] { return account.read(accountRepositoryProvider).hasCompanyMembership(); };
    ports.refreshAccount = [&account]() -> QCoro::Task<void> {
        account.invalidate(currentCompanyMemberProvider);
        co_await account.read(profileControllerProvider).refresh();
    };
    ports.checkVat = [&account](QString country, QString number) {
        return account.read(viesClientProvider).checkVatNumberVies(country, number);
    };
    ports.createCompanyFromVat = [&account](QString address, QString name, QString vat) {
        return account.read(teamRepositoryProvider).createCompanyFromVat(address, name, vat);
    };
    ports.recordVatEvidence = [&account](VatCheckResult result, QString companyId) {
        startOwnedTask(AsyncGuard::ticketFor(&account.read(backendClientProvider)), QStringLiteral("vatEvidence"),
            [writer = account.read(vatValidationAuditSinkProvider), result, companyId] {
                return recordVatValidationEvent(writer, result, companyId);
            });
    };
    ports.navigate = context.navigate;
    ports.signOut = context.signOut;
    return ports;
}

AcceptInvitationPorts invitationPorts(const TeamPagesContext& context)
{
    AcceptInvitationPorts ports;
    ProviderContainer* account = context.account;
    BackendClient& client = (account ? *account : *context.app).read(backendClientProvider);
    ports.signedIn = [account] { return account != nullptr; };
    // The repositories live as long as the screen's ports, so their running calls keep them.
    auto memberships = std::make_shared<CompanyMembershipRepository>(client);
    auto team = std::make_shared<TeamRepository>(client);
    ports.findInvitation = [memberships](QString code) { return memberships->findPendingInvitationByCode(code); };
    ports.acceptInvitation = [team](QString code) { return team->acceptInvitation(code); };
    ports.afterJoin = [account] {
        if (!account)
            return;
        account->invalidate(currentCompanyMemberProvider);
        account->invalidate(teamMembersProvider);
        account->invalidate(pendingInvitationsProvider);
        ProfileController& profile = account->read(profileControllerProvider);
        startOwnedTask(&profile, QStringLiteral("profileRefresh"), [&profile] { return profile.refresh(); });
    };
    ports.showMessage = context.showMessage;
    ports.navigate = context.navigate;
    ports.now = [&client] { return client.clock().now(); };
    return ports;
}

} // namespace

void registerTeamPages(PageRegistry& pages, std::function<TeamPagesContext()> context)
{
    pages.registerPage(QStringLiteral("/onboarding"), [context](const RouterState& state) -> QWidget* {
        const TeamPagesContext c = context();
        if (!c.account)
            return new QLabel;
        return new OnboardingScreen(onboardingPorts(c), state.query(QStringLiteral("inviteCode")));
    });
    pages.registerPage(QStringLiteral("/accept-invitation"), [context](const RouterState& state) -> QWidget* {
        const TeamPagesContext c = context();
        return new AcceptInvitationScreen(invitationPorts(c), state.query(QStringLiteral("code")));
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

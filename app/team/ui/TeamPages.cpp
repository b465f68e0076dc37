#include "team/ui/TeamPages.h"

#include "core/auth/AccountError.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountRepository.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/auth/ProfileController.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/SignalWait.h"
#include "core/shell/AppModules.h"
#include "partners/api/ViesProviders.h"
#include "settings/api/OnboardingCompanyProfile.h"
#include "team/api/TeamProviders.h"
#include "team/ui/AcceptInvitationScreen.h"
#include "team/ui/OnboardingScreen.h"

#include <QPointer>

namespace quorvane {

namespace {

// The signed-in account's container when a port runs; none before it opens.
ProviderContainer* openAccount(AccountSession* session)
{
    return session ? session->container() : nullptr;
}

// The account's container once it is open: right after a sign-in the page shows a moment before
// the account opens, and what a user asks for in that moment waits for it (as long as a sign-in
// may take) instead of failing as if nobody were signed in.
QCoro::Task<ProviderContainer*> accountOnceOpen(QPointer<AccountSession> session)
{
    while (session && !session->container()) {
        // Named: g++ 12 mishandles coroutine temporaries inside a condition.
        auto changed = nextSignal(session.data(), &AccountSession::accountChanged, std::chrono::milliseconds(20000));
        const bool fired = co_await std::move(changed);
        if (!fired)
            break;
    }
    co_return openAccount(session.data());
}

// The page may be built before the signed-in account's container is open (the redirect after a
// sign-in runs first), so every port looks the account up when it runs; what needs only the
// session goes through the application's container.
OnboardingPorts onboardingPorts(const PageContext& context)
{
    ProviderContainer& app = *context.app;
    AccountSession* session = context.session;
    BackendClient& client = app.read(backendClientProvider);
    TeamRepository& team = app.read(sessionTeamRepositoryProvider);
    OnboardingPorts ports;
    ports.hasCompanyMembership = [&app] { return app.read(accountRepositoryProvider).hasCompanyMembership(); };
    ports.refreshAccount = [session]() -> QCoro::Task<void> {
        ProviderContainer* account = openAccount(session);
        if (!account)
            co_return;
        account->invalidate(currentCompanyMemberProvider);
        ProfileController& profile = account->read(profileControllerProvider);
        co_await profile.refresh();
    };
    ports.checkVat = [session = QPointer<AccountSession>(session)](QString country, QString number) -> QCoro::Task<VatCheckResult> {
        auto opening = accountOnceOpen(session);
        ProviderContainer* account = co_await std::move(opening);
        if (!account)
            throw AccountError(QStringLiteral("User not authenticated"));
        ViesClient& vies = account->read(viesClientProvider);
        co_return co_await vies.checkVatNumberVies(country, number);
    };
    ports.createCompanyFromVat = [&team](QString address, QString name, QString vat) {
        return team.createCompanyFromVat(address, name, vat);
    };
    ports.recordVatEvidence = [session, &app, &client](VatCheckResult result, QString companyId) {
        ProviderContainer* account = openAccount(session);
        std::shared_ptr<VatValidationAuditSink> writer = account ? account->read(vatValidationAuditSinkProvider)
                                                                 : app.read(sessionVatValidationAuditSinkProvider);
        startOwnedTask(AsyncGuard::ticketFor(&client), QStringLiteral("vatEvidence"),
            [writer, result, companyId] { return recordVatValidationEvent(writer, result, companyId); });
    };
    ports.storeCompanyProfile = [session](VatCheckResult verified, QString vat, QString name,
                                    QString address) -> QCoro::Task<void> {
        ProviderContainer* account = openAccount(session);
        if (!account)
            co_return;
        co_await storeOnboardingCompanyProfile(*account, vat, name, address, verified);
    };
    ports.navigate = [navigate = context.navigate](const QString& location) {
        if (navigate)
            navigate(location, false);
    };
    ports.signOut = context.signOut;
    return ports;
}

// As above, the account is looked up when a port runs; "signed in" is the backend client's own
// session.
AcceptInvitationPorts invitationPorts(const PageContext& context)
{
    ProviderContainer& app = *context.app;
    AccountSession* session = context.session;
    AcceptInvitationPorts ports;
    BackendClient& client = app.read(backendClientProvider);
    ports.signedIn = [&client] { return client.auth().currentUser().has_value(); };
    CompanyMembershipRepository& memberships = app.read(sessionMembershipRepositoryProvider);
    TeamRepository& team = app.read(sessionTeamRepositoryProvider);
    ports.findInvitation = [&memberships](QString code) { return memberships.findPendingInvitationByCode(code); };
    ports.acceptInvitation = [&team](QString code) { return team.acceptInvitation(code); };
    ports.afterJoin = [session] {
        ProviderContainer* account = openAccount(session);
        if (!account)
            return;
        account->invalidate(currentCompanyMemberProvider);
        account->invalidate(teamMembersProvider);
        account->invalidate(pendingInvitationsProvider);
        ProfileController& profile = account->read(profileControllerProvider);
        startOwnedTask(&profile, QStringLiteral("profileRefresh"), [&profile] { return profile.refresh(); });
    };
    ports.showMessage = context.showMessage;
    ports.navigate = [navigate = context.navigate](const QString& location) {
        if (navigate)
            navigate(location, false);
    };
    ports.now = [&client] { return client.clock().now(); };
    return ports;
}

} // namespace

void registerTeamPages(AppModules& modules)
{
    modules.addPage(QStringLiteral("/onboarding"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return new OnboardingScreen(onboardingPorts(context), state.query(QStringLiteral("inviteCode")));
    });
    modules.addPage(QStringLiteral("/accept-invitation"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return new AcceptInvitationScreen(invitationPorts(context), state.query(QStringLiteral("code")));
    });
}

} // namespace quorvane

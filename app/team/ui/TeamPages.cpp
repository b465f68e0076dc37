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

// Where a page sends the user: the shell's navigation, or nowhere when the page stands alone.
void goTo(const PageContext& context, const QString& location)
{
    if (context.navigate)
        context.navigate(location, false);
}

// The page may be built before the signed-in account's container is open (the redirect after a
// sign-in runs first), so every port looks the account up when it runs; what needs only the
// session goes through the application's container.
class AccountOnboarding : public OnboardingPorts {
public:
    explicit AccountOnboarding(const PageContext& context)
        : m_context(context), m_app(*context.app), m_session(context.session), m_client(m_app.read(backendClientProvider)),
          m_team(m_app.read(sessionTeamRepositoryProvider))
    {
    }

    QCoro::Task<bool> hasCompanyMembership() override { return m_app.read(accountRepositoryProvider).hasCompanyMembership(); }

    QCoro::Task<void> refreshAccount() override
    {
        ProviderContainer* account = openAccount(m_session);
        if (!account)
            co_return;
        account->invalidate(currentCompanyMemberProvider);
        ProfileController& profile = account->read(profileControllerProvider);
        co_await profile.refresh();
    }

    QCoro::Task<VatCheckResult> checkVat(QString country, QString number) override
    {
        auto opening = accountOnceOpen(m_session);
        ProviderContainer* account = co_await std::move(opening);
        if (!account)
            throw AccountError(QStringLiteral("User not authenticated"));
        ViesClient& vies = account->read(viesClientProvider);
        co_return co_await vies.checkVatNumberVies(country, number);
    }

    QCoro::Task<QString> createCompanyFromVat(QString address, QString name, QString vat) override
    {
        return m_team.createCompanyFromVat(address, name, vat);
    }

    void recordVatEvidence(VatCheckResult result, QString companyId) override
    {
        ProviderContainer* account = openAccount(m_session);
        std::shared_ptr<VatValidationAuditSink> writer = account ? account->read(vatValidationAuditSinkProvider)
                                                                 : m_app.read(sessionVatValidationAuditSinkProvider);
        startOwnedTask(AsyncGuard::ticketFor(&m_client), QStringLiteral("vatEvidence"),
            [writer, result, companyId] { return recordVatValidationEvent(writer, result, companyId); });
    }

    QCoro::Task<void> storeCompanyProfile(VatCheckResult verified, QString vat, QString name, QString address) override
    {
        ProviderContainer* account = openAccount(m_session);
        if (!account)
            co_return;
        co_await storeOnboardingCompanyProfile(*account, vat, name, address, verified);
    }

    void navigate(QString location) override { goTo(m_context, location); }

    void signOut() override
    {
        if (m_context.signOut)
            m_context.signOut();
    }

private:
    PageContext m_context;
    ProviderContainer& m_app;
    QPointer<AccountSession> m_session;
    BackendClient& m_client;
    TeamRepository& m_team;
};

// As above, the account is looked up when a port runs; "signed in" is the backend client's own
// session.
class AccountInvitation : public AcceptInvitationPorts {
public:
    explicit AccountInvitation(const PageContext& context)
        : m_context(context), m_session(context.session), m_client(context.app->read(backendClientProvider)),
          m_memberships(context.app->read(sessionMembershipRepositoryProvider)),
          m_team(context.app->read(sessionTeamRepositoryProvider))
    {
    }

    bool signedIn() override { return m_client.auth().currentUser().has_value(); }

    QCoro::Task<std::optional<CompanyInvitation>> findInvitation(QString code) override
    {
        return m_memberships.findPendingInvitationByCode(code);
    }

    QCoro::Task<AcceptInvitationResult> acceptInvitation(QString code) override { return m_team.acceptInvitation(code); }

    void afterJoin() override
    {
        ProviderContainer* account = openAccount(m_session);
        if (!account)
            return;
        account->invalidate(currentCompanyMemberProvider);
        account->invalidate(teamMembersProvider);
        account->invalidate(pendingInvitationsProvider);
        ProfileController& profile = account->read(profileControllerProvider);
        startOwnedTask(&profile, QStringLiteral("profileRefresh"), [&profile] { return profile.refresh(); });
    }

    void showMessage(QString text) override
    {
        if (m_context.showMessage)
            m_context.showMessage(text);
    }

    void navigate(QString location) override { goTo(m_context, location); }

    Instant now() override { return m_client.clock().now(); }

private:
    PageContext m_context;
    QPointer<AccountSession> m_session;
    BackendClient& m_client;
    CompanyMembershipRepository& m_memberships;
    TeamRepository& m_team;
};

} // namespace

void registerTeamPages(AppModules& modules)
{
    modules.addPage(QStringLiteral("/onboarding"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return new OnboardingScreen(std::make_unique<AccountOnboarding>(context), state.query(QStringLiteral("inviteCode")));
    });
    modules.addPage(QStringLiteral("/accept-invitation"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return new AcceptInvitationScreen(std::make_unique<AccountInvitation>(context), state.query(QStringLiteral("code")));
    });
}

} // namespace quorvane

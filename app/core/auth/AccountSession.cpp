/*
 * Holds one child container for the signed-in user and replaces it when the user changes. State
 * changes of the controller arrive at follow(), which closes the old account before it opens the
 * next and then signals the change. restart() uses the same close() and open() steps, and both
 * keep m_account and m_userId set or empty together.
 */
#include "core/auth/AccountSession.h"

#include "core/auth/AuthController.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"

namespace quorvane {

AccountSession::AccountSession(ProviderContainer& app, Starter starter, QObject* parent)
    : QObject(parent), m_app(app), m_starter(std::move(starter))
{
}

AccountSession::~AccountSession()
{
    // Cut first, so that no state change can open an account during teardown.
    QObject::disconnect(m_authConnection);
    close();
}

void AccountSession::follow(const std::optional<QString>& userId)
{
    if (userId == m_userId)
        return;
    close();
    if (userId)
        open(*userId);
    emit accountChanged();
}

void AccountSession::followAuthentication(AuthController& controller)
{
    QObject::disconnect(m_authConnection);
    m_authConnection = connect(&controller, &AuthController::stateChanged, this,
        [this](const AuthenticationState&, const AuthenticationState& next) { follow(authenticatedUserId(next)); });
    // The signal reports changes only, so the present state has to be applied here.
    follow(authenticatedUserId(controller.state()));
}

void AccountSession::restart()
{
    // Copied because close() empties m_userId; follow() could not do this, since it returns early
    // for the same user.
    const std::optional<QString> userId = m_userId;
    close();
    if (userId)
        open(*userId);
    emit accountChanged();
}

void AccountSession::refresh()
{
    if (m_account)
        m_account->refreshAll();
}

void AccountSession::close()
{
    // The subscriptions go before the container they were made in.
    m_held.clear();
    // The account's requests still in flight end now, while their owners in the container exist;
    // a reply arriving after the container went would resume into freed objects.
    if (m_account && m_userId && m_app.exists(backendClientProvider))
        m_app.read(backendClientProvider).abortRequestsOf(*m_userId);
    m_account.reset();
    m_userId.reset();
}

void AccountSession::open(const QString& userId)
{
    m_account = std::make_unique<ProviderContainer>(m_app, ProviderScope::account,
        std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)},
        RequiredOverrides{&accountUserIdProvider});
    m_userId = userId;
    if (m_starter)
        m_held = m_starter(*m_account);
}

} // namespace quorvane

namespace quorvane {

// The value comes from the override that open() gives the account's container.
const Provider<QString> accountUserIdProvider{"accountUserId", mustOverride, ProviderScope::account};

} // namespace quorvane

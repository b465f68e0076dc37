/*
 * Puts the ports that the screens and the router use in front of the sign-in controller, the
 * account repository and the recovery listener's intent. It keeps no sign-in state of its own: a
 * query is answered from those objects at the moment of the call, and their change signals are
 * passed on, so a receiver reads the new value itself. Sign-in, sign-up and sign-out go to the
 * controller, password and storage work to the repository.
 */
#include "root/AuthBridge.h"

#include "core/auth/AccountRepository.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthRecoveryIntent.h"
#include "core/auth/PasswordRecoveryListener.h"

namespace quorvane {

class AuthBridge::Intent final : public RecoveryIntentPort {
public:
    Intent(AuthRecoveryIntent& intent, QObject* parent) : RecoveryIntentPort(parent), m_intent(intent)
    {
        connect(&intent, &AuthRecoveryIntent::changed, this, &RecoveryIntentPort::changed);
    }
    AuthRecoveryIntentStatus status() const override { return m_intent.status(); }
    std::optional<QString> userId() const override { return m_intent.recoveryUserId(); }
    void reset() override { m_intent.reset(); }

private:
    AuthRecoveryIntent& m_intent;
};

namespace {
// std::visit needs a match for each alternative of the state, so a new alternative without one
// stops the build. The braces fill kind, user id, first name and message in that order: an error
// state with the message "x" becomes {error, {}, {}, "x"}.
struct ViewOf {
    AuthView operator()(const AuthenticationStateInitial&) const { return {AuthView::Kind::initial, {}, {}, {}}; }
    AuthView operator()(const AuthenticationStateLoading&) const { return {AuthView::Kind::loading, {}, {}, {}}; }
    AuthView operator()(const AuthenticationStateAuthenticated& s) const
    {
        return {AuthView::Kind::authenticated, s.user.id, s.user.metadataText("first_name"), {}};
    }
    AuthView operator()(const AuthenticationStateUnauthenticated&) const
    {
        return {AuthView::Kind::unauthenticated, {}, {}, {}};
    }
    AuthView operator()(const AuthenticationStateConfirmationNeeded&) const
    {
        return {AuthView::Kind::confirmationNeeded, {}, {}, {}};
    }
    AuthView operator()(const AuthenticationStateError& s) const { return {AuthView::Kind::error, {}, {}, s.message}; }
};
} // namespace

// The Intent wrapper is a QObject child of the bridge and is deleted with it; the
// AuthRecoveryIntent behind it is only referenced.
AuthBridge::AuthBridge(AccountRepository& repository, AuthController& controller, PasswordRecoveryListener& listener,
                       QObject* parent)
    : AuthPort(parent), m_repository(&repository), m_controller(&controller), m_listener(&listener),
      m_intent(new Intent(listener.intent(), this))
{
    connect(m_controller, &AuthController::stateChanged, this, &AuthPort::authViewChanged);
}

AuthBridge::~AuthBridge() = default;

AuthView AuthBridge::authView() const
{
    return std::visit(ViewOf{}, m_controller->state());
}

QCoro::Task<void> AuthBridge::signIn(QString email, QString password)
{
    return m_controller->signIn(std::move(email), std::move(password));
}

QCoro::Task<void> AuthBridge::signUp(QString email, QString firstName, QString lastName, QString password)
{
    return m_controller->signUp(std::move(email), std::move(firstName), std::move(lastName), std::move(password));
}

QCoro::Task<void> AuthBridge::signOut()
{
    return m_controller->signOut();
}

QCoro::Task<void> AuthBridge::requestPasswordReset(QString email)
{
    return m_repository->requestPasswordReset(std::move(email));
}

QCoro::Task<void> AuthBridge::updatePassword(QString newPassword)
{
    return m_repository->updatePassword(std::move(newPassword));
}

QCoro::Task<void> AuthBridge::signOutAndClearStorage()
{
    return m_repository->signOutAndClearStorage();
}

std::optional<QString> AuthBridge::currentUserId() const
{
    return m_repository->currentUserId();
}

// Not being idle is enough: a failed recovery link also counts as pending until the intent is
// reset.
bool AuthBridge::isRecoveryPending() const
{
    return !m_intent->isIdle();
}

RecoveryIntentPort& AuthBridge::recoveryIntent()
{
    return *m_intent;
}

void AuthBridge::finishPasswordRecovery()
{
    m_controller->finishPasswordRecovery();
}

} // namespace quorvane

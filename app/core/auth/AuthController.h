#pragma once

#ifndef Q_MOC_RUN
#include "core/auth/AuthenticationState.h"
#endif
#include "core/backend/AuthSession.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AccountRepository;
class AuthRecoveryIntent;
class EncryptionService;
class PasswordRecoveryListener;

// The one holder of the sign-in state. It folds the backend client's authentication events and
// the password-recovery outcomes into one AuthenticationState, checks the profile's link to the
// company before it announces a signed-in user, and runs sign-in, sign-up and sign-out. Session
// transitions run one after another; every new request takes a new generation, and work of an
// older generation publishes nothing. Failures never reach the callers: they become error states
// with one of the canonical messages of mapAuthError.
class AuthController : public QObject {
    Q_OBJECT
public:
    // `listener` may be null; all must outlive the controller. `intent` is the one the listener
    // (if any) reports to; sign-out drops the key `encryption` holds.
    AuthController(AccountRepository& repository, AuthRecoveryIntent& intent, EncryptionService& encryption,
                   PasswordRecoveryListener* listener, QObject* parent = nullptr);
    ~AuthController() override;

    const AuthenticationState& state() const { return m_state; }
    AuthRecoveryIntent& recoveryIntent() const { return m_intent; }

    QCoro::Task<void> signIn(QString email, QString password);
    QCoro::Task<void> signUp(QString email, QString firstName, QString lastName, QString password);
    QCoro::Task<void> signOut();
    // Ends a recovery flow once the new password is stored or the recovery was cancelled.
    void finishPasswordRecovery();
    // Ends both subscriptions; every pending step publishes nothing afterwards.
    void dispose();

signals:
    void stateChanged(const quorvane::AuthenticationState& previous, const quorvane::AuthenticationState& next);

private:
    struct Transition {
        std::optional<AuthSession> session;
        std::uint64_t generation = 0;
        bool recovery = false;
    };

    void startEvaluation(std::optional<AuthSession> initialSession, std::uint64_t generation);
    void onAuthEvent(AuthChangeEvent event, const std::optional<AuthSession>& session);
    void onRecoveryOutcome(bool succeeded, const std::optional<AuthSession>& session);
    void queueTransition(Transition transition);
    QCoro::Task<void> drainTransitions();
    QCoro::Task<void> runTransition(Transition transition);
    void handleSignOut(std::uint64_t generation);
    void rememberUser(const std::optional<QString>& userId);
    bool isSessionCurrent(const std::optional<AuthSession>& session) const;
    bool isCurrent(std::uint64_t generation) const { return !m_disposed && generation == m_generation; }
    void setState(AuthenticationState state);
    void resetRecovery();

    AccountRepository& m_repository;
    EncryptionService& m_encryption;
    QPointer<PasswordRecoveryListener> m_listener;
    AuthRecoveryIntent& m_intent;
    AuthenticationState m_state = AuthenticationStateInitial{};
    std::deque<Transition> m_transitions;
    bool m_draining = false;
    std::uint64_t m_generation = 0;
    std::optional<QString> m_lastUserId;
    bool m_disposed = false;
    bool m_signingOut = false;
    bool m_signingIn = false;
    QMetaObject::Connection m_authConnection;
    QMetaObject::Connection m_recoveryConnection;
};

} // namespace quorvane

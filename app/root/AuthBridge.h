#pragma once

#include "core/shell/RouteTable.h"
#include "core/ui/auth/AuthScreenPorts.h"

namespace quorvane {

class AccountRepository;
class AuthController;
class AuthRecoveryIntent;
class PasswordRecoveryListener;

// The screens' view of the sign-in logic: the AuthController with its AuthenticationState, the
// process-wide recovery intent, the password-recovery listener and the account repository, and
// what the router asks of them.
class AuthBridge final : public AuthPort, public RecoveryAccountPort, public RouterAuthState {
    Q_OBJECT
public:
    // All three must outlive the bridge.
    AuthBridge(AccountRepository& repository, AuthController& controller, PasswordRecoveryListener& listener,
               QObject* parent = nullptr);
    ~AuthBridge() override;

    AuthView authView() const override;
    QCoro::Task<void> signIn(QString email, QString password) override;
    QCoro::Task<void> signUp(QString email, QString firstName, QString lastName, QString password) override;
    QCoro::Task<void> signOut();

    QCoro::Task<void> requestPasswordReset(QString email) override;
    QCoro::Task<void> updatePassword(QString newPassword) override;
    QCoro::Task<void> signOutAndClearStorage() override;
    std::optional<QString> currentUserId() const override;
    bool isRecoveryPending() const override;

    RecoveryIntentPort& recoveryIntent();
    PasswordRecoveryListener& listener() const { return *m_listener; }
    AuthController& controller() const { return *m_controller; }
    void finishPasswordRecovery();

private:
    class Intent;
    AccountRepository* m_repository;
    AuthController* m_controller;
    PasswordRecoveryListener* m_listener;
    Intent* m_intent;
};

} // namespace quorvane

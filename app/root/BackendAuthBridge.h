#pragma once

#include "core/shell/RouteTable.h"
#include "core/ui/auth/AuthScreenPorts.h"

#include <QPointer>

#include <functional>

namespace quorvane {

class BackendClient;
class OwnedAuthStorage;

// The sign-in state, the password-recovery status and the account operations of the screens
// before sign-in, over the backend client's authentication interface. It follows the client's
// authentication events, so a session restored at start or ended elsewhere shows at once.
class BackendAuthBridge final : public AuthPort, public RecoveryAccountPort, public RouterAuthState {
    Q_OBJECT
public:
    BackendAuthBridge(BackendClient& client, OwnedAuthStorage* storage, QObject* parent = nullptr);

    AuthView authView() const override { return m_view; }
    QCoro::Task<void> signIn(QString email, QString password) override;
    QCoro::Task<void> signUp(QString email, QString firstName, QString lastName, QString password) override;
    QCoro::Task<void> signOut();

    QCoro::Task<void> requestPasswordReset(QString email) override;
    QCoro::Task<void> updatePassword(QString newPassword) override;
    QCoro::Task<void> signOutAndClearStorage() override;
    std::optional<QString> currentUserId() const override;
    bool isRecoveryPending() const override;

    RecoveryIntentPort& recoveryIntent();
    // Exchanges the code of a password-recovery link for a recovery session.
    QCoro::Task<void> handleRecoveryLink(QString link);
    // Ends a recovery on the sign-in side: the user is signed out and must sign in again.
    void finishPasswordRecovery();

    static constexpr char recoveryRedirect[] = "quorvane://auth/reset-password";

private:
    class Intent;
    void publish(AuthView view);
    void followSession();

    BackendClient& m_client;
    OwnedAuthStorage* m_storage;
    Intent* m_intent;
    AuthView m_view;
    quint64 m_generation = 0;
};

// The canonical message of a failed sign-in or sign-up.
QString authFailureMessage(std::exception_ptr error, bool signIn);

} // namespace quorvane

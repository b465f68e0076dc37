#pragma once

#include "core/backend/AuthSession.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AuthRecoveryIntent;
class BackendClient;

inline constexpr char kPasswordResetRedirect[] = "quorvane://auth/reset-password";

// Whether the link is the password-recovery link: scheme "quorvane", host "auth", path exactly
// "/reset-password"; query and fragment are not looked at.
bool parsePasswordResetLink(const QString& link);

// Where links that open the application come from: the one it was started with, and every later
// one (handed over by a second instance).
class IncomingLinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<std::optional<QString>> initialLink() = 0;

signals:
    void linkReceived(const QString& link);
};

// Turns recovery links into a recovery session, each link at most once per process, one link at
// a time, and publishes the progress in the AuthRecoveryIntent and as outcomes.
class PasswordRecoveryListener : public QObject {
    Q_OBJECT
public:
    // `links` may be null (no platform source); it must outlive the listener.
    PasswordRecoveryListener(BackendClient& client, AuthRecoveryIntent& intent, IncomingLinkSource* links,
        QObject* parent = nullptr);
    ~PasswordRecoveryListener() override;

    // Once; later calls and calls after dispose() do nothing.
    QCoro::Task<void> start();
    // Queues a link as if it had arrived from the source.
    void handleLink(const QString& link);
    void clearRecoverySession();
    void dispose();

    const std::optional<AuthSession>& recoverySession() const { return m_recoverySession; }
    AuthRecoveryIntent& intent() const { return m_intent; }
    bool isDisposed() const { return m_disposed; }

signals:
    // The outcome of one link: a session when it succeeded.
    void recoveryOutcome(bool succeeded, const std::optional<quorvane::AuthSession>& session);

private:
    QCoro::Task<void> drain();
    QCoro::Task<void> process(QString link);

    BackendClient& m_client;
    AuthRecoveryIntent& m_intent;
    QPointer<IncomingLinkSource> m_links;
    QSet<QString> m_handledLinks;
    QStringList m_pending;
    bool m_draining = false;
    std::optional<AuthSession> m_recoverySession;
    QMetaObject::Connection m_linkConnection;
    bool m_started = false;
    bool m_disposed = false;
};

} // namespace quorvane

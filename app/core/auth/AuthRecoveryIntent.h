#pragma once

#ifndef Q_MOC_RUN
#include "core/enums/AuthEnums.h"
#endif

#include <QObject>
#include <QString>

#include <optional>

namespace quorvane {

// The progress of a password-recovery link: idle, provisional (a link is being
// checked), confirmed for a user (the link gave a session), failed. The router sends every
// navigation to the reset screen while it is not idle.
class AuthRecoveryIntent : public QObject {
    Q_OBJECT
public:
    explicit AuthRecoveryIntent(QObject* parent = nullptr) : QObject(parent) {}

    AuthRecoveryIntentStatus status() const { return m_status; }
    const std::optional<QString>& recoveryUserId() const { return m_userId; }
    bool isIdle() const { return m_status == AuthRecoveryIntentStatus::idle; }

    void markProvisional() { set(AuthRecoveryIntentStatus::provisional, std::nullopt, true); }
    void confirm(const QString& userId) { set(AuthRecoveryIntentStatus::confirmed, userId, true); }
    void markFailed() { set(AuthRecoveryIntentStatus::failed, std::nullopt, true); }
    // Back to idle; listeners hear of it only when something changed.
    void reset() { set(AuthRecoveryIntentStatus::idle, std::nullopt, false); }

signals:
    void changed();

private:
    void set(AuthRecoveryIntentStatus status, std::optional<QString> userId, bool alwaysNotify);

    AuthRecoveryIntentStatus m_status = AuthRecoveryIntentStatus::idle;
    std::optional<QString> m_userId;
};

} // namespace quorvane

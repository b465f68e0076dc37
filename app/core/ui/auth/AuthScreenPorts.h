#pragma once

// What the screens before sign-in need of the authentication logic, as small interfaces, so that
// the screens stay thin and tests drive them with fakes.

#ifndef Q_MOC_RUN
#include "core/enums/AuthEnums.h"
#endif

#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The sign-in state as the screens read it: initial, loading, authenticated with its user,
// unauthenticated, confirmationNeeded, error with a message.
struct AuthView {
    enum class Kind { initial, loading, authenticated, unauthenticated, confirmationNeeded, error };
    Kind kind = Kind::initial;
    QString userId;
    // The user metadata "first_name"; none when the key is absent.
    std::optional<QString> firstName;
    QString message;

    bool is(Kind k) const { return kind == k; }
};

// The sign-in and registration transitions.
class AuthPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual AuthView authView() const = 0;
    virtual QCoro::Task<void> signIn(QString email, QString password) = 0;
    virtual QCoro::Task<void> signUp(QString email, QString firstName, QString lastName, QString password) = 0;

signals:
    void authViewChanged();
};

// The process-wide password-recovery status, as far as the screens and the recovery logic need it.
class RecoveryIntentPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual AuthRecoveryIntentStatus status() const = 0;
    virtual std::optional<QString> userId() const = 0;
    // Back to idle without a user; listeners hear of it only when something changed.
    virtual void reset() = 0;

    bool isIdle() const { return status() == AuthRecoveryIntentStatus::idle; }
    bool isConfirmedFor(const std::optional<QString>& id) const
    {
        return status() == AuthRecoveryIntentStatus::confirmed && id && userId() == id;
    }

signals:
    void changed();
};

// The account operations of a password reset.
class RecoveryAccountPort {
public:
    virtual ~RecoveryAccountPort() = default;
    // The backend's recovery e-mail whose link returns to "quorvane://auth/reset-password".
    virtual QCoro::Task<void> requestPasswordReset(QString email) = 0;
    // Fails without a session.
    virtual QCoro::Task<void> updatePassword(QString newPassword) = 0;
    // Signs out on this device only and clears the stored auth data; raises the first failure.
    virtual QCoro::Task<void> signOutAndClearStorage() = 0;
    virtual std::optional<QString> currentUserId() const = 0;
};

} // namespace quorvane

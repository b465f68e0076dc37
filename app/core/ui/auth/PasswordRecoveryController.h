#pragma once

#include "core/runtime/TextPair.h"
#include "core/ui/auth/AuthScreenPorts.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvane {

struct PasswordRecoveryState {
    PasswordRecoveryStatus status = PasswordRecoveryStatus::idle;
    std::optional<PasswordRecoveryErrorCategory> error;

    bool isBusy() const
    {
        return status == PasswordRecoveryStatus::sending || status == PasswordRecoveryStatus::updating;
    }
    friend bool operator==(const PasswordRecoveryState&, const PasswordRecoveryState&) = default;
};

// The password reset: requesting the link, setting the new password in the recovery session,
// and ending the recovery with a local sign-out. App-wide, so its state outlives the page. Every
// operation does nothing while another one runs.
class PasswordRecoveryController : public QObject {
    Q_OBJECT
public:
    // `onFinished` ends the recovery on the sign-in side (the AuthController).
    PasswordRecoveryController(RecoveryAccountPort& account, RecoveryIntentPort& intent,
                               std::function<void()> onFinished, QObject* parent = nullptr);

    const PasswordRecoveryState& state() const { return m_state; }
    bool isBusy() const { return m_busy; }
    bool passwordUpdated() const { return m_passwordUpdated; }
    RecoveryIntentPort& intent() const { return m_intent; }

    QCoro::Task<void> requestReset(QString email);
    QCoro::Task<void> updatePassword(QString confirmation, QString newPassword);
    QCoro::Task<void> cancel();
    QCoro::Task<void> retryFinish();
    QCoro::Task<void> finish(PasswordRecoveryStatus status);

signals:
    void stateChanged();

private:
    void complete(PasswordRecoveryStatus status);
    void publish(PasswordRecoveryStatus status, std::optional<PasswordRecoveryErrorCategory> error = std::nullopt);

    RecoveryAccountPort& m_account;
    RecoveryIntentPort& m_intent;
    std::function<void()> m_onFinished;
    PasswordRecoveryState m_state;
    bool m_busy = false;
    bool m_passwordUpdated = false;
};

// The text of a recovery error in the UI language; empty for none.
QString passwordRecoveryErrorText(std::optional<PasswordRecoveryErrorCategory> category, Language language);

// The trimmed text looks like an address: "^[^\s@]+@[^\s@]+\.[^\s@]+$".
bool isPlausibleEmail(const QString& text);
// The address with all but the first two characters of its local part as "*".
QString maskEmailForDisplay(const QString& text);

} // namespace quorvane

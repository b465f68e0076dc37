/*
 * Drives a password reset as coroutines that share one m_busy flag and report their outcome
 * through the published state. A successful password update is followed by a sign-out, and only
 * when that too succeeds does complete end the recovery. m_passwordUpdated bridges the two: if the
 * sign-out fails it stays set, so later calls repeat the cleanup but not the update.
 */
#include "core/ui/auth/PasswordRecoveryController.h"

#include "core/shell/CommonTexts.h"

#include <QRegularExpression>

namespace quorvane {

namespace {
// Whether the account operation went through; its failure is not passed on, the state says it.
QCoro::Task<bool> succeeded(QCoro::Task<void> operation)
{
    try {
        co_await operation;
    } catch (...) {
        co_return false;
    }
    co_return true;
}
} // namespace

PasswordRecoveryController::PasswordRecoveryController(RecoveryAccountPort& account, RecoveryIntentPort& intent,
                                                       std::function<void()> onFinished, QObject* parent)
    : QObject(parent), m_account(account), m_intent(intent), m_onFinished(std::move(onFinished))
{
}

void PasswordRecoveryController::publish(PasswordRecoveryStatus status,
                                         std::optional<PasswordRecoveryErrorCategory> error)
{
    // Both parts of the state are replaced, so a publish without an error clears the last one. The
    // signal comes after, since directly connected slots read the new state.
    m_state = {status, error};
    emit stateChanged();
}

QCoro::Task<void> PasswordRecoveryController::requestReset(QString email)
{
    if (m_busy)
        co_return;
    const QString trimmed = email.trimmed();
    if (!isPlausibleEmail(trimmed)) {
        publish(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::invalidEmail);
        co_return;
    }
    m_busy = true;
    publish(PasswordRecoveryStatus::sending);
    const bool failed = !(co_await succeeded(m_account.requestPasswordReset(trimmed)));
    // Cleared before the outcome is published, so a slot on stateChanged can start the next
    // request at once.
    m_busy = false;
    if (failed)
        publish(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::requestFailed);
    else
        publish(PasswordRecoveryStatus::sent);
}

QCoro::Task<void> PasswordRecoveryController::updatePassword(QString confirmation, QString newPassword)
{
    if (m_busy)
        co_return;
    if (m_passwordUpdated) {
        co_await finish(PasswordRecoveryStatus::success);
        co_return;
    }
    if (!m_intent.isConfirmedFor(m_account.currentUserId())) {
        publish(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::invalidRecoverySession);
        co_return;
    }
    // size() counts UTF-16 units and nothing is trimmed: "abc12" is refused, and "abc123" passes
    // if the confirmation is the same.
    if (newPassword.size() < 6 || newPassword != confirmation) {
        publish(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::invalidPassword);
        co_return;
    }
    m_busy = true;
    publish(PasswordRecoveryStatus::updating);
    const bool failed = !(co_await succeeded(m_account.updatePassword(newPassword)));
    if (failed) {
        m_busy = false;
        publish(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::updateFailed);
        co_return;
    }
    m_passwordUpdated = true;
    // finish returns at once while m_busy is set, so the flag has to drop first; nothing is
    // awaited in between, so no other call gets in.
    m_busy = false;
    co_await finish(PasswordRecoveryStatus::success);
}

QCoro::Task<void> PasswordRecoveryController::finish(PasswordRecoveryStatus status)
{
    if (m_busy)
        co_return;
    m_busy = true;
    const bool failed = !(co_await succeeded(m_account.signOutAndClearStorage()));
    if (failed) {
        m_busy = false;
        publish(PasswordRecoveryStatus::cleanupRequired);
        co_return;
    }
    // m_busy is still set here, so a recovery operation called from m_onFinished or a directly
    // connected stateChanged slot does nothing.
    complete(status);
    m_busy = false;
}

void PasswordRecoveryController::complete(PasswordRecoveryStatus status)
{
    // Listeners hear of the end last, when the intent is reset and the sign-in side has been told.
    m_intent.reset();
    m_passwordUpdated = false;
    if (m_onFinished)
        m_onFinished();
    publish(status);
}

QCoro::Task<void> PasswordRecoveryController::cancel()
{
    if (m_busy)
        co_return;
    // With an idle intent and no changed password there is no recovery to end, so no sign-out is
    // made.
    if (m_intent.isIdle() && !m_passwordUpdated) {
        publish(PasswordRecoveryStatus::cancelled);
        co_return;
    }
    if (m_passwordUpdated) {
        co_await finish(PasswordRecoveryStatus::cancelled);
        co_return;
    }
    m_busy = true;
    const bool failed = !(co_await succeeded(m_account.signOutAndClearStorage()));
    if (failed) {
        m_busy = false;
        // The intent is left as it was, so cancel can be called again and retries the sign-out.
        publish(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::cancelFailed);
        co_return;
    }
    complete(PasswordRecoveryStatus::cancelled);
    m_busy = false;
}

QCoro::Task<void> PasswordRecoveryController::retryFinish()
{
    if (m_busy)
        co_return;
    if (!m_passwordUpdated) {
        publish(PasswordRecoveryStatus::idle);
        co_return;
    }
    co_await finish(PasswordRecoveryStatus::success);
}

QString passwordRecoveryErrorText(std::optional<PasswordRecoveryErrorCategory> category, Language language)
{
    if (!category)
        return {};
    switch (*category) {
    case PasswordRecoveryErrorCategory::invalidEmail: return commonTexts::invalidEmail.pick(language);
    case PasswordRecoveryErrorCategory::invalidPassword: return commonTexts::invalidPassword.pick(language);
    case PasswordRecoveryErrorCategory::invalidRecoverySession: return commonTexts::invalidSession.pick(language);
    case PasswordRecoveryErrorCategory::requestFailed:
    case PasswordRecoveryErrorCategory::updateFailed:
    case PasswordRecoveryErrorCategory::cancelFailed: return commonTexts::failed.pick(language);
    }
    return {};
}

bool isPlausibleEmail(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

QString maskEmailForDisplay(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype at = trimmed.indexOf(u'@');
    // Without an "@" (-1) or with nothing before it (0) there is no local part to mask.
    if (at <= 0)
        return trimmed;
    const qsizetype shown = std::min<qsizetype>(at, 2);
    return trimmed.left(shown) + QString(at - shown, u'*') + trimmed.mid(at);
}

} // namespace quorvane

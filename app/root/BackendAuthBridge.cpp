/*
 * Turns the backend client's session, events and errors into the one AuthView that the screens
 * read. Sign-in and sign-up publish loading, await the client and then publish the outcome, while
 * followSession turns the current session into a view. Each attempt takes a new m_generation, so a
 * coroutine that resumes late can tell that something newer has happened. While the recovery
 * intent is not idle, a session is not shown as signed in.
 */
#include "root/BackendAuthBridge.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/OwnedAuthStorage.h"

namespace quorvane {

// Unlike a plain view of another object, this one holds the status itself, and set is the only
// place that writes it. A repeated value is silent, so resetting an idle intent emits nothing.
class BackendAuthBridge::Intent final : public RecoveryIntentPort {
public:
    using RecoveryIntentPort::RecoveryIntentPort;
    AuthRecoveryIntentStatus status() const override { return m_status; }
    std::optional<QString> userId() const override { return m_userId; }
    void reset() override { set(AuthRecoveryIntentStatus::idle, std::nullopt); }
    void set(AuthRecoveryIntentStatus status, std::optional<QString> userId)
    {
        if (status == m_status && userId == m_userId)
            return;
        m_status = status;
        m_userId = std::move(userId);
        // Emitted after both fields are written, so a receiver never reads a new status with the
        // old user id.
        emit changed();
    }

private:
    AuthRecoveryIntentStatus m_status = AuthRecoveryIntentStatus::idle;
    std::optional<QString> m_userId;
};

namespace {
AuthView viewOfUser(const AuthUser& user)
{
    AuthView view;
    view.kind = AuthView::Kind::authenticated;
    view.userId = user.id;
    const QString first = user.metadataText("first_name");
    // Without the key, firstName stays unset, which differs from a name that is present but empty.
    if (user.userMetadata.is_object() && user.userMetadata.contains("first_name"))
        view.firstName = first;
    return view;
}
} // namespace

// The error must not be null, since std::rethrow_exception requires one. The order of the checks
// decides the text, and an AuthException that matches none of them falls through to the general
// message at the end.
QString authFailureMessage(std::exception_ptr error, bool signIn)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthException& e) {
        const QString code = e.errorCode().value_or(QString()).trimmed().toLower();
        const QString message = e.message().toLower();
        // Tested before the other codes, so an outage is not reported as a wrong password: status
        // "503" gives the unavailable text whatever the code says.
        const bool transient = code == QLatin1String("unauthorized_invalid_api_key")
            || code == QLatin1String("unexpected_failure") || e.statusCode().startsWith(u'5')
            || message.contains(QLatin1String("timeout")) || message.contains(QLatin1String("connection"));
        if (transient)
            return QStringLiteral("The service is temporarily unavailable. Your login details were not checked. Please try again.");
        if (signIn && (code == QLatin1String("email_not_confirmed") || message.contains(QLatin1String("email not confirmed"))))
            return QStringLiteral("Please confirm your email address.");
        if (code == QLatin1String("weak_password"))
            return QStringLiteral("Choose a stronger password.");
        // Covers a family of codes by its two ends: "over_email_send_rate_limit" matches both.
        if (code.startsWith(QLatin1String("over_")) && code.endsWith(QLatin1String("_rate_limit")))
            return QStringLiteral("Too many attempts. Please try again later.");
        if (code == QLatin1String("validation_failed"))
            return QStringLiteral("Please check the entered information.");
        // The three codes share one text, so the screen does not tell an unknown address from a
        // wrong password. On sign-up they get the general message.
        if (signIn && (code == QLatin1String("invalid_credentials") || code == QLatin1String("user_not_found")
                       || code == QLatin1String("user_banned")))
            return QStringLiteral("The email or password is incorrect.");
    } catch (const TimeoutException&) {
        return QStringLiteral("The service is temporarily unavailable. Your login details were not checked. Please try again.");
    } catch (const HttpClientException&) {
        return QStringLiteral("The service is temporarily unavailable. Your login details were not checked. Please try again.");
    } catch (...) {
    }
    return signIn ? QStringLiteral("An unexpected error occurred. Please try again.")
                  : QStringLiteral("We could not create the account. Please try again.");
}

BackendAuthBridge::BackendAuthBridge(BackendClient& client, OwnedAuthStorage* storage, QObject* parent)
    : AuthPort(parent), m_client(client), m_storage(storage), m_intent(new Intent(this))
{
    followSession();
    connect(&client.auth(), &AuthClient::authStateChanged, this,
            [this](AuthChangeEvent event, const std::optional<AuthSession>& session) {
                // The intent must be confirmed before followSession runs below; otherwise the
                // recovery session would be published as an ordinary sign-in.
                if (event == AuthChangeEvent::passwordRecovery && session)
                    m_intent->set(AuthRecoveryIntentStatus::confirmed, session->user.id);
                if (event == AuthChangeEvent::signedIn || event == AuthChangeEvent::initialSession
                    || event == AuthChangeEvent::signedOut || event == AuthChangeEvent::userUpdated
                    || event == AuthChangeEvent::passwordRecovery) {
                    if (event == AuthChangeEvent::signedOut && !m_intent->isIdle())
                        m_intent->reset();
                    followSession();
                }
            });
}

// Publishes in two cases only. A session during a recovery changes nothing, and a missing session
// replaces just the authenticated and initial views, so an error or a confirmation notice stays on
// screen.
void BackendAuthBridge::followSession()
{
    const auto& session = m_client.auth().currentSession();
    if (session && m_intent->isIdle()) {
        // Marks pending attempts as overtaken, since the session has already decided the view.
        ++m_generation;
        publish(viewOfUser(session->user));
    } else if (!session && (m_view.is(AuthView::Kind::authenticated) || m_view.is(AuthView::Kind::initial))) {
        publish({AuthView::Kind::unauthenticated, {}, std::nullopt, {}});
    }
}

void BackendAuthBridge::publish(AuthView view)
{
    m_view = std::move(view);
    emit authViewChanged();
}

QCoro::Task<void> BackendAuthBridge::signIn(QString email, QString password)
{
    const quint64 generation = ++m_generation;
    publish({AuthView::Kind::loading, {}, std::nullopt, {}});
    // The failure is carried out of the handler because co_await is not allowed inside a catch
    // block, and the resend below has to await.
    std::exception_ptr failure;
    try {
        co_await m_client.auth().signInWithPassword(email, password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // If a signedIn event took the generation from 5 to 6 during the await, the view is
        // already authenticated and nothing is published twice. Without such an event the numbers
        // still match and the session is followed here.
        if (generation == m_generation || m_view.is(AuthView::Kind::loading))
            followSession();
        co_return;
    }
    const QString message = authFailureMessage(failure, true);
    // The text itself selects this branch, so it must stay identical to the one authFailureMessage
    // returns.
    if (message == QLatin1String("Please confirm your email address.")) {
        bool resent = true;
        try {
            co_await m_client.auth().resend(QStringLiteral("signup"), email);
        } catch (...) {
            resent = false;
        }
        if (generation != m_generation)
            co_return;
        if (resent)
            publish({AuthView::Kind::confirmationNeeded, {}, std::nullopt, {}});
        else
            publish({AuthView::Kind::error, {}, std::nullopt,
                     QStringLiteral("We could not send the confirmation email. Please try again.")});
        co_return;
    }
    if (generation == m_generation)
        publish({AuthView::Kind::error, {}, std::nullopt, message});
}

QCoro::Task<void> BackendAuthBridge::signUp(QString email, QString firstName, QString lastName, QString password)
{
    const quint64 generation = ++m_generation;
    publish({AuthView::Kind::loading, {}, std::nullopt, {}});
    Json metadata = Json::object();
    metadata["first_name"] = firstName.toStdString();
    metadata["last_name"] = lastName.toStdString();
    try {
        const AuthSignUpResult result = co_await m_client.auth().signUp(email, password, metadata);
        // Also leaves when an event during the await has already published the new session through
        // followSession.
        if (generation != m_generation)
            co_return;
        // An account created without a session has to confirm its email address first.
        if (!result.session)
            publish({AuthView::Kind::confirmationNeeded, {}, std::nullopt, {}});
        else
            followSession();
    } catch (...) {
        if (generation == m_generation)
            publish({AuthView::Kind::error, {}, std::nullopt, authFailureMessage(std::current_exception(), false)});
    }
}

QCoro::Task<void> BackendAuthBridge::signOut()
{
    ++m_generation;
    co_await m_client.auth().signOut();
    // Needed besides the signedOut event, because followSession would leave a loading or error
    // view in place. If the client throws, this line is not reached.
    publish({AuthView::Kind::unauthenticated, {}, std::nullopt, {}});
}

QCoro::Task<void> BackendAuthBridge::requestPasswordReset(QString email)
{
    try {
        co_await m_client.auth().resetPasswordForEmail(email, QString::fromLatin1(recoveryRedirect));
    } catch (const std::exception& error) {
        qWarning("password reset request: %s", error.what());
        throw;
    }
}

QCoro::Task<void> BackendAuthBridge::updatePassword(QString newPassword)
{
    if (!m_client.auth().currentSession())
        throw AuthException(QStringLiteral("Auth session missing!"));
    Json attributes = Json::object();
    attributes["password"] = newPassword.toStdString();
    co_await m_client.auth().updateUser(attributes);
}

// The storage is cleared even when the sign-out fails. The first failure wins: if both steps
// throw, the caller gets the sign-out error. A null storage skips the second step.
QCoro::Task<void> BackendAuthBridge::signOutAndClearStorage()
{
    std::exception_ptr first;
    try {
        co_await m_client.auth().signOut();
    } catch (...) {
        first = std::current_exception();
    }
    if (m_storage) {
        try {
            co_await m_storage->clear();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

RecoveryIntentPort& BackendAuthBridge::recoveryIntent()
{
    return *m_intent;
}

// Reads the session, not the view, so the id is also available during a recovery, when the view
// does not follow the session.
std::optional<QString> BackendAuthBridge::currentUserId() const
{
    const auto& session = m_client.auth().currentSession();
    if (!session)
        return std::nullopt;
    return session->user.id;
}

bool BackendAuthBridge::isRecoveryPending() const
{
    return !m_intent->isIdle();
}

QCoro::Task<void> BackendAuthBridge::handleRecoveryLink(QString link)
{
    ++m_generation;
    // Set before the exchange starts, so an event that arrives during the await finds the intent
    // busy and does not show the user as signed in.
    m_intent->set(AuthRecoveryIntentStatus::provisional, std::nullopt);
    try {
        const AuthSession session = co_await m_client.auth().getSessionFromUrl(QUrl(link));
        m_intent->set(AuthRecoveryIntentStatus::confirmed, session.user.id);
    } catch (const std::exception& error) {
        qWarning("password-recovery link: %s", error.what());
        // A failed link still leaves the recovery pending; reset, or a signedOut event, returns it
        // to idle.
        m_intent->set(AuthRecoveryIntentStatus::failed, std::nullopt);
    }
}

void BackendAuthBridge::finishPasswordRecovery()
{
    ++m_generation;
    // Reset comes before publish, so a receiver of authViewChanged already finds no recovery
    // pending.
    m_intent->reset();
    publish({AuthView::Kind::unauthenticated, {}, std::nullopt, {}});
}

} // namespace quorvane

/*
 * Turns session events, recovery outcomes and user requests into one published state. Events that
 * carry a session, and successful recoveries, are queued as transitions that a single coroutine
 * works through, while an event without a session takes effect at once. The coroutines note a
 * generation before they wait and compare it afterwards, so a newer event or request silences the
 * older work. A successful signIn() publishes nothing itself: it leaves m_signingIn set, and the
 * client's session event finishes the job through the queue.
 */
#include "core/auth/AuthController.h"

#include "core/auth/AccountRepository.h"
#include "core/auth/AuthErrorMapping.h"
#include "core/auth/AuthRecoveryIntent.h"
#include "core/auth/PasswordRecoveryListener.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/BackgroundTask.h"

#include <QTimer>

namespace quorvane {

namespace {
std::optional<QString> userIdOf(const std::optional<AuthSession>& session)
{
    return session ? std::optional<QString>(session->user.id) : std::nullopt;
}
} // namespace

AuthController::AuthController(AccountRepository& repository, AuthRecoveryIntent& intent,
                               EncryptionService& encryption, PasswordRecoveryListener* listener, QObject* parent)
    : QObject(parent),
      m_repository(repository),
      m_encryption(encryption),
      m_listener(listener),
      m_intent(intent)
{
    std::optional<AuthSession> initialSession = repository.client().auth().currentSession();
    m_authConnection = connect(&repository.client().auth(), &AuthClient::authStateChanged, this,
        &AuthController::onAuthEvent);
    if (listener) {
        m_recoveryConnection = connect(listener, &PasswordRecoveryListener::recoveryOutcome, this,
            &AuthController::onRecoveryOutcome);
    }
    // Taken now rather than in the timer: if this is generation 1 and an event arrives before the
    // timer fires, the event takes 2 and the startup evaluation is dropped as outdated.
    const std::uint64_t generation = ++m_generation;
    // The first evaluation waits for the next turn of the event loop, so that whoever built the
    // controller is listening before its first state change.
    QTimer::singleShot(0, this, [this, initialSession = std::move(initialSession), generation] {
        startEvaluation(initialSession, generation);
    });
}

AuthController::~AuthController()
{
    dispose();
}

void AuthController::dispose()
{
    if (m_disposed)
        return;
    // Makes isCurrent() false for every generation, which is what stops coroutines that are still
    // waiting. The destructor calls dispose() again, hence the early return above.
    m_disposed = true;
    disconnect(m_authConnection);
    disconnect(m_recoveryConnection);
    m_transitions.clear();
}

void AuthController::startEvaluation(std::optional<AuthSession> initialSession, std::uint64_t generation)
{
    if (m_disposed)
        return;
    // A recovery session outranks a failed recovery, and both outrank the ordinary session read at
    // construction.
    if (m_listener && m_listener->recoverySession()) {
        onRecoveryOutcome(true, m_listener->recoverySession());
    } else if (m_intent.status() == AuthRecoveryIntentStatus::failed) {
        if (generation == m_generation)
            setState(AuthenticationStateUnauthenticated{});
    } else {
        queueTransition(Transition{std::move(initialSession), generation, false});
    }
}

void AuthController::onAuthEvent(AuthChangeEvent event, const std::optional<AuthSession>& session)
{
    // Recoveries enter through onRecoveryOutcome() instead, so handling this event too would queue
    // an ordinary transition for the same session.
    if (m_disposed || event == AuthChangeEvent::passwordRecovery)
        return;
    // A refreshed token for the user already shown changes nothing visible. Returning before the
    // generation is raised also leaves work in progress valid.
    const bool sameUserAuthenticated = session && m_lastUserId == session->user.id
        && authenticatedUserId(m_state) == session->user.id;
    if (event == AuthChangeEvent::tokenRefreshed && sameUserAuthenticated)
        return;
    if (!session) {
        // A sign-out does not wait in the queue: the transition running may be the profile's link
        // check, whose write has no deadline, and until the state changes the signed-out user's
        // account (its decrypted lists and key) stays open. What is queued or running belongs to
        // older generations and publishes nothing.
        m_transitions.clear();
        handleSignOut(++m_generation);
        return;
    }
    queueTransition(Transition{session, ++m_generation, false});
}

void AuthController::onRecoveryOutcome(bool succeeded, const std::optional<AuthSession>& session)
{
    if (m_disposed)
        return;
    // Success without a session is treated like a failure and ends unauthenticated.
    if (succeeded && session) {
        queueTransition(Transition{session, ++m_generation, true});
        return;
    }
    // Raised even though nothing is queued, so that a transition now waiting on the backend cannot
    // overwrite the state set below.
    ++m_generation;
    setState(AuthenticationStateUnauthenticated{});
}

void AuthController::queueTransition(Transition transition)
{
    m_transitions.push_back(std::move(transition));
    // While a drain is running, its loop picks up the new entry; a second one would let two
    // transitions overlap.
    if (!m_draining)
        startOwnedTask(this, QStringLiteral("authTransitions"), [this] { return drainTransitions(); });
}

QCoro::Task<void> AuthController::drainTransitions()
{
    // The controller may be destroyed while a transition waits, so self is tested before any
    // member is touched, both in the loop condition and after the loop.
    QPointer<AuthController> self(this);
    m_draining = true;
    while (self && !m_disposed && !m_transitions.empty()) {
        // Moved out and popped before the wait, because onAuthEvent() may clear the queue while
        // this transition is suspended.
        Transition next = std::move(m_transitions.front());
        m_transitions.pop_front();
        co_await runTransition(std::move(next));
    }
    if (self)
        m_draining = false;
}

bool AuthController::isSessionCurrent(const std::optional<AuthSession>& session) const
{
    // Compares user ids only, so a token renewed in the meantime still counts as the same session.
    // Two missing sessions are equal as well.
    return userIdOf(m_repository.client().auth().currentSession()) == userIdOf(session);
}

// Applies one queued session. The checks run from cheapest to final: outdated work, no session,
// recovery, sign-out in progress, and only then the profile check against the backend. After that
// wait the generation and the session's user are tested again before success is published.
QCoro::Task<void> AuthController::runTransition(Transition transition)
{
    const std::uint64_t g = transition.generation;
    if (!isCurrent(g) || !isSessionCurrent(transition.session))
        co_return;
    // Only the startup evaluation can queue a transition without a session; the other two sources
    // handle that case before queueing.
    if (!transition.session) {
        handleSignOut(g);
        co_return;
    }
    const AuthSession& session = *transition.session;
    // During a recovery flow ordinary session events leave the state alone.
    if (!m_intent.isIdle() && !transition.recovery)
        co_return;
    // A recovery stops at Loading without the profile check. The intent is confirmed first, so
    // whoever reacts to the state change already sees it.
    if (transition.recovery) {
        m_intent.confirm(session.user.id);
        rememberUser(session.user.id);
        setState(AuthenticationStateLoading{});
        co_return;
    }
    // m_signingOut outlives the sign-out itself, so a late session event is dropped here unless
    // signIn() or signUp() has been called since.
    if (m_signingOut && !m_signingIn)
        co_return;

    // Both flags must be worked out before rememberUser(), which overwrites m_lastUserId and
    // clears m_signingIn.
    const bool userChanged = m_lastUserId != session.user.id;
    const bool firstRestore = !m_lastUserId && std::holds_alternative<AuthenticationStateInitial>(m_state) && !m_signingIn;
    // A restored session is shown as signed in before the profile check, a different user sees
    // Loading meanwhile, and the same user keeps the present state.
    rememberUser(session.user.id);
    if (firstRestore)
        setState(AuthenticationStateAuthenticated{.user = AuthenticatedUser::fromAuthUser(session.user)});
    else if (userChanged)
        setState(AuthenticationStateLoading{});

    QPointer<AuthController> self(this);
    std::exception_ptr failure;
    try {
        co_await m_repository.syncProfileCompanyFromMembership();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(g))
        co_return;
    const auto authenticatedState = [&] {
        // Read again after the wait, since the client may hold newer user data than the queued
        // session; that session is the fallback.
        const auto user = m_repository.client().auth().currentUser();
        return AuthenticationStateAuthenticated{.user = AuthenticatedUser::fromAuthUser(user ? *user : session.user)};
    };
    if (!failure) {
        if (isSessionCurrent(transition.session))
            setState(authenticatedState());
        co_return;
    }
    // A restored session is never refused for a link that could not be checked.
    if (firstRestore && isSessionCurrent(transition.session)) {
        setState(authenticatedState());
        co_return;
    }
    // Reached when the check fails for anything but a restored session. A timeout after a fresh
    // sign-in, for example, gives the service-unavailable message rather than the account-setup
    // one.
    setState(AuthenticationStateError{.message = mapAuthError(failure, AuthOperation::accountSetup).message});
}

void AuthController::handleSignOut(std::uint64_t generation)
{
    if (!isCurrent(generation))
        return;
    // A recovery flow in progress keeps its status: the reset screen still has to tell the user.
    if (m_intent.isIdle())
        m_intent.reset();
    rememberUser(std::nullopt);
    setState(AuthenticationStateUnauthenticated{});
}

// Clears m_signingIn in either case but m_signingOut only for a real user, so that after a
// sign-out late session events stay blocked.
void AuthController::rememberUser(const std::optional<QString>& userId)
{
    m_lastUserId = userId;
    if (userId)
        m_signingOut = false;
    m_signingIn = false;
}

void AuthController::setState(AuthenticationState state)
{
    if (m_disposed)
        return;
    // m_state already holds the new value when the signal goes out, so a slot that calls state()
    // agrees with the signal's second argument.
    AuthenticationState previous = std::exchange(m_state, std::move(state));
    emit stateChanged(previous, m_state);
}

// Clears the listener's session as well as the intent. Callers run it before handleSignOut(), so
// the signed-out state is announced with the recovery already cleared.
void AuthController::resetRecovery()
{
    if (m_listener)
        m_listener->clearRecoverySession();
    m_intent.reset();
}

QCoro::Task<void> AuthController::signIn(QString email, QString password)
{
    const std::uint64_t a = ++m_generation;
    m_signingIn = true;
    setState(AuthenticationStateLoading{});
    QPointer<AuthController> self(this);
    // The exception is kept for later because co_await is not allowed inside a catch handler, and
    // the unconfirmed-address case below needs a second request.
    std::exception_ptr failure;
    try {
        co_await m_repository.client().auth().signInWithPassword(email, password);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is reported only if nothing newer has begun; after a second signIn() the first
    // attempt's error is dropped.
    if (!failure || !self || !isCurrent(a))
        co_return;
    const AuthErrorResult result = mapAuthError(failure, AuthOperation::signIn);
    // An unconfirmed address is not shown as an error at first: the confirmation e-mail is sent
    // again, and only a failure of that request produces an error state.
    if (result.category != AuthErrorCategory::emailNotConfirmed) {
        m_signingIn = false;
        setState(AuthenticationStateError{.message = result.message});
        co_return;
    }
    std::exception_ptr resendFailure;
    try {
        co_await m_repository.client().auth().resend(QStringLiteral("signup"), email);
    } catch (...) {
        resendFailure = std::current_exception();
    }
    if (!self || !isCurrent(a))
        co_return;
    m_signingIn = false;
    if (resendFailure)
        setState(AuthenticationStateError{.message = mapAuthError(resendFailure, AuthOperation::resendConfirmation).message});
    else
        setState(AuthenticationStateConfirmationNeeded{});
}

QCoro::Task<void> AuthController::signUp(QString email, QString firstName, QString lastName, QString password)
{
    const std::uint64_t a = ++m_generation;
    m_signingIn = true;
    setState(AuthenticationStateLoading{});
    // These are the keys from which the profile's name is built when the profile is created.
    Json metadata = Json::object();
    metadata["first_name"] = firstName;
    metadata["last_name"] = lastName;
    QPointer<AuthController> self(this);
    std::optional<AuthSignUpResult> response;
    std::exception_ptr failure;
    try {
        response = co_await m_repository.client().auth().signUp(email, password, std::move(metadata));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(a))
        co_return;
    if (failure) {
        m_signingIn = false;
        setState(AuthenticationStateError{.message = mapAuthError(failure, AuthOperation::signUp).message});
        co_return;
    }
    // With a session, the client's signed-in event drives the transition.
    if (!response->session) {
        m_signingIn = false;
        setState(AuthenticationStateConfirmationNeeded{});
    }
}

QCoro::Task<void> AuthController::signOut()
{
    // Raised before anything else, so a sign-in or profile check still waiting can no longer
    // publish its result.
    const std::uint64_t a = ++m_generation;
    m_signingOut = true;
    m_signingIn = false;
    // This desktop build registers no push device, so there is no push registration to undo.
    if (!isCurrent(a))
        co_return;
    setState(AuthenticationStateLoading{});
    // Dropped before the request, so the key is gone even when the backend sign-out fails.
    m_encryption.clear();
    QPointer<AuthController> self(this);
    std::exception_ptr failure;
    try {
        co_await m_repository.signOutAndClearStorage();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (isCurrent(a)) {
            m_signingOut = false;
            setState(AuthenticationStateError{.message = mapAuthError(failure, AuthOperation::signOut).message});
        }
        co_return;
    }
    // A session-less event during the wait raises the generation: if this call holds 7 and the
    // event took 8, the second branch goes on with 9. When a new session exists by then, neither
    // branch runs and the newer sign-in stands.
    if (isCurrent(a)) {
        resetRecovery();
        handleSignOut(a);
    } else if (!m_disposed && !m_repository.client().auth().currentSession()) {
        // Superseded by a later event, but the session is gone: end signed out all the same.
        const std::uint64_t g = ++m_generation;
        resetRecovery();
        handleSignOut(g);
    }
}

void AuthController::finishPasswordRecovery()
{
    if (m_disposed)
        return;
    // Everything here is immediate and local; no request is sent. m_signingOut stays set after
    // handleSignOut(), until a user is remembered again.
    const std::uint64_t g = ++m_generation;
    // A sign-in still in flight must not bring the recovered account back.
    m_signingOut = true;
    m_signingIn = false;
    resetRecovery();
    handleSignOut(g);
}

} // namespace quorvane

// The authentication controller against the real local backend: sign-up with the confirmation
// link from the outbox, sign-in, every error category it produces, restored sessions, token
// refreshes and the password-recovery link.

#include "AccountTestBackend.h"

#include "core/auth/AccountRepository.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthErrorMapping.h"
#include "core/auth/AuthRecoveryIntent.h"
#include "core/auth/PasswordRecoveryListener.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/encryption/EncryptionService.h"
#include "testing/ManualClock.h"
#include "testing/RefusedPort.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// The state is a variant, so the three predicates here ask which alternative it holds and leave
// its payload alone. A failed assertion on them prints just true or false, which is why several
// assertions below stream the state's text form as well.
bool isConfirmationNeeded(const AuthenticationState& s)
{
    return std::holds_alternative<AuthenticationStateConfirmationNeeded>(s);
}
bool isAuthenticated(const AuthenticationState& s)
{
    return std::holds_alternative<AuthenticationStateAuthenticated>(s);
}
bool isUnauthenticated(const AuthenticationState& s)
{
    return std::holds_alternative<AuthenticationStateUnauthenticated>(s);
}
// Gives nullopt for a state other than an error, so comparing the result with an expected message
// fails cleanly when the controller ended somewhere else.
std::optional<QString> errorMessage(const AuthenticationState& s)
{
    if (const auto* error = std::get_if<AuthenticationStateError>(&s))
        return error->message;
    return std::nullopt;
}

// GoogleTest builds a new fixture for each test, so the client, the repository and the controller
// start fresh. The backend behind `seed` is shared by the whole binary, so whatever a test changes
// there has to be undone by hand.
class AuthControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fault rules live in the backend and not in this object: one left over from elsewhere
        // would answer this test's requests.
        seed.clearFaults();
    }
    void TearDown() override
    {
        seed.clearFaults();
        // Limits set through the hooks, such as one token request in 600 seconds, would otherwise
        // refuse the sign-ins of the tests that follow.
        seed.hooks().relaxAuth();
    }

    // A controller over a fresh client, its first evaluation done.
    AuthController& makeController(PasswordRecoveryListener* listener = nullptr)
    {
        // With a listener the controller has to share that listener's intent, or it would not see
        // the recovery the listener reports. Without one it gets the fixture's own, which a test
        // can also set by hand.
        controller = std::make_unique<AuthController>(repository, listener ? listener->intent() : ownIntent, encryption,
            listener);
        // Connected after construction, so changes made inside the constructor are not recorded.
        // Tests clear `seen` just before the step they examine.
        QObject::connect(controller.get(), &AuthController::stateChanged,
            [this](const AuthenticationState&, const AuthenticationState& next) { seen.push_back(next); });
        // Waits for the initial state to be left, whatever follows it. It is an EXPECT because
        // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return !std::holds_alternative<AuthenticationStateInitial>(controller->state()); }));
        return *controller;
    }

    // Settled means not loading: when the state is already something else this returns without
    // waiting. It needs makeController to have run, and does not suit a recovery, where loading is
    // the state that lasts.
    const AuthenticationState& waitForSettled()
    {
        EXPECT_TRUE(waitUntil([&] { return !std::holds_alternative<AuthenticationStateLoading>(controller->state()); }));
        return controller->state();
    }

    testing::AccountSeed seed;
    AuthRecoveryIntent ownIntent;
    EncryptionService encryption;
    // The order of these members matters. The repository is built from `*client`, and the
    // controller from the repository, the intent and the encryption service; as members are
    // destroyed bottom up, the controller goes before everything it was given.
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    AccountRepository repository{*client, nullptr};
    std::unique_ptr<AuthController> controller;
    // The states entered since makeController or the last clear, in order.
    std::vector<AuthenticationState> seen;
};

TEST_F(AuthControllerTest, SignUpNeedsTheOutboxConfirmationThenSignInLinksTheProfile)
{
    AuthController& auth = makeController();
    EXPECT_TRUE(isUnauthenticated(auth.state()));
    const QString email = testing::uniqueEmail(u"signup"_qs);

    // The spaces around the first name are deliberate: the profile read at the end must say "Ivan
    // Petrov", so they have to be trimmed on the way.
    runTask(auth.signUp(email, u" Ivan "_qs, u"Petrov"_qs, kTestPassword));
    EXPECT_TRUE(isConfirmationNeeded(auth.state()));

    // Before the link is followed the address is unconfirmed: signing in sends the e-mail again.
    seed.hooks().clearOutbox();
    runTask(auth.signIn(email, kTestPassword));
    EXPECT_TRUE(isConfirmationNeeded(auth.state()));
    // The outbox was emptied after the sign-up, so a link found now comes from the resend that the
    // sign-in caused.
    const QString link = seed.hooks().lastLink(email);
    ASSERT_FALSE(link.isEmpty());

    const auto verified = seed.hooks().client()->get(backend::testing::StandinHooks::targetOf(link));
    // A redirect and a plain success are both accepted; what counts is that the next sign-in finds
    // the address confirmed.
    ASSERT_TRUE(verified.status == 303 || verified.status == 302 || verified.status == 200) << verified.status;

    runTask(auth.signIn(email, kTestPassword));
    // An ASSERT, since the next line dereferences the user id, which is there for an authenticated
    // state.
    ASSERT_TRUE(isAuthenticated(waitForSettled())) << records::textForm(auth.state()).toStdString();
    const QString userId = *authenticatedUserId(auth.state());
    const auto profile = seed.rows(u"select name, default_currency, company_id, updated_at from public.profiles where id = $1"_qs,
        nlohmann::json::array({userId.toStdString()}));
    // This test inserts no profile itself, so the row comes from the account flow. The user
    // belongs to no company, hence the null `company_id` below.
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile[0]["name"], "Ivan Petrov");
    EXPECT_EQ(profile[0]["default_currency"], "EUR");
    EXPECT_TRUE(profile[0]["company_id"].is_null());
}

TEST_F(AuthControllerTest, SignInLinksTheProfileToTheMembershipsCompany)
{
    const QString email = testing::uniqueEmail(u"member"_qs);
    const QString userId = seed.createUser(email, kTestPassword);
    const QString companyId = seed.createCompany(u"Linked Transport"_qs);
    seed.addMember(companyId, userId, u"member"_qs);
    // The profile starts without a company, so the company id read at the end must have been
    // written by the sign-in's link step.
    seed.exec(u"insert into public.profiles (id, name) values ($1, 'Member')"_qs, nlohmann::json::array({userId.toStdString()}));

    AuthController& auth = makeController();
    runTask(auth.signIn(email, kTestPassword));
    ASSERT_TRUE(isAuthenticated(waitForSettled()));
    EXPECT_EQ(seed.value(u"select company_id from public.profiles where id = $1"_qs, nlohmann::json::array({userId.toStdString()})),
        companyId);
}

// One row of the error table: `arrange` prepares the backend for an address, `act` starts the
// operation on the controller and returns its task, and `expected` is the category whose message
// the state must then carry.
struct ErrorCase {
    const char* name;
    std::function<void(testing::AccountSeed&, const QString& email)> arrange;
    std::function<QCoro::Task<void>(AuthController&, const QString& email)> act;
    AuthErrorCategory expected;
};

// A single controller goes through all the cases, so each round has to bring both the backend and
// the session back to a neutral start.
TEST_F(AuthControllerTest, EveryErrorCategoryOfTheControllerWithItsTexts)
{
    // Both helpers bind a password and return an `act`. The password is copied into the closure,
    // which lives in `cases` for the whole run, so it outlasts the task.
    const auto signInWith = [](QString password) {
        return [password](AuthController& auth, const QString& email) { return auth.signIn(email, password); };
    };
    const auto signUpWith = [](QString password) {
        return [password](AuthController& auth, const QString& email) {
            return auth.signUp(email, u"A"_qs, u"B"_qs, password);
        };
    };
    const auto confirmedUser = [](testing::AccountSeed& s, const QString& email) { s.createUser(email, kTestPassword); };
    const std::vector<ErrorCase> cases = {
        {"wrong password", confirmedUser, signInWith(u"Wrong-Password-1"_qs), AuthErrorCategory::invalidCredentials},
        {"banned user",
            [](testing::AccountSeed& s, const QString& email) {
                // The password used later is the right one, so the refusal comes from the ban. It
                // ends in the same category as a wrong password.
                s.createUser(email, kTestPassword, true, {{"banned_until", "2999-01-01T00:00:00Z"}});
            },
            signInWith(kTestPassword), AuthErrorCategory::invalidCredentials},
        {"malformed address", [](auto&, const QString&) {},
            [](AuthController& auth, const QString&) { return auth.signUp(u"not-an-address"_qs, u"A"_qs, u"B"_qs, kTestPassword); },
            AuthErrorCategory::invalidInput},
        {"short password", [](auto&, const QString&) {}, signUpWith(u"abc"_qs), AuthErrorCategory::weakPassword},
        {"too many sign-ins",
            [](testing::AccountSeed& s, const QString& email) {
                s.createUser(email, kTestPassword);
                s.hooks().authSettings({{"token_rate", {{"limit", 1}, {"window_seconds", 600}}}});
                // This attempt uses up the one token request allowed in the window. The
                // controller's sign-in is then the second, and is refused for the rate although
                // its password is correct.
                s.hooks().passwordGrant(email, u"Wrong-Password-1"_qs);
            },
            signInWith(kTestPassword), AuthErrorCategory::rateLimited},
        {"address already registered", confirmedUser, signUpWith(kTestPassword), AuthErrorCategory::signUpFailed},
        {"confirmation e-mail refused",
            [](testing::AccountSeed& s, const QString& email) {
                s.createUser(email, kTestPassword, false);
                // The user is unconfirmed, so the sign-in goes on to resend the e-mail, and that
                // second request is the one refused. The category follows the resend, not the
                // sign-in.
                s.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/auth/v1/resend"}, {"code", "P0001"},
                    {"status", 400}, {"message", "mail relay refused"}});
            },
            signInWith(kTestPassword), AuthErrorCategory::confirmationResendFailed},
        {"confirmation e-mail over its rate limit",
            [](testing::AccountSeed& s, const QString& email) {
                s.createUser(email, kTestPassword, false);
                s.hooks().authSettings({{"email_rate", {{"limit", 1}, {"window_seconds", 600}}}});
                // Spends the single e-mail of the window, so the resend made by the sign-in is
                // over the limit. The rate limit takes precedence over the general resend failure
                // of the case before.
                s.hooks().client()->post("/auth/v1/resend", {{"type", "signup"}, {"email", email.toStdString()}});
            },
            signInWith(kTestPassword), AuthErrorCategory::rateLimited},
        {"connection dropped by the service",
            [](testing::AccountSeed& s, const QString&) {
                // Every time: the HTTP stack sends again once on a reused connection closed early.
                s.fault({{"kind", "drop"}, {"method", "POST"}, {"path", "/auth/v1/token"}, {"times", -1}});
            },
            signInWith(kTestPassword), AuthErrorCategory::serviceUnavailable},
        {"profile link refused",
            [](testing::AccountSeed& s, const QString& email) {
                s.createUser(email, kTestPassword);
                // The password is accepted here; what fails is the membership read that follows
                // it. The user sees an account setup error and not a credentials error.
                s.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/company_members"}, {"code", "42501"}});
            },
            signInWith(kTestPassword), AuthErrorCategory::accountSetupFailed},
        {"service down",
            [](testing::AccountSeed& s, const QString&) {
                // This case and the next use the same code, P0001. Status 503 counts as an outage,
                // while the 400 below explains nothing and ends as `unexpected`.
                s.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/auth/v1/token"}, {"code", "P0001"},
                    {"status", 503}, {"message", "upstream unavailable"}});
            },
            signInWith(kTestPassword), AuthErrorCategory::serviceUnavailable},
        {"unexplained refusal",
            [](testing::AccountSeed& s, const QString&) {
                s.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/auth/v1/token"}, {"code", "P0001"},
                    {"status", 400}, {"message", "odd"}});
            },
            signInWith(kTestPassword), AuthErrorCategory::unexpected},
    };
    AuthController& auth = makeController();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new address per case keeps the users of earlier rounds from colliding with this one;
        // the "already registered" case creates its own duplicate.
        const QString email = testing::uniqueEmail(u"errors"_qs);
        c.arrange(seed, email);
        runTask(c.act(auth, email));
        waitForSettled();
        const auto message = errorMessage(auth.state());
        ASSERT_TRUE(message) << records::textForm(auth.state()).toStdString();
        EXPECT_EQ(*message, authErrorCanonicalMessage(c.expected));
        // The display text is looked up from the message in the state. It has to equal the text
        // looked up by category, or the category would be lost between the controller and the
        // screen.
        EXPECT_EQ(authErrorDisplayTextForMessage(*message, Language::english), authErrorDisplayText(c.expected, Language::english));
        EXPECT_EQ(authErrorDisplayTextForMessage(*message, Language::bulgarian), authErrorDisplayText(c.expected, Language::bulgarian));
        // Rules and limits go first, so that the sign-out and the next round do not meet them. The
        // dropped connection, with `times` at -1, would not run out by itself.
        seed.clearFaults();
        seed.hooks().relaxAuth();
        // The "profile link refused" case can leave a session in the client even though the
        // controller shows an error. Signing out at the client clears it, and the wait below lets
        // the controller follow.
        runTask(client->auth().signOut());
        waitUntil([&] { return isUnauthenticated(auth.state()); });
    }
}

// A stopped backend refuses the connection; a hung one takes it and never answers. Both end the
// sign-in as the service being unavailable, never as wrong details, and never leave it loading.
TEST_F(AuthControllerTest, StoppedOrHungBackendEndsTheSignInAsServiceUnavailable)
{
    const testing::RefusedPort closed;
    // The system clock will do here: the refused connection ends the request by itself, so no
    // deadline has to pass.
    BackendClient stopped(BackendConfig{closed.url(), QString::fromLatin1(testing::accountBackend().anonKey())},
        buildBackendHttpClient(nullptr, testing::systemClock()), testing::systemClock());
    AccountRepository stoppedRepository(stopped, nullptr);
    AuthRecoveryIntent stoppedIntent;
    AuthController down(stoppedRepository, stoppedIntent, encryption, nullptr);
    runTask(down.signIn(u"ana@firm.bg"_qs, kTestPassword));
    EXPECT_EQ(errorMessage(down.state()), authErrorCanonicalMessage(AuthErrorCategory::serviceUnavailable))
        << records::textForm(down.state()).toStdString();

    // Time for this client moves when the test advances it, so the deadline can pass without
    // waiting for it. The clock is declared before the client and controller that depend on it,
    // and so outlives them.
    testing::ManualClock clock;
    auto hungClient = testing::newBackendClient(buildBackendHttpClient(nullptr, clock));
    AccountRepository hungRepository(*hungClient, nullptr);
    AuthRecoveryIntent hungIntent;
    AuthController hung(hungRepository, hungIntent, encryption, nullptr);
    // Lets the first evaluation finish, so that the loading state seen later belongs to the
    // sign-in.
    ASSERT_TRUE(waitUntil([&] { return isUnauthenticated(hung.state()); }));
    // The answer is held for 20 seconds, longer than the 15-second deadline, so it cannot be what
    // ends the sign-in.
    seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", "/auth/v1/token"}, {"delay_ms", 20000}});
    // The deadline is due once the request is on its way; the page stays loading until then.
    bool loadingWhileWaiting = false;
    // Fires from the event loop that runTask keeps running, and so gets its turn while the sign-in
    // is waiting.
    QTimer deadlineDue;
    QObject::connect(&deadlineDue, &QTimer::timeout, [&] {
        // No pending timer means the request has not set its deadline yet. Advancing now would
        // spend the 15 seconds before the deadline started to count.
        if (clock.pendingTimers() == 0)
            return;
        // Read before the clock moves, because advancing it may end the sign-in and with it the
        // loading state.
        loadingWhileWaiting = std::holds_alternative<AuthenticationStateLoading>(hung.state());
        clock.advance(std::chrono::seconds(15)); // the sign-in's deadline
    });
    deadlineDue.start(5);
    runTask(hung.signIn(u"ana@firm.bg"_qs, kTestPassword));
    EXPECT_TRUE(loadingWhileWaiting);
    EXPECT_EQ(errorMessage(hung.state()), authErrorCanonicalMessage(AuthErrorCategory::serviceUnavailable))
        << records::textForm(hung.state()).toStdString();
}

TEST_F(AuthControllerTest, RestoredSessionStaysAuthenticatedWhenTheLinkCheckFails)
{
    const QString email = testing::uniqueEmail(u"restore"_qs);
    seed.createUser(email, kTestPassword);
    // Signs in at the client before a controller exists, so the controller built below finds a
    // session to restore and performs no sign-in of its own.
    runTask(client->auth().signInWithPassword(email, kTestPassword));
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/company_members"}, {"code", "42501"}});

    AuthController& auth = makeController();
    // The same refusal turns a fresh sign-in into an account setup error, as the error table
    // shows. For a restored session it must not take the user out.
    EXPECT_TRUE(isAuthenticated(auth.state()));
    // The check runs and fails; the state stays.
    ASSERT_TRUE(waitUntil([&] { return seed.hooks().service().get("/_standin/faults").json()["faults"].empty(); }));
    waitForSettled();
    EXPECT_TRUE(isAuthenticated(auth.state()));
}

TEST_F(AuthControllerTest, TokenRefreshOfTheSignedInUserChangesNothing)
{
    const QString email = testing::uniqueEmail(u"refresh"_qs);
    seed.createUser(email, kTestPassword);
    AuthController& auth = makeController();
    runTask(auth.signIn(email, kTestPassword));
    ASSERT_TRUE(isAuthenticated(waitForSettled()));
    // Drops the changes made by the sign-in, so that whatever is recorded from here on comes from
    // the refresh.
    seen.clear();
    runTask(client->auth().refreshSession());
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(isAuthenticated(auth.state()));
}

TEST_F(AuthControllerTest, SignOutEndsSignedOutAndDropsTheKey)
{
    const QString email = testing::uniqueEmail(u"signout"_qs);
    seed.createUser(email, kTestPassword);
    AuthController& auth = makeController();
    runTask(auth.signIn(email, kTestPassword));
    ASSERT_TRUE(isAuthenticated(waitForSettled()));
    encryption.initialize(QByteArray(32, 'k'), u"c"_qs, *authenticatedUserId(auth.state()));
    // Puts an entry in the cache, so that a size of 0 after the sign-out proves it was emptied and
    // not merely unused.
    encryption.cache().remember(u"plain"_qs, u"{envelope}"_qs);

    runTask(auth.signOut());
    EXPECT_TRUE(isUnauthenticated(auth.state()));
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_FALSE(encryption.hasKey());
    EXPECT_EQ(encryption.cache().size(), 0u);
}

// The link check of a restored session writes the profile, and a write has no deadline: a sign-out
// while the backend holds that write still ends the signed-in state at once.
TEST_F(AuthControllerTest, SignOutDoesNotWaitForTheLinkCheckStillRunning)
{
    const QString email = testing::uniqueEmail(u"held"_qs);
    const QString userId = seed.createUser(email, kTestPassword);
    // The user has a membership but the profile has no company, which gives the link check
    // something to write. Without that there would be no PATCH to hold.
    seed.addMember(seed.createCompany(u"Held Transport"_qs), userId, u"member"_qs);
    seed.exec(u"insert into public.profiles (id, name) values ($1, 'Held')"_qs, nlohmann::json::array({userId.toStdString()}));
    runTask(client->auth().signInWithPassword(email, kTestPassword));
    // Answered a minute late, without holding the server's worker.
    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/profiles"}, {"code", "57014"},
        {"delay_ms", 60000}});

    AuthController& auth = makeController();
    EXPECT_TRUE(isAuthenticated(auth.state()));
    // The rule leaves the list when the request arrives, not when it is answered. From here the
    // write is under way and stays unanswered for the rest of its minute.
    ASSERT_TRUE(waitUntil([&] { return seed.hooks().service().get("/_standin/faults").json()["faults"].empty(); }))
        << "the link check's write reached the backend";

    seen.clear();
    runTask(client->auth().signOut());
    // Checked without any wait: the state must have changed by the time the client's sign-out
    // ends.
    EXPECT_TRUE(isUnauthenticated(auth.state())) << records::textForm(auth.state()).toStdString();
    // Exactly one change, straight from authenticated to unauthenticated, with no loading state
    // between them.
    ASSERT_EQ(seen.size(), 1u);
}

TEST_F(AuthControllerTest, RecoveryLinkIsExchangedOnceAndHoldsTheUserInRecovery)
{
    const QString email = testing::uniqueEmail(u"recovery"_qs);
    const QString userId = seed.createUser(email, kTestPassword);
    AuthRecoveryIntent intent;
    PasswordRecoveryListener listener(*client, intent, nullptr);
    runTask(listener.start());
    AuthController& auth = makeController(&listener);
    EXPECT_TRUE(isUnauthenticated(auth.state()));

    seed.hooks().clearOutbox();
    runTask(repository.requestPasswordReset(email));
    // The e-mailed link leads to the backend, which answers with a redirect. The app link is read
    // from its `location` header, since the `quorvane` scheme is for the application to open.
    const auto verified = seed.hooks().client()->get(backend::testing::StandinHooks::targetOf(seed.hooks().lastLink(email)));
    const QString appLink = QString::fromUtf8(verified.header("location"));
    ASSERT_TRUE(appLink.startsWith(u"quorvane://auth/reset-password"_qs)) << appLink.toStdString();

    int outcomes = 0;
    QObject::connect(&listener, &PasswordRecoveryListener::recoveryOutcome, [&](bool, const auto&) { ++outcomes; });
    listener.handleLink(appLink);
    // The same link again, while the first exchange may still be running. The repeat must be
    // dropped, or a second outcome would be counted.
    listener.handleLink(appLink);
    ASSERT_TRUE(waitUntil([&] { return intent.status() == AuthRecoveryIntentStatus::confirmed; }));
    // A session exists now, yet the controller stays in loading and does not report the user as
    // authenticated. That is how it holds the user in the recovery flow.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthenticationStateLoading>(auth.state()); }));
    // The condition is never true, so this just runs the event loop for 200 ms and gives a late
    // second outcome time to show up before the count is checked.
    waitUntil([&] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(outcomes, 1);
    EXPECT_EQ(intent.recoveryUserId(), userId);
    EXPECT_TRUE(listener.recoverySession());
    // Ordinary session events do not end the recovery flow.
    runTask(client->auth().refreshSession());
    EXPECT_TRUE(std::holds_alternative<AuthenticationStateLoading>(auth.state()));

    // A second, refused link fails; the finished flow ends signed out.
    listener.handleLink(u"quorvane://auth/reset-password?error=access_denied&error_code=otp_expired&error_description=Link+expired"_qs);
    ASSERT_TRUE(waitUntil([&] { return intent.status() == AuthRecoveryIntentStatus::failed; }));
    // A failed intent ends the hold: the controller leaves loading for signed out even before the
    // flow is finished.
    EXPECT_TRUE(isUnauthenticated(auth.state()));
    // Finishing puts the intent back to idle, ready for another recovery, and leaves the
    // signed-out state as it is.
    auth.finishPasswordRecovery();
    EXPECT_TRUE(intent.isIdle());
    EXPECT_TRUE(isUnauthenticated(auth.state()));
}

TEST_F(AuthControllerTest, AFinishedRecoveryStaysSignedOutAndADisposedControllerLeavesTheIntent)
{
    const QString email = testing::uniqueEmail(u"finish"_qs);
    seed.createUser(email, kTestPassword);
    AuthController& auth = makeController();

    // A sign-in still on its way when the recovery ends does not sign the user back in.
    QCoro::Task<void> signingIn = auth.signIn(email, kTestPassword);
    // QCoro tasks start when they are called, so the sign-in is already under way when the
    // recovery is finished.
    auth.finishPasswordRecovery();
    EXPECT_TRUE(isUnauthenticated(auth.state()));
    seen.clear();
    runTask(std::move(signingIn));
    // The sign-in did succeed at the client. The controller stays signed out because it ignores
    // the late result, not because there was none.
    ASSERT_TRUE(client->auth().currentSession());
    EXPECT_TRUE(isUnauthenticated(auth.state()));
    EXPECT_TRUE(seen.empty());

    // Once disposed, finishing changes nothing any more.
    ownIntent.markFailed();
    // The failed status set above is what finishing would reset to idle on a live controller, so
    // finding it unchanged shows that the disposed one left the intent alone.
    auth.dispose();
    auth.finishPasswordRecovery();
    EXPECT_EQ(ownIntent.status(), AuthRecoveryIntentStatus::failed);
}

} // namespace
} // namespace quorvane

/*
 * Drives the auth client with a scripted HTTP client, fake key-value stores and a clock moved by
 * hand, so sign-in, refresh, recovery and sign-out are checked without network or waiting. A test
 * queues its answers, runs the call, then looks at the recorded requests, the auth events and the
 * secure store. Answers are used up in the order they were queued, so the queue has to match the
 * requests the client should send. Expiries are computed from the clock, and advancing it sets off
 * the automatic refresh. The last test needs none of this: it checks how a session is read from
 * JSON and written back.
 */
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/OwnedAuthStorage.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/backend/SessionStartupCheck.h"
#include "core/tests/backend/FakeKeyValueStores.h"
#include "core/tests/backend/ScriptedHttpClient.h"
#include "testing/JsonChanges.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include "core/tests/backend/TestPrinters.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::FakePreferenceStore;
using testing::FakeSecureStore;
using testing::ManualClock;
using testing::runTask;
using testing::ScriptedHttpClient;

// Flattens one authStateChanged signal to its kind and access token, the token being empty when
// the signal carried no session. The defaulted comparison lets a test compare a whole list, which
// pins the number and order of events as well as their content.
struct Event {
    AuthChangeEvent kind;
    std::optional<QString> accessToken;
    bool operator==(const Event&) const = default;
};

// Members are destroyed in reverse order of declaration, so the client goes before the HTTP
// script, the stores and the clock it was built with. Keep it below them: its options hold raw
// pointers into storage.
class AuthSessionTest : public ::testing::Test {
protected:
    AuthSessionTest()
    {
        BackendClientOptions options;
        // Session and PKCE verifier go to separate stores of one OwnedAuthStorage. The tests find
        // both again in the secure fake, under different keys.
        options.sessionStorage = &storage.sessionStore();
        options.pkceStorage = &storage.pkceStore();
        client = std::make_unique<BackendClient>(
            BackendConfig{QUrl("http://abc.local:1"), "anon-key"}, http, clock, options);
        // Connected before a test body runs, so the list also holds the signedIn event of
        // signIn(). A test about a later step clears the list first.
        QObject::connect(&client->auth(), &AuthClient::authStateChanged,
            [this](AuthChangeEvent kind, const std::optional<AuthSession>& session) {
                events.append({kind, session ? std::optional<QString>(session->accessToken) : std::nullopt});
            });
    }

    // The integer division drops the fraction, since expires_at counts whole seconds.
    qint64 nowSeconds() const { return clock.now().microsSinceEpoch() / 1000000; }

    // The expiry is taken from the manual clock when the answer is built, not when it is sent. An
    // answer queued at second 89 with the default lifetime expires at second 3689, even if the
    // request comes a second later.
    QByteArray tokenAnswer(const QString& access, const QString& refresh, qint64 expiresIn = 3600) const
    {
        Json answer = {{"access_token", access.toStdString()}, {"token_type", "bearer"},
            {"expires_in", expiresIn}, {"expires_at", nowSeconds() + expiresIn},
            {"refresh_token", refresh.toStdString()},
            {"user", {{"id", "user-1"}, {"email", "a@b.c"}, {"user_metadata", {{"first_name", "Ana"}}}}}};
        return dumpJson(answer);
    }

    // Queues the answer before the call that uses it up. expiresIn sets how near to expiry the
    // test begins: 120 leaves room until the refresh 30 s before expiry, while 20 is already
    // inside that margin.
    void signIn(qint64 expiresIn = 3600)
    {
        http->answer(200, tokenAnswer("access-1", "refresh-1", expiresIn));
        runTask(client->auth().signInWithPassword("a@b.c", "secret"));
    }

    // Joins path and query so that one comparison covers both, and leaves out the question mark
    // when there is no query.
    static QString path(const BackendRequest& r) { return r.url.path() + (r.url.hasQuery() ? "?" + r.url.query() : QString()); }
    static Json body(const BackendRequest& r) { return Json::parse(r.body.toStdString()); }

    ManualClock clock;
    FakePreferenceStore preferences;
    FakeSecureStore secure;
    // For the host abc.local the session is found under the key sb-abc-auth-token, so a change of
    // this address also changes the keys the tests look for.
    OwnedAuthStorage storage{QUrl("http://abc.local:1"), preferences, secure};
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    std::unique_ptr<BackendClient> client;
    QList<Event> events;
};

TEST_F(AuthSessionTest, SignInStoresTheSessionAndUsesItsToken)
{
    signIn();
    ASSERT_EQ(http->requests.size(), 1);
    EXPECT_EQ(path(http->requests[0]), "/auth/v1/token?grant_type=password");
    EXPECT_EQ(body(http->requests[0]), Json::parse(R"({"email":"a@b.c","password":"secret"})"));
    EXPECT_EQ(http->requests[0].header("apikey"), "anon-key");
    EXPECT_EQ(events, (QList<Event>{{AuthChangeEvent::signedIn, QString("access-1")}}));
    EXPECT_EQ(client->auth().currentUser()->metadataText("first_name"), "Ana");

    const Json stored = Json::parse(secure.values.value("sb-abc-auth-token").toStdString());
    EXPECT_EQ(stored["refresh_token"], "refresh-1");
    EXPECT_EQ(stored["user"]["id"], "user-1");

    http->answer(200, "[]");
    // The session has an hour left, so no refresh comes before this read and the one queued answer
    // is for the read itself.
    runTask(client->from("trucks").select("id").execute());
    EXPECT_EQ(http->requests.last().header("Authorization"), "Bearer access-1");

    // The next run restores it.
    BackendClientOptions options;
    options.sessionStorage = &storage.sessionStore();
    // A second client on the same store plays the next start of the app. No answer is queued for
    // it, so the session has to come from the store.
    BackendClient restarted(BackendConfig{QUrl("http://abc.local:1"), "anon-key"}, http, clock, options);
    std::optional<AuthChangeEvent> initial;
    QObject::connect(&restarted.auth(), &AuthClient::authStateChanged,
        [&](AuthChangeEvent kind, const auto&) { initial = kind; });
    runTask(restarted.auth().initialize());
    // The variable keeps the last event seen, so a further event after initialSession would fail
    // here too.
    EXPECT_EQ(initial, AuthChangeEvent::initialSession);
    ASSERT_TRUE(restarted.auth().currentSession());
    EXPECT_EQ(restarted.auth().currentSession()->accessToken, "access-1");
}

TEST_F(AuthSessionTest, ErrorAnswersOfBothShapesBecomeAuthExceptions)
{
    // This shape has error_code and msg; the one queued further down has error and
    // error_description. Both must end up in errorCode() and message().
    http->answer(400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})");
    try {
        runTask(client->auth().signInWithPassword("a@b.c", "wrong"));
        // Reached when nothing was thrown; it marks the test as failed and returns from it.
        FAIL();
    } catch (const AuthException& error) {
        EXPECT_EQ(error.errorCode(), "invalid_credentials");
        EXPECT_EQ(error.message(), "Invalid login credentials");
        EXPECT_EQ(error.statusCode(), "400");
    }
    // The refresh below needs a refresh token to send, so a session has to exist first.
    signIn();
    http->answer(400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})");
    try {
        runTask(client->auth().refreshSession());
        FAIL();
    } catch (const AuthException& error) {
        EXPECT_EQ(error.errorCode(), "invalid_grant");
        EXPECT_TRUE(isFatalRefreshError(error));
    }
    EXPECT_TRUE(client->auth().currentSession()); // an explicit refresh leaves the decision to the caller
}

TEST_F(AuthSessionTest, FatalRefreshCodesAreTrimmedAndCaseBlind)
{
    // Spaces and case must not matter: " INVALID_GRANT " counts as invalid_grant. A code missed
    // here would be treated as a passing failure, and a dead refresh token would be tried again.
    for (const char* code : {" INVALID_GRANT ", "refresh_token_not_found", "refresh_token_already_used",
             "session_not_found", "bad_jwt"})
        EXPECT_TRUE(isFatalRefreshError(AuthException("x", 400, QString(code)))) << code;
    // These refusals can pass by themselves, so calling them fatal would sign a user out for
    // nothing. The start-up check relies on this for over_request_rate_limit.
    for (const char* code : {"over_request_rate_limit", "unexpected_failure"})
        EXPECT_FALSE(isFatalRefreshError(AuthException("x", 429, QString(code)))) << code;
    // With no error code there is nothing to match, and the answer must then be "not fatal".
    EXPECT_FALSE(isFatalRefreshError(AuthException("x")));
}

TEST_F(AuthSessionTest, SignUpWithoutSessionAndPkceChallenge)
{
    // The answer is a bare user object without an access_token. That has to give a user but no
    // session, and with no session there is no event either.
    http->answer(200, R"({"id":"user-2","email":"n@b.c","user_metadata":{"first_name":"N","last_name":"M"}})");
    const AuthSignUpResult result =
        runTask(client->auth().signUp("n@b.c", "pw", {{"first_name", "N"}, {"last_name", "M"}}));
    EXPECT_FALSE(result.session);
    ASSERT_TRUE(result.user);
    EXPECT_EQ(result.user->id, "user-2");
    EXPECT_TRUE(events.isEmpty());

    const Json sent = body(http->requests[0]);
    EXPECT_EQ(sent["data"], Json::parse(R"({"first_name":"N","last_name":"M"})"));
    EXPECT_EQ(sent["code_challenge_method"], "s256");
    const QString verifier = secure.values.value("quorvane.auth.pkce.supabase.auth.token-code-verifier");
    // PKCE sets 43 characters as the shortest verifier.
    ASSERT_GE(verifier.size(), 43);
    // Recomputes the challenge from the stored verifier. SHA-256 gives 32 bytes, which make 43
    // characters of URL-safe Base64 once the padding is dropped; with the padding kept, the texts
    // would not match.
    const QByteArray challenge = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_EQ(sent["code_challenge"].get<std::string>(), challenge.toStdString());
}

TEST_F(AuthSessionTest, RecoveryLinkIsExchangedOnceAsAPasswordRecovery)
{
    http->answer(200, "{}");
    runTask(client->auth().resetPasswordForEmail("a@b.c", "quorvane://auth/reset-password"));
    EXPECT_EQ(path(http->requests[0]), "/auth/v1/recover?redirect_to=quorvane%3A%2F%2Fauth%2Freset-password");
    const QString stored = secure.values.value("quorvane.auth.pkce.supabase.auth.token-code-verifier");
    // The verifier is stored with its purpose appended. The link used below carries a code but no
    // type, so the purpose has to be remembered on this side.
    ASSERT_TRUE(stored.endsWith("/passwordRecovery"));

    http->answer(200, tokenAnswer("access-r", "refresh-r"));
    runTask(client->auth().getSessionFromUrl(QUrl("quorvane://auth/reset-password?code=abc-123")));
    EXPECT_EQ(path(http->requests[1]), "/auth/v1/token?grant_type=pkce");
    EXPECT_EQ(body(http->requests[1])["auth_code"], "abc-123");
    // The purpose is for local use and must not reach the server, so the 17 characters of the
    // suffix are cut off before the two verifiers are compared.
    EXPECT_EQ(body(http->requests[1])["code_verifier"].get<std::string>(),
        stored.chopped(int(strlen("/passwordRecovery"))).toStdString());
    // The token answer has the same form as that of a password sign-in, yet the single event must
    // be passwordRecovery and not signedIn.
    EXPECT_EQ(events, (QList<Event>{{AuthChangeEvent::passwordRecovery, QString("access-r")}}));
    EXPECT_FALSE(secure.values.contains("quorvane.auth.pkce.supabase.auth.token-code-verifier"));

    // The verifier is gone: the same link cannot be exchanged again.
    EXPECT_THROW(runTask(client->auth().getSessionFromUrl(QUrl("quorvane://auth/reset-password?code=abc-123"))),
        AuthException);
    try {
        // This link reports a failure, and does so in the fragment instead of the query. The
        // specific error_code wins over the general error, and the plus signs of the description
        // read as spaces.
        runTask(client->auth().getSessionFromUrl(QUrl(
            "quorvane://auth/reset-password#error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired")));
        FAIL();
    } catch (const AuthException& error) {
        EXPECT_EQ(error.errorCode(), "otp_expired");
        EXPECT_EQ(error.message(), "Email link is invalid or has expired");
    }
}

TEST_F(AuthSessionTest, SessionIsRefreshedAutomaticallyBeforeItExpires)
{
    // Counting from the sign-in, the session expires at second 120 and the refresh is due at 120 -
    // 30 = 90. At second 89 the sign-in must still be the one request sent.
    signIn(120);
    events.clear();
    clock.advance(89s);
    EXPECT_EQ(http->requests.size(), 1);
    // Queued before the clock moves, because the refresh runs while advance() does.
    http->answer(200, tokenAnswer("access-2", "refresh-2", 3600));
    clock.advance(1s); // 30 s before expiry
    ASSERT_EQ(http->requests.size(), 2);
    EXPECT_EQ(path(http->requests[1]), "/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(body(http->requests[1]), Json::parse(R"({"refresh_token":"refresh-1"})"));
    EXPECT_EQ(events, (QList<Event>{{AuthChangeEvent::tokenRefreshed, QString("access-2")}}));

    // A passing failure is tried again 10 s later; a dead refresh token ends the session.
    http->fail(HttpClientException(HttpClientException::Kind::Socket, "Connection refused"));
    // The last answer was built at second 89, so it expires at 3689 and its refresh is due at
    // 3659. This step goes from second 90 to 3660 and passes that point once.
    clock.advance(3570s);
    EXPECT_EQ(http->requests.size(), 3);
    http->answer(400, R"({"code":400,"error_code":"refresh_token_already_used","msg":"Invalid Refresh Token: Already Used"})");
    // The retry gets one of the fatal codes, so the client signs out by itself. That differs from
    // an explicit refreshSession(), which leaves the session in place.
    clock.advance(10s);
    EXPECT_EQ(http->requests.size(), 4);
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_EQ(events.last(), (Event{AuthChangeEvent::signedOut, std::nullopt}));
    EXPECT_FALSE(secure.values.contains("sb-abc-auth-token"));
}

TEST_F(AuthSessionTest, RequestsRefreshAnExpiringSessionFirstAndShareOneRefresh)
{
    signIn(20); // already inside the margin
    http->requests.clear();
    http->answer(200, tokenAnswer("access-2", "refresh-2"));
    http->answer(200, "[]");
    http->answer(200, "[]");
    // Both requests are made before either is waited for, so they can overlap while the session is
    // still the expiring one.
    auto first = client->from("a").execute();
    auto second = client->from("b").execute();
    runTask(std::move(first));
    runTask(std::move(second));
    // Three and not four: one refresh and two reads. A second refresh would send refresh-1 again,
    // and a server may refuse that as already used, which counts as fatal.
    ASSERT_EQ(http->requests.size(), 3);
    EXPECT_EQ(path(http->requests[0]), "/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(http->requests[1].header("Authorization"), "Bearer access-2");
    EXPECT_EQ(http->requests[2].header("Authorization"), "Bearer access-2");
}

TEST_F(AuthSessionTest, SignOutDropsLocallyFirstAndAcceptsAGoneSession)
{
    signIn();
    http->answer(200, "{}");
    runTask(client->auth().resetPasswordForEmail("a@b.c", {})); // leaves a verifier
    http->requests.clear();
    events.clear();
    // The server no longer knows the session. signOut() has to accept that, since an exception
    // here would fail the test.
    http->answer(401);
    runTask(client->auth().signOut());
    EXPECT_EQ(events, (QList<Event>{{AuthChangeEvent::signedOut, std::nullopt}}));
    ASSERT_EQ(http->requests.size(), 1);
    EXPECT_EQ(path(http->requests[0]), "/auth/v1/logout?scope=local");
    // The logout request still carries the old token, so signOut() must not lose it when it drops
    // the session.
    EXPECT_EQ(http->requests[0].header("Authorization"), "Bearer access-1");
    // An empty store means that the verifier left by the password reset is gone as well, not just
    // the session.
    EXPECT_TRUE(secure.values.isEmpty());

    http->answer(200, "[]");
    runTask(client->from("trucks").execute());
    EXPECT_EQ(http->requests.last().header("Authorization"), "Bearer anon-key");
}

TEST_F(AuthSessionTest, StartupCheckRefreshesOnlyWithinThirtySeconds)
{
    BackendClientOptions options;
    options.autoRefreshToken = false; // only the start-up check acts here
    BackendClient quiet(BackendConfig{QUrl("http://abc.local:1"), "anon-key"}, http, clock, options);
    // With 31 s left the session is one second outside the margin, so the first check must send
    // nothing.
    http->answer(200, tokenAnswer("access-1", "refresh-1", 31));
    runTask(quiet.auth().signInWithPassword("a@b.c", "secret"));
    http->requests.clear();
    runTask(checkSessionAtStartup(quiet));
    EXPECT_TRUE(http->requests.isEmpty());

    clock.advance(2s); // now 29 s left
    http->answer(200, tokenAnswer("access-2", "refresh-2"));
    runTask(checkSessionAtStartup(quiet));
    ASSERT_EQ(http->requests.size(), 1);
    EXPECT_EQ(path(http->requests[0]), "/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(quiet.auth().currentSession()->accessToken, "access-2");
}

TEST_F(AuthSessionTest, StartupCheckDropsADeadSessionAndKeepsOneThatIsMerelyThrottled)
{
    BackendClientOptions options;
    options.sessionStorage = &storage.sessionStore();
    options.autoRefreshToken = false; // only the start-up check acts here
    BackendClient quiet(BackendConfig{QUrl("http://abc.local:1"), "anon-key"}, http, clock, options);

    // Put straight into the store, as an earlier run would have left it; the token answer serves
    // as the stored form. With 10 s left it is inside the margin, so both checks below try a
    // refresh.
    secure.values.insert("sb-abc-auth-token", QString::fromUtf8(tokenAnswer("access-1", "refresh-1", 10)));
    runTask(quiet.auth().initialize());
    http->answer(429, R"({"code":429,"error_code":"over_request_rate_limit","msg":"Too many requests"})");
    runTask(checkSessionAtStartup(quiet));
    EXPECT_TRUE(quiet.auth().currentSession());

    // The padded, mixed-case code must still count as invalid_grant. Two answers are queued
    // because a dead session costs two requests: the refused refresh and the sign-out.
    http->answer(400, R"({"code":400,"error_code":" Invalid_Grant ","msg":"Invalid Refresh Token"})");
    http->answer(204); // the server-side sign-out
    runTask(checkSessionAtStartup(quiet));
    EXPECT_FALSE(quiet.auth().currentSession());
    EXPECT_FALSE(secure.values.contains("sb-abc-auth-token"));
}

TEST_F(AuthSessionTest, TokenKeeperFollowsSignInAndSignOut)
{
    RealtimeTokenKeeper keeper;
    // Started before there is a session, so the keeper has to give the anon key first and pick up
    // the token from the later sign-in.
    keeper.start(*client);
    EXPECT_EQ(client->realtime().accessToken(), "anon-key");
    signIn();
    EXPECT_EQ(client->realtime().accessToken(), "access-1");
    http->answer(204);
    runTask(client->auth().signOut());
    EXPECT_EQ(client->realtime().accessToken(), "anon-key");
    // A token other than access-1 shows that the keeper still follows after a sign-out and does
    // not bring back the earlier one.
    http->answer(200, tokenAnswer("access-3", "refresh-3"));
    runTask(client->auth().signInWithPassword("a@b.c", "secret"));
    EXPECT_EQ(client->realtime().accessToken(), "access-3");
}

// The session of a token answer or of the stored form, and the user in it: what each key reads
// as, what is no session, and the stored form written back (the user as it came).
std::optional<AuthSession> sessionOf(const Json& json, Instant now)
{
    return readAuthSession(json, now);
}
Json storedFormOf(const AuthSession& session)
{
    return records::toJson(session);
}

TEST(AuthSessionReadTest, KeysDefaultsAndWhatIsNoSession)
{
    // This is second 1700000000, so the expires_at of the answer is exactly now + 3600. An expiry
    // worked out from the lifetime then equals the one sent.
    const Instant now = Instant::fromUtcMicros(1'700'000'000'000'000);
    const Json user = {{"id", "u1"}, {"email", "a@b.c"}, {"user_metadata", {{"first_name", "Ana"}}},
        {"app_metadata", {{"provider", "email"}}}, {"role", "authenticated"}};
    const Json answer = {{"access_token", "A"}, {"token_type", "bearer"}, {"expires_in", 3600}, {"expires_at", 1700003600},
        {"refresh_token", "R"}, {"user", user}};
    const Json& gone = testing::kGone;
    // Makes a changed copy, so the answer stays intact for the next case. The value kGone removes
    // the key.
    const auto with = testing::withChanges;
    // Flattens a session to one line so that a case fits in the table: "none" stands for no
    // session and a dash for no known expiry. The last field tells whether the raw user equals the
    // one sent.
    const auto read = [&](const Json& json) -> std::string {
        const std::optional<AuthSession> s = sessionOf(json, now);
        if (!s)
            return "none";
        // Looking up "user" is allowed here because a session was read, and that takes a user
        // object. On a const value the lookup needs the key to exist.
        return QStringList{s->accessToken, s->refreshToken, s->tokenType, QString::number(s->expiresIn),
            s->expiresAt ? QString::number(*s->expiresAt) : u"-"_qs, s->user.id, s->user.email,
            QString::fromUtf8(dumpJson(s->user.userMetadata)), QString::fromUtf8(dumpJson(s->user.appMetadata)),
            s->user.raw == json["user"] ? u"as received"_qs : QString::fromUtf8(dumpJson(s->user.raw))}
            .join(u'|')
            .toStdString();
    };
    // An expiry that is missing, null or unreadable is worked out from a positive lifetime:
    // 1700000000 + 60 = 1700000060. A lifetime of 0 or less gives no expiry, though -5 itself is
    // kept. Reals lose their fraction, so 3600.9 reads as 3600, and numbers sent as text are not
    // parsed.
    const struct {
        const char* name;
        // Access token, refresh token and user id must be non-empty texts and the user an object,
        // or there is no session. The rest falls back: the token type to bearer, the email to an
        // empty text, the metadata to an empty object.
        Json json;
        const char* read;
    } cases[] = {
        {"every key", answer, R"(A|R|bearer|3600|1700003600|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"another token type", with(answer, {{"token_type", "mac"}}), R"(A|R|mac|3600|1700003600|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"token type missing, empty or no text", with(answer, {{"token_type", ""}}), R"(A|R|bearer|3600|1700003600|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"token type a number", with(answer, {{"token_type", 5}}), R"(A|R|bearer|3600|1700003600|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"token type missing", with(answer, {{"token_type", gone}}), R"(A|R|bearer|3600|1700003600|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"times as reals", with(answer, {{"expires_in", 3600.9}, {"expires_at", 1700003600.7}}), R"(A|R|bearer|3600|1700003600|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"times as texts", with(answer, {{"expires_in", "3600"}, {"expires_at", "1700003600"}}), R"(A|R|bearer|0|-|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"no expiry, a lifetime", with(answer, {{"expires_at", gone}}), R"(A|R|bearer|3600|1700003600|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"an unreadable expiry, a lifetime", with(answer, {{"expires_at", "soon"}, {"expires_in", 60}}), R"(A|R|bearer|60|1700000060|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"a null expiry, a lifetime", with(answer, {{"expires_at", nullptr}, {"expires_in", 60}}), R"(A|R|bearer|60|1700000060|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"no expiry, no lifetime", with(answer, {{"expires_at", gone}, {"expires_in", gone}}), R"(A|R|bearer|0|-|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"no expiry, a lifetime of none", with(answer, {{"expires_at", gone}, {"expires_in", -5}}), R"(A|R|bearer|-5|-|u1|a@b.c|{"first_name":"Ana"}|{"provider":"email"}|as received)"},
        {"a user with only an id", with(answer, {{"user", {{"id", "u2"}}}}), "A|R|bearer|3600|1700003600|u2||{}|{}|as received"},
        {"a user's values of other kinds", with(answer, {{"user", {{"id", "u2"}, {"email", 5}, {"user_metadata", "x"}, {"app_metadata", Json::array()}}}}),
            "A|R|bearer|3600|1700003600|u2||{}|{}|as received"},
        {"no access token", with(answer, {{"access_token", gone}}), "none"},
        {"an empty access token", with(answer, {{"access_token", ""}}), "none"},
        {"an access token of another kind", with(answer, {{"access_token", 5}}), "none"},
        {"a null refresh token", with(answer, {{"refresh_token", nullptr}}), "none"},
        {"an empty refresh token", with(answer, {{"refresh_token", ""}}), "none"},
        {"no user", with(answer, {{"user", gone}}), "none"},
        {"a null user", with(answer, {{"user", nullptr}}), "none"},
        {"a user that is no object", with(answer, {{"user", "u1"}}), "none"},
        {"a user without an id", with(answer, {{"user", {{"email", "a@b.c"}}}}), "none"},
        {"a user with an empty id", with(answer, {{"user", {{"id", ""}}}}), "none"},
        {"a user with a number for an id", with(answer, {{"user", {{"id", 7}}}}), "none"},
        {"no object", Json::array({answer}), "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.json), c.read) << c.name;

    // The missing token type is written back as bearer. The role survives although read() does not
    // list it, because the user is written as it was received.
    const std::optional<AuthSession> session = sessionOf(with(answer, {{"token_type", gone}}), now);
    ASSERT_TRUE(session);
    EXPECT_EQ(dumpJson(storedFormOf(*session)),
        R"({"access_token":"A","token_type":"bearer","expires_in":3600,"expires_at":1700003600,"refresh_token":"R",)"
        R"("user":{"id":"u1","email":"a@b.c","user_metadata":{"first_name":"Ana"},"app_metadata":{"provider":"email"},)"
        R"("role":"authenticated"}})");
    // Without an expiry the key is left out of the stored form; it is not written as null.
    const std::optional<AuthSession> noExpiry = sessionOf(with(answer, {{"expires_at", gone}, {"expires_in", 0}}), now);
    ASSERT_TRUE(noExpiry);
    EXPECT_EQ(dumpJson(storedFormOf(*noExpiry)),
        R"({"access_token":"A","token_type":"bearer","expires_in":0,"refresh_token":"R","user":)" + dumpJson(user) + "}");
    EXPECT_EQ(read(storedFormOf(*session)), read(answer)) << "the stored form reads back as the answer did";
}

} // namespace
} // namespace quorvane

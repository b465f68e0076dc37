// The auth API against a running server: sign-up and confirmation, the grants, rotation and
// reuse of refresh tokens, PKCE recovery, the user, sign-out, rate limits and the error bodies.
#include "standin/StandinHooks.h"

#include <QFile>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace quorvane::backend::testing;
using Json = nlohmann::json;

namespace {

// RFC 7636, appendix B.
const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
// The base64url form of the SHA-256 of verifier. The server compares the two when a code is
// exchanged, so neither constant can be changed alone.
const QString challenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
const QByteArray resetRedirect = "quorvane%3A%2F%2Fauth%2Freset-password";

// Tests share one running server and keep apart by giving each account a unique address. Most
// follow the same path: an account comes from signUp or hooks.createUser, a mailed link is read
// from the outbox and opened without a key, a grant turns the password or code into a session, and
// its access token is then tried on /auth/v1/user. Expiry and rate windows are passed by moving
// the server's clock, not by sleeping.
class AuthFlow : public ::testing::Test
{
protected:
    // Resets come before the test body, so a test can tighten limits with authSettings and have
    // them hold until TearDown.
    void SetUp() override
    {
        hooks.resetClock();
        hooks.relaxAuth();
    }
    // Several tests set very low rate limits, a sign-in backoff or autoconfirm. Left in place,
    // these would make later tests on the same server fail with 429 or skip the confirmation.
    void TearDown() override
    {
        hooks.resetClock();
        hooks.relaxAuth();
    }

    // Checks the whole error shape: the HTTP status, the same number again in the body's code, the
    // error_code and a message that is not empty. A missing code or error_code falls back to 0 or
    // an empty string and so shows as a mismatch. The checks are EXPECT_, so table loops go on to
    // their next case.
    static void expectAuthError(const TestResponse &response, int status, const char *code)
    {
        EXPECT_EQ(response.status, status) << response.body.constData();
        const Json body = response.json();
        EXPECT_EQ(body.value("code", 0), status) << response.body.constData();
        EXPECT_EQ(body.value("error_code", std::string()), code) << response.body.constData();
        EXPECT_TRUE(body.contains("msg") && body["msg"].is_string() && !body["msg"].get<std::string>().empty());
    }

    // Address and password are written after extra is copied, so they win over fields of the same
    // name in it. The raw answer is returned, since callers test refusals as well as successes.
    TestResponse signUp(const QString &email, const QString &password, const Json &extra = Json::object())
    {
        Json body = extra;
        body["email"] = email.toStdString();
        body["password"] = password.toStdString();
        return hooks.client()->post("/auth/v1/signup", body);
    }

    // Follows an e-mail link the way a browser does: no API key, no token.
    TestResponse open(const QString &link)
    {
        BackendClient browser(QStringLiteral("127.0.0.1"), hooks.backend().port(), QByteArray());
        return browser.get(StandinHooks::targetOf(link));
    }

    // Parameters the server put into the Location header. The app's own scheme cannot be fetched
    // by the test client, so the redirect is read instead of followed.
    static QUrlQuery redirectQuery(const TestResponse &response)
    {
        return QUrlQuery(QUrl(QString::fromUtf8(response.header("location"))));
    }

    // Wraps the harness that the tests of this fixture share; the memory test further down starts
    // its own server instead.
    StandinHooks hooks{BackendHarness::shared()};
};

// The full path of a new account: sign-up, refusal while unconfirmed, the mailed link, the first
// sign-in, the claims in its token and a call made with that token.
TEST_F(AuthFlow, SignUpConfirmationLinkAndPasswordGrant)
{
    // The capital letter is deliberate input: the server stores and mails to the address in lower
    // case, which the checks below compare against.
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("Ana"));
    // The first name is in Cyrillic, so reading it back also checks that UTF-8 passes through
    // unchanged.
    const TestResponse created = signUp(email, QStringLiteral("secret1"),
                                        Json{{"data", {{"first_name", "Ана"}, {"last_name", "Petrova"}}},
                                             {"code_challenge", challenge.toStdString()},
                                             {"code_challenge_method", "s256"}});
    ASSERT_EQ(created.status, 200) << created.body.constData();
    const Json user = created.json();
    // Confirmation required: the user without a session.
    EXPECT_FALSE(user.contains("access_token"));
    EXPECT_EQ(user["email"], email.toLower().toStdString());
    EXPECT_TRUE(user["email_confirmed_at"].is_null());
    EXPECT_EQ(user["aud"], "authenticated");
    EXPECT_EQ(user["user_metadata"]["first_name"], "Ана");
    EXPECT_EQ(user["app_metadata"]["provider"], "email");

    // The password is right here; the account is refused only because its link has not been opened
    // yet.
    expectAuthError(hooks.passwordGrant(email, QStringLiteral("secret1")), 400, "email_not_confirmed");

    // back() takes the newest message for the address, the same one lastLink reads below.
    const Json mail = hooks.outbox(email.toLower()).back();
    EXPECT_EQ(mail["kind"], "signup");
    EXPECT_EQ(mail["subject"], "Confirm your signup");
    const QString link = hooks.lastLink(email.toLower());
    EXPECT_TRUE(QString::fromStdString(mail["text"].get<std::string>()).contains(link));

    const TestResponse confirmed = open(link);
    EXPECT_EQ(confirmed.status, 200);
    EXPECT_TRUE(confirmed.header("content-type").startsWith("text/html"));
    EXPECT_TRUE(confirmed.body.contains("confirmed"));
    EXPECT_EQ(open(link).status, 403) << "a link works once";

    // Taken before the sign-in, so expires_at may lie slightly later than before + 3600. If before
    // is 1000 and the sign-in takes 2 seconds, the answer is 4602, within the tolerance of 5.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const Json session = hooks.signIn(email, QStringLiteral("secret1"));
    EXPECT_EQ(session["token_type"], "bearer");
    EXPECT_EQ(session["expires_in"], 3600);
    EXPECT_NEAR(session["expires_at"].get<double>(), before + 3600, 5);
    EXPECT_FALSE(session["refresh_token"].get<std::string>().empty());
    EXPECT_FALSE(session["user"]["email_confirmed_at"].is_null());
    EXPECT_FALSE(session["user"]["last_sign_in_at"].is_null());

    const Json claims = StandinHooks::claimsOf(QString::fromStdString(session["access_token"].get<std::string>()));
    EXPECT_EQ(claims["sub"], user["id"]);
    EXPECT_EQ(claims["role"], "authenticated");
    EXPECT_EQ(claims["aud"], "authenticated");
    EXPECT_EQ(claims["email"], email.toLower().toStdString());
    EXPECT_EQ(claims["user_metadata"]["last_name"], "Petrova");
    // Compares two times inside the token, so unlike expires_at this needs no tolerance.
    EXPECT_EQ(claims["exp"].get<qint64>() - claims["iat"].get<qint64>(), 3600);
    EXPECT_TRUE(claims["session_id"].is_string());
    EXPECT_EQ(claims["aal"], "aal1");

    // Uses the token against the server, which shows that it is accepted and not just well formed.
    auto asUser = hooks.client(QByteArray::fromStdString(session["access_token"].get<std::string>()));
    const TestResponse me = asUser->get("/auth/v1/user");
    ASSERT_EQ(me.status, 200) << me.body.constData();
    EXPECT_EQ(me.json()["id"], user["id"]);
}

// Each case breaks one rule of an otherwise acceptable request. The bodies are raw text because
// one of them is not JSON at all.
TEST_F(AuthFlow, SignUpRefusals)
{
    const QString taken = StandinHooks::uniqueEmail(QStringLiteral("taken"));
    // Must exist before the table runs; the last case signs up with the same address in capitals
    // and has to collide with it.
    hooks.createUser(taken, QStringLiteral("secret1"));
    struct Case
    {
        const char *name;
        QByteArray body;
        int status;
        const char *code;
    };
    const Case cases[] = {
        {"short password", R"({"email":"x1@example.test","password":"12345"})", 422, "weak_password"},
        {"no password", R"({"email":"x2@example.test"})", 422, "weak_password"},
        {"no address", R"({"password":"secret1"})", 400, "validation_failed"},
        {"malformed address", R"({"email":"not an address","password":"secret1"})", 400, "validation_failed"},
        {"metadata not an object", R"({"email":"x3@example.test","password":"secret1","data":[1]})", 400, "validation_failed"},
        {"bad challenge method", R"({"email":"x4@example.test","password":"secret1","code_challenge":"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM","code_challenge_method":"md5"})", 400, "validation_failed"},
        {"body not JSON", "{", 400, "validation_failed"},
        {"address taken", QByteArray(R"({"email":")") + taken.toUpper().toUtf8() + R"(","password":"secret1"})", 422,
         "user_already_exists"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TestResponse response =
            hooks.client()->request("POST", "/auth/v1/signup", {{"Content-Type", "application/json"}}, c.body);
        expectAuthError(response, c.status, c.code);
    }
    // A weak password answer carries an extra list of reasons beside the common error fields.
    const TestResponse weak = signUp(StandinHooks::uniqueEmail(QStringLiteral("weak")), QStringLiteral("123"));
    EXPECT_EQ(weak.json()["weak_password"]["reasons"], Json::array({"length"}));
}

TEST_F(AuthFlow, PasswordGrantRefusals)
{
    const QString good = StandinHooks::uniqueEmail(QStringLiteral("good"));
    const QString pending = StandinHooks::uniqueEmail(QStringLiteral("pending"));
    const QString banned = StandinHooks::uniqueEmail(QStringLiteral("banned"));
    const QString wasBanned = StandinHooks::uniqueEmail(QStringLiteral("was-banned"));
    hooks.createUser(good, QStringLiteral("secret1"));
    // The false leaves the address unconfirmed.
    hooks.createUser(pending, QStringLiteral("secret1"), false);
    // A ban is a point in time: one in 2999 still holds, while the one in 2001 below has run out
    // and must not stop a sign-in.
    hooks.createUser(banned, QStringLiteral("secret1"), true, Json{{"banned_until", "2999-01-01T00:00:00Z"}});
    hooks.createUser(wasBanned, QStringLiteral("secret1"), true, Json{{"banned_until", "2001-01-01T00:00:00Z"}});
    struct Case
    {
        const char *name;
        QString email;
        QString password;
        int status;
        const char *code;
    };
    // The order of the server's checks shows in the pairs. An unknown address answers like a wrong
    // password, and the unconfirmed account says so only when the password is right; with a wrong
    // one it gives invalid_credentials.
    const Case cases[] = {
        {"wrong password", good, QStringLiteral("secret2"), 400, "invalid_credentials"},
        {"unknown address", StandinHooks::uniqueEmail(QStringLiteral("nobody")), QStringLiteral("secret1"), 400,
         "invalid_credentials"},
        {"unconfirmed", pending, QStringLiteral("secret1"), 400, "email_not_confirmed"},
        {"unconfirmed, wrong password", pending, QStringLiteral("nope123"), 400, "invalid_credentials"},
        {"banned", banned, QStringLiteral("secret1"), 400, "user_banned"},
        {"empty password", good, QString(), 400, "validation_failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectAuthError(hooks.passwordGrant(c.email, c.password), c.status, c.code);
    }
    EXPECT_EQ(hooks.passwordGrant(good.toUpper(), QStringLiteral("secret1")).status, 200) << "addresses ignore case";
    EXPECT_EQ(hooks.passwordGrant(wasBanned, QStringLiteral("secret1")).status, 200) << "a ban that ended";
    // An unknown grant type is refused as a bad request, in the same error shape as the others.
    expectAuthError(hooks.client()->post("/auth/v1/token?grant_type=magic", Json::object()), 400, "validation_failed");
}

// Exchanges token1 for token2, repeats token1 within the grace window, then uses it once more
// after the window. The order matters: the late reuse ends the session, so nothing of it can be
// refreshed afterwards.
TEST_F(AuthFlow, RefreshTokensRotateAndAReusedTokenEndsTheSession)
{
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("rotate"));
    hooks.createUser(email, QStringLiteral("secret1"));
    const Json first = hooks.signIn(email, QStringLiteral("secret1"));
    const QString token1 = QString::fromStdString(first["refresh_token"].get<std::string>());

    const TestResponse second = hooks.refreshGrant(token1);
    ASSERT_EQ(second.status, 200) << second.body.constData();
    const QString token2 = QString::fromStdString(second.json()["refresh_token"].get<std::string>());
    EXPECT_NE(token2, token1);
    // Rotation changes the refresh token but not the session: both access tokens name the same
    // session_id.
    EXPECT_EQ(StandinHooks::claimsOf(QString::fromStdString(second.json()["access_token"].get<std::string>()))["session_id"],
              StandinHooks::claimsOf(QString::fromStdString(first["access_token"].get<std::string>()))["session_id"]);

    // A client that lost the answer gets the same token again within the grace window.
    const TestResponse retried = hooks.refreshGrant(token1);
    ASSERT_EQ(retried.status, 200) << retried.body.constData();
    // The retry hands out token2 again and not a third token, so a lost answer does not split the
    // session into two chains.
    EXPECT_EQ(QString::fromStdString(retried.json()["refresh_token"].get<std::string>()), token2);

    // Later the old token is a reuse: refused, and the whole session ends.
    hooks.advanceClock(11);
    expectAuthError(hooks.refreshGrant(token1), 400, "refresh_token_already_used");
    // token2 was the current token and had not been used, so its refusal proves that the session
    // ended and not just the reused token.
    expectAuthError(hooks.refreshGrant(token2), 400, "refresh_token_not_found");
    expectAuthError(hooks.refreshGrant(QStringLiteral("made-up")), 400, "refresh_token_not_found");
    // An empty token is a malformed request, told apart from one that is merely unknown.
    expectAuthError(hooks.refreshGrant(QString()), 400, "validation_failed");
}

TEST_F(AuthFlow, AccessTokensExpireByTheServerClock)
{
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("expiry"));
    hooks.createUser(email, QStringLiteral("secret1"));
    const Json session = hooks.signIn(email, QStringLiteral("secret1"));
    auto asUser = hooks.client(QByteArray::fromStdString(session["access_token"].get<std::string>()));
    EXPECT_EQ(asUser->get("/auth/v1/user").status, 200);
    // Access tokens last 3600 seconds, so this is one second past the end.
    hooks.advanceClock(3601);
    expectAuthError(asUser->get("/auth/v1/user"), 403, "bad_jwt");
    // A refresh still works and gives a token valid at the shifted time.
    const TestResponse refreshed = hooks.refreshGrant(QString::fromStdString(session["refresh_token"].get<std::string>()));
    ASSERT_EQ(refreshed.status, 200);
    // The new token is issued by the shifted clock. Issued by real time, it would already count as
    // expired here.
    EXPECT_EQ(hooks.client(QByteArray::fromStdString(refreshed.json()["access_token"].get<std::string>()))
                  ->get("/auth/v1/user")
                  .status,
              200);
}

// Goes from the request through the mailed link and the code exchange to a changed password. The
// link gives a code and not a session, and the code is worth nothing without the verifier that
// matches the challenge sent first.
TEST_F(AuthFlow, PkceRecoverySetsANewPassword)
{
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("recover"));
    hooks.createUser(email, QStringLiteral("oldpass1"));
    const TestResponse asked = hooks.client()->post("/auth/v1/recover?redirect_to=" + resetRedirect,
                                                    Json{{"email", email.toStdString()},
                                                         {"code_challenge", challenge.toStdString()},
                                                         {"code_challenge_method", "s256"}});
    ASSERT_EQ(asked.status, 200) << asked.body.constData();
    // The empty object is also the answer for an unknown address, as a later test checks.
    EXPECT_EQ(asked.json(), Json::object());
    const Json mail = hooks.outbox(email).back();
    EXPECT_EQ(mail["kind"], "recovery");
    const QString link = hooks.lastLink(email);
    EXPECT_TRUE(link.contains(QStringLiteral("type=recovery")));

    const TestResponse opened = open(link);
    ASSERT_EQ(opened.status, 303) << opened.body.constData();
    const QUrl location(QString::fromUtf8(opened.header("location")));
    EXPECT_EQ(location.scheme(), QStringLiteral("quorvane"));
    EXPECT_EQ(location.host(), QStringLiteral("auth"));
    EXPECT_EQ(location.path(), QStringLiteral("/reset-password"));
    const QString code = QUrlQuery(location).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());

    // Takes the verifier as argument, so the same code can be tried with a wrong one, the right
    // one and once more after use.
    const auto exchange = [&](const QString &withVerifier) {
        return hooks.client()->post("/auth/v1/token?grant_type=pkce",
                                    Json{{"auth_code", code.toStdString()}, {"code_verifier", withVerifier.toStdString()}});
    };
    // Replaces the first character of a copy, so the length stays valid and only the hash differs.
    // The failure does not use up the code, as the exchange after it succeeds.
    expectAuthError(exchange(QString(verifier).replace(0, 1, QLatin1Char('x'))), 403, "bad_code_verifier");
    const TestResponse session = exchange(verifier);
    ASSERT_EQ(session.status, 200) << session.body.constData();
    // The code was spent by the exchange before, so even the right verifier no longer finds it.
    expectAuthError(exchange(verifier), 404, "flow_state_not_found");

    auto asUser = hooks.client(QByteArray::fromStdString(session.json()["access_token"].get<std::string>()));
    const auto update = [&](const Json &body) {
        return asUser->request("PUT", "/auth/v1/user", {{"Content-Type", "application/json"}},
                               QByteArray::fromStdString(body.dump()));
    };
    // Both refused updates come before the accepted one and leave the password as it was: the old
    // one is still the current one when same_password is reported.
    expectAuthError(update(Json{{"password", "oldpass1"}}), 422, "same_password");
    expectAuthError(update(Json{{"password", "short"}}), 422, "weak_password");
    const TestResponse updated = update(Json{{"password", "newpass1"}});
    ASSERT_EQ(updated.status, 200) << updated.body.constData();
    EXPECT_EQ(updated.json()["email"], email.toStdString());
    // Both sides of the change are tested: the old password stops working and the new one starts.
    expectAuthError(hooks.passwordGrant(email, QStringLiteral("oldpass1")), 400, "invalid_credentials");
    EXPECT_EQ(hooks.passwordGrant(email, QStringLiteral("newpass1")).status, 200);
    // The client here has the API key but no user token, so there is no account whose password
    // could change.
    expectAuthError(hooks.client()->request("PUT", "/auth/v1/user", {{"Content-Type", "application/json"}}, R"({"password":"x1234567"})"),
                    401, "no_authorization");
}

TEST_F(AuthFlow, RecoveryLinksAndCodesExpire)
{
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("late"));
    hooks.createUser(email, QStringLiteral("secret1"));
    // Used twice because the link and the code expire separately, and each half of the test needs
    // a fresh link.
    const auto ask = [&] {
        ASSERT_EQ(hooks.client()
                      ->post("/auth/v1/recover?redirect_to=" + resetRedirect,
                             Json{{"email", email.toStdString()},
                                  {"code_challenge", challenge.toStdString()},
                                  {"code_challenge_method", "s256"}})
                      .status,
                  200);
    };

    ask();
    // One second more than a day: 24 * 3600 + 1 = 86401.
    hooks.advanceClock(24 * 3600 + 1);
    const TestResponse expired = open(hooks.lastLink(email));
    ASSERT_EQ(expired.status, 303);
    // The refusal still goes to the app as a redirect, with the reason in the query. Links without
    // a redirect answer with a 403 page instead.
    const QUrlQuery refused = redirectQuery(expired);
    EXPECT_EQ(refused.queryItemValue(QStringLiteral("error")), QStringLiteral("access_denied"));
    EXPECT_EQ(refused.queryItemValue(QStringLiteral("error_code")), QStringLiteral("otp_expired"));
    EXPECT_FALSE(refused.queryItemValue(QStringLiteral("error_description")).isEmpty());

    // Asked after the clock was moved, so this link is new by the server's time and opens
    // normally.
    ask();
    const QString code = redirectQuery(open(hooks.lastLink(email))).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());
    // The code lives far shorter than the link: 301 seconds is enough for it to expire.
    hooks.advanceClock(301);
    // The verifier is the right one, so age is what the exchange is refused for.
    expectAuthError(hooks.client()->post("/auth/v1/token?grant_type=pkce",
                                         Json{{"auth_code", code.toStdString()}, {"code_verifier", verifier.toStdString()}}),
                    400, "flow_state_expired");
}

TEST_F(AuthFlow, RecoveryTellsNothingAboutAddressesAndKeepsToAllowedRedirects)
{
    hooks.clearOutbox();
    const QString unknown = StandinHooks::uniqueEmail(QStringLiteral("unknown"));
    const TestResponse asked = hooks.client()->post("/auth/v1/recover?redirect_to=" + resetRedirect,
                                                    Json{{"email", unknown.toStdString()}});
    EXPECT_EQ(asked.status, 200);
    EXPECT_EQ(asked.json(), Json::object());
    // The answer matches that for a known address, and only the outbox shows the difference: no
    // mail was sent.
    EXPECT_TRUE(hooks.outbox(unknown).empty());

    // A redirect to a foreign site is dropped from the link: codes never travel there.
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("foreign"));
    hooks.createUser(email, QStringLiteral("secret1"));
    ASSERT_EQ(hooks.client()
                  ->post("/auth/v1/recover?redirect_to=https%3A%2F%2Fevil.example%2Fsteal",
                         Json{{"email", email.toStdString()}})
                  .status,
              200);
    const QString link = hooks.lastLink(email);
    EXPECT_FALSE(link.contains(QStringLiteral("evil")));
    // Adds the foreign address again when the link is opened. The server must not take a redirect
    // from there either, so it shows a page with no Location header.
    const TestResponse opened = open(link + QStringLiteral("&redirect_to=https%3A%2F%2Fevil.example%2F"));
    EXPECT_EQ(opened.status, 200);
    EXPECT_FALSE(opened.hasHeader("location"));
}

TEST_F(AuthFlow, UserMetadataIsMerged)
{
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("meta"));
    hooks.createUser(email, QStringLiteral("secret1"), true,
                     Json{{"user_metadata", {{"first_name", "A"}, {"last_name", "B"}, {"nick", "ab"}}}});
    const Json session = hooks.signIn(email, QStringLiteral("secret1"));
    auto asUser = hooks.client(QByteArray::fromStdString(session["access_token"].get<std::string>()));
    // The three kinds of change in one call: a given value replaces, null removes the key and a
    // key left out stays. From A, B and ab this leaves first_name Anna and last_name B.
    const TestResponse updated = asUser->request("PUT", "/auth/v1/user", {{"Content-Type", "application/json"}},
                                                 R"({"data":{"first_name":"Anna","nick":null}})");
    ASSERT_EQ(updated.status, 200) << updated.body.constData();
    EXPECT_EQ(updated.json()["user_metadata"], (Json{{"first_name", "Anna"}, {"last_name", "B"}}));
    // This route refuses to change the address.
    expectAuthError(asUser->request("PUT", "/auth/v1/user", {{"Content-Type", "application/json"}},
                                    R"({"email":"other@example.test"})"),
                    400, "validation_failed");
}

TEST_F(AuthFlow, SignOutEndsTheSession)
{
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("bye"));
    hooks.createUser(email, QStringLiteral("secret1"));
    const Json session = hooks.signIn(email, QStringLiteral("secret1"));
    // A second session of the same user, to show afterwards that signing out of one leaves the
    // other alone.
    const Json other = hooks.signIn(email, QStringLiteral("secret1"));
    auto asUser = hooks.client(QByteArray::fromStdString(session["access_token"].get<std::string>()));

    // The refused scope must not end anything: the same token is used for the local sign-out on
    // the next line.
    expectAuthError(asUser->post("/auth/v1/logout?scope=global", Json::object()), 400, "validation_failed");
    const TestResponse out = asUser->post("/auth/v1/logout?scope=local", Json::object());
    EXPECT_EQ(out.status, 204);
    expectAuthError(hooks.refreshGrant(QString::fromStdString(session["refresh_token"].get<std::string>())), 400,
                    "refresh_token_not_found");
    // The access token has not expired by the clock, so this refusal shows that the server looks
    // up the session and does not rely on the token's own claims.
    expectAuthError(asUser->get("/auth/v1/user"), 403, "session_not_found");
    // Only that session: the other one goes on.
    EXPECT_EQ(hooks.refreshGrant(QString::fromStdString(other["refresh_token"].get<std::string>())).status, 200);

    // Three ways of having no user: no bearer token at all gives 401, a malformed token 403, and
    // the anonymous key sent as a bearer also 403, because it belongs to no user.
    expectAuthError(hooks.client()->post("/auth/v1/logout", Json::object()), 401, "no_authorization");
    expectAuthError(hooks.client("not.a.token")->post("/auth/v1/logout", Json::object()), 403, "bad_jwt");
    expectAuthError(hooks.client(hooks.backend().anonKey())->get("/auth/v1/user"), 403, "bad_jwt");
}

TEST_F(AuthFlow, ResendMailsANewLinkOnlyToUnconfirmedAccounts)
{
    const QString pending = StandinHooks::uniqueEmail(QStringLiteral("resend"));
    ASSERT_EQ(signUp(pending, QStringLiteral("secret1")).status, 200);
    // Read before the resend, since lastLink gives the newest one.
    const QString firstLink = hooks.lastLink(pending);
    const TestResponse resent = hooks.client()->post("/auth/v1/resend", Json{{"type", "signup"}, {"email", pending.toStdString()}});
    EXPECT_EQ(resent.status, 200);
    EXPECT_EQ(resent.json(), Json::object());
    const QString secondLink = hooks.lastLink(pending);
    EXPECT_NE(secondLink, firstLink);
    EXPECT_EQ(open(firstLink).status, 403) << "the new link replaces the old one";
    EXPECT_EQ(open(secondLink).status, 200);

    const QString confirmed = StandinHooks::uniqueEmail(QStringLiteral("resend-done"));
    hooks.createUser(confirmed, QStringLiteral("secret1"));
    // The same 200 as for a pending account, so the answer does not tell that this one is already
    // confirmed; the empty outbox shows that nothing was sent.
    EXPECT_EQ(hooks.client()->post("/auth/v1/resend", Json{{"type", "signup"}, {"email", confirmed.toStdString()}}).status, 200);
    EXPECT_TRUE(hooks.outbox(confirmed).empty());
    expectAuthError(hooks.client()->post("/auth/v1/resend", Json{{"type", "sms"}, {"email", pending.toStdString()}}), 400,
                    "validation_failed");

    // Signing up again while unconfirmed mails a new link but keeps the first password.
    const QString again = StandinHooks::uniqueEmail(QStringLiteral("again"));
    ASSERT_EQ(signUp(again, QStringLiteral("secret1")).status, 200);
    const QString before = hooks.lastLink(again);
    ASSERT_EQ(signUp(again, QStringLiteral("another1")).status, 200);
    EXPECT_NE(hooks.lastLink(again), before);
    EXPECT_EQ(open(hooks.lastLink(again)).status, 200);
    // The newest link confirmed the account, yet the password of the second sign-up was not taken
    // over. Otherwise someone else could set the password of an account its owner then confirms.
    expectAuthError(hooks.passwordGrant(again, QStringLiteral("another1")), 400, "invalid_credentials");
    EXPECT_EQ(hooks.passwordGrant(again, QStringLiteral("secret1")).status, 200);
}

TEST_F(AuthFlow, RateLimitsRefuseAndRecoverWithTime)
{
    // One mail a minute for an address and two token requests in ten seconds: low enough to be
    // reached by a few calls.
    hooks.authSettings(Json{{"email_rate", {{"limit", 1}, {"window_seconds", 60}}},
                            {"token_rate", {{"limit", 2}, {"window_seconds", 10}}}});
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("limited"));
    // This sign-up sends a mail and so spends the single mail allowed; the resend right after it
    // is already over the limit.
    ASSERT_EQ(signUp(email, QStringLiteral("secret1")).status, 200);
    const auto resend = [&] {
        return hooks.client()->post("/auth/v1/resend", Json{{"type", "signup"}, {"email", email.toStdString()}});
    };
    expectAuthError(resend(), 429, "over_email_send_rate_limit");
    // Recovery draws on the same allowance as resend, so changing the route does not get another
    // mail out.
    expectAuthError(hooks.client()->post("/auth/v1/recover", Json{{"email", email.toStdString()}}), 429,
                    "over_email_send_rate_limit");
    // One second past the window of 60.
    hooks.advanceClock(61);
    EXPECT_EQ(resend().status, 200);

    const QString user = StandinHooks::uniqueEmail(QStringLiteral("burst"));
    hooks.createUser(user, QStringLiteral("secret1"));
    EXPECT_EQ(hooks.passwordGrant(user, QStringLiteral("secret1")).status, 200);
    EXPECT_EQ(hooks.passwordGrant(user, QStringLiteral("wrong11")).status, 400);
    // The password is right, but the success and the failure before it both counted, so this is
    // the third request in the window.
    expectAuthError(hooks.passwordGrant(user, QStringLiteral("secret1")), 429, "over_request_rate_limit");
    // The refresh grant counts against the same limit, and is refused before its made-up token is
    // looked at.
    expectAuthError(hooks.refreshGrant(QStringLiteral("anything")), 429, "over_request_rate_limit");
    hooks.advanceClock(11);
    EXPECT_EQ(hooks.passwordGrant(user, QStringLiteral("secret1")).status, 200);
}

TEST_F(AuthFlow, SigningUpAgainWhileUnconfirmedRevealsNothingOfTheAccount)
{
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("twice"));
    const TestResponse first = signUp(email, QStringLiteral("secret1"), Json{{"data", {{"first_name", "Owner"}}}});
    ASSERT_EQ(first.status, 200) << first.body.constData();
    const TestResponse second = signUp(email, QStringLiteral("secret2"), Json{{"data", {{"nickname", "Probe"}}}});
    ASSERT_EQ(second.status, 200) << second.body.constData();
    const Json owner = first.json();
    const Json probe = second.json();
    // The second answer has an id of its own, so it does not give away the id of the account that
    // exists.
    EXPECT_NE(probe["id"], owner["id"]);
    EXPECT_EQ(probe["user_metadata"], Json({{"nickname", "Probe"}}));
    EXPECT_EQ(probe["email"], owner["email"]);
    // The invented user is consistent within itself: its identity carries the same invented id.
    EXPECT_EQ(probe["identities"][0]["id"], probe["id"]);
    // Searched in the text with the opening quote of the value, so the field must be present and
    // hold a string, not null.
    EXPECT_NE(probe.dump().find(R"("confirmation_sent_at":")"), std::string::npos);
    // The same shape as the first answer: nothing says an account was already there.
    std::vector<std::string> ownerKeys;
    // nlohmann::json iterates an object in sorted key order, so the two lists can be compared
    // directly, whatever order the server sent the fields in.
    std::vector<std::string> probeKeys;
    for (const auto &[key, value] : owner.items())
        ownerKeys.push_back(key);
    for (const auto &[key, value] : probe.items())
        probeKeys.push_back(key);
    EXPECT_EQ(probeKeys, ownerKeys);
    // The owner's account is unchanged and still confirms with the newest link.
    EXPECT_EQ(open(hooks.lastLink(email)).status, 200);
    // Signs in with the first password: the second sign-up changed neither the password nor the
    // metadata.
    const TestResponse session = hooks.passwordGrant(email, QStringLiteral("secret1"));
    ASSERT_EQ(session.status, 200);
    EXPECT_EQ(session.json()["user"]["id"], owner["id"]);
    EXPECT_EQ(session.json()["user"]["user_metadata"], Json({{"first_name", "Owner"}}));
}

TEST_F(AuthFlow, PasswordGuessesSlowDownPerAccountHoweverSlowTheyCome)
{
    // Three failures are free; then the lock starts at 20 seconds and doubles to at most 80.
    hooks.authSettings(Json{{"signin_backoff", {{"free_failures", 3}, {"base_seconds", 20}, {"max_seconds", 80}}}});
    const QString owner = StandinHooks::uniqueEmail(QStringLiteral("guessed"));
    const QString other = StandinHooks::uniqueEmail(QStringLiteral("bystander"));
    // No account is made for this address. It is put through the same guesses, to show that
    // locking does not reveal which addresses exist.
    const QString nobody = StandinHooks::uniqueEmail(QStringLiteral("nobody"));
    hooks.createUser(owner, QStringLiteral("secret1"));
    hooks.createUser(other, QStringLiteral("secret1"));
    const auto guess = [&](const QString &email) { return hooks.passwordGrant(email, QStringLiteral("guess12")); };

    // One guess a minute is no faster than the limit: three failures, then locked.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A minute passes between guesses but not before the first, so the failures add up across
        // pauses longer than the first lock.
        if (attempt > 0)
            hooks.advanceClock(60);
        expectAuthError(guess(owner), 400, "invalid_credentials");
        expectAuthError(guess(nobody), 400, "invalid_credentials");
    }
    // Even the right password is refused while the lock holds, so the answer gives no hint that a
    // guess was correct.
    expectAuthError(hooks.passwordGrant(owner, QStringLiteral("secret1")), 429, "over_request_rate_limit");
    expectAuthError(guess(nobody), 429, "over_request_rate_limit"); // an unknown address looks the same
    EXPECT_EQ(hooks.passwordGrant(other, QStringLiteral("secret1")).status, 200) << "other accounts are not locked";

    // Each further failure doubles the lock, up to its cap. (The server's clock runs on in real
    // time besides the advances, and a loaded machine takes seconds to hash a password, so the
    // checks keep a margin of 20 seconds on either side.)
    hooks.advanceClock(20);
    // The first lock of 20 seconds has just ended, so this fourth guess is checked; it fails and
    // sets a lock of 40 seconds.
    expectAuthError(guess(owner), 400, "invalid_credentials");
    hooks.advanceClock(20);
    // 20 of the 40 seconds have passed. This refused attempt does not prolong the lock, since the
    // sign-in 20 seconds later succeeds.
    expectAuthError(hooks.passwordGrant(owner, QStringLiteral("secret1")), 429, "over_request_rate_limit");
    hooks.advanceClock(20);
    ASSERT_EQ(hooks.passwordGrant(owner, QStringLiteral("secret1")).status, 200);
    // A success starts the count afresh.
    expectAuthError(guess(owner), 400, "invalid_credentials");
    // One failure after a success is again within the three free ones, so there is no lock.
    EXPECT_EQ(hooks.passwordGrant(owner, QStringLiteral("secret1")).status, 200);

    // No grant hashes a password longer than sign-up accepts.
    expectAuthError(hooks.passwordGrant(other, QString(1025, QLatin1Char('x'))), 400, "validation_failed");
}

// `threads` clients at once, each sending `each` sign-ins of `email` (or of an address of its own
// when `email` is empty); the statuses of all answers.
std::vector<int> parallelSignIns(const BackendHarness &backend, int threads, int each, const QString &email,
                                 const QString &password)
{
    // One list for each thread, all made before the threads start. Each thread appends to its own
    // list and the outer vector is not resized, so no lock is needed.
    std::vector<std::vector<int>> statuses(threads);
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            // Each thread has its own client, so the requests really overlap and do not queue on
            // one connection.
            BackendClient client(backend);
            const QString address = email.isEmpty() ? StandinHooks::uniqueEmail(QStringLiteral("parallel")) : email;
            for (int i = 0; i < each; ++i)
                statuses[t].push_back(client.post("/auth/v1/token?grant_type=password",
                                                  Json{{"email", address.toStdString()}, {"password", password.toStdString()}})
                                          .status);
        });
    // The threads refer to the parameters and to statuses by reference, so they must all have
    // ended before the lists are read or the function returns.
    for (std::thread &sender : senders)
        sender.join();
    std::vector<int> all;
    for (const auto &list : statuses)
        all.insert(all.end(), list.begin(), list.end());
    // Holds threads * each statuses, grouped by thread and not in the order of the answers, so
    // callers count them and do not look at positions.
    return all;
}

TEST_F(AuthFlow, ParallelGuessesGetNoMoreChecksThanSequentialOnes)
{
    // Five free failures and then a lock of a minute, far longer than the burst should take.
    hooks.authSettings(Json{{"signin_backoff", {{"free_failures", 5}, {"base_seconds", 60}, {"max_seconds", 600}}}});
    const QString owner = StandinHooks::uniqueEmail(QStringLiteral("raced"));
    hooks.createUser(owner, QStringLiteral("secret1"));
    // 8 threads with 4 guesses each send 32 sign-ins at one account, without moving the clock.
    const std::vector<int> statuses = parallelSignIns(hooks.backend(), 8, 4, owner, QStringLiteral("guess12"));
    // A 400 means that the password was compared, a 429 that the guess was turned away unchecked.
    // Together they must make 32, so any other status fails the test.
    const auto checked = std::count(statuses.begin(), statuses.end(), 400);
    const auto refused = std::count(statuses.begin(), statuses.end(), 429);
    EXPECT_EQ(checked + refused, 32);
    EXPECT_LE(checked, 5) << "passwords checked past the free failures";
    // Rules out a server that passes the upper bound simply by refusing everything.
    EXPECT_GE(checked, 1);
    expectAuthError(hooks.passwordGrant(owner, QStringLiteral("secret1")), 429, "over_request_rate_limit");
    hooks.advanceClock(61);
    EXPECT_EQ(hooks.passwordGrant(owner, QStringLiteral("secret1")).status, 200);
}

// Each password check holds 64 MiB while it runs; sign-ins sent together wait their turn at
// --max-password-checks (2 here), so they cannot make the server allocate 64 MiB for each.
TEST(PasswordChecks, SignInsSentTogetherShareABoundedAmountOfMemory)
{
    // A server of its own, because the peak is counted over the life of the process and work done
    // for other tests would blur it.
    BackendHarness::Options options;
    // As many workers as there are senders, so what limits the memory is the password setting and
    // not a lack of workers.
    options.workers = 16;
    options.serverArguments = {QStringLiteral("--max-password-checks"), QStringLiteral("2")};
    const auto backend = BackendHarness::start(options);
    StandinHooks hooks(*backend);
    // The new server has its own settings, and the burst must not run into its rate limits.
    hooks.relaxAuth();
    // Reads one field of Linux's /proc status file in kB: from "VmRSS:   20480 kB" it gives 20480.
    // The result is -1 if the file cannot be opened or has no such field.
    const auto residentKb = [&](const char *field) {
        QFile status(QStringLiteral("/proc/%1/status").arg(backend->serverPid()));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
        return qint64(-1);
    };
    // VmRSS is what the process holds now; VmHWM, read after the burst, is the highest it has held
    // since it started.
    const qint64 startedMb = residentKb("VmRSS:") / 1024;
    // The empty address gives each thread one of its own, so no account is guessed often enough to
    // be locked: 16 * 3 = 48 sign-ins, each checked although the accounts do not exist.
    const std::vector<int> statuses = parallelSignIns(*backend, 16, 3, {}, QStringLiteral("guess12"));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 400), 48) << "every sign-in was checked";
    // The bound allows the two checks and 128 MiB for everything else. A server that held 40 MiB
    // before may peak below 40 + 128 + 128 = 296 MiB.
    const qint64 peakMb = residentKb("VmHWM:") / 1024;
    // Two checks at a time need 128 MiB beside what the server holds anyway; sixteen at once
    // would need 1 GiB.
    EXPECT_LT(peakMb, startedMb + 2 * 64 + 128) << "peak " << peakMb << " MiB, " << startedMb << " MiB before";
    std::printf("resident memory %lld MiB before, peak %lld MiB during 16 parallel sign-ins\n",
                static_cast<long long>(startedMb), static_cast<long long>(peakMb));
}

TEST_F(AuthFlow, SignUpsAreLimitedPerAddressAndPerClient)
{
    // Two sign-ups an hour for an address and three for a client. All requests here come from the
    // same machine, so they count as one client.
    hooks.authSettings(Json{{"signup_email_rate", {{"limit", 2}, {"window_seconds", 3600}}},
                            {"signup_peer_rate", {{"limit", 3}, {"window_seconds", 3600}}}});
    const QString repeated = StandinHooks::uniqueEmail(QStringLiteral("repeat"));
    ASSERT_EQ(signUp(repeated, QStringLiteral("secret1")).status, 200);
    ASSERT_EQ(signUp(repeated, QStringLiteral("secret1")).status, 200);
    // The third sign-up with this address is stopped by the address limit, as the client has had
    // only two so far.
    expectAuthError(signUp(repeated, QStringLiteral("secret1")), 429, "over_request_rate_limit");
    // Accepted as the client's third, which shows that the refused one before it was not counted
    // against the client.
    ASSERT_EQ(signUp(StandinHooks::uniqueEmail(QStringLiteral("third")), QStringLiteral("secret1")).status, 200);
    const QString fresh = StandinHooks::uniqueEmail(QStringLiteral("fourth"));
    // The address is new, so this time it is the client limit that refuses.
    expectAuthError(signUp(fresh, QStringLiteral("secret1")), 429, "over_request_rate_limit");
    hooks.advanceClock(3601);
    EXPECT_EQ(signUp(fresh, QStringLiteral("secret1")).status, 200);
}

TEST_F(AuthFlow, AutoConfirmSignsTheNewUserInAtOnce)
{
    // TearDown takes this back through relaxAuth; the tests that expect a pending account depend
    // on that.
    hooks.authSettings(Json{{"autoconfirm", true}});
    const TestResponse created = signUp(StandinHooks::uniqueEmail(QStringLiteral("auto")), QStringLiteral("secret1"));
    ASSERT_EQ(created.status, 200) << created.body.constData();
    // The answer is now a session with the user nested under "user", while a sign-up that needs
    // confirmation returns the bare user.
    EXPECT_TRUE(created.json().contains("access_token"));
    EXPECT_FALSE(created.json()["user"]["email_confirmed_at"].is_null());
}

TEST_F(AuthFlow, AuthNeedsTheApiKeyButLinksDoNot)
{
    BackendClient keyless(QStringLiteral("127.0.0.1"), hooks.backend().port(), QByteArray());
    // This refusal comes from the key check, with a message field in place of the auth error
    // shape, so expectAuthError does not fit here.
    const TestResponse refused = keyless.post("/auth/v1/token?grant_type=password", Json{{"email", "a@b.c"}, {"password", "x"}});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.json()["message"], "Invalid API key");
    // Without a key the link still gets as far as the check of its token: the made-up one gives a
    // 403 page and not the 401 above.
    const TestResponse link = keyless.get("/auth/v1/verify?token=nothing&type=signup");
    EXPECT_EQ(link.status, 403);
    EXPECT_TRUE(link.body.contains("invalid or has expired"));
}

} // namespace

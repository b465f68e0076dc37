// The Gmail connection: the callback ports and failure texts as tables, the port probe against
// taken ports, and, against the real local backend and the fake Google service, connecting
// through the loopback sign-in (state and PKCE checked, a forged state refused), tokens stored
// encrypted and read back, replaced and disconnected accounts' tokens revoked, the server's
// own-row rules for store_gmail_connection, and the audit trail of connections without their tokens.

#include "core/auth/AccountError.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/catalogue/DomainErrors.h"
#include "settings/api/GmailConnectionController.h"
#include "settings/api/GmailService.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/fakes/GoogleOAuthFake.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvane {
namespace {

using testing::GoogleOAuthFake;
using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// Checks connecting to Gmail from its plain rules up to the stored row. The first two tests use no
// backend and cover the order of ports, the failure texts and the port probe. The fixture after
// them signs in a member, loads the company key and builds services whose browser is the follower,
// so one run of connect goes through consent, loopback callback, token exchange and storing. The
// tests then compare what the service returns with what the database holds, read through the seed,
// and with the tokens the fake has issued and revoked.
TEST(GmailRulesTest, CallbackPortsAndTheirFailureTexts)
{
    // With nothing configured, the built-in ports are tried in exactly this order.
    EXPECT_EQ(desktopCallbackPortCandidates(QString(), QString()), (QList<int>{8080, 8000, 8765, 8888, 3000}));
    // The single port comes first, with its spaces trimmed, then the list: 9000 is kept, the word,
    // the empty entry, 0 and 70000 (above 65535) are dropped, and 8080 is kept. The built-in ports
    // follow without 8080 and 8765, which are already there.
    EXPECT_EQ(desktopCallbackPortCandidates(u" 8765 "_qs, u" 9000,words, 70000,8080,,0"_qs),
        (QList<int>{8765, 9000, 8080, 8000, 8888, 3000}));
    // Systems report a taken port by phrase, by name or by errno alone, so each form has to match.
    // A permission failure must not, as it does not say that the port is taken.
    for (const char* text : {"SocketException: Address already in use (OS Error: errno = 98)", "Failed to create server socket",
             "EADDRINUSE", "bind: errno = 48", "errno = 10048"})
        EXPECT_TRUE(isCallbackPortInUse(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(isCallbackPortInUse(u"Permission denied"_qs));

    const QList<int> ports{8080, 8000};
    const QString client = u"123456789012-abc.apps.googleusercontent.com"_qs;
    // The parameter is auto so that each failure keeps its own type: make_exception_ptr copies by
    // static type, and a base class parameter would slice off what describeConnectError tells the
    // cases apart by.
    const auto describe = [&](auto failure) { return describeConnectError(std::make_exception_ptr(failure), ports, client); };
    EXPECT_TRUE(describe(GmailDesktopConfigMissingException({u"GMAIL_DESKTOP_CLIENT_SECRET"_qs}))
                    .startsWith(u"Gmail desktop OAuth is not configured in this build. Missing: GMAIL_DESKTOP_CLIENT_SECRET."_qs));
    // The occupied ports are given as 8000, 8080, yet the text lists 8080, 8000: it follows the
    // order of the attempts.
    EXPECT_EQ(describe(DesktopCallbackPortError(ports, {8000, 8080}, {})),
        u"Failed to connect to Gmail because local OAuth callback ports are already occupied. Attempted ports: 8080, 8000. "
        "Close local apps using those ports or set GMAIL_DESKTOP_REDIRECT_PORT / GMAIL_DESKTOP_REDIRECT_PORTS to free ports."_qs);
    // The addresses to configure cover both attempted ports, while the affected ports name just
    // the one that Google refused.
    EXPECT_EQ(describe(DesktopCallbackPortError(ports, {}, {8000})),
        u"Google OAuth redirect URI mismatch for desktop Gmail connection. Configure these redirect URIs in Google Cloud and "
        "retry: http://127.0.0.1:8080/, http://127.0.0.1:8000/. Affected ports: 8000."_qs);
    // A plain sign-in error is recognised by its text. It carries no list of ports, so the
    // sentence about affected ports is left out.
    EXPECT_EQ(describe(GmailSignInError(u"Token exchange failed (400): redirect_uri_mismatch"_qs)),
        u"Google OAuth redirect URI mismatch for desktop Gmail connection. Configure these redirect URIs in Google Cloud and "
        "retry: http://127.0.0.1:8080/, http://127.0.0.1:8000/."_qs);
    // Recognised by text as well, and worded for a single occupied port, unlike the text above for
    // a probe that found none free.
    EXPECT_EQ(describe(GmailSignInError(u"Address already in use"_qs)),
        u"Failed to connect to Gmail because the local OAuth callback port is occupied. Attempted ports: 8080, 8000. Close the "
        "conflicting local process or set GMAIL_DESKTOP_REDIRECT_PORT / GMAIL_DESKTOP_REDIRECT_PORTS."_qs);
    const QString blocked = u"Google blocked authorization because this OAuth app is still in Testing for your account. Add this "
                            "user as a Test User in Google Cloud OAuth consent screen, or publish the app to Production after "
                            "verification. Verify the exact OAuth client in use: "_qs;
    // Three wordings of the same refusal lead to one piece of advice. The project is the part of
    // the client id before its first dash, here 123456789012.
    for (const char* text : {"Authorization failed: access_denied", "This app has not completed the Google verification process",
             "The App is currently being tested"})
        EXPECT_EQ(describe(GmailSignInError(QString::fromLatin1(text))),
            blocked + client + u" (project: 123456789012)."_qs) << text;
    EXPECT_EQ(describeConnectError(std::make_exception_ptr(GmailSignInError(u"access_denied"_qs)), ports, u"-x"_qs),
        blocked + u"-x (project: unknown)."_qs) << "no number before the first dash";
    // An error that fits none of the cases keeps its own message behind the general prefix.
    EXPECT_EQ(describe(StateError(u"User not authenticated"_qs)), u"Failed to connect to Gmail: User not authenticated"_qs);
}

TEST(GmailRulesTest, TheProbeSkipsTakenPortsAndNamesThemAllWhenNoneIsFree)
{
    // Port 0 lets the system choose. The socket stays open to the end of the test, so the port is
    // taken for both probes and cannot be the one freeLoopbackPort returns.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const int busy = taken.serverPort();
    const int free = testing::freeLoopbackPort();
    QStringList lines;
    const auto log = [&](const QString& line) { lines << line; };
    // The taken port stands first, so getting the other one back shows that the probe moved on and
    // did not stop at the failure.
    EXPECT_EQ(probeDesktopOAuthCallbackPort({busy, free}, isCallbackPortInUse, log), free);
    EXPECT_TRUE(lines.filter(u"Port unavailable for desktop OAuth port "_qs + QString::number(busy)).size() == 1) << lines.join(u"\n"_qs).toStdString();
    try {
        probeDesktopOAuthCallbackPort({busy}, isCallbackPortInUse, log);
        FAIL() << "a taken port was chosen";
    } catch (const DesktopCallbackPortError& error) {
        // The error carries both lists because the failure text needs them: the ports tried, and
        // those of them that were occupied.
        EXPECT_EQ(error.attemptedPorts, QList<int>{busy});
        EXPECT_EQ(error.unavailablePorts, QList<int>{busy});
    }
}

// A signed-in owner of a new company with its key loaded, and the means to build Gmail services
// against the fake. The service is not made in SetUp, so a test can change the settings or choose
// the clock first.
class GmailConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults are planted in the backend and not in this object, so one that an earlier test
        // left unused could otherwise strike here.
        seed.clearFaults();
        companyId = seed.createCompany(u"Mail Haulage"_qs);
        userId = signIn(*client, companyId, u"owner"_qs);
        // Comes after the sign-in, since the key is loaded through the signed-in client, and
        // before any connect, which encrypts the tokens it stores.
        ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
        settings = testing::fakeGmailSettings(server);
        // On the system clock this is only an upper limit, as the follower answers at once. The
        // abandoned sign-in moves a manual clock by this same amount.
        settings.signInWait = std::chrono::seconds(30);
    }

    QString signIn(BackendClient& c, const QString& company, const QString& role)
    {
        return seed.signInMember(c, company, u"gmail"_qs, u"Gergana"_qs, role);
    }

    // The clock is a parameter so that a test can let the sign-in wait run out without waiting in
    // real time.
    std::unique_ptr<GmailService> service(BackendClient& c, Clock& clock)
    {
        return std::make_unique<GmailService>(c, encryption.fields, settings, std::make_shared<NetworkHttpClient>(),
            testing::browserFollower(network, opened), clock);
    }

    // Returns the message of a failed connect. An empty string means that no AccountError was
    // thrown, which includes a connect that ended with no connection; an exception of another type
    // passes through and fails the test.
    QString connectFailure(GmailService& gmail)
    {
        try {
            runTask(gmail.connect());
        } catch (const AccountError& error) {
            return error.message();
        }
        return QString();
    }

    // Counts through the seed and not through the service under test. A count query always gives
    // one row, so the result can be dereferenced even when nothing is stored.
    int storedRows() { return seed.value(u"select count(*) from public.gmail_connections where user_id = $1"_qs, Json::array({userId.toStdString()}))->toInt(); }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::FakeHttpServer server;
    GoogleOAuthFake google{server};
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<int> opened = std::make_shared<int>(0);
    GmailOAuthSettings settings;
    QString companyId;
    QString userId;
};

TEST_F(GmailConnectionTest, ConnectStoresEncryptedTokensAndReplacingTheAccountRevokesTheOldOnes)
{
    auto gmail = service(*client, testing::systemClock());
    const std::optional<GmailConnection> connection = runTask(gmail->connect());
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(connection->email, u"dispatch.sofia@gmail.com"_qs);
    EXPECT_EQ(connection->accessToken, google.issuedAccessTokens().last());
    EXPECT_EQ(connection->refreshToken, google.issuedRefreshTokens().last());
    // The mark of a running sign-in has to be cleared, or the connects further down would be
    // refused as already in progress.
    EXPECT_FALSE(gmail->authInProgress());

    // Stored: the tokens never in the clear, the expiry an instant an hour on.
    const Json row = seed.rows(u"select access_token, refresh_token, expires_at, email from public.gmail_connections where user_id = $1"_qs,
        Json::array({userId.toStdString()}))[0];
    for (const char* column : {"access_token", "refresh_token"}) {
        const QString stored = QString::fromStdString(row[column].get<std::string>());
        EXPECT_FALSE(stored.contains(u"access-"_qs) || stored.contains(u"refresh-"_qs)) << column << " " << stored.toStdString();
    }
    // The server's jobs get their own sealed copy, also not in the clear.
    const std::optional<QString> sealed = seed.value(
        u"select sealed from public.gmail_sender_seals where user_id = $1"_qs, Json::array({userId.toStdString()}));
    ASSERT_TRUE(sealed.has_value());
    // Decoded first, because base64 would hide a plain token from a text search.
    EXPECT_FALSE(QByteArray::fromBase64(sealed->toLatin1()).contains(connection->accessToken.toUtf8()));
    // Sealed for this company and user: the job refuses the copy anywhere else.
    const std::optional<Json> opened = testing::openBackendSeal(*sealed);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ((*opened)["company_id"], companyId.toStdString());
    EXPECT_EQ((*opened)["user_id"], userId.toStdString());
    EXPECT_EQ((*opened)["access_token"], connection->accessToken.toStdString());
    // Reads the row back and decrypts it, so equal tokens show that what was stored can still be
    // used and is not merely unreadable.
    const std::optional<GmailConnection> loaded = runTask(gmail->loadActiveConnection());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->accessToken, connection->accessToken);
    EXPECT_EQ(loaded->refreshToken, connection->refreshToken);
    // Microseconds divided by a million give seconds. An hour, give or take two minutes, leaves
    // room for the time the test itself takes.
    EXPECT_NEAR(double(loaded->expiresAt.microsSinceEpoch() - testing::systemClock().now().microsSinceEpoch()) / 1e6, 3600, 120);

    // The same account again revokes nothing; another account revokes the earlier one's tokens.
    runTask(gmail->connect());
    EXPECT_TRUE(google.revokedTokens().isEmpty());
    // The second connect replaced the stored tokens, so these, and not those of the first connect,
    // are the ones the change of account must revoke.
    const GmailConnection second = *runTask(gmail->loadActiveConnection());
    google.setAccount(u"accounts.plovdiv@gmail.com"_qs);
    const std::optional<GmailConnection> third = runTask(gmail->connect());
    EXPECT_EQ(third->email, u"accounts.plovdiv@gmail.com"_qs);
    // The access token is revoked first, then the refresh token; the comparison depends on that
    // order.
    EXPECT_EQ(google.revokedTokens(), (QStringList{second.accessToken, *second.refreshToken}));
    // A new account replaces the user's row and does not add a second one.
    EXPECT_EQ(storedRows(), 1);
    // Later connects use the first probe's port and never probe again.
    EXPECT_EQ(gmail->callbackPort(), settings.redirectPort.toInt());

    // Disconnecting revokes the stored tokens and deletes the row.
    runTask(gmail->disconnect());
    // Skips the two tokens revoked when the account changed, which leaves the pair from the
    // disconnect.
    EXPECT_EQ(google.revokedTokens().mid(2), (QStringList{third->accessToken, *third->refreshToken}));
    EXPECT_EQ(storedRows(), 0);
    EXPECT_FALSE(runTask(gmail->loadActiveConnection()).has_value());
}

// Without the server's key for sealed copies a connection is not made: nothing is stored and the
// user is told why. Refreshed tokens of a connection already made are stored all the same.
TEST_F(GmailConnectionTest, WithoutTheServersSealingKeyNothingIsConnectedButRefreshedTokensAreStored)
{
    auto gmail = service(*client, testing::systemClock());
    // Kept so that it can be put back: the key belongs to the backend, and later connects, in this
    // test too, cannot do without it.
    const QString key = *seed.value(u"select public_key from public.backend_sealing_keys where name = 'jobs'"_qs);
    // Runs one step with the key deleted, then restores it. The step has to return normally for
    // the insert to be reached; connectFailure fits because it turns the expected error into a
    // string.
    const auto withoutKey = [&](auto&& run) {
        seed.exec(u"delete from public.backend_sealing_keys where name = 'jobs'"_qs);
        run();
        seed.exec(u"insert into public.backend_sealing_keys (name, public_key) values ('jobs', $1)"_qs,
            Json::array({key.toStdString()}));
    };
    const auto seals = [&] {
        return seed.value(u"select count(*) from public.gmail_sender_seals where user_id = $1"_qs, Json::array({userId.toStdString()}))->toInt();
    };
    QString failure;
    withoutKey([&] { failure = connectFailure(*gmail); });
    EXPECT_EQ(failure, u"Failed to connect to Gmail: "_qs + QString::fromLatin1(GmailService::kSealingUnavailable));
    EXPECT_EQ(storedRows(), 0);
    EXPECT_EQ(seals(), 0);

    // The same service connects once the key is back, so the earlier refusal leaves nothing behind
    // in it.
    const std::optional<GmailConnection> connection = runTask(gmail->connect());
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(seals(), 1);
    GmailConnection refreshed = *connection;
    // A value the fake never issued, so finding it in the row below can only be the work of this
    // store.
    refreshed.accessToken = u"access-refreshed-without-key"_qs;
    withoutKey([&] {
        // With whenPossible the tokens are stored even when no sealed copy can be made, whereas
        // the connect above failed for the same lack.
        runTask(gmail->storeConnection(refreshed, {}, companyId, GmailService::SealedCopy::whenPossible));
    });
    EXPECT_EQ(runTask(gmail->loadActiveConnection())->accessToken, refreshed.accessToken);
    EXPECT_EQ(seals(), 1) << "the last sealed copy stays";
}

TEST_F(GmailConnectionTest, AForgedStateADenialAndAnAbandonedSignInStoreNothing)
{
    auto gmail = service(*client, testing::systemClock());
    google.queueConsent({GoogleOAuthFake::Consent::wrongState});
    EXPECT_TRUE(connectFailure(*gmail).contains(u"OAuth state mismatch"_qs));
    // A refusal comes back as access_denied, which describeConnectError turns into the advice
    // about test users, hence the text expected below.
    google.queueConsent({GoogleOAuthFake::Consent::deny});
    const QString denied = connectFailure(*gmail);
    EXPECT_TRUE(denied.startsWith(u"Google blocked authorization because"_qs)) << denied.toStdString();
    EXPECT_EQ(storedRows(), 0);
    // Both sign-ins ended before the code was exchanged: the fake has handed out no token at all.
    EXPECT_TRUE(google.issuedAccessTokens().isEmpty());

    // The browser never comes back: once the wait is over the connect ends with no connection.
    testing::ManualClock clock;
    auto waiting = service(*client, clock);
    google.queueConsent({GoogleOAuthFake::Consent::abandon});
    // The outer optional tells whether the connect has ended, the inner one whether it gave a
    // connection. A single optional could not tell still waiting from ended with nothing.
    std::optional<std::optional<GmailConnection>> result;
    // The lambda is kept in a variable because its coroutine reaches the captures through the
    // closure object, which must live until the coroutine ends.
    auto connect = [&]() -> QCoro::Task<void> { result = co_await waiting->connect(); };
    auto task = connect();
    // Two consent requests came from the sign-ins above, so the third is this one. Waiting for it
    // makes sure that the sign-in has really begun before the clock moves.
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("GET", u"/google/o/oauth2/v2/auth"_qs).size() == 3; }));
    // A second connect while one runs is refused at once.
    EXPECT_EQ(connectFailure(*waiting), u"Another Gmail authentication operation is already in progress."_qs);
    // Exactly the configured wait is enough to end the sign-in; no real time has to pass.
    clock.advance(settings.signInWait);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // Giving up is not a failure: the connect returns an empty optional and throws nothing.
    EXPECT_FALSE(result->has_value());
    EXPECT_FALSE(waiting->authInProgress());

    // Without the OAuth client's settings nothing is attempted.
    settings.clientSecret.clear();
    auto unconfigured = service(*client, testing::systemClock());
    EXPECT_TRUE(connectFailure(*unconfigured).startsWith(u"Gmail desktop OAuth is not configured in this build. Missing: GMAIL_DESKTOP_CLIENT_SECRET"_qs));
}

TEST_F(GmailConnectionTest, RevocationAndDisconnectFailures)
{
    auto gmail = service(*client, testing::systemClock());
    // An ID token (three parts) is no refresh token to revoke.
    GmailConnection stored;
    stored.accessToken = u"ya29.plain"_qs;
    stored.refreshToken = u"header.payload.signature"_qs;
    runTask(gmail->revokeStoredTokens(stored));
    // The access token alone was sent; the three-part value was passed over without an error.
    EXPECT_EQ(google.revokedTokens(), QStringList{u"ya29.plain"_qs});
    // Nor is a six-part token (five dots); four or six dots are refresh tokens as any other.
    const std::pair<const char*, bool> sixParts[] = {{"a.b.c.d.e.f", true}, {"a.b.c.d.e", false}, {"a.b.c.d.e.f.g", false}};
    for (const auto& [token, six] : sixParts)
        EXPECT_EQ(GmailService::isSixPartToken(QString::fromLatin1(token)), six) << token;
    stored.refreshToken = u"1.2.3.4.5.6"_qs;
    runTask(gmail->revokeStoredTokens(stored));
    // The fake's list keeps growing, so the second entry is the access token of this call and the
    // six-part token is missing from it.
    EXPECT_EQ(google.revokedTokens(), (QStringList{u"ya29.plain"_qs, u"ya29.plain"_qs}));
    stored.refreshToken = u"1//refresh.4.5.6.7"_qs;
    runTask(gmail->revokeStoredTokens(stored));
    // Skips the two entries from before. This token has four dots and so five parts, and it is
    // revoked along with the access token.
    EXPECT_EQ(google.revokedTokens().mid(2), (QStringList{u"ya29.plain"_qs, u"1//refresh.4.5.6.7"_qs}));

    // The connection above was made by hand and never stored, so a disconnect needs a real row
    // first.
    runTask(gmail->connect());
    // A refused delete is reported and the row stays.
    seed.fault({{"kind", "error"}, {"method", "DELETE"}, {"path", "/rest/v1/gmail_connections"}, {"status", 500},
        {"code", "XX000"}, {"message", "connections down"}});
    try {
        runTask(gmail->disconnect());
        FAIL() << "a failed disconnect was reported as done";
    } catch (const AccountError& error) {
        EXPECT_TRUE(error.message().startsWith(u"Failed to disconnect Gmail: "_qs)) << error.message().toStdString();
    }
    EXPECT_EQ(storedRows(), 1);
    // A failed disconnect clears the mark as well, so the next attempt is not turned away.
    EXPECT_FALSE(gmail->authInProgress());

    // Revocation failures (the fake no longer knows the tokens) do not stop a disconnect.
    server.on("POST", u"/google/revoke"_qs, testing::HttpAnswer::empty(503));
    runTask(gmail->disconnect());
    EXPECT_EQ(storedRows(), 0);

    // The controller reports through its state.
    GmailConnectionController controller(*gmail);
    // A new controller loads the stored connection by itself. Its state is settled only once that
    // load is over, and it finds nothing because the row has just been deleted.
    ASSERT_TRUE(waitUntil([&] { return !controller.state().isLoading; }));
    EXPECT_FALSE(controller.state().connection.has_value());
    runTask(controller.connect());
    ASSERT_TRUE(controller.state().connection.has_value());
    runTask(controller.disconnect());
    EXPECT_FALSE(controller.state().connection.has_value());
    EXPECT_FALSE(controller.state().error.has_value());
}

TEST_F(GmailConnectionTest, OnlyTheUserStoresAndReadsTheirOwnConnection)
{
    auto gmail = service(*client, testing::systemClock());
    runTask(gmail->connect());
    // Calls the server function directly, past GmailService, so the answer comes from the server's
    // own rules. Returns the error code of a refusal, or the word stored.
    const auto store = [&](BackendClient& c, const QString& user, const QString& company) -> QString {
        Json connection = {{"email", "x@gmail.com"}, {"access_token", "cipher"}, {"refresh_token", ""},
            {"expires_at", "2027-01-01T00:00:00Z"}, {"is_connected", true}};
        try {
            runTask(c.rpc(u"store_gmail_connection"_qs,
                          {{"p_user_id", user.toStdString()}, {"p_company_id", company.toStdString()}, {"p_connection", connection}})
                        .execute());
        } catch (const BackendException& error) {
            return error.code();
        }
        return u"stored"_qs;
    };
    // Each person has a client of their own, so that every call below runs under that person's
    // session and not the owner's.
    auto colleague = testing::newBackendClient();
    const QString colleagueId = signIn(*colleague, companyId, u"member"_qs);
    auto driver = testing::newBackendClient();
    const QString driverId = signIn(*driver, companyId, u"driver"_qs);
    const QString otherCompany = seed.createCompany(u"Other Haulage"_qs);
    auto stranger = testing::newBackendClient();
    const QString strangerId = signIn(*stranger, otherCompany, u"owner"_qs);

    // In turn: a colleague storing for someone else, a user storing for themselves in a foreign
    // company, and a driver storing for themselves are refused. A member storing their own
    // connection is let through.
    EXPECT_EQ(store(*colleague, userId, companyId), u"42501"_qs);
    EXPECT_EQ(store(*stranger, strangerId, companyId), u"42501"_qs);
    EXPECT_EQ(store(*driver, driverId, companyId), u"42501"_qs);
    EXPECT_EQ(store(*colleague, colleagueId, companyId), u"stored"_qs);
    // Nobody else reads or deletes the user's row.
    for (BackendClient* other : {colleague.get(), stranger.get()}) {
        // Rows of others are filtered out, not refused: the select gives an empty list, and the
        // delete matches nothing and raises no error. That is why the row is counted afterwards.
        EXPECT_EQ(runTask(other->from(u"gmail_connections"_qs).select(u"*"_qs).eq(u"user_id"_qs, userId).execute()).size(), 0u);
        runTask(other->from(u"gmail_connections"_qs).remove().eq(u"user_id"_qs, userId).execute());
    }
    EXPECT_EQ(storedRows(), 1);
}

// Connecting, replacing the account and disconnecting leave one event each on the company's trail,
// under the user's profile; a token refresh (new access token and expiry) leaves none; no token,
// as issued or as stored, appears anywhere in the trail.
TEST_F(GmailConnectionTest, TheAuditTrailRecordsConnectionsWithoutTheirTokens)
{
    // Sorted by time, so the positions in the trail follow the order of the actions: connect,
    // replace, disconnect.
    const auto events = [&] {
        return seed.rows(u"select id, action, actor_user_id, target_label, feature, parent_entity_type, parent_entity_id, "
                         "has_sensitive_changes from public.audit_events where company_id = $1 and entity_type = 'gmail_connection' "
                         "order by occurred_at, id"_qs,
            Json::array({companyId.toStdString()}));
    };
    const auto changes = [&](const Json& event) {
        // The values come back as their JSON text.
        const auto value = [](const auto& text) { return text.is_string() ? Json::parse(text.template get<std::string>()) : Json(); };
        // Maps each changed field to its old and new value. A side with no value reads as JSON
        // null, as the old one does when a row is created.
        std::map<std::string, std::pair<Json, Json>> byField;
        for (const auto& row : seed.rows(u"select field_path, old_value, new_value from public.audit_event_changes where event_id = $1"_qs,
                 Json::array({event["id"]})))
            byField[row["field_path"].template get<std::string>()] = {value(row["old_value"]), value(row["new_value"])};
        return byField;
    };
    // What the trail holds in place of a token: it shows that the field changed and keeps the
    // value out.
    const Json redacted = {{"redacted", true}};
    // The tokens as they stand in the row, access token first. It takes the first row, so it may
    // only be called while a connection is stored.
    const auto storedTokens = [&] {
        const Json row = seed.rows(u"select access_token, refresh_token from public.gmail_connections where user_id = $1"_qs,
            Json::array({userId.toStdString()}))[0];
        return QStringList{QString::fromStdString(row["access_token"].get<std::string>()),
            QString::fromStdString(row["refresh_token"].get<std::string>())};
    };

    auto gmail = service(*client, testing::systemClock());
    runTask(gmail->connect());
    Json trail = events();
    ASSERT_EQ(trail.size(), 1u) << trail.dump();
    EXPECT_EQ(trail[0]["action"], "create");
    EXPECT_EQ(trail[0]["actor_user_id"], userId.toStdString());
    EXPECT_EQ(trail[0]["target_label"], "dispatch.sofia@gmail.com");
    EXPECT_EQ(trail[0]["feature"], "profile");
    EXPECT_EQ(trail[0]["parent_entity_type"], "profile");
    EXPECT_EQ(trail[0]["parent_entity_id"], userId.toStdString());
    // The seed gives a database boolean as text, while is_connected below is a real boolean
    // because changes parses it as JSON.
    EXPECT_EQ(trail[0]["has_sensitive_changes"], "t");
    auto created = changes(trail[0]);
    EXPECT_EQ(created["email"].second, "dispatch.sofia@gmail.com");
    EXPECT_EQ(created["refresh_token"].second, redacted);
    EXPECT_EQ(created["is_connected"].second, true);
    // Uses count because the index operator would add the missing field. The access token and
    // expiry are not recorded at all, not even as redacted.
    EXPECT_FALSE(created.count("access_token") || created.count("expires_at"));
    // Collected now, since the next store overwrites them and they could no longer be looked for
    // at the end.
    QStringList tokens = storedTokens();

    // A refresh stores a new access token and expiry under the same refresh token: no event.
    const Json refreshed = {{"email", "dispatch.sofia@gmail.com"}, {"access_token", "refreshed-cipher-zz"},
        {"refresh_token", tokens[1].toStdString()}, {"expires_at", "2027-01-01T10:00:00Z"}, {"is_connected", true}};
    // Goes straight to the server function with the refresh token exactly as stored. Encrypting it
    // anew through the service could give other text, which the server might take for a change.
    runTask(client->rpc(u"store_gmail_connection"_qs,
                      {{"p_user_id", userId.toStdString()}, {"p_company_id", companyId.toStdString()}, {"p_connection", refreshed}})
                .execute());
    EXPECT_EQ(events().size(), 1u);

    // Another account replaces the connection: the address moves, the refresh token stays hidden.
    google.setAccount(u"accounts.plovdiv@gmail.com"_qs);
    runTask(gmail->connect());
    // Read between the connect and the disconnect, the only time this row exists.
    tokens += storedTokens();
    runTask(gmail->disconnect());
    trail = events();
    // Three events for four writes: the refresh is the one that left no trace.
    ASSERT_EQ(trail.size(), 3u) << trail.dump();
    EXPECT_EQ(trail[1]["action"], "update");
    auto replaced = changes(trail[1]);
    EXPECT_EQ(replaced["email"], std::make_pair(Json("dispatch.sofia@gmail.com"), Json("accounts.plovdiv@gmail.com")));
    // Both sides are hidden, so the event tells that the token was replaced and gives away neither
    // the old nor the new one.
    EXPECT_EQ(replaced["refresh_token"], std::make_pair(redacted, redacted));
    EXPECT_EQ(trail[2]["action"], "delete");
    EXPECT_EQ(trail[2]["target_label"], "accounts.plovdiv@gmail.com");
    // A deletion has its values on the old side, and the token is hidden there too.
    EXPECT_EQ(changes(trail[2])["refresh_token"].first, redacted);

    // Adds the tokens as Google issued them to the encrypted forms collected above, so that the
    // search covers both.
    tokens += google.issuedAccessTokens();
    tokens += google.issuedRefreshTokens();
    tokens << u"refreshed-cipher-zz"_qs;
    // Casts whole rows to text, so every column is searched, not just the ones read above. The
    // coalesce calls matter because an aggregate over no rows is null, and joining null to text
    // would make the whole result null.
    const QString everything = seed.value(u"select coalesce(string_agg(e::text, ' '), '') || ' ' || "
                                          "coalesce((select string_agg(c::text, ' ') from public.audit_event_changes c "
                                          "join public.audit_events x on x.id = c.event_id where x.company_id = $1), '') "
                                          "from public.audit_events e where e.company_id = $1"_qs,
        Json::array({companyId.toStdString()})).value_or(QString());
    // Shows that the text really holds the trail; on an empty string the searches below would all
    // pass.
    EXPECT_TRUE(everything.contains(u"accounts.plovdiv@gmail.com"_qs));
    for (const QString& token : tokens) {
        // Every string contains the empty one, so an empty token would fail the next check without
        // any leak.
        ASSERT_FALSE(token.isEmpty());
        EXPECT_FALSE(everything.contains(token)) << token.toStdString();
    }
}

} // namespace
} // namespace quorvane

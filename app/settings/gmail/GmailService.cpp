/*
 * Connects an account to Gmail by a browser sign-in, keeps its tokens encrypted in the backend,
 * refreshes them and sends mail. connect and disconnect share one in-progress flag, so they
 * exclude each other. A send loads the stored connection, refreshes it when near expiry, builds
 * the message and uploads it, with one forced refresh after a 401. The service can end while a
 * coroutine waits, so methods either test a lifetime ticket before touching members again or go on
 * with locals alone. sendEmail reports failures through its result and the last-error fields,
 * while connecting and disconnecting throw.
 */
#include "settings/api/GmailService.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttp.h"
#include "core/backend/ServiceClient.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/BackendSeal.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "settings/api/EmailHtml.h"

#include <QUrlQuery>

namespace quorvane {

namespace {

const QString kGmailTable = QStringLiteral("gmail_connections");
const QString kAlreadyRunning = QStringLiteral("Another Gmail authentication operation is already in progress.");

// The tokens are secrets of the user: encrypted with the company's key on this device.
const EncryptedFieldSchema& gmailTokenSchema()
{
    static const EncryptedFieldSchema schema{{"access_token", "refresh_token"}, {}, {}, {}};
    return schema;
}

// A JSON Web Token (three dot-separated parts) is an ID token, and a six-part token no refresh
// token Google revokes: neither is sent to the revoke endpoint.
bool isRevocableRefreshToken(const std::optional<QString>& token)
{
    // The parts are counted by splitting at the dots: a token without dots is one part and passes,
    // "a.b.c" is three and does not. A missing or empty token is refused first, so callers may
    // dereference the token after a true result.
    return token && !token->isEmpty() && token->split(u'.').size() != 3 && !GmailService::isSixPartToken(*token);
}

ServiceEndpoint uploadEndpoint(const GmailOAuthSettings& settings)
{
    // Uploads use the same host as the other API calls but their own deadline, since a message
    // with attachments can take far longer than a small JSON request.
    ServiceEndpoint endpoint = googleServiceEndpoint(settings.apiHost);
    endpoint.deadline = settings.uploadWait;
    return endpoint;
}

// Failures of the way to Google, after which a message may or may not have arrived.
bool isNetworkFailure(std::exception_ptr failure)
{
    // An exception_ptr can be inspected only by rethrowing it, so the type is found by which
    // handler catches it. The pointer must not be null. sendEmail uses the answer to choose
    // between "not confirmed" and a definite failure.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpClientException&) {
        return true;
    } catch (const TimeoutException&) {
        return true;
    } catch (const TlsException&) {
        return true;
    } catch (...) {
    }
    return false;
}

const QString kAccountChangedDuringSend = QStringLiteral("The account changed. Email sending was stopped.");

// The first byte Google still lacks after a 308, from its "Range: bytes=0-N" (none: nothing kept).
qint64 resumeOffset(const BackendResponse& response)
{
    // The header names the last byte kept, so the next one is one higher: "bytes=0-499" gives 500.
    // A missing header or an end that is not a number gives 0, which uploadMessage takes as no
    // progress.
    const QByteArray range = response.header("Range");
    const qsizetype dash = range.lastIndexOf('-');
    if (dash < 0)
        return 0;
    bool ok = false;
    const qint64 last = range.mid(dash + 1).trimmed().toLongLong(&ok);
    return ok ? last + 1 : 0;
}

} // namespace

// Counts a token as due five minutes before it expires, so that it does not run out in the middle
// of a send. With an expiry of 11:00:00, a call at 10:55:00 still says no and any later instant
// says yes.
bool gmailConnectionNeedsRefresh(const GmailConnection& connection, const Instant& now)
{
    return now.toUtc().microsSinceEpoch() > connection.expiresAt.toUtc().addSecs(-300).microsSinceEpoch();
}

// The first scope allows sending but not reading the mailbox; the second lets fetchAccountEmail
// ask for the address of the account that signed in.
QStringList gmailScopes()
{
    return {QStringLiteral("https://www.googleapis.com/auth/gmail.send"), QStringLiteral("https://www.googleapis.com/auth/userinfo.email")};
}

// The three service clients share one HTTP client and differ in host or deadline. They are built
// from m_settings and m_http, because the parameters have been moved from by then. Members are
// initialised in the order of their declaration, so both must stay declared before the clients.
GmailService::GmailService(BackendClient& client, FieldEncryption& encryption, GmailOAuthSettings settings,
    std::shared_ptr<BackendHttpClient> http, BrowserOpener openBrowser, Clock& clock, std::function<void(const QString&)> log)
    : m_client(client), m_encryption(encryption), m_settings(std::move(settings)), m_http(std::move(http)),
      m_openBrowser(std::move(openBrowser)), m_clock(clock), m_log(std::move(log)),
      m_oauth(googleServiceEndpoint(m_settings.oauthHost), clock, ServiceClientOptions{{}, m_http, nullptr}),
      m_api(googleServiceEndpoint(m_settings.apiHost), clock, ServiceClientOptions{{}, m_http, nullptr}),
      m_upload(uploadEndpoint(m_settings), clock, ServiceClientOptions{{}, m_http, nullptr})
{
}

GmailService::~GmailService() = default;

QCoro::Task<QString> GmailService::currentCompanyId()
{
    const std::optional<QString> companyId = co_await resolveCurrentCompanyId(m_client);
    if (!companyId)
        throw StateError(QStringLiteral("User has no company"));
    co_return *companyId;
}

// Returns nothing when nobody is signed in or no connected row exists, and throws when the user
// has no company or the account changes during the query. The tokens come back decrypted.
QCoro::Task<std::optional<GmailConnection>> GmailService::loadActiveConnection()
{
    // After the first wait only the client and the encryption, which outlive the service, are used.
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    const std::optional<QString> userId = signedInUserId(client);
    if (!userId)
        co_return std::nullopt;
    const QString companyId = co_await currentCompanyId();
    auto read = client.from(kGmailTable)
                    .select(QStringLiteral("email,access_token,refresh_token,expires_at,is_connected"))
                    .eq(QStringLiteral("user_id"), *userId)
                    .eq(QStringLiteral("company_id"), companyId)
                    .eq(QStringLiteral("is_connected"), true)
                    .limit(1)
                    .execute();
    Json rows = co_await std::move(read);
    // The rows belong to the user who was signed in when the query began. A sign-out counts as a
    // change too, since the empty id then differs from the remembered one.
    if (signedInUserId(client) != userId)
        throw StateError(QStringLiteral("Account changed while loading Gmail connection."));
    if (!rows.is_array() || rows.empty())
        co_return std::nullopt;
    auto decrypt = encryption.decryptRecordFields(std::move(rows[0]), gmailTokenSchema());
    const Json row = co_await std::move(decrypt);
    const JsonReader columns(row);
    GmailConnection connection;
    connection.email = columns.textOr("email");
    connection.accessToken = columns.textOr("access_token");
    // storeConnection writes a missing refresh token as empty text; reading it as non-empty text
    // turns it back into "no token".
    connection.refreshToken = columns.nonEmptyText("refresh_token");
    connection.expiresAt = columns.instant("expires_at").value_or(Instant());
    connection.isConnected = row.value("is_connected", true);
    co_return connection;
}

// Stores the connection twice over: as fields encrypted for the user's devices and, when it can be
// made, as a copy sealed for the backend. accountCheck throws to stop the work; it runs at the
// start, once the company is known, after the sealing and after the store. By that last check the
// row is already written, so a throw there does not undo it.
QCoro::Task<void> GmailService::storeConnection(GmailConnection connection, std::function<void()> accountCheck,
    std::optional<QString> expectedCompanyId, SealedCopy copy)
{
    // After the first wait only what outlives the service is used: the client, the encryption and
    // a copy of the log.
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    const std::function<void(const QString&)> log = m_log;
    if (accountCheck)
        accountCheck();
    const std::optional<QString> userId = signedInUserId(client);
    if (!userId)
        throw StateError(QStringLiteral("User not authenticated"));
    const QString companyId = co_await currentCompanyId();
    if (accountCheck)
        accountCheck();
    // connect passes the company it started with, because the user may spend a long time in the
    // browser. A refresh passes none and stores under the current company.
    if (expectedCompanyId && *expectedCompanyId != companyId)
        throw StateError(QStringLiteral("Company changed during Gmail connection. Try again."));
    // The server's jobs send recurring invoices while no application runs; the envelopes below
    // are closed to them, so they get a copy only they can open, sealed before anything is stored.
    Json tokens = Json::object();
    tokens["email"] = connection.email.toStdString();
    tokens["access_token"] = connection.accessToken.toStdString();
    tokens["refresh_token"] = connection.refreshToken.value_or(QString()).toStdString();
    tokens["expires_at"] = connection.expiresAt.toUtc().toIsoUtc().toStdString();
    std::optional<QString> sealed;
    std::exception_ptr sealFailure;
    try {
        auto key = fetchBackendSealingKey(client);
        const QByteArray publicKey = co_await std::move(key);
        // The copy is bound to this company and user, the same pair that goes into the store call
        // below.
        sealed = sealBoundForBackend(publicKey, std::move(tokens), companyId, *userId);
    } catch (...) {
        // The failure is kept rather than thrown, because only the caller's choice of copy decides
        // whether it matters. The account check stands outside the try, so that a changed account
        // stops the store instead of passing for a sealing failure.
        sealFailure = std::current_exception();
    }
    if (accountCheck)
        accountCheck();
    // A new connection is stored with its sealed copy or not at all.
    if (!sealed && copy == SealedCopy::required)
        throw StateError(kSealingUnavailable);
    Json values = Json::object();
    values["email"] = connection.email.toStdString();
    values["access_token"] = connection.accessToken.toStdString();
    values["refresh_token"] = connection.refreshToken.value_or(QString()).toStdString();
    // Only the fields named in the token schema are listed for encryption. The expiry and the
    // connected flag are added afterwards and stay plain, which loadActiveConnection needs: its
    // query filters on is_connected.
    auto encrypt = encryption.encryptRecordFields(std::move(values), gmailTokenSchema().topLevelFields(), {}, &client);
    values = co_await std::move(encrypt);
    // An instant, in UTC with its zone: the backend runs in UTC.
    values["expires_at"] = connection.expiresAt.toUtc().toIsoUtc().toStdString();
    values["is_connected"] = connection.isConnected;
    Json arguments = Json::object();
    arguments["p_user_id"] = userId->toStdString();
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_connection"] = std::move(values);
    if (sealed) {
        // Both in one transaction: the connection and its sealed copy, or neither.
        arguments["p_sealed"] = sealed->toStdString();
        auto store = client.rpc(QStringLiteral("store_gmail_connection_sealed"), std::move(arguments)).execute();
        co_await std::move(store);
    } else {
        // Refreshed tokens are stored even when the server cannot take their sealed copy now:
        // e-mail sent from the application never needs it; the server's jobs keep the last one.
        auto store = client.rpc(QStringLiteral("store_gmail_connection"), std::move(arguments)).execute();
        co_await std::move(store);
        QString why = QStringLiteral("unknown failure");
        try {
            std::rethrow_exception(sealFailure);
        } catch (const std::exception& failure) {
            why = QString::fromUtf8(failure.what());
        } catch (...) {
        }
        // The copy of the log is used here, since the service and its m_log may be gone after the
        // waits above.
        if (log)
            log(QStringLiteral("[GmailService] The refreshed tokens were stored without their sealed copy: ") + why);
    }
    if (accountCheck)
        accountCheck();
}

// Keeps one sign-in flow and replaces it only when the port differs. The returned reference is
// valid until such a replacement or the end of the service.
DesktopSignInFlow& GmailService::desktopSignInFlow(int port)
{
    if (!m_signInFlow || m_signInFlow->port() != port)
        m_signInFlow = std::make_unique<DesktopSignInFlow>(m_settings, gmailScopes(), port, m_http, m_openBrowser, m_clock);
    return *m_signInFlow;
}

// Runs a whole connection attempt: load the previous connection, sign in and store the new one,
// then revoke tokens it replaced. The result is empty when the sign-in yields no tokens. Failures
// inside the attempt leave as an AccountError with a readable text, except that an ended service
// gives OwnerGoneError.
QCoro::Task<std::optional<GmailConnection>> GmailService::connect()
{
    // Tested and set with no wait in between, so two calls on the same thread cannot both get past
    // it. disconnect uses the same flag.
    if (m_authInProgress)
        throw AccountError(kAlreadyRunning);
    m_authInProgress = true;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QList<int> candidates = desktopCallbackPortCandidates(m_settings.redirectPort, m_settings.redirectPorts);
    std::exception_ptr failure;
    std::optional<GmailConnection> connection;
    try {
        BackendClient* client = &m_client;
        const std::optional<QString> userId = signedInUserId(*client);
        if (!userId)
            throw StateError(QStringLiteral("User not authenticated"));
        const QString companyId = co_await currentCompanyId();
        if (!alive)
            throw OwnerGoneError();
        auto load = loadActiveConnection();
        // Read before the sign-in, because authorizeDesktop stores the new connection; loaded
        // later, the old tokens could no longer be compared and revoked.
        const std::optional<GmailConnection> previous = co_await std::move(load);
        if (!alive)
            throw OwnerGoneError();
        // Captures the client and the user id but not the service, so it can still run inside
        // storeConnection after the service has ended.
        const auto accountCheck = [client, userId] {
            if (signedInUserId(*client) != userId)
                throw StateError(QStringLiteral("Account changed during Gmail connection. Try again."));
        };
        accountCheck();
        auto authorize = authorizeDesktop(accountCheck, companyId);
        connection = co_await std::move(authorize);
        if (!alive)
            throw OwnerGoneError();
        // Old tokens are revoked only once the new connection is stored. If the sign-in is
        // abandoned or the store fails, the previous connection keeps working.
        if (connection && previous) {
            auto revoke = revokeReplacedTokens(*connection, *previous);
            co_await std::move(revoke);
        }
    } catch (...) {
        // Kept for after the block, so that success and failure share the same lifetime test and
        // the same reset of the flag.
        failure = std::current_exception();
    }
    // The service ended with its account meanwhile: nothing of it is touched.
    if (!alive)
        throw OwnerGoneError();
    m_authInProgress = false;
    if (failure)
        throw AccountError(describeConnectError(failure, candidates, m_settings.clientId));
    co_return connection;
}

// Signs in through the browser, asks Google for the address and stores the connection. Nothing is
// stored until both the tokens and the address are there, so a failure on the way leaves the
// backend as it was.
QCoro::Task<std::optional<GmailConnection>> GmailService::authorizeDesktop(std::function<void()> accountCheck, QString companyId)
{
    ensureDesktopOAuthConfigured(m_settings);
    const QList<int> candidates = desktopCallbackPortCandidates(m_settings.redirectPort, m_settings.redirectPorts);
    // The port is probed once and then kept for the life of the service. Later attempts therefore
    // ask for the same port and get the same flow from desktopSignInFlow.
    if (!m_callbackPort) {
        std::function<void(const QString&)> log = m_log;
        if (!log)
            log = [](const QString&) {};
        m_callbackPort = probeDesktopOAuthCallbackPort(candidates, isCallbackPortInUse, log);
    }
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Clock& clock = m_clock;
    DesktopSignInFlow& flow = desktopSignInFlow(*m_callbackPort);
    // The flow may be the one left from an earlier attempt, so it is signed out before each new
    // sign-in.
    flow.signOut();
    auto signIn = flow.signIn();
    const std::optional<DesktopSignInTokens> tokens = co_await std::move(signIn);
    if (!alive)
        throw OwnerGoneError();
    if (!tokens)
        co_return std::nullopt;
    auto fetch = fetchAccountEmail(tokens->accessToken);
    const QString email = co_await std::move(fetch);
    if (!alive)
        throw OwnerGoneError();
    GmailConnection connection;
    connection.email = email;
    connection.accessToken = tokens->accessToken;
    if (!tokens->refreshToken.isEmpty())
        connection.refreshToken = tokens->refreshToken;
    // The expiry is set to one hour from now rather than taken from the tokens. A sign-in finished
    // at 10:00 is stored with 11:00 and falls due for refresh after 10:55.
    connection.expiresAt = clock.now().toUtc().addSecs(3600);
    connection.isConnected = true;
    auto store = storeConnection(connection, accountCheck, companyId);
    co_await std::move(store);
    co_return connection;
}

QCoro::Task<QString> GmailService::fetchAccountEmail(QString accessToken)
{
    ServiceCall request;
    request.url = googleEndpoint(m_settings.apiHost, QStringLiteral("/oauth2/v2/userinfo"));
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    // The handler uses nothing but the response, so it does not depend on the service still
    // existing when the answer arrives. Any status other than 200 becomes an AccountError, which
    // ends the connection attempt.
    auto send = m_api.call(std::move(request), [](const BackendResponse& response) {
        if (response.statusCode != 200)
            throw AccountError(QStringLiteral("Failed to get user info: %1").arg(response.statusCode));
        const Json body = parseJson(response.body);
        return JsonReader(body).textOr("email");
    });
    const QString email = co_await std::move(send);
    co_return email;
}

bool GmailService::isSixPartToken(const QString& token)
{
    return token.split(u'.').size() == 6;
}

// Best effort: neither an exception nor the status of the answer reaches the caller. The token is
// taken by value because the coroutine may outlast the caller's string.
QCoro::Task<void> GmailService::revokeToken(QString token)
{
    ServiceCall request;
    request.method = "POST";
    request.url = googleEndpoint(m_settings.oauthHost, QStringLiteral("/revoke"));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // Percent-encoding keeps characters such as "+", "&" and "/" in the token from being read as
    // form syntax.
    request.body = "token=" + QUrl::toPercentEncoding(token);
    try {
        auto send = m_oauth.send(std::move(request));
        co_await std::move(send);
    } catch (...) {
        // A token that cannot be revoked now expires on its own; disconnecting goes on.
    }
}

QCoro::Task<void> GmailService::revokeStoredTokens(GmailConnection connection)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto access = revokeToken(connection.accessToken);
    co_await std::move(access);
    // An ended service revokes nothing more; the tokens expire on their own.
    if (!alive)
        co_return;
    if (isRevocableRefreshToken(connection.refreshToken)) {
        auto refresh = revokeToken(*connection.refreshToken);
        co_await std::move(refresh);
    }
}

// Revokes what the previous connection held when a different Google account takes its place. For
// the same address nothing is revoked, because Google can withdraw the whole grant with one token,
// and the new tokens would go with it. Letter case in the address does not count as a difference.
QCoro::Task<void> GmailService::revokeReplacedTokens(GmailConnection next, GmailConnection previous)
{
    if (next.email.toLower() == previous.email.toLower())
        co_return;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // A token that the new connection also uses must survive, so each one is compared before it is
    // revoked.
    if (previous.accessToken != next.accessToken) {
        auto access = revokeToken(previous.accessToken);
        co_await std::move(access);
    }
    if (!alive)
        co_return;
    if (previous.refreshToken && !previous.refreshToken->isEmpty() && previous.refreshToken != next.refreshToken) {
        auto refresh = revokeToken(*previous.refreshToken);
        co_await std::move(refresh);
    }
}

// Revokes the stored tokens first and deletes the row afterwards, since the row is where the
// tokens are read from. Failed revocations are swallowed in revokeToken and do not keep the row
// from being deleted. Without a stored connection the delete still runs and simply matches
// nothing.
QCoro::Task<void> GmailService::disconnect()
{
    if (m_authInProgress)
        throw AccountError(kAlreadyRunning);
    m_authInProgress = true;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    BackendClient& client = m_client;
    std::exception_ptr failure;
    try {
        auto load = loadActiveConnection();
        const std::optional<GmailConnection> active = co_await std::move(load);
        if (!alive)
            throw OwnerGoneError();
        const std::optional<QString> userId = signedInUserId(client);
        if (!userId) {
            // This early return skips the reset after the try block, so the flag is cleared here;
            // otherwise every later connect or disconnect would be refused.
            m_authInProgress = false;
            co_return;
        }
        if (m_signInFlow)
            m_signInFlow->signOut();
        if (active) {
            auto revoke = revokeStoredTokens(*active);
            co_await std::move(revoke);
            if (!alive)
                throw OwnerGoneError();
        }
        auto company = currentCompanyId();
        const QString companyId = co_await std::move(company);
        // The waits above leave time for another user to sign in. The delete is also filtered by
        // the remembered user id, so it cannot match another user's row.
        if (signedInUserId(client) != userId)
            throw StateError(QStringLiteral("Account changed during Gmail disconnection."));
        auto remove = client.from(kGmailTable)
                          .remove()
                          .eq(QStringLiteral("user_id"), *userId)
                          .eq(QStringLiteral("company_id"), companyId)
                          .eq(QStringLiteral("is_connected"), true)
                          .execute();
        co_await std::move(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    // The service ended with its account meanwhile: nothing of it is touched.
    if (!alive)
        throw OwnerGoneError();
    m_authInProgress = false;
    if (failure)
        throw AccountError(QStringLiteral("Failed to disconnect Gmail: ") + failureText(failure));
}

// Returns a connection fit for sending. Without force it refreshes only when the expiry is near,
// and falls back to the loaded tokens when the refresh yields none. With force, used after a 401,
// the old token is known to be refused, so a refresh without a result throws. The guard runs
// around the waits and stops the work by throwing.
QCoro::Task<GmailConnection> GmailService::ensureFreshConnection(bool force, GmailGuard guard)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Clock& clock = m_clock;
    if (guard)
        guard();
    auto load = loadActiveConnection();
    const std::optional<GmailConnection> loaded = co_await std::move(load);
    if (guard)
        guard();
    if (!loaded || !loaded->isConnected)
        throw AppError(QStringLiteral("Gmail not connected"));
    if (!force && !gmailConnectionNeedsRefresh(*loaded, clock.now()))
        co_return *loaded;
    if (!alive)
        throw OwnerGoneError();
    auto refresh = refreshAccessToken(*loaded, guard);
    const std::optional<GmailConnection> refreshed = co_await std::move(refresh);
    if (guard)
        guard();
    if (refreshed)
        co_return *refreshed;
    if (force)
        throw AppError(QStringLiteral("Gmail authorization refresh failed"));
    co_return *loaded;
}

// Returns nothing when there is no refresh token or Google answers with a status other than 200. A
// 200 without an access token throws instead, as do transport failures.
QCoro::Task<std::optional<GmailConnection>> GmailService::refreshAccessToken(GmailConnection connection, GmailGuard guard)
{
    if (!connection.refreshToken || connection.refreshToken->trimmed().isEmpty())
        co_return std::nullopt;
    ServiceCall request;
    request.method = "POST";
    request.url = googleEndpoint(m_settings.oauthHost, QStringLiteral("/token"));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    QUrlQuery form;
    // The values are encoded before they go into the query because QUrlQuery leaves "+" as it is,
    // and a form reader would take that for a space.
    form.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_settings.clientId)));
    form.addQueryItem(QStringLiteral("client_secret"), QString::fromLatin1(QUrl::toPercentEncoding(m_settings.clientSecret)));
    form.addQueryItem(QStringLiteral("refresh_token"), QString::fromLatin1(QUrl::toPercentEncoding(*connection.refreshToken)));
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    request.body = form.query(QUrl::FullyEncoded).toLatin1();
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Clock& clock = m_clock;
    auto send = m_oauth.send(std::move(request));
    const BackendResponse response = co_await std::move(send);
    if (guard)
        guard();
    if (!alive)
        throw OwnerGoneError();
    if (response.statusCode != 200)
        co_return std::nullopt;
    const Json body = parseJson(response.body);
    const JsonReader fields(body);
    const std::optional<QString> access = fields.nonEmptyText("access_token");
    if (!access)
        throw FormatError(QStringLiteral("Gmail token refresh answered without an access token"));
    const Json expiresIn = body.value("expires_in", Json());
    GmailConnection refreshed;
    refreshed.email = connection.email;
    refreshed.accessToken = *access;
    // Google usually leaves the refresh token out of this answer. The old one is then carried
    // over; without that, the stored connection would lose its means of refreshing.
    refreshed.refreshToken = fields.nonEmptyText("refresh_token").value_or(*connection.refreshToken);
    // Only a whole number is accepted as the lifetime. With 1800 the token expires in half an
    // hour; a missing value or the text "1800" falls back to an hour.
    refreshed.expiresAt = clock.now().toUtc().addSecs(expiresIn.is_number_integer() ? expiresIn.get<qint64>() : 3600);
    refreshed.isConnected = true;
    // No company is expected here, and the store may go ahead without a sealed copy, so a sealing
    // failure does not cost the user the new tokens.
    auto store = storeConnection(refreshed, guard, std::nullopt, SealedCopy::whenPossible);
    co_await std::move(store);
    co_return refreshed;
}

// The longest Retry-After the upload client's retry policy allows for.
std::chrono::milliseconds GmailService::longestRetryWait() const
{
    return m_upload.endpoint().retry.maxRetryAfter;
}

// Writes members, so after a wait it may be called only once the lifetime ticket has been tested.
void GmailService::recordError(const QString& message, bool retryable)
{
    m_lastError = message;
    m_lastErrorRetryable = retryable;
    // The text names the failure only: no token, recipient, body or attachment reaches the log.
    if (m_log)
        m_log(QStringLiteral("[GmailService] ") + message);
}

// Sends a message up to the simple limit in one POST. A larger one opens a resumable session and
// is sent by PUT to the address Google returns. The caller gets the final answer whatever its
// status and judges it itself.
QCoro::Task<BackendResponse> GmailService::uploadMessage(QString accessToken, QByteArray message)
{
    const QByteArray authorization = "Bearer " + accessToken.toUtf8();
    // Reads m_settings through the service, so it is called only before the first wait. The later
    // PUT requests are built from locals and the session address.
    const auto postTo = [&](const QString& uploadType, const QByteArray& contentType) {
        ServiceCall request;
        request.method = "POST";
        QUrl url = googleEndpoint(m_settings.apiHost, QStringLiteral("/upload/gmail/v1/users/me/messages/send"));
        url.setQuery(QStringLiteral("uploadType=") + uploadType);
        request.url = url;
        request.setHeader("Authorization", authorization);
        request.setHeader("Content-Type", contentType);
        return request;
    };
    if (message.size() <= kGmailSimpleUploadLimit) {
        ServiceCall request = postTo(QStringLiteral("media"), "message/rfc822");
        request.body = std::move(message);
        auto send = m_upload.send(std::move(request));
        BackendResponse response = co_await std::move(send);
        co_return response;
    }
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    ServiceCall start = postTo(QStringLiteral("resumable"), "application/json; charset=UTF-8");
    start.setHeader("X-Upload-Content-Type", "message/rfc822");
    start.setHeader("X-Upload-Content-Length", QByteArray::number(message.size()));
    start.body = "{}";
    auto open = m_upload.send(std::move(start));
    BackendResponse opened = co_await std::move(open);
    const QUrl session(QString::fromUtf8(opened.header("Location")));
    // If no session was opened, the answer goes back as it is, so that the caller sees Google's
    // own status, such as a 401 that calls for a refresh.
    if (opened.statusCode != 200 || !session.isValid() || session.isEmpty())
        co_return opened;
    // Google may keep only part of a PUT (308 with the range it has); the rest follows, a few
    // times at most, so that a session that never completes cannot hold the send.
    qint64 offset = 0;
    BackendResponse answer;
    for (int round = 0; round < 4; ++round) {
        ServiceCall put;
        put.method = "PUT";
        put.url = session;
        put.setHeader("Authorization", authorization);
        put.setHeader("Content-Type", "message/rfc822");
        // The range is inclusive, hence the size minus one. For 1000 bytes the first round sends
        // "bytes 0-999/1000"; if Google reports 0-499 as kept, the next sends "bytes 500-999/1000"
        // with the remaining 500 bytes.
        put.setHeader("Content-Range",
            QByteArray("bytes ") + QByteArray::number(offset) + '-' + QByteArray::number(message.size() - 1) + '/' +
                QByteArray::number(message.size()));
        put.body = message.mid(offset);
        if (!alive)
            throw OwnerGoneError();
        auto send = m_upload.send(std::move(put));
        answer = co_await std::move(send);
        if (answer.statusCode != 308)
            co_return answer;
        const qint64 next = resumeOffset(answer);
        // Going on makes sense only if Google kept more than before and still lacks something.
        // Without this test the same bytes would be sent again in every round.
        if (next <= offset || next >= message.size())
            break;
        offset = next;
    }
    // A session still at 308 is turned into a 500, so that sendEmail records a retryable server
    // failure.
    answer.statusCode = answer.statusCode == 308 ? 500 : answer.statusCode;
    co_return answer;
}

// Returns true only when Google answers 200. Other outcomes return false and leave the reason in
// the last-error fields, except that an ended service throws OwnerGoneError because those fields
// no longer exist.
QCoro::Task<bool> GmailService::sendEmail(QList<EmailAttachment> attachments, GmailGuard guard, QString htmlBody, QString subject,
    QString recipient)
{
    m_lastError.reset();
    m_lastErrorRetryable = false;
    m_lastErrorRetryAfter.reset();
    const std::optional<QString> userId = signedInUserId(m_client);
    BackendClient* client = &m_client;
    // Ties the send to the user who started it and then runs the caller's own guard. Like the
    // check in connect, it captures no pointer to the service, so it can run after any wait.
    const GmailGuard accountGuard = [client, userId, guard] {
        if (signedInUserId(*client) != userId)
            throw StateError(kAccountChangedDuringSend);
        if (guard)
            guard();
    };
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Clock& clock = m_clock;
    // Separates failures before the upload, when nothing can have been sent, from those after it,
    // when the outcome may be unknown.
    bool uploadStarted = false;
    std::exception_ptr failure;
    try {
        // Outside text never becomes a header of its own, and one mail goes to one address.
        checkRecipientHeader(recipient);
        if (!isSingleEmailAddress(recipient))
            throw FormatError(QStringLiteral("Invalid email recipient: expected one address"));
        auto fresh = ensureFreshConnection(false, accountGuard);
        GmailConnection connection = co_await std::move(fresh);
        if (!alive)
            throw OwnerGoneError();
        QList<qint64> sizes;
        for (const EmailAttachment& attachment : attachments)
            sizes << attachment.bytes.size();
        // The estimate needs only the sizes, so an oversized mail is refused before the costly
        // encoding. The encoded message is measured again below, because that is what the upload
        // limit applies to.
        const qint64 estimate = estimateEmailSizeBytes(sizes, htmlBody);
        if (estimate > kGmailMaxRawBytes) {
            recordError(QStringLiteral("The email is too large for reliable Gmail delivery (") + formatMegabytes(estimate) +
                QStringLiteral(" MB before encoding). Deselect one or more attachments and try again."));
            co_return false;
        }
        QByteArray message = buildMimeMessage(attachments, htmlBody, subject, recipient);
        // The bytes are now in the message; dropping the attachments avoids holding both through
        // the upload.
        attachments.clear();
        if (message.size() > kGmailMaxEncodedBytes) {
            recordError(QStringLiteral("The encoded email exceeds the Gmail API upload limit (") + formatMegabytes(message.size()) +
                QStringLiteral(" MB). Deselect one or more attachments and try again."));
            co_return false;
        }
        accountGuard();
        uploadStarted = true;
        // The message is passed without a move because a 401 needs it for the second upload.
        // QByteArray shares its data, so this does not duplicate the bytes by itself.
        auto upload = uploadMessage(connection.accessToken, message);
        BackendResponse response = co_await std::move(upload);
        if (!alive)
            throw OwnerGoneError();
        // A 401 means Google refused the token and did not take the message, so sending again
        // cannot deliver it twice. This happens once; a second 401 is recorded as a failure that
        // is not retryable.
        if (response.statusCode == 401) {
            auto forced = ensureFreshConnection(true, accountGuard);
            connection = co_await std::move(forced);
            accountGuard();
            if (!alive)
                throw OwnerGoneError();
            auto again = uploadMessage(connection.accessToken, message);
            response = co_await std::move(again);
            if (!alive)
                throw OwnerGoneError();
        }
        if (response.statusCode == 200)
            co_return true;
        // Rate limiting and server errors are marked retryable: 429 and 503 are, 400 and 403 are
        // not. The wait Google asks for is read only for 429 and 503.
        recordError(describeRejectedSend(response.statusCode, response.body), response.statusCode == 429 || response.statusCode >= 500);
        if (response.statusCode == 429 || response.statusCode == 503)
            m_lastErrorRetryAfter = parseRetryAfter(response.header("Retry-After"), clock.now());
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    // The service ended with its account while the mail waited: nothing of it is touched, and the
    // caller hears so rather than reading a failure off the ended service.
    if (!alive)
        throw OwnerGoneError();
    // When the connection breaks after the upload began, the mail may have arrived. The text says
    // so, and the error is not marked retryable, to avoid a duplicate.
    if (uploadStarted && isNetworkFailure(failure))
        recordError(QStringLiteral("Gmail did not confirm delivery. Check the Sent folder before retrying."));
    else
        recordError(describeSendFailure(failure));
    co_return false;
}

// Puts the PDF first and the extra attachments after it, then leaves the checks and the sending to
// sendEmail, so results and last-error fields are the same as there.
QCoro::Task<bool> GmailService::sendEmailWithPdf(GmailGuard guard, QString htmlBody, QByteArray pdf, QString pdfFileName,
    QString subject, QString recipient, QList<EmailAttachment> extraAttachments)
{
    QList<EmailAttachment> attachments;
    attachments.reserve(extraAttachments.size() + 1);
    attachments << EmailAttachment{std::move(pdf), std::move(pdfFileName), QStringLiteral("application/pdf")};
    attachments << extraAttachments;
    extraAttachments.clear();
    auto send = sendEmail(std::move(attachments), std::move(guard), std::move(htmlBody), std::move(subject), std::move(recipient));
    const bool sent = co_await std::move(send);
    co_return sent;
}

} // namespace quorvane

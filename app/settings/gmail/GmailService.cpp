#include "settings/gmail/GmailService.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"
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

// A JSON Web Token (three dot-separated parts) is an ID token, not a revocable refresh token.
bool isRevocableRefreshToken(const std::optional<QString>& token)
{
    return token && !token->isEmpty() && token->split(u'.').size() != 3;
}

} // namespace

QStringList gmailScopes()
{
    return {QStringLiteral("https://www.googleapis.com/auth/gmail.send"), QStringLiteral("https://www.googleapis.com/auth/userinfo.email")};
}

GmailService::GmailService(BackendClient& client, FieldEncryption& encryption, GmailOAuthSettings settings,
    std::shared_ptr<BackendHttpClient> http, BrowserOpener openBrowser, Clock& clock, std::function<void(const QString&)> log)
    : m_client(client), m_encryption(encryption), m_settings(std::move(settings)), m_http(std::move(http)),
      m_openBrowser(std::move(openBrowser)), m_clock(clock), m_log(std::move(log)),
      m_oauth(googleServiceEndpoint(m_settings.oauthHost), clock, ServiceClientOptions{{}, m_http, nullptr}),
      m_api(googleServiceEndpoint(m_settings.apiHost), clock, ServiceClientOptions{{}, m_http, nullptr})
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

QCoro::Task<std::optional<GmailConnection>> GmailService::loadActiveConnection()
{
    const std::optional<QString> userId = signedInUserId(m_client);
    if (!userId)
        co_return std::nullopt;
    const QString companyId = co_await currentCompanyId();
    auto read = m_client.from(kGmailTable)
                    .select(QStringLiteral("email,access_token,refresh_token,expires_at,is_connected"))
                    .eq(QStringLiteral("user_id"), *userId)
                    .eq(QStringLiteral("company_id"), companyId)
                    .eq(QStringLiteral("is_connected"), true)
                    .limit(1)
                    .execute();
    Json rows = co_await std::move(read);
    if (signedInUserId(m_client) != userId)
        throw StateError(QStringLiteral("Account changed while loading Gmail connection."));
    if (!rows.is_array() || rows.empty())
        co_return std::nullopt;
    auto decrypt = m_encryption.decryptRecordFields(std::move(rows[0]), gmailTokenSchema());
    const Json row = co_await std::move(decrypt);
    const JsonReader columns(row);
    GmailConnection connection;
    connection.email = columns.textOr("email");
    connection.accessToken = columns.textOr("access_token");
    connection.refreshToken = columns.nonEmptyText("refresh_token");
    connection.expiresAt = columns.instant("expires_at").value_or(Instant());
    connection.isConnected = row.value("is_connected", true);
    co_return connection;
}

QCoro::Task<void> GmailService::storeConnection(GmailConnection connection, std::function<void()> accountCheck,
    std::optional<QString> expectedCompanyId)
{
    if (accountCheck)
        accountCheck();
    const std::optional<QString> userId = signedInUserId(m_client);
    if (!userId)
        throw StateError(QStringLiteral("User not authenticated"));
    const QString companyId = co_await currentCompanyId();
    if (accountCheck)
        accountCheck();
    if (expectedCompanyId && *expectedCompanyId != companyId)
        throw StateError(QStringLiteral("Company changed during Gmail connection. Try again."));
    Json values = Json::object();
    values["email"] = connection.email.toStdString();
    values["access_token"] = connection.accessToken.toStdString();
    values["refresh_token"] = connection.refreshToken.value_or(QString()).toStdString();
    auto encrypt = m_encryption.encryptRecordFields(std::move(values), gmailTokenSchema().topLevelFields(), {}, &m_client);
    values = co_await std::move(encrypt);
    // An instant, in UTC with its zone: the backend runs in UTC.
    values["expires_at"] = connection.expiresAt.toUtc().toIsoUtc().toStdString();
    values["is_connected"] = connection.isConnected;
    Json arguments = Json::object();
    arguments["p_user_id"] = userId->toStdString();
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_connection"] = std::move(values);
    auto store = m_client.rpc(QStringLiteral("store_gmail_connection"), std::move(arguments)).execute();
    co_await std::move(store);
    if (accountCheck)
        accountCheck();
    // The server's jobs send recurring invoices while no application runs; the envelopes above
    // are closed to them, so they get a copy only they can open.
    Json tokens = Json::object();
    tokens["email"] = connection.email.toStdString();
    tokens["access_token"] = connection.accessToken.toStdString();
    tokens["refresh_token"] = connection.refreshToken.value_or(QString()).toStdString();
    tokens["expires_at"] = connection.expiresAt.toUtc().toIsoUtc().toStdString();
    auto key = fetchBackendSealingKey(m_client);
    const QByteArray publicKey = co_await std::move(key);
    if (accountCheck)
        accountCheck();
    Json sealArguments = Json::object();
    sealArguments["p_sealed"] = sealForBackend(publicKey, QByteArray::fromStdString(tokens.dump())).toStdString();
    auto seal = m_client.rpc(QStringLiteral("store_gmail_sender_seal"), std::move(sealArguments)).execute();
    co_await std::move(seal);
}

DesktopSignInFlow& GmailService::desktopSignInFlow(int port)
{
    if (!m_signInFlow || m_signInFlow->port() != port)
        m_signInFlow = std::make_unique<DesktopSignInFlow>(m_settings, gmailScopes(), port, m_http, m_openBrowser, m_clock);
    return *m_signInFlow;
}

QCoro::Task<std::optional<GmailConnection>> GmailService::connect()
{
    if (m_authInProgress)
        throw AccountError(kAlreadyRunning);
    m_authInProgress = true;
    const QList<int> candidates = desktopCallbackPortCandidates(m_settings.redirectPort, m_settings.redirectPorts);
    std::exception_ptr failure;
    std::optional<GmailConnection> connection;
    try {
        const std::optional<QString> userId = signedInUserId(m_client);
        if (!userId)
            throw StateError(QStringLiteral("User not authenticated"));
        const QString companyId = co_await currentCompanyId();
        auto load = loadActiveConnection();
        const std::optional<GmailConnection> previous = co_await std::move(load);
        BackendClient* client = &m_client;
        const auto accountCheck = [client, userId] {
            if (signedInUserId(*client) != userId)
                throw StateError(QStringLiteral("Account changed during Gmail connection. Try again."));
        };
        accountCheck();
        auto authorize = authorizeDesktop(accountCheck, companyId);
        connection = co_await std::move(authorize);
        if (connection && previous) {
            auto revoke = revokeReplacedTokens(*connection, *previous);
            co_await std::move(revoke);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_authInProgress = false;
    if (failure)
        throw AccountError(describeConnectError(failure, candidates));
    co_return connection;
}

QCoro::Task<std::optional<GmailConnection>> GmailService::authorizeDesktop(std::function<void()> accountCheck, QString companyId)
{
    ensureDesktopOAuthConfigured(m_settings);
    const QList<int> candidates = desktopCallbackPortCandidates(m_settings.redirectPort, m_settings.redirectPorts);
    if (!m_callbackPort) {
        std::function<void(const QString&)> log = m_log;
        if (!log)
            log = [](const QString&) {};
        m_callbackPort = probeDesktopOAuthCallbackPort(candidates, isCallbackPortInUse, log);
    }
    DesktopSignInFlow& flow = desktopSignInFlow(*m_callbackPort);
    flow.signOut();
    auto signIn = flow.signIn();
    const std::optional<DesktopSignInTokens> tokens = co_await std::move(signIn);
    if (!tokens)
        co_return std::nullopt;
    auto fetch = fetchAccountEmail(tokens->accessToken);
    const QString email = co_await std::move(fetch);
    GmailConnection connection;
    connection.email = email;
    connection.accessToken = tokens->accessToken;
    if (!tokens->refreshToken.isEmpty())
        connection.refreshToken = tokens->refreshToken;
    connection.expiresAt = m_clock.now().toUtc().addSecs(3600);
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
    auto send = m_api.call(std::move(request), [](const BackendResponse& response) {
        if (response.statusCode != 200)
            throw AccountError(QStringLiteral("Failed to get user info: %1").arg(response.statusCode));
        const Json body = parseJson(response.body);
        return JsonReader(body).textOr("email");
    });
    const QString email = co_await std::move(send);
    co_return email;
}

QCoro::Task<void> GmailService::revokeToken(QString token)
{
    ServiceCall request;
    request.method = "POST";
    request.url = googleEndpoint(m_settings.oauthHost, QStringLiteral("/revoke"));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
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
    auto access = revokeToken(connection.accessToken);
    co_await std::move(access);
    if (isRevocableRefreshToken(connection.refreshToken)) {
        auto refresh = revokeToken(*connection.refreshToken);
        co_await std::move(refresh);
    }
}

QCoro::Task<void> GmailService::revokeReplacedTokens(GmailConnection next, GmailConnection previous)
{
    if (next.email.toLower() == previous.email.toLower())
        co_return;
    if (previous.accessToken != next.accessToken) {
        auto access = revokeToken(previous.accessToken);
        co_await std::move(access);
    }
    if (previous.refreshToken && !previous.refreshToken->isEmpty() && previous.refreshToken != next.refreshToken) {
        auto refresh = revokeToken(*previous.refreshToken);
        co_await std::move(refresh);
    }
}

QCoro::Task<void> GmailService::disconnect()
{
    if (m_authInProgress)
        throw AccountError(kAlreadyRunning);
    m_authInProgress = true;
    std::exception_ptr failure;
    try {
        auto load = loadActiveConnection();
        const std::optional<GmailConnection> active = co_await std::move(load);
        const std::optional<QString> userId = signedInUserId(m_client);
        if (!userId) {
            m_authInProgress = false;
            co_return;
        }
        if (m_signInFlow)
            m_signInFlow->signOut();
        if (active) {
            auto revoke = revokeStoredTokens(*active);
            co_await std::move(revoke);
        }
        auto company = currentCompanyId();
        const QString companyId = co_await std::move(company);
        if (signedInUserId(m_client) != userId)
            throw StateError(QStringLiteral("Account changed during Gmail disconnection."));
        auto remove = m_client.from(kGmailTable)
                          .remove()
                          .eq(QStringLiteral("user_id"), *userId)
                          .eq(QStringLiteral("company_id"), companyId)
                          .eq(QStringLiteral("is_connected"), true)
                          .execute();
        co_await std::move(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    m_authInProgress = false;
    if (failure)
        throw AccountError(QStringLiteral("Failed to disconnect Gmail: ") + failureText(failure));
}

} // namespace quorvane

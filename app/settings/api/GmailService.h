#pragma once

// The user's Gmail connection for the company they work in: loading and storing it (tokens
// encrypted with the company's key before they leave the device), connecting through the desktop
// OAuth sign-in, token revocation and disconnecting.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"
#include "settings/api/GmailMessage.h"
#include "settings/api/GmailOAuth.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class BackendHttpClient;
class Clock;
class FieldEncryption;

struct GmailConnection {
    QString email;
    QString accessToken;
    std::optional<QString> refreshToken;
    Instant expiresAt;
    bool isConnected = true;
    friend bool operator==(const GmailConnection&, const GmailConnection&) = default;
};

// True once `now` is later than five minutes before the token runs out.
bool gmailConnectionNeedsRefresh(const GmailConnection& connection, const Instant& now);

// Called between the steps of a send: returns to let it go on, throws to end it.
using GmailGuard = std::function<void()>;

// Asks for sending mail and for the account's address.
QStringList gmailScopes();

class GmailService {
public:
    // `http` carries the calls to Google; none: the thread's shared network manager. `log` takes
    // the port probe's lines; none: they are dropped.
    GmailService(BackendClient& client, FieldEncryption& encryption, GmailOAuthSettings settings,
        std::shared_ptr<BackendHttpClient> http, BrowserOpener openBrowser, Clock& clock,
        std::function<void(const QString&)> log = {});
    ~GmailService();

    // None when signed out or not connected. StateError "Account changed while loading Gmail
    // connection." when the user changed during the read.
    QCoro::Task<std::optional<GmailConnection>> loadActiveConnection();
    // Whether the sealed copy of the tokens for the server's jobs must be stored with them.
    enum class SealedCopy {
        // A connection being made: with its sealed copy in one transaction, or nothing stored.
        required,
        // Refreshed tokens: stored whatever happens to the copy (e-mail from the application
        // never needs it); with it when the server can take it.
        whenPossible,
    };
    // Stores the connection for the user and the company. `accountCheck` throws when the
    // signed-in user changed; StateError "Company changed during Gmail connection. Try again."
    // when the company is no longer `expectedCompanyId`; StateError with kSealingUnavailable when
    // a required sealed copy cannot be made (nothing is stored then).
    QCoro::Task<void> storeConnection(GmailConnection connection, std::function<void()> accountCheck,
        std::optional<QString> expectedCompanyId, SealedCopy copy = SealedCopy::required);
    static constexpr const char* kSealingUnavailable =
        "the server cannot receive the sealed copy of the connection that sending recurring invoices "
        "needs. Nothing was stored. Try again later.";

    // The new connection, or none when the sign-in was abandoned. Fails with the readable message
    // of describeConnectError; one connect or disconnect at a time.
    QCoro::Task<std::optional<GmailConnection>> connect();
    // Revokes the stored tokens (failures ignored) and deletes the user's connected rows of the
    // company; "Failed to disconnect Gmail: " + the cause on failure.
    QCoro::Task<void> disconnect();

    QCoro::Task<std::optional<GmailConnection>> authorizeDesktop(std::function<void()> accountCheck, QString companyId);
    // "Failed to get user info: " + the status for any answer but 200.
    QCoro::Task<QString> fetchAccountEmail(QString accessToken);
    // Whether `token` splits at its dots into exactly six parts: such a refresh token is not sent
    // to Google's revoke endpoint.
    static bool isSixPartToken(const QString& token);
    // Never fails.
    QCoro::Task<void> revokeToken(QString token);
    QCoro::Task<void> revokeStoredTokens(GmailConnection connection);
    // Only when the account changed: the earlier account's tokens that the new one does not share.
    QCoro::Task<void> revokeReplacedTokens(GmailConnection next, GmailConnection previous);

    // The stored connection, refreshed when it runs out within five minutes or when `force`d.
    // "Gmail not connected" when there is none; "Gmail authorization refresh failed" when a forced
    // refresh got no token. `guard` runs after every wait.
    QCoro::Task<GmailConnection> ensureFreshConnection(bool force, GmailGuard guard);
    // The connection with a new access token, stored back; none without a refresh token or when
    // Google refuses the grant.
    QCoro::Task<std::optional<GmailConnection>> refreshAccessToken(GmailConnection connection, GmailGuard guard);

    // Sends one mail from the connected account. True when Gmail accepted it; otherwise false with
    // lastError() and lastErrorRetryable() set: nothing is thrown, but OwnerGoneError once the
    // service ended (with its account) while the send waited. `guard` runs before every
    // backend and Gmail step and before each upload; a different signed-in user ends the send.
    QCoro::Task<bool> sendEmail(QList<EmailAttachment> attachments, GmailGuard guard, QString htmlBody, QString subject,
        QString recipient);
    // The PDF first ("application/pdf"), then `extraAttachments`.
    QCoro::Task<bool> sendEmailWithPdf(GmailGuard guard, QString htmlBody, QByteArray pdf, QString pdfFileName,
        QString subject, QString recipient, QList<EmailAttachment> extraAttachments = {});
    // The English outcome of the last failed send; none after a successful one.
    const std::optional<QString>& lastError() const { return m_lastError; }
    // True only when the last failure was HTTP 429 or 5xx: the same mail may be sent again.
    bool lastErrorRetryable() const { return m_lastErrorRetryable; }
    // The wait the last failure (a 429 or 503) asked for by Retry-After; none when it named none.
    const std::optional<std::chrono::milliseconds>& lastErrorRetryAfter() const { return m_lastErrorRetryAfter; }
    // The longest Retry-After worth waiting for before a send is repeated (the upload endpoint's).
    std::chrono::milliseconds longestRetryWait() const;

    // The flow of `port`, made on first use and kept.
    DesktopSignInFlow& desktopSignInFlow(int port);
    std::optional<int> callbackPort() const { return m_callbackPort; }
    bool authInProgress() const { return m_authInProgress; }

private:
    QCoro::Task<QString> currentCompanyId();
    // One upload of the finished message: a single request up to kGmailSimpleUploadLimit, a
    // resumable session above.
    QCoro::Task<BackendResponse> uploadMessage(QString accessToken, QByteArray message);
    void recordError(const QString& message, bool retryable = false);

    BackendClient& m_client;
    FieldEncryption& m_encryption;
    GmailOAuthSettings m_settings;
    std::shared_ptr<BackendHttpClient> m_http;
    BrowserOpener m_openBrowser;
    Clock& m_clock;
    std::function<void(const QString&)> m_log;
    std::unique_ptr<DesktopSignInFlow> m_signInFlow;
    std::optional<int> m_callbackPort;
    bool m_authInProgress = false;
    // Revocation, and the account's user info.
    ServiceClient m_oauth;
    ServiceClient m_api;
    // The message uploads: their own deadline, as a large mail takes longer than a lookup.
    ServiceClient m_upload;
    std::optional<QString> m_lastError;
    bool m_lastErrorRetryable = false;
    std::optional<std::chrono::milliseconds> m_lastErrorRetryAfter;
    // Ends with the service (the account's end): a step that waited touches the service again only
    // while a ticket of it holds; what it needs besides is taken into its frame before it waits.
    AsyncGuard m_lifetime;
};

} // namespace quorvane

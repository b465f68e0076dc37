#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace quorvane::backend {

class Config;
class SealingKey;

// Where and as which OAuth client the server talks to Google (every job that mails from a
// user's connected Gmail).
struct GoogleSettings
{
    QUrl oauthHost{QStringLiteral("https://oauth2.googleapis.com")}; // "/token"
    QUrl apiHost{QStringLiteral("https://gmail.googleapis.com")};     // "/gmail/v1/users/me/messages/send"
    QString clientId;
    QString clientSecret;
    std::chrono::milliseconds timeout{30000};
    // The wait before the one retry of a 429 or 5xx, when the answer names none shorter.
    std::chrono::milliseconds retryWait{1000};
};

// Google's hosts (--google-host; Google's own without it), the desktop application's OAuth client
// (whose refresh tokens the server renews; GMAIL_DESKTOP_CLIENT_ID / _SECRET) and the time-out.
GoogleSettings googleSettingsOf(const Config &config);

// A sender's tokens as the client sealed them.
struct GmailTokens
{
    QString email;
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;
};

struct OutgoingMail
{
    QString from;
    QString to;
    QString subject;
    QString htmlBody;
    QString attachmentName;
    QByteArray attachment; // application/pdf; none when empty
};

// The end of one send. `unknown`: the request left and no answer came, so the mail may have gone.
struct DeliveryOutcome
{
    enum class Kind { sent, unknown, failed } kind = Kind::failed;
    QString errorCode;
    // Set when the tokens were refreshed on the way: the caller stores them again.
    std::optional<GmailTokens> refreshed;
};

// One message as RFC 5322, with the PDF attached when there is one; header values are encoded, never raw.
QByteArray buildMimeMessage(const OutgoingMail &mail);

// Sends through Gmail's API: refreshes an expired token first and once after a 401, retries a
// 429 or 5xx once, and never resends after a time-out of a request that went out. Tokens,
// addresses and a subject with control characters are refused before anything is sent
// ("sender_unavailable", "recipient_invalid", "subject_invalid"); a send counts as sent only when
// Gmail's answer names the stored message (any other success is "unknown"). Blocks the
// calling thread on a local event loop; tokens and bodies are never logged.
DeliveryOutcome sendThroughGmail(const GoogleSettings &settings, const GmailTokens &tokens, const OutgoingMail &mail,
                                 const QDateTime &now);

// A copy the client sealed for the server (a sender's Gmail tokens, say) names the company and the
// user it was sealed for; one that names others, or does not open, is none. A copy stored before
// copies were bound names neither and is taken only from a row marked as such (`legacyRow`);
// `unbound` then says so, and the caller seals it again bound on that use.
std::optional<nlohmann::json> openBoundSeal(const SealingKey *key, const QByteArray &sealed, const QString &company,
                                            const QString &user, bool legacyRow, bool *unbound);
// `plain` sealed for the server, bound to the company and the user.
QByteArray sealBound(const SealingKey &key, nlohmann::json plain, const QString &company, const QString &user);

} // namespace quorvane::backend

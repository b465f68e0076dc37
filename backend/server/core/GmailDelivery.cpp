/*
 * Turns a mail into a MIME message, posts it to Gmail's API and sorts the answer into sent,
 * unknown or failed with an error code. sendThroughGmail drives this: it checks the inputs, renews
 * the access token when needed, builds the message once and loops over the post until an outcome
 * is final. Renewed tokens travel back in the outcome, because nothing here stores them. The last
 * two functions open and seal JSON that is bound to one company and user, the form in which such
 * tokens are kept.
 */
#include "core/GmailDelivery.h"

#include "core/Config.h"
#include "core/OutsideCall.h"
#include "core/SealingKey.h"

#include <QUrlQuery>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quorvane::backend {

namespace {

// Appends to the path the host already has, so a base with a prefix works: "/fake/" and "/token"
// give "/fake/token". Trailing slashes go first, or the result would hold a double slash.
QUrl endpoint(const QUrl &host, const QString &path)
{
    QUrl url = host;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

// A header value on one line: encoded words for anything beyond plain ASCII.
QByteArray headerText(const QString &text)
{
    QString flat = text;
    // Line breaks become spaces before the ASCII test, so neither return below can carry one.
    // "Zoë" is not plain and becomes =?UTF-8?B?Wm/Dqw==?=.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool plain = true;
    for (const QChar c : flat)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain)
        return flat.toLatin1();
    return "=?UTF-8?B?" + flat.toUtf8().toBase64() + "?=";
}

// A value that goes into a request line or a header as it is: a control character there would
// end the header and start another, or a second request.
bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Gmail's answer to a send names the message it stored; an answer without one confirms nothing.
bool confirmsMessage(const QByteArray &body)
{
    // Parsing without exceptions: an empty or non-JSON body gives a discarded value and so counts
    // as no confirmation.
    const auto json = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!json.is_object())
        return false;
    const auto id = json.find("id");
    return id != json.end() && id->is_string() && !id->get<std::string>().empty();
}

// Breaks base64 into lines of 76 characters, each ended by CRLF, as MIME requires. 100 characters
// become lines of 76 and 24, 104 bytes in all, which is just what the reserve allows for. Empty
// input gives no line.
QByteArray wrapped(const QByteArray &base64)
{
    QByteArray out;
    out.reserve(base64.size() + base64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < base64.size(); i += 76)
        out += base64.mid(i, 76) + "\r\n";
    return out;
}

OutsideRequest post(const QUrl &url, const QByteArray &contentType, const QByteArray &body, std::chrono::milliseconds timeout)
{
    OutsideRequest call;
    call.method = "POST";
    call.url = url;
    call.setHeader("Content-Type", contentType);
    call.body = body;
    call.deadline = timeout;
    return call;
}

// Trades the refresh token for a new access token. Anything short of a 200 with a usable access
// token gives none, and the caller's tokens stay as they were.
std::optional<GmailTokens> refresh(const GoogleSettings &settings,
                                   const GmailTokens &tokens, const QDateTime &now)
{
    if (tokens.refreshToken.isEmpty())
        return std::nullopt;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), tokens.refreshToken);
    form.addQueryItem(QStringLiteral("client_id"), settings.clientId);
    form.addQueryItem(QStringLiteral("client_secret"), settings.clientSecret);
    const OutsideAnswer answer = outsideCall(post(endpoint(settings.oauthHost, QStringLiteral("/token")),
                                                  "application/x-www-form-urlencoded",
                                                  form.toString(QUrl::FullyEncoded).toUtf8(), settings.timeout));
    if (answer.status != 200)
        return std::nullopt;
    const auto json = nlohmann::json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
    if (!json.is_object() || !json.value("access_token", nlohmann::json()).is_string())
        return std::nullopt;
    // Starts from the old tokens, because an answer may leave out the refresh token; the old one
    // then stays in use.
    GmailTokens next = tokens;
    next.accessToken = QString::fromStdString(json["access_token"].get<std::string>());
    if (json.value("refresh_token", nlohmann::json()).is_string())
        next.refreshToken = QString::fromStdString(json["refresh_token"].get<std::string>());
    // The new access token goes into the Authorization header, so it meets the same test as the
    // tokens passed in.
    if (next.accessToken.isEmpty() || hasControlCharacters(next.accessToken) || hasControlCharacters(next.refreshToken))
        return std::nullopt;
    const int expiresIn = json.value("expires_in", nlohmann::json(3600)).is_number_integer()
                              ? json["expires_in"].get<int>() : 3600;
    next.expiresAt = now.addSecs(expiresIn);
    return next;
}

} // namespace

GoogleSettings googleSettingsOf(const Config &config)
{
    GoogleSettings google;
    // One configured host replaces both of Google's, so token and send requests reach the same
    // server.
    if (!config.googleHost.isEmpty()) {
        google.oauthHost = QUrl(config.googleHost);
        google.apiHost = QUrl(config.googleHost);
    }
    google.clientId = qEnvironmentVariable("GMAIL_DESKTOP_CLIENT_ID");
    google.clientSecret = qEnvironmentVariable("GMAIL_DESKTOP_CLIENT_SECRET");
    google.timeout = std::chrono::milliseconds(config.gmailTimeoutMs);
    return google;
}

QByteArray buildMimeMessage(const OutgoingMail &mail)
{
    // The underscore is not in the standard base64 alphabet, so no encoded body line can be
    // mistaken for this boundary.
    const QByteArray boundary = "=_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QString fileName;
    // A quote or backslash would break the quoted file name below, so everything but letters,
    // digits, dot, hyphen and underscore is replaced: "Invoice 12/3.pdf" becomes
    // "Invoice_12_3.pdf". Non-ASCII letters stay and are encoded by headerText.
    for (const QChar c : mail.attachmentName)
        fileName.append(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')
                            ? c : QLatin1Char('_'));
    QByteArray out;
    out += "From: " + headerText(mail.from) + "\r\n";
    out += "To: " + headerText(mail.to) + "\r\n";
    out += "Subject: " + headerText(mail.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    out += wrapped(mail.htmlBody.toUtf8().toBase64());
    // Without an attachment the closing boundary follows the HTML part directly.
    if (mail.attachment.isEmpty()) {
        out += "--" + boundary + "--\r\n";
        return out;
    }
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/pdf; name=\"" + headerText(fileName) + "\"\r\n";
    out += "Content-Disposition: attachment; filename=\"" + headerText(fileName) + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += wrapped(mail.attachment.toBase64());
    out += "--" + boundary + "--\r\n";
    return out;
}

DeliveryOutcome sendThroughGmail(const GoogleSettings &settings, const GmailTokens &tokens, const OutgoingMail &mail,
                                 const QDateTime &now)
{
    // Starts as failed, so the early returns set only the error code.
    DeliveryOutcome outcome;
    // Refused before anything leaves: nothing of them may reach a header raw.
    if (tokens.accessToken.isEmpty() || hasControlCharacters(tokens.accessToken) ||
        hasControlCharacters(tokens.refreshToken) || hasControlCharacters(tokens.email) || hasControlCharacters(mail.from)) {
        outcome.errorCode = QStringLiteral("sender_unavailable");
        return outcome;
    }
    if (hasControlCharacters(mail.to)) {
        outcome.errorCode = QStringLiteral("recipient_invalid");
        return outcome;
    }
    if (hasControlCharacters(mail.subject)) {
        outcome.errorCode = QStringLiteral("subject_invalid");
        return outcome;
    }
    GmailTokens current = tokens;
    bool refreshed = false;
    const auto refreshOnce = [&]() -> bool {
        if (refreshed)
            return false;
        // Marked before the attempt, so a failed refresh is not tried again: one send makes at
        // most one, whether for expiry or for a 401.
        refreshed = true;
        const std::optional<GmailTokens> next = refresh(settings, current, now);
        if (!next)
            return false;
        current = *next;
        // Recorded at once, so the caller gets the new tokens even when the send itself fails
        // afterwards.
        outcome.refreshed = current;
        return true;
    };
    // Renews a minute early, so the token does not run out on the way: one with 45 seconds left is
    // refreshed, one with 90 is not. Without a valid expiry the token is tried as it is, and a 401
    // triggers the refresh.
    if (current.expiresAt.isValid() && current.expiresAt <= now.addSecs(60) && !refreshOnce()) {
        outcome.errorCode = QStringLiteral("sender_unavailable");
        return outcome;
    }

    // Gmail expects the whole message as base64url in "raw". It is built outside the loop, so a
    // repeat after a 401 carries the same bytes and boundary.
    const QByteArray raw = buildMimeMessage(mail).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray body = QByteArray::fromStdString(nlohmann::json{{"raw", raw.toStdString()}}.dump());
    // One retry of a 429 or 5xx in all, after settings.retryWait or the shorter wait Gmail names.
    bool retried = false;
    for (;;) {
        OutsideRequest call = post(endpoint(settings.apiHost, QStringLiteral("/gmail/v1/users/me/messages/send")),
                                   "application/json", body, settings.timeout);
        call.setHeader("Authorization", "Bearer " + current.accessToken.toUtf8());
        call.retries = retried ? 0 : 1;
        call.retryWait = settings.retryWait;
        const OutsideAnswer answer = outsideCall(call);
        // Carries a spent retry over to the next round: after a 503, a retry answered 401 and a
        // refresh, the last call gets no retries.
        retried = retried || answer.attempts > 1;
        if (answer.status >= 200 && answer.status < 300) {
            // Sent only when Gmail names the message; any other success may or may not be one.
            outcome.kind = confirmsMessage(answer.body) ? DeliveryOutcome::Kind::sent : DeliveryOutcome::Kind::unknown;
            return outcome;
        }
        if (answer.status == 0) {
            // Only a request that never fully left can be called failed; otherwise Gmail may
            // have taken it, and sending again could deliver it twice.
            if (answer.requestSent) {
                outcome.kind = DeliveryOutcome::Kind::unknown;
            } else {
                outcome.errorCode = QStringLiteral("gmail_unreachable");
            }
            return outcome;
        }
        // A 401 means Gmail refused the token and took no mail, so posting again cannot deliver
        // twice. A second 401 finds the refresh used up and ends the loop.
        if (answer.status == 401) {
            if (refreshOnce())
                continue;
            outcome.errorCode = QStringLiteral("sender_unavailable");
            return outcome;
        }
        // 429 is rate limited, 503 unavailable, and whatever remains, such as 400 or 403,
        // rejected.
        outcome.errorCode = answer.status == 429   ? QStringLiteral("gmail_rate_limited")
                            : answer.status >= 500 ? QStringLiteral("gmail_unavailable")
                                                   : QStringLiteral("gmail_rejected");
        return outcome;
    }
}

// Returns the opened JSON only when its binding fits. `unbound` is written only when a value is
// returned, so read it only then.
std::optional<nlohmann::json> openBoundSeal(const SealingKey *key, const QByteArray &sealed, const QString &company,
                                            const QString &user, bool legacyRow, bool *unbound)
{
    if (!key)
        return std::nullopt;
    const std::optional<QByteArray> opened = key->open(sealed);
    if (!opened)
        return std::nullopt;
    nlohmann::json plain = nlohmann::json::parse(opened->constBegin(), opened->constEnd(), nullptr, false);
    if (!plain.is_object())
        return std::nullopt;
    // A missing or non-string name reads as empty text instead of throwing.
    const auto text = [&plain](const char *name) {
        const auto found = plain.find(name);
        return found != plain.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
    };
    // One name is enough to count as bound. A copy with only company_id is therefore compared, its
    // user reads as empty, and it is refused for any real user, even from a legacy row.
    const bool names = plain.contains("company_id") || plain.contains("user_id");
    if (!names) {
        if (!legacyRow)
            return std::nullopt;
        *unbound = true;
        return plain;
    }
    if (text("company_id") != company || text("user_id") != user)
        return std::nullopt;
    *unbound = false;
    return plain;
}

QByteArray sealBound(const SealingKey &key, nlohmann::json plain, const QString &company, const QString &user)
{
    // Overwrites names already present, so the binding comes from the arguments alone. `plain` is
    // a copy, and the caller's object stays unchanged.
    plain["company_id"] = company.toStdString();
    plain["user_id"] = user.toStdString();
    return key.seal(QByteArray::fromStdString(plain.dump()));
}

} // namespace quorvane::backend

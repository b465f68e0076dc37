#pragma once

#include "testing/FakeHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace quorvane::testing {

// Google's OAuth 2.0 for an installed application and the one Gmail call the system makes, under
// the prefix "/google" (the application's Google host is "<base>/google"):
//
//   GET  /google/o/oauth2/v2/auth        the consent page: a loopback redirect_uri and the known
//                                        client id are required (else 400 "redirect_uri_mismatch" /
//                                        "invalid_client"); answers 302 to the redirect with a code
//                                        and the state, as the next consent() asks
//   POST /google/token                   authorization_code (code, client, redirect_uri and the
//                                        PKCE verifier of the code's challenge, S256) and
//                                        refresh_token grants
//   GET  /google/oauth2/v2/userinfo      {"email"} for a live bearer access token, else 401
//   POST /google/revoke                  token=...; 200 for a known token (then dead), else 400
//   POST /google/gmail/v1/users/me/messages/send   {"raw"} with a live bearer token
//   POST /google/upload/gmail/v1/users/me/messages/send?uploadType=media      the message itself
//                                        (message/rfc822), above 35 MiB 413
//   POST /google/upload/gmail/v1/users/me/messages/send?uploadType=resumable  opens a session:
//                                        200 with its Location; PUT there with Content-Range
//                                        takes the bytes (308 with the Range kept when told to)
class GoogleOAuthFake {
public:
    static constexpr char kPrefix[] = "/google";
    static constexpr char kClientId[] = "quorvane-desktop-fake.apps.googleusercontent.com";
    static constexpr char kClientSecret[] = "fake-desktop-client-secret";

    // What the consent page does with the next request.
    enum class Consent {
        approve,      // redirect with a code for the current account
        deny,         // redirect with error=access_denied
        wrongState,   // redirect with a code but another state
        abandon,      // show the page and never redirect (the user closed the browser)
    };

    // What the send endpoint does with the next message from a live token.
    enum class SendAnswer {
        accept,       // 200 with a message id
        rateLimited,  // 429 with Retry-After: 0
        unavailable,  // 503
        stall,        // reads the message, counts it as sent, and never answers in time
        expiredToken, // 401 as for a token that ran out
        forbidden,    // 403 rateLimitExceeded
        serverError,  // 500
        badRequest,   // 400 with an error message
        drop,         // closes the connection without an answer
        partial,      // a resumable PUT keeps the first half and answers 308
        noMessageId,  // 200 with an empty object: nothing says the message was stored
    };

    // One uploaded message as a mail reader sees it.
    struct ReceivedAttachment {
        QString fileName;
        QString contentType;
        QByteArray bytes;
    };
    struct ReceivedMail {
        QString to;
        QString subject;
        QString html;
        QList<ReceivedAttachment> attachments;
        QByteArray raw;
        // The longest line of the attachments' base64.
        int longestAttachmentLine = 0;
        // "media" or "resumable".
        QString uploadType;
    };

    explicit GoogleOAuthFake(FakeHttpServer& server);
    ~GoogleOAuthFake();
    GoogleOAuthFake(const GoogleOAuthFake&) = delete;
    GoogleOAuthFake& operator=(const GoogleOAuthFake&) = delete;

    // The Google account that signs in next (default "dispatch.sofia@gmail.com").
    void setAccount(const QString& email);
    // The next consent requests get these, in order; then approve.
    void queueConsent(QList<Consent> answers);
    // Tokens revoked so far, in order.
    QStringList revokedTokens() const;
    // Access and refresh tokens issued so far, in order.
    QStringList issuedAccessTokens() const;
    QStringList issuedRefreshTokens() const;
    // Raw messages sent, in order (a stalled send counts: Gmail had it).
    QStringList sentMessages() const;
    // Writes a line per accepted message (recipient, subject, attachments) to stderr.
    void setLogMails(bool on);
    // Messages uploaded and accepted, decoded, in order.
    QList<ReceivedMail> receivedMails() const;
    // Decodes one MIME message as the upload endpoints do.
    static ReceivedMail decodeMail(const QByteArray& raw);
    // Messages that reached the send endpoint, whatever it answered.
    int sendAttempts() const;
    // Live tokens for `email`, as a consent and code exchange would give: {access, refresh}.
    std::pair<QString, QString> grant(const QString& email);
    // Every access token issued so far stops working (401); refresh tokens keep working.
    void expireAccessTokens();
    // The next sends get these, in order; then accept.
    void queueSendAnswers(QList<SendAnswer> answers);
    // Uploads beyond `messages` accepted within one minute get 429 with Retry-After until the
    // oldest is a minute old (0: no quota).
    void setSendQuotaPerMinute(int messages);
    // The Retry-After a scripted rate-limited upload answers with ("1" unless set).
    void setRateLimitRetryAfter(const QByteArray& value);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing

/*
 * Plays Google sign-in and Gmail sending over one shared state. Consent issues a code, the token
 * route trades it for an access and a refresh token, and the user-info and send routes accept only
 * access tokens that are still live. Mail arrives as JSON or as a media or resumable upload;
 * uploads are decoded into received mails, JSON sends are kept as sent. Tests queue consents and
 * send answers ahead of the requests that use them, and read the records afterwards.
 */
#include "testing/fakes/GoogleOAuthFake.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane::testing {

// Owned by the fake; the routes reach it through weak references. The live tables decide what is
// accepted, while the issued, revoked, sent and received lists are histories that only grow.
struct GoogleOAuthFake::State {
    // What a code was issued for. The exchange must present the same redirect address and the
    // verifier that matches the challenge.
    struct Grant {
        QString email;
        QString clientId;
        QString redirectUri;
        QString challenge;
    };
    QString account = QStringLiteral("dispatch.sofia@gmail.com");
    bool logMails = false;
    // The front is used next; an empty queue means approval.
    std::deque<Consent> consents;
    // One counter for codes, tokens, messages and upload sessions, so no two names from one fake
    // are equal.
    int serial = 0;
    QHash<QString, Grant> codes;            // unused codes
    QHash<QString, QString> liveAccess;     // access token -> email
    QHash<QString, QString> liveRefresh;    // refresh token -> email
    QStringList revoked;
    QStringList issuedAccess;
    QStringList issuedRefresh;
    QStringList sent;
    // Shared by JSON sends and uploads, so a script is used up in the order in which requests of
    // either kind arrive.
    std::deque<SendAnswer> sendAnswers;
    QList<ReceivedMail> received;
    // kept holds the bytes from the start of the message without gaps, so its size is also the
    // offset at which the next piece must begin. length is the total announced when the session
    // was opened.
    struct Session {
        QByteArray kept;
        qint64 length = 0;
    };
    QHash<QString, Session> sessions;
    // Counts refused attempts as well, such as those with a dead token. Opening a resumable
    // session is not counted, but each piece sent to a known session is.
    int sendAttempts = 0;
    // Accepted uploads within the last minute, for the per-minute quota (0: none).
    int quotaPerMinute = 0;
    // Oldest first, since times are appended as uploads are accepted; the quota check relies on
    // that order to drop old ones from the front.
    std::deque<std::chrono::steady_clock::time_point> acceptedAt;
    // The Retry-After of a scripted 429 upload.
    QByteArray rateLimitRetryAfter = "1";

    // The first call with "code" gives "code-1-" and the account name up to the "@". The counter
    // moves on every call, so the order of calls shows in the names.
    QString next(const char* kind) { return QStringLiteral("%1-%2-%3").arg(QLatin1String(kind)).arg(++serial).arg(account.section(u'@', 0, 0)); }
};

namespace {

// url.port() is -1 when the address names no port, so a redirect without an explicit port is
// refused, as is one over https.
bool isLoopbackRedirect(const QString& uri)
{
    const QUrl url(uri);
    return url.isValid() && url.scheme() == QLatin1String("http") && url.port() > 0 &&
        (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost"));
}

QUrlQuery formOf(const HttpRequest& request)
{
    // Form bodies encode a blank as "+".
    QByteArray body = request.body;
    // This has to happen before percent-decoding: a real plus sign arrives as "%2B" and must
    // survive, while a bare "+" stands for a blank.
    body.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(body));
}

QString formValue(const QUrlQuery& form, const char* name)
{
    return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// Gives an empty string when the header is missing or has another scheme. Issued tokens are never
// empty, so the lookups in liveAccess then refuse the request.
QString bearer(const HttpRequest& request)
{
    const QByteArray header = request.header("Authorization");
    return header.startsWith("Bearer ") ? QString::fromLatin1(header.mid(7)) : QString();
}

// The flat OAuth form, with the error as a plain string. The scripted upload failures use Google's
// nested form with code and message instead.
HttpAnswer oauthError(const char* error, int status = 400)
{
    return HttpAnswer::json(Json{{"error", error}}, status);
}

// 36,700,160 bytes; a message of exactly this size still passes.
constexpr qsizetype kMaxUpload = 35 * 1024 * 1024;

// Decodes the encoded words of a mail header and copies the text around them unchanged. It expects
// base64 words: "=?UTF-8?B?SGk=?=" gives "Hi". The charset name is skipped, and decodeMail() reads
// the resulting bytes as UTF-8.
QByteArray decodedWord(const QByteArray& value)
{
    QByteArray out;
    qsizetype at = 0;
    while (true) {
        const qsizetype start = value.indexOf("=?", at);
        if (start < 0) {
            out += value.mid(at);
            return out;
        }
        out += value.mid(at, start - at);
        const qsizetype charsetEnd = value.indexOf('?', start + 2);
        // The 3 steps over "?B?", the encoding letter between its question marks, so the search
        // starts at the encoded text.
        const qsizetype end = charsetEnd < 0 ? -1 : value.indexOf("?=", charsetEnd + 3);
        if (end < 0) {
            // A word that is never closed is copied as it stands, together with all that follows
            // it.
            out += value.mid(start);
            return out;
        }
        out += QByteArray::fromBase64(value.mid(charsetEnd + 3, end - charsetEnd - 3));
        at = end + 2;
    }
}

// A header parameter's value: the RFC 2231 form when it is there, else the quoted one.
QString headerParameter(const QByteArray& header, const QByteArray& name)
{
    const qsizetype extended = header.indexOf("; " + name + "*=");
    if (extended >= 0) {
        // The 4 covers "; " before the name and "*=" after it. From "; filename*=UTF-8''a%20b.pdf"
        // this leaves "UTF-8''a%20b.pdf", and the text after the two quotes decodes to "a b.pdf".
        QByteArray value = header.mid(extended + name.size() + 4);
        value = value.left(value.indexOf(';') < 0 ? value.size() : value.indexOf(';')).trimmed();
        const qsizetype quote = value.indexOf("''");
        return QString::fromUtf8(QByteArray::fromPercentEncoding(value.mid(quote + 2)));
    }
    // Only a quoted value is found; an unquoted one gives an empty string.
    const qsizetype plain = header.indexOf(name + "=\"");
    if (plain < 0)
        return {};
    const qsizetype from = plain + name.size() + 2;
    return QString::fromUtf8(header.mid(from, header.indexOf('"', from) - from));
}

// Names are stored in lower case, so look them up that way. A line without a name before a colon
// is passed over, and a repeated header keeps its last value.
QHash<QByteArray, QByteArray> headersOf(const QByteArray& block)
{
    QHash<QByteArray, QByteArray> headers;
    for (const QByteArray& line : block.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

} // namespace

// Splits a multipart message into its HTML text and attachments. Each part's body is taken as
// base64 whatever its headers say. mail.raw keeps the input untouched, while the parsing works on
// a copy with plain line feeds.
GoogleOAuthFake::ReceivedMail GoogleOAuthFake::decodeMail(const QByteArray& input)
{
    ReceivedMail mail;
    mail.raw = input;
    QByteArray raw = input;
    raw.replace("\r\n", "\n");
    const qsizetype headEnd = raw.indexOf("\n\n");
    const QHash<QByteArray, QByteArray> head = headersOf(raw.left(headEnd));
    mail.to = QString::fromUtf8(head.value("to"));
    mail.subject = QString::fromUtf8(decodedWord(head.value("subject")));
    const QByteArray boundary = "--" + headerParameter(head.value("content-type"), "boundary").toUtf8();
    const QList<QByteArray> parts = raw.mid(headEnd + 2).split('\n');
    // Walk the lines: a boundary line starts a part, its headers end at the first blank line.
    QList<QByteArray> current;
    QList<QList<QByteArray>> blocks;
    bool inPart = false;
    for (const QByteArray& line : parts) {
        // A part is stored when the next boundary line arrives, so a last part without a closing
        // boundary is dropped. Text before the first boundary and after the closing one is
        // ignored, because inPart is false there.
        if (line == boundary || line == boundary + "--") {
            if (inPart)
                blocks << current;
            current.clear();
            inPart = line == boundary;
            continue;
        }
        if (inPart)
            current << line;
    }
    for (const QList<QByteArray>& block : blocks) {
        // A null QByteArray equals an empty one, so this finds the blank line that separates the
        // part's headers from its body.
        const qsizetype blank = block.indexOf(QByteArray());
        const QHash<QByteArray, QByteArray> headers = headersOf(block.mid(0, blank).join('\n'));
        QByteArray body;
        for (const QByteArray& line : block.mid(blank + 1)) {
            body += line;
            // Measured without the line break, which was removed by the splitting. Parts without a
            // content disposition do not count.
            if (headers.contains("content-disposition"))
                mail.longestAttachmentLine = std::max<int>(mail.longestAttachmentLine, line.size());
        }
        const QByteArray bytes = QByteArray::fromBase64(body);
        const QByteArray type = headers.value("content-type");
        // A part without a disposition is message text; only HTML is kept, and other text parts
        // are skipped.
        if (!headers.contains("content-disposition")) {
            if (type.startsWith("text/html"))
                mail.html = QString::fromUtf8(bytes);
            continue;
        }
        // Cuts the parameters off the type: "application/pdf; name=x" becomes "application/pdf".
        const qsizetype semicolon = type.indexOf(';');
        mail.attachments << ReceivedAttachment{headerParameter(headers.value("content-disposition"), "filename"),
            QString::fromUtf8(semicolon < 0 ? type : type.left(semicolon)), bytes};
    }
    return mail;
}

namespace {

using State = GoogleOAuthFake::State;
using Consent = GoogleOAuthFake::Consent;
using SendAnswer = GoogleOAuthFake::SendAnswer;
using ReceivedMail = GoogleOAuthFake::ReceivedMail;
using ReceivedAttachment = GoogleOAuthFake::ReceivedAttachment;

// One path for opening an upload, sending a whole message and sending pieces. startUpload() also
// puts it into the session address, so the PUT route has to be registered under this same path.
QString uploadPath()
{
    return QString::fromLatin1(GoogleOAuthFake::kPrefix) + QStringLiteral("/upload/gmail/v1/users/me/messages/send");
}

// The consent page: the next scripted consent decides where the browser is sent back.
HttpAnswer consentPage(State& state, const HttpRequest& r)
{
    const QString clientId = r.queryValue(QStringLiteral("client_id"));
    const QString redirectUri = r.queryValue(QStringLiteral("redirect_uri"));
    // Both checks answer with a page instead of a redirect, since an address that has not been
    // checked must not be redirected to. They come before the queue is touched, so a refused
    // request leaves the next scripted consent in place.
    if (clientId != QLatin1String(GoogleOAuthFake::kClientId))
        return HttpAnswer::text("Error 401: invalid_client", 401);
    if (!isLoopbackRedirect(redirectUri))
        return HttpAnswer::text("Error 400: redirect_uri_mismatch", 400);
    const Consent consent = state.consents.empty() ? Consent::approve : state.consents.front();
    if (!state.consents.empty())
        state.consents.pop_front();
    QUrlQuery answer;
    QString returnedState = r.queryValue(QStringLiteral("state"));
    switch (consent) {
    case Consent::abandon:
        // Nothing is sent to the redirect address, so the client keeps waiting for its callback.
        return HttpAnswer::text("<html><body>Choose an account</body></html>", 200, "text/html; charset=utf-8");
    case Consent::deny:
        answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        break;
    case Consent::wrongState:
        // The code issued below is a usable one; only the state is altered, so it is up to the
        // client to notice the difference and stop.
        returnedState = QStringLiteral("forged-") + returnedState;
        [[fallthrough]];
    case Consent::approve: {
        const QString code = state.next("code");
        // The code is tied to the account set at this moment, so a later setAccount() does not
        // change whom it signs in.
        state.codes.insert(code, {state.account, clientId, redirectUri, r.queryValue(QStringLiteral("code_challenge"))});
        answer.addQueryItem(QStringLiteral("code"), code);
        break;
    }
    }
    // A denial carries the state too, so the client can match the refusal to its own request.
    answer.addQueryItem(QStringLiteral("state"), returnedState);
    QUrl target(redirectUri);
    target.setQuery(answer);
    return HttpAnswer::redirect(target.toString(QUrl::FullyEncoded));
}

// The code exchange and the refresh: both hand out a new access token.
HttpAnswer tokenGrant(State& state, const HttpRequest& r)
{
    const QUrlQuery form = formOf(r);
    // The client is checked before the grant, so a wrong id or secret does not use up a code.
    if (formValue(form, "client_id") != QLatin1String(GoogleOAuthFake::kClientId)
        || formValue(form, "client_secret") != QLatin1String(GoogleOAuthFake::kClientSecret))
        return oauthError("invalid_client", 401);
    QString email;
    Json answer = Json::object();
    const QString grant = formValue(form, "grant_type");
    if (grant == QLatin1String("authorization_code")) {
        const QString code = formValue(form, "code");
        if (!state.codes.contains(code))
            return oauthError("invalid_grant");
        // The code is taken out before the remaining checks, so it works once at most: after a
        // wrong redirect address or verifier the client needs a new consent.
        const State::Grant granted = state.codes.take(code);
        if (formValue(form, "redirect_uri") != granted.redirectUri)
            return oauthError("redirect_uri_mismatch");
        const QByteArray verifier = formValue(form, "code_verifier").toLatin1();
        // The S256 form of PKCE: the SHA-256 of the verifier is 32 bytes, which makes 43
        // characters of base64url without padding. A consent request that sent no challenge cannot
        // be exchanged.
        const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (granted.challenge.isEmpty() || QString::fromLatin1(challenge) != granted.challenge)
            return oauthError("invalid_grant");
        email = granted.email;
        // Only the code exchange hands out a refresh token. A refresh leaves the old one valid and
        // returns none, so the client must keep what it has.
        const QString refresh = state.next("1//refresh");
        state.liveRefresh.insert(refresh, email);
        state.issuedRefresh << refresh;
        answer["refresh_token"] = refresh.toStdString();
        answer["id_token"] = "eyJhbGciOiJub25lIn0.eyJlbWFpbCI6ImZha2UifQ.fake";
    } else if (grant == QLatin1String("refresh_token")) {
        const QString refresh = formValue(form, "refresh_token");
        if (!state.liveRefresh.contains(refresh))
            return oauthError("invalid_grant");
        email = state.liveRefresh.value(refresh);
    } else {
        return oauthError("unsupported_grant_type");
    }
    // Access tokens issued earlier stay live; a new one does not replace them.
    const QString access = state.next("ya29.access");
    state.liveAccess.insert(access, email);
    state.issuedAccess << access;
    answer["access_token"] = access.toStdString();
    // Only announced: no clock removes the token here. It dies through expireAccessTokens() or
    // revokeToken().
    answer["expires_in"] = 3599;
    answer["scope"] = "https://www.googleapis.com/auth/gmail.send https://www.googleapis.com/auth/userinfo.email";
    answer["token_type"] = "Bearer";
    return HttpAnswer::json(answer);
}

HttpAnswer userInfo(State& state, const HttpRequest& r)
{
    const QString token = bearer(r);
    if (!state.liveAccess.contains(token))
        return oauthError("invalid_token", 401);
    return HttpAnswer::json(Json{{"email", state.liveAccess.value(token).toStdString()}, {"verified_email", true}});
}

HttpAnswer revokeToken(State& state, const HttpRequest& r)
{
    const QString token = formValue(formOf(r), "token");
    // Recorded before the lookup, so revokedTokens() also shows tokens that were unknown or
    // already dead.
    state.revoked << token;
    // The sum makes both removals run. Only the given token dies; the other one of its pair stays
    // live.
    if (state.liveAccess.remove(token) + state.liveRefresh.remove(token) == 0)
        return oauthError("invalid_token");
    return HttpAnswer::json(Json::object());
}

// The JSON send with the message base64url-encoded in "raw".
HttpAnswer sendRawMessage(State& state, const HttpRequest& r)
{
    ++state.sendAttempts;
    if (!state.liveAccess.contains(bearer(r)))
        return oauthError("invalid_token", 401);
    // The script is read only after the token check, so a 401 does not use up an answer. Rate
    // limit, unavailable, missing id and stall have an effect here; any other scripted value is
    // used up and the message is accepted.
    SendAnswer scripted = SendAnswer::accept;
    if (!state.sendAnswers.empty()) {
        scripted = state.sendAnswers.front();
        state.sendAnswers.pop_front();
    }
    if (scripted == SendAnswer::rateLimited)
        return oauthError("rateLimitExceeded", 429).withHeader("Retry-After", "0");
    if (scripted == SendAnswer::unavailable)
        return oauthError("backendError", 503);
    Json body;
    try {
        body = r.json();
    } catch (...) {
        return oauthError("invalid_request");
    }
    // The object test comes first because value() throws on anything else. A missing "raw" becomes
    // null and is refused as not being a string.
    if (!body.is_object() || !body.value("raw", Json()).is_string())
        return oauthError("invalid_request");
    // The client is told of success without an id, and the message is not added to the sent ones.
    if (scripted == SendAnswer::noMessageId)
        return HttpAnswer::json(Json::object());
    // Stored still encoded, as it came. With a scripted stall it is stored before the delay, so
    // the message counts as sent even if the client gives up waiting.
    state.sent << QString::fromStdString(body["raw"].get<std::string>());
    const HttpAnswer answer =
        HttpAnswer::json(Json{{"id", state.next("message").toStdString()}, {"labelIds", Json::array({"SENT"})}});
    return scripted == SendAnswer::stall ? answer.after(std::chrono::minutes(2)) : answer;
}

// The scripted answer of one upload request, or none to go on.
std::optional<HttpAnswer> scriptedUploadFailure(State& state, const HttpRequest& r, bool resumablePut)
{
    // The order is token, then quota, then script. A request stopped by one of the first two
    // leaves the script as it was.
    ++state.sendAttempts;
    if (!state.liveAccess.contains(bearer(r)))
        return oauthError("invalid_token", 401);
    if (state.quotaPerMinute > 0) {
        const auto now = std::chrono::steady_clock::now();
        // A sliding minute: uploads that are a full minute old no longer count.
        while (!state.acceptedAt.empty() && now - state.acceptedAt.front() >= std::chrono::minutes(1))
            state.acceptedAt.pop_front();
        if (int(state.acceptedAt.size()) >= state.quotaPerMinute) {
            // With a quota of 2 and uploads accepted at 0 s and 10 s, a request at 30 s must wait
            // for the first to age: 0 + 60 - 30 = 30. The cast drops fractions, so one second is
            // added to be past the limit.
            const auto wait = std::chrono::duration_cast<std::chrono::seconds>(
                state.acceptedAt.front() + std::chrono::minutes(1) - now).count() + 1;
            return HttpAnswer::json(Json{{"error", {{"code", 429}, {"message", "User-rate limit exceeded"},
                                         {"errors", Json::array({{{"reason", "userRateLimitExceeded"}}})}}}}, 429)
                .withHeader("Retry-After", QByteArray::number(qint64(wait)));
        }
    }
    if (state.sendAnswers.empty())
        return std::nullopt;
    const SendAnswer scripted = state.sendAnswers.front();
    // Half a piece can be kept only in a resumable upload, so a media upload leaves this entry
    // queued and goes on.
    if (scripted == SendAnswer::partial && !resumablePut)
        return std::nullopt;
    state.sendAnswers.pop_front();
    switch (scripted) {
    case SendAnswer::rateLimited:
        return HttpAnswer::json(Json{{"error", {{"code", 429}, {"message", "Too many requests"}}}}, 429)
            .withHeader("Retry-After", state.rateLimitRetryAfter);
    case SendAnswer::unavailable:
        return HttpAnswer::json(Json{{"error", {{"code", 503}, {"message", "Backend Error"}}}}, 503);
    case SendAnswer::serverError:
        return HttpAnswer::json(Json{{"error", {{"code", 500}, {"message", "Internal error"}}}}, 500);
    case SendAnswer::expiredToken:
        // The token itself stays live, so this 401 is a single scripted refusal, unlike
        // expireAccessTokens().
        return HttpAnswer::json(Json{{"error", {{"code", 401}, {"message", "Invalid Credentials"}}}}, 401);
    case SendAnswer::forbidden:
        return HttpAnswer::json(
            Json{{"error", {{"code", 403}, {"message", "Rate Limit Exceeded"}, {"errors", Json::array({{{"reason", "rateLimitExceeded"}}})}}}}, 403);
    case SendAnswer::badRequest:
        return HttpAnswer::json(Json{{"error", {{"code", 400}, {"message", "  Invalid To header  "}}}}, 400);
    case SendAnswer::drop:
        return HttpAnswer::closeConnection();
    case SendAnswer::stall:
        // The upload ends here without being recorded, unlike a stalled JSON send, which is
        // already stored when its delay begins.
        return HttpAnswer::json(Json{{"id", "late"}}).after(std::chrono::minutes(2));
    case SendAnswer::noMessageId:
        return HttpAnswer::json(Json::object());
    case SendAnswer::partial:
    case SendAnswer::accept:
        break;
    }
    return std::nullopt;
}

// The common end of media and resumable uploads. A message that is too large is refused before
// decoding and counts neither as received nor against the quota.
HttpAnswer acceptUpload(State& state, const QByteArray& message, const QString& uploadType)
{
    if (message.size() > kMaxUpload)
        return HttpAnswer::json(Json{{"error", {{"code", 413}, {"message", "Request Entity Too Large"}}}}, 413);
    ReceivedMail mail = GoogleOAuthFake::decodeMail(message);
    mail.uploadType = uploadType;
    if (state.logMails) {
        QStringList files;
        for (const ReceivedAttachment& file : mail.attachments)
            files << QStringLiteral("%1 (%2, %3 bytes)").arg(file.fileName, file.contentType).arg(file.bytes.size());
        std::fprintf(stderr, "gmail: accepted a message to %s, subject \"%s\", attachments: %s\n", qPrintable(mail.to),
            qPrintable(mail.subject), qPrintable(files.join(QStringLiteral(", "))));
        // Flushed so that another process reading the log sees the line at once.
        std::fflush(stderr);
    }
    state.received << mail;
    // Noted even while no quota is set, so a quota switched on later already counts the uploads of
    // the last minute.
    state.acceptedAt.push_back(std::chrono::steady_clock::now());
    return HttpAnswer::json(Json{{"id", state.next("message").toStdString()}, {"labelIds", Json::array({"SENT"})}});
}

// A media upload takes the message at once; a resumable one opens a session for the PUTs.
HttpAnswer startUpload(State& state, const HttpRequest& r)
{
    const QString type = r.queryValue(QStringLiteral("uploadType"));
    if (type == QLatin1String("media")) {
        // The failure check comes before the content type, so even an upload with a wrong type
        // counts as an attempt and can use up a scripted answer.
        if (std::optional<HttpAnswer> failure = scriptedUploadFailure(state, r, false))
            return *failure;
        if (!r.header("Content-Type").startsWith("message/rfc822"))
            return oauthError("invalid_request");
        return acceptUpload(state, r.body, type);
    }
    if (type != QLatin1String("resumable"))
        return oauthError("invalid_request");
    // Opening a session checks the token only. Quota and script apply to the pieces, so a scripted
    // failure hits the PUT and not this request.
    if (!state.liveAccess.contains(bearer(r)))
        return oauthError("invalid_token", 401);
    // A missing or unreadable header gives 0, and the session then refuses any piece that has
    // content.
    const qint64 length = r.header("X-Upload-Content-Length").toLongLong();
    if (length > kMaxUpload)
        return HttpAnswer::json(Json{{"error", {{"code", 413}, {"message", "Request Entity Too Large"}}}}, 413);
    const QString id = state.next("upload");
    state.sessions.insert(id, State::Session{{}, length});
    // Built from the Host header so that the client returns to the same name and port it used
    // here. upload_id is what putUploadPiece() finds the session by.
    const QByteArray location = "http://" + r.header("Host") + uploadPath().toUtf8() + "?uploadType=resumable&upload_id=" + id.toUtf8();
    return HttpAnswer::json(Json::object()).withHeader("Location", location);
}

// One piece of a resumable upload; the last one sends the message.
HttpAnswer putUploadPiece(State& state, const HttpRequest& r)
{
    const QString id = r.queryValue(QStringLiteral("upload_id"));
    // Covers finished uploads as well, since their session has been removed. Such a request is not
    // counted as an attempt.
    if (!state.sessions.contains(id))
        return HttpAnswer::empty(404);
    const bool partial = !state.sendAnswers.empty() && state.sendAnswers.front() == SendAnswer::partial;
    if (std::optional<HttpAnswer> failure = scriptedUploadFailure(state, r, true))
        return *failure;
    State::Session& session = state.sessions[id];
    // "bytes <first>-<last>/<length>": the piece must start where the kept bytes end.
    const QByteArray range = r.header("Content-Range");
    // "bytes " is 6 characters long, so "bytes 50-99/100" gives 50. A gap or an overlap with the
    // kept bytes is refused and leaves the session unchanged.
    const qint64 first = range.mid(6, range.indexOf('-') - 6).toLongLong();
    if (first != session.kept.size())
        return HttpAnswer::empty(400);
    if (partial) {
        // Of a first piece of 100 bytes 50 are kept and the answer says "bytes=0-49", so the
        // client has to go on from byte 50.
        session.kept += r.body.left(r.body.size() / 2);
        state.sendAnswers.pop_front();
        return HttpAnswer::empty(308).withHeader("Range", "bytes=0-" + QByteArray::number(session.kept.size() - 1));
    }
    session.kept += r.body;
    // Outside the partial case a piece has to bring the session exactly to its announced length.
    if (session.kept.size() != session.length)
        return HttpAnswer::empty(400);
    // The session is removed before the message is handed on, so its id cannot deliver the same
    // mail twice.
    const QByteArray message = state.sessions.take(id).kept;
    return acceptUpload(state, message, QStringLiteral("resumable"));
}

// A route over the fake's state; once the fake is gone its routes answer 503.
std::function<HttpAnswer(const HttpRequest&)> onState(std::weak_ptr<State> weak, HttpAnswer (*handler)(State&, const HttpRequest&))
{
    // The weak reference keeps the server's routes from prolonging the state's life. The locked
    // one holds the state until the handler has returned, even if the fake is destroyed meanwhile.
    return [weak = std::move(weak), handler](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        return handler(*state, r);
    };
}

} // namespace

// uploadPath() is registered twice, and the HTTP method tells opening an upload from sending a
// piece.
GoogleOAuthFake::GoogleOAuthFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    const QString prefix = QString::fromLatin1(kPrefix);
    server.onRequest("GET", prefix + QStringLiteral("/o/oauth2/v2/auth"), onState(m_state, consentPage));
    server.onRequest("POST", prefix + QStringLiteral("/token"), onState(m_state, tokenGrant));
    server.onRequest("GET", prefix + QStringLiteral("/oauth2/v2/userinfo"), onState(m_state, userInfo));
    server.onRequest("POST", prefix + QStringLiteral("/revoke"), onState(m_state, revokeToken));
    server.onRequest("POST", prefix + QStringLiteral("/gmail/v1/users/me/messages/send"), onState(m_state, sendRawMessage));
    server.onRequest("POST", uploadPath(), onState(m_state, startUpload));
    server.onRequest("PUT", uploadPath(), onState(m_state, putUploadPiece));
}

// Releasing the state here is what turns the routes to 503.
GoogleOAuthFake::~GoogleOAuthFake() = default;

// Affects uploads only; JSON sends are not logged.
void GoogleOAuthFake::setLogMails(bool on)
{
    m_state->logMails = on;
}

// A copy holding uploads only; messages sent as JSON are in sentMessages().
QList<GoogleOAuthFake::ReceivedMail> GoogleOAuthFake::receivedMails() const
{
    return m_state->received;
}

// Applies to later consents. Codes and tokens already issued keep the email they were issued for.
void GoogleOAuthFake::setAccount(const QString& email)
{
    m_state->account = email;
}

// Adds behind the answers still waiting; it does not replace them.
void GoogleOAuthFake::queueConsent(QList<Consent> answers)
{
    for (Consent answer : answers)
        m_state->consents.push_back(answer);
}

QStringList GoogleOAuthFake::revokedTokens() const
{
    return m_state->revoked;
}

// Includes tokens that have since expired or been revoked.
QStringList GoogleOAuthFake::issuedAccessTokens() const
{
    return m_state->issuedAccess;
}

QStringList GoogleOAuthFake::issuedRefreshTokens() const
{
    return m_state->issuedRefresh;
}

QStringList GoogleOAuthFake::sentMessages() const
{
    return m_state->sent;
}

int GoogleOAuthFake::sendAttempts() const
{
    return m_state->sendAttempts;
}

// Issues a live pair without consent or code exchange. The tokens belong to the given email,
// although their names carry the account set by setAccount().
std::pair<QString, QString> GoogleOAuthFake::grant(const QString& email)
{
    const QString access = m_state->next("ya29.access");
    const QString refresh = m_state->next("1//refresh");
    m_state->liveAccess.insert(access, email);
    m_state->liveRefresh.insert(refresh, email);
    m_state->issuedAccess << access;
    m_state->issuedRefresh << refresh;
    return {access, refresh};
}

// Refresh tokens stay valid, so a client can recover from the 401 by refreshing.
void GoogleOAuthFake::expireAccessTokens()
{
    m_state->liveAccess.clear();
}

// Limits uploads only, not JSON sends; 0 switches the limit off.
void GoogleOAuthFake::setSendQuotaPerMinute(int messages)
{
    m_state->quotaPerMinute = messages;
}

// Used for scripted upload answers alone: a 429 from the quota works out its own wait, and a JSON
// send announces 0.
void GoogleOAuthFake::setRateLimitRetryAfter(const QByteArray& value)
{
    m_state->rateLimitRetryAfter = value;
}

// Adds to the end of the queue. Each answer serves one request, and once the queue is empty
// messages are accepted again.
void GoogleOAuthFake::queueSendAnswers(QList<SendAnswer> answers)
{
    for (SendAnswer answer : answers)
        m_state->sendAnswers.push_back(answer);
}

} // namespace quorvane::testing

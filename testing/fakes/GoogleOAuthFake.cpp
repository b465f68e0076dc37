#include "testing/fakes/GoogleOAuthFake.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <deque>

namespace quorvane::testing {

struct GoogleOAuthFake::State {
    struct Grant {
        QString email;
        QString clientId;
        QString redirectUri;
        QString challenge;
    };
    QString account = QStringLiteral("dispatch.sofia@gmail.com");
    std::deque<Consent> consents;
    int serial = 0;
    QHash<QString, Grant> codes;            // unused codes
    QHash<QString, QString> liveAccess;     // access token -> email
    QHash<QString, QString> liveRefresh;    // refresh token -> email
    QStringList revoked;
    QStringList issuedAccess;
    QStringList issuedRefresh;
    QStringList sent;
    std::deque<SendAnswer> sendAnswers;
    int sendAttempts = 0;

    QString next(const char* kind) { return QStringLiteral("%1-%2-%3").arg(QLatin1String(kind)).arg(++serial).arg(account.section(u'@', 0, 0)); }
};

namespace {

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
    body.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(body));
}

QString formValue(const QUrlQuery& form, const char* name)
{
    return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

QString bearer(const HttpRequest& request)
{
    const QByteArray header = request.header("Authorization");
    return header.startsWith("Bearer ") ? QString::fromLatin1(header.mid(7)) : QString();
}

HttpAnswer oauthError(const char* error, int status = 400)
{
    return HttpAnswer::json(Json{{"error", error}}, status);
}

} // namespace

GoogleOAuthFake::GoogleOAuthFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    const QString prefix = QString::fromLatin1(kPrefix);
    std::weak_ptr<State> weak = m_state;

    server.onRequest("GET", prefix + QStringLiteral("/o/oauth2/v2/auth"), [weak](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        const QString clientId = r.queryValue(QStringLiteral("client_id"));
        const QString redirectUri = r.queryValue(QStringLiteral("redirect_uri"));
        if (clientId != QLatin1String(kClientId))
            return HttpAnswer::text("Error 401: invalid_client", 401);
        if (!isLoopbackRedirect(redirectUri))
            return HttpAnswer::text("Error 400: redirect_uri_mismatch", 400);
        const Consent consent = state->consents.empty() ? Consent::approve : state->consents.front();
        if (!state->consents.empty())
            state->consents.pop_front();
        QUrlQuery answer;
        QString returnedState = r.queryValue(QStringLiteral("state"));
        switch (consent) {
        case Consent::abandon:
            return HttpAnswer::text("<html><body>Choose an account</body></html>", 200, "text/html; charset=utf-8");
        case Consent::deny:
            answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
            break;
        case Consent::wrongState:
            returnedState = QStringLiteral("forged-") + returnedState;
            [[fallthrough]];
        case Consent::approve: {
            const QString code = state->next("code");
            state->codes.insert(code, {state->account, clientId, redirectUri, r.queryValue(QStringLiteral("code_challenge"))});
            answer.addQueryItem(QStringLiteral("code"), code);
            break;
        }
        }
        answer.addQueryItem(QStringLiteral("state"), returnedState);
        QUrl target(redirectUri);
        target.setQuery(answer);
        return HttpAnswer::redirect(target.toString(QUrl::FullyEncoded));
    });

    server.onRequest("POST", prefix + QStringLiteral("/token"), [weak](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        const QUrlQuery form = formOf(r);
        if (formValue(form, "client_id") != QLatin1String(kClientId) || formValue(form, "client_secret") != QLatin1String(kClientSecret))
            return oauthError("invalid_client", 401);
        QString email;
        Json answer = Json::object();
        const QString grant = formValue(form, "grant_type");
        if (grant == QLatin1String("authorization_code")) {
            const QString code = formValue(form, "code");
            if (!state->codes.contains(code))
                return oauthError("invalid_grant");
            const State::Grant granted = state->codes.take(code);
            if (formValue(form, "redirect_uri") != granted.redirectUri)
                return oauthError("redirect_uri_mismatch");
            const QByteArray verifier = formValue(form, "code_verifier").toLatin1();
            const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                             .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            if (granted.challenge.isEmpty() || QString::fromLatin1(challenge) != granted.challenge)
                return oauthError("invalid_grant");
            email = granted.email;
            const QString refresh = state->next("1//refresh");
            state->liveRefresh.insert(refresh, email);
            state->issuedRefresh << refresh;
            answer["refresh_token"] = refresh.toStdString();
            answer["id_token"] = "eyJhbGciOiJub25lIn0.eyJlbWFpbCI6ImZha2UifQ.fake";
        } else if (grant == QLatin1String("refresh_token")) {
            const QString refresh = formValue(form, "refresh_token");
            if (!state->liveRefresh.contains(refresh))
                return oauthError("invalid_grant");
            email = state->liveRefresh.value(refresh);
        } else {
            return oauthError("unsupported_grant_type");
        }
        const QString access = state->next("ya29.access");
        state->liveAccess.insert(access, email);
        state->issuedAccess << access;
        answer["access_token"] = access.toStdString();
        answer["expires_in"] = 3599;
        answer["scope"] = "https://www.googleapis.com/auth/gmail.send https://www.googleapis.com/auth/userinfo.email";
        answer["token_type"] = "Bearer";
        return HttpAnswer::json(answer);
    });

    server.onRequest("GET", prefix + QStringLiteral("/oauth2/v2/userinfo"), [weak](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        const QString token = bearer(r);
        if (!state->liveAccess.contains(token))
            return oauthError("invalid_token", 401);
        return HttpAnswer::json(Json{{"email", state->liveAccess.value(token).toStdString()}, {"verified_email", true}});
    });

    server.onRequest("POST", prefix + QStringLiteral("/revoke"), [weak](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        const QString token = formValue(formOf(r), "token");
        state->revoked << token;
        if (state->liveAccess.remove(token) + state->liveRefresh.remove(token) == 0)
            return oauthError("invalid_token");
        return HttpAnswer::json(Json::object());
    });

    server.onRequest("POST", prefix + QStringLiteral("/gmail/v1/users/me/messages/send"), [weak](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        ++state->sendAttempts;
        if (!state->liveAccess.contains(bearer(r)))
            return oauthError("invalid_token", 401);
        SendAnswer scripted = SendAnswer::accept;
        if (!state->sendAnswers.empty()) {
            scripted = state->sendAnswers.front();
            state->sendAnswers.pop_front();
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
        if (!body.is_object() || !body.value("raw", Json()).is_string())
            return oauthError("invalid_request");
        state->sent << QString::fromStdString(body["raw"].get<std::string>());
        const HttpAnswer answer =
            HttpAnswer::json(Json{{"id", state->next("message").toStdString()}, {"labelIds", Json::array({"SENT"})}});
        return scripted == SendAnswer::stall ? answer.after(std::chrono::minutes(2)) : answer;
    });
}

GoogleOAuthFake::~GoogleOAuthFake() = default;

void GoogleOAuthFake::setAccount(const QString& email)
{
    m_state->account = email;
}

void GoogleOAuthFake::queueConsent(QList<Consent> answers)
{
    for (Consent answer : answers)
        m_state->consents.push_back(answer);
}

QStringList GoogleOAuthFake::revokedTokens() const
{
    return m_state->revoked;
}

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

void GoogleOAuthFake::expireAccessTokens()
{
    m_state->liveAccess.clear();
}

void GoogleOAuthFake::queueSendAnswers(QList<SendAnswer> answers)
{
    for (SendAnswer answer : answers)
        m_state->sendAnswers.push_back(answer);
}

} // namespace quorvane::testing

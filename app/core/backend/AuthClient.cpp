/*
 * Holds the signed-in session and keeps it alive: it signs users up, in and out over HTTP, renews
 * tokens before they expire and announces changes through authStateChanged. Requests go through
 * call(), and a new session goes through adoptSession() and saveSession(), which update memory,
 * timer and storage before the signal. The client can be destroyed while a coroutine waits, so
 * many methods take a ticket from m_guard first and check it before they go on with the client's
 * state. For PKCE, startPkce() stores a verifier that exchangeCodeForSession() later uses up.
 */
#include "core/backend/AuthClient.h"

#include "core/backend/AuthStorage.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <openssl/rand.h>

namespace quorvane {

namespace {

// Written behind the stored verifier by resetPasswordForEmail() and compared in
// exchangeCodeForSession(), so that the exchange knows which event to emit.
constexpr char kPasswordRecovery[] = "passwordRecovery";

QByteArray encodedQuery(std::initializer_list<std::pair<const char*, QString>> items)
{
    // Values are escaped so that an '&' or '=' inside one cannot split the query: {"redirect_to",
    // "a&b"} gives "redirect_to=a%26b". Keys go in unescaped and must need no escaping.
    QByteArray query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

// 56 characters of the unreserved set, as PKCE asks for 43 to 128 of them.
QString newCodeVerifier()
{
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    unsigned char random[56];
    // Any result but 1 means the buffer holds no usable random bytes, so no verifier may be made
    // from it.
    if (RAND_bytes(random, sizeof random) != 1)
        throw std::runtime_error("No secure random source for the PKCE verifier");
    QString verifier;
    verifier.reserve(sizeof random);
    // sizeof counts the closing zero, so 67 - 1 = 66 characters can be picked: byte 200 gives 200
    // % 66 = 2, a "C". No '/' is among them, which lets startPkce() use it as a separator.
    for (unsigned char byte : random)
        verifier += QLatin1Char(alphabet[byte % (sizeof alphabet - 1)]);
    return verifier;
}

QString challengeOf(const QString& verifier)
{
    // The service computes the same from the verifier, so the form must match PKCE's S256 method:
    // the URL alphabet and no padding, which makes 43 characters of the 32 hash bytes.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// Tells a refresh that cannot succeed again from one worth repeating. An error without a code, or
// with one not listed, counts as passing, so the session is kept.
bool isFatalRefreshError(const AuthException& error)
{
    const QString code = error.errorCode().value_or(QString()).trimmed().toLower();
    return code == QLatin1String("refresh_token_not_found")
        || code == QLatin1String("refresh_token_already_used")
        || code == QLatin1String("session_not_found") || code == QLatin1String("invalid_grant")
        || code == QLatin1String("bad_jwt");
}

// Both storages may be null: the session then lives in memory alone, and the verifier in
// m_memoryVerifier.
AuthClient::AuthClient(BackendClient& backend, AuthSessionStorage* sessionStorage,
    AuthPkceStorage* pkceStorage, bool autoRefreshToken, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_sessionStorage(sessionStorage)
    , m_pkceStorage(pkceStorage)
    , m_autoRefreshToken(autoRefreshToken)
{
}

AuthClient::~AuthClient() = default;

std::optional<AuthUser> AuthClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

// Without a bearer the request carries the anon key, even while a session exists, so calls on
// behalf of the user must pass its token. A null body sends neither content nor a content type; an
// empty object is sent as "{}".
QCoro::Task<Json> AuthClient::call(QByteArray method, QByteArray path, QByteArray query, Json body,
    std::optional<QString> bearer)
{
    BackendRequest request;
    request.method = method;
    request.url = m_backend.endpoint("/auth/v1" + path, query);
    request.setHeader("Authorization",
        "Bearer " + bearer.value_or(m_backend.config().anonKey).toUtf8());
    request.setHeader("Accept", "application/json");
    if (!body.is_null()) {
        request.setHeader("Content-Type", "application/json");
        request.body = dumpJson(body);
    }
    const BackendResponse response = co_await m_backend.send(std::move(request));
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw AuthException::fromResponse(response.statusCode, response.reasonPhrase, response.body);
    // Some successful answers have no body; an empty object lets callers look up fields as usual.
    if (response.body.trimmed().isEmpty())
        co_return Json::object();
    // Parsing without exceptions turns a malformed body into an AuthException like the other
    // failures of the service, with the status kept.
    Json parsed = Json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        throw AuthException(QStringLiteral("The authentication service answered with a body that is not JSON"),
            response.statusCode);
    co_return parsed;
}

// Works from its arguments alone, so callers can still use it when the client is gone, with a
// clock they fetched before the wait.
AuthSession AuthClient::sessionFromAnswer(const Json& answer, Instant now)
{
    auto session = readAuthSession(answer, now);
    if (!session)
        throw AuthException(QStringLiteral("The authentication service answered without a session"));
    return std::move(*session);
}

QCoro::Task<AuthSession> AuthClient::adoptSession(AuthSession session, AuthChangeEvent event)
{
    const auto ticket = m_guard.ticket();
    // Comes before the signal, so that listeners already find the new session in the client. If
    // the storage write throws, no signal is emitted.
    co_await saveSession(session);
    if (ticket)
        emit authStateChanged(event, m_session);
    co_return session;
}

QCoro::Task<void> AuthClient::initialize()
{
    const auto ticket = m_guard.ticket();
    std::optional<QString> stored;
    if (m_sessionStorage) {
        co_await m_sessionStorage->initialize();
        const bool hasSession = co_await m_sessionStorage->hasSession();
        if (hasSession)
            stored = co_await m_sessionStorage->readSession();
    }
    if (!ticket)
        co_return;
    if (stored) {
        // Text that is not JSON does not throw here. Whatever readAuthSession() cannot turn into a
        // session is removed from the storage below, so the next start does not meet it again.
        const Json json = Json::parse(stored->toUtf8().constData(), nullptr, false);
        auto session = readAuthSession(json, m_backend.clock().now());
        if (session) {
            // Set directly and not through saveSession(), as the storage already holds this
            // session.
            m_session = std::move(session);
            scheduleAutoRefresh();
        } else {
            co_await m_sessionStorage->removeSession();
            if (!ticket)
                co_return;
        }
    }
    // Emitted without a session too, so listeners learn that the stored state has been looked at.
    emit authStateChanged(AuthChangeEvent::initialSession, m_session);
}

QCoro::Task<void> AuthClient::saveSession(AuthSession session)
{
    // Memory comes first: scheduleAutoRefresh() reads m_session, and requests made during the
    // storage write already use the new token.
    m_session = session;
    scheduleAutoRefresh();
    if (m_sessionStorage)
        co_await m_sessionStorage->writeSession(QString::fromUtf8(dumpJson(records::toJson(session))));
}

QCoro::Task<void> AuthClient::dropSession()
{
    // Cleared before the wait, so that requests made while the storage is busy no longer use the
    // old token and no refresh is due.
    m_session.reset();
    m_refreshTimer.cancel();
    if (m_sessionStorage)
        co_await m_sessionStorage->removeSession();
}

QCoro::Task<AuthSignUpResult> AuthClient::signUp(QString email, QString password, Json data)
{
    const auto ticket = m_guard.ticket();
    // The clock outlives the client: the answer gets its time even when the client went meanwhile.
    Clock& clock = m_backend.clock();
    // The verifier is stored before the request goes out, so it is there when a code comes back.
    // The empty suffix makes a later exchange end in signedIn.
    const QString challenge = co_await startPkce(QString());
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    body["data"] = data.is_null() ? Json::object() : data;
    body["code_challenge"] = challenge;
    body["code_challenge_method"] = "s256";
    const Json answer = co_await call("POST", "/signup", {}, std::move(body));
    AuthSignUpResult result;
    // An answer with an access token is a complete session. Otherwise it describes just the user,
    // either under "user" or as the whole object, and the result has no session.
    if (answer.contains("access_token")) {
        // Without a ticket the client is gone: the answer is handed back, nothing else touched.
        AuthSession session = sessionFromAnswer(answer, clock.now());
        result.user = session.user;
        result.session = session;
        if (ticket)
            co_await adoptSession(std::move(session), AuthChangeEvent::signedIn);
    } else {
        result.user = readAuthUser(answer.contains("user") ? answer["user"] : answer);
    }
    co_return result;
}

QCoro::Task<AuthSession> AuthClient::signInWithPassword(QString email, QString password)
{
    const auto ticket = m_guard.ticket();
    Clock& clock = m_backend.clock();
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    const Json answer = co_await call("POST", "/token", "grant_type=password", std::move(body));
    // With the client gone, the caller still gets its session, but it is neither stored nor
    // announced.
    if (!ticket)
        co_return sessionFromAnswer(answer, clock.now());
    AuthSession session = co_await adoptSession(sessionFromAnswer(answer, clock.now()),
        AuthChangeEvent::signedIn);
    co_return session;
}

QCoro::Task<AuthSession> AuthClient::refreshSession()
{
    // Goes through m_refresh and not straight to runRefresh(): two runs side by side would send
    // the same refresh token, and the service's refresh_token_already_used is an error that ends
    // the session.
    return m_refresh.join([this] { return runRefresh(); });
}

QCoro::Task<AuthSession> AuthClient::runRefresh()
{
    const auto ticket = m_guard.ticket();
    Clock& clock = m_backend.clock();
    if (!m_session)
        throw AuthException(QStringLiteral("Auth session missing!"), std::nullopt,
            QStringLiteral("session_missing"));
    Json body = Json::object();
    body["refresh_token"] = m_session->refreshToken;
    const Json answer = co_await call("POST", "/token", "grant_type=refresh_token", std::move(body));
    if (!ticket)
        co_return sessionFromAnswer(answer, clock.now());
    AuthSession session = co_await adoptSession(sessionFromAnswer(answer, clock.now()),
        AuthChangeEvent::tokenRefreshed);
    co_return session;
}

QCoro::Task<void> AuthClient::signOut()
{
    const auto ticket = m_guard.ticket();
    // Copied now, because dropSession() clears the session and the logout request below still
    // needs the token.
    const std::optional<QString> accessToken =
        m_session ? std::optional<QString>(m_session->accessToken) : std::nullopt;

    // The first storage failure is held back until the end, so that the verifier is still removed,
    // the signal emitted and the service told.
    std::exception_ptr storageFailure;
    try {
        co_await dropSession();
    } catch (...) {
        storageFailure = std::current_exception();
    }
    if (!ticket)
        co_return;
    try {
        if (m_pkceStorage)
            co_await m_pkceStorage->remove(QString::fromLatin1(kPkceVerifierKey));
        m_memoryVerifier.reset();
    } catch (...) {
        if (!storageFailure)
            storageFailure = std::current_exception();
    }
    if (!ticket)
        co_return;
    // Comes before the request, so that listeners need not wait for the network to see the user
    // signed out.
    emit authStateChanged(AuthChangeEvent::signedOut, std::nullopt);

    if (accessToken) {
        try {
            co_await call("POST", "/logout", "scope=local", Json(), *accessToken);
        } catch (const AuthException& error) {
            // An error without a status counts as 0 and is thrown on. It then leaves before the
            // rethrow below, so a storage failure held back is not the one the caller sees.
            const int status = error.httpStatus().value_or(0);
            // The session is already gone on the server: that is what was asked for.
            if (status != 401 && status != 403 && status != 404)
                throw;
        }
    }
    if (storageFailure)
        std::rethrow_exception(storageFailure);
}

QCoro::Task<void> AuthClient::resend(QString type, QString email)
{
    Json body = Json::object();
    body["type"] = type;
    body["email"] = email;
    co_await call("POST", "/resend", {}, std::move(body));
}

QCoro::Task<void> AuthClient::resetPasswordForEmail(QString email, QString redirectTo)
{
    const QString challenge =
        co_await startPkce(QLatin1Char('/') + QLatin1String(kPasswordRecovery));
    Json body = Json::object();
    body["email"] = email;
    body["code_challenge"] = challenge;
    body["code_challenge_method"] = "s256";
    const QByteArray query = redirectTo.isEmpty() ? QByteArray()
                                                  : encodedQuery({{"redirect_to", redirectTo}});
    co_await call("POST", "/recover", query, std::move(body));
}

// Stores "<verifier><suffix>" and returns the challenge of the verifier alone. There is one place
// for it, so a new start replaces the verifier of the one before. `suffix` is a reference, so
// callers must await the task in the same expression that makes the string.
QCoro::Task<QString> AuthClient::startPkce(const QString& suffix)
{
    const QString verifier = newCodeVerifier();
    if (m_pkceStorage)
        co_await m_pkceStorage->write(QString::fromLatin1(kPkceVerifierKey), verifier + suffix);
    else
        m_memoryVerifier = verifier + suffix;
    co_return challengeOf(verifier);
}

QCoro::Task<AuthSession> AuthClient::exchangeCodeForSession(QString authCode)
{
    const auto ticket = m_guard.ticket();
    Clock& clock = m_backend.clock();
    const QString key = QString::fromLatin1(kPkceVerifierKey);
    // With a storage present, its answer counts even when it is none.
    std::optional<QString> stored = m_memoryVerifier;
    if (m_pkceStorage)
        stored = co_await m_pkceStorage->read(key);
    if (!stored || stored->isEmpty())
        throw AuthException(QStringLiteral("Code verifier could not be found in local storage."));
    // "abc/passwordRecovery" splits into the verifier "abc" and the type "passwordRecovery"; a
    // plain "abc" has an empty type and leads to signedIn.
    const qsizetype slash = stored->indexOf(QLatin1Char('/'));
    const QString verifier = slash < 0 ? *stored : stored->left(slash);
    const QString redirectType = slash < 0 ? QString() : stored->mid(slash + 1);

    Json body = Json::object();
    body["auth_code"] = authCode;
    body["code_verifier"] = verifier;
    const Json answer = co_await call("POST", "/token", "grant_type=pkce", std::move(body));
    if (!ticket)
        co_return sessionFromAnswer(answer, clock.now());
    // Throws when the answer holds no session, which leaves the stored verifier in place; it is
    // removed after a successful exchange.
    AuthSession session = sessionFromAnswer(answer, clock.now());
    // A code works once: so does its verifier.
    if (m_pkceStorage)
        co_await m_pkceStorage->remove(key);
    m_memoryVerifier.reset();
    if (!ticket)
        co_return session;
    const AuthChangeEvent event
        = redirectType == QLatin1String(kPasswordRecovery) ? AuthChangeEvent::passwordRecovery : AuthChangeEvent::signedIn;
    AuthSession adopted = co_await adoptSession(std::move(session), event);
    co_return adopted;
}

QCoro::Task<AuthSession> AuthClient::getSessionFromUrl(QUrl link)
{
    // The service may put its answer in the fragment; it is read as a query. Both are form
    // encoded, where "+" stands for a blank.
    auto formQuery = [](QString text) {
        // The text is still encoded here, so a real plus is "%2B" and stays untouched: "a+b%2Bc"
        // is read as "a b+c".
        return QUrlQuery(text.replace(QLatin1Char('+'), QLatin1String("%20")));
    };
    QUrlQuery params = formQuery(link.query(QUrl::FullyEncoded));
    const QUrlQuery fragment = formQuery(link.fragment(QUrl::FullyEncoded));
    // The query wins where both have a key: "code=1" there and "code=2" in the fragment give 1.
    for (const auto& [key, value] : fragment.queryItems(QUrl::FullyDecoded)) {
        if (!params.hasQueryItem(key))
            params.addQueryItem(key, value);
    }
    auto item = [&params](const char* key) {
        return params.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    // Looked at before the code, so that the caller gets the service's own reason and not "No code
    // detected."
    const QString errorDescription = item("error_description");
    if (!errorDescription.isEmpty()) {
        // The more specific "error_code" is preferred to "error"; with neither, the exception has
        // no code.
        QString code = item("error_code");
        if (code.isEmpty())
            code = item("error");
        throw AuthException(errorDescription, std::nullopt,
            code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    }
    const QString code = item("code");
    if (code.isEmpty())
        throw AuthException(QStringLiteral("No code detected."));
    AuthSession session = co_await exchangeCodeForSession(code);
    co_return session;
}

QCoro::Task<AuthUser> AuthClient::updateUser(Json attributes)
{
    const auto ticket = m_guard.ticket();
    if (!m_session)
        throw AuthException(QStringLiteral("Auth session missing!"), std::nullopt,
            QStringLiteral("session_missing"));
    // May refresh the session first, or drop it if the refresh token is dead.
    const QString token = co_await accessTokenForRequest();
    const Json answer = co_await call("PUT", "/user", {}, std::move(attributes), token);
    auto user = readAuthUser(answer);
    if (!user)
        throw AuthException(QStringLiteral("The authentication service answered without a user"));
    // The session is read again after the wait, as a refresh may have replaced its tokens; just
    // the user in it is exchanged. If the user was signed out meanwhile, nothing is saved and the
    // answer is still returned.
    if (ticket && m_session) {
        AuthSession session = *m_session;
        session.user = *user;
        co_await saveSession(std::move(session));
        if (ticket)
            emit authStateChanged(AuthChangeEvent::userUpdated, m_session);
    }
    co_return *user;
}

QCoro::Task<AuthUser> AuthClient::getUser()
{
    if (!m_session)
        throw AuthException(QStringLiteral("Auth session missing!"), std::nullopt,
            QStringLiteral("session_missing"));
    const QString token = co_await accessTokenForRequest();
    const Json answer = co_await call("GET", "/user", {}, Json(), token);
    auto user = readAuthUser(answer);
    if (!user)
        throw AuthException(QStringLiteral("The authentication service answered without a user"));
    // Handed to the caller alone: the user inside m_session stays as it was, unlike in
    // updateUser().
    co_return *user;
}

QCoro::Task<QString> AuthClient::accessTokenForRequest()
{
    if (!m_session)
        co_return m_backend.config().anonKey;
    if (m_autoRefreshToken && m_session->expiresWithin(m_backend.clock().now(), kExpiryMargin)) {
        const auto ticket = m_guard.ticket();
        // A passing failure (offline, slow) lets the request go out with the token it has.
        co_await refreshOrDrop();
        if (!ticket)
            co_return m_backend.config().anonKey;
    }
    // After a fatal refresh the session is gone and the anon key goes out; after a passing failure
    // this is still the old token.
    co_return m_session ? m_session->accessToken : m_backend.config().anonKey;
}

QCoro::Task<AuthClient::RefreshOutcome> AuthClient::refreshOrDrop()
{
    const auto ticket = m_guard.ticket();
    // Carries the verdict out of the handler, since C++ does not allow co_await inside a catch
    // block and dropSession() has to be awaited.
    bool fatal = false;
    try {
        co_await refreshSession();
        co_return RefreshOutcome::refreshed;
    } catch (const AuthException& error) {
        fatal = isFatalRefreshError(error);
    } catch (...) {
    }
    // Errors other than AuthException leave `fatal` false, so they end here with the session kept.
    if (!ticket || !fatal)
        co_return RefreshOutcome::failed;
    // The refresh token is dead: the session cannot be kept.
    if (m_session) {
        try {
            co_await dropSession();
        } catch (...) {
            // The stored copy could not be removed; the user is signed out in this run all the same.
        }
        if (ticket)
            emit authStateChanged(AuthChangeEvent::signedOut, std::nullopt);
    }
    co_return RefreshOutcome::dropped;
}

void AuthClient::scheduleAutoRefresh()
{
    // Replaces the earlier timer, so one refresh at most is scheduled. A session without an expiry
    // gets none.
    m_refreshTimer.cancel();
    if (!m_autoRefreshToken || !m_session || !m_session->expiresAt)
        return;
    const qint64 nowMillis = m_backend.clock().now().toUtc().microsSinceEpoch() / 1000;
    // expiresAt is in seconds, the delay in milliseconds. With an expiry 3600 s away, a margin of
    // 30 s would give 3,570,000 ms. A moment already past comes out negative and is raised to 0,
    // so the refresh starts at once.
    const qint64 dueMillis =
        (*m_session->expiresAt - kExpiryMargin.count()) * 1000 - nowMillis;
    m_refreshTimer = m_backend.clock().startTimer(
        std::chrono::milliseconds(std::max<qint64>(dueMillis, 0)),
        [this] { startOwnedTask(this, QStringLiteral("sessionAutoRefresh"), [this] { return autoRefresh(); }); });
}

QCoro::Task<void> AuthClient::autoRefresh()
{
    const auto ticket = m_guard.ticket();
    // The user may have signed out before this task got to run.
    if (!m_session)
        co_return;
    const RefreshOutcome outcome = co_await refreshOrDrop();
    // Only a passing failure needs a new timer here: after a success saveSession() has already set
    // one, and a dropped session has nothing to refresh.
    if (ticket && outcome == RefreshOutcome::failed && m_session)
        m_refreshTimer = m_backend.clock().startTimer(kRefreshRetryPause, [this] {
            startOwnedTask(this, QStringLiteral("sessionAutoRefresh"), [this] { return autoRefresh(); });
        });
}

} // namespace quorvane

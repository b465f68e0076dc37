/*
 * Gives the account tests a shared local backend, ways to prepare its data, and clients that talk
 * to it. The harness is made ready on first use, and the seed, the mail and job helpers and the
 * new clients all go through it. The seed writes users and rows through the harness's hooks, then
 * signs in through the client under test, so the sign-in itself takes the real path. The counting
 * HTTP client sits in front of another client and records requests, which lets a test wait until
 * traffic has died down.
 */
#include "AccountTestBackend.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "harness/BackendClient.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <optional>

namespace quorvane::testing {

using backend::testing::BackendHarness;
using backend::testing::StandinHooks;

BackendHarness& accountBackend()
{
    // The initializer of a function-local static runs once, so the auth settings are relaxed a
    // single time, before any caller gets the harness.
    static BackendHarness& instance = [] () -> BackendHarness& {
        BackendHarness& harness = BackendHarness::shared();
        StandinHooks(harness).relaxAuth();
        return harness;
    }();
    return instance;
}

AccountSeed::AccountSeed() : m_hooks(accountBackend()) {}

// Decrypts a value sealed to the backend's public key, using the key pair in its data directory. A
// missing or malformed key file, a wrong length, a failed decryption or content that is not JSON
// all give an empty result instead of an exception.
std::optional<nlohmann::json> openBackendSeal(const QString& sealedBase64)
{
    QFile file(QDir(accountBackend().dataDir()).filePath(QStringLiteral("sealing.key")));
    // sodium_init returns 1 when the library is already initialized, so only a negative result
    // counts as a failure.
    if (sodium_init() < 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // With exceptions turned off, broken JSON gives a discarded value, which the is_object test
    // below then rejects.
    const nlohmann::json keys = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!keys.is_object() || !keys.value("public_key", nlohmann::json()).is_string()
        || !keys.value("secret_key", nlohmann::json()).is_string())
        return std::nullopt;
    const QByteArray publicKey = QByteArray::fromBase64(QByteArray::fromStdString(keys["public_key"].get<std::string>()));
    const QByteArray secretKey = QByteArray::fromBase64(QByteArray::fromStdString(keys["secret_key"].get<std::string>()));
    const QByteArray sealed = QByteArray::fromBase64(sealedBase64.toLatin1());
    // libsodium reads a fixed number of key bytes without knowing the array's length, so the sizes
    // must match exactly. The lower bound on the sealed data keeps the plaintext size below from
    // going negative.
    if (publicKey.size() != crypto_box_PUBLICKEYBYTES || secretKey.size() != crypto_box_SECRETKEYBYTES
        || sealed.size() < static_cast<qsizetype>(crypto_box_SEALBYTES))
        return std::nullopt;
    // A sealed box is crypto_box_SEALBYTES (48) longer than its content, so 100 sealed bytes open
    // to 52.
    QByteArray plain(sealed.size() - static_cast<qsizetype>(crypto_box_SEALBYTES), Qt::Uninitialized);
    if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(plain.data()), reinterpret_cast<const unsigned char*>(sealed.constData()),
            static_cast<unsigned long long>(sealed.size()), reinterpret_cast<const unsigned char*>(publicKey.constData()),
            reinterpret_cast<const unsigned char*>(secretKey.constData()))
        != 0)
        return std::nullopt;
    nlohmann::json opened = nlohmann::json::parse(plain.toStdString(), nullptr, false);
    if (opened.is_discarded())
        return std::nullopt;
    return opened;
}

// The loop does not stop at the first match, so the last listed message of that kind wins, and of
// that message its first link. Without a match the link is empty.
QString outboxLink(const BackendHarness& backend, const QString& to, const QString& kind)
{
    backend::testing::BackendClient client(backend);
    client.setApiKey(backend.serviceKey());
    client.setBearer(backend.serviceKey());
    const auto answer = client.get("/_standin/outbox?to=" + backend::testing::BackendClient::encode(to));
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    QString link;
    for (const auto& message : answer.json().value("messages", nlohmann::json::array())) {
        if (QString::fromStdString(message.value("kind", std::string())) == kind && !message["links"].empty())
            link = QString::fromStdString(message["links"][0].get<std::string>());
    }
    return link;
}

QByteArray followLink(const BackendHarness& backend, const QString& link)
{
    backend::testing::BackendClient client(backend);
    const QUrl url(link);
    // Only the path and query of the link are used, and the request goes to the harness whatever
    // host the link names. Full encoding keeps escaped characters in the query as they were.
    const auto answer = client.get(url.path(QUrl::FullyEncoded).toUtf8() + '?' + url.query(QUrl::FullyEncoded).toUtf8());
    // A redirect counts as success, since its location header is what the caller wants.
    EXPECT_LT(answer.status, 400) << answer.body.toStdString();
    return answer.header("location");
}

nlohmann::json runBackendJob(const QString& job)
{
    QNetworkAccessManager network;
    const QByteArray key = accountBackend().serviceKey();
    QNetworkRequest request(QUrl(accountBackend().baseUrl() + QStringLiteral("/_standin/jobs/") + job));
    request.setRawHeader("apikey", key);
    request.setRawHeader("Authorization", "Bearer " + key);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArrayLiteral("{}")));
    // The finished signal is not repeated, so an event loop entered after the reply has ended
    // would never quit.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QByteArray body = reply->readAll();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << body.toStdString();
    return nlohmann::json::parse(body.toStdString(), nullptr, false).value("result", nlohmann::json());
}

QString AccountSeed::createUser(const QString& email, const QString& password, bool confirmed,
    const nlohmann::json& extra)
{
    const nlohmann::json user = m_hooks.createUser(email, password, confirmed, extra);
    return QString::fromStdString(user.value("id", std::string()));
}

QString AccountSeed::createCompany(const QString& name)
{
    return *value(QStringLiteral("insert into public.companies (name) values ($1) returning id"),
        nlohmann::json::array({name.toStdString()}));
}

void AccountSeed::addMember(const QString& companyId, const QString& userId, const QString& role)
{
    exec(QStringLiteral("insert into public.company_members (company_id, user_id, role) values ($1, $2, $3)"),
        nlohmann::json::array({companyId.toStdString(), userId.toStdString(), role.toStdString()}));
}

nlohmann::json AccountSeed::rows(const QString& sql, const nlohmann::json& params)
{
    return m_hooks.sql(sql, params);
}

// Creates the user, the membership and the profile before signing in, so that anything reacting to
// the sign-in finds complete data.
QString AccountSeed::signInMember(BackendClient& client, const QString& companyId, const QString& emailTag,
    const QString& profileName, const QString& role)
{
    const QString email = uniqueEmail(emailTag);
    const QString id = createUser(email, kTestPassword);
    addMember(companyId, id, role);
    exec(QStringLiteral("insert into public.profiles (id, name, company_id) values ($1, $2, $3)"),
        nlohmann::json::array({id.toStdString(), profileName.toStdString(), companyId.toStdString()}));
    runTask(client.auth().signInWithPassword(email, kTestPassword));
    return id;
}

// Unlike signInMember this writes no profile row, and an empty company id also leaves out the
// membership.
QString AccountSeed::signInUser(BackendClient& client, const QString& companyId, const QString& emailTag,
    const QString& role)
{
    const QString email = uniqueEmail(emailTag);
    const QString id = createUser(email, kTestPassword);
    if (!companyId.isEmpty())
        addMember(companyId, id, role);
    runTask(client.auth().signInWithPassword(email, kTestPassword));
    return id;
}

// Meant for queries that return one text column. JSON objects order their keys by name, so with
// several columns "first" means alphabetically first, not first in the select list. A number must
// be cast to text in the SQL, because reading it as a string throws. No row and a null value both
// give an empty result.
std::optional<QString> AccountSeed::value(const QString& sql, const nlohmann::json& params)
{
    const nlohmann::json result = rows(sql, params);
    if (!result.is_array() || result.empty() || result[0].empty())
        return std::nullopt;
    const auto& first = result[0].begin().value();
    if (first.is_null())
        return std::nullopt;
    return QString::fromStdString(first.get<std::string>());
}

void AccountSeed::exec(const QString& sql, const nlohmann::json& params)
{
    rows(sql, params);
}

void AccountSeed::fault(const nlohmann::json& rule)
{
    const auto answer = m_hooks.service().post("/_standin/faults", rule);
    // A fatal assertion leaves only this function; the calling test goes on, although it is marked
    // as failed.
    ASSERT_EQ(answer.status, 201) << answer.body.toStdString();
}

QCoro::Task<BackendResponse> CountingHttpClient::send(BackendRequest request)
{
    // Built before the request is moved on. The query is left out, so reads of one table with
    // different filters share a key such as "GET /rest/v1/profiles".
    const QByteArray key = request.method + ' ' + request.url.path().toUtf8();
    ++counts[key];
    ++inFlight[key];
    urls << request.url;
    // Counted down however the request ends.
    const auto ended = qScopeGuard([this, key] { --inFlight[key]; });
    auto sent = m_next->send(std::move(request));
    BackendResponse response = co_await std::move(sent);
    co_return response;
}

// No open request at one moment is not enough, because an answer may cause the next request. Two
// polls in a row must see nothing open and the same total. With 5 sent, then 6, then 6 again, only
// the third poll succeeds; the first never can, as there is no earlier total yet.
bool untilRequestsEnded(const CountingHttpClient& counted, std::chrono::milliseconds limit)
{
    const auto sentSoFar = [&] {
        int sent = 0;
        for (const int each : counted.counts)
            sent += each;
        return sent;
    };
    std::optional<int> lastSent;
    return waitUntil([&] {
        const int sent = sentSoFar();
        const bool ended = std::all_of(counted.inFlight.cbegin(), counted.inFlight.cend(), [](int open) { return open == 0; });
        const bool still = ended && lastSent == sent;
        lastSent = sent;
        return still;
    }, limit);
}

// A given HTTP client replaces the whole standard chain, so a counting or holding client has to
// wrap that chain itself if it wants it. Without one, the chain and the backend client share the
// same clock.
std::unique_ptr<BackendClient> newBackendClient(std::shared_ptr<BackendHttpClient> http)
{
    BackendConfig config{QUrl(accountBackend().baseUrl()), QString::fromLatin1(accountBackend().anonKey())};
    Clock& clock = systemClock();
    return std::make_unique<BackendClient>(config, http ? std::move(http) : buildBackendHttpClient(nullptr, clock), clock);
}

QString uniqueEmail(const QString& tag)
{
    return StandinHooks::uniqueEmail(tag);
}

} // namespace quorvane::testing

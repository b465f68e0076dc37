/*
 * Drives the test server's control routes and its sign-in routes over HTTP for the tests. Control
 * requests share one client built with the service key, while token grants each go out on a fresh
 * client. Most calls pass through one status check that records a test failure and still returns
 * the parsed body, so a caller carries on after a wrong status. Clock, outbox, auth settings and
 * faults live in the server, so what one call changes is seen by later ones.
 */
#include "StandinHooks.h"

#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvane::backend::testing {

using Json = nlohmann::json;

namespace {

Json expectJson(const TestResponse &response, int status, const char *what)
{
    // A non-fatal check: the test is marked failed with the body in the message, but execution
    // goes on to the parse.
    EXPECT_EQ(response.status, status) << what << ": " << response.body.constData();
    return response.json();
}

} // namespace

StandinHooks::StandinHooks(BackendHarness &backend)
    : m_backend(backend)
    , m_service(std::make_unique<BackendClient>(QStringLiteral("127.0.0.1"), backend.port(), backend.serviceKey()))
{
}

// Each call makes a new client owned by the caller, so setting a bearer here leaves the shared
// service client as it was.
std::unique_ptr<BackendClient> StandinHooks::client(const QByteArray &bearer) const
{
    auto client = std::make_unique<BackendClient>(m_backend);
    client->setBearer(bearer);
    return client;
}

Json StandinHooks::outbox(const QString &to)
{
    const QByteArray target = to.isEmpty() ? QByteArray("/_standin/outbox")
                                           : "/_standin/outbox?to=" + BackendClient::encode(to);
    return expectJson(m_service->get(target), 200, "outbox")["messages"];
}

QString StandinHooks::lastLink(const QString &to)
{
    const Json messages = outbox(to);
    // The tests run left to right, so back() is only reached on a non-empty array. Only the newest
    // message counts: if it has no links, an older one that has some is not used, and the caller
    // gets an empty string plus a recorded failure.
    if (!messages.is_array() || messages.empty() || messages.back()["links"].empty()) {
        ADD_FAILURE() << "no mail to " << to.toStdString();
        return {};
    }
    return QString::fromStdString(messages.back()["links"][0].get<std::string>());
}

void StandinHooks::clearOutbox()
{
    expectJson(m_service->request("DELETE", "/_standin/outbox"), 200, "clear outbox");
}

void StandinHooks::advanceClock(double seconds)
{
    expectJson(m_service->post("/_standin/clock", Json{{"advance_seconds", seconds}}), 200, "advance clock");
}

void StandinHooks::resetClock()
{
    expectJson(m_service->post("/_standin/clock", Json{{"reset", true}}), 200, "reset clock");
}

Json StandinHooks::authSettings(const Json &changes)
{
    return expectJson(m_service->post("/_standin/auth/settings", changes), 200, "auth settings");
}

void StandinHooks::relaxAuth()
{
    // The defaults go first and the zeros second; in the other order the defaults would be applied
    // over the zeros.
    authSettings(Json{{"defaults", true}});
    authSettings(Json{{"email_rate", {{"limit", 0}}},
                      {"token_rate", {{"limit", 0}}},
                      {"signup_email_rate", {{"limit", 0}}},
                      {"signup_peer_rate", {{"limit", 0}}},
                      {"signin_backoff", {{"free_failures", 0}}}});
}

Json StandinHooks::createUser(const QString &email, const QString &password, bool confirmed, const Json &extra)
{
    // Starting from the extra fields means the three arguments win over equal keys in them. A null
    // value becomes an object on the first assignment.
    Json body = extra;
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["confirmed"] = confirmed;
    return expectJson(m_service->post("/_standin/users", body), 201, "create user");
}

// Returns the raw response with no status check, so a test can also examine a refused sign-in;
// signIn() adds the demand for 200.
TestResponse StandinHooks::passwordGrant(const QString &email, const QString &password)
{
    return client()->post("/auth/v1/token?grant_type=password",
                          Json{{"email", email.toStdString()}, {"password", password.toStdString()}});
}

TestResponse StandinHooks::refreshGrant(const QString &refreshToken)
{
    return client()->post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", refreshToken.toStdString()}});
}

Json StandinHooks::signIn(const QString &email, const QString &password)
{
    return expectJson(passwordGrant(email, password), 200, "sign in");
}

Json StandinHooks::sql(const QString &statement, const Json &params)
{
    Json body{{"sql", statement.toStdString()}};
    // Null leaves the key out of the request altogether, whereas an empty array is still sent.
    if (!params.is_null())
        body["params"] = params;
    return expectJson(m_service->post("/_standin/sql", body), 200, "sql")["rows"];
}

void StandinHooks::clearFaults()
{
    expectJson(m_service->request("DELETE", "/_standin/faults"), 200, "clear faults");
}

// Keeps only path and query, still percent-encoded, so a mailed link can be requested through a
// test client. Path /verify with query token=a%2Bb and a fragment gives /verify?token=a%2Bb.
QByteArray StandinHooks::targetOf(const QString &url)
{
    const QUrl parsed(url);
    QByteArray target = parsed.path(QUrl::FullyEncoded).toLatin1();
    if (parsed.hasQuery())
        target += '?' + parsed.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

Json StandinHooks::claimsOf(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // A token is header, payload and signature joined by dots; any other shape gives null. The
    // signature is not verified, this only reads the claims.
    if (parts.size() != 3)
        return Json();
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    // With exceptions turned off, a payload that is not JSON gives a discarded value instead of a
    // throw.
    return Json::parse(payload.constBegin(), payload.constEnd(), nullptr, false);
}

QString StandinHooks::uniqueEmail(const QString &tag)
{
    // Ten hex digits of a random UUID, 40 bits, keep addresses with the same tag apart between
    // calls and tests.
    return tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(10) + QStringLiteral("@example.test");
}

} // namespace quorvane::backend::testing

#include "AccountTestBackend.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "harness/BackendClient.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvane::testing {

using backend::testing::BackendHarness;
using backend::testing::StandinHooks;

BackendHarness& accountBackend()
{
    static BackendHarness& instance = [] () -> BackendHarness& {
        BackendHarness& harness = BackendHarness::shared();
        StandinHooks(harness).relaxAuth();
        return harness;
    }();
    return instance;
}

AccountSeed::AccountSeed() : m_hooks(accountBackend()) {}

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
    const auto answer = client.get(url.path(QUrl::FullyEncoded).toUtf8() + '?' + url.query(QUrl::FullyEncoded).toUtf8());
    EXPECT_LT(answer.status, 400) << answer.body.toStdString();
    return answer.header("location");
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
    ASSERT_EQ(answer.status, 201) << answer.body.toStdString();
}

QCoro::Task<BackendResponse> CountingHttpClient::send(BackendRequest request)
{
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

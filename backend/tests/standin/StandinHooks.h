#pragma once

#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

namespace quorvane::backend::testing {

// The test hooks of a running backend (outbox, clock, auth settings, users, SQL, faults, jobs),
// and the auth calls that tests of the modules repeat. Failures of the hooks fail the test.
class StandinHooks
{
public:
    explicit StandinHooks(BackendHarness &backend);

    BackendHarness &backend() { return m_backend; }
    // A client with the service key as apikey (and no bearer).
    BackendClient &service() { return *m_service; }
    // A fresh client with the anon key, optionally as a user (bearer).
    std::unique_ptr<BackendClient> client(const QByteArray &bearer = {}) const;

    nlohmann::json outbox(const QString &to = {});
    // The first link of the newest message to the address; fails the test when there is none.
    QString lastLink(const QString &to);
    void clearOutbox();

    void advanceClock(double seconds);
    void resetClock();

    // Changes auth settings; {"defaults":true} restores them. Returns the settings in force.
    nlohmann::json authSettings(const nlohmann::json &changes);
    // Rate limits off, confirmation required: the state each auth test starts from.
    void relaxAuth();

    nlohmann::json createUser(const QString &email, const QString &password, bool confirmed = true,
                              const nlohmann::json &extra = nlohmann::json::object());
    // The session of a password sign-in; fails the test when the sign-in fails.
    nlohmann::json signIn(const QString &email, const QString &password);
    TestResponse passwordGrant(const QString &email, const QString &password);
    TestResponse refreshGrant(const QString &refreshToken);

    // Runs SQL as service_role; with params, one statement whose rows come back.
    nlohmann::json sql(const QString &statement, const nlohmann::json &params = nullptr);

    void clearFaults();

    // "http://127.0.0.1:port/a/b?c" -> "/a/b?c", for following links with BackendClient.
    static QByteArray targetOf(const QString &url);
    // The claims of a JWT (not verified).
    static nlohmann::json claimsOf(const QString &token);
    // A unique address for one test.
    static QString uniqueEmail(const QString &tag);

private:
    BackendHarness &m_backend;
    std::unique_ptr<BackendClient> m_service;
};

} // namespace quorvane::backend::testing

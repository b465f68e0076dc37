#pragma once

#include "db/PgConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace quorvane::backend::testing {

struct BackendHarnessOptions
{
    // Extra migration folders applied after the product's (test fixtures).
    QStringList extraMigrationDirs;
    int workers = 4;
    // More server options for this instance (smaller limits for a test of them, say).
    QStringList serverArguments;
    // The server's limit of open files; 0 keeps the one the test process has.
    int maxOpenFiles = 0;
    // The test hooks (/_standin/...) are on unless a test checks the server without them.
    bool testHooks = true;
};

// A throw-away backend for tests: its own PostgreSQL cluster (copied from a template cached in
// the build folder, so a start costs a copy, not an initdb) and its own quorvane-backend on a
// free loopback port, both in a temporary folder that only this user can list (made with a
// unique name), with the test hooks on. The server and PostgreSQL die with the test process even
// when it crashes (PR_SET_PDEATHSIG); folders left by crashed runs are removed on the next start.
class BackendHarness
{
public:
    using Options = BackendHarnessOptions;

    // The instance shared by every test of this process, started on first use with the given
    // options (later calls must pass the same extra folders). Fails the process loudly (abort
    // with a message) when the backend cannot start: no test can run without it.
    static BackendHarness &shared(const Options &options = {});

    // A private instance, stopped when destroyed.
    static std::unique_ptr<BackendHarness> start(const Options &options);
    ~BackendHarness();
    BackendHarness(const BackendHarness &) = delete;
    BackendHarness &operator=(const BackendHarness &) = delete;

    const QString &baseUrl() const { return m_baseUrl; }   // "http://127.0.0.1:<port>"
    quint16 port() const { return m_port; }
    const QByteArray &anonKey() const { return m_anonKey; }
    const QByteArray &serviceKey() const { return m_serviceKey; }
    const QByteArray &jwtSecret() const { return m_jwtSecret; }
    const QString &dataDir() const { return m_dataDir; }
    int serverPid() const { return m_pid; }
    // CPU time (user and system) the server process has used so far, in milliseconds; -1 when it
    // cannot be read.
    qint64 serverCpuMs() const;

    // A user access token as the auth service would issue it: role "authenticated", aud,
    // sub = userId, a session_id, exp = now + ttlSeconds; extra claims are merged in.
    QByteArray userToken(const QString &userId, const nlohmann::json &extraClaims = nlohmann::json::object(),
                         qint64 ttlSeconds = 3600) const;

    // A superuser connection to the instance's database, for seeding and checks that must see
    // past row-level security. Owned by the caller.
    std::unique_ptr<PgConnection> superuser() const;
    QByteArray superuserConnInfo() const;
    // As the server itself connects: the "authenticator" role, rights only through SET ROLE.
    QByteArray authenticatorConnInfo() const;
    // As the server reads for a signed-in user: the authenticator in the role "authenticated" with
    // the user's claims, under row-level security; for timing a statement beside its REST read.
    std::unique_ptr<PgConnection> asSignedInUser(const QString &userId) const;

private:
    BackendHarness() = default;
    QString launch(const Options &options);
    void stop();

    QString m_dataDir;
    QString m_baseUrl;
    quint16 m_port = 0;
    QByteArray m_anonKey;
    QByteArray m_serviceKey;
    QByteArray m_jwtSecret;
    int m_pid = -1;
};

} // namespace quorvane::backend::testing

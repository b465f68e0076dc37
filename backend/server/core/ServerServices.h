#pragma once

#include "core/Config.h"
#include "core/ServerClock.h"
#include "db/CallerTransaction.h"
#include "db/SchemaCache.h"

#include <QByteArray>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvane::backend {

class PgConnection;

// What every module shares: configuration, keys, clock, schema cache and database addresses.
// One per process; thread-safe.
class ServerServices
{
public:
    explicit ServerServices(Config config);

    const Config &config() const { return m_config; }
    ServerClock &clock() { return m_clock; }
    const ServerClock &clock() const { return m_clock; }
    SchemaCacheHolder &schema() { return m_schema; }

    // As "authenticator", which holds no rights of its own and switches to the caller's role in
    // every transaction. This is what request handlers use (through RequestContext::db()).
    const QByteArray &appConnInfo() const { return m_appConnInfo; }
    // As the cluster's superuser: migrations and the test hooks only, never for a request's data.
    const QByteArray &adminConnInfo() const { return m_adminConnInfo; }
    void setConnInfo(QByteArray app, QByteArray admin);
    std::unique_ptr<PgConnection> openAdminConnection() const; // throws PgError

    CallerTransaction::Settings transactionSettings() const;

    // The base URL the server is reachable at, e.g. "http://127.0.0.1:54321".
    QString baseUrl() const;
    void setBaseUrl(QString url);

    // Re-reads the catalog into the schema cache. Throws PgError.
    void reloadSchema(PgConnection &connection);

    // Logs each client build tag (x-quorvane-client-build) the first time it is seen.
    void noteClientBuild(const QByteArray &tag);

    // Modules that run something of their own (a listener, a scheduler) start it when the
    // server is up and stop it before the database goes away. Called on the main thread.
    void onStarted(std::function<void()> hook);
    void onStopping(std::function<void()> hook);
    void runStartedHooks();
    void runStoppingHooks();

private:
    Config m_config;
    ServerClock m_clock;
    SchemaCacheHolder m_schema;
    QByteArray m_appConnInfo;
    QByteArray m_adminConnInfo;
    mutable std::mutex m_mutex;
    QString m_baseUrl;
    QSet<QByteArray> m_clientBuilds;
    std::vector<std::function<void()>> m_startedHooks;
    std::vector<std::function<void()>> m_stoppingHooks;
};

} // namespace quorvane::backend

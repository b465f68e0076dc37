#pragma once

#include "core/Config.h"
#include "core/FaultInjector.h"
#include "core/JobRegistry.h"
#include "core/ServerClock.h"
#include "db/CallerTransaction.h"
#include "db/SchemaCache.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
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
    FaultInjector &faults() const { return m_faults; }
    JobRegistry &jobs() const { return m_jobs; }

    // The one object of type T that a module keeps for this server (its service, its registry),
    // made from args on first use and destroyed with the services.
    template <typename T, typename... Args>
    std::shared_ptr<T> moduleObject(Args &&...args) const
    {
        std::lock_guard lock(m_objectsMutex);
        std::shared_ptr<void> &slot = m_moduleObjects[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>(std::forward<Args>(args)...);
        return std::static_pointer_cast<T>(slot);
    }

    // As "authenticator", which holds no rights of its own and switches to the caller's role in
    // every transaction. This is what request handlers use (through RequestContext::db()).
    const QByteArray &appConnInfo() const { return m_appConnInfo; }
    void setConnInfo(QByteArray app);

    CallerTransaction::Settings transactionSettings() const;

    // The base URL the server is reachable at, e.g. "http://127.0.0.1:54321".
    QString baseUrl() const;
    void setBaseUrl(QString url);

    // Re-reads the catalog into the schema cache. Throws PgError.
    void reloadSchema(PgConnection &connection);

    // Logs each client build tag (x-quorvane-client-build) the first time it is seen.
    void noteClientBuild(const QByteArray &tag);

    // Modules that run something of their own (a listener) start it when the server is up and
    // stop it before the database goes away; the scheduled jobs start after the started hooks
    // and stop before the stopping hooks. Called on the main thread.
    void onStarted(std::function<void()> hook);
    void onStopping(std::function<void()> hook);
    void runStartedHooks();
    void runStoppingHooks();

    // Threads a module makes only when its work needs them (a pool of helpers), beyond those that
    // run from the start: the server keeps file descriptors for them too, since a thread that
    // cannot get one as it starts ends the process. Modules add theirs as they register.
    void addThreadsOnDemand(int count) { m_threadsOnDemand += std::max(0, count); }
    int threadsOnDemand() const { return m_threadsOnDemand; }

private:
    Config m_config;
    ServerClock m_clock;
    SchemaCacheHolder m_schema;
    QByteArray m_appConnInfo;
    mutable std::mutex m_mutex;
    QString m_baseUrl;
    QSet<QByteArray> m_clientBuilds;
    std::vector<std::function<void()>> m_startedHooks;
    std::vector<std::function<void()>> m_stoppingHooks;
    int m_threadsOnDemand = 0;
    mutable FaultInjector m_faults;
    mutable JobRegistry m_jobs;
    mutable std::recursive_mutex m_objectsMutex;
    mutable std::map<std::type_index, std::shared_ptr<void>> m_moduleObjects;
};

} // namespace quorvane::backend

#pragma once

#include "core/JobScheduler.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace quorvane::backend {

class PgConnection;
class ServerServices;

// Background jobs by name (cleanups, monitors, syncs), so that the scheduler and the test hook
// that runs a job once call the same code. Modules add their jobs at start-up; a job with an
// interval also runs on its own (see JobScheduler) from when the server is up until it stops, each
// run on a connection of its own. Thread-safe.
class JobRegistry
{
public:
    struct Context
    {
        ServerServices &services;
        // A connection as "authenticator", idle; a job opens its own transactions on it (as
        // service_role through CallerTransaction, usually).
        PgConnection &connection;
    };
    // Returns a short report of what the job did.
    using Job = std::function<nlohmann::json(Context &)>;

    // A job run only on request (the test hook).
    void add(const QString &name, Job job);
    // A job run at `interval` as well (an interval of zero or less: only on request).
    void every(const QString &name, JobInterval interval, Job job, JobOptions options = {});
    QStringList names() const;
    std::optional<Job> find(const QString &name) const;

    // Called by ServerServices when the server is up and before the database goes away.
    void start(ServerServices &services);
    void stop();
    std::optional<std::chrono::milliseconds> untilNextRun(const QString &name) const;

private:
    void runScheduled(const QString &name);

    mutable std::mutex m_mutex;
    std::map<QString, Job> m_jobs;
    ServerServices *m_services = nullptr;
    // Last, so that its threads end before the jobs they run go away.
    JobScheduler m_scheduler;
};

} // namespace quorvane::backend

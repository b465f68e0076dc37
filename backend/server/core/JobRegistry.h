#pragma once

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

// Background jobs by name (cleanups, the schedulers of later subsystems), so that a scheduler
// and the test hook that runs a job once call the same code. Modules add their jobs at start-up.
// Thread-safe.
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


    void add(const QString &name, Job job);
    QStringList names() const;
    std::optional<Job> find(const QString &name) const;

private:
    mutable std::mutex m_mutex;
    std::map<QString, Job> m_jobs;
};

} // namespace quorvane::backend

#include "core/JobRegistry.h"

#include "core/ServerServices.h"
#include "db/PgConnection.h"

namespace quorvane::backend {

void JobRegistry::add(const QString &name, Job job)
{
    std::lock_guard lock(m_mutex);
    m_jobs[name] = std::move(job);
}

void JobRegistry::every(const QString &name, JobInterval interval, Job job, JobOptions options)
{
    add(name, std::move(job));
    m_scheduler.every(name, std::move(interval), [this, name] { runScheduled(name); }, std::move(options));
}

void JobRegistry::start(ServerServices &services)
{
    {
        std::lock_guard lock(m_mutex);
        m_services = &services;
    }
    m_scheduler.start();
}

void JobRegistry::stop()
{
    m_scheduler.stop();
}

std::optional<std::chrono::milliseconds> JobRegistry::untilNextRun(const QString &name) const
{
    return m_scheduler.untilNextRun(name);
}

void JobRegistry::runScheduled(const QString &name)
{
    const std::optional<Job> job = find(name);
    ServerServices *services = nullptr;
    {
        std::lock_guard lock(m_mutex);
        services = m_services;
    }
    if (!job || !services)
        return;
    PgConnection connection(services->appConnInfo());
    Context context{*services, connection};
    (*job)(context);
}

QStringList JobRegistry::names() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const auto &[name, job] : m_jobs)
        out.append(name);
    return out;
}

std::optional<JobRegistry::Job> JobRegistry::find(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_jobs.find(name);
    if (it == m_jobs.end())
        return std::nullopt;
    return it->second;
}

} // namespace quorvane::backend

#include "core/JobRegistry.h"

namespace quorvane::backend {

void JobRegistry::add(const QString &name, Job job)
{
    std::lock_guard lock(m_mutex);
    m_jobs[name] = std::move(job);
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

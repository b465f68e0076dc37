#include "finance/import/ImportJobTracker.h"

#include "core/auth/AccountProviders.h"

namespace quorvane {

namespace {

// The jobs of the account across the tracker's rebuilds.
const Provider<std::shared_ptr<ImportJobTracker::Jobs>> importJobsProvider{"importJobs", ProviderScope::account,
    [](Ref&) { return std::make_shared<ImportJobTracker::Jobs>(); }};

} // namespace

const Provider<ImportJobTracker> importJobTrackerProvider{"importJobTracker", ProviderScope::account,
    [](Ref& ref) {
        // Another user or company starts with no jobs: the tracker is made afresh, without the jobs
        // of the earlier scope. The key also changes when the profile's first load names the company
        // the session already had: the jobs read meanwhile are still current and stay.
        ref.watch(storageScopeKeyProvider);
        return std::make_unique<ImportJobTracker>(ref.watch(importJobsProvider));
    }};

ImportJobTracker::ImportJobTracker(std::shared_ptr<Jobs> jobs) : m_held(std::move(jobs))
{
    m_held->jobs.removeIf([](const InvoiceImportJob& job) { return !job.scope.isCurrent(); });
}

InvoiceImportJob ImportJobTracker::track(InvoiceImportJob job, std::optional<quint64> replaced)
{
    // A job read for an account or key no longer signed in is never kept.
    if (!job.scope.isCurrent())
        return job;
    const quint64 previous = job.id;
    m_held->jobs.removeIf([&](const InvoiceImportJob& held) {
        return (previous != 0 && held.id == previous) || (replaced && held.id == *replaced);
    });
    job.id = m_held->next++;
    m_held->jobs.append(job);
    return job;
}

void ImportJobTracker::dismiss(const InvoiceImportJob& job)
{
    if (job.scope.isCurrent())
        dismiss(job.id);
}

void ImportJobTracker::dismiss(quint64 id)
{
    m_held->jobs.removeIf([id](const InvoiceImportJob& job) { return job.id == id; });
}

QList<InvoiceImportJob> ImportJobTracker::pending(const std::optional<QString>& userId,
    const std::optional<QString>& companyId) const
{
    QList<InvoiceImportJob> mine;
    for (const InvoiceImportJob& job : m_held->jobs) {
        if (job.scope.userId() == userId && job.scope.companyId() == companyId)
            mine.append(job);
    }
    return mine;
}

std::optional<InvoiceImportJob> ImportJobTracker::find(quint64 id) const
{
    for (const InvoiceImportJob& job : m_held->jobs) {
        if (job.id == id)
            return job;
    }
    return std::nullopt;
}

} // namespace quorvane

#include "finance/import/ImportJobTracker.h"

namespace quorvane {

const Provider<ImportJobTracker> importJobTrackerProvider{"importJobTracker", ProviderScope::account,
    [](Ref&) { return std::make_unique<ImportJobTracker>(); }};

InvoiceImportJob ImportJobTracker::track(InvoiceImportJob job, std::optional<quint64> replaced)
{
    job.id = m_next++;
    if (replaced) {
        for (InvoiceImportJob& held : m_jobs) {
            if (held.id == *replaced) {
                held = job;
                return job;
            }
        }
    }
    m_jobs.append(job);
    return job;
}

void ImportJobTracker::dismiss(quint64 id)
{
    m_jobs.removeIf([id](const InvoiceImportJob& job) { return job.id == id; });
}

QList<InvoiceImportJob> ImportJobTracker::pending(const std::optional<QString>& userId,
    const std::optional<QString>& companyId) const
{
    QList<InvoiceImportJob> mine;
    for (const InvoiceImportJob& job : m_jobs) {
        if (job.scope.userId() == userId && job.scope.companyId() == companyId)
            mine.append(job);
    }
    return mine;
}

std::optional<InvoiceImportJob> ImportJobTracker::find(quint64 id) const
{
    for (const InvoiceImportJob& job : m_jobs) {
        if (job.id == id)
            return job;
    }
    return std::nullopt;
}

} // namespace quorvane

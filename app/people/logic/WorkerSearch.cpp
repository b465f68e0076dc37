/*
 * Filters workers by one search text, matched as a substring against several fields. One match is
 * enough to keep a worker.
 */
#include "people/logic/WorkerSearch.h"

namespace quorvane {

namespace {

bool contains(const QString& text, const QString& needle)
{
    return !text.isEmpty() && text.contains(needle, Qt::CaseInsensitive);
}

// An absent field matches nothing, so a worker without an e-mail can still be found by the other
// fields.
bool contains(const std::optional<QString>& text, const QString& needle)
{
    return text && contains(*text, needle);
}

} // namespace

QList<Worker> filterWorkersBySearch(const QList<Worker>& workers, const QString& query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return workers;
    const QString active = QStringLiteral("active");
    const QString inactive = QStringLiteral("inactive");
    QList<Worker> kept;
    for (const Worker& worker : workers) {
        // The status word matches in part too: "inact" finds inactive workers.
        if (contains(worker.name, needle) || contains(worker.jobTitle, needle) || contains(worker.email, needle)
            || contains(worker.phone, needle) || contains(worker.id, needle)
            || contains(worker.isActive ? active : inactive, needle))
            kept.append(worker);
    }
    return kept;
}

} // namespace quorvane

/*
 * Builds the cache key for invoice look-ups in one normal form, so that the order, spacing and
 * repetition of the ids passed in make no difference.
 */
#include "domain/catalogue/LookupKeys.h"

#include <algorithm>

namespace quorvane {

namespace {
QList<QString> sortedDistinct(QList<QString> ids)
{
    std::sort(ids.begin(), ids.end());
    // std::unique removes only neighbouring repeats, so the sort has to come first: b, a, b
    // becomes a, b.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
} // namespace

TripInvoiceLinksKey TripInvoiceLinksKey::make(std::optional<QString> excludedInvoiceId,
    const QList<QString>& tripIds)
{
    QList<QString> ids;
    ids.reserve(tripIds.size());
    for (const QString& id : tripIds) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            ids.append(trimmed);
    }
    return {std::move(excludedInvoiceId), sortedDistinct(std::move(ids))};
}

} // namespace quorvane

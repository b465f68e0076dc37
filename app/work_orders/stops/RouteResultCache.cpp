/*
 * Stores routing results under the two row numbers they connect, such as "2_3" for row 2 to row 3.
 * The keys name positions and not stops, so entries do not follow a stop that moves.
 */
#include "work_orders/api/RouteDraftController.h"

#include <QString>
#include <QStringList>

#include <iterator>
#include <optional>
#include <utility>

namespace quorvane {

QString RouteResultCache::legCacheKey(int fromRow, int toRow)
{
    return QString::number(fromRow) + u'_' + QString::number(toRow);
}

std::optional<Json> RouteResultCache::lookup(int fromRow, int toRow) const
{
    const auto it = m_entries.constFind(legCacheKey(fromRow, toRow));
    if (it == m_entries.cend())
        return std::nullopt;
    return std::optional<Json>(std::in_place, *it);
}

// One end at or past the bound is enough: with bound 3, "1_2" stays and "2_3" goes. Keys of
// another shape are kept.
void RouteResultCache::dropStaleLegEntries(int bound)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const QStringList parts = it.key().split(u'_');
        bool stale = false;
        if (parts.size() == 2) {
            for (const QString& part : parts) {
                bool ok = false;
                const int index = part.toInt(&ok);
                stale = stale || (ok && index >= bound);
            }
        }
        it = stale ? m_entries.erase(it) : std::next(it);
    }
}

} // namespace quorvane

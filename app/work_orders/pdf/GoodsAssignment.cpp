/*
 * Collects the ids of the goods and looks for one of them, first among the extra ids and then
 * among the stops' lists, stopping at the first match.
 */
#include "work_orders/pdf/GoodsAssignment.h"

namespace quorvane {

bool goodsNeedNoQuestion(const QList<TripActivity>& stops, const std::optional<QList<Goods>>& goods,
    const QSet<QString>& alsoAssignedGoodsIds)
{
    if (!goods || goods->isEmpty())
        return true;
    QSet<QString> ids;
    for (const Goods& g : *goods)
        ids.insert(g.id);
    // An id without an existing goods line does not count: with goods "a", a stop listing only "b"
    // still leaves the question open.
    for (const QString& id : alsoAssignedGoodsIds) {
        if (ids.contains(id))
            return true;
    }
    for (const TripActivity& stop : stops) {
        for (const QString& id : stop.assignedGoodsIds.value_or(QList<QString>())) {
            if (ids.contains(id))
                return true;
        }
    }
    return false;
}

} // namespace quorvane

/*
 * Changes the goods list in editorGoodsProvider and the goods ids in the draft's stop rows. Each
 * change edits a copy and stores the whole list or row again, so a half-made change is never
 * stored. Lines are addressed by position in the list but by id in the rows, and a position or
 * stop index out of range changes nothing.
 */
#include "work_orders/goods/GoodsEditing.h"

#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/RouteDraftController.h"

namespace quorvane {

void addGoodsLine(ProviderContainer& container, const Goods& line)
{
    QList<Goods> goods = container.read(editorGoodsProvider);
    goods.append(line);
    container.set(editorGoodsProvider, goods);
}

void replaceGoodsLine(ProviderContainer& container, int position, const Goods& line)
{
    QList<Goods> goods = container.read(editorGoodsProvider);
    if (position < 0 || position >= goods.size())
        return;
    goods[position] = line;
    container.set(editorGoodsProvider, goods);
}

void removeGoodsLine(ProviderContainer& container, RouteDraftController& draft, int position)
{
    QList<Goods> goods = container.read(editorGoodsProvider);
    if (position < 0 || position >= goods.size())
        return;
    // The id is taken together with the line, since afterwards the position belongs to the next
    // line.
    const QString id = goods.takeAt(position).id;
    container.set(editorGoodsProvider, goods);
    // Another line may carry the same id; its assignments stay.
    for (const Goods& remaining : goods) {
        if (remaining.id == id)
            return;
    }
    // With ids a, a, b, removing position 0 leaves the rows alone, while removing position 2
    // clears b from them.
    draft.setRowsKeepingRoute(pruneDeletedGoods(draft.rows(), id));
}

void assignGoodsToStop(RouteDraftController& draft, int stopIndex, const QString& goodsId)
{
    if (stopIndex < 0 || stopIndex >= draft.rows().size())
        return;
    draft.setRow(stopIndex, withGoodsAssigned(draft.rows()[stopIndex], goodsId));
}

void unassignGoodsFromStop(RouteDraftController& draft, int stopIndex, const QString& goodsId)
{
    if (stopIndex < 0 || stopIndex >= draft.rows().size())
        return;
    draft.setRow(stopIndex, withGoodsUnassigned(draft.rows()[stopIndex], goodsId));
}

void pruneStopGoods(ProviderContainer& container, RouteDraftController& draft, int stopIndex)
{
    if (stopIndex < 0 || stopIndex >= draft.rows().size())
        return;
    ActivityFormRow row = draft.rows()[stopIndex];
    const QList<QString> existing = existingAssignedGoodsIds(row, container.read(editorGoodsProvider));
    // `existing` is a filtered copy of the row's ids, so equal sizes mean that none was dropped.
    if (existing.size() == row.assignedGoodsIds.value_or(QList<QString>()).size())
        return;
    row.assignedGoodsIds = existing;
    draft.setRow(stopIndex, row);
}

} // namespace quorvane

#pragma once

// Changes of the editor's goods list together with the stop rows that hold the lines' ids.

#include "core/runtime/ProviderContainer.h"
#include "work_orders/goods/GoodsLines.h"

namespace quorvane {

class RouteDraftController;

void addGoodsLine(ProviderContainer& container, const Goods& line);
// Nothing when the position is no longer in the list.
void replaceGoodsLine(ProviderContainer& container, int position, const Goods& line);
// Removes the line and its id from every stop row in one update of the draft, without a route
// recalculation, so that no save stores an id whose line is gone.
void removeGoodsLine(ProviderContainer& container, RouteDraftController& draft, int position);
void assignGoodsToStop(RouteDraftController& draft, int stopIndex, const QString& goodsId);
void unassignGoodsFromStop(RouteDraftController& draft, int stopIndex, const QString& goodsId);
// Stores the row again with only the ids whose line exists; nothing when all do.
void pruneStopGoods(ProviderContainer& container, RouteDraftController& draft, int stopIndex);

} // namespace quorvane

#pragma once

#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

// Whether the question about unassigned goods can be skipped: no goods at all, or at least one
// existing goods line is listed by a stop or among `alsoAssignedGoodsIds`.
bool goodsNeedNoQuestion(const QList<TripActivity>& stops, const std::optional<QList<Goods>>& goods,
    const QSet<QString>& alsoAssignedGoodsIds = {});

} // namespace quorvane

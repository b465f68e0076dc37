#pragma once

// The list's search applied to work orders held in memory (the export of the list as it shows):
// the search text, the invoice filter, the created-day range and completed-only, then the sort
// option. The table's own column filters and header sort are not applied here.

#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace quorvane {

// The time of the first (with `last`, the last) stop of `type` in stop order; none without one.
std::optional<Instant> stopDateForSort(const Trip& trip, TripActivityType type, bool last);

// The positions in `trips` of the work orders the search keeps, in the order of its sort option:
// the whole work, without touching the records.
std::vector<int> workOrderSearchOrder(const WorkOrderSearchFilters& filters, const QList<Trip>& trips,
                                      const std::optional<QSet<QString>>& invoicedIds = std::nullopt);

// The kept work orders, sorted. The invoice filter applies only when `invoicedIds` is given. A list
// handed over (moved) is taken apart without copying its work orders; a shared one is copied.
QList<Trip> applyWorkOrderSearchFilters(const WorkOrderSearchFilters& filters, QList<Trip> trips,
                                        const std::optional<QSet<QString>>& invoicedIds = std::nullopt);

} // namespace quorvane

#pragma once

// The closed repair jobs of a vehicle (completed or cancelled), newest first, a page at a time:
// the read and the rules of the history that pages through it.

#include "fleet/logic/FleetOperations.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

inline constexpr qsizetype kRepairHistoryPageSize = 30;

struct RepairHistoryCursor {
    QString id;
    Instant createdAt;
};

struct RepairHistoryPage {
    QList<FleetRepairJob> items;
    // The last job of a full page; none after a shorter one.
    std::optional<RepairHistoryCursor> next;
};

// Rows after the cursor in the order created_at, then id, both descending.
QCoro::Task<RepairHistoryPage> fetchRepairHistoryPage(BackendClient& client, QString truckId,
    std::optional<RepairHistoryCursor> cursor);

// "Completed · 12.05.2026 10:30 · €120.00 · Actual minus estimate: €-30.00", the parts that apply.
QString repairHistorySubtitle(const FleetRepairJob& job, Language language);

} // namespace quorvane

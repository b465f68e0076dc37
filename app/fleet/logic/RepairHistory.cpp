/*
 * Reads a truck's closed repair jobs page by page and words the subtitle of each. A page is found
 * by position in the sort order, not by an offset: the last job of a full page becomes the cursor,
 * and the next read asks for what sorts after it.
 */
#include "fleet/logic/RepairHistory.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/TextPair.h"
#include "fleet/logic/FleetAvailabilityViews.h"

namespace quorvane {

QCoro::Task<RepairHistoryPage> fetchRepairHistoryPage(BackendClient& client, QString truckId,
    std::optional<RepairHistoryCursor> cursor)
{
    RestQuery query = client.from(QStringLiteral("fleet_repair_jobs"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("truck_id"), truckId)
        .in(QStringLiteral("status"), {RestValue(QStringLiteral("completed")), RestValue(QStringLiteral("cancelled"))});
    // Jobs created at the same instant are told apart by id; with the time alone, those left over
    // from the previous page would be skipped.
    if (cursor) {
        const QString at = cursor->createdAt.toIsoUtc();
        query.anyOf({RestCondition::lt(QStringLiteral("created_at"), at),
            RestCondition::all({RestCondition::eq(QStringLiteral("created_at"), at), RestCondition::lt(QStringLiteral("id"), cursor->id)})});
    }
    query.order(QStringLiteral("created_at"), RestOrder::desc())
        .order(QStringLiteral("id"), RestOrder::desc())
        .limit(kRepairHistoryPageSize);
    const Json rows = co_await query.execute();
    RepairHistoryPage page;
    page.items = records::listFromJsonOrNone<FleetRepairJob>(rows);
    // A full page may still be the last one: with exactly 30 jobs the next read simply comes back
    // empty.
    if (page.items.size() == kRepairHistoryPageSize) {
        const FleetRepairJob& last = page.items.last();
        // The cursor needs the time to continue from.
        if (!last.createdAt)
            throw StateError(QStringLiteral("Repair history page ends without a creation time"));
        page.next = RepairHistoryCursor{last.id, *last.createdAt};
    }
    co_return page;
}

QString repairHistorySubtitle(const FleetRepairJob& job, Language language)
{
    QStringList parts{maintenanceStatusLabel(job.status, language)};
    const std::optional<Instant> when = job.completedAt ? job.completedAt : job.createdAt;
    parts.append(fleetTimeText(when));
    if (job.actualCost) {
        parts.append(u'€' + QString::number(*job.actualCost, 'f', 2));
        // The difference shows only beside an actual cost: 90 against an estimate of 120 reads
        // "€-30.00".
        if (job.estimatedCost)
            parts.append(TextPair{"Actual minus estimate", "Действителен минус прогнозен"}.pick(language) + u": €"_qs
                + QString::number(*job.actualCost - *job.estimatedCost, 'f', 2));
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace quorvane

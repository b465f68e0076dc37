/*
 * Reads truck costs and uninvoiced maintenance records for a set of trucks and a period, and
 * supplies the repository that sums the annual costs in effect on a day. Both fetch functions only
 * set a table and a filter; readTruckRows does the requests for them. Their filters are wider than
 * the period, so whoever calls them has to narrow the rows again, as annualCostsInEffect does with
 * fixedCostSegments.
 */
#include "fleet/api/FleetCosts.h"
#include "fleet/api/FleetDashboardReaders.h"
#include "fleet/costs/FleetCostReads.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "domain/fleet/FleetRows.h"

#include <functional>

namespace quorvane {

namespace {
constexpr qsizetype kIdChunk = 100;
constexpr qint64 kPageRows = 500;
} // namespace

namespace {

// The rows of `table` for the trucks that `narrow` admits, 100 ids a request, each in keyset pages
// by id until a page comes back empty.
template<typename T>
QCoro::Task<QList<T>> readTruckRows(BackendClient& client, QString table, QList<QString> truckIds, std::function<void(RestQuery&)> narrow,
    T (*read)(const Json&), QString stalled)
{
    QList<T> rows;
    // 250 trucks make three rounds of 100, 100 and 50 ids. Rows are therefore ordered by id within
    // a round, not over the whole list.
    for (qsizetype from = 0; from < truckIds.size(); from += kIdChunk) {
        QList<RestValue> chunk;
        for (const QString& id : truckIds.mid(from, kIdChunk))
            chunk.append(RestValue(id));
        // Starts empty for each round, because the next trucks' rows can have ids below the last
        // one read.
        std::optional<QString> after;
        for (;;) {
            RestQuery query = client.from(table);
            query.select(QStringLiteral("*")).in(QStringLiteral("truck_id"), chunk);
            narrow(query);
            if (after)
                query.gt(QStringLiteral("id"), *after);
            query.order(QStringLiteral("id")).limit(kPageRows);
            const Json page = co_await query.execute();
            // Only an empty page ends the round, not a short one, so nothing is missed if the
            // server returns fewer rows than the limit asks for. The price is one extra request
            // per round.
            if (!page.is_array() || page.empty())
                break;
            const QString last = QString::fromStdString(page.back().value("id", std::string()));
            // The same last id twice means the next request would be the same again, so the loop
            // would not end; `stalled` tells which read it was.
            if (after && last == *after)
                throw StateError(stalled);
            for (const Json& row : page)
                rows.append(read(row));
            after = last;
        }
    }
    co_return rows;
}

// The window's ends a day wider on either side: the rows are asked for by instant, the period's
// days are the calendar's, and the callers keep only what lies on the period's days.
RestValue windowStart(const FleetCostPeriod& window)
{
    return RestValue(window.start.addSecs(-24 * 3600).toIsoUtc());
}

RestValue windowEnd(const FleetCostPeriod& window)
{
    return RestValue(window.end.addSecs(24 * 3600).toIsoUtc());
}

TruckCost truckCostOfRow(const Json& row)
{
    return records::fromJson<TruckCost>(row);
}

} // namespace

QCoro::Task<QList<TruckCost>> fetchTruckCosts(BackendClient& client, QList<QString> truckIds, FleetCostPeriod window)
{
    // `window` is copied into the lambda because this function is no coroutine: it hands back the
    // task and returns, and its parameters are gone while pages are still being requested.
    // `client` is a reference and must outlive the task.
    const auto inEffect = [window](RestQuery& query) {
        // Overlap test: the cost began before the window's end, and it has no end or ended at or
        // after the window's start.
        query.lt(QStringLiteral("effective_from"), windowEnd(window))
            .anyOf({RestCondition::isNull(QStringLiteral("effective_to")),
                RestCondition::gte(QStringLiteral("effective_to"), windowStart(window))});
    };
    return readTruckRows(client, QStringLiteral("truck_costs"), std::move(truckIds), inEffect, truckCostOfRow,
        QStringLiteral("Fleet cost pagination did not advance"));
}

QCoro::Task<QList<MaintenanceRecord>> fetchUninvoicedMaintenanceRecords(BackendClient& client, QList<QString> truckIds,
    FleetCostPeriod window)
{
    const auto uninvoicedWithin = [window](RestQuery& query) {
        // Records that name a source invoice are left out; the service date runs from the start,
        // included, to the end, excluded.
        query.isNull(QStringLiteral("source_invoice_id"))
            .gte(QStringLiteral("service_date"), windowStart(window))
            .lt(QStringLiteral("service_date"), windowEnd(window));
    };
    return readTruckRows(client, QStringLiteral("maintenance_records"), std::move(truckIds), uninvoicedWithin, records::fromJson<MaintenanceRecord>,
        QStringLiteral("Fleet maintenance pagination did not advance"));
}

namespace {

// Costs of one truck add up: 1200 and 300 a year give 1500. A truck with no cost in effect has no
// key in the result, not a zero.
QCoro::Task<QHash<QString, double>> annualCostsInEffect(BackendClient& client, QList<QString> truckIds, QDate today)
{
    QHash<QString, double> sums;
    if (truckIds.isEmpty())
        co_return sums;
    const FleetCostPeriod day = fleetCostPeriodOfDays(today, today);
    QCoro::Task<QList<TruckCost>> reading = fetchTruckCosts(client, std::move(truckIds), day);
    const QList<TruckCost> costs = co_await std::move(reading);
    for (const TruckCost& cost : costs)
        if (!fixedCostSegments(cost, day).isEmpty())
            sums[cost.truckId] += cost.annualCost;
    co_return sums;
}

} // namespace

ProviderOverride truckCostStoreOverride()
{
    return truckCostRepositoryProvider.overrideWith([](Ref& ref) {
        // The repository's function keeps this pointer and uses it at each call, so the client has
        // to live as long as the repository does.
        BackendClient* client = &ref.watch(backendClientProvider);
        return TruckCostRepository{[client](QList<QString> truckIds, QDate today) {
            return annualCostsInEffect(*client, std::move(truckIds), today);
        }};
    });
}

} // namespace quorvane

#include "fleet/api/FleetCosts.h"
#include "fleet/api/FleetDashboardReaders.h"
#include "fleet/costs/FleetCostReads.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

namespace {
constexpr qsizetype kIdChunk = 100;
constexpr qint64 kPageRows = 500;
} // namespace

QCoro::Task<QList<TruckCost>> fetchTruckCosts(BackendClient& client, QList<QString> truckIds)
{
    QList<TruckCost> costs;
    for (qsizetype from = 0; from < truckIds.size(); from += kIdChunk) {
        QList<RestValue> chunk;
        for (const QString& id : truckIds.mid(from, kIdChunk))
            chunk.append(RestValue(id));
        std::optional<QString> after;
        for (;;) {
            RestQuery query = client.from(QStringLiteral("truck_costs"));
            query.select(QStringLiteral("*")).in(QStringLiteral("truck_id"), chunk);
            if (after)
                query.gt(QStringLiteral("id"), *after);
            query.order(QStringLiteral("id")).limit(kPageRows);
            const Json rows = co_await query.execute();
            if (!rows.is_array() || rows.empty())
                break;
            QList<TruckCost> page;
            for (const Json& row : rows)
                page.append(records::fromJson<TruckCost>(row));
            const QString last = page.constLast().id;
            if (after && last == *after)
                throw StateError(QStringLiteral("Fleet cost pagination did not advance"));
            costs.append(std::move(page));
            after = last;
        }
    }
    co_return costs;
}

namespace {

QCoro::Task<QHash<QString, double>> annualCostsInEffect(BackendClient& client, QList<QString> truckIds, QDate today)
{
    QHash<QString, double> sums;
    if (truckIds.isEmpty())
        co_return sums;
    QCoro::Task<QList<TruckCost>> reading = fetchTruckCosts(client, std::move(truckIds));
    const QList<TruckCost> costs = co_await std::move(reading);
    const FleetCostPeriod day = fleetCostPeriodOfDays(today, today);
    for (const TruckCost& cost : costs)
        if (!fixedCostSegments(cost, day).isEmpty())
            sums[cost.truckId] += cost.annualCost;
    co_return sums;
}

} // namespace

ProviderOverride truckCostStoreOverride()
{
    return truckCostRepositoryProvider.overrideWith([](Ref& ref) {
        BackendClient* client = &ref.watch(backendClientProvider);
        return TruckCostRepository{[client](QList<QString> truckIds, QDate today) {
            return annualCostsInEffect(*client, std::move(truckIds), today);
        }};
    });
}

} // namespace quorvane

/*
 * Answers a work order's GPS distance from a kept result when there is one, else asks the
 * account's source for that single id and keeps what it returns. The provider and
 * renewTripGpsActuals build the same cache key from the id, so a renewal reaches exactly the entry
 * the provider reads. A missing source, or an answer without the id, gives none and is not kept,
 * so the next run asks again.
 */
#include "work_orders/lists/TripGpsActuals.h"

#include "work_orders/repository/TripGpsActualsCache.h"

using namespace Qt::StringLiterals;

namespace quorvane {

const Provider<TripGpsActualsSource> tripGpsActualsSourceProvider{"tripGpsActualsSource", ProviderScope::account,
    [](Ref&) { return std::make_unique<TripGpsActualsSource>(); }};

QString tripGpsActualsKey(const QString& tripId) { return u"trip_gps_actuals:"_s + tripId; }

const FutureProviderFamily<std::optional<TripActualDistanceResult>, QString> tripGpsActualsProvider{"tripGpsActuals",
    ProviderScope::account, [](Ref ref, const QString& tripId) -> QCoro::Task<std::optional<TripActualDistanceResult>> {
        TripGpsActualsCache& cache = ref.read(tripGpsActualsCacheProvider);
        const QString key = tripGpsActualsKey(tripId);
        std::optional<TripActualDistanceResult> kept = cache.get<TripActualDistanceResult>(key);
        if (kept)
            co_return kept;
        const TripGpsActualsSource& source = ref.read(tripGpsActualsSourceProvider);
        if (!source.watch)
            co_return std::nullopt;
        // The cache is looked up again through this after the wait, so the reference taken above
        // is not relied on across it.
        ProviderContainer& account = ref.container();
        QList<QString> ids;
        ids.append(tripId);
        // One work order's figure as it is now: measured whatever its window's length, and not
        // from the results of the last minutes.
        QCoro::Task<QHash<QString, TripActualDistanceResult>> watching = source.watchWith
            ? source.watchWith(account, std::move(ids), TripActualsOptions{.lookBack = false, .useCache = false})
            : source.watch(account, std::move(ids));
        const QHash<QString, TripActualDistanceResult> results = co_await std::move(watching);
        const auto found = results.constFind(tripId);
        if (found == results.constEnd())
            co_return std::nullopt;
        account.read(tripGpsActualsCacheProvider).put(key, *found, kTripGpsActualsLifetime);
        co_return *found;
    }};

void renewTripGpsActuals(ProviderContainer& account, const QString& tripId)
{
    // The removal comes before the invalidation: the other way round, a rerun could find the old
    // result and return it at once.
    if (account.exists(tripGpsActualsCacheProvider))
        account.read(tripGpsActualsCacheProvider).remove(tripGpsActualsKey(tripId));
    account.invalidate(tripGpsActualsProvider(tripId));
}

} // namespace quorvane

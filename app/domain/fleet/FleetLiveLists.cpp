/*
 * Offers the vehicle and trailer lists as providers that keep themselves up to date. Starting one
 * returns a loading state and sets up a feed, which calls a TrucksRepository reader with a sink
 * and passes each resulting value back to the provider. The feed then follows realtime changes of
 * the table, and refreshing the provider makes it read again.
 */
#include "domain/fleet/FleetLiveLists.h"

#include "core/backend/BackendClient.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/LiveListFeed.h"

#include "domain/fleet/FleetDataProviders.h"
namespace quorvane {

namespace {

AsyncValue<QList<Truck>> startVehicleFeed(Ref& ref, const char* name,
    QCoro::Task<void> (TrucksRepository::*feeder)(LiveListSink<Truck>), const QString& filter)
{
    TrucksRepository& repository = ref.watch(trucksRepositoryProvider);
    // The callback runs long after this function has returned, so it keeps its own copy of the ref
    // instead of the caller's reference.
    Ref self = ref;
    auto feed = std::make_shared<LiveListFeed<Truck>>(
        QString::fromLatin1(name),
        LiveListFeed<Truck>::Feed([&repository, feeder](LiveListSink<Truck> sink) { return (repository.*feeder)(std::move(sink)); }),
        [self](AsyncValue<QList<Truck>> value) mutable {
            // A read may finish after the provider was rebuilt or dropped; its value must then not
            // replace the current one.
            if (self.isCurrent())
                self.setSelf(std::move(value));
        },
        ref.ticket());
    feed->reload();
    feed->follow(repository.client().realtime(), QStringLiteral("trucks"), filter);
    ref.onRefresh([feed] { feed->reload(); });
    ref.onDispose([feed]() mutable { feed.reset(); });
    return AsyncValue<QList<Truck>>::loading();
}

} // namespace

AsyncValue<QList<Truck>> startFleetVehiclesList(Ref& ref)
{
    // No filter, because this list holds trucks and trailers alike and shows trailer plates on the
    // trucks.
    return startVehicleFeed(ref, "fleetVehicles", &TrucksRepository::emitTrucks, {});
}

AsyncValue<QList<Truck>> startFleetTrailersList(Ref& ref)
{
    return startVehicleFeed(ref, "fleetTrailers", &TrucksRepository::emitTrailers,
        QStringLiteral("vehicle_type=eq.trailer"));
}

} // namespace quorvane

namespace quorvane {

const Provider<AsyncValue<QList<Truck>>> fleetTrucksStreamProvider{"fleetTrucksStream", ProviderScope::account,
    startFleetVehiclesList, Retention::keepFor(kFleetListKeepAlive)};

const Provider<AsyncValue<QList<Truck>>> fleetTrailersStreamProvider{"fleetTrailersStream",
    ProviderScope::account, startFleetTrailersList, Retention::keepFor(kFleetListKeepAlive)};

} // namespace quorvane

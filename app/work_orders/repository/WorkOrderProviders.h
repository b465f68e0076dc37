#pragma once

// The work orders in the account's container: the repository (its realtime feed open, the address
// book learning every saved work order), the refresh counter screens follow, the paged list, the
// dashboard snapshot feed and the forwarder default of new work orders.

#include "core/data/DataProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/editor/ForwarderDefault.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/repository/DashboardTripSnapshotFeed.h"
#include "work_orders/repository/TripsRepository.h"

namespace quorvane {

std::unique_ptr<TripsRepository> makeTripsRepository(Ref& ref);
inline const Provider<TripsRepository> tripsRepositoryProvider{"tripsRepository", ProviderScope::account, makeTripsRepository};

// Raised by TripsRefresh::invalidateAll; the lists reload when it moves.
inline const Provider<qint64> tripsRefreshProvider{"tripsRefresh", ProviderScope::account, [](Ref& ref) {
    ref.watch(tripsRepositoryProvider);
    return qint64(0);
}};

// Empties every cache of the work orders, then tells the lists (the refresh counter) and the
// screens that follow saved changes (the revision counter).
void invalidateAllTrips(ProviderContainer& container);

std::unique_ptr<TripListController> makeTripListController(Ref& ref);
inline const Provider<TripListController> tripListProvider{"tripList", ProviderScope::account, makeTripListController};

inline const Provider<DashboardTripSnapshotFeed> dashboardTripSnapshotProvider{"dashboardTripSnapshot",
    ProviderScope::account, [](Ref& ref) {
        auto feed = std::make_unique<DashboardTripSnapshotFeed>(ref.watch(tripsRepositoryProvider), ref.clock());
        feed->open();
        return feed;
    },
    Retention::disposeImmediately()};

inline const Provider<ForwarderDefaultNotifier> forwarderDefaultProvider{"forwarderDefault", [](Ref& ref) {
    auto notifier = std::make_unique<ForwarderDefaultNotifier>(ref.watch(localPreferenceStoreProvider));
    ForwarderDefaultNotifier* reading = notifier.get();
    startOwnedTask(reading, QStringLiteral("forwarderDefaultLoad"), [reading]() -> QCoro::Task<void> { co_await reading->reload(); });
    return notifier;
}};

} // namespace quorvane

#pragma once

// The work orders the address book's GPS loading statistics measure: the company's whole list
// from the work-order repository (shared with its other readers, read at most once a minute).
// The statistics sit below this library, so the application hands the list to them at start-up.

#include "partners/api/GpsLoadingVisitService.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

namespace quorvane {

inline ProviderOverride overrideLoadingVisitTrips()
{
    return loadingVisitTripsProvider.overrideWith([](Ref& ref) {
        TripsRepository& trips = ref.watch(tripsRepositoryProvider);
        return LoadingVisitTripSource([&trips]() -> QCoro::Task<QList<Trip>> {
            auto all = trips.fetchAllTrips();
            co_return co_await std::move(all);
        });
    });
}

} // namespace quorvane

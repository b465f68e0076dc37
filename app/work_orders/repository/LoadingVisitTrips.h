#pragma once

// The work orders the address book's GPS loading statistics measure, read from the work-order
// repository. The statistics sit below this library, so the application hands the source to them
// at start-up.

#include "partners/api/GpsLoadingVisitService.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

namespace quorvane {

// The statistics look back this far: a loading site's visits of the last year, never the
// company's whole history.
inline constexpr int kLoadingVisitLookBackDays = 366;

// The work orders whose first stop falls within the look-back before `now` (two days spared on
// each side for the zones of the stop times) and that have a loading stop at `address` planned by
// `now`, kept as each page is decoded.
inline QCoro::Task<QList<Trip>> readLoadingVisitWorkOrders(TripsRepository& trips, QString address, Instant now)
{
    const QDate today = now.toDateTime().toLocalTime().date();
    const Instant createdBefore = now.addMicros(std::int64_t(2) * 24 * 3600 * 1000000);
    const TripsRepository::TripPageFilter keep = [address, now](QList<Trip> page) {
        page.removeIf([&](const Trip& trip) { return !latestMatchingLoadingTime(trip, address, now); });
        return page;
    };
    QCoro::Task<QList<Trip>> reading = trips.fetchTripsFirstStopWithin(createdBefore, Instant::fromUtcMicros(0),
        today.addDays(-kLoadingVisitLookBackDays - 2), today.addDays(2), {}, keep);
    co_return co_await std::move(reading);
}

inline ProviderOverride overrideLoadingVisitTrips()
{
    return loadingVisitTripsProvider.overrideWith([](Ref& ref) {
        TripsRepository& trips = ref.watch(tripsRepositoryProvider);
        return LoadingVisitTripSource([&trips](QString address, Instant now) -> QCoro::Task<QList<Trip>> {
            return readLoadingVisitWorkOrders(trips, std::move(address), now);
        });
    });
}

} // namespace quorvane

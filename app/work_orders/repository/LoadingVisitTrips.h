#pragma once

// The work orders the address book's GPS loading statistics measure, read from the work-order
// repository. The statistics sit below this library, so the application hands the source to them
// at start-up.

#include "partners/api/GpsLoadingVisitService.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvane {

// The statistics look back this far: a loading site's visits of the last year, never the
// company's whole history.
inline constexpr int kLoadingVisitLookBackDays = 366;

// Of the work orders whose first stop falls within the look-back before `now` (two days spared on
// each side for the zones of the stop times), those the statistics measure: the newest ones by
// their latest loading stop at `address` planned by `now` (as many as the statistics take, equal
// times in id order). The year is read for each work order's time alone, as each page is decoded;
// only the newest are then read whole, so that no more than those are held.
inline QCoro::Task<QList<Trip>> readLoadingVisitWorkOrders(TripsRepository& trips, QString address, Instant now)
{
    const QDate today = sofiaCalendarDay(now);
    const Instant createdBefore = now.addMicros(std::int64_t(2) * 24 * 3600 * 1000000);
    const TripTimeMarker mark = [address, now](QList<Trip> page) {
        QList<TripTimeMark> marks;
        for (const Trip& trip : page) {
            if (const std::optional<Instant> planned = latestMatchingLoadingTime(trip, address, now))
                marks.append(TripTimeMark{trip.id, *planned});
        }
        return marks;
    };
    QCoro::Task<QList<TripTimeMark>> marking = trips.fetchTripMarksFirstStopWithin(createdBefore, Instant::fromUtcMicros(0),
        today.addDays(-kLoadingVisitLookBackDays - 2), today.addDays(2), mark);
    const QList<TripTimeMark> marks = co_await std::move(marking);
    // Each time's UTC instant worked out once, not in every comparison of the sort.
    std::vector<std::pair<std::int64_t, qsizetype>> byTime;
    byTime.reserve(size_t(marks.size()));
    for (qsizetype i = 0; i < marks.size(); ++i)
        byTime.emplace_back(marks[i].at.toUtc().microsSinceEpoch(), i);
    std::stable_sort(byTime.begin(), byTime.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QString> newest;
    for (size_t i = 0; i < std::min<size_t>(byTime.size(), GpsLoadingVisitService::kMostWorkOrders); ++i)
        newest.append(marks[byTime[i].second].id);
    if (newest.isEmpty())
        co_return QList<Trip>();
    QCoro::Task<QList<Trip>> reading = trips.fetchTripsByIds(std::move(newest));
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

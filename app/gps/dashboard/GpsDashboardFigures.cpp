#include "gps/dashboard/GpsDashboardFigures.h"

#include "domain/gps/GpsAccountRegistry.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"

#include <algorithm>

namespace quorvane {

const FutureProviderFamily<std::optional<double>, QString> weekDistanceKmProvider{"weekDistanceKm", ProviderScope::account,
    [](Ref ref, const QString& vehicleKey) -> QCoro::Task<std::optional<double>> {
        // Read again every 300 s while watched; the timer ends with the entry.
        ref.startTimer(kWeekDistanceRefresh, [ref]() mutable { ref.invalidateSelf(); });
        const std::optional<GpsVehicle> vehicle = findGpsVehicleByKey(ref.read(gpsLiveStateProvider).vehicles, vehicleKey);
        const QString accountId = vehicle ? vehicle->accountId.value_or(QString()) : QString();
        GpsAccountRegistry* registry = &ref.read(gpsAccountRegistryProvider);
        if (!vehicle || accountId.isEmpty() || !registry->hasClientForAccount(accountId))
            co_return std::nullopt;
        const Instant now = ref.clock().now();
        const Instant weekStart = resolveDateRange(DateRange::currentWeek, now).from;
        std::optional<QList<GpsHistoryPoint>> points;
        try {
            auto reading = registry->history(accountId, vehicle->id, weekStart, now);
            points = co_await std::move(reading);
        } catch (...) {
            // The figure is left out; a failed read is not reported.
            co_return std::nullopt;
        }
        co_return odometerDistanceKm(*points);
    }};

} // namespace quorvane

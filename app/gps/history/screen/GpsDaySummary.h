#pragma once

// Today's figures of one GPS vehicle (Sofia days): its points, whether it moved, driving minutes
// from the driver's work type, the odometer distance, the last point and when the current work
// period began; refreshed every 10 s from the provider, the first time over the day and the last
// 15 hours, then only since the last known point. The day data of the last 12 vehicles is kept
// in the signed-in account, so a vehicle selected again the same day shows its figures at once
// and nothing outlives the account.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GpsProviderClient;

// 00:00 of the Sofia day of `now`, in UTC.
Instant startOfSofiaDay(Instant now);
// No day start, or one of another Sofia day than `now`'s.
bool isOutsideCurrentDay(std::optional<Instant> dayStart, Instant now);
// 30 s before the last known point, not before the day start.
Instant incrementalFetchStart(Instant dayStart, Instant lastPointTime);
// Both lists as one in time order; a point of `b` replaces one of `a` at the same time and place
// (six decimals).
QList<GpsHistoryPoint> mergeHistoryPoints(const QList<GpsHistoryPoint>& a, const QList<GpsHistoryPoint>& b);
// A speed above 0.1 km/h, or two consecutive points 50 m or more apart.
bool hasMovement(const QList<GpsHistoryPoint>& points);
// Minutes while the driver's work type reads "WORKING", each gap counted up to 10 minutes.
std::optional<int> drivingMinutesFromPoints(const QList<GpsHistoryPoint>& points, Instant now);
// Last minus first positive odometer reading, when it did not go down.
std::optional<double> odometerDistanceKm(const QList<GpsHistoryPoint>& points);
// The first movement after the last pause of 9 hours or more.
std::optional<Instant> findWorkPeriodStart(const QList<GpsHistoryPoint>& points);

struct VehicleDaySummary {
    QString vehicleKey;
    QList<GpsHistoryPoint> points;
    bool hasMovement = false;
    bool isLoading = false;
    bool isRefreshing = false;
    bool providerAvailable = true;
    std::optional<QString> error;
    std::optional<Instant> dayStart;
    std::optional<Instant> updatedAt;
    std::optional<Instant> lastPointAt;
    std::optional<int> drivingMinutes;
    std::optional<double> odometerDistanceKm;
    std::optional<Instant> workPeriodStart;
};

struct GpsDayData {
    Instant dayStart;
    QList<GpsHistoryPoint> points;
    // The points of the last 15 hours, for the work period.
    QList<GpsHistoryPoint> track;
    bool trackLoaded = false;
    Instant computedAt;
};

// The day data of the last vehicles looked at, newest last.
class GpsDayCache {
public:
    static constexpr qsizetype kCapacity = 12;
    void put(const QString& vehicleKey, GpsDayData data);
    const GpsDayData* find(const QString& vehicleKey) const;
    qsizetype size() const { return m_entries.size(); }

private:
    QList<std::pair<QString, GpsDayData>> m_entries;
};
extern const Provider<GpsDayCache> gpsDayCacheProvider;

class VehicleDaySummaryNotifier {
public:
    static constexpr std::chrono::seconds kRefreshEvery{10};
    static constexpr std::int64_t kTrackSeconds = 15 * 3600;

    struct Sources {
        // The live vehicle of a key, or none.
        std::function<std::optional<GpsVehicle>(const QString&)> vehicle;
        // Its signed-in client (of its account, else of its provider), or none.
        std::function<GpsProviderClient*(const GpsVehicle&)> client;
    };
    // Starts with the cached day of the vehicle, refreshes at once and every 10 s.
    VehicleDaySummaryNotifier(QString vehicleKey, Sources sources, GpsDayCache& cache, Clock& clock);
    ~VehicleDaySummaryNotifier();
    VehicleDaySummaryNotifier(const VehicleDaySummaryNotifier&) = delete;
    VehicleDaySummaryNotifier& operator=(const VehicleDaySummaryNotifier&) = delete;

    const VehicleDaySummary& summary() const { return m_summary; }
    // A refresh while one runs waits for it, unless forced (back in the foreground): the newer
    // request's answer then wins.
    void refresh(bool force = false);

    std::function<void()> onChanged;

private:
    QCoro::Task<void> load(GpsProviderClient* client, QString vehicleId, Instant from, Instant dayStart, int request,
        AsyncGuard::Ticket ticket);
    void publish(VehicleDaySummary summary);
    void schedule();

    Sources m_sources;
    GpsDayCache& m_cache;
    Clock& m_clock;
    VehicleDaySummary m_summary;
    QList<GpsHistoryPoint> m_track;
    bool m_trackLoaded = false;
    bool m_running = false;
    int m_request = 0;
    TimerHandle m_timer;
    AsyncGuard m_guard;
};

} // namespace quorvane

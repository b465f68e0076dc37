#pragma once

// How long loading at a place typically takes, measured from the GPS tracks of the company's
// work orders: the time a truck spent inside a circle around a matching loading stop, averaged
// over the visits of up to 8 hours.

#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvane {

struct LoadingVisitSettings {
    static constexpr std::chrono::seconds cacheLifetime{900};
    static constexpr double maximumJumpMeters = 30000;
    static constexpr std::chrono::hours windowBefore{12};
    static constexpr std::chrono::hours windowAfter{24};
    static constexpr std::chrono::hours windowAfterNextStop{6};
    static constexpr std::chrono::seconds longestGap{900};
    static constexpr std::chrono::hours longestVisit{8};
    static constexpr double defaultRadiusMeters = 2000;
};

struct TripWithTrack {
    Trip trip;
    QList<GpsHistoryPoint> points; // by time
};

struct LoadingVisitStatistics {
    std::optional<std::int64_t> averageMicros;
    QList<std::int64_t> visitMicros; // the visits of 8 hours or less, in the order found
    int excludedOverLimit = 0;
};

// Every loading stop whose address loosely matches `address`, measured on its work order's track.
LoadingVisitStatistics computeLoadingVisitStatistics(const QString& address, const QList<TripWithTrack>& trips);

// The driver's cache key: normalized address, "|", lat and lng with 5 decimals (empty when missing).
QString loadingVisitCacheKey(std::optional<double> lat, std::optional<double> lng, const QString& normalizedAddress);
// One point per time stamp (a fetched point wins over a stored one), by time.
QList<GpsHistoryPoint> mergeTrackPoints(const QList<GpsHistoryPoint>& stored, const QList<GpsHistoryPoint>& fetched);

// "1h 25m" / "1 ч 25 мин", "45m", "2h": the typical loading time as the badge shows it.
QString loadingDurationText(std::int64_t micros, bool english);

} // namespace quorvane

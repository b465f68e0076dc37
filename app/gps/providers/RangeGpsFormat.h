#pragma once

// What the RangeGPS JSON interface answers and how its history is cut: device names, the strictly
// typed extended positions and the vehicles made of them, the driver directory, the driver's
// tachograph answer, the history positions, the fuel summary and the one-day windows.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/gps/GpsProviderClient.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace quorvane {

// A field of a position answer came with another type than the provider documents.
class RangeGpsTypeError : public DomainException {
public:
    explicit RangeGpsTypeError(const QString& key);
};

// One entry of the driver directory.
struct RangeGpsDriver {
    std::optional<QString> id;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> tachoId;
    std::optional<QString> deviceId;
    // First and last name joined by one blank; none when empty.
    std::optional<QString> fullName() const;
};

// A driver's tachograph answer: the day's activity totals and the remaining times.
struct RangeGpsDriverTacho {
    QList<GpsActivityDuration> activityDurations;
    std::optional<GpsDriverRemainingTimes> remainingTimes;
};

QHash<QString, QString> readRangeGpsDeviceNames(const Json& answer);
// Throws RangeGpsTypeError on a typed field of another type.
RangeGpsExtendedPosition readRangeGpsExtendedPosition(const Json& element);
GpsVehicle rangeGpsPositionToVehicle(const RangeGpsExtendedPosition& position, const QHash<QString, QString>& deviceNames,
    const QString& accountId, const QString& accountLabel);
RangeGpsDriver readRangeGpsDriver(const Json& entry);
// The entries of a drivers answer ("drivers", "driverList" or "driversList") that have an id.
QList<RangeGpsDriver> readRangeGpsDrivers(const Json& answer);
RangeGpsDriverTacho readRangeGpsDriverTacho(const Json& answer);
// The four totals at "0:00", no remaining times.
RangeGpsDriverTacho zeroRangeGpsDriverTacho();
// The vehicle with its first driver state carrying the tacho (and the name when one is given).
GpsVehicle mergeRangeGpsDriverTacho(const GpsVehicle& vehicle, const RangeGpsDriverTacho& tacho,
    const std::optional<QString>& driverName);

// The points of a "historyextended" answer by time; positions are dated in UTC.
QList<GpsHistoryPoint> parseRangeGpsHistory(const Json& answer);
// Total fuel against odometer over the points: 5 to 80 L/100 km, else none.
std::optional<GpsFuelSummary> rangeGpsFuelSummary(QList<GpsHistoryPoint> points);

// A "retry-after" value in whole non-negative seconds, else none.
std::optional<std::chrono::seconds> rangeGpsRetryAfter(QByteArrayView value);

// The checked range of a history request (both ends in whole seconds); throws the range errors.
std::pair<Instant, Instant> normalizeRangeGpsHistoryRange(const Instant& from, const Instant& to, const Instant& now);
// Windows of at most 86,400 s: [s, min(s + 86399, end)], each to the end of its last second.
QList<GpsHistoryInterval> splitRangeGpsHistoryRange(const Instant& from, const Instant& to);

} // namespace quorvane

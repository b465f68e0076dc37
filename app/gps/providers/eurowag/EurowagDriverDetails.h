#pragma once

// What the selected Eurowag vehicle adds to its first driver state: the work-time allowances,
// today's activity durations and the driver's behaviour score, read from the gateway's answers
// and joined to the driver by the normalised tachograph card number, then merged into the vehicle.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct EurowagWorkTimeResult {
    GpsTelemetryFeatureStatus status = GpsTelemetryFeatureStatus::notRequested;
    Instant fetchedAt;
    // In the driver-availability structure.
    std::optional<Json> availability;
};

struct EurowagScoreResult {
    GpsTelemetryFeatureStatus status = GpsTelemetryFeatureStatus::notRequested;
    Instant fetchedAt;
    std::optional<GpsDriverScore> score;
};

// "h:mm[:ss]" (1 to 3 hour digits, an optional minus) or ISO "PT#H#M#S" (any case); else none.
std::optional<qint64> parseDurationSeconds(const QString& text);

// Upper case, letters and digits only, at least 12 with a digit, not an account id nor
// "EUROWAG", "TACHOGRAPH", "TACHO"; else none.
std::optional<QString> normalizeTachoCardNumber(const std::optional<QString>& text);
// The state's card number normalised, else its driver name normalised.
std::optional<QString> driverStateCardNumber(const GpsDriverTachoState* state);
QString normalizeMatchKey(const QString& text);
// "yyyy-MM" of the instant in Europe/Amsterdam.
QString eurowagMonthKey(const Instant& instant);

// The vehicle detail's work times of the driver (by card, else the active one, else the first)
// as an availability map; the running trip counted against the day and fortnight.
std::optional<Json> remainingFromVehicleDetail(const Json& detail, const std::optional<QString>& card);
std::optional<QList<GpsActivityDuration>> daySummaryFromVehicleDetail(const Json& detail, const std::optional<QString>& card);
// `todayKey`: "yyyy-MM-dd" of today in Europe/Amsterdam.
std::optional<QList<GpsActivityDuration>> readEurowagDailyChart(const Json& answer, const QString& todayKey);
std::optional<QList<GpsActivityDuration>> readEurowagDriverDetailsDay(const Json& answer, const QString& todayKey);
std::optional<QList<GpsActivityDuration>> daySummaryFromDurations(const Json& map, bool includeZeroes);
// Driver id -> availability of a "worktime-driver-availability" answer (a later row wins).
QHash<QString, Json> readEurowagAvailabilityEntries(const Json& answer);
std::optional<GpsDriverScore> readEurowagDriverScore(const Json& answer, const QString& month, const std::optional<QString>& card);
std::optional<GpsDriverScore> findScoreInVehicleDetail(const Json& detail);

// The old entries with each new one taking a key's place when the old is missing, zero, or
// shorter; the four activity keys in order, others dropped.
QList<GpsActivityDuration> mergeActivityDurations(const QList<GpsActivityDuration>& old, const QList<GpsActivityDuration>& next);
// The vehicle's first driver state with the three results folded in (staleness judged at `now`).
GpsVehicle mergeSelectedDriverDetails(const GpsVehicle& vehicle, const EurowagScoreResult& scores,
    const EurowagWorkTimeResult& workTime, const std::optional<QList<GpsActivityDuration>>& summary, const Instant& now);

} // namespace quorvane

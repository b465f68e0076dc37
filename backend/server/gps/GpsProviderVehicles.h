#pragma once

#include "gps/EurowagRelay.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

#include <nlohmann/json.hpp>

#include <chrono>

namespace quorvane::backend {

// Where RangeGPS and AdvanceGPS answer (empty: not configured) and how long an answer may take.
struct GpsProviderHosts
{
    QUrl rangeGps;
    QUrl advanceGps;
    std::chrono::milliseconds timeout{30000};
};

// The host's address with `path` after its own path (a fake's prefix, say).
QUrl providerUrl(const QUrl &host, const QString &path);

// A driver the provider reports in a vehicle, with the tachograph counters it reports for them:
// the activity word as sent ("DRIVE", say) and the minutes driven today, this week and since the
// last break, each only when reported as minutes or as "h:mm"; counters kept as the provider wrote
// them, by its own code ("TACHO.RTNB.DR1", say), where their text is not read as minutes.
struct GpsProviderDriverState
{
    QString id;
    QString cardNumber;
    QString name;
    QString workType;
    std::optional<int> dailyDrivingMinutes;
    std::optional<int> weeklyDrivingMinutes;
    std::optional<int> drivingSinceBreakMinutes;
    QList<std::pair<QString, QString>> providerCounters;
};

// A vehicle the login sees; where the list itself reports the drivers in it (Eurowag, AdvanceGPS),
// also those and when the vehicle last reported (milliseconds since the epoch, UTC; 0: unknown);
// where it reports the place (AdvanceGPS), also that.
struct GpsProviderVehicle
{
    QString id;
    QString name;
    QList<GpsProviderDriverState> drivers;
    qint64 reportedAtMs = 0;
    std::optional<std::pair<double, double>> position;
};

// The vehicles a stored login sees, asked at its provider with its opened secrets, or the failure
// as the function answers it: a refused login 502 GPS_AUTH_FAILED, 429 RATE_LIMITED with the
// seconds to wait, no answer in time 504 GPS_TIMEOUT. No failure text carries the login.
struct GpsProviderVehiclesOutcome
{
    QList<GpsProviderVehicle> vehicles;
    std::optional<EurowagRelayError> error;
};
GpsProviderVehiclesOutcome listGpsProviderVehicles(const GpsProviderLogin &login, const GpsProviderHosts &hosts,
                                                   EurowagRelay &eurowag);

// A vehicle's last reported position: where, and when (milliseconds since the epoch, UTC), and
// the drivers reported in it.
struct GpsProviderPosition
{
    QString vehicleId;
    double lat = 0;
    double lng = 0;
    qint64 atMs = 0;
    QList<GpsProviderDriverState> drivers;
};

// The last positions of every vehicle a stored login sees, in one request, or the failure as
// listGpsProviderVehicles gives it. RangeGPS and AdvanceGPS (from its vehicle list); Eurowag
// answers 501 GPS_POSITIONS_UNSUPPORTED. A position without a readable place or time is left out.
struct GpsProviderPositionsOutcome
{
    QList<GpsProviderPosition> positions;
    std::optional<EurowagRelayError> error;
};
GpsProviderPositionsOutcome listGpsProviderPositions(const GpsProviderLogin &login, const GpsProviderHosts &hosts);

// What RangeGPS totals for a driver's current day (minutes driven, worked, on a break, resting;
// each only when reported), asked with the stored login, or the failure as
// listGpsProviderVehicles gives it (a deadline of 20 s).
struct GpsProviderDriverTotals
{
    std::optional<int> drivingMinutes;
    std::optional<int> workMinutes;
    std::optional<int> breakMinutes;
    std::optional<int> restMinutes;
    std::optional<EurowagRelayError> error;
};
GpsProviderDriverTotals fetchRangeGpsDriverTotals(const GpsProviderLogin &login, const GpsProviderHosts &hosts,
                                                  const QString &driverId);

} // namespace quorvane::backend

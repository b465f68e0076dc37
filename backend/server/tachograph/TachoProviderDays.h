#pragma once

#include "gps/EurowagRelay.h"
#include "gps/GpsProviderVehicles.h"

#include <QDate>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvane::backend {

class CallerTransaction;

// One day of a driver as a provider totals it: minutes of each activity (no intervals).
struct TachoProviderDay
{
    QDate day;
    int drivingMinutes = 0;
    int restMinutes = 0;
    int workMinutes = 0;
    int availabilityMinutes = 0;
};

// How far back a sync asks a provider for a driver's days.
constexpr int kTachoProviderDaysBack = 14;

// The days of a Eurowag daily-chart answer ({data: {days: [{day, activitiesSummary: {durations}}]}}):
// each day with a readable date and at least one known activity total ("h:mm" or minutes), each
// total within one day; a later entry of the same day replaces an earlier one.
QList<TachoProviderDay> readEurowagChartDays(const nlohmann::json &answer);

// A driver's days at Eurowag from `kTachoProviderDaysBack` days before `nowMs` up to it, or the
// failure; `notEntitled` when the login may not read them (403).
struct TachoProviderDaysOutcome
{
    QList<TachoProviderDay> days;
    std::optional<EurowagRelayError> error;
    bool notEntitled = false;
};
TachoProviderDaysOutcome fetchEurowagDriverDays(EurowagRelay &eurowag, const GpsProviderLogin &login,
                                                const QString &driverId, qint64 nowMs);

// A driver's current day at RangeGPS, on the UTC calendar day of `nowMs`: driving, work, and its
// breaks and rest as rest; no day when RangeGPS reports no total.
TachoProviderDaysOutcome fetchRangeGpsDriverToday(const GpsProviderLogin &login, const GpsProviderHosts &hosts,
                                                  const QString &driverId, qint64 nowMs);

// The days as the subject's day records of `provider`, held by the subject's import of that
// provider (made on its first days, named after the driver as the provider reports it): each
// replaces the provider's earlier record of that subject and day. Totals without intervals are
// never a complete day (coverage "partial"), so no view takes them for a covered day. Answers the
// records written.
int storeTachoProviderDays(CallerTransaction &tx, const QString &companyId, const QString &subjectId,
                           const QString &provider, const QString &driverName, const QList<TachoProviderDay> &days,
                           qint64 updatedMs);

} // namespace quorvane::backend

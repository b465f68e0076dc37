#pragma once

// What the AdvanceGPS CGI answers and how its requests are written: the quote-aware CSV line
// reader, the sign-in answer test, vehicle and history rows, the provider's Central European wall
// clock, the five-day history windows and the daily statistics.

#include "core/runtime/Instant.h"
#include "domain/gps/GpsProviderClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The columns the vehicle list asks for, in order.
const QStringList& advanceGpsVehicleColumns();
// "happens,lat,lon,speed,direction,engine,ign,r_acc,fuel,fuel2,fuel3,cb_tank_liters,cb_kmmeter,..."
const QString& advanceGpsDefaultHistoryFields();

// Splits at commas outside double quotes, drops the quotes and trims each field; at least one field.
QStringList parseCsvLine(QStringView line);

// A 200 answer of a sign-in that the provider accepted: a CSV whose header names REG NUMBER, LAT and
// LON, and no HTML page or error text.
bool isLoginAnswer(const QString& text);

GpsVehicle toGpsVehicle(const AdvanceGpsExtendedVehicle& row, const QString& accountId, const QString& accountLabel);
// The rows of a vehicle-list answer; fewer than two lines give none, blank lines are skipped. A cell
// that is not a number leaves its figure at none (at 0 for the place, the speed and the direction).
QList<AdvanceGpsExtendedVehicle> readAdvanceGpsVehicles(const QString& text);

// The provider's wall clock: UTC+1, UTC+2 from 01:00 UTC on the last Sunday of March until 01:00 UTC
// on the last Sunday of October. A wall-clock time is held as microseconds of its fields read as
// UTC.
std::int64_t providerWallTime(const Instant& instant);
// Back to an instant: UTC+2 only when it alone gives the same wall time again, else UTC+1.
Instant providerWallTimeToUtc(std::int64_t wallMicros);
// "2024-03-05 07:00:00" and "2024-03-05".
QString formatProviderDateTime(std::int64_t wallMicros);
QString formatProviderDate(std::int64_t wallMicros);
// "YYYY-MM-DD[ T]HH:MM[:SS[.ffffff]]" as wall-clock microseconds; none otherwise.
std::optional<std::int64_t> parseProviderWallTime(QStringView text);

// The requested history columns: the defaults when none is asked or all asked are defaults, else
// the asked ones without repeats.
QString normalizeHistoryFields(const std::optional<QString>& requested);
// Windows from each start to the end of the fourth provider day after it (or `to`); throws
// "AdvanceGPS history range produced too many chunks" past 101.
QList<GpsHistoryInterval> splitAdvanceGpsHistoryRange(const Instant& from, const Instant& to);

// The points of a history answer, with or without a header row; one line naming an error throws
// "API Error: <line>".
QList<GpsHistoryPoint> readAdvanceGpsHistory(const QString& text, const QString& requestedFields, const Instant& now);

// The distance-weighted litres per 100 km of a daily-statistics answer, or none.
std::optional<double> advanceGpsStatisticsConsumption(const QByteArray& json);
// Fuel drops against odometer between consecutive samples (1 to 100 L/100 km, under 1,000 km).
std::optional<GpsFuelSummary> advanceGpsFuelSummary(QList<GpsHistoryPoint> points);

} // namespace quorvane

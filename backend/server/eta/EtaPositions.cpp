/*
 * Finds one vehicle's last position at its GPS provider and brings it to a common VehiclePosition.
 * RangeGPS is asked and parsed here, which also yields whether the vehicle stands still; other
 * providers go through the shared positions listing. Both paths turn driver counters from minutes
 * into seconds for the rest plan. A failed request, an unreadable answer or an unlisted vehicle
 * gives no position instead of an exception from the parsing.
 */
#include "eta/EtaPositions.h"

#include "eta/EtaHttp.h"
#include "gps/format/RangeGpsAnswers.h"

#include <QDateTime>
#include <QUrl>

#include <cmath>

namespace quorvane::backend::eta {

namespace {

using Json = nlohmann::json;

// The first driver with either counter the format library takes gives the position's counters;
// a driver the library reads with a mistyped field still counts, since its name or card is no
// part of an arrival.
std::optional<DrivingCounters> rangeGpsDriverCounters(const Json &position)
{
    for (const RangeGpsPositionDriverFields &driver :
         readRangeGpsPositionDrivers(position, RangeGpsDriverReading::documentedNames).drivers) {
        const std::optional<int> sinceBreak = rangeGpsCounterMinutes(driver, QLatin1String("drive_from_break"));
        const std::optional<int> daily = rangeGpsCounterMinutes(driver, QLatin1String("daily_drive"));
        // One counter is enough, the other then reading as zero: 120 minutes since the break with
        // no daily value gives 7200 s and 0 s.
        if (sinceBreak || daily)
            return DrivingCounters{qint64(sinceBreak.value_or(0)) * 60, qint64(daily.value_or(0)) * 60};
    }
    return std::nullopt;
}

// RangeGPS writes a position's time as its UTC parts.
std::optional<qint64> rangeGpsInstantMs(const Json &position)
{
    const auto dateTime = position.find("dateTime");
    if (dateTime == position.end() || !dateTime->is_object())
        return std::nullopt;
    // A part missing or of another type reads as -1, which no date or time takes but the year.
    const RangeGpsClockParts parts = readRangeGpsClockParts(*dateTime);
    // The -1 makes QDate or QTime invalid, and isValid below then turns the whole instant into
    // none.
    const auto part = [](const std::optional<qint64> &value) { return value ? int(*value) : -1; };
    const QDateTime at(QDate(part(parts.year), part(parts.month), part(parts.day)),
                       QTime(part(parts.hour), part(parts.minute), part(parts.seconds)), Qt::UTC);
    return at.isValid() ? std::optional(at.toMSecsSinceEpoch()) : std::nullopt;
}

// Standing: the ignition off (or not reported with the engine at 0 rpm) and no speed.
bool rangeGpsStationary(const Json &position)
{
    const QString ignition = textOf(position, "ignitionState").toUpper();
    const auto engine = position.contains("enginespeed") ? number(position["enginespeed"]) : std::nullopt;
    // The engine speed is consulted only when the ignition state is empty; a reported state other
    // than OFF counts as running even at 0 rpm.
    const bool off = ignition == QLatin1String("OFF") || (ignition.isEmpty() && engine && *engine == 0);
    const auto speed = position.contains("speed") ? number(position["speed"]) : std::nullopt;
    // A missing speed is not taken as zero, so such a vehicle is not called stationary.
    return off && speed && *speed == 0;
}

} // namespace

std::optional<VehiclePosition> rangeGpsPosition(const GpsProviderLogin &login, const QString &vehicleId,
                                                const GpsProviderHosts &hosts)
{
    if (hosts.rangeGps.isEmpty() || !login.password)
        return std::nullopt;
    // The username is percent-encoded before it joins the path, so a slash in it is written as %2F
    // and does not start a new segment.
    QUrl url = providerUrl(hosts.rangeGps, QStringLiteral("/atlas/") + QString::fromLatin1(QUrl::toPercentEncoding(login.username))
                                            + QStringLiteral("/positionsextended"));
    // StrictMode takes the query as already encoded. An ampersand in the password stands as %26
    // and does not begin another parameter.
    url.setQuery(QStringLiteral("password=") + QString::fromLatin1(QUrl::toPercentEncoding(*login.password)), QUrl::StrictMode);
    const RelayHttpResult result = httpGet(url, {}, hosts.timeout);
    if (result.status < 200 || result.status > 299)
        return std::nullopt;
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object test below.
    const Json answer = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    if (!answer.is_object() || !answer.contains("positionList") || !answer["positionList"].is_array())
        return std::nullopt;
    for (const Json &position : answer["positionList"]) {
        const RangeGpsPositionPlace place = readRangeGpsPositionPlace(position, RangeGpsDeviceText::trimmedTextOrInteger);
        // Entries of the vehicle without a sent coordinate are passed over, so a later entry for
        // it can still match.
        if (place.deviceId != vehicleId || !place.coordinateSent)
            continue;
        const std::optional<double> &lat = place.latitude;
        const std::optional<double> &lng = place.longitude;
        // A coordinate that was sent but cannot be read or lies out of range ends the search;
        // later entries are not tried.
        if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180)
            return std::nullopt;
        return VehiclePosition{{*lat, *lng}, rangeGpsDriverCounters(position), rangeGpsInstantMs(position),
                               rangeGpsStationary(position)};
    }
    return std::nullopt;
}

std::optional<VehiclePosition> providerPosition(const GpsProviderLogin &login, const QString &vehicleId,
                                                const GpsProviderHosts &hosts)
{
    const GpsProviderPositionsOutcome outcome = listGpsProviderPositions(login, hosts);
    if (outcome.error)
        return std::nullopt;
    for (const GpsProviderPosition &position : outcome.positions) {
        if (position.vehicleId != vehicleId)
            continue;
        // A time of zero or less means the provider gave none. This path does not learn whether
        // the vehicle stands, so stationary stays false.
        VehiclePosition found{{position.lat, position.lng}, std::nullopt,
                              position.atMs > 0 ? std::optional(position.atMs) : std::nullopt, false};
        // The first driver with either counter decides, as on the RangeGPS path; counters of two
        // drivers are never mixed.
        for (const GpsProviderDriverState &driver : position.drivers) {
            if (driver.drivingSinceBreakMinutes || driver.dailyDrivingMinutes) {
                found.counters = DrivingCounters{qint64(driver.drivingSinceBreakMinutes.value_or(0)) * 60,
                                                 qint64(driver.dailyDrivingMinutes.value_or(0)) * 60};
                break;
            }
        }
        return found;
    }
    return std::nullopt;
}

} // namespace quorvane::backend::eta

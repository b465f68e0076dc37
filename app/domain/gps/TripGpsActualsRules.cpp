/*
 * Works out when a trip's GPS measuring window starts and ends, whether a track reached a stop,
 * whether a stored distance may stand and whether a stored snapshot still fits the trip. Times are
 * compared through actualsInstant, since local values are wall times in Sofia. The window
 * functions try GPS arrivals first and fall back to the planned days. tripGpsInputFingerprint and
 * the snapshot's matching share one text format and have to change together. The functions keep no
 * state between calls.
 */
#include "domain/gps/TripGpsActualsRules.h"

#include "core/models/RecordJson.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
// The largest gap, 30 minutes, at which effectiveArrivalTime takes a stop's completion instead of
// its GPS arrival.
constexpr std::int64_t kArrivalCompletionSlackSecs = 1800;
// Compared with the Sofia day of a trip's earliest stop. From this day on the last timed stop
// itself needs an arrival, and distances whose source begins with gps_odometer are not reused.
const QDate kActualsCutoverDay(2026, 11, 1);

bool isTimedType(TripActivityType type)
{
    return type == TripActivityType::loading || type == TripActivityType::midpoint || type == TripActivityType::unloading;
}

// The arrival rules below accept these two sources as GPS evidence; a confirmation from another
// source counts as no arrival.
bool isGpsSource(const TripActivity& stop)
{
    return stop.arrivalConfirmationSource == TripArrivalConfirmationSource::history
        || stop.arrivalConfirmationSource == TripArrivalConfirmationSource::geofence;
}

// A trip without settings gets the main switch off and the types on, so its fingerprint equals
// that of a trip that stores exactly these values.
TripArrivalGeofenceSettings settingsOf(const Trip& trip)
{
    if (trip.arrivalGeofenceSettings)
        return *trip.arrivalGeofenceSettings;
    return TripArrivalGeofenceSettings{.enabled = false, .loading = true, .midpoint = true, .unloading = true,
        .radiusMeters = 2000.0};
}

bool typeSwitchedOn(const TripArrivalGeofenceSettings& settings, TripActivityType type)
{
    switch (type) {
    case TripActivityType::loading:
        return settings.loading;
    case TripActivityType::midpoint:
        return settings.midpoint;
    case TripActivityType::unloading:
        return settings.unloading;
    case TripActivityType::custom:
        return false;
    }
    return false;
}

std::int64_t micros(const Instant& value)
{
    return actualsInstant(value).microsSinceEpoch();
}

bool earlier(const Instant& a, const Instant& b)
{
    return micros(a) < micros(b);
}

// Replaces on strictly earlier times, so the first of several equal ones is kept.
void keepEarliest(std::optional<Instant>& kept, const Instant& candidate)
{
    if (!kept || earlier(candidate, *kept))
        kept = candidate;
}

void keepLatest(std::optional<Instant>& kept, const Instant& candidate)
{
    if (!kept || earlier(*kept, candidate))
        kept = candidate;
}

// The start is included and the end is not: with stops on days 3 and 5 the window runs from the
// midnight that opens day 3 to the one that opens day 6. A trip without timed stops has no window
// and lets every time through.
bool inPlannedWindow(const Trip& trip, const Instant& value)
{
    const std::optional<Instant> start = plannedWindowStart(trip);
    const std::optional<Instant> end = plannedWindowEnd(trip);
    if (!start || !end)
        return true;
    return !earlier(value, *start) && earlier(value, *end);
}

// A decimal number as the fingerprint writes it: whole values with ".0", others shortest.
QString decimalText(double value)
{
    // The bound of 1e15 keeps the cast to qint64 in range. 2000 is written as 2000.0 and 0.5 as
    // 0.5; the text is hashed, so another format would stop stored fingerprints from matching.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value)) + u".0"_s;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// UTC with "Z", milliseconds, microseconds appended when they are not zero (formatted by hand:
// fingerprints of long lists write thousands of these).
QString utcText(const Instant& value)
{
    const std::int64_t all = actualsInstant(value).microsSinceEpoch();
    std::int64_t seconds = all / kMicrosPerSecond;
    std::int64_t fraction = all % kMicrosPerSecond;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder. Borrowing a
    // second repairs it: -1 microsecond becomes second -1 with fraction 999999.
    if (fraction < 0) {
        fraction += kMicrosPerSecond;
        --seconds;
    }
    std::int64_t days = seconds / 86400;
    std::int64_t daySecs = seconds % 86400;
    // The same borrow for days: second -1 becomes day -1 at 86399, which is 23:59:59.
    if (daySecs < 0) {
        daySecs += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    const std::int64_t z = days + 719468;
    // Years are counted from 1 March here, which puts the leap day last, and an era is 400 years
    // or 146097 days. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1,
    // month 1 and year 369 + 1600 + 1 = 1970.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[40];
    int length = std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.", static_cast<long long>(year),
        static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(daySecs / 3600),
        static_cast<long long>(daySecs / 60 % 60), static_cast<long long>(daySecs % 60));
    // A fraction of 250000 is written as .250Z, one of 250001 as .250001Z.
    if (fraction % 1000 == 0)
        length += std::snprintf(buffer + length, sizeof buffer - size_t(length), "%03lldZ", static_cast<long long>(fraction / 1000));
    else
        length += std::snprintf(buffer + length, sizeof buffer - size_t(length), "%06lldZ", static_cast<long long>(fraction));
    return QString::fromLatin1(buffer, length);
}

QString statusWord(const Trip& trip)
{
    // Goes through the enum and back, so the fingerprint holds the enum's stored word and not
    // trip.status itself.
    return storedValue(EnumReader<TripStatusEnum>::read(trip.status));
}

std::optional<Instant> parseLenient(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::optional<Instant> parsed = Instant::parseIsoUtf8(value.get_ref<const std::string&>());
    if (!parsed)
        return std::nullopt;
    return actualsInstant(*parsed);
}

// Splits a completed trip's fingerprint into its four parts. Any other number of parts gives an
// empty list, so callers can index the parts after one check for emptiness.
QStringList completedParts(const QString& fingerprint)
{
    if (!fingerprint.startsWith(u"completed:"_s))
        return {};
    const QStringList parts = fingerprint.split(u':');
    return parts.size() == 4 ? parts : QStringList();
}

} // namespace

// FNV-1a taken over the 16-bit units of the text, not over bytes. The product has to wrap at 32
// bits, hence the unsigned type. The result is padded to eight hex digits and is stored inside
// fingerprints.
QString fnv1aHex32(QStringView text)
{
    std::uint32_t hash = 0x811C9DC5u;
    for (const QChar unit : text) {
        hash ^= std::uint32_t(unit.unicode());
        hash *= 16777619u;
    }
    return u"%1"_s.arg(hash, 8, 16, QChar(u'0'));
}

// A UTC value passes unchanged, a local one is read as Sofia wall time: 10:00 local in winter is
// 08:00 UTC.
Instant actualsInstant(const Instant& value)
{
    return value.isUtc() ? value : sofiaWallTimeToUtc(value);
}

Instant sofiaStartOfDay(const Instant& value)
{
    const QDate day = sofiaCalendarDay(value);
    // The UTC mark keeps the machine's own time zone out of the count. fromLocalMicros then makes
    // it a local value again, which actualsInstant later reads as Sofia time.
    return Instant::fromLocalMicros(QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
}

Instant sofiaStartOfNextDay(const Instant& value)
{
    // The day is added to the calendar date and not as 24 hours, so the result is midnight even
    // when the clocks change that day.
    const QDate day = sofiaCalendarDay(value).addDays(1);
    return Instant::fromLocalMicros(QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
}

bool isCompletedWorkOrder(const Trip& trip)
{
    return EnumReader<TripStatusEnum>::read(trip.status) == TripStatusEnum::completed;
}

QList<TripActivity> timedActivities(const Trip& trip)
{
    QList<TripActivity> timed;
    for (const TripActivity& stop : trip.activities) {
        if (isTimedType(stop.type))
            timed.append(stop);
    }
    // Each stop's instant once: the Sofia conversion is the costly part of the comparison.
    std::vector<std::pair<std::int64_t, qsizetype>> order;
    order.reserve(size_t(timed.size()));
    for (qsizetype i = 0; i < timed.size(); ++i)
        order.emplace_back(micros(timed.at(i).dateTime), i);
    // Stops at the same time keep the trip's order, which keeps the first and last stop and the
    // fingerprint stable.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TripActivity> sorted;
    sorted.reserve(timed.size());
    for (const auto& [at, index] : order)
        sorted.append(timed.at(index));
    return sorted;
}

std::optional<Instant> plannedWindowStart(const Trip& trip)
{
    const QList<TripActivity> timed = timedActivities(trip);
    if (timed.isEmpty())
        return std::nullopt;
    return sofiaStartOfDay(timed.first().dateTime);
}

std::optional<Instant> plannedWindowEnd(const Trip& trip)
{
    const QList<TripActivity> timed = timedActivities(trip);
    if (timed.isEmpty())
        return std::nullopt;
    return sofiaStartOfNextDay(timed.last().dateTime);
}

// Takes the completion when it lies within 30 minutes of the GPS arrival, before or after: arrival
// 10:00 with completion 10:30 gives 10:30, with 10:31 it gives 10:00. A completed stop without a
// GPS arrival gives none.
std::optional<Instant> effectiveArrivalTime(const TripActivity& stop)
{
    if (!stop.confirmedArrivalAt || !isGpsSource(stop))
        return std::nullopt;
    if (stop.completedAt
        && std::abs(micros(*stop.completedAt) - micros(*stop.confirmedArrivalAt)) <= kArrivalCompletionSlackSecs * kMicrosPerSecond)
        return stop.completedAt;
    return stop.confirmedArrivalAt;
}

std::optional<Instant> firstGpsConfirmedLoadingArrival(const Trip& trip)
{
    std::optional<Instant> first;
    for (const TripActivity& stop : trip.activities) {
        if (stop.type == TripActivityType::loading && stop.confirmedArrivalAt && isGpsSource(stop))
            keepEarliest(first, *stop.confirmedArrivalAt);
    }
    return first;
}

// Takes the last timed stop in list order, not by time, and stops there: if it has no GPS arrival
// the result is none, and an earlier stop does not stand in. lastEffectiveArrival differs, as it
// takes the latest arrival among the timed stops.
std::optional<Instant> lastRouteStopArrival(const Trip& trip)
{
    for (auto stop = trip.activities.crbegin(); stop != trip.activities.crend(); ++stop) {
        if (stop->type == TripActivityType::loading || stop->type == TripActivityType::midpoint
            || stop->type == TripActivityType::unloading)
            return effectiveArrivalTime(*stop);
    }
    return std::nullopt;
}

std::optional<std::pair<Instant, Instant>> confirmedArrivalWindow(const Trip& trip)
{
    const std::optional<Instant> start = firstGpsConfirmedLoadingArrival(trip);
    const std::optional<Instant> end = lastRouteStopArrival(trip);
    if (!start || !end)
        return std::nullopt;
    const Instant from = actualsInstant(*start).toUtc();
    const Instant to = actualsInstant(*end).toUtc();
    // Equal or reversed ends give none, so a returned window has a length above zero.
    if (!(from < to))
        return std::nullopt;
    return std::pair(from, to);
}

std::optional<Instant> lastEffectiveArrival(const Trip& trip)
{
    std::optional<Instant> last;
    for (const TripActivity& stop : trip.activities) {
        if (!isTimedType(stop.type))
            continue;
        if (const std::optional<Instant> arrival = effectiveArrivalTime(stop))
            keepLatest(last, *arrival);
    }
    return last;
}

// An open trip starts at its first GPS loading arrival, else at its first planned stop. A
// completed one tries in turn a GPS loading arrival within the planned days, a geofence arrival or
// entry, a history entry within the planned days, the midnight opening the first planned day and
// the creation time. The first step that finds a time decides.
Instant actualsWindowStart(const Trip& trip)
{
    const QList<TripActivity> timed = timedActivities(trip);
    if (!isCompletedWorkOrder(trip)) {
        if (const std::optional<Instant> first = firstGpsConfirmedLoadingArrival(trip))
            return *first;
        return timed.isEmpty() ? trip.createdAt : timed.first().dateTime;
    }
    std::optional<Instant> candidate;
    for (const TripActivity& stop : trip.activities) {
        if (stop.type == TripActivityType::loading && stop.confirmedArrivalAt && isGpsSource(stop)
            && inPlannedWindow(trip, *stop.confirmedArrivalAt))
            keepEarliest(candidate, *stop.confirmedArrivalAt);
    }
    if (candidate)
        return *candidate;
    const TripArrivalGeofenceSettings settings = settingsOf(trip);
    if (settings.enabled && settings.loading) {
        for (const TripActivity& stop : trip.activities) {
            if (stop.type != TripActivityType::loading || stop.arrivalConfirmationSource != TripArrivalConfirmationSource::geofence)
                continue;
            // An entry time stands in for a missing confirmation. The planned days are not checked
            // here, so with the loading geofence on, an arrival the day before the plan still
            // counts.
            if (const std::optional<Instant> at = stop.confirmedArrivalAt ? stop.confirmedArrivalAt : stop.enteredGeofenceAt)
                keepEarliest(candidate, *at);
        }
        if (candidate)
            return *candidate;
    }
    for (const TripActivity& stop : trip.activities) {
        if (stop.type != TripActivityType::loading || stop.arrivalConfirmationSource != TripArrivalConfirmationSource::history)
            continue;
        // Confirmed times within the planned days were already taken by the first step, so what
        // this one adds is entry times of stops without a confirmation.
        const std::optional<Instant> at = stop.confirmedArrivalAt ? stop.confirmedArrivalAt : stop.enteredGeofenceAt;
        if (at && inPlannedWindow(trip, *at))
            keepEarliest(candidate, *at);
    }
    if (candidate)
        return *candidate;
    if (!timed.isEmpty())
        return sofiaStartOfDay(timed.first().dateTime);
    return trip.createdAt;
}

// The counterpart of actualsWindowStart, looking for the latest time. The fallback is used for
// trips that are not completed; a completed trip ends at a time taken from its own data.
Instant actualsWindowEnd(const Trip& trip, const Instant& fallback)
{
    if (!isCompletedWorkOrder(trip))
        return fallback;
    const QList<TripActivity> timed = timedActivities(trip);
    std::optional<Instant> latest;
    for (const TripActivity& stop : timed) {
        // The planned days are tested on the GPS arrival, but the effective time is kept. An
        // arrival at 23:50 on the last day with completion at 00:10 passes the test and ends the
        // window at 00:10.
        if (!stop.confirmedArrivalAt || !isGpsSource(stop) || !inPlannedWindow(trip, *stop.confirmedArrivalAt))
            continue;
        if (const std::optional<Instant> arrival = effectiveArrivalTime(stop))
            keepLatest(latest, *arrival);
    }
    if (latest)
        return *latest;
    const TripArrivalGeofenceSettings settings = settingsOf(trip);
    if (settings.enabled) {
        for (const TripActivity& stop : timed) {
            if (stop.arrivalConfirmationSource != TripArrivalConfirmationSource::geofence || !typeSwitchedOn(settings, stop.type))
                continue;
            if (const std::optional<Instant> arrival = effectiveArrivalTime(stop))
                keepLatest(latest, *arrival);
        }
        if (latest)
            return *latest;
    }
    if (!timed.isEmpty()) {
        const TripActivity& only = timed.first();
        // A single stop completed later than planned ends the window at its completion. With more
        // stops, or a completion not after the plan, the window lasts until the midnight after the
        // last planned day.
        if (timed.size() == 1 && only.completedAt && earlier(only.dateTime, *only.completedAt))
            return *only.completedAt;
        return sofiaStartOfNextDay(timed.last().dateTime);
    }
    // Reached when there are no timed stops, so the completions of custom stops decide, and
    // without those the trip's last update.
    for (const TripActivity& stop : trip.activities) {
        if (stop.completedAt)
            keepLatest(latest, *stop.completedAt);
    }
    return latest ? *latest : trip.updatedAt;
}

bool hasGpsConfirmedEndpoints(const Trip& trip)
{
    if (!firstGpsConfirmedLoadingArrival(trip))
        return false;
    // From the cutover day on the last timed stop itself has to have an arrival; for earlier trips
    // one at any timed stop will do.
    if (isOnOrAfterActualsCutover(trip)) {
        const QList<TripActivity> timed = timedActivities(trip);
        return !timed.isEmpty() && effectiveArrivalTime(timed.last()).has_value();
    }
    return lastEffectiveArrival(trip).has_value();
}

bool hasConfirmedArrivalsForWindow(const Trip& trip)
{
    return isCompletedWorkOrder(trip) && firstGpsConfirmedLoadingArrival(trip) && lastEffectiveArrival(trip);
}

// Asks whether a stop that is due by the reference time still lacks a settled GPS arrival. Stops
// without coordinates, custom stops and stops planned after the reference are passed over.
bool needsArrivalSync(const Trip& trip, const Instant& reference)
{
    for (const TripActivity& stop : trip.activities) {
        if (!stop.lat || !stop.lng || !isTimedType(stop.type) || earlier(reference, stop.dateTime))
            continue;
        if (!stop.confirmedArrivalAt || !isGpsSource(stop))
            return true;
        if (!stop.isCompleted)
            continue;
        if (!stop.completedAt)
            return true;
        const std::optional<Instant> arrival = effectiveArrivalTime(stop);
        // Within 30 minutes effectiveArrivalTime returns the completion itself, so the two are
        // equal. They differ when the completion lies further from the GPS arrival.
        if (!arrival || micros(*arrival) != micros(*stop.completedAt))
            return true;
    }
    return false;
}

// The earliest stop of any type decides, custom ones included; a trip without stops goes by its
// creation time.
bool isOnOrAfterActualsCutover(const Trip& trip)
{
    std::optional<Instant> start;
    for (const TripActivity& stop : trip.activities)
        keepEarliest(start, stop.dateTime);
    const Instant first = start ? *start : trip.createdAt;
    return sofiaCalendarDay(first) >= kActualsCutoverDay;
}

namespace {

constexpr std::int64_t kStaySecs = 300;
constexpr std::int64_t kLongestPassSecs = 900;
constexpr double kLongestPassMeters = 30000;
constexpr double kMetersPerDegree = 111320;

double metresBetween(LatLng a, LatLng b)
{
    // Rounded to whole metres before the radius is tested, so 2000.4 m lies within a radius of
    // 2000.
    return std::round(vincentyDistanceMeters(a, b));
}

// The smaller distance; a NaN on either side stays NaN.
std::optional<double> closer(std::optional<double> kept, double d)
{
    if (!kept)
        return d;
    // std::min alone would keep a NaN given first and lose one given second.
    if (std::isnan(*kept) || std::isnan(d))
        return std::numeric_limits<double>::quiet_NaN();
    return std::min(*kept, d);
}

} // namespace

// Looks for a stay of five minutes within the radius. The samples have to come in time order,
// since they are not sorted here, and one sample outside the radius starts the count again.
ArrivalNearPointResult detectArrivalNearPoint(LatLng stop, const QList<GpsHistoryPoint>& samples, double radiusMeters)
{
    ArrivalNearPointResult result;
    std::optional<Instant> stayStart;
    std::optional<double> closest;
    for (const GpsHistoryPoint& sample : samples) {
        const double d = metresBetween(stop, sample.position);
        closest = closer(closest, d);
        // Written as a negation so that a NaN distance counts as outside.
        if (!(d <= radiusMeters)) {
            stayStart.reset();
            continue;
        }
        if (!stayStart)
            stayStart = sample.happens;
        // With samples inside at 10:00, 10:03 and 10:06 the third one confirms the stay. The
        // confirmed time is then 10:05, the start plus five minutes, and not the time of the
        // sample.
        if (micros(sample.happens) >= micros(*stayStart) + kStaySecs * kMicrosPerSecond) {
            result.found = true;
            result.stayStartedAt = stayStart;
            result.stayConfirmedAt = stayStart->addSecs(kStaySecs);
            result.distanceMeters = d;
            return result;
        }
    }
    if (samples.isEmpty())
        return result;
    // Without a full stay, found remains false, but the start of a stay still open at the last
    // sample and the closest distance are reported.
    result.stayStartedAt = stayStart;
    result.distanceMeters = closest;
    return result;
}

// One touch of the radius is enough here, no stay is needed. Samples inside the radius are looked
// for first; passes between two samples are tried when there is none, so a recorded position wins
// even over an earlier computed pass.
ArrivalAlongTrackResult detectArrivalAlongTrack(LatLng stop, const QList<GpsHistoryPoint>& samples, double radiusMeters)
{
    ArrivalAlongTrackResult result;
    if (samples.isEmpty())
        return result;
    QList<GpsHistoryPoint> sorted = samples;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) { return earlier(a.happens, b.happens); });
    std::optional<double> closest;
    for (const GpsHistoryPoint& sample : sorted) {
        const double d = metresBetween(stop, sample.position);
        closest = closer(closest, d);
        if (d <= radiusMeters) {
            result.found = true;
            result.arrivedAt = sample.happens;
            result.distanceMeters = d;
            return result;
        }
    }
    // The stop becomes the origin of a flat map in metres, x to the east and y to the north. The
    // cosine narrows the degrees of longitude: at latitude 60 one is 55660 m wide.
    const double xScale = kMetersPerDegree * std::cos(stop.latitude * M_PI / 180.0);
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const GpsHistoryPoint& a = sorted.at(i - 1);
        const GpsHistoryPoint& b = sorted.at(i);
        const std::int64_t dt = micros(b.happens) - micros(a.happens);
        // Samples with equal times leave nothing to interpolate, and beyond 15 minutes or 30 km a
        // straight line says little about the way driven.
        if (dt <= 0 || dt > kLongestPassSecs * kMicrosPerSecond || metresBetween(a.position, b.position) > kLongestPassMeters)
            continue;
        const double ax = (a.position.longitude - stop.longitude) * xScale;
        const double ay = (a.position.latitude - stop.latitude) * kMetersPerDegree;
        const double dx = (b.position.longitude - a.position.longitude) * xScale;
        const double dy = (b.position.latitude - a.position.latitude) * kMetersPerDegree;
        // The share of the segment at which the vehicle is nearest to the stop, held between its
        // two ends. From (-300, 400) to (300, 400) it is 0.5 and the distance 400. For a vehicle
        // that did not move it stays 0, which avoids a division by zero.
        double t = 0;
        if (dx != 0 || dy != 0)
            t = std::clamp(-(ax * dx + ay * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double d = std::hypot(ax + t * dx, ay + t * dy);
        closest = closer(closest, d);
        if (d <= radiusMeters) {
            result.found = true;
            // The arrival is the moment nearest to the stop, not the crossing of the radius: a
            // share of 0.5 between samples ten minutes apart gives five minutes after the first.
            result.arrivedAt = a.happens.addMicros(std::llround(double(dt) * t));
            result.distanceMeters = d;
            return result;
        }
    }
    result.distanceMeters = closest;
    return result;
}

double plannedDistanceKm(const Trip& trip)
{
    double metres = 0;
    // A stored total is taken even when it is 0; the legs are summed when there is none. A
    // negative or NaN sum ends as 0 below.
    if (trip.totalDistance) {
        metres = *trip.totalDistance;
    } else {
        for (const TripActivity& stop : trip.activities)
            metres += stop.distanceToNext;
    }
    return metres > 0 ? metres / 1000.0 : 0.0;
}

// Judges completed trips planned at 150 km or more and passes the others. For 200 km planned it
// accepts 30 to 320 km, as the margin is at least 120; for 400 km it accepts 60 to 580. A missing
// distance counts as 0 and fails.
bool checkActualDistancePlausibility(std::optional<double> actualMeters, const Trip& trip,
    std::optional<double> plannedKmOverride)
{
    const double actualKm = actualMeters ? *actualMeters / 1000.0 : 0.0;
    const double plannedKm = plannedKmOverride ? *plannedKmOverride : plannedDistanceKm(trip);
    if (!isCompletedWorkOrder(trip) || !(plannedKm >= 150))
        return true;
    if (!(actualKm > 0) || actualKm < plannedKm * 0.15)
        return false;
    return actualKm <= plannedKm + std::max(plannedKm * 0.45, 120.0);
}

namespace {

const QString kLegacyDistanceSource = QStringLiteral("gps_odometer");
constexpr std::int64_t kLegacyStaleSecs = 12 * 3600;

bool isOlderWindowedSource(const QString& source)
{
    static const QStringList older{u"gps_odometer_windowed"_s, u"gps_odometer_operational_windowed"_s,
        u"gps_odometer_order_day_windowed"_s, u"gps_odometer_order_date_history_windowed"_s,
        u"gps_odometer_stop_probe_windowed"_s};
    return older.contains(source);
}

// Compares the last completion of any stop with the window end as computed now. An end at 18:00
// tolerates completions up to 06:00 the next morning.
bool isLegacyOdometerWindowStale(const Trip& trip)
{
    if (timedActivities(trip).isEmpty())
        return false;
    std::optional<Instant> lastCompletion;
    for (const TripActivity& stop : trip.activities) {
        if (stop.completedAt)
            keepLatest(lastCompletion, *stop.completedAt);
    }
    // A completed work order's window end never falls back to the time given.
    const Instant end = actualsWindowEnd(trip, trip.updatedAt);
    return lastCompletion && micros(*lastCompletion) > micros(end) + kLegacyStaleSecs * kMicrosPerSecond;
}

} // namespace

bool hasCurrentActualDistance(const Trip& trip)
{
    if (!trip.actualDistance || std::isnan(*trip.actualDistance) || *trip.actualDistance < 0)
        return false;
    if (!checkActualDistancePlausibility(trip.actualDistance, trip))
        return false;
    const QString source = trip.actualDistanceSource.value_or(QString()).trimmed();
    // Has to come before the checks below: a stop probe distance stands even when the arrivals are
    // confirmed, while the last line turns down other sources once a completed trip has them.
    if (source == kGpsStopProbeDistanceSource)
        return true;
    const bool completed = isCompletedWorkOrder(trip);
    if (completed && !timedActivities(trip).isEmpty() && isOlderWindowedSource(source))
        return false;
    if (completed && source == kLegacyDistanceSource && isLegacyOdometerWindowStale(trip))
        return false;
    return !hasConfirmedArrivalsForWindow(trip);
}

bool canReuseStoredActualDistance(const Trip& trip)
{
    // The test is on the prefix, so gps_odometer_windowed is refused together with gps_odometer.
    return hasCurrentActualDistance(trip)
        && (!isOnOrAfterActualsCutover(trip)
            || !trip.actualDistanceSource.value_or(QString()).trimmed().startsWith(kLegacyDistanceSource));
}

// Hashes the inputs that GPS figures depend on. An open trip gets one hash that includes the total
// distance. A completed one gets four parts: the word completed, a hash without the total
// distance, the hash with it and the planned kilometres. Order, separators and number format
// belong to the stored value, so changing one of them makes stored snapshots stop matching.
QString tripGpsInputFingerprint(const Trip& trip, const QList<GpsTruckProviderLink>& truckLinks)
{
    const QString truck = trip.truckId ? trip.truckId->trimmed() : QString();
    const QString identity = trip.id + u'|' + truck + u'|' + trip.truckPlateNumber.trimmed().toUpper() + u'|' + statusWord(trip);
    QString input;
    const auto piece = [&input](const QString& value) {
        input += u'|';
        input += value;
    };
    const auto flag = [](bool value) { return value ? u"true"_s : u"false"_s; };
    const TripArrivalGeofenceSettings settings = settingsOf(trip);
    piece(flag(settings.enabled));
    piece(flag(settings.loading));
    piece(flag(settings.midpoint));
    piece(flag(settings.unloading));
    piece(decimalText(settings.radiusMeters));
    // Arrival times are left out, so a newly confirmed GPS arrival alone does not change the
    // fingerprint, while a completion does.
    for (const TripActivity& stop : timedActivities(trip)) {
        piece(storedValue(stop.type));
        piece(utcText(stop.dateTime));
        // A missing value still writes its separator, so a lone latitude and a lone longitude give
        // different texts.
        piece(stop.lat ? decimalText(*stop.lat) : QString());
        piece(stop.lng ? decimalText(*stop.lng) : QString());
        piece(flag(stop.isCompleted));
        piece(stop.completedAt ? utcText(*stop.completedAt) : QString());
    }
    // Sorted by id so that the order in which the links were read does not matter.
    QList<GpsTruckProviderLink> links = truckLinks;
    std::stable_sort(links.begin(), links.end(),
        [](const GpsTruckProviderLink& a, const GpsTruckProviderLink& b) { return a.id < b.id; });
    for (const GpsTruckProviderLink& link : links) {
        piece(link.id);
        piece(link.accountId);
        piece(link.vehicleId);
        piece(flag(link.isActive));
    }
    const QString base = fnv1aHex32(identity + u'|' + decimalText(trip.totalDistance.value_or(0.0)) + input);
    if (!isCompletedWorkOrder(trip))
        return base;
    return u"completed:"_s + fnv1aHex32(identity + input) + u':' + base + u':' + decimalText(plannedDistanceKm(trip));
}

// An empty point stays an empty array, so the points keep their positions when PolylineForm reads
// them back.
Json routePairsJson(const QList<QList<double>>& pairs)
{
    Json route = Json::array();
    for (const QList<double>& point : pairs) {
        Json pair = Json::array();
        for (double value : point)
            pair.push_back(value);
        route.push_back(std::move(pair));
    }
    return route;
}

TripGpsSnapshot TripGpsSnapshot::jsonDefaults()
{
    TripGpsSnapshot snapshot;
    snapshot.distancePayload = Json::object();
    return snapshot;
}

TripGpsSnapshot TripGpsSnapshot::jsonNotAnObject(const Json&)
{
    return jsonDefaults();
}

// Another snapshot version never matches. After that equal text is enough, and completed trips get
// the looser comparisons below.
bool TripGpsSnapshot::matchesFingerprint(const QString& fingerprint) const
{
    if (snapshotVersion != kTripGpsSnapshotVersion)
        return false;
    if (inputFingerprint == fingerprint)
        return true;
    const QStringList given = completedParts(fingerprint);
    if (given.isEmpty())
        return false;
    // A stored single hash is compared with the third part, the hash that includes the total
    // distance. The status word is hashed too, so a fingerprint made while the trip was open does
    // not match here.
    if (!inputFingerprint.startsWith(u"completed:"_s))
        return inputFingerprint == given.at(2);
    const QStringList stored = completedParts(inputFingerprint);
    // Compares the hashes without the total distance, so the snapshot of a completed trip stays
    // valid when just that distance changes.
    return !stored.isEmpty() && stored.at(1) == given.at(1);
}

std::optional<double> TripGpsSnapshot::plannedKmFromFingerprint() const
{
    if (!inputFingerprint.startsWith(u"completed:"_s))
        return std::nullopt;
    bool ok = false;
    // Takes the text after the last colon, so a fingerprint that ends in :412.5 gives 412.5.
    const double km = inputFingerprint.section(u':', -1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return km;
}

} // namespace quorvane

namespace quorvane::records {

template <typename Dependent>
struct JsonForm<TripGpsSnapshot::VersionForm, Dependent> {
    static Json write(int version) { return version; }
    // Fractions are cut toward zero, so 3.9 reads as 3; a value that is no number reads as 0.
    static void read(const Json& value, int& out) { out = value.is_number() ? int(std::trunc(value.get<double>())) : 0; }
    static void absent(int& out) { out = 0; }
};

template <typename Dependent>
struct JsonForm<TripGpsSnapshot::PayloadForm, Dependent> {
    static Json write(const Json& payload) { return payload; }
    // Anything but an object becomes an empty one, so readers of the payload can count on an
    // object.
    static void read(const Json& value, Json& out) { out = value.is_object() ? value : Json::object(); }
    static void absent(Json& out) { out = Json::object(); }
};

template <typename Dependent>
struct JsonForm<TripGpsSnapshot::PolylineForm, Dependent> {
    static Json write(const std::optional<QList<QList<double>>>& polyline)
    {
        return polyline ? routePairsJson(*polyline) : Json();
    }
    static void read(const Json& value, std::optional<QList<QList<double>>>& out)
    {
        // No polyline is kept apart from an empty array, which reads as a polyline without points.
        if (!value.is_array()) {
            out.reset();
            return;
        }
        QList<QList<double>> points;
        for (const Json& entry : value) {
            QList<double> pair;
            if (entry.is_array()) {
                for (const Json& number : entry) {
                    if (number.is_number())
                        pair.append(number.get<double>());
                }
            }
            // An entry that is no array still adds an empty point, which keeps the positions of
            // the others. A point can therefore hold fewer than two numbers, and its size has to
            // be checked before use.
            points.append(pair);
        }
        out = std::move(points);
    }
};

// Only whether the batch read's second point of the polyline is there.
template <typename Dependent>
struct JsonForm<TripGpsSnapshot::SecondPointForm, Dependent> {
    // Written as null, so the flag does not survive a round trip and reads back as false.
    static Json write(bool) { return Json(); }
    static void read(const Json& value, bool& out) { out = value.is_array(); }
    static void absent(bool& out) { out = false; }
};

template <typename Dependent>
struct JsonForm<TripGpsSnapshot::TimeForm, Dependent> {
    static Json write(const std::optional<Instant>& at) { return at ? Json(at->toIsoUtc().toStdString()) : Json(); }
    static void read(const Json& value, std::optional<Instant>& out) { out = parseLenient(value); }
};

} // namespace quorvane::records

// The JsonForm specialisations have to stay above this line, because a specialisation must be
// declared before the code that uses it is instantiated.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TripGpsSnapshot)

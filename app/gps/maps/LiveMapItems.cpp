/*
 * Turns GPS records into the plain items, keys and outlines that a live map draws from. Vehicles,
 * the trail with its stops, and geofences each take their own path, and the functions keep no
 * state between calls. What was sent before reaches the vehicle path through the request, so its
 * result is stored by the caller and handed back next time. In the trail path, thinning affects
 * the drawn points alone, because stops are searched in the full history. Geofences go through two
 * steps: an item first, then an outline computed from that item.
 */
#include "gps/maps/LiveMapItems.h"

#include "core/models/RecordJson.h"
#include "core/runtime/CivilTime.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/GpsEnums.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane {

namespace {

constexpr std::int64_t kMinuteMicros = 60'000'000;
constexpr std::int64_t kMinStopMicros = 15 * kMinuteMicros;
constexpr std::int64_t kOngoingWithinMicros = 10 * kMinuteMicros;
// Compared inclusively with distances rounded to whole metres, so 150.4 m still counts as within
// the radius.
constexpr double kStopRadiusMeters = 150;
constexpr double kSlowKmh = 3;

double roundedDistance(LatLng a, LatLng b)
{
    const double d = vincentyDistanceMeters(a, b);
    return std::isfinite(d) ? std::round(d) : 0.0;
}

template <typename T>
QByteArray digestOf(const QList<T>& items)
{
    // ordered_json keeps fields in the order they were added, so equal lists give equal text and
    // the same digest.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const T& item : items)
        array.push_back(records::toJson(item));
    return QCryptographicHash::hash(QByteArray::fromStdString(array.dump()), QCryptographicHash::Sha256).toHex();
}

// An instant not marked as UTC is read as Sofia wall time. Comparing or subtracting times without
// this step would mix two clocks.
Instant toUtc(Instant t)
{
    return t.isUtc() ? t : sofiaWallTimeToUtc(t);
}

} // namespace

bool hasValidMapPosition(const GpsVehicle& vehicle)
{
    return vehicle.position.isValid();
}

// Copies the position unchecked; prepareVehiclePayload filters out invalid ones before calling it.
// An absent speed or direction becomes 0, so the item cannot tell unknown from zero.
VehicleMapItem vehicleMapItem(const GpsVehicle& vehicle)
{
    VehicleMapItem item;
    item.id = vehicle.id;
    item.key = vehicle.key();
    item.name = vehicle.name;
    item.lat = vehicle.position.latitude;
    item.lng = vehicle.position.longitude;
    item.speed = vehicle.speed.value_or(0);
    item.direction = vehicle.direction.value_or(0);
    item.model = vehicle.model;
    item.registrationNumber = vehicle.plate;
    item.provider = gpsProviderDisplayName(vehicle.provider);
    item.accountId = vehicle.accountId.value_or(QString());
    item.engineOn = vehicle.ignition;
    item.engineSpeed = vehicle.engineRpm;
    item.status = vehicle.movementState();
    // Floor division also rounds times before 1970 downwards: -1 microsecond gives -1 ms, not 0.
    // Without a report the field stays unset.
    if (vehicle.lastReportAt)
        item.lastUpdateMs = civil::floorDiv(vehicle.lastReportAt->microsSinceEpoch(), 1000);
    return item;
}

// The key and items are filled in even when the call is none, so they can serve as previousKey and
// previousItems of the next request.
VehiclePayload prepareVehiclePayload(const VehiclePayloadRequest& request)
{
    VehiclePayload out;
    out.isPositionUpdate = request.isPositionUpdate;
    out.allowSelectedFollow = request.allowSelectedFollow;
    QList<VehicleMapItem> items;
    items.reserve(request.vehicles.size());
    for (const GpsVehicle& v : request.vehicles)
        if (hasValidMapPosition(v))
            items.append(vehicleMapItem(v));
    QStringList keys;
    keys.reserve(items.size());
    for (const VehicleMapItem& item : items) {
        keys.append(item.key);
        out.items.insert(item.key, item);
    }
    // Sorting makes the key independent of list order: vehicles b, a and a, b both give "a|b", so
    // reordering alone does not resend the fleet.
    keys.sort();
    out.key = keys.join(u'|');
    // With equal keys no vehicle has appeared or gone, so comparing item by item is enough. A
    // removed vehicle changes the key and takes the full-list path below.
    if (request.previousKey && *request.previousKey == out.key && !request.allowSelectedFollow) {
        for (const VehicleMapItem& item : items) {
            const auto previous = request.previousItems.constFind(item.key);
            if (previous == request.previousItems.cend() || !(*previous == item))
                out.sent.append(item);
        }
        out.call = out.sent.isEmpty() ? VehiclePayload::Call::none : VehiclePayload::Call::snapshots;
        return out;
    }
    out.sent = std::move(items);
    out.call = VehiclePayload::Call::markers;
    return out;
}

// Seconds are dropped and negative durations count as zero, which gives "0m". For 4,800,000,000
// microseconds the total is 80 minutes, so h is 1 and m is 20: label "1h 20m", primary "1h",
// secondary "20m".
StopDurationTexts stopDurationTexts(std::int64_t durationMicros)
{
    const std::int64_t totalMinutes = std::max<std::int64_t>(0, durationMicros / kMinuteMicros);
    const std::int64_t h = totalMinutes / 60;
    const std::int64_t m = totalMinutes % 60;
    const QString minutes = QString::number(m) + u'm';
    if (h == 0)
        return {minutes, minutes, std::nullopt};
    const QString hours = QString::number(h) + u'h';
    if (m == 0)
        return {hours, hours, std::nullopt};
    return {hours + u' ' + minutes, hours, minutes};
}

QList<GpsHistoryPoint> thinTrail(const QList<GpsHistoryPoint>& points)
{
    const qsizetype n = points.size();
    if (n <= kMaxTrailPoints)
        return points;
    QList<GpsHistoryPoint> out;
    out.reserve(kMaxTrailPoints);
    qsizetype last = -1;
    for (qsizetype j = 0; j < kMaxTrailPoints; ++j) {
        // Maps 0..1499 onto 0..n-1, so both ends are hit exactly. With n = 3000, j = 1 gives
        // 2.0007 and index 2, and j = 1499 gives 2999.
        const double exact = double((n - 1) * j) / double(kMaxTrailPoints - 1);
        const auto index = qsizetype(std::round(exact));
        if (index == last)
            continue;
        out.append(points[index]);
        last = index;
    }
    return out;
}

// Walks neighbouring samples in pairs; a pair opens a cluster, extends it or ends it. Standing
// samples at 10:00, 10:08 and 10:16 open a cluster 10:00-10:08, then extend it to 10:16; at 16
// minutes it becomes a stop.
QList<DetectedStop> detectStops(const QList<GpsHistoryPoint>& points, Instant now)
{
    QList<DetectedStop> stops;
    if (points.size() < 2)
        return stops;
    QList<GpsHistoryPoint> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(), [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
        return toUtc(a.happens).microsSinceEpoch() < toUtc(b.happens).microsSinceEpoch();
    });
    QList<GpsHistoryPoint> valid;
    for (const GpsHistoryPoint& p : sorted)
        if (p.position.isValid() && !(p.position.latitude == 0 && p.position.longitude == 0))
            valid.append(p);
    if (valid.size() < 2)
        return stops;

    // The sums add up pair midpoints, and count is the number of pairs, not samples. The anchor
    // stays at the first midpoint, while the reported centre is the average.
    struct Cluster {
        std::int64_t start;
        std::int64_t end;
        LatLng anchor;
        double sumLat;
        double sumLng;
        int count;
        bool ongoing = false;
    };
    std::optional<Cluster> open;
    // Clusters shorter than 15 minutes are dropped silently. The reset happens either way, so the
    // next fitting pair starts afresh.
    auto close = [&] {
        if (open && open->end - open->start >= kMinStopMicros) {
            stops.append({Instant::fromUtcMicros(open->start), Instant::fromUtcMicros(open->end),
                LatLng{open->sumLat / open->count, open->sumLng / open->count}, open->ongoing});
        }
        open.reset();
    };
    for (qsizetype i = 1; i < valid.size(); ++i) {
        const GpsHistoryPoint& prev = valid[i - 1];
        const GpsHistoryPoint& cur = valid[i];
        const std::int64_t tPrev = toUtc(prev.happens).microsSinceEpoch();
        const std::int64_t tCur = toUtc(cur.happens).microsSinceEpoch();
        const double d = roundedDistance(prev.position, cur.position);
        const bool slow = prev.speed <= kSlowKmh && cur.speed <= kSlowKmh;
        // A silence of 15 minutes or more that ends within 150 m counts as standing, whatever the
        // speeds. Samples at 60 km/h at 10:00 and 10:20, 90 m apart, give a 20-minute stop.
        const bool longGap = tCur - tPrev >= kMinStopMicros && d <= kStopRadiusMeters;
        // After the sort, the time test catches equal times.
        if (cur.routeBreakBefore || tCur <= tPrev || d > kStopRadiusMeters || (!slow && !longGap)) {
            close();
            continue;
        }
        const LatLng mid{(prev.position.latitude + cur.position.latitude) / 2,
            (prev.position.longitude + cur.position.longitude) / 2};
        // Measuring from the fixed anchor keeps a slowly creeping vehicle from stretching one stop
        // without limit. The pair that went too far then opens the next cluster, which starts
        // where the closed one ended.
        if (open && roundedDistance(open->anchor, mid) > kStopRadiusMeters)
            close();
        if (open) {
            open->end = std::max(open->end, tCur);
            open->sumLat += mid.latitude;
            open->sumLng += mid.longitude;
            ++open->count;
        } else {
            open = Cluster{tPrev, tCur, mid, mid.latitude, mid.longitude, 1};
        }
    }
    const GpsHistoryPoint& last = valid.last();
    const std::int64_t tLast = toUtc(last.happens).microsSinceEpoch();
    const std::int64_t tNow = toUtc(now).microsSinceEpoch();
    // A pair that fails the test closes the cluster, so one still open here reaches the last valid
    // sample.
    if (open && last.speed <= kSlowKmh && tLast <= tNow && tNow - tLast <= kOngoingWithinMicros) {
        open->ongoing = true;
        // Rounding down to the minute keeps the end steady between calls within one minute: now =
        // 10:25:50 gives 10:25:00. The maximum keeps the end from falling before the last sample.
        // This must precede close(), since the added time can lift a cluster over 15 minutes.
        open->end = std::max(open->end, civil::floorDiv(tNow, kMinuteMicros) * kMinuteMicros);
    }
    close();
    return stops;
}

TrailPayload buildTrailPayload(const QList<GpsHistoryPoint>& points, Instant now)
{
    TrailPayload out;
    const QList<GpsHistoryPoint> sent = thinTrail(points);
    out.points.reserve(sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const GpsHistoryPoint& p = sent[i];
        TrailPointItem item;
        // The index counts the points sent after thinning, not the positions in the full history.
        item.index = int(i);
        item.lat = p.position.latitude;
        item.lng = p.position.longitude;
        item.timestamp = p.happens;
        item.sofiaZoneLabel = sofiaZoneAbbreviation(p.happens);
        item.speed = p.speed;
        item.direction = p.direction;
        item.engine = p.engine;
        item.ignition = p.ignition;
        item.cbTankLiters = p.cbTankLiters;
        item.cbKmmeter = p.cbKmmeter;
        item.cbTemp1 = p.cbTemp1;
        item.cbTemp2 = p.cbTemp2;
        item.cbOborotiCalc = p.cbOborotiCalc;
        item.fuelLevelPercent = p.fuelLevelPercent;
        item.totalFuelLiters = p.totalFuelLiters;
        item.consumptionLPer100 = p.consumptionLPer100;
        item.address = p.address;
        item.routeBreakBefore = p.routeBreakBefore;
        out.points.append(std::move(item));
    }
    // Uses the full history, since thinning could drop samples that a stop depends on.
    for (const DetectedStop& stop : detectStops(points, now)) {
        const StopDurationTexts texts = stopDurationTexts(stop.end.microsSinceEpoch() - stop.start.microsSinceEpoch());
        StopMapItem item;
        item.lat = stop.centre.latitude;
        item.lng = stop.centre.longitude;
        item.startedAt = stop.start;
        item.endedAt = stop.end;
        item.isOngoing = stop.ongoing;
        item.sofiaZoneLabel = sofiaZoneAbbreviation(stop.start);
        item.durationLabel = texts.label;
        item.durationPrimary = texts.primary;
        item.durationSecondary = texts.secondary;
        out.stops.append(std::move(item));
    }
    // Digests what is sent, so a sample lost in thinning changes the key only if it alters a stop.
    out.key = QString::fromLatin1(digestOf(out.points) + '|' + digestOf(out.stops));
    return out;
}

QString liveMapRouteKey(const QString& prefix, const std::optional<QList<LatLng>>& points,
    const std::optional<QList<MapRouteWaypoint>>& waypoints)
{
    if (!points || points->isEmpty())
        return QStringLiteral("clear");
    size_t pointsHash = 17;
    // Each hash seeds the next, so the order of the points counts as well as their values.
    for (const LatLng& p : *points)
        pointsHash = qHashMulti(pointsHash, p.latitude, p.longitude);
    size_t waypointsHash = 17;
    // Missing and empty waypoint lists give the same ending, "|waypoints=0:17".
    const qsizetype waypointCount = waypoints ? waypoints->size() : 0;
    if (waypoints)
        for (const MapRouteWaypoint& w : *waypoints)
            waypointsHash = qHashMulti(waypointsHash, qHash(w));
    return prefix + QStringLiteral("|route=") + QString::number(points->size()) + u':' + QString::number(pointsHash)
        + QStringLiteral("|waypoints=") + QString::number(waypointCount) + u':' + QString::number(waypointsHash);
}

GeofenceMapItem geofenceMapItem(const Geofence& geofence, const std::optional<QString>& focusedId)
{
    GeofenceMapItem item;
    item.id = geofence.id;
    item.name = geofence.name;
    item.type = enumName(geofence.type);
    item.radius = geofence.radius;
    item.selected = focusedId && *focusedId == geofence.id;
    // Selection wins over the draft colour, so a focused draft is drawn as selected.
    item.color = item.selected ? QStringLiteral("#2563EB")
        : geofence.id.startsWith(QStringLiteral("draft-geofence")) ? QStringLiteral("#3B82F6")
                                                    : QStringLiteral("#FF5722");
    // A missing lat or lng becomes NaN, which makes the point invalid; geofenceOutline then leaves
    // it out or draws no circle.
    for (const QMap<QString, double>& c : geofence.coordinates)
        item.coordinates.append(LatLng{c.value(QStringLiteral("lat"), qQNaN()), c.value(QStringLiteral("lng"), qQNaN())});
    return item;
}

QList<LatLng> geofenceOutline(const GeofenceMapItem& item)
{
    QList<LatLng> out;
    if (item.type.compare(QStringLiteral("circle"), Qt::CaseInsensitive) == 0) {
        // The negated comparison also rejects a NaN radius.
        if (item.coordinates.isEmpty() || !item.coordinates.first().isValid() || !item.radius || !(*item.radius > 0))
            return out;
        const LatLng c = item.coordinates.first();
        const double r = *item.radius;
        // A degree of longitude shrinks with latitude: at 60 degrees it is about 55,660 m, so a
        // 400 m radius spans 0.0036 degrees north but 0.0072 east. The lower bound prevents
        // division by zero at the poles.
        const double lngScale = std::max(111320.0 * std::cos(c.latitude * std::numbers::pi / 180.0), 0.000001);
        for (int i = 0; i <= 36; ++i) {
            const double a = 2 * std::numbers::pi * i / 36;
            out.append(LatLng{c.latitude + r * std::sin(a) / 111320.0, c.longitude + r * std::cos(a) / lngScale});
        }
        return out;
    }
    for (const LatLng& p : item.coordinates)
        if (p.isValid())
            out.append(p);
    // Counted after invalid points are dropped, so four corners with two invalid ones are not
    // drawn.
    if (out.size() < 3)
        out.clear();
    return out;
}

} // namespace quorvane

#include "gps/history/screen/GpsDaySummary.h"

#include "core/runtime/BackgroundTask.h"
#include "core/util/GeoMath.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/history/screen/HistoryMeasures.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

using historyMeasures::micros;

using historyMeasures::roundedMeters;

QList<GpsHistoryPoint> sortedByTime(QList<GpsHistoryPoint> points)
{
    std::stable_sort(points.begin(), points.end(),
        [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) { return a.happens < b.happens; });
    return points;
}

bool isWorking(const GpsHistoryPoint& p)
{
    return p.driverWorktype && p.driverWorktype->trimmed().toUpper() == u"WORKING"_s;
}

std::int64_t cappedGapSeconds(Instant from, Instant to)
{
    const std::int64_t seconds = (micros(to) - micros(from)) / 1'000'000;
    return std::clamp<std::int64_t>(seconds, 0, 600);
}

} // namespace

Instant startOfSofiaDay(Instant now)
{
    return resolveDateRange(DateRange::currentDay, now).from;
}

bool isOutsideCurrentDay(std::optional<Instant> dayStart, Instant now)
{
    return !dayStart || *dayStart != startOfSofiaDay(now);
}

Instant incrementalFetchStart(Instant dayStart, Instant lastPointTime)
{
    return std::max(lastPointTime.addSecs(-30), dayStart);
}

QList<GpsHistoryPoint> mergeHistoryPoints(const QList<GpsHistoryPoint>& a, const QList<GpsHistoryPoint>& b)
{
    if (a.isEmpty())
        return sortedByTime(b);
    if (b.isEmpty())
        return sortedByTime(a);
    QMap<std::tuple<std::int64_t, QString, QString>, GpsHistoryPoint> byKey;
    for (const QList<GpsHistoryPoint>* list : {&a, &b})
        for (const GpsHistoryPoint& p : *list)
            byKey.insert({micros(p.happens), QString::number(p.position.latitude, 'f', 6),
                             QString::number(p.position.longitude, 'f', 6)},
                p);
    return sortedByTime(byKey.values());
}

bool hasMovement(const QList<GpsHistoryPoint>& points)
{
    if (points.size() < 2)
        return std::any_of(points.cbegin(), points.cend(), [](const GpsHistoryPoint& p) { return p.speed > 0.1; });
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (points[i].speed > 0.1)
            return true;
        if (i > 0 && roundedMeters(points[i - 1].position, points[i].position) >= 50)
            return true;
    }
    return false;
}

std::optional<int> drivingMinutesFromPoints(const QList<GpsHistoryPoint>& points, Instant now)
{
    if (points.isEmpty())
        return std::nullopt;
    const QList<GpsHistoryPoint> sorted = sortedByTime(points);
    std::int64_t result = 0;
    std::int64_t run = 0;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const GpsHistoryPoint& p = sorted[i - 1];
        const GpsHistoryPoint& q = sorted[i];
        if (isWorking(p)) {
            run += cappedGapSeconds(p.happens, q.happens);
            if (!isWorking(q)) {
                result += run / 60;
                run = 0;
            }
        } else if (run > 0) {
            result += run / 60;
            run = 0;
        }
    }
    if (isWorking(sorted.constLast()))
        run += cappedGapSeconds(sorted.constLast().happens, now);
    return int(result + run / 60);
}

std::optional<double> odometerDistanceKm(const QList<GpsHistoryPoint>& points)
{
    const QList<GpsHistoryPoint> sorted = sortedByTime(points);
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < sorted.size(); ++i)
        if (sorted[i].cbKmmeter && *sorted[i].cbKmmeter > 0) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0 || first == last)
        return std::nullopt;
    const double distance = *sorted[last].cbKmmeter - *sorted[first].cbKmmeter;
    return distance >= 0 ? std::optional<double>(distance) : std::nullopt;
}

std::optional<Instant> findWorkPeriodStart(const QList<GpsHistoryPoint>& points)
{
    if (points.isEmpty())
        return std::nullopt;
    const QList<GpsHistoryPoint> sorted = sortedByTime(points);
    QList<Instant> moving;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i].speed > 0.1)
            moving.append(sorted[i].happens);
        if (i + 1 < sorted.size() && roundedMeters(sorted[i].position, sorted[i + 1].position) >= 50)
            moving.append(sorted[i].happens);
    }
    if (moving.isEmpty())
        return std::nullopt;
    std::sort(moving.begin(), moving.end());
    Instant start = moving.constFirst();
    for (qsizetype i = 1; i < moving.size(); ++i)
        if (micros(moving[i]) - micros(moving[i - 1]) >= 9LL * 3600 * 1'000'000)
            start = moving[i];
    return start;
}

void GpsDayCache::put(const QString& vehicleKey, GpsDayData data)
{
    m_entries.removeIf([&](const std::pair<QString, GpsDayData>& e) { return e.first == vehicleKey; });
    m_entries.append({vehicleKey, std::move(data)});
    while (m_entries.size() > kCapacity)
        m_entries.removeFirst();
}

const GpsDayData* GpsDayCache::find(const QString& vehicleKey) const
{
    for (const auto& entry : m_entries)
        if (entry.first == vehicleKey)
            return &entry.second;
    return nullptr;
}

const Provider<GpsDayCache> gpsDayCacheProvider{"gpsDayCache", ProviderScope::account, [](Ref&) { return GpsDayCache{}; }};

VehicleDaySummaryNotifier::VehicleDaySummaryNotifier(QString vehicleKey, Sources sources, GpsDayCache& cache, Clock& clock)
    : m_sources(std::move(sources)), m_cache(cache), m_clock(clock)
{
    m_summary.vehicleKey = std::move(vehicleKey);
    if (const GpsDayData* day = m_cache.find(m_summary.vehicleKey); day && !isOutsideCurrentDay(day->dayStart, m_clock.now())) {
        m_summary.points = day->points;
        m_summary.dayStart = day->dayStart;
        m_summary.updatedAt = day->computedAt;
        m_summary.hasMovement = hasMovement(day->points);
        if (!day->points.isEmpty()) {
            m_summary.lastPointAt = day->points.constLast().happens;
            m_summary.drivingMinutes = drivingMinutesFromPoints(day->points, day->computedAt);
            m_summary.odometerDistanceKm = odometerDistanceKm(day->points);
        }
        if (!day->track.isEmpty())
            m_summary.workPeriodStart = findWorkPeriodStart(day->track);
        m_track = day->track;
        m_trackLoaded = day->trackLoaded;
    }
    refresh();
    schedule();
}

VehicleDaySummaryNotifier::~VehicleDaySummaryNotifier() = default;

void VehicleDaySummaryNotifier::schedule()
{
    m_timer = m_clock.startTimer(kRefreshEvery, [this] {
        refresh();
        schedule();
    });
}

void VehicleDaySummaryNotifier::publish(VehicleDaySummary summary)
{
    m_summary = std::move(summary);
    if (onChanged)
        onChanged();
}

void VehicleDaySummaryNotifier::refresh(bool force)
{
    if (m_running && !force)
        return;
    const std::optional<GpsVehicle> vehicle = m_sources.vehicle ? m_sources.vehicle(m_summary.vehicleKey) : std::nullopt;
    if (!vehicle) {
        VehicleDaySummary empty;
        empty.vehicleKey = m_summary.vehicleKey;
        return publish(std::move(empty));
    }
    GpsProviderClient* client = m_sources.client ? m_sources.client(*vehicle) : nullptr;
    if (!client || !client->isSignedIn()) {
        VehicleDaySummary unavailable = m_summary;
        unavailable.providerAvailable = false;
        unavailable.isLoading = false;
        unavailable.isRefreshing = false;
        unavailable.drivingMinutes.reset();
        unavailable.odometerDistanceKm.reset();
        unavailable.workPeriodStart.reset();
        return publish(std::move(unavailable));
    }
    const Instant now = m_clock.now();
    const Instant dayStart = startOfSofiaDay(now);
    VehicleDaySummary next = m_summary;
    if (isOutsideCurrentDay(m_summary.dayStart, now))
        next.points.clear();
    Instant from = std::min(now.addSecs(-kTrackSeconds), dayStart);
    if (m_trackLoaded) {
        const std::optional<Instant> newest =
            !next.points.isEmpty() ? std::optional<Instant>(next.points.constLast().happens) : m_summary.updatedAt;
        from = newest ? incrementalFetchStart(dayStart, *newest) : dayStart;
    }
    const int request = ++m_request;
    m_running = true;
    next.error.reset();
    next.dayStart = dayStart;
    next.providerAvailable = true;
    next.isRefreshing = !next.points.isEmpty();
    next.isLoading = next.points.isEmpty();
    publish(std::move(next));
    startOwnedTask(m_guard.ticket(), u"gpsDaySummary"_s,
        [this, client, id = vehicle->id, from, dayStart, request, ticket = m_guard.ticket()] {
            return load(client, id, from, dayStart, request, ticket);
        });
}

QCoro::Task<void> VehicleDaySummaryNotifier::load(GpsProviderClient* client, QString vehicleId, Instant from,
    Instant dayStart, int request, AsyncGuard::Ticket ticket)
{
    GpsHistoryQuery query;
    query.vehicleId = std::move(vehicleId);
    query.from = from;
    query.to = m_clock.now();
    std::optional<QString> failure;
    QList<GpsHistoryPoint> fetched;
    try {
        fetched = co_await client->historyPoints(std::move(query));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!ticket || request != m_request)
        co_return;
    m_running = false;
    VehicleDaySummary next = m_summary;
    next.isLoading = false;
    next.isRefreshing = false;
    if (failure) {
        next.error = failure;
        co_return publish(std::move(next));
    }
    const Instant now = m_clock.now();
    QList<GpsHistoryPoint> today;
    for (const GpsHistoryPoint& p : std::as_const(fetched))
        if (!(p.happens < dayStart))
            today.append(p);
    next.points = mergeHistoryPoints(next.points, today);
    QList<GpsHistoryPoint> track;
    for (const GpsHistoryPoint& p : mergeHistoryPoints(m_track, fetched))
        if (!(p.happens < now.addSecs(-kTrackSeconds)))
            track.append(p);
    m_track = std::move(track);
    m_trackLoaded = true;
    if (!next.points.isEmpty()) {
        next.lastPointAt = next.points.constLast().happens;
        next.drivingMinutes = drivingMinutesFromPoints(next.points, now);
        next.odometerDistanceKm = odometerDistanceKm(next.points);
    }
    next.hasMovement = hasMovement(next.points);
    if (!m_track.isEmpty())
        next.workPeriodStart = findWorkPeriodStart(m_track);
    next.error.reset();
    next.providerAvailable = true;
    next.dayStart = dayStart;
    next.updatedAt = now;
    m_cache.put(next.vehicleKey, GpsDayData{dayStart, next.points, m_track, true, now});
    publish(std::move(next));
}

} // namespace quorvane

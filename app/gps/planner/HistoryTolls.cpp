/*
 * Turns raw GPS points into toll prices. historyTollRanges filters, splits and samples the points
 * and keys each range; HistoryTollService::plan compares those keys with the cache to estimate
 * requests, and calculate then prices the ranges one after another, first by matching and, if that
 * fails, by waypoints. Finished ranges go into the service's cache, which later plans and runs
 * read. HistoryTollNotifier drives this chain for a panel and publishes its state; because pricing
 * suspends, both classes check after a wait that they still exist before touching their members.
 */
#include "gps/planner/HistoryTolls.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/RoutingEnums.h"
#include "routing/api/RouteGeometry.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

QList<HistoryRangePoint> historyFallbackWaypoints(const QList<HistoryRangePoint>& points)
{
    const qsizetype n = points.size();
    if (n <= kHistoryTollFallbackWaypoints)
        return points;
    // The step is rounded up so that the walk tends to reach the end within its limit. For 100
    // points it is ceil(98 / 23) = 5, which takes indexes 0, 5, ... 95, and index 99 is added
    // after the loop: 21 points.
    const qsizetype k = std::max<qsizetype>(1, qsizetype(std::ceil(double(n - 2) / 23.0)));
    QList<HistoryRangePoint> out;
    QList<qsizetype> taken;
    // Stopping at 24 leaves room for the last point. With 48 points the step is 2, indexes 0 to 46
    // fill all 24 places and index 47 becomes the 25th.
    for (qsizetype i = 0; i < n && out.size() < kHistoryTollFallbackWaypoints - 1; i += k) {
        out.append(points[i]);
        taken.append(i);
    }
    if (taken.last() != n - 1)
        out.append(points[n - 1]);
    return out;
}

HistoryTollService::HistoryTollService(HistoryTollMatching matcher, Delay delay)
    : m_matcher(std::move(matcher)), m_delay(std::move(delay))
{
}

// The pointer refers to an entry inside m_cache and holds only until the cache changes, so
// calculate copies the entry before it can suspend or call remember.
const HistoryTollRangeResult* HistoryTollService::cached(const QString& key) const
{
    for (const auto& [k, v] : m_cache) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

void HistoryTollService::remember(const QString& key, HistoryTollRangeResult result)
{
    // Dropping an entry with the same key first keeps keys unique and makes the new price the
    // youngest entry. A lookup does not move an entry, so eviction follows the order of storing,
    // not of use.
    m_cache.removeIf([&](const auto& entry) { return entry.first == key; });
    m_cache.append({key, std::move(result)});
    while (m_cache.size() > kHistoryTollRangeCacheSize)
        m_cache.removeFirst();
}

// The estimate assumes a flat cost per uncached range: 83 such ranges give 249 calls and fit, 84
// give 252 and are over budget. It describes the cache at this moment; calculate looks up each key
// again.
HistoryTollPlan HistoryTollService::plan(QList<HistoryTollRange> ranges, int historyPoints, int sampledPoints) const
{
    HistoryTollPlan p;
    p.historyPoints = historyPoints;
    p.sampledPoints = sampledPoints;
    for (const HistoryTollRange& range : ranges) {
        if (const HistoryTollRangeResult* hit = cached(range.key)) {
            ++p.cachedRanges;
            if (hit->fallback)
                ++p.cachedFallbackRanges;
        } else {
            p.estimatedApiCalls += kHistoryTollCallsPerRange;
        }
    }
    // Moved only after the loop, which still reads the ranges.
    p.ranges = std::move(ranges);
    p.overBudget = p.estimatedApiCalls > kHistoryTollApiBudget;
    return p;
}

HistoryTollPreview HistoryTollService::preview(const HistoryTollPlan& plan) const
{
    return HistoryTollPreview{plan.estimatedApiCalls, int(plan.ranges.size()), plan.cachedRanges, plan.cachedFallbackRanges,
        plan.overBudget};
}

QCoro::Task<HistoryTollResult> HistoryTollService::calculateCounted(HistoryTollPlan plan, TruckVehicleProfile profile,
    std::function<void(int, int)> onProgress)
{
    // One counter per run, so that runs at the same time do not mix their counts.
    auto budget = std::make_shared<PtvRequestBudget>();
    // calculate gets a raw pointer to the counter; the shared pointer in this frame keeps it valid
    // across the wait. If calculate throws, the exception passes through here and no counts are
    // returned.
    auto running = calculate(std::move(plan), std::move(profile), std::move(onProgress), budget.get());
    HistoryTollResult result = co_await std::move(running);
    result.apiRequests = budget->ptvRequests + budget->tomTomRequests;
    result.billableTransactions = budget->billablePtvTransactions;
    co_return result;
}

QCoro::Task<HistoryTollResult> HistoryTollService::calculate(HistoryTollPlan plan, TruckVehicleProfile profile,
    std::function<void(int, int)> onProgress, PtvRequestBudget* budget)
{
    if (plan.overBudget)
        throw StateError(u"GPS history toll calculation would exceed the accuracy-safe API budget. Narrow the date range or "
                         "calculate a single movement range."_s);
    HistoryTollResult result;
    result.historyPoints = plan.historyPoints;
    result.sampledPoints = plan.sampledPoints;
    result.ranges = int(plan.ranges.size());
    int used = 0;
    int done = 0;
    // The service and its cache end with the account; each range after a wait asks it again.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    for (const HistoryTollRange& range : plan.ranges) {
        if (!alive)
            throw OwnerGoneError();
        HistoryTollRangeResult priced;
        if (const HistoryTollRangeResult* hit = cached(range.key)) {
            priced = *hit;
            ++result.cachedRanges;
        } else {
            // The pause separates ranges that make requests. The first range priced in a run
            // starts at once, and a range from the cache neither waits nor adds to the count, so a
            // fully cached run has no pause.
            if (used > 0 && m_delay) {
                co_await m_delay(kHistoryTollRangePause);
                if (!alive)
                    throw OwnerGoneError();
            }
            priced = co_await priceRange(range, profile, budget);
            // The service may have been destroyed during the wait, and remember would then write
            // into a cache that is gone.
            if (!alive)
                throw OwnerGoneError();
            used += priced.apiCalls;
            // Stored as soon as it is priced, so when a later range throws, a repeated run finds
            // this one in the cache. Prices from the waypoint fallback are kept in the same way,
            // with their flag.
            remember(range.key, priced);
        }
        for (auto it = priced.tollsByCountry.cbegin(); it != priced.tollsByCountry.cend(); ++it)
            result.tollsByCountry[it.key()] += it.value();
        result.totalToll += priced.tollPrice;
        if (priced.fallback) {
            ++result.fallbackRanges;
            result.anyFallback = true;
        }
        ++done;
        // Reported for cached ranges too, so the count reaches the total when the run completes.
        if (onProgress)
            onProgress(done, result.ranges);
    }
    co_return result;
}

namespace {

// With the matching in the frame: the service that holds it ends with the account.
QCoro::Task<HistoryTollRangeResult> priceByWaypoints(HistoryTollMatching matcher, HistoryTollRange range,
    TruckVehicleProfile profile, PtvRequestBudget* budget);

// Prices a range as the sum of its matched paths. It is all or nothing: no paths, a path without a
// route id or any exception discards the partial sum, and the whole range is priced again by
// waypoints, so no stretch is counted twice.
QCoro::Task<HistoryTollRangeResult> priceByMatching(HistoryTollMatching matcher, HistoryTollRange range,
    TruckVehicleProfile profile, PtvRequestBudget* budget)
{
    bool useFallback = false;
    HistoryTollRangeResult result;
    try {
        QList<TrackPosition> positions;
        for (const HistoryRangePoint& p : range.points)
            positions.append(TrackPosition{p.position.latitude, p.position.longitude, p.heading, p.time.toUtc()});
        // Caught below like a failed request, so a service without a match function still reaches
        // the waypoint pricing.
        if (!matcher.match)
            throw StateError(u"No track matching"_s);
        const QList<HistoryMatchedPath> paths = co_await matcher.match(positions, budget);
        if (paths.isEmpty())
            useFallback = true;
        for (const HistoryMatchedPath& path : paths) {
            if (useFallback)
                break;
            if (path.routeId.isEmpty()) {
                useFallback = true;
                break;
            }
            // Keeps the start index inside the points: with 40 points, 57 becomes 39 and -3
            // becomes 0. The inner max keeps the upper bound from falling to -1 for an empty
            // range, which would break clamp's precondition.
            const qsizetype index = std::clamp<qsizetype>(path.startIndex, 0, std::max<qsizetype>(0, range.points.size() - 1));
            const Instant departure = range.points.isEmpty() ? Instant() : range.points[index].time.toUtc();
            const RouteResult toll = co_await matcher.priceRouteId(path.routeId, departure, profile, budget);
            // A path without a toll total adds 0 and does not trigger the fallback.
            result.tollPrice += toll.tollTotal.value_or(0);
            if (toll.tollsByCountry) {
                for (auto it = toll.tollsByCountry->cbegin(); it != toll.tollsByCountry->cend(); ++it)
                    result.tollsByCountry[it.key()] += it.value();
            }
        }
        // Grows with the number of paths: one path gives 3, the figure the plan assumes per range,
        // while four give 6.
        result.apiCalls = int(paths.size()) + 2;
    } catch (...) {
        // A co_await is not allowed inside a catch handler, so the handler only sets the flag and
        // the fallback is awaited after it.
        useFallback = true;
    }
    if (useFallback)
        co_return co_await priceByWaypoints(std::move(matcher), std::move(range), std::move(profile), budget);
    co_return result;
}

// The last resort for a range. Nothing is caught here, so a failure passes through priceByMatching
// and ends the calculation that asked for the price.
QCoro::Task<HistoryTollRangeResult> priceByWaypoints(HistoryTollMatching matcher, HistoryTollRange range,
    TruckVehicleProfile profile, PtvRequestBudget* budget)
{
    const QList<HistoryRangePoint> waypoints = historyFallbackWaypoints(range.points);
    QList<LatLng> positions;
    for (const HistoryRangePoint& p : waypoints)
        positions.append(p.position);
    // The whole range gets a single departure, the time of its first point, unlike matching, where
    // each path has its own.
    const Instant departure = range.points.isEmpty() ? Instant() : range.points.first().time.toUtc();
    if (!matcher.priceWaypoints)
        throw StateError(u"History toll estimate unavailable. A verified TomTom match is required."_s);
    const RouteResult toll = co_await matcher.priceWaypoints(departure, std::move(profile), positions, budget);
    HistoryTollRangeResult result;
    result.tollPrice = toll.tollTotal.value_or(0);
    if (toll.tollsByCountry)
        result.tollsByCountry = *toll.tollsByCountry;
    result.apiCalls = 3;
    result.fallback = true;
    co_return result;
}

} // namespace

// A plain function, not a coroutine: it copies m_matcher into the frame of a free coroutine and
// returns its task, so the pricing itself does not refer back to this object.
QCoro::Task<HistoryTollRangeResult> HistoryTollService::priceRange(HistoryTollRange range, TruckVehicleProfile profile,
    PtvRequestBudget* budget)
{
    return priceByMatching(m_matcher, std::move(range), std::move(profile), budget);
}

QList<QList<HistoryRangePoint>> splitHistoryIntoDrivingRanges(const QList<HistoryRangePoint>& points)
{
    QList<QList<HistoryRangePoint>> ranges;
    QList<HistoryRangePoint> current;
    bool inRange = false;
    std::optional<double> lastReading;
    const auto close = [&] {
        if (current.size() >= 2)
            ranges.append(current);
        current.clear();
    };
    for (const HistoryRangePoint& point : points) {
        // A missing ignition or engine report counts as off, so it can keep a range from opening,
        // and a missing ignition report closes an open one.
        const bool ignition = point.ignition.value_or(false);
        const bool engine = point.engine.value_or(false);
        const std::optional<double> reading = point.odometerKm;
        const bool moved = reading && lastReading && std::abs(*reading - *lastReading) > 0.0001;
        // With no earlier reading there is nothing to compare, so the first reading with ignition
        // and engine on opens a range. After a stored reading of 120.0, another 120.0 does not
        // open one, but 120.2 does, and the range begins at that point.
        const bool opens = ignition && engine && (moved || (reading && !lastReading));
        if (opens && !inRange) {
            current = {point};
            inRange = true;
            lastReading = reading;
        } else if (inRange && ignition) {
            current.append(point);
            if (reading)
                lastReading = reading;
        } else if (inRange) {
            // The closing point belongs to no range, and its reading is forgotten with the range.
            close();
            inRange = false;
            lastReading = std::nullopt;
        } else if (reading) {
            // Readings between ranges are stored, so a parked vehicle that has reported its
            // odometer must move before the next range opens.
            lastReading = reading;
        }
    }
    // History can end while the vehicle is still driving; without this the last range would be
    // lost.
    if (inRange)
        close();
    return ranges;
}

QString historyTollRangeKey(const QString& profileKey, const QList<HistoryRangePoint>& samples)
{
    QStringList parts;
    parts.reserve(samples.size());
    for (const HistoryRangePoint& p : samples) {
        const std::int64_t micros = p.time.toUtc().microsSinceEpoch();
        // Integer division rounds towards zero, so times before the epoch need their own branch to
        // round down: -1500 microseconds gives -((1500 + 999) / 1000) = -2, where plain division
        // would give -1.
        const std::int64_t millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
        parts.append(QString::number(p.position.latitude, 'f', 5) + u',' + QString::number(p.position.longitude, 'f', 5)
            + u',' + QString::number(millis));
    }
    return profileKey + u"::"_s + parts.join(u'|');
}

// This text is part of every cache key built by historyTollRanges. A setting that changes the
// price must appear in it, or a price cached for one truck would be returned for another. Lists
// are joined in their stored order, so the same countries in a different order make a different
// key.
QString truckProfileFingerprint(const TruckVehicleProfile& profile)
{
    const auto flag = [](bool value) { return value ? u"true"_s : u"false"_s; };
    QStringList lowEmissionZones;
    for (const LowEmissionZoneApproval approval : profile.lowEmissionZoneApprovals)
        lowEmissionZones.append(storedValue(approval));
    return QStringList{profile.profile, QString::number(axleCountNumber(profile.axles)), QString::number(profile.weight),
        QString::number(profile.maxAxleWeight), QString::number(profile.maxHeight), QString::number(profile.length),
        QString::number(profile.width), QString::number(profile.heightAboveFrontAxle), QString::number(profile.emptyWeight),
        QString::number(profile.totalPermittedWeight), QString::number(profile.totalTechnicallyPermittedWeight),
        emissionClassCode(profile.euroNorm), routingModeCode(profile.routingMode), flag(profile.avoidTolls),
        flag(profile.considerTraffic), QString::number(profile.trailerCount),
        tunnelRestrictionCodeText(profile.tunnelRestrictionCode), profile.excludeCountries.join(u','),
        profile.shippedHazardousGoods.join(u','), lowEmissionZones.join(u',')}
        .join(u'|');
}

namespace {

bool isUsableTollPosition(const LatLng& p)
{
    // The point 0, 0 lies within both limits and needs its own test; a position with just one zero
    // coordinate is accepted.
    return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::abs(p.latitude) <= 90
        && std::abs(p.longitude) <= 180 && !(p.latitude == 0 && p.longitude == 0);
}

bool samePosition(const LatLng& a, const LatLng& b)
{
    return a.latitude == b.latitude && a.longitude == b.longitude;
}

std::optional<double> bearingBetween(const LatLng& from, const LatLng& to)
{
    // Equal positions have no direction. Returning nothing keeps them apart from a true bearing of
    // 0.
    if (samePosition(from, to))
        return std::nullopt;
    return bearingDegrees(from, to);
}

// The turn between two directions, from 0 to 180 whichever way it goes: 350 and 10 differ by 340,
// which becomes 20.
double smallestAngle(double a, double b)
{
    double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// Positions compared as the simplified line writes them: to 6 decimals.
QString positionText(const LatLng& p)
{
    return QString::number(p.latitude, 'f', 6) + u',' + QString::number(p.longitude, 'f', 6);
}

QList<HistoryRangePoint> thinSamples(const QList<HistoryRangePoint>& samples)
{
    if (samples.size() < 3)
        return samples;
    QList<LatLng> line;
    line.reserve(samples.size());
    for (const HistoryRangePoint& p : samples)
        line.append(p.position);
    // simplifyPolyline works on bare positions, so its result is matched back to the samples by
    // position text to recover their times and headings.
    const QList<LatLng> simplified = simplifyPolyline(line);
    if (simplified.size() > 2) {
        QHash<QString, qsizetype> firstAt;
        // The inner lookup returns an index already stored, so a position that occurs at samples 2
        // and 7 stays mapped to 2.
        for (qsizetype i = 0; i < samples.size(); ++i)
            firstAt.insert(positionText(samples[i].position), firstAt.value(positionText(samples[i].position), i));
        QList<HistoryRangePoint> thinned;
        for (const LatLng& position : simplified) {
            const auto found = firstAt.constFind(positionText(position));
            if (found != firstAt.cend())
                thinned.append(samples[*found]);
        }
        if (thinned.size() >= 2) {
            // The ends are compared as text and put back if the lookup did not yield them, so the
            // priced line still starts and finishes where the range does.
            if (positionText(thinned.first().position) != positionText(samples.first().position))
                thinned.prepend(samples.first());
            if (positionText(thinned.last().position) != positionText(samples.last().position))
                thinned.append(samples.last());
            return thinned;
        }
    }
    // Reached when the line simplifies to two points or fewer, or when fewer than two of them are
    // found among the samples.
    return {samples.first(), samples.last()};
}

} // namespace

QList<HistoryRangePoint> historyTollValidPoints(QList<HistoryRangePoint> points)
{
    // A stable sort leaves points with equal times in the order they arrived, so the same input
    // gives the same samples and the same cache key.
    std::stable_sort(points.begin(), points.end(),
        [](const HistoryRangePoint& a, const HistoryRangePoint& b) { return a.time < b.time; });
    QList<HistoryRangePoint> valid;
    valid.reserve(points.size());
    for (const HistoryRangePoint& p : std::as_const(points)) {
        if (!isUsableTollPosition(p.position))
            continue;
        // Compares with the last kept point only, so a vehicle that stands still leaves its first
        // point there, while a route from A to B and back to A keeps all three.
        if (!valid.isEmpty() && samePosition(valid.last().position, p.position))
            continue;
        valid.append(p);
    }
    return valid;
}

QList<HistoryRangePoint> sampleHistoryTollRange(const QList<HistoryRangePoint>& range)
{
    if (range.size() < 2)
        return {};
    // Distance, time and turn below are measured from the last kept point, not from the
    // neighbouring one, so many small steps add up until one of the limits is reached.
    QList<HistoryRangePoint> samples{range.first()};
    std::optional<double> bearing = bearingBetween(range[0].position, range[1].position);
    const HistoryRangePoint* last = &range.first();
    for (qsizetype i = 1; i + 1 < range.size(); ++i) {
        const HistoryRangePoint& p = range[i];
        // Rounded before the comparison, so 499.6 m counts as 500. A distance that is not finite
        // becomes 0, which leaves the time limit as the way to keep the point.
        double metres = std::round(vincentyDistanceMeters(last->position, p.position));
        if (!std::isfinite(metres))
            metres = 0;
        // Whole seconds, cut off: a gap of 179.9 s counts as 179 and does not reach the limit.
        const std::int64_t gapSecs = std::abs(p.time.microsSinceEpoch() - last->time.microsSinceEpoch()) / 1000000;
        double turn = 0;
        const std::optional<double> towards = bearingBetween(last->position, p.position);
        // Reported headings are used when both points have one; otherwise the direction of the
        // last kept leg is compared with the direction to this point.
        if (p.heading && last->heading)
            turn = smallestAngle(*p.heading, *last->heading);
        else if (bearing && towards)
            turn = smallestAngle(*bearing, *towards);
        // A turn from 90 to 120 degrees keeps a point 210 m away but not one 150 m away, unless
        // 180 s have passed.
        if (metres >= 500 || gapSecs >= 180 || (turn >= 25 && metres >= 200)) {
            samples.append(p);
            last = &range[i];
            if (towards)
                bearing = towards;
        }
    }
    // The loop stops before the last point, so it is added here exactly once, however close it is.
    samples.append(range.last());
    return thinSamples(samples);
}

HistoryTollRanges historyTollRanges(const QList<HistoryRangePoint>& points, const TruckVehicleProfile& profile)
{
    HistoryTollRanges out;
    out.historyPoints = int(points.size());
    const QList<HistoryRangePoint> valid = historyTollValidPoints(points);
    if (valid.size() < 2) {
        out.sampledPoints = int(valid.size());
        return out;
    }
    QList<QList<HistoryRangePoint>> ranges = splitHistoryIntoDrivingRanges(valid);
    if (ranges.isEmpty())
        ranges = {valid};
    const QString profileKey = truckProfileFingerprint(profile);
    for (const QList<HistoryRangePoint>& range : std::as_const(ranges)) {
        QList<HistoryRangePoint> samples = sampleHistoryTollRange(range);
        if (samples.size() < 2)
            continue;
        out.sampledPoints += int(samples.size());
        // Braces evaluate their elements from left to right, so the key is built from the samples
        // before they are moved into the range.
        out.ranges.append(HistoryTollRange{historyTollRangeKey(profileKey, samples), std::move(samples)});
    }
    return out;
}

HistoryTollNotifier::HistoryTollNotifier(std::shared_ptr<HistoryTollService> service, RangeCutter cut)
    : m_service(std::move(service)), m_cut(std::move(cut))
{
}

// Coroutines and progress callbacks hold their own share of this flag, so they can still read it
// after the notifier is gone and learn not to touch it.
HistoryTollNotifier::~HistoryTollNotifier()
{
    *m_alive = false;
}

int HistoryTollNotifier::addListener(std::function<void()> listener)
{
    return m_listeners.add(std::move(listener));
}

void HistoryTollNotifier::publish(HistoryTollPanelState next)
{
    // The state is replaced before the listeners run, so a listener that reads state() sees the
    // new one.
    m_state = std::move(next);
    m_listeners.notify();
}

void HistoryTollNotifier::clear()
{
    // The fresh state has no keys, so the key comparison in a running calculation or preview no
    // longer holds and its answer is discarded.
    publish(HistoryTollPanelState{});
}

QCoro::Task<void> HistoryTollNotifier::calculate(QList<HistoryRangePoint> points, QString key, TruckVehicleProfile profile)
{
    // Starting from a copy of the present state leaves the preview fields as they are, so a
    // calculation does not erase a preview.
    HistoryTollPanelState next = m_state;
    next.calculationKey = key;
    next.result = std::nullopt;
    next.rangesDone = 0;
    next.rangesTotal = 0;
    if (points.size() <= 1) {
        next.error = u"Not enough history points for toll calculation"_s;
        next.calculating = false;
        publish(std::move(next));
        co_return;
    }
    next.error = std::nullopt;
    next.calculating = true;
    publish(std::move(next));

    const std::shared_ptr<bool> alive = m_alive;
    // The flag is tested first: after the notifier is destroyed, reading m_state would be invalid.
    const auto current = [this, alive, key] { return *alive && m_state.calculationKey == key; };
    std::optional<HistoryTollResult> result;
    std::exception_ptr failure;
    try {
        const HistoryTollRanges cut = m_cut ? m_cut(points) : historyTollRanges(points, profile);
        const HistoryTollPlan plan = m_service->plan(cut.ranges, cut.historyPoints, cut.sampledPoints);
        // The plan is made from the same profile that is used for pricing, and the profile is
        // moved only here, after the cutting has read it.
        auto running = m_service->calculateCounted(plan, std::move(profile), [this, current](int done, int total) {
            if (!current())
                return;
            // Copied from the state at this moment rather than from the one published at the
            // start, so a preview finished in the meantime survives.
            HistoryTollPanelState progress = m_state;
            progress.rangesDone = done;
            progress.rangesTotal = total;
            publish(std::move(progress));
        });
        result = co_await std::move(running);
    } catch (...) {
        // Held back until the key has been checked, so an error from an outdated calculation is
        // not shown either.
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    HistoryTollPanelState done = m_state;
    done.calculating = false;
    if (result) {
        done.result = std::move(result);
        // Takes the total from the last progress report; a plan without ranges made no report and
        // stays at 0 of 0.
        done.rangesDone = done.rangesTotal;
        done.error = std::nullopt;
    } else {
        done.error = failureText(failure);
        done.result = std::nullopt;
        done.rangesDone = 0;
        done.rangesTotal = 0;
    }
    publish(std::move(done));
}

// Makes no requests: it cuts the points and compares their keys with the cache. There is no
// co_await in the body, so the check before the final publish covers changes made by what it
// calls, such as a listener that runs clear() during the first publish.
QCoro::Task<void> HistoryTollNotifier::preview(QList<HistoryRangePoint> points, QString key, TruckVehicleProfile profile)
{
    HistoryTollPanelState next = m_state;
    next.previewKey = key;
    if (points.size() <= 1) {
        // Too few points give a preview of zeros and no error, whereas calculate reports an error
        // for the same input.
        next.preview = HistoryTollPreview{};
        next.previewError = std::nullopt;
        next.previewing = false;
        publish(std::move(next));
        co_return;
    }
    next.previewing = true;
    next.previewError = std::nullopt;
    publish(std::move(next));

    const std::shared_ptr<bool> alive = m_alive;
    std::optional<HistoryTollPreview> preview;
    std::exception_ptr failure;
    try {
        const HistoryTollRanges cut = m_cut ? m_cut(points) : historyTollRanges(points, profile);
        preview = m_service->preview(m_service->plan(cut.ranges, cut.historyPoints, cut.sampledPoints));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || m_state.previewKey != key)
        co_return;
    HistoryTollPanelState done = m_state;
    done.previewing = false;
    if (preview) {
        done.preview = preview;
    } else {
        // An earlier preview is removed on failure, so an estimate for another selection does not
        // stand beside the error.
        done.preview = std::nullopt;
        done.previewError = failureText(failure);
    }
    publish(std::move(done));
}

} // namespace quorvane

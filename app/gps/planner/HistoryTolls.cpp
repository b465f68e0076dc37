#include "gps/planner/HistoryTolls.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

QList<HistoryRangePoint> historyFallbackWaypoints(const QList<HistoryRangePoint>& points)
{
    const qsizetype n = points.size();
    if (n <= kHistoryTollFallbackWaypoints)
        return points;
    const qsizetype k = std::max<qsizetype>(1, qsizetype(std::ceil(double(n - 2) / 23.0)));
    QList<HistoryRangePoint> out;
    QList<qsizetype> taken;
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
    m_cache.removeIf([&](const auto& entry) { return entry.first == key; });
    m_cache.append({key, std::move(result)});
    while (m_cache.size() > kHistoryTollRangeCacheSize)
        m_cache.removeFirst();
}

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
    for (const HistoryTollRange& range : plan.ranges) {
        HistoryTollRangeResult priced;
        if (const HistoryTollRangeResult* hit = cached(range.key)) {
            priced = *hit;
            ++result.cachedRanges;
        } else {
            if (used > 0 && m_delay)
                co_await m_delay(kHistoryTollRangePause);
            priced = co_await priceRange(range, profile, budget);
            used += priced.apiCalls;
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
        if (onProgress)
            onProgress(done, result.ranges);
    }
    co_return result;
}

QCoro::Task<HistoryTollRangeResult> HistoryTollService::priceRange(HistoryTollRange range, TruckVehicleProfile profile,
    PtvRequestBudget* budget)
{
    bool useFallback = false;
    HistoryTollRangeResult result;
    try {
        QList<TrackPosition> positions;
        for (const HistoryRangePoint& p : range.points)
            positions.append(TrackPosition{p.position.latitude, p.position.longitude, p.heading, p.time.toUtc()});
        if (!m_matcher.match)
            throw StateError(u"No track matching"_s);
        const QList<HistoryMatchedPath> paths = co_await m_matcher.match(positions, budget);
        if (paths.isEmpty())
            useFallback = true;
        for (const HistoryMatchedPath& path : paths) {
            if (useFallback)
                break;
            if (path.routeId.isEmpty()) {
                useFallback = true;
                break;
            }
            const qsizetype index = std::clamp<qsizetype>(path.startIndex, 0, std::max<qsizetype>(0, range.points.size() - 1));
            const Instant departure = range.points.isEmpty() ? Instant() : range.points[index].time.toUtc();
            const RouteResult toll = co_await m_matcher.priceRouteId(path.routeId, departure, profile, budget);
            result.tollPrice += toll.tollTotal.value_or(0);
            if (toll.tollsByCountry) {
                for (auto it = toll.tollsByCountry->cbegin(); it != toll.tollsByCountry->cend(); ++it)
                    result.tollsByCountry[it.key()] += it.value();
            }
        }
        result.apiCalls = int(paths.size()) + 2;
    } catch (...) {
        useFallback = true;
    }
    if (useFallback)
        co_return co_await priceRangeByWaypoints(std::move(range), std::move(profile), budget);
    co_return result;
}

QCoro::Task<HistoryTollRangeResult> HistoryTollService::priceRangeByWaypoints(HistoryTollRange range, TruckVehicleProfile profile,
    PtvRequestBudget* budget)
{
    const QList<HistoryRangePoint> waypoints = historyFallbackWaypoints(range.points);
    QList<LatLng> positions;
    for (const HistoryRangePoint& p : waypoints)
        positions.append(p.position);
    const Instant departure = range.points.isEmpty() ? Instant() : range.points.first().time.toUtc();
    if (!m_matcher.priceWaypoints)
        throw StateError(u"History toll estimate unavailable. A verified TomTom match is required."_s);
    const RouteResult toll = co_await m_matcher.priceWaypoints(departure, std::move(profile), positions, budget);
    HistoryTollRangeResult result;
    result.tollPrice = toll.tollTotal.value_or(0);
    if (toll.tollsByCountry)
        result.tollsByCountry = *toll.tollsByCountry;
    result.apiCalls = 3;
    result.fallback = true;
    co_return result;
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
        const bool ignition = point.ignition.value_or(false);
        const bool engine = point.engine.value_or(false);
        const std::optional<double> reading = point.odometerKm;
        const bool moved = reading && lastReading && std::abs(*reading - *lastReading) > 0.0001;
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
            lastReading = reading;
        }
    }
    if (inRange)
        close();
    return ranges;
}

QString historyTollRangeKey(const QString& profileText, const QList<HistoryRangePoint>& points)
{
    QStringList parts;
    parts.reserve(points.size());
    for (const HistoryRangePoint& p : points)
        parts.append(QString::number(p.position.latitude, 'g', 12) + u',' + QString::number(p.position.longitude, 'g', 12)
            + u',' + QString::number(p.time.microsSinceEpoch() / 1000000));
    return profileText + u"::"_s + parts.join(u'|');
}

HistoryTollRanges historyTollRanges(const QList<HistoryRangePoint>& points, const TruckVehicleProfile& profile)
{
    HistoryTollRanges out;
    out.historyPoints = int(points.size());
    const QString profileText = profile.ownTextForm();
    for (const QList<HistoryRangePoint>& range : splitHistoryIntoDrivingRanges(points)) {
        out.sampledPoints += int(range.size());
        out.ranges.append(HistoryTollRange{historyTollRangeKey(profileText, range), range});
    }
    return out;
}

HistoryTollNotifier::HistoryTollNotifier(std::shared_ptr<HistoryTollService> service, RangeCutter cut)
    : m_service(std::move(service)), m_cut(std::move(cut))
{
}

HistoryTollNotifier::~HistoryTollNotifier()
{
    *m_alive = false;
}

int HistoryTollNotifier::addListener(std::function<void()> listener)
{
    const int id = ++m_nextListener;
    m_listeners.insert(id, std::move(listener));
    return id;
}

void HistoryTollNotifier::publish(HistoryTollPanelState next)
{
    m_state = std::move(next);
    // A listener may remove itself.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners)
        listener();
}

void HistoryTollNotifier::clear()
{
    publish(HistoryTollPanelState{});
}

QCoro::Task<void> HistoryTollNotifier::calculate(QList<HistoryRangePoint> points, QString key, TruckVehicleProfile profile)
{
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
    const auto current = [this, alive, key] { return *alive && m_state.calculationKey == key; };
    std::optional<HistoryTollResult> result;
    std::exception_ptr failure;
    try {
        const HistoryTollRanges cut = m_cut ? m_cut(points) : historyTollRanges(points, profile);
        const HistoryTollPlan plan = m_service->plan(cut.ranges, cut.historyPoints, cut.sampledPoints);
        auto running = m_service->calculateCounted(plan, std::move(profile), [this, current](int done, int total) {
            if (!current())
                return;
            HistoryTollPanelState progress = m_state;
            progress.rangesDone = done;
            progress.rangesTotal = total;
            publish(std::move(progress));
        });
        result = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    HistoryTollPanelState done = m_state;
    done.calculating = false;
    if (result) {
        done.result = std::move(result);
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

QCoro::Task<void> HistoryTollNotifier::preview(QList<HistoryRangePoint> points, QString key, TruckVehicleProfile profile)
{
    HistoryTollPanelState next = m_state;
    next.previewKey = key;
    if (points.size() <= 1) {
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
        done.preview = std::nullopt;
        done.previewError = failureText(failure);
    }
    publish(std::move(done));
}

} // namespace quorvane

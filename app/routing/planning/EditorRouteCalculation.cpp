#include "routing/planning/EditorRouteCalculation.h"
#include "routing/planning/RouteTimes.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/GeoMath.h"
#include "core/util/RoutingCountries.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/TruckProfileForms.h"
#include "routing/planning/TruckApproach.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <memory>
#include <type_traits>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace editor_route_calculation {

const QString kPreparing = u"Preparing route calculation..."_s;
const QString kValidating = u"Validating locations"_s;
const QString kCalculating = u"Checking truck routes..."_s;
const QString kPreparingMap = u"Preparing route map..."_s;
const QString kFindingApproach = u"Finding a truck approach..."_s;

// "2 of 4 route legs checked": the same words in both languages, as the other progress lines.
QString legsChecked(int done, int legs)
{
    return QString::number(done) + u" of "_s + QString::number(legs) + u" route legs checked"_s;
}

class LegTimedOut : public std::runtime_error {
public:
    LegTimedOut() : std::runtime_error("leg timed out") {}
};

// The first of a leg's answer and its time limit: whichever comes first resumes the waiting run;
// the other finds the race decided and is dropped.
struct Race {
    std::coroutine_handle<> waiting;
    std::optional<RouteResult> result;
    std::exception_ptr failure;
    bool decided = false;
    TimerHandle timer;

    // `fromTimer`: the timer's own callback decides; it must not cancel (destroy) itself.
    void decide(bool fromTimer = false)
    {
        if (decided)
            return;
        decided = true;
        if (!fromTimer)
            timer.cancel();
        // Resumed from the event loop, never from inside the deciding coroutine: the waiting run
        // may end and free frames that the decider is still returning through.
        if (auto handle = std::exchange(waiting, nullptr))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
};

struct RaceAwaiter {
    std::shared_ptr<Race> race;
    bool await_ready() const noexcept { return race->decided; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiting = handle; }
    void await_resume() const
    {
        if (race->failure)
            std::rethrow_exception(race->failure);
    }
};

QCoro::Task<void> runLeg(std::shared_ptr<Race> race, QCoro::Task<RouteResult> work)
{
    try {
        RouteResult value = co_await std::move(work);
        if (!race->decided)
            race->result = std::move(value);
    } catch (...) {
        if (!race->decided)
            race->failure = std::current_exception();
    }
    race->decide();
}

// One leg through the approach search; the search's own state lives in this frame.
QCoro::Task<RouteResult> approachLeg(TruckRouteCalculation::RouteCall call, std::shared_ptr<TruckApproachCaches> caches,
    Clock& clock, LatLng from, bool fromCityLevel, LatLng to, bool toCityLevel, std::function<bool()> isCurrent,
    TruckVehicleProfile profile, std::function<void(int, int)> onApproachAttempt, TruckApproachProvider provider,
    std::optional<Instant> departure)
{
    TruckRouteCalculation calculation(std::move(call), *caches, clock);
    calculation.setProvider(std::move(provider), departure);
    auto leg = calculation.calculateLeg(to, toCityLevel, std::move(isCurrent), from, fromCityLevel, std::move(profile),
        std::move(onApproachAttempt));
    VerifiedLegRoute verified = co_await std::move(leg);
    co_return verified.route;
}

bool samePosition(const ActivityFormRow& a, const ActivityFormRow& b)
{
    return isSameValidCoordinate(a.location, b.location);
}

Json legCacheEntry(const ActivityFormRow& from, const ActivityFormRow& to, const ActivityFormRow& written)
{
    Json points = Json::array();
    for (const QList<double>& p : written.routePointsToNext.value_or(QList<QList<double>>{}))
        points.push_back(Json::array({p.value(0), p.value(1)}));
    Json entry = Json::object();
    entry["from"] = Json::array({from.location->latitude, from.location->longitude});
    entry["to"] = Json::array({to.location->latitude, to.location->longitude});
    entry["distance"] = written.distanceToNext.value_or(0);
    entry["time"] = written.timeToNext.value_or(0);
    entry["points"] = points;
    entry["provider"] = written.routingProviderToNext ? Json(*written.routingProviderToNext) : Json(nullptr);
    entry["tollTotal"] = written.tollCostToNext ? Json(*written.tollCostToNext) : Json(nullptr);
    return entry;
}

std::optional<LatLng> cachedPosition(const Json& pair)
{
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number())
        return std::nullopt;
    return LatLng{pair[0].get<double>(), pair[1].get<double>()};
}

// Whether the cached leg was calculated between the rows' very positions.
bool cachedAt(const Json& entry, const ActivityFormRow& from, const ActivityFormRow& to)
{
    return entry.is_object() && from.location && to.location
        && cachedPosition(entry.value("from", Json())) == from.location && cachedPosition(entry.value("to", Json())) == to.location;
}

// Writes a cached leg (at the rows' positions, valid, with a line) into the row.
void applyCachedLeg(const Json& entry, ActivityFormRow& row)
{
    QList<QList<double>> points;
    for (const Json& p : entry.value("points", Json::array()))
        points.append({p[0].get<double>(), p[1].get<double>()});
    row.routePointsToNext = points;
    row.distanceToNext = entry["distance"].get<double>();
    row.timeToNext = entry["time"].get<qint64>();
    if (entry["provider"].is_string())
        row.routingProviderToNext = entry["provider"].get<QString>();
    if (entry["tollTotal"].is_number())
        row.tollCostToNext = entry["tollTotal"].get<double>();
}

void writeLeg(ActivityFormRow& row, const RouteResult& route, const QList<LatLng>& line)
{
    QList<QList<double>> points;
    points.reserve(line.size());
    for (const LatLng& p : line)
        points.append({p.latitude, p.longitude});
    row.routePointsToNext = points;
    row.distanceToNext = double(route.details.distance);
    row.timeToNext = route.details.travelTime;
    row.trafficDelayToNext = route.details.trafficDelay;
    row.routingProviderToNext = route.provider;
    row.tollCostToNext = route.tollTotal;
    row.tollsByCountry = route.tollsByCountry;
    row.tollSourceToNext = route.tollSource;
    row.tollErrorToNext = route.tollError;
    QList<Json> violations;
    for (const RouteViolation& v : route.details.violations)
        violations.append(records::toJson(v));
    row.routeViolationsToNext = violations;
    row.routeAccessToNext.clear();
    for (const WaypointApproach& a : route.approaches)
        row.routeAccessToNext.append(records::toJson(a));
}

// The unmatched waypoints of a PTV answer as the stop(s) the truck cannot reach.
std::optional<EndpointAccessException> endpointAccessFromError(std::exception_ptr error, LatLng from, LatLng to)
{
    try {
        std::rethrow_exception(error);
    } catch (const EndpointAccessException& e) {
        return e;
    } catch (const PtvWaypointMatchException& e) {
        const bool start = e.indexes().contains(0), end = e.indexes().contains(1);
        if (!start && !end)
            return std::nullopt;
        return EndpointAccessException(start ? std::optional(from) : std::nullopt, end ? std::optional(to) : std::nullopt, true);
    } catch (...) {
        return std::nullopt;
    }
}

Instant departureOf(const ActivityFormRow& row, const Instant& now)
{
    return appointmentInstant(row, now);
}

} // namespace editor_route_calculation

bool isValidCachedLeg(const Json& leg)
{
    using editor_route_calculation::cachedPosition;
    if (!leg.is_object())
        return false;
    const Json distance = leg.value("distance", Json()), time = leg.value("time", Json());
    if (!distance.is_number() || !std::isfinite(distance.get<double>()) || distance.get<double>() < 0 || !time.is_number()
        || time.get<double>() < 0)
        return false;
    if (!isValidLatLng(cachedPosition(leg.value("from", Json()))) || !isValidLatLng(cachedPosition(leg.value("to", Json()))))
        return false;
    const Json points = leg.value("points", Json());
    if (!points.is_array() || points.empty())
        return false;
    return std::all_of(points.begin(), points.end(), [](const Json& p) { return isValidLatLng(cachedPosition(p)); });
}

QString truckAccessCacheKey(const TruckVehicleProfile& p, const std::optional<Truck>& trailer, double goodsWeightKg,
    const QString& engine, const QList<ActivityFormRow>& rows)
{
    const auto orNull = [](const auto& value) -> QString {
        if (!value)
            return u"null"_s;
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            return *value;
        else if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, AxleCount>)
            return QString::number(axleCountNumber(*value));
        else
            return QString::number(*value);
    };
    QString trailerText = u"no_trailer"_s;
    if (trailer) {
        trailerText = u"["_s
            + QStringList{trailer->id, orNull(trailer->heightCm), orNull(trailer->lengthCm), orNull(trailer->widthCm),
                orNull(trailer->maxAxleLoadKg), orNull(trailer->emptyWeightKg), orNull(trailer->totalPermittedWeightKg),
                orNull(trailer->axleCount), orNull(trailer->vehicleProfile)}
                  .join(u", "_s)
            + u"]"_s;
    }
    QStringList approvals;
    for (const LowEmissionZoneApproval a : p.lowEmissionZoneApprovals)
        approvals.append(lowEmissionZoneApprovalCode(a));
    QStringList signatures;
    for (const ActivityFormRow& row : rows) {
        signatures.append(QStringList{row.dateTime ? row.dateTime->toIsoUtc() : QString(),
            row.timeType ? QString(enumName(*row.timeType)) : u"null"_s, row.dateTime ? orNull(row.timeZone) : QString(),
            row.isCityLevelLocation ? u"true"_s : u"false"_s}
                              .join(u':'));
    }
    const QStringList parts{QString::fromStdString(truckVehicleRoutingRequest(p).dump()), p.profile,
        QString::number(axleCountNumber(p.axles)), QString::number(p.weight), QString::number(p.maxHeight), QString::number(p.length),
        QString::number(p.width), u"EmissionClass."_s + enumName(p.euroNorm), u"RoutingMode."_s + enumName(p.routingMode),
        p.avoidTolls ? u"true"_s : u"false"_s, p.excludeCountries.join(u','), trailerText,
        QString::number(std::llround(goodsWeightKg)), engine, approvals.join(u','), tunnelRestrictionCodeText(p.tunnelRestrictionCode),
        signatures.join(u',')};
    return u"truck_access_all_providers_v3_"_s + parts.join(u'_');
}

EditorRouteCalculation::EditorRouteCalculation(RouteDraftController& draft, Clock& clock, EditorRouteCalculationHooks hooks,
    QObject* parent)
    : QObject(parent), m_draft(draft), m_clock(clock), m_hooks(std::move(hooks))
{
}

EditorRouteCalculation::~EditorRouteCalculation() = default;

void EditorRouteCalculation::install()
{
    RouteDraftHooks hooks = m_draft.hooks();
    QPointer<EditorRouteCalculation> self(this);
    hooks.calculateRoute = [self](int leg) {
        if (self)
            startOwnedTask(self.data(), u"editorRouteCalculation"_s, [self, leg] { return self->run(leg); });
    };
    m_draft.setHooks(std::move(hooks));
}

QCoro::Task<RouteResult> EditorRouteCalculation::legWithin(TruckVehicleProfile profile, ActivityFormRow from, ActivityFormRow to,
    std::optional<Instant> departure, int run, std::function<void(int, int)> onApproachAttempt)
{
    using namespace editor_route_calculation;
    auto race = std::make_shared<Race>();
    race->timer = m_clock.startTimer(kLegTimeout, [weak = std::weak_ptr<Race>(race)] {
        const std::shared_ptr<Race> race = weak.lock();
        if (!race || race->decided)
            return;
        race->failure = std::make_exception_ptr(LegTimedOut());
        race->decide(true);
    });
    // A leg that timed out or whose run ended stops searching at its next step.
    QPointer<EditorRouteCalculation> self(this);
    auto isCurrent = [self, run, weak = std::weak_ptr<Race>(race)] {
        const std::shared_ptr<Race> race = weak.lock();
        return self && race && !race->decided && self->m_draft.isRunCurrent(run);
    };
    TruckRouteCalculation::RouteCall call = [calculate = m_hooks.calculateLeg, profile, departure](LatLng a, LatLng b) {
        return calculate(profile, a, b, departure);
    };
    auto work = approachLeg(std::move(call), m_approachCaches, m_clock, *from.location, from.isCityLevelLocation, *to.location,
        to.isCityLevelLocation, std::move(isCurrent), profile, std::move(onApproachAttempt), m_hooks.approachProvider, departure);
    startOwnedTask(this, u"editorRouteLeg"_s, [race, work = std::move(work)]() mutable { return runLeg(race, std::move(work)); });
    // A named awaiter: g++ 12 mishandles temporaries inside co_await expressions.
    RaceAwaiter awaiter{race};
    co_await awaiter;
    co_return *race->result;
}

QCoro::Task<void> EditorRouteCalculation::run(int /*leg*/)
{
    using namespace editor_route_calculation;
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    ++m_runs;
    const int run = m_draft.startRun();
    QList<ActivityFormRow> rows = m_draft.rows();
    if (rows.size() < 2)
        co_return;
    m_draft.publishRunProgress(run, kPreparing, kValidating, 0);
    if (!canRouteRows(rows)) {
        QList<int> unresolved;
        for (int i = 0; i < rows.size(); ++i) {
            if (isStopRowInUse(rows[i]) && !isValidLatLng(rows[i].location))
                unresolved.append(i);
        }
        if (!unresolved.isEmpty())
            m_draft.markRowsUnresolved(rows, unresolved);
        else
            m_draft.clearRoute();
        co_return;
    }
    QList<int> located;
    for (int i = 0; i < rows.size(); ++i) {
        if (isValidLatLng(rows[i].location))
            located.append(i);
    }
    // Legs cached for other routing inputs say nothing about these.
    if (const QString key = m_draft.hooks().truckAccessKey(rows); m_draft.resultCache().keyDiffers(key)) {
        m_draft.resultCache().clear();
        m_draft.resultCache().key = key;
    }
    const TruckVehicleProfile profile = m_hooks.vehicleProfile ? m_hooks.vehicleProfile() : TruckVehicleProfile::standard();
    if (!profile.excludeCountries.isEmpty()) {
        QSet<QString> excluded;
        for (const QString& code : profile.excludeCountries)
            excluded.insert(normalizeCountryCode(code));
        for (const int i : located) {
            if (rows[i].countryCode && excluded.contains(normalizeCountryCode(*rows[i].countryCode))) {
                m_draft.failRun(run, u"country_avoidance_required_stop:"_s + QString::number(i + 1));
                co_return;
            }
        }
    }

    const int legs = int(located.size()) - 1;
    QList<QList<LatLng>> polylines;
    QList<std::pair<int, RouteResult>> unpriced;
    double totalMetres = 0;
    RouteResultCache& cache = m_draft.resultCache();
    for (int k = 0; k < legs; ++k) {
        const int fromIndex = located[k], toIndex = located[k + 1];
        const ActivityFormRow from = rows[fromIndex], to = rows[toIndex];
        ActivityFormRow& row = rows[fromIndex];
        const bool shaped = row.routeManipulationPointsToNext && !row.routeManipulationPointsToNext->isEmpty();
        if (samePosition(from, to) && !shaped) {
            const RouteResult section = makeNoDrivingSection(*from.location, *to.location, from.isCityLevelLocation, to.isCityLevelLocation);
            writeLeg(row, section, {});
            polylines.append(QList<LatLng>{});
        } else if (const auto cached = cache.lookup(fromIndex, toIndex); cached && cachedAt(*cached, from, to)) {
            if (!isValidCachedLeg(*cached) || cached->value("points", Json::array()).size() < 2) {
                m_draft.failRun(run, u"Cached route geometry is invalid."_s);
                co_return;
            }
            applyCachedLeg(*cached, row);
            QList<LatLng> line;
            for (const QList<double>& p : *row.routePointsToNext)
                line.append({p[0], p[1]});
            polylines.append(line);
            totalMetres += row.distanceToNext.value_or(0);
        } else {
            RouteResult route;
            try {
                const int done = k;
                auto leg = legWithin(profile, from, to, departureOf(from, m_clock.now().toUtc()), run,
                    [this, run, done, legs](int, int) {
                        m_draft.publishRunProgress(run, kFindingApproach, legsChecked(done, legs), 0.1 + 0.8 * done / legs);
                    });
                route = co_await std::move(leg);
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                if (!ticket || !m_draft.isRunCurrent(run))
                    co_return;
                std::optional<QString> key;
                try {
                    std::rethrow_exception(error);
                } catch (const RoutingSettingsChangedException&) {
                    // The company's setting was saved again meanwhile: calculate again from the
                    // first leg (a switch of provider also invalidated this run and ends above).
                    m_draft.scheduleRecalculation(0);
                    co_return;
                } catch (const RoutePlanningException& e) {
                    key = e.key();
                } catch (const LegTimedOut&) {
                    key = u"route_calculation_timed_out"_s;
                } catch (...) {
                }
                const std::optional<EndpointAccessException> access = endpointAccessFromError(error, *from.location, *to.location);
                if (!key && access) {
                    if (!access->anyViolation()) {
                        key = u"truck_route_interior_restriction"_s;
                    } else {
                        const QString origin = QString::number(fromIndex + 1), destination = QString::number(toIndex + 1);
                        const QString label = access->originPoint() && !access->destinationPoint() ? origin
                            : !access->originPoint() && access->destinationPoint()            ? destination
                                                                                               : origin + u"\u2013"_s + destination;
                        key = u"tomtom_truck_access_unavailable:"_s + label;
                    }
                } else if (!key && !profile.excludeCountries.isEmpty()) {
                    key = u"country_avoidance_unavailable"_s;
                } else if (!key) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const AppError& e) {
                        key = e.message();
                    } catch (...) {
                    }
                }
                m_draft.failRun(run, key);
                co_return;
            }
            if (!ticket || !m_draft.isRunCurrent(run))
                co_return;
            QList<LatLng> line;
            for (const QList<LatLng>& segment : route.details.segmentPoints())
                line.append(segment);
            if (line.size() < 2 || !isValidGeometry(line)) {
                m_draft.failRun(run, u"Routing provider returned invalid route geometry."_s);
                co_return;
            }
            // Rows are saved with the work order: keep the shape, drop the points that lie on it.
            line = simplifyPolyline(line);
            writeLeg(row, route, line);
            polylines.append(line);
            totalMetres += double(route.details.distance);
            if (!route.tollTotal && !route.routeId.isEmpty())
                unpriced.append({fromIndex, route});
            else
                cache.put(fromIndex, toIndex, legCacheEntry(from, to, row));
        }
        m_draft.publishRunProgress(run, kCalculating, legsChecked(k + 1, legs), 0.1 + 0.8 * (k + 1) / legs);
    }
    m_draft.publishRunProgress(run, kPreparingMap, QString(), 0.95);
    QList<RouteStopMarker> markers;
    for (const int i : located)
        markers.append(RouteStopMarker{.position = *rows[i].location});
    QSet<int> pending;
    for (const auto& [index, route] : unpriced)
        pending.insert(index);
    if (m_hooks.setPricingTotalKilometers)
        m_hooks.setPricingTotalKilometers(totalMetres / 1000.0);
    m_draft.applyRunResult(run, rows, polylines, markers, pending);
    if (!unpriced.isEmpty() && m_hooks.estimateTolls) {
        co_await m_clock.sleep(kTollDelay);
        if (!ticket || !m_draft.isRunCurrent(run))
            co_return;
        co_await estimateTolls(run, unpriced, profile);
    }
}

QCoro::Task<void> EditorRouteCalculation::estimateTolls(int run, QList<std::pair<int, RouteResult>> legs, TruckVehicleProfile profile)
{
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    for (const auto& [index, route] : legs) {
        std::optional<RouteResult> priced;
        try {
            const Instant departure = editor_route_calculation::departureOf(m_draft.rows().value(index), m_clock.now().toUtc());
            auto estimate = m_hooks.estimateTolls(route, departure, profile);
            priced = co_await std::move(estimate);
        } catch (const std::exception& e) {
            qDebug().noquote() << u"Background route toll estimate failed (%1)"_s.arg(QString::fromLatin1(typeid(e).name()));
        }
        if (!ticket || !m_draft.isRunCurrent(run))
            co_return;
        QList<ActivityFormRow> rows = m_draft.rows();
        if (index < rows.size()) {
            ActivityFormRow& row = rows[index];
            if (priced) {
                row.tollCostToNext = priced->tollTotal;
                row.tollsByCountry = priced->tollsByCountry;
                row.tollSourceToNext = priced->tollSource;
                row.tollErrorToNext = priced->tollError;
            } else {
                row.tollErrorToNext = u"toll_estimate_unavailable"_s;
            }
            m_draft.setRowsKeepingRoute(rows);
        }
        m_draft.finishTollEstimate(run, index);
    }
}

} // namespace quorvane

/*
 * Calculates the truck route of the draft being edited and writes it into the draft's rows. A run
 * places the stops, records the routing key and starts a few workers that take legs from a shared
 * counter; a leg is answered by a no-driving section, a cached entry or a search raced against a
 * timer. The rows get their routes together, once all legs have an answer, and tolls still missing
 * are estimated afterwards in the background. The shared run state has no lock, so these
 * coroutines have to run on one event loop. The user can edit during a wait, so code that goes on
 * to touch the draft first checks that this object lives and that the run is current.
 */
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
#include "routing/clients/TruckApproach.h"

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
// What a leg says when its run, the leg itself or the routing setting changed under it.
constexpr char kRouteInputsChanged[] = "Route inputs changed.";

// "2 of 4 route legs checked": the same words in both languages, as the other progress lines.
QString legsChecked(int done, int legs)
{
    return QString::number(done) + u" of "_s + QString::number(legs) + u" route legs checked"_s;
}

// A type of its own, so that fail() can tell the time limit from a provider's error and give it
// its own key.
class LegTimedOut : public std::runtime_error {
public:
    LegTimedOut() : std::runtime_error("leg timed out") {}
};

// The first of a leg's answer and its time limit: whichever comes first resumes the waiting run;
// the other finds the race decided and is dropped.
struct Race {
    // Set only while a coroutine is suspended on the race. decide() swaps it for null as it takes
    // it, so the handle is resumed at most once.
    std::coroutine_handle<> waiting;
    // Once the race is decided, either this or `failure` holds the outcome. The awaiter looks at
    // `failure` first, so legWithin() may dereference the result without a test.
    std::optional<RouteResult> result;
    std::exception_ptr failure;
    bool decided = false;
    TimerHandle timer;

    // `fromTimer`: the timer's own callback decides; it must not cancel (destroy) itself.
    void decide(bool fromTimer = false)
    {
        if (decided)
            return;
        // Set before the timer is cancelled and the waiter resumed, so that a second call,
        // whichever side it comes from, stops at the test above.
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
    // True if the leg was answered before anyone waited. decide() then found no handle and queued
    // nothing, so suspending here would never end.
    bool await_ready() const noexcept { return race->decided; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiting = handle; }
    // Throws the stored failure in the waiting coroutine, which lets legWithin() fail as if it had
    // run the search itself.
    void await_resume() const
    {
        if (race->failure)
            std::rethrow_exception(race->failure);
    }
};

// Runs the leg's work and hands its outcome to the race. Exceptions are caught here, because the
// waiting coroutine learns of them through the race and not from this separately started task. The
// outcome is written only while the race is open, so an answer that arrives after the time limit
// changes nothing. The shared pointer parameter keeps the race alive until decide() returns.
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
    // The shared pointer in this frame keeps the caches alive for the whole search, even if the
    // object that started it is destroyed meanwhile.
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

// Missing text is stored as JSON null, which textOf() reads back as none, so it stays distinct
// from an empty text.
Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

// Anything but a string, null included, reads as none, so an entry without the field can be loaded
// without an exception.
std::optional<QString> textOf(const Json& value)
{
    return value.is_string() ? std::optional(value.get<QString>()) : std::nullopt;
}

// The whole leg as the row shows it, at the positions it was calculated between: reused, it
// brings back its approaches, tolls per country and traffic delay, not only its line.
Json legCacheEntry(LatLng from, LatLng to, const ActivityFormRow& written)
{
    Json points = Json::array();
    // value() yields 0 for a coordinate that is not there, where operator[] would read out of
    // bounds.
    for (const QList<double>& p : written.routePointsToNext.value_or(QList<QList<double>>{}))
        points.push_back(Json::array({p.value(0), p.value(1)}));
    Json tolls = Json::object();
    const QMap<QString, double> byCountry = written.tollsByCountry.value_or(QMap<QString, double>{});
    for (auto it = byCountry.cbegin(); it != byCountry.cend(); ++it)
        tolls[it.key().toStdString()] = it.value();
    Json approaches = Json::array();
    for (const Json& a : written.routeAccessToNext)
        approaches.push_back(a);
    Json entry = Json::object();
    entry["from"] = Json::array({from.latitude, from.longitude});
    entry["to"] = Json::array({to.latitude, to.longitude});
    entry["distance"] = written.distanceToNext.value_or(0);
    entry["time"] = written.timeToNext.value_or(0);
    entry["points"] = points;
    entry["approaches"] = approaches;
    entry["provider"] = optionalText(written.routingProviderToNext);
    // Null keeps an unknown toll apart from a toll of 0; applyCachedLeg() turns it back into none.
    entry["tollTotal"] = written.tollCostToNext ? Json(*written.tollCostToNext) : Json(nullptr);
    entry["tollSource"] = optionalText(written.tollSourceToNext);
    entry["tollError"] = optionalText(written.tollErrorToNext);
    entry["tollsByCountry"] = tolls;
    entry["trafficDelay"] = written.trafficDelayToNext ? Json(*written.trafficDelayToNext) : Json(nullptr);
    return entry;
}

std::optional<LatLng> cachedPosition(const Json& pair)
{
    // Checks the shape only: [52.1, 21.0] gives a position, while [52.1], [52.1, null] or a plain
    // number gives none. Whether the numbers are in range is left to the caller.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number())
        return std::nullopt;
    return LatLng{pair[0].get<double>(), pair[1].get<double>()};
}

// Whether the cached leg was calculated between the rows' very positions.
bool cachedAt(const Json& entry, const ActivityFormRow& from, const ActivityFormRow& to)
{
    // value() throws on JSON that is not an object, so such an entry is turned away before the
    // fields are read.
    if (!entry.is_object())
        return false;
    const std::optional<LatLng> a = cachedPosition(entry.value("from", Json())), b = cachedPosition(entry.value("to", Json()));
    return a && b && from.location && to.location && isSameValidCoordinate(*a, *from.location) && isSameValidCoordinate(*b, *to.location);
}

// Writes a cached leg (at the rows' positions, valid, with a line) into the row: everything it was
// calculated with, and no violations (they belong to a freshly calculated route).
void applyCachedLeg(const Json& entry, ActivityFormRow& row)
{
    // The points are indexed and converted without tests here; computeLeg() has put the entry
    // through isValidCachedLeg() before it reaches this function.
    QList<QList<double>> points;
    for (const Json& p : entry.value("points", Json::array()))
        points.append({p[0].get<double>(), p[1].get<double>()});
    row.routePointsToNext = points;
    row.distanceToNext = entry["distance"].get<double>();
    row.timeToNext = entry["time"].get<qint64>();
    row.routingProviderToNext = textOf(entry.value("provider", Json()));
    const Json toll = entry.value("tollTotal", Json());
    row.tollCostToNext = toll.is_number() ? std::optional(toll.get<double>()) : std::nullopt;
    row.tollSourceToNext = textOf(entry.value("tollSource", Json()));
    row.tollErrorToNext = textOf(entry.value("tollError", Json()));
    QMap<QString, double> tolls;
    const Json byCountry = entry.value("tollsByCountry", Json::object());
    // An entry with another type in this field loads with no country tolls, and within an object
    // the values that are not numbers are skipped.
    if (byCountry.is_object()) {
        for (auto it = byCountry.begin(); it != byCountry.end(); ++it) {
            if (it.value().is_number())
                tolls.insert(QString::fromStdString(it.key()), it.value().get<double>());
        }
    }
    row.tollsByCountry = tolls;
    const Json delay = entry.value("trafficDelay", Json());
    row.trafficDelayToNext = delay.is_number() ? std::optional(delay.get<qint64>()) : std::nullopt;
    // Cleared before appending, or the approaches of the route the row showed before would stay in
    // front of the cached ones.
    row.routeAccessToNext.clear();
    for (const Json& a : entry.value("approaches", Json::array()))
        row.routeAccessToNext.append(a);
    row.routeViolationsToNext = QList<Json>{};
}

// `line` is the simplified shape from computeLeg(), not the raw points in `route`. For a
// no-driving section it is empty, so the row gets an empty list of points.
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

Instant departureOf(const ActivityFormRow& row, const Instant& now)
{
    return appointmentInstant(row, now);
}

} // namespace editor_route_calculation

// Accepts an entry with a finite distance and a time, neither below zero, valid positions at both
// ends and at least one point, all of them valid. One point is enough here; computeLeg() asks for
// two on its own.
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
    // Takes an optional of any of the field types and picks the conversion at compile time, as
    // QString::number() takes neither a QString nor an AxleCount. An unset field becomes the word
    // null, which keeps it apart from 0.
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
    // A word of its own, so that having no trailer differs from a trailer whose measurements are
    // all unset.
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
    // One signature for each row, in row order. A row with neither time nor time type, not at city
    // level, gives ":null::false". The time zone enters only together with a time, so finding the
    // zone of a stop without one leaves the key as it was.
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
    // Changing the prefix, the parts or their order changes the text, and a cache filled under the
    // former key then no longer matches.
    return u"truck_access_all_providers_v3_"_s + parts.join(u'_');
}

// One run: its revision, the truck-access key once recorded, the state before it, the legs and
// what its two workers share (they touch it only between awaits).
struct EditorRouteCalculation::Run {
    // Given by startRun() and passed with each report to the draft, which tells this run from a
    // later one by it.
    int revision = 0;
    std::optional<QString> key;
    // The draft's state from before startRun(); fail() hands it back when the request itself
    // cannot be routed.
    RouteDraftState before;
    TruckVehicleProfile profile;
    // The rows the legs are calculated from. The draft's own rows can be edited while the workers
    // wait, so the workers read these.
    QList<ActivityFormRow> rows;
    // Row indexes of the stops with a valid position, in route order. Leg k joins located[k] and
    // located[k + 1]: with rows 0, 2 and 3 placed, leg 0 runs from row 0 to row 2 and leg 1 from
    // row 2 to row 3.
    QList<int> located;
    int legs = 0;
    // The next leg nobody has taken. Workers advance it past the last leg to find that nothing is
    // left: with 3 legs and 2 workers it can end at 5.
    int next = 0;
    int completed = 0;
    // Indexed by leg number, so legs that finish out of order still end up in route order. An
    // empty entry is a leg without an answer.
    QList<std::optional<LegSlot>> legSlots;
    // Leg -> attempt of its approach search, in the order the searches began.
    QList<std::pair<int, int>> approaches;
    // The first failure of any leg. Once set, workers take no further legs, and later failures are
    // dropped.
    std::exception_ptr error;
    int errorLeg = 0;
    // Counts the workers still running; the one that brings it to 0 resumes calculate().
    int workersLeft = 0;
    std::coroutine_handle<> waiting;
};

// The answer for one leg. Either `route` or `cached` is set: `route` for a searched leg or a
// no-driving section, `cached` for a stored one.
struct EditorRouteCalculation::LegSlot {
    int fromRow = 0;
    int toRow = 0;
    // The fresh route; none for a leg taken from the cache.
    std::optional<RouteResult> route;
    // The cached leg, when the leg came from the cache.
    std::optional<Json> cached;
    // Both ends are at the same place. The row still gets the section's values, but no line is
    // drawn and no cache entry is made.
    bool noDriving = false;
    QList<LatLng> line;
    // Set only for a leg that was searched; its toll estimate uses the same departure again.
    Instant departure;
};

namespace editor_route_calculation {

// The run is the draft's latest and its truck-access key, once taken, still the draft's.
bool isCurrent(RouteDraftController& draft, const EditorRouteCalculation::Run& run)
{
    // The key is worked out anew from the draft's present rows at each call, so a change in them
    // is noticed even when the revision stays the same.
    return draft.isRunCurrent(run.revision) && (!run.key || *run.key == draft.hooks().truckAccessKey(draft.rows()));
}

// The run is still the draft's latest, but what it routes changed after it began and no run for
// the new inputs waits: an appointment or the goods' weight changes the truck-access key without
// scheduling a run of its own, so the run's answer is dropped and nothing would take its place.
bool isOvertaken(RouteDraftController& draft, const EditorRouteCalculation::Run& run)
{
    return draft.isRunCurrent(run.revision) && !isCurrent(draft, run) && !draft.hasPendingRecalculation();
}

// Waits until the run's workers have all ended.
struct WorkersAwaiter {
    // A plain pointer is enough, because calculate() holds the run as a shared pointer in the
    // frame that is waiting.
    EditorRouteCalculation::Run* run;
    // Workers that ended without ever suspending leave the count at 0 before the wait begins; no
    // resume was queued for them, so calculate() must go straight on.
    bool await_ready() const noexcept { return run->workersLeft == 0; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { run->waiting = handle; }
    void await_resume() const noexcept {}
};

// A place with an invalid position counts as not found, which sends its stop to review instead of
// into a leg.
std::optional<FoundStopPlace> validPlace(const std::optional<FoundStopPlace>& place)
{
    if (place && isValidLatLng(place->position))
        return place;
    return std::nullopt;
}

} // namespace editor_route_calculation

EditorRouteCalculation::EditorRouteCalculation(RouteDraftController& draft, Clock& clock, std::shared_ptr<EditorRouteServices> services,
    QObject* parent)
    : QObject(parent), m_draft(draft), m_clock(clock), m_services(std::move(services))
{
}

EditorRouteCalculation::~EditorRouteCalculation() = default;

void EditorRouteCalculation::install()
{
    // Starts from the hooks already set and replaces only calculateRoute. The truckAccessKey hook
    // has to survive this, since isCurrent() and calculate() call it.
    RouteDraftHooks hooks = m_draft.hooks();
    // The hook is kept by the draft and may be called after this object is gone; the guarded
    // pointer then makes the call do nothing.
    QPointer<EditorRouteCalculation> self(this);
    hooks.calculateRoute = [self](int leg) {
        if (self)
            startOwnedTask(self.data(), u"editorRouteCalculation"_s, [self, leg] { return self->run(leg); });
    };
    m_draft.setHooks(std::move(hooks));
}

// Races the approach search of one leg against kLegTimeout, then returns its route or throws what
// ended it. Both rows must have a location, as they are dereferenced here; computeLeg() takes them
// from `located`, which lists only placed stops.
QCoro::Task<RouteResult> EditorRouteCalculation::legWithin(std::shared_ptr<Run> run, int leg, ActivityFormRow from, ActivityFormRow to,
    Instant departure)
{
    using namespace editor_route_calculation;
    auto race = std::make_shared<Race>();
    // The race holds the timer, so the callback holds the race only weakly; a shared pointer here
    // could keep the two alive through each other.
    race->timer = m_clock.startTimer(kLegTimeout, [weak = std::weak_ptr<Race>(race)] {
        const std::shared_ptr<Race> race = weak.lock();
        if (!race || race->decided)
            return;
        race->failure = std::make_exception_ptr(LegTimedOut());
        race->decide(true);
    });
    // A leg that timed out or whose run ended stops searching at its next step.
    QPointer<EditorRouteCalculation> self(this);
    auto legActive = [self, run, weak = std::weak_ptr<Race>(race)] {
        const std::shared_ptr<Race> race = weak.lock();
        return self && race && !race->decided && isCurrent(self->m_draft, *run);
    };
    // Everything is captured by value, because after a timeout the search can still be under way
    // when this function's frame has ended.
    TruckRouteCalculation::RouteCall call = [services = m_services, profile = run->profile, departure](LatLng a, LatLng b) {
        return services->calculateLeg(profile, a, b, departure);
    };
    // The search may report an attempt after its leg was decided or its run outdated, so activity
    // is tested again before the progress changes.
    auto onAttempt = [self, run, leg, legActive](int attempt, int) {
        if (self && legActive())
            self->recordApproachProgress(run, leg, attempt);
    };
    auto work = approachLeg(std::move(call), m_approachCaches, m_clock, *from.location, from.isCityLevelLocation, *to.location,
        to.isCityLevelLocation, legActive, run->profile, std::move(onAttempt), m_services->approachProvider(), departure);
    // `work` is moved out when the lambda is called, so the lambda serves for a single call and
    // has to be mutable.
    startOwnedTask(this, u"editorRouteLeg"_s, [race, work = std::move(work)]() mutable { return runLeg(race, std::move(work)); });
    // A named awaiter: g++ 12 mishandles temporaries inside co_await expressions.
    RaceAwaiter awaiter{race};
    co_await awaiter;
    co_return *race->result;
}

void EditorRouteCalculation::publishProgress(const Run& run)
{
    using namespace editor_route_calculation;
    if (!isCurrent(m_draft, run))
        return;
    // The approach stage shows as long as at least one leg is searching, with the attempt of the
    // search that began first among those still listed.
    const bool approaching = !run.approaches.isEmpty();
    const RouteCalculationProgress progress{
        .stage = approaching ? TruckRouteProgressStage::findingTruckApproach : TruckRouteProgressStage::calculatingTruckRoutes,
        .completedLegs = run.completed,
        .totalLegs = run.legs,
        .approachAttempt = approaching ? run.approaches.first().second : 0};
    // The legs fill the bar from 0.1 to 0.9: 2 of 4 done gives 0.1 + 0.8 * 2 / 4 = 0.5.
    // Preparation reports 0 and the map 0.95, so the bar does not go back. With no legs the
    // divisor is 1, not 0.
    m_draft.publishRunProgress(run.revision, approaching ? kFindingApproach : kCalculating, legsChecked(run.completed, run.legs),
        0.1 + 0.8 * run.completed / std::max(run.legs, 1), progress);
}

void EditorRouteCalculation::recordApproachProgress(std::shared_ptr<Run> run, int leg, int attempt)
{
    // After a failure the run is only waiting for its workers to end, and attempts of legs still
    // searching no longer move the progress.
    if (run->error)
        return;
    // A known leg is updated in place, which keeps the list in starting order and the shown
    // attempt on the same leg.
    const auto found = std::find_if(run->approaches.begin(), run->approaches.end(), [leg](const auto& entry) { return entry.first == leg; });
    if (found != run->approaches.end())
        found->second = attempt;
    else
        run->approaches.append({leg, attempt});
    publishProgress(*run);
}

// Gives the rows with the positions it found and the indexes of the stops left for review, or none
// if the run became outdated or this object went away. It changes only its own copy of the rows
// and looks stops up one after another.
QCoro::Task<std::optional<std::pair<QList<ActivityFormRow>, QList<int>>>> EditorRouteCalculation::resolveRowLocations(
    std::shared_ptr<Run> run, QList<ActivityFormRow> rows)
{
    using namespace editor_route_calculation;
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    // Held by this frame, so the services stay alive during a lookup even if this object does not.
    const std::shared_ptr<EditorRouteServices> services = m_services;
    QList<int> unresolved;
    for (int i = 0; i < rows.size(); ++i) {
        ActivityFormRow& row = rows[i];
        if (!isStopRowInUse(row))
            continue;
        const ActivityAddressResolutionState state = row.addressResolutionState;
        // These stops wait for the user. They are not looked up again, even if they already carry
        // a position.
        if (state == ActivityAddressResolutionState::unresolved || state == ActivityAddressResolutionState::reviewRequired) {
            unresolved.append(i);
            continue;
        }
        // A valid position is kept as it is, except in the resolving state, where the lookup is
        // done here again.
        if (isValidLatLng(row.location) && state != ActivityAddressResolutionState::resolving)
            continue;
        std::optional<FoundStopPlace> place;
        const QString placeId = row.placeId.value_or(QString()).trimmed();
        const QString address = row.address.trimmed();
        // A stop with only its kind chosen is not placed yet: no leg starts or ends there.
        if (placeId.isEmpty() && address.isEmpty())
            continue;
        // The place id goes before the address. When it finds nothing the stop is left for review,
        // without a second lookup by address.
        if (!placeId.isEmpty()) {
            auto asking = services->placeOfId(placeId);
            place = co_await std::move(asking);
        } else if (!address.isEmpty()) {
            auto searching = services->placeOfAddress(address);
            place = co_await std::move(searching);
        }
        // The ticket has to be tested first: if this object went away during the lookup, m_draft
        // must not be touched.
        if (!ticket || !isCurrent(m_draft, *run))
            co_return std::nullopt;
        place = validPlace(place);
        if (!place) {
            unresolved.append(i);
            continue;
        }
        ActivityFormRow& placed = rows[i];
        placed.location = place->position;
        placed.addressResolutionState = ActivityAddressResolutionState::resolved;
        placed.addressResolutionIssue.reset();
        // The flag is only ever added here: a stop already marked as city level stays so even when
        // the place found is exact.
        placed.isCityLevelLocation = placed.isCityLevelLocation || place->cityLevel;
        // A country the row already has wins over the one that came with the place.
        if (!placed.countryCode && place->countryCode)
            placed.countryCode = place->countryCode;
    }
    co_return std::pair{rows, unresolved};
}

// Answers leg k from the first source that fits: no driving, the cache, then a fresh search. It
// returns a complete slot or throws, and legWorker() records the exception for the whole run.
QCoro::Task<EditorRouteCalculation::LegSlot> EditorRouteCalculation::computeLeg(std::shared_ptr<Run> run, int k)
{
    using namespace editor_route_calculation;
    // fail() recognises the message thrown here by comparing its text with kRouteInputsChanged, so
    // the two wordings have to stay equal.
    if (!isCurrent(m_draft, *run))
        throw StateError(u"Route inputs changed."_s);
    LegSlot slot;
    slot.fromRow = run->located[k];
    slot.toRow = run->located[k + 1];
    const ActivityFormRow from = run->rows[slot.fromRow], to = run->rows[slot.toRow];
    // A leg with manipulation points is calculated even when both stops share a position; without
    // this test it would be cut down to a no-driving section.
    const bool shaped = from.routeManipulationPointsToNext && !from.routeManipulationPointsToNext->isEmpty();
    if (samePosition(from, to) && !shaped) {
        slot.noDriving = true;
        slot.route = makeNoDrivingSection(*from.location, *to.location, from.isCityLevelLocation, to.isCityLevelLocation);
        co_return slot;
    }
    RouteResultCache& cache = m_draft.resultCache();
    if (const std::optional<Json> cached = cache.lookup(slot.fromRow, slot.toRow)) {
        if (cachedAt(*cached, from, to)) {
            // isValidCachedLeg() lets a single point pass, but a leg that is to be drawn needs
            // two.
            if (!isValidCachedLeg(*cached) || cached->value("points", Json::array()).size() < 2)
                throw StateError(u"Cached route geometry is invalid."_s);
            slot.cached = *cached;
            for (const Json& p : cached->value("points", Json::array()))
                slot.line.append({p[0].get<double>(), p[1].get<double>()});
            co_return slot;
        }
        // Calculated for other positions: this leg and every later one are stale.
        cache.dropStaleLegEntries(slot.fromRow);
    }
    // Fixed once, so that the search and the later toll estimate work with the same departure even
    // though the clock moves on.
    slot.departure = departureOf(from, m_clock.now().toUtc());
    // The calculation ends with its draft; the leg's answer is then no one's.
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    auto calculating = legWithin(run, k, from, to, slot.departure);
    RouteResult route = co_await std::move(calculating);
    if (!ticket || !isCurrent(m_draft, *run))
        throw StateError(u"Route inputs changed."_s);
    // The segments are joined into one line, and that full line is checked before any point is
    // dropped. An empty segment does no harm as long as the whole has two points.
    QList<LatLng> line;
    for (const QList<LatLng>& segment : route.details.segmentPoints())
        line.append(segment);
    if (route.details.distance < 0 || route.details.travelTime < 0 || line.size() < 2 || !isValidGeometry(line))
        throw StateError(u"Routing provider returned invalid route geometry."_s);
    // Rows are saved with the work order: keep the shape, drop the points that lie on it.
    slot.line = simplifyPolyline(line);
    slot.route = std::move(route);
    co_return slot;
}

// One of up to kLegWorkers loops over the same run. A leg that fails ends the run's other work
// too: the error is recorded once, and the remaining workers stop after the leg they are on.
QCoro::Task<void> EditorRouteCalculation::legWorker(std::shared_ptr<Run> run)
{
    using namespace editor_route_calculation;
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    while (ticket && isCurrent(m_draft, *run) && !run->error) {
        // Reading and advancing the counter happens without a wait in between, so no two workers
        // get the same leg.
        const int k = run->next++;
        if (k >= run->legs)
            break;
        try {
            auto computing = computeLeg(run, k);
            run->legSlots[k] = co_await std::move(computing);
        } catch (...) {
            // Only the first failure is kept, along with its leg, from which fail() works out the
            // stops to name.
            if (!run->error) {
                run->error = std::current_exception();
                run->errorLeg = k;
            }
        }
        // this may be gone after the wait, so the loop is left before m_draft is used; the lines
        // up to there touch only the shared run.
        if (!ticket)
            break;
        // The leg's search is over. Left in the list, it would keep the approach stage on display.
        run->approaches.removeIf([k](const auto& entry) { return entry.first == k; });
        if (!isCurrent(m_draft, *run) || run->error)
            break;
        ++run->completed;
        publishProgress(*run);
    }
    // Each break above leads here. A worker that left without counting down would keep calculate()
    // waiting forever.
    if (--run->workersLeft == 0) {
        // Resumed from the event loop: the worker's frame ends before the run goes on.
        if (auto handle = std::exchange(run->waiting, nullptr))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
}

// Decides what the draft shows after a failed run: a changed setting starts a new calculation, a
// request that cannot be routed brings back the former state, and other errors end in failRun()
// with the most precise key found, or none. run() calls it only while the run is current.
void EditorRouteCalculation::fail(const Run& run, std::exception_ptr error)
{
    using namespace editor_route_calculation;
    std::optional<QString> key;
    // An exception_ptr cannot be asked for its type, so the error is thrown again and sorted by
    // the first catch clause that fits. A StateError with another message drops through to the
    // search for a key below.
    try {
        std::rethrow_exception(error);
    } catch (const RoutingSettingsChangedException&) {
        // The company's setting was saved again meanwhile: calculate again from the first leg (a
        // switch of provider also invalidated this run and ends before this).
        m_draft.scheduleRecalculation(0);
        return;
    } catch (const StateError& e) {
        // The leg noticed the setting's new save while the run itself is still current: the same.
        if (e.message() == QLatin1String(kRouteInputsChanged)) {
            m_draft.scheduleRecalculation(0);
            return;
        }
    } catch (const RoutePlanningException& e) {
        // The user's choices cannot be routed: what was shown before stays.
        m_draft.failRunRestoring(run.revision, run.before, e.key());
        return;
    } catch (const UnsupportedRouteRequestError& e) {
        m_draft.failRunRestoring(run.revision, run.before, e.message());
        return;
    } catch (const LegTimedOut&) {
        key = u"route_calculation_timed_out"_s;
    } catch (...) {
    }
    // The failed leg lies between these two stops. value() falls back to defaults, so an error
    // from before any stop was listed gives row 0 and an empty position instead of an out-of-range
    // access.
    const int fromIndex = run.located.value(run.errorLeg), toIndex = run.located.value(run.errorLeg + 1);
    const LatLng from = run.rows.value(fromIndex).location.value_or(LatLng{}), to = run.rows.value(toIndex).location.value_or(LatLng{});
    const std::optional<EndpointAccessException> access = endpointAccessFromError(error, from, to);
    if (!key && access) {
        // Access was examined and neither end is restricted, so the error is reported as a
        // restriction inside the leg.
        if (!access->anyViolation()) {
            key = u"truck_route_interior_restriction"_s;
        } else {
            // Stops are numbered from 1 for display. For a leg from row 1 to row 2 the label is
            // "2–3" when both ends or neither have a point, "2" with only the origin's and "3"
            // with only the destination's.
            const QString origin = QString::number(fromIndex + 1), destination = QString::number(toIndex + 1);
            QString label = origin + u"\u2013"_s + destination;
            if (access->originPoint() && !access->destinationPoint())
                label = origin;
            else if (!access->originPoint() && access->destinationPoint())
                label = destination;
            key = u"tomtom_truck_access_unavailable:"_s + label;
        }
    } else if (!key && !run.profile.excludeCountries.isEmpty()) {
        // Named as the reason only when neither the time limit nor an access restriction explains
        // the failure.
        key = u"country_avoidance_unavailable"_s;
    } else if (!key) {
        // The message of an AppError serves as the key; other exceptions leave the key empty, and
        // failRun() gets none.
        try {
            std::rethrow_exception(error);
        } catch (const AppError& e) {
            key = e.message();
        } catch (...) {
        }
    }
    m_draft.failRun(run.revision, key);
}

// Stops placed by a run are shown placed at once, and their time zones looked up (their
// appointments are times of their own zone).
void EditorRouteCalculation::showPlacedRows(const QList<ActivityFormRow>& rows)
{
    // Without a difference the draft is left alone, so a run that placed nothing causes no row
    // update or time zone lookup.
    if (rows == m_draft.rows())
        return;
    // Collected before the rows are replaced below; afterwards the draft's positions would equal
    // the new ones and no stop would seem placed.
    QList<int> placed;
    for (int i = 0; i < rows.size() && i < m_draft.rows().size(); ++i) {
        if (rows[i].location != m_draft.rows()[i].location)
            placed.append(i);
    }
    m_draft.setRowsKeepingRoute(rows);
    m_draft.scheduleTimeZoneResolution(placed);
}

// The leg number is not used: a run goes over the whole route, and legs that did not change come
// out of the cache. Errors of calculate() end here and are not passed on to the task that started
// the run.
QCoro::Task<void> EditorRouteCalculation::run(int /*leg*/)
{
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    ++m_runs;
    auto run = std::make_shared<Run>();
    // Has to come before startRun(), so that a restored state is the one from before this run.
    run->before = m_draft.state();
    run->revision = m_draft.startRun();
    std::exception_ptr error;
    try {
        auto calculating = calculate(run);
        co_await std::move(calculating);
    } catch (...) {
        // Kept and handled below, since the ticket must be tested before fail() may use this
        // object.
        error = std::current_exception();
    }
    if (!ticket)
        co_return;
    // Read before endRun() changes the draft and acted on last, so the follow-up calculation is
    // scheduled after this run has been closed.
    const bool overtaken = editor_route_calculation::isOvertaken(m_draft, *run);
    if (error && editor_route_calculation::isCurrent(m_draft, *run))
        fail(*run, error);
    // Whatever ended the run, a current one shows no calculation running any more.
    if (m_draft.isRunCurrent(run->revision) && (m_draft.state().isCalculating || m_draft.state().progress))
        m_draft.endRun(run->revision);
    if (overtaken)
        m_draft.scheduleRecalculation(0);
}

QCoro::Task<void> EditorRouteCalculation::calculate(std::shared_ptr<Run> run)
{
    using namespace editor_route_calculation;
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    QList<ActivityFormRow> rows = m_draft.rows();
    if (rows.size() < 2)
        co_return;
    // An early figure for the progress display: 4 stops in use announce 3 legs, and none or one
    // announce 0. The real number follows once the located stops are known.
    const int content = int(std::count_if(rows.cbegin(), rows.cend(), [](const ActivityFormRow& row) { return isStopRowInUse(row); }));
    m_draft.publishRunProgress(run->revision, kPreparing, kValidating, 0,
        RouteCalculationProgress{.stage = TruckRouteProgressStage::preparingLocations, .totalLegs = std::max(0, content - 1)});

    auto resolving = resolveRowLocations(run, rows);
    const auto resolved = co_await std::move(resolving);
    // No value means that the run was overtaken during a lookup, and its rows are then dropped.
    if (!ticket || !resolved || !isCurrent(m_draft, *run))
        co_return;
    rows = resolved->first;
    if (!resolved->second.isEmpty()) {
        m_draft.markRowsUnresolved(rows, resolved->second);
        co_return;
    }
    if (!canRouteRows(rows)) {
        // Only a stop with an address or a place to look up can be left for review: a stop the
        // user has not filled in yet (its default activity and date aside) just waits.
        QList<int> unplaced;
        for (int i = 0; i < rows.size(); ++i) {
            const bool hasPlace = !rows[i].address.trimmed().isEmpty()
                || (rows[i].placeId && !rows[i].placeId->trimmed().isEmpty());
            if (hasPlace && !isValidLatLng(rows[i].location))
                unplaced.append(i);
        }
        if (!unplaced.isEmpty()) {
            m_draft.markRowsUnresolved(rows, unplaced);
        } else {
            // Nothing to route yet, but the stops this run placed stay placed.
            showPlacedRows(rows);
            m_draft.clearRoute();
        }
        co_return;
    }
    showPlacedRows(rows);
    for (int i = 0; i < rows.size(); ++i) {
        if (isValidLatLng(rows[i].location))
            run->located.append(i);
    }
    // Legs cached for other routing inputs say nothing about these.
    const QString key = m_draft.hooks().truckAccessKey(rows);
    // From here on isCurrent() compares keys too. The draft must already hold the placed rows,
    // which showPlacedRows() has seen to: a stop newly marked as city level could otherwise give
    // the draft another key and make the run look outdated at once.
    run->key = key;
    if (m_draft.resultCache().keyDiffers(key)) {
        m_draft.resultCache().clear();
        m_draft.resultCache().key = key;
    }
    run->profile = m_services->vehicleProfile();
    if (!run->profile.excludeCountries.isEmpty()) {
        // Codes on both sides go through the same normalisation, so the comparison does not depend
        // on how each was written.
        QSet<QString> excluded;
        for (const QString& code : run->profile.excludeCountries)
            excluded.insert(normalizeCountryCode(code));
        // A stop inside an excluded country cannot be reached without entering it, so the run
        // fails before any leg is calculated. The key carries the stop's number counted from 1.
        for (const int i : run->located) {
            if (rows[i].countryCode && excluded.contains(normalizeCountryCode(*rows[i].countryCode)))
                throw RoutePlanningException(u"country_avoidance_required_stop:"_s + QString::number(i + 1));
        }
    }

    run->rows = rows;
    run->legs = int(run->located.size()) - 1;
    // Given its full size before the workers start, because they write their answers by index.
    run->legSlots = QList<std::optional<LegSlot>>(run->legs);
    publishProgress(*run);
    const int workers = std::min(kLegWorkers, run->legs);
    // Set in full before the first start: a worker that ends at once would otherwise bring the
    // count to 0 while others have not begun.
    run->workersLeft = workers;
    for (int w = 0; w < workers; ++w)
        startOwnedTask(this, u"editorRouteLegWorker"_s, [this, run] { return legWorker(run); });
    WorkersAwaiter all{run.get()};
    co_await all;
    // Tested before the error, so a failure in an outdated run is dropped and not reported for
    // inputs the user has already changed.
    if (!ticket || !isCurrent(m_draft, *run))
        co_return;
    if (run->error)
        std::rethrow_exception(run->error);
    // The loop below dereferences every slot, so a single leg without an answer fails the run; a
    // route with a gap is never shown.
    for (const std::optional<LegSlot>& slot : run->legSlots) {
        if (!slot)
            throw StateError(u"The complete truck route could not be verified."_s);
    }
    m_draft.publishRunProgress(run->revision, kPreparingMap, QString(), 0.95,
        RouteCalculationProgress{.stage = TruckRouteProgressStage::preparingMap, .completedLegs = run->completed, .totalLegs = run->legs});

    QList<QList<LatLng>> polylines;
    QSet<int> pending;
    QList<LegSlot> unpriced;
    double totalMetres = 0;
    RouteResultCache& cache = m_draft.resultCache();
    // Read from the draft again, so edits that left the run current are kept; below, only the
    // route fields and the positions are overwritten.
    rows = m_draft.rows();
    for (const std::optional<LegSlot>& slot : run->legSlots) {
        ActivityFormRow& row = rows[slot->fromRow];
        const LatLng from = *run->rows[slot->fromRow].location, to = *run->rows[slot->toRow].location;
        if (slot->cached) {
            applyCachedLeg(*slot->cached, row);
        } else {
            writeLeg(row, *slot->route, slot->line);
        }
        // Both stops get the positions the leg was calculated between, which keeps the markers and
        // the cache entry in step with the line.
        row.location = from;
        rows[slot->toRow].location = to;
        if (slot->line.size() >= 2)
            polylines.append(slot->line);
        totalMetres += row.distanceToNext.value_or(0);
        if (slot->noDriving)
            continue;
        // A route with an id but no toll total is priced later. Such a leg is noted by its leg
        // number, not its row: with rows 0, 2 and 3 located, the leg starting at row 2 is leg 1.
        if (slot->route && !slot->route->tollTotal && !slot->route->routeId.isEmpty()) {
            // Stored once its toll estimate is back.
            pending.insert(run->located.indexOf(slot->fromRow));
            unpriced.append(*slot);
        } else {
            cache.put(slot->fromRow, slot->toRow, legCacheEntry(from, to, row));
        }
    }
    if (!isCurrent(m_draft, *run))
        co_return;
    QList<RouteStopMarker> markers;
    for (const int i : run->located)
        markers.append(RouteStopMarker{.position = *rows[i].location});
    m_services->setPricingTotalKilometers(totalMetres / 1000.0);
    // Has to come before the toll tasks, which check that their leg is among the draft's pending
    // ones.
    m_draft.applyRunResult(run->revision, rows, polylines, markers, pending);
    for (const LegSlot& slot : unpriced) {
        // The very list the row shows: an edit that replaces it ends the estimate's claim on it.
        const QList<QList<double>> written = rows[slot.fromRow].routePointsToNext.value_or(QList<QList<double>>{});
        startOwnedTask(this, u"editorRouteTolls"_s, [this, run, slot, written] {
            return estimateTolls(run, slot.fromRow, slot.toRow, *slot.route, slot.departure, written);
        });
    }
}

// Prices one leg after a delay and writes only its toll fields. A failed estimate marks the row
// with an error and leaves the route standing.
QCoro::Task<void> EditorRouteCalculation::estimateTolls(std::shared_ptr<Run> run, int fromRow, int toRow, RouteResult route,
    Instant departure, QList<QList<double>> written)
{
    using namespace editor_route_calculation;
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    const int leg = int(run->located.indexOf(fromRow));
    // Still the run's leg, shown by the very line the run wrote.
    const auto jobCurrent = [this, run, leg, fromRow, toRow, written] {
        // Rows may have been removed since. fromRow lies before toRow, so testing toRow covers the
        // access to both.
        if (!isCurrent(m_draft, *run) || !m_draft.state().pendingTollLegs.contains(leg) || toRow >= m_draft.rows().size())
            return false;
        const std::optional<QList<QList<double>>>& shown = m_draft.rows()[fromRow].routePointsToNext;
        // isSharedWith() compares the storage, not the numbers: a new line with the very same
        // points still ends the claim. `written` must therefore stay an unmodified copy, since
        // writing to it would detach it.
        return shown && shown->isSharedWith(written);
    };
    co_await m_clock.sleep(kTollDelay);
    if (!ticket)
        co_return;
    if (jobCurrent()) {
        try {
            auto estimating = m_services->estimateTolls(route, departure, run->profile);
            const RouteResult priced = co_await std::move(estimating);
            if (ticket && jobCurrent()) {
                // Copying the rows leaves their point lists shared as long as nobody writes to
                // them, so estimates running for other legs still recognise their lines.
                QList<ActivityFormRow> rows = m_draft.rows();
                ActivityFormRow& row = rows[fromRow];
                row.tollCostToNext = priced.tollTotal;
                row.tollsByCountry = priced.tollsByCountry;
                row.tollSourceToNext = priced.tollSource;
                row.tollErrorToNext = priced.tollError;
                // Stored only with a total. A leg cached without one would be reused as it is, and
                // the next run would not ask for its toll again.
                if (priced.tollTotal)
                    m_draft.resultCache().put(fromRow, toRow, legCacheEntry(*run->rows[fromRow].location, *run->rows[toRow].location, row));
                m_draft.setRowsKeepingRoute(rows);
            }
        } catch (const std::exception& e) {
            qDebug().noquote() << u"Background route toll estimate failed (%1)"_s.arg(QString::fromLatin1(typeid(e).name()));
            // Tested again because the exception may arrive after the wait, when the row can
            // already show another route or this object may be gone.
            if (ticket && jobCurrent()) {
                QList<ActivityFormRow> rows = m_draft.rows();
                rows[fromRow].tollErrorToNext = u"toll_estimate_unavailable"_s;
                m_draft.setRowsKeepingRoute(rows);
            }
        }
    }
    // Also reached when the estimate failed or was skipped as outdated, so that the draft hears of
    // the end in those cases too and the leg does not stay pending.
    if (ticket) {
        // A route whose inputs changed meanwhile is not priced: it is calculated again.
        const bool overtaken = isOvertaken(m_draft, *run);
        m_draft.finishTollEstimate(run->revision, leg);
        if (overtaken)
            m_draft.scheduleRecalculation(0);
    }
}

} // namespace quorvane

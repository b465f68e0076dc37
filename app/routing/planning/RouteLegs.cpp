/*
 * Keeps the driving legs between the stops of a work order in step with the editor's draft rows
 * and writes a chosen route back into them. The free functions measure, thin and validate route
 * geometry, and applyLegRoute puts one route into the draft. The controller follows the draft
 * through a listener: a signature of the rows, vehicle profile and engine tells it whether its
 * legs still hold, must be re-matched against the stored geometry, or must be dropped and reloaded
 * after a delay. A generation counter, signatures and tokens let late asynchronous results be
 * recognised and discarded. The last part connects the controller to the signed-in account's
 * services and providers.
 */
#include "routing/planning/RouteLegs.h"

#include "work_orders/api/DriverRoutePlan.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/TruckProfileForms.h"
#include "routing/api/CompanyRoutingClient.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "routing/planning/RouteAlternativesService.h"
#include "routing/api/RouteGeometry.h"
#include "routing/planning/RouteTimes.h"
#include "routing/clients/TruckApproach.h"

#include <QDebug>
#include <QObject>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace route_legs {

QString jsonListText(const Json& list)
{
    return QString::fromUtf8(dumpJson(list));
}

// Reads the [latitude, longitude] pairs that applyLegRoute writes. Absent geometry gives an empty
// list, and a pair that is too short reads its missing coordinate as 0.
QList<LatLng> storedPoints(const ActivityFormRow& row)
{
    QList<LatLng> points;
    for (const QList<double>& p : row.routePointsToNext.value_or(QList<QList<double>>{}))
        points.append(LatLng{p.value(0), p.value(1)});
    return points;
}

// The distance is in plain degrees, without narrowing longitude by latitude. It serves as a
// relative measure in polylineFractionAt, where one such length is divided by another, and must
// not be taken for metres.
double planarLength(LatLng a, LatLng b)
{
    return std::hypot(b.latitude - a.latitude, b.longitude - a.longitude);
}

bool suggestsApproach(const QList<WaypointApproach>& approaches)
{
    return std::any_of(approaches.begin(), approaches.end(),
        [](const WaypointApproach& a) { return a.kind == TruckRouteAccessKind::suggestedApproach; });
}

bool suggestsApproach(const QList<Json>& stored)
{
    // The object test comes first, so a stored entry of another JSON type counts as no match
    // instead of reaching the lookup of its kind.
    return std::any_of(stored.begin(), stored.end(), [](const Json& a) { return a.is_object() && a.value("kind", Json()) == "suggestedApproach"; });
}

} // namespace route_legs

// --- the state ---

bool RouteLegsState::isLegResolved(const RouteLegOptions& leg)
{
    // A leg the user has shaped, or for which section variants are chosen, counts as unresolved
    // even when its alternatives are present. So does a leg with no alternatives.
    if (leg.busy || !leg.shapePoints.isEmpty() || !leg.sectionChoices.isEmpty() || leg.alternatives.isEmpty())
        return false;
    // One violation on one alternative is enough to keep the whole leg unresolved, whichever
    // alternative is selected.
    return std::none_of(leg.alternatives.begin(), leg.alternatives.end(),
        [](const RouteResult& route) { return !route.details.violations.isEmpty(); });
}

// True only while a load is still marked as running: it means that the load has delivered the
// expected number of legs and that each is resolved. Once applyLoadedLegs clears the loading mark
// this turns false, so it is no general test for finished legs.
bool RouteLegsState::allLegsResolved() const
{
    return loading && expectedLegCount > 0 && legs.size() == expectedLegCount
        && std::all_of(legs.begin(), legs.end(), [](const RouteLegOptions& leg) { return isLegResolved(leg); });
}

bool hasBusyRouteLeg(const RouteLegsState& state)
{
    return std::any_of(state.legs.begin(), state.legs.end(), [](const RouteLegOptions& leg) { return leg.busy; });
}

bool isLegIncomplete(const RouteLegOptions& leg)
{
    return !leg.complete;
}

// --- free functions ---

int alternativePointBudget(int ungrouped, int groups)
{
    // Start and destination take two of the permitted points; the rest is shared by the ungrouped
    // points and the groups.
    constexpr int kIntermediate = RoutePointLimitException::kMaxRoutePoints - 2;
    // Ungrouped points are kept in full and each group needs at least one place, otherwise the
    // route cannot be expressed. Comparing by subtraction avoids an int overflow in the sum, and
    // the reported total is widened to 64 bits for the same reason.
    if (ungrouped > kIntermediate || kIntermediate - ungrouped < groups)
        throw RoutePointLimitException(qint64(ungrouped) + groups + 2);
    // Up to four places are held back, but only from what remains after three per group. With 20
    // places left and 2 groups, 14 are spare, so 4 are reserved and 16 returned; with 7 places and
    // 2 groups, 1 is reserved and 6 returned. With 5 places nothing is reserved, and the result
    // stays at or above the number of groups.
    const int reserve = std::min(std::max(kIntermediate - ungrouped - 3 * groups, 0), 4);
    return kIntermediate - ungrouped - reserve;
}

// Hands out n places one at a time in turn, passing over entries that have reached their capacity.
// Capacities {1, 5} with n = 4 give {1, 3}: one each in the first round, then the rest to the
// second entry.
QList<int> distributeRoundRobin(const QList<int>& capacities, int n)
{
    QList<int> counts(capacities.size(), 0);
    while (n > 0) {
        bool gave = false;
        for (qsizetype i = 0; i < capacities.size() && n > 0; ++i) {
            if (counts[i] < capacities[i]) {
                ++counts[i];
                --n;
                gave = true;
            }
        }
        // A full round without a gift means that every capacity is used up. Without this exit the
        // loop would not end when n exceeds the sum of the capacities.
        if (!gave)
            break;
    }
    return counts;
}

// Thins the points that belong to a section and leaves points without a section untouched. The
// places come from alternativePointBudget and are dealt out by distributeRoundRobin, so a small
// section keeps its points while a large one is sampled. The result keeps the original order.
QList<RouteManipulationPoint> fitShapePointsToLimit(const QList<RouteManipulationPoint>& points)
{
    constexpr int kIntermediate = RoutePointLimitException::kMaxRoutePoints - 2;
    // QMap sorts by key, so the order of first appearance is recorded separately; it decides which
    // section is served first when the places run out in the middle of a round.
    QList<QString> groupOrder;
    QMap<QString, QList<int>> groups;
    int ungrouped = 0;
    for (int i = 0; i < points.size(); ++i) {
        if (points[i].sectionId) {
            if (!groups.contains(*points[i].sectionId))
                groupOrder.append(*points[i].sectionId);
            groups[*points[i].sectionId].append(i);
        } else {
            ++ungrouped;
        }
    }
    // Without sections there is nothing that may be dropped, so too many points are an error and
    // not a reason to thin.
    if (groupOrder.isEmpty()) {
        if (points.size() > kIntermediate)
            throw RoutePointLimitException(points.size() + 2);
        return points;
    }
    // Because the budget covers at least one point per group, the first round of the distribution
    // gives each section a place. The reserve also applies here, so a list just within the limit
    // can still lose some grouped points.
    const int budget = alternativePointBudget(ungrouped, int(groupOrder.size()));
    QList<int> sizes;
    for (const QString& id : groupOrder)
        sizes.append(int(groups[id].size()));
    const QList<int> counts = distributeRoundRobin(sizes, budget);
    QSet<int> kept;
    for (qsizetype j = 0; j < groupOrder.size(); ++j) {
        const QList<int>& members = groups[groupOrder[j]];
        // Takes the middle of equal slices of the section, so the kept points are spread over it.
        // Five members with two places give floor(1.25) = 1 and floor(3.75) = 3. When the count
        // equals the size, each index maps to itself and nothing is lost.
        for (int l = 0; l < counts[j]; ++l)
            kept.insert(members[int(std::floor((l + 0.5) * double(members.size()) / counts[j]))]);
    }
    QList<RouteManipulationPoint> result;
    for (int i = 0; i < points.size(); ++i) {
        if (!points[i].sectionId || kept.contains(i))
            result.append(points[i]);
    }
    return result;
}

// Picks evenly spaced points along the route as candidates for shaping. Fewer than three points
// after resampling give an empty list, since there is no interior to choose from.
QList<LatLng> routeShapingCandidates(const QList<LatLng>& points)
{
    const QList<LatLng> resampled = resamplePolyline(points, 1000);
    const qsizetype n = resampled.size();
    if (n < 3)
        return {};
    // One candidate per started 20 resampled points, held between 3 and 12. For n = 100 this gives
    // 5, taken at the indexes 17, 33, 50, 66 and 83.
    const int count = std::clamp(int(std::ceil(double(n) / 20.0)), 3, 12);
    QList<LatLng> result;
    for (int j = 1; j <= count; ++j)
        result.append(resampled[qsizetype(std::round(double(j) * double(n - 1) / double(count + 1)))]);
    return result;
}

// Projects the point onto the nearest segment and returns how far along the line that spot lies,
// from 0 at the start to 1 at the end. For the line (0,0), (0,2), (0,4) and the point (1,1), the
// first segment wins with t = 0.5, so the result is 0.5 * 2 / 4 = 0.25.
double polylineFractionAt(LatLng point, const QList<LatLng>& polyline)
{
    using route_legs::planarLength;
    if (polyline.size() <= 1)
        return 1;
    double total = 0;
    for (qsizetype i = 1; i < polyline.size(); ++i)
        total += planarLength(polyline[i - 1], polyline[i]);
    // All points coincide, so there is no direction to measure along; returning early also
    // prevents a division by zero at the end.
    if (total == 0)
        return 1;
    double before = 0, bestBefore = 0, bestT = 0, bestLength = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        const LatLng a = polyline[i - 1], b = polyline[i];
        const double dy = b.latitude - a.latitude, dx = b.longitude - a.longitude;
        const double squared = dx * dx + dy * dy;
        double t = 0;
        // Clamping t keeps the projection on the segment itself, so a point beyond an end is
        // measured to that end. A zero-length segment leaves t at 0 and is treated as a single
        // point.
        if (squared > 0)
            t = std::clamp(((point.latitude - a.latitude) * dy + (point.longitude - a.longitude) * dx) / squared, 0.0, 1.0);
        const double py = a.latitude + t * dy - point.latitude, px = a.longitude + t * dx - point.longitude;
        const double distance = px * px + py * py;
        const double length = std::sqrt(squared);
        // Squared distances suffice for the comparison. The strict test keeps the earliest segment
        // on a tie, which matters where the line passes the same place twice.
        if (distance < bestDistance) {
            bestDistance = distance;
            bestBefore = before;
            bestT = t;
            bestLength = length;
        }
        before += length;
    }
    return std::clamp((bestBefore + bestT * bestLength) / total, 0.0, 1.0);
}

// Joins the segments as they come, so a point shared by two neighbouring segments stays in twice.
// Reading the segments can raise FormatError; the callers here catch it and treat the route as
// having no usable geometry.
QList<LatLng> routePoints(const RouteResult& route)
{
    QList<LatLng> points;
    for (const QList<LatLng>& segment : route.details.segmentPoints())
        points.append(segment);
    return points;
}

bool isUsableRouteResult(const RouteResult& route)
{
    // A section without driving carries no line, so it must be accepted before the geometry
    // checks, which it would fail.
    if (route.isNoDrivingSection())
        return true;
    QList<LatLng> points;
    try {
        points = routePoints(route);
    } catch (const FormatError&) {
        return false;
    }
    // NaN coordinates, a single point, or a negative distance or duration reject the route. Zero
    // distance and zero duration are accepted.
    return points.size() >= 2
        && std::all_of(points.begin(), points.end(), [](const LatLng& p) { return isValidLatLng(p); })
        && route.details.distance >= 0 && route.details.travelTime >= 0;
}

// Writes one route into the draft in three stages: check the leg and the geometry, work out the
// approaches, then replace the leg's values and the map data together. An invalid index raises
// ArgumentError and unsuitable geometry raises StateError, both before the draft changes.
void applyLegRoute(RouteDraftController& draft, int legIndex, const QList<RouteManipulationPoint>& shapePoints,
    const RouteResult& route,
    const std::function<QList<WaypointApproach>(const ActivityFormRow&, const ActivityFormRow&, const RouteResult&)>& approaches,
    const std::function<void(double)>& setPricingTotalKilometers)
{
    // This is a working copy; the draft sees the edits when applyChosenRoute receives the rows at
    // the end.
    QList<ActivityFormRow> rows = draft.rows();
    // Legs are counted over rows with a valid location, not over all rows. If the second of three
    // rows has no location, leg 0 runs from the first row to the third and its route is stored on
    // the first.
    QList<int> located;
    for (int i = 0; i < rows.size(); ++i) {
        if (isValidLatLng(rows[i].location))
            located.append(i);
    }
    if (legIndex < 0 || legIndex >= located.size() - 1)
        throw ArgumentError(u"Invalid value for legIndex: "_s + QString::number(legIndex));
    ActivityFormRow& from = rows[located[legIndex]];
    const ActivityFormRow& to = rows[located[legIndex + 1]];
    QList<LatLng> points;
    if (route.isNoDrivingSection()) {
        // A section without driving has no line to check, so its two ends must coincide with the
        // selected stops. Shaping points are refused because there is no road for them to bend.
        if (!from.location || !to.location || !isSameValidCoordinate(route.noDriving->from, from.location)
            || !isSameValidCoordinate(route.noDriving->to, to.location) || !shapePoints.isEmpty())
            throw StateError(u"No-driving section does not match the selected stops."_s);
    } else {
        try {
            points = routePoints(route);
        } catch (const FormatError&) {
            // Unreadable geometry is turned into an empty list, so it ends in the same StateError
            // as geometry that is readable but invalid.
            points.clear();
        }
        if (!isValidGeometry(points))
            throw StateError(u"Routing provider returned invalid route geometry."_s);
    }
    // Found before the draft is touched: a failure leaves it as it was.
    QList<WaypointApproach> access;
    // Without a callback the approaches are derived from the route. That derivation also looks at
    // the approaches still stored on the starting row, so a stop already served by a suggested
    // approach stays marked as such; it must therefore run before that list is cleared below.
    if (route.isNoDrivingSection())
        access = makeNoDrivingSection(*from.location, *to.location, from.isCityLevelLocation, to.isCityLevelLocation).approaches;
    else if (approaches)
        access = approaches(from, to, route);
    else
        access = deriveWaypointApproaches(*to.location, to.isCityLevelLocation, route, *from.location, from.isCityLevelLocation,
            route_legs::suggestsApproach(route.approaches) || route_legs::suggestsApproach(from.routeAccessToNext))
                     .approaches;

    // The draft's own calculation is set aside before the rows are replaced, so that work already
    // scheduled for the old route does not compete with the chosen one.
    draft.cancelPendingRecalculation();
    draft.invalidateCalculation();
    draft.clearResultCache();

    // Fields are assigned even when the new route has no value for them, which removes tolls,
    // errors and delays left by the route that was there before.
    from.distanceToNext = double(route.details.distance);
    from.timeToNext = route.details.travelTime;
    from.routingProviderToNext = route.provider;
    from.tollSourceToNext = route.tollSource;
    from.tollErrorToNext = route.tollError;
    from.tollCostToNext = route.tollTotal;
    from.tollsByCountry = route.tollsByCountry;
    from.trafficDelayToNext = route.details.trafficDelay;
    QList<Json> violations;
    for (const RouteViolation& v : route.details.violations)
        violations.append(records::toJson(v));
    from.routeViolationsToNext = violations;
    QList<QList<double>> stored;
    stored.reserve(points.size());
    for (const LatLng& p : points)
        stored.append({p.latitude, p.longitude});
    // For a section without driving this stores an empty list, not an absent one. Pairs are
    // latitude first, the order that storedPoints and routeMatchesRow rely on.
    from.routePointsToNext = stored;
    from.routeManipulationPointsToNext = shapePoints;
    from.routeAccessToNext.clear();
    for (const WaypointApproach& a : access)
        from.routeAccessToNext.append(records::toJson(a));

    // Lines and markers are rebuilt for the whole plan, since the draft takes them as one set
    // together with the rows. A leg without at least two stored points adds no line, but its stops
    // still get markers.
    QList<QList<LatLng>> polylines;
    QList<RouteStopMarker> markers;
    double metres = 0;
    for (qsizetype k = 0; k < located.size(); ++k) {
        const ActivityFormRow& row = rows[located[k]];
        markers.append(RouteStopMarker{.position = *row.location});
        if (k + 1 < located.size()) {
            const QList<LatLng> line = route_legs::storedPoints(row);
            if (line.size() > 1)
                polylines.append(line);
        }
    }
    // Summed before the rows are moved away below. A missing distance counts as 0: 1500 m, nothing
    // and 2500 m give 4.0 kilometres for pricing.
    for (const ActivityFormRow& row : rows)
        metres += row.distanceToNext.value_or(0);
    draft.applyChosenRoute(std::move(rows), std::move(polylines), std::move(markers));
    if (setPricingTotalKilometers)
        setPricingTotalKilometers(metres / 1000.0);
}

// PTV is the fallback, used for its own setting as well as when no provider is known yet.
WorkOrderRoutingEngine workOrderRoutingEngineOf(const std::optional<RoutingProvider>& provider)
{
    if (provider == RoutingProvider::tomtom)
        return WorkOrderRoutingEngine::tomTom;
    if (provider == RoutingProvider::hybrid)
        return WorkOrderRoutingEngine::hybrid;
    return WorkOrderRoutingEngine::ptv;
}

// --- the controller ---

RouteLegsController::RouteLegsController(RouteDraftController& draft, Clock& clock, std::unique_ptr<RouteLegsServices> services)
    : m_draft(draft), m_clock(clock), m_services(std::move(services)), m_owner(std::make_unique<QObject>())
{
    // Each notification from the draft leads to syncWithDraft, including those caused by the
    // controller's own writes; the flags tested there tell the two apart.
    m_draftListener = m_draft.addListener([this] { syncWithDraft(); });
}

// The shared flag is lowered first, so a delayed callback that still runs sees that the controller
// has ended. The listener is then removed because it captures this controller.
RouteLegsController::~RouteLegsController()
{
    *m_alive = false;
    m_draft.removeListener(m_draftListener);
}

int RouteLegsController::addListener(std::function<void()> listener)
{
    return m_listeners.add(std::move(listener));
}

// The new state is in place before the listeners run, so a listener that reads the controller sees
// the new values. Callers copy the state, change the copy and pass it here, which gives one
// notification per change.
void RouteLegsController::publish(RouteLegsState state)
{
    m_state = std::move(state);
    m_listeners.notify();
}

void RouteLegsController::enableAlternatives()
{
    // The flag is also kept outside the state, because scheduleAutoLoad tests it and syncWithDraft
    // restores it into the state after a reset.
    m_enabled = true;
    RouteLegsState next = m_state;
    next.enabled = true;
    publish(std::move(next));
    scheduleAutoLoad();
}

// Drops rows in which nothing has been entered. A row with an activity but no location stays in,
// so it holds back the automatic load until it is completed. Leg indexes in the controller refer
// to positions in this list.
QList<ActivityFormRow> RouteLegsController::currentRows() const
{
    QList<ActivityFormRow> rows;
    for (const ActivityFormRow& row : m_draft.rows()) {
        if (row.activity || !row.address.trimmed().isEmpty() || (row.placeId && !row.placeId->trimmed().isEmpty())
            || isValidLatLng(row.location))
            rows.append(row);
    }
    return rows;
}

// Lists the inputs of a row that decide whether known routes still hold. Distance, tolls and
// geometry are left out because they are results. The stored approaches are included although a
// chosen route writes them, which is why applyLegRouteToRows has to carry the signatures forward.
Json RouteLegsController::rowSignature(const ActivityFormRow& row)
{
    Json approaches = Json::array();
    for (const Json& a : row.routeAccessToNext)
        approaches.push_back(a);
    return Json::array({
        row.stopId,
        row.isCityLevelLocation,
        row.location ? Json(row.location->latitude) : Json(nullptr),
        row.location ? Json(row.location->longitude) : Json(nullptr),
        row.dateTime ? Json(row.dateTime->toIsoUtc()) : Json(nullptr),
        row.timeType ? Json(enumName(*row.timeType)) : Json(nullptr),
        row.dateTime && row.timeZone ? Json(*row.timeZone) : Json(nullptr),
        row.activity ? Json(enumName(*row.activity)) : Json(nullptr),
        row.addressRevision,
        enumName(row.addressResolutionState),
        approaches,
    });
}

Json RouteLegsController::profileSummary() const
{
    const TruckVehicleProfile profile = editorSide().vehicleProfile();
    return Json::array({truckVehicleRoutingRequest(profile), profile.profile, profile.avoidTolls, profile.trailerCount,
        enumName(profile.routingMode)});
}

// The text covers engine, vehicle profile and all rows in order, so a change to one of them makes
// it differ. Passing an engine asks what the signature would be under that engine with everything
// else as it is now.
QString RouteLegsController::routeSignature(std::optional<WorkOrderRoutingEngine> engine) const
{
    const WorkOrderRoutingEngine used = engine ? *engine : editorSide().engine();
    Json rows = Json::array();
    for (const ActivityFormRow& row : currentRows())
        rows.push_back(rowSignature(row));
    return route_legs::jsonListText(Json::array({enumName(used), profileSummary(), rows}));
}

// Unlike routeSignature this covers just the two stops of the leg and its shaping points. A change
// elsewhere in the plan leaves it equal, so options cached under it remain usable.
QString RouteLegsController::legSignature(const RouteLegOptions& leg, const ActivityFormRow& from, const ActivityFormRow& to) const
{
    const WorkOrderRoutingEngine engine = editorSide().engine();
    Json shape = Json::array();
    for (const RouteManipulationPoint& p : leg.shapePoints)
        shape.push_back(records::toJson(p));
    return route_legs::jsonListText(Json::array({enumName(engine), profileSummary(), rowSignature(from), rowSignature(to), shape}));
}

// Compares the draft with the last known signature. Equal inputs lead to a re-match of the legs
// with the stored geometry, changed inputs drop the legs, and the first call just records the
// signature. A previous engine is passed when the engine itself has changed.
void RouteLegsController::syncWithDraft(std::optional<WorkOrderRoutingEngine> previousEngine)
{
    // Writes made while restoring a plan or applying a chosen route are the controller's own and
    // must not be taken for user edits.
    if (!*m_alive || m_restoring || m_applyingLegRoute)
        return;
    if (m_lastSignature) {
        const QString signature = routeSignature();
        const bool anyBusy = hasBusyRouteLeg(m_state);
        // If the signature computed with the former engine still equals the recorded one, nothing
        // but the engine differs. The signatures are then moved to the new engine and the method
        // returns before a load is scheduled, which would replace the restored legs.
        if (previousEngine && m_loadedPlanWorkOrderId && !m_driverRouteOutdated && !m_state.legs.isEmpty()
            && !m_state.loading && !anyBusy && routeSignature(previousEngine) == *m_lastSignature) {
            // Only the engine changed under a restored plan: its legs still hold.
            m_lastSignature = signature;
            m_loadedSignature = signature;
            return;
        }
        // The same inputs can still come with new geometry, for instance after a recalculation, so
        // each leg is compared with its row again.
        if (signature == *m_lastSignature) {
            const QList<ActivityFormRow> rows = currentRows();
            QList<RouteLegOptions> rebuilt;
            bool changed = false;
            for (qsizetype i = 0; i < m_state.legs.size(); ++i) {
                const RouteLegOptions& leg = m_state.legs[i];
                rebuilt.append(i < rows.size() ? rebuildLegFromRow(leg, rows[i]) : leg);
                changed = changed || isLegChanged(rebuilt.last(), leg);
            }
            // Without this test each draft notification would notify the listeners even though
            // nothing visible to them had moved.
            if (changed) {
                RouteLegsState next = m_state;
                next.legs = std::move(rebuilt);
                publish(std::move(next));
            }
        } else {
            m_lastSignature = signature;
            m_driverRouteOutdated = true;
            m_loadedSignature.reset();
            // Raising the generation makes isLoadCurrent and isTollRequestCurrent fail for work
            // started earlier, so its late results are discarded.
            ++m_alternativesGeneration;
            // This publishes a state of its own, so it must come before the copy taken below; a
            // copy taken earlier would bring the cleared toll marks back.
            cancelTollEstimates();
            m_legSignatures.clear();
            m_pinnedLegs.clear();
            RouteLegsState next = m_state;
            next.legs.clear();
            next.loading = false;
            next.hasUserChoice = false;
            next.enabled = m_enabled;
            next.errorCode.reset();
            publish(std::move(next));
        }
    } else {
        m_lastSignature = routeSignature();
    }
    scheduleAutoLoad();
}

bool RouteLegsController::isLegChanged(const RouteLegOptions& rebuilt, const RouteLegOptions& current)
{
    return rebuilt.complete != current.complete || rebuilt.selectedIndex != current.selectedIndex;
}

// Tells whether the route is the one stored in the row. Sections without driving have no line and
// are compared by their end points and by whether the two rows still form such a leg.
bool RouteLegsController::routeMatchesRow(const RouteLegOptions& leg, const RouteResult& route, const ActivityFormRow& row) const
{
    if (route.isNoDrivingSection()) {
        const QList<ActivityFormRow> rows = currentRows();
        if (leg.legIndex >= rows.size() - 1)
            return false;
        const ActivityFormRow& next = rows[leg.legIndex + 1];
        return row.location && next.location && isSameValidCoordinate(route.noDriving->from, row.location)
            && isSameValidCoordinate(route.noDriving->to, next.location) && isNoDrivingLeg(row, next);
    }
    QList<LatLng> points;
    try {
        points = routePoints(route);
    } catch (const FormatError&) {
        return false;
    }
    // Absent geometry becomes an empty list, which matches no route because lines with fewer than
    // two points are rejected.
    const QList<QList<double>>& stored = row.routePointsToNext ? *row.routePointsToNext : QList<QList<double>>{};
    // The calculation stores a leg thinned, a chosen alternative is stored whole: either form is
    // the same road.
    const auto sameLine = [&stored](const QList<LatLng>& line) {
        if (line.size() < 2 || stored.size() != line.size())
            return false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // The tolerance of 1e-6 degrees is about 0.11 m of latitude and absorbs rounding from
            // storage. The comparisons are written as a negated "within", so a NaN coordinate
            // counts as a mismatch.
            if (stored[i].size() < 2 || !(std::abs(line[i].latitude - stored[i][0]) <= 1e-6)
                || !(std::abs(line[i].longitude - stored[i][1]) <= 1e-6))
                return false;
        }
        return true;
    };
    return sameLine(points) || sameLine(simplifyPolyline(points));
}

// Finds the selection that agrees with the row: first among the leg's own alternatives, then in
// the route chosen earlier, and otherwise marks the leg incomplete while leaving its alternatives
// on offer.
RouteLegOptions RouteLegsController::rebuildLegFromRow(const RouteLegOptions& leg, const ActivityFormRow& row) const
{
    for (qsizetype i = 0; i < leg.alternatives.size(); ++i) {
        if (routeMatchesRow(leg, leg.alternatives[i], row)) {
            RouteLegOptions matched = leg;
            matched.selectedIndex = int(i);
            matched.complete = true;
            return matched;
        }
    }
    // A pinned leg is being reshaped by the user, so the route chosen before the shaping must not
    // be brought back.
    if (!m_pinnedLegs.contains(leg.legIndex)) {
        for (const RouteLegOptions& known : m_state.legs) {
            const RouteResult* chosen = known.selectedRoute();
            if (known.legIndex != leg.legIndex || !known.complete || !chosen || !routeMatchesRow(known, *chosen, row))
                continue;
            // A reload without the chosen route: the route stays offered, and chosen.
            RouteLegOptions kept;
            kept.legIndex = leg.legIndex;
            kept.alternatives = leg.alternatives;
            kept.alternatives.append(*chosen);
            kept.selectedIndex = int(kept.alternatives.size()) - 1;
            // The position in the enlarged list exists just for this session, so the earlier one
            // is carried along. If alternative 1 was chosen and three new ones arrive, the route
            // sits at index 3 while the saved index remains 1, also through further reloads.
            kept.savedAlternativeIndex = known.savedAlternativeIndex ? known.savedAlternativeIndex : known.selectedIndex;
            kept.shapePoints = row.routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>{});
            kept.complete = true;
            kept.sections = leg.sections;
            return kept;
        }
    }
    RouteLegOptions incomplete = leg;
    incomplete.complete = false;
    return incomplete;
}

bool RouteLegsController::draftBusy() const
{
    return m_draft.hasPendingRecalculation() || m_draft.state().isCalculating;
}

bool RouteLegsController::rowReady(const ActivityFormRow& row) const
{
    return isValidLatLng(row.location) && !activityNeedsAddressResolution(row) && !row.address.trimmed().isEmpty()
        && row.activity.has_value();
}

// Starts a delayed load once the plan is complete and the legs for its signature are not loaded
// yet. Later draft notifications pass through here again, so returning early just waits for the
// next one.
void RouteLegsController::scheduleAutoLoad()
{
    if (!m_enabled || !*m_alive || m_restoring || m_restoreFailed)
        return;
    // Cancelled before the remaining checks, so an edit that makes the plan incomplete also stops
    // a load already waiting. Repeated edits keep pushing the start back.
    m_autoLoadTimer.cancel();
    const QList<ActivityFormRow> rows = currentRows();
    if (m_state.loading || draftBusy() || rows.size() < 2
        || !std::all_of(rows.begin(), rows.end(), [this](const ActivityFormRow& row) { return rowReady(row); }))
        return;
    if (m_loadedSignature && routeSignature() == *m_loadedSignature)
        return;
    // The weak reference lets the callback notice that the controller is gone before it touches a
    // member. The draft is checked again because a calculation may have begun during the delay.
    m_autoLoadTimer = m_clock.startTimer(kAutoLoadDelay, [this, alive = std::weak_ptr<bool>(m_alive)] {
        const auto living = alive.lock();
        if (!living || !*living || draftBusy())
            return;
        alternativeSearch().loadAlternatives(*this, std::nullopt, false);
    });
}

void RouteLegsController::cancelTollEstimates()
{
    // Dropping the tokens also covers estimates already under way: on return they find no matching
    // token and leave the state alone.
    m_tollTimers.clear();
    m_tollTokens.clear();
    if (!m_state.tollLegsRunning.isEmpty()) {
        RouteLegsState next = m_state;
        next.tollLegsRunning.clear();
        publish(std::move(next));
    }
}

bool RouteLegsController::hasPendingTollEstimate(int legIndex) const
{
    const auto it = m_tollTimers.find(legIndex);
    return it != m_tollTimers.end() && it->second.isPending();
}

// Replaces a pending estimate for the leg with a new one. A total that is already known is kept,
// and an earlier toll error blocks a new attempt unless forced, as selectAlternative does when the
// user picks the route.
void RouteLegsController::scheduleTollEstimate(int legIndex, bool force)
{
    m_tollTimers.erase(legIndex);
    m_tollTokens.remove(legIndex);
    if (legIndex < 0 || legIndex >= m_state.legs.size())
        return;
    const RouteResult* selected = m_state.legs[legIndex].selectedRoute();
    const bool priceable = selected && (selected->provider == u"tomtom"_s || selected->provider == u"ptv"_s);
    if (!priceable || selected->tollTotal || (selected->tollError && !force)) {
        // The estimate just cancelled may have left its running mark, and with no new request
        // nothing else would remove it.
        if (m_state.tollLegsRunning.contains(legIndex)) {
            RouteLegsState next = m_state;
            next.tollLegsRunning.remove(legIndex);
            publish(std::move(next));
        }
        return;
    }
    // The token is compared by identity, not by its number, so two requests for the same leg are
    // told apart.
    auto token = std::make_shared<int>(legIndex);
    m_tollTokens.insert(legIndex, token);
    RouteLegsState next = m_state;
    next.tollLegsRunning.insert(legIndex);
    publish(std::move(next));
    // Signature, generation, profile and departure are fixed now and travel with the request, so
    // the answer can be checked against the situation in which it was asked for.
    const QString signature = routeSignature();
    const int generation = m_alternativesGeneration;
    const TruckVehicleProfile profile = editorSide().vehicleProfile();
    const QList<ActivityFormRow> rows = currentRows();
    const Instant now = m_clock.now().toUtc();
    const Instant departure = legIndex < rows.size() ? editor_route_calculation::departureOf(rows[legIndex], now) : now;
    const RouteResult route = *selected;
    m_tollTimers[legIndex] = m_clock.startTimer(kTollDelay, [this, legIndex, token, signature, generation, profile, departure, route] {
        startOwnedTask(m_owner.get(), u"routeLegTollEstimate"_s, [this, legIndex, token, signature, generation, profile, departure, route] {
            return runTollEstimate(legIndex, token, signature, generation, profile, departure, route);
        });
    });
}

// An answer counts if the controller lives, the generation and signature are unchanged, the token
// is the latest for the leg and the priced route is still selected. It is asked both before the
// request and after the answer.
bool RouteLegsController::isTollRequestCurrent(int legIndex, const std::shared_ptr<int>& token, const QString& signature,
    int generation, const RouteResult& route) const
{
    if (!*m_alive || generation != m_alternativesGeneration || routeSignature() != signature || legIndex >= m_state.legs.size()
        || m_tollTokens.value(legIndex) != token)
        return false;
    // The very route priced: an equal route chosen again is a new request of its own.
    const RouteResult* selected = m_state.legs[legIndex].selectedRoute();
    return selected && *selected == route && selected->details.segmentPointsMemo == route.details.segmentPointsMemo;
}

// The arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> RouteLegsController::runTollEstimate(int legIndex, std::shared_ptr<int> token, QString signature,
    int generation, TruckVehicleProfile profile, Instant departure, RouteResult route)
{
    // Taken before the wait and tested right after it, ahead of any use of a member, because the
    // controller may have been destroyed in the meantime.
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(m_owner.get());
    if (isTollRequestCurrent(legIndex, token, signature, generation, route) && tolls().pricesTolls()) {
        std::optional<RouteResult> estimate;
        bool failed = false;
        try {
            // The call is inside the try block as well, so an error raised before the first
            // suspension is handled like one that arrives later.
            auto pricing = tolls().estimateTolls(route, departure, profile);
            estimate = co_await std::move(pricing);
        } catch (const std::exception& e) {
            failed = true;
            qDebug().noquote() << u"Route toll estimate failed (%1)."_s.arg(QString::fromLatin1(typeid(e).name()));
        }
        if (!ticket)
            co_return;
        if (isTollRequestCurrent(legIndex, token, signature, generation, route)) {
            RouteResult priced = route;
            // Values from an earlier pricing are cleared along with setting the error, so the
            // route does not show a total next to a failure.
            if (failed || !estimate) {
                priced.tollTotal.reset();
                priced.tollsByCountry.reset();
                priced.tollSource.reset();
                priced.tollError = u"toll_estimate_unavailable"_s;
            } else {
                priced.tollTotal = estimate->tollTotal;
                priced.tollsByCountry = estimate->tollsByCountry;
                priced.tollSource = estimate->tollSource;
                priced.tollError = estimate->tollError;
                // An answer with neither a total nor an error would look like a route not yet
                // priced, so it is recorded as unavailable.
                if (!priced.tollError && !estimate->tollTotal)
                    priced.tollError = u"toll_estimate_unavailable"_s;
                if (estimate->guidedNavigation)
                    priced.guidedNavigation = estimate->guidedNavigation;
            }
            applyPricedRoute(legIndex, std::move(priced));
        }
    }
    // If a newer request has replaced the token, its timer and running mark belong to that request
    // and must stay.
    if (!ticket || !*m_alive || m_tollTokens.value(legIndex) != token)
        co_return;
    m_tollTokens.remove(legIndex);
    m_tollTimers.erase(legIndex);
    RouteLegsState next = m_state;
    next.tollLegsRunning.remove(legIndex);
    publish(std::move(next));
}

// Expects a valid leg and selection, which isTollRequestCurrent has just established. The priced
// route takes the place of the selected one and is then written to the rows.
void RouteLegsController::applyPricedRoute(int legIndex, RouteResult priced)
{
    RouteLegsState next = m_state;
    RouteLegOptions& leg = next.legs[legIndex];
    leg.alternatives[leg.selectedIndex] = priced;
    // Copied out first, because the leg belongs to the state that is moved away by the next call.
    const QList<RouteManipulationPoint> shape = leg.shapePoints;
    publish(std::move(next));
    try {
        applyLegRouteToRows(legIndex, priced, shape);
    } catch (const AppError& e) {
        // A failed write is logged and not passed on; the published state keeps the priced route.
        qDebug().noquote() << u"Priced route could not be written (%1)."_s.arg(e.message());
    }
}

// Wraps applyLegRoute so that the resulting draft notifications are ignored and the new approaches
// do not look like a change of inputs, which would drop the legs just chosen.
void RouteLegsController::applyLegRouteToRows(int legIndex, const RouteResult& route, const QList<RouteManipulationPoint>& shapePoints)
{
    const QString before = routeSignature();
    m_applyingLegRoute = true;
    try {
        RouteLegsEditorSide* editor = &editorSide();
        applyLegRoute(m_draft, legIndex, shapePoints, route, {}, [editor](double kilometres) { editor->setPricingTotalKilometers(kilometres); });
    } catch (...) {
        // The flag must be lowered on failure too, otherwise syncWithDraft would ignore later
        // edits.
        m_applyingLegRoute = false;
        throw;
    }
    m_applyingLegRoute = false;
    // The approaches the chosen route wrote are the controller's own change, not new inputs.
    const QString after = routeSignature();
    // A signature moves along only if it matched before the write. If it already differed, an edit
    // is still waiting to be noticed, and overwriting the signature would hide it.
    if (m_lastSignature == before)
        m_lastSignature = after;
    if (m_loadedSignature == before)
        m_loadedSignature = after;
}

void RouteLegsController::selectAlternative(int legIndex, int value)
{
    // Values from the base upwards stand for a section and a variant packed into one number. Base
    // + 35 gives section 35 / 16 = 2 and variant 35 % 16 = 3, so variants range from 0 to 15.
    if (value >= kSectionChoiceBase) {
        alternativeSearch().applyShapingChoice(*this, legIndex, (value - kSectionChoiceBase) / 16, (value - kSectionChoiceBase) % 16);
        return;
    }
    // Takes in outstanding draft changes first. If the inputs have changed this empties the legs,
    // and the range check below then refuses a choice made from an outdated list.
    syncWithDraft();
    if (m_state.loading && !m_state.allLegsResolved())
        return;
    if (legIndex < 0 || legIndex >= m_state.legs.size())
        return;
    const RouteLegOptions& current = m_state.legs[legIndex];
    if (current.busy || value < 0 || value >= current.alternatives.size())
        return;
    RouteLegsState next = m_state;
    if (next.loading) {
        // The load has in fact delivered every leg: the choice ends it.
        ++m_alternativesGeneration;
        m_pinnedLegs.clear();
        next.loading = false;
    }
    m_driverRouteOutdated = true;
    RouteLegOptions leg = current;
    const bool anyVerified = std::any_of(leg.alternatives.begin(), leg.alternatives.end(),
        [](const RouteResult& r) { return r.verified; });
    // Section choices are worked out only for an unshaped leg whose alternatives are all
    // unverified; one verified alternative clears them.
    if (anyVerified) {
        leg.sectionChoices.clear();
    } else if (leg.shapePoints.isEmpty() && leg.sections) {
        QMap<QString, int> choices;
        for (const RouteSection& section : leg.sections->sections) {
            // Looks up which variant of the section the alternative follows. With
            // variantAlternatives {0, 2}, alternative 2 gives variant 1, while alternative 1 is
            // not listed and falls back to variant 0.
            const qsizetype variant = section.variantAlternatives.indexOf(value);
            choices.insert(section.key(), variant < 0 ? 0 : int(variant));
        }
        leg.sectionChoices = choices;
    }
    // The saved index described the earlier choice; choosing the same alternative again keeps it.
    if (leg.selectedIndex != value)
        leg.savedAlternativeIndex.reset();
    leg.selectedIndex = value;
    leg.complete = true;
    leg.busy = false;
    next.legs[legIndex] = leg;
    // The rows are written before the state is published, so an exception here leaves the
    // published legs with the previous choice.
    applyLegRouteToRows(legIndex, leg.alternatives[value], leg.shapePoints);
    next.hasUserChoice = true;
    next.errorCode.reset();
    publish(std::move(next));
    // Follows the publish because it reads the selected route from the current state.
    scheduleTollEstimate(legIndex, true);
    // Stores the leg with its new selection, so that reusing the cached options brings back this
    // choice and not the former one.
    if (const auto signature = m_legSignatures.find(legIndex); signature != m_legSignatures.end())
        cacheLegOptions(*signature, leg);
}

// Records new shaping for a leg and marks it busy until it is recalculated. Pinning keeps
// rebuildLegFromRow from restoring the route chosen before.
void RouteLegsController::setLegAlternatives(int legIndex, QList<RouteManipulationPoint> shapePoints,
    std::optional<QMap<QString, int>> sectionChoices)
{
    if (legIndex < 0 || legIndex >= m_state.legs.size())
        return;
    m_driverRouteOutdated = true;
    m_pinnedLegs.insert(legIndex);
    RouteLegsState next = m_state;
    RouteLegOptions& leg = next.legs[legIndex];
    // Up to three original routes are kept at the moment an unshaped leg gets its first shaping.
    // Further shaping leaves them alone, and removing the shaping discards them. Both the old and
    // the new points are needed here, so the new ones are moved in further down.
    if (shapePoints.isEmpty())
        leg.preShapingRoutes.clear();
    else if (leg.shapePoints.isEmpty())
        leg.preShapingRoutes = leg.alternatives.mid(0, 3);
    if (shapePoints.isEmpty()) {
        leg.sectionChoices.clear();
        leg.sections.reset();
    } else if (sectionChoices) {
        leg.sectionChoices = *sectionChoices;
    }
    leg.shapePoints = std::move(shapePoints);
    leg.busy = true;
    next.hasUserChoice = true;
    next.errorCode.reset();
    publish(std::move(next));
}

// Recording the current signature as loaded is what stops scheduleAutoLoad from requesting the
// same legs again.
void RouteLegsController::applyLoadedLegs(QList<RouteLegOptions> legs, QMap<int, QString> legSignatures)
{
    m_loadedSignature = routeSignature();
    m_legSignatures = std::move(legSignatures);
    RouteLegsState next = m_state;
    next.legs = std::move(legs);
    next.loading = false;
    next.expectedLegCount = int(next.legs.size());
    publish(std::move(next));
}

bool RouteLegsController::isLegReady(int legIndex) const
{
    return !m_state.loading && legIndex >= 0 && legIndex < m_state.legs.size();
}

bool RouteLegsController::isLoadCurrent(int generation, const QString& signature) const
{
    return *m_alive && generation == m_alternativesGeneration && routeSignature() == signature;
}

std::optional<RouteLegOptions> RouteLegsController::cachedLegOptions(const QString& legSignature) const
{
    const Instant now = m_clock.now();
    // Expired entries are passed over but stay in place, since this method is const; they leave
    // the list when replaced or pushed out. An entry counts as expired at the very instant of its
    // expiry.
    for (const auto& [key, entry] : m_legOptionsCache) {
        if (key == legSignature && now < entry.first)
            return entry.second;
    }
    return std::nullopt;
}

void RouteLegsController::cacheLegOptions(const QString& legSignature, RouteLegOptions leg)
{
    // The old entry is removed and the new one added at the end, so a signature occurs once and
    // the list is ordered by time of writing. When it is full the entry written longest ago goes
    // first; reading does not renew an entry.
    m_legOptionsCache.removeIf([&](const auto& entry) { return entry.first == legSignature; });
    m_legOptionsCache.append({legSignature, {m_clock.now().addMicros(std::int64_t(kLegCacheLifetime.count()) * 1000), std::move(leg)}});
    while (m_legOptionsCache.size() > kLegCacheSize)
        m_legOptionsCache.removeFirst();
}

} // namespace quorvane

namespace quorvane {

namespace {
// The editor's legs over the signed-in account: its vehicle profile and pricing, the company's
// routing, its stored route plans and its work orders.
class AccountRouteLegsServices : public RouteLegsServices {
public:
    // The account, routing client and plan repository are held by reference and must outlive this
    // object, while the search is shared.
    AccountRouteLegsServices(ProviderContainer& account, CompanyRoutingClient& routing, RoutePlanRepository& plans,
        std::shared_ptr<RouteAlternativesService> search, std::function<WorkOrderRoutingEngine()> engine)
        : m_account(account), m_routing(routing), m_plans(plans), m_search(std::move(search)), m_engine(std::move(engine))
    {
    }

    TruckVehicleProfile vehicleProfile() override { return m_account.read(editorVehicleProfileProvider); }
    WorkOrderRoutingEngine engine() override { return m_engine(); }
    bool pricesTolls() const override { return true; }
    QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile) override
    {
        return m_routing.estimateTolls(std::move(route), departure, std::move(profile));
    }
    void loadAlternatives(RouteLegsController& legs, std::optional<int> forcedLeg, bool refresh) override
    {
        RouteLegsController* owner = &legs;
        // The task is tied to the controller's lifetime object, which is what the raw pointer
        // captured below depends on.
        startOwnedTask(legs.lifetime(), u"loadPtvAlternatives"_s,
            [owner, forcedLeg, refresh] { return owner->loadPtvAlternatives(forcedLeg, refresh); });
    }
    void applyShapingChoice(RouteLegsController& legs, int leg, int section, int variant) override
    {
        RouteLegsController* owner = &legs;
        startOwnedTask(legs.lifetime(), u"applyShapingChoice"_s,
            [owner, leg, section, variant] { return owner->applyShapingChoice(leg, section, variant); });
    }
    void setPricingTotalKilometers(double kilometres) override { EditorPricingNotifier(m_account).setPricingTotalKilometers(kilometres); }
    QCoro::Task<std::optional<SavedRoutePlan>> loadRoutePlan(QString tripId) override { return m_plans.loadRoutePlan(std::move(tripId)); }
    QCoro::Task<void> saveRoutePlan(QString tripId, Instant updatedAt, RouteSnapshot snapshot) override
    {
        return m_plans.saveRoutePlan(std::move(tripId), updatedAt, std::move(snapshot));
    }
    void setVehicleProfile(const TruckVehicleProfile& profile) override { m_account.set(editorVehicleProfileProvider, profile); }
    void setRestoring(bool restoring) override { m_account.set(savedPlanRestoringProvider, restoring); }
    Json driverSnapshot(const Trip& trip) override { return buildDriverRouteSnapshot(trip); }
    bool editorPlanDiffers(const Trip& saved) override { return editorDriverPlanDiffers(m_account, saved); }
    QCoro::Task<QString> publishSavedDriverRoute(QString summary, QString fingerprint, QString requestId, Trip trip, QString workerId,
        Json snapshot) override
    {
        return quorvane::publishSavedDriverRoute(m_plans, std::move(summary), std::move(fingerprint), std::move(requestId), std::move(trip),
            std::move(workerId), std::move(snapshot));
    }
    // The assignment list follows the new route version through its realtime feed.
    void driverRoutePublished(const QString& tripId) override { invalidateTripIn(m_account.read(tripsRepositoryProvider), tripId); }
    QString newRequestId() override { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    bool searchesLegs() const override { return true; }
    QCoro::Task<QList<RouteLegOptions>> searchLegRoutes(QList<ActivityFormRow> rows, std::function<bool()> isCurrent, QSet<int> legs,
        QMap<int, QList<RouteManipulationPoint>> shapePoints, TruckVehicleProfile profile, QMap<int, RouteResult> initial,
        std::function<void(const RouteLegOptions&)> onProgress) override
    {
        return m_search->searchLegRoutes(std::move(rows), std::move(isCurrent), std::move(legs), std::move(shapePoints), std::move(profile),
            std::move(initial), std::move(onProgress));
    }

private:
    ProviderContainer& m_account;
    CompanyRoutingClient& m_routing;
    RoutePlanRepository& m_plans;
    std::shared_ptr<RouteAlternativesService> m_search;
    std::function<WorkOrderRoutingEngine()> m_engine;
};
} // namespace

// Builds the controller with its services and connects the sources that make its routes outdated:
// vehicle profile, trailer and goods, and the company's engine.
std::unique_ptr<RouteLegsController> makeRouteLegsController(Ref& ref)
{
    RouteDraftController& draft = ref.watch(routeDraftProvider);
    CompanyRoutingClient* routing = &ref.watch(companyRoutingClientProvider);
    CompanyRoutingSettingsWatch* settings = &ref.watch(companyRoutingSettingsProvider);
    ProviderContainer* account = &ref.container();
    // The setting is read at each call, so a change of provider takes effect without rebuilding
    // the services.
    const auto engine = [settings] {
        const CompanyRoutingSettings* current = settings->current();
        return workOrderRoutingEngineOf(current ? std::optional(current->provider) : std::nullopt);
    };
    RoutePlanRepository* plans = &ref.watch(routePlanRepositoryProvider);
    // Each leg search goes through the company's routes; a stop the truck cannot reach is
    // approached through the approach search on the same client.
    Clock* clock = &ref.clock();
    // Shared by the approach calculations made below, each of which is a new object, so results
    // found for one leg can serve the next.
    auto caches = std::make_shared<TruckApproachCaches>();
    auto search = std::make_shared<RouteAlternativesService>(
        [routing](TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, std::optional<Instant> departure, bool alternatives,
            RouteAlternativesService::RoutesProgress progress) {
            return routing->calculateRoutes(std::move(profile), std::move(waypoints), departure, alternatives, std::move(progress));
        },
        *clock,
        [routing, caches, clock](LatLng from, bool fromCityLevel, LatLng to, bool toCityLevel, Instant departure, TruckVehicleProfile profile,
            std::function<bool()> isCurrent) -> QCoro::Task<VerifiedLegRoute> {
            TruckRouteCalculation approach(
                [routing, profile, departure](LatLng a, LatLng b) { return routing->calculateLeg(profile, a, b, departure); }, *caches, *clock, true);
            // The destination is passed before the origin here, the reverse of the parameter order
            // of the surrounding function.
            auto leg = approach.calculateLeg(to, toCityLevel, std::move(isCurrent), from, fromCityLevel, profile);
            // Waiting here keeps the local calculation object alive until the result has arrived;
            // handing the task back directly would destroy it too early.
            co_return co_await std::move(leg);
        });
    auto controller = std::make_unique<RouteLegsController>(draft, ref.clock(),
        std::make_unique<AccountRouteLegsServices>(*account, *routing, *plans, std::move(search), engine));
    RouteLegsController* legs = controller.get();
    ref.listen(editorVehicleProfileProvider, [legs] { legs->vehicleProfileChanged(); });
    // The legs are routed for the truck with its trailer and goods: each of them changes the route.
    auto inputs = std::make_shared<std::vector<std::unique_ptr<ProviderSubscription>>>(
        listenEditorTrailerAndGoods(ref.container(), [legs] { legs->vehicleProfileChanged(); }));
    // The subscriptions capture the bare controller pointer, so they are released when the
    // provider is disposed.
    ref.onDispose([inputs] { inputs->clear(); });
    auto previous = std::make_shared<WorkOrderRoutingEngine>(engine());
    QObject::connect(settings, &CompanyRoutingSettingsWatch::changed, legs->lifetime(), [legs, engine, previous] {
        const WorkOrderRoutingEngine now = engine();
        // The settings signal also fires for changes that leave the engine the same, and these
        // must not disturb the loaded legs.
        if (now == *previous)
            return;
        // The stored engine is updated before the controller is called, and the controller
        // receives the former one, which syncWithDraft needs to tell whether only the engine has
        // changed.
        legs->engineChanged(std::exchange(*previous, now));
    });
    return controller;
}

const Provider<RouteLegsController> routeLegsProvider{"routeLegs", ProviderScope::account, makeRouteLegsController,
    Retention::disposeImmediately()};

// Starts as false and is switched through setRestoring while a saved plan is being restored.
const Provider<bool> savedPlanRestoringProvider{"savedPlanRestoring", [](Ref&) { return false; }};

} // namespace quorvane

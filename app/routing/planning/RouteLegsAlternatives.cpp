// The alternatives load of the legs controller: which legs are kept, cached or searched, and how
// a search's answer, progress, time-out or failure reaches the legs.

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TimeLimit.h"
#include "domain/catalogue/DomainErrors.h"
#include "core/util/GeoMath.h"
#include "routing/api/RouteGeometry.h"
#include "routing/planning/RouteLegs.h"
#include "routing/clients/RouteRestrictions.h"

#include <algorithm>
#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace route_legs_alternatives {

// Joins the route's segments in their stored order; a point that ends one segment and starts the
// next is not dropped.
QList<LatLng> pointsOf(const RouteResult& route)
{
    QList<LatLng> line;
    for (const QList<LatLng>& segment : route.details.segmentPoints())
        line.append(segment);
    return line;
}

// The shared stretches of the analysis joined with the chosen variant of each section.
QList<LatLng> chosenPath(const RouteSectionAnalysis& analysis, const QMap<QString, int>& choices)
{
    // Walks the sections with a cursor into the base points. With a section from 10 to 20, base
    // points 0 to 9 are copied, the variant stands in for 10 to 20, and copying resumes at 21. The
    // sections must come in ascending order for this to hold.
    QList<LatLng> path;
    int cursor = 0;
    for (const RouteSection& section : analysis.sections) {
        // A section that starts before the cursor would give a negative length, which mid() reads
        // as "up to the end", so the length is held at zero.
        path.append(analysis.basePoints.mid(cursor, std::max(0, section.start - cursor)));
        // A section without a choice, or with a choice beyond its variants, falls back to variant
        // 0.
        path.append(section.variants.value(choices.value(section.key(), 0), section.variants.value(0)));
        cursor = section.end + 1;
    }
    path.append(analysis.basePoints.mid(cursor));
    return path;
}

// True when the alternative with this index matches the choice in every section; an analysis
// without sections matches any alternative.
bool takesEveryChoice(const RouteSectionAnalysis& analysis, const QMap<QString, int>& choices, int alternative)
{
    return std::all_of(analysis.sections.begin(), analysis.sections.end(),
        [&](const RouteSection& section) { return alternativeMatchesSectionChoice(section, choices, alternative); });
}

// Each leg's shaping points as the load sends them: a known leg's own, a new one's from its row,
// fitted to the provider's limit unless a busy leg still holds its section choices.
QMap<int, QList<RouteManipulationPoint>> legShapingOf(const QList<ActivityFormRow>& rows, const QList<RouteLegOptions>& before, int legCount)
{
    QMap<int, QList<RouteManipulationPoint>> shaping;
    for (int j = 0; j < legCount; ++j) {
        const bool known = j < before.size();
        QList<RouteManipulationPoint> points
            = known ? before[j].shapePoints : rows[j].routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>());
        // A busy leg with section choices keeps its points even above 23. Other legs go through
        // the fitting from the 24th point on, while a list of exactly 23 is sent as it is.
        if (points.size() > 23 && !(known && before[j].busy && !before[j].sectionChoices.isEmpty()))
            points = fitShapePointsToLimit(points);
        shaping.insert(j, points);
    }
    return shaping;
}

// The line is empty when no route is selected, so callers need no null check.
QList<LatLng> selectedLine(const RouteLegOptions& options)
{
    const RouteResult* route = options.selectedRoute();
    return route ? pointsOf(*route) : QList<LatLng>();
}

// A search of one leg that found no candidates, or one that cannot be driven, fails the load.
void requireRouteCandidates(const QList<RouteLegOptions>& answer)
{
    // The search is asked for one leg, so exactly one must come back. A single unusable
    // alternative is enough to reject the whole answer.
    if (answer.size() != 1 || answer.first().alternatives.isEmpty()
        || !std::all_of(answer.first().alternatives.begin(), answer.first().alternatives.end(), isUsableRouteResult))
        throw StateError(u"PTV returned no route candidates."_s);
}

} // namespace route_legs_alternatives

// What one load of the alternatives reads and gathers, leg after leg.
struct RouteLegsController::AlternativesLoad {
    // Tells whether this load still owns the result: the controller is alive and the generation
    // and route signature are those of the start. It is asked after each wait, before members are
    // touched.
    std::function<bool()> current;
    // When set, neither the previous legs nor the cache may answer, and each leg is searched
    // again.
    bool refresh = false;
    QList<ActivityFormRow> rows;
    // The legs as published when the load began. They supply reusable legs and section choices,
    // and are put back when the load fails.
    QList<RouteLegOptions> before;
    // Keyed by leg index. The whole map goes along with each search, even though a search covers
    // one leg.
    QMap<int, QList<RouteManipulationPoint>> shaping;
    TruckVehicleProfile profile;
    QList<RouteLegOptions> collected;
    // Signature of each collected leg by index; finishLoad makes this the controller's record,
    // against which the next load compares.
    QMap<int, QString> signatures;
};

// Runs one load over all legs in order, one search at a time. A forced leg is pinned, so
// finishLoad selects its first alternative. Returns without an error when the saved plan is being
// restored or failed to restore, when a load is already running, or when the draft is busy.
QCoro::Task<void> RouteLegsController::loadPtvAlternatives(std::optional<int> forcedLeg, bool refresh)
{
    if (m_restoring || m_restoreFailed || !alternativeSearch().searchesLegs())
        co_return;
    syncWithDraft();
    if (m_state.loading || draftBusy())
        co_return;
    m_autoLoadTimer.cancel();
    if (forcedLeg)
        m_pinnedLegs.insert(*forcedLeg);
    // Raising the generation makes any earlier load or search that still runs fail its currency
    // check.
    const int generation = ++m_alternativesGeneration;
    const QString signature = routeSignature();
    m_lastSignature = signature;
    m_loadedSignature = signature;
    // The flag is held by a copy of the shared pointer, so it can be read after a wait even if the
    // controller is gone by then.
    const std::shared_ptr<bool> alive = m_alive;
    AlternativesLoad load;
    load.current = [this, alive, generation, signature] { return *alive && isLoadCurrent(generation, signature); };
    load.refresh = refresh;

    load.rows = currentRows();
    load.before = m_state.legs;
    // Legs lie between rows, so 3 rows give 2 legs; without rows the count stays 0 instead of -1.
    const int legCount = std::max(0, int(load.rows.size()) - 1);
    cancelTollEstimates();
    {
        RouteLegsState next = m_state;
        next.loading = true;
        // The expected count goes out before any leg is found, while the previous legs stay in the
        // state.
        next.expectedLegCount = legCount;
        next.errorCode.reset();
        publish(std::move(next));
    }
    load.profile = editorSide().vehicleProfile();
    try {
        load.shaping = route_legs_alternatives::legShapingOf(load.rows, load.before, legCount);
        for (int v = 0; v < legCount; ++v) {
            auto loading = loadLegAlternatives(load, v);
            // False means the load was overtaken, so it ends without publishing. Real failures
            // arrive as exceptions.
            const bool stillCurrent = co_await std::move(loading);
            if (!stillCurrent)
                co_return;
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The route signature is not asked here, unlike in load.current(). A failure therefore
        // still clears the loading flag when the route inputs changed but no newer generation took
        // over.
        if (!*alive || generation != m_alternativesGeneration)
            co_return;
        publishLoadFailure(error, load.before);
        co_return;
    }
    if (!load.current())
        co_return;
    finishLoad(load);
}

// Settles one leg: reuse it, or search it, find its sections and steer it onto the choices made.
// The result is appended to the collected legs, so calls must come in ascending leg order. Returns
// false when the load is no longer current; the load must outlive the wait, as it is held by
// reference.
QCoro::Task<bool> RouteLegsController::loadLegAlternatives(AlternativesLoad& load, int v)
{
    // The lookup key comes from a bare leg that carries the index and the shaping points about to
    // be sent, because the routes are not known yet.
    RouteLegOptions keyed;
    keyed.legIndex = v;
    keyed.shapePoints = load.shaping.value(v);
    const QString key = legSignature(keyed, load.rows[v], load.rows[v + 1]);
    load.signatures.insert(v, key);
    if (std::optional<RouteLegOptions> reused = reusedLeg(load, v, key)) {
        load.collected.append(*reused);
        co_return true;
    }
    const bool known = v < load.before.size();
    QMap<int, RouteResult> initial;
    // A complete leg hands its selected route to the search as the starting result; a new or
    // incomplete leg hands over nothing.
    if (known && load.before[v].complete && !load.before[v].alternatives.isEmpty() && load.before[v].selectedRoute())
        initial.insert(v, *load.before[v].selectedRoute());
    auto searching = searchLegAlternatives(load, v, initial);
    std::optional<RouteLegOptions> found = co_await std::move(searching);
    if (!found)
        co_return false;
    RouteLegOptions leg = std::move(*found);
    const RouteResult* selected = leg.selectedRoute();
    // A leg without driving has no road to divide or steer, so it skips the sections and is not
    // cached.
    if (selected && selected->noDriving) {
        leg = rebuildLegFromRow(leg, load.rows[v]);
        load.signatures.insert(v, legSignature(leg, load.rows[v], load.rows[v + 1]));
        load.collected.append(leg);
        co_return true;
    }
    auto sectioning = findLegSections(load, v, leg);
    const bool sectioned = co_await std::move(sectioning);
    if (!sectioned)
        co_return false;
    auto steering = steerLegOntoChoices(load, v, leg, initial);
    const bool steered = co_await std::move(steering);
    if (!steered)
        co_return false;
    // Rebuilding from the row may change what the signature covers, so the signature is taken
    // afterwards.
    leg = rebuildLegFromRow(leg, load.rows[v]);
    const QString chosen = legSignature(leg, load.rows[v], load.rows[v + 1]);
    load.signatures.insert(v, chosen);
    // Stored under both keys: the one computed before the search, which a repeated request
    // produces, and the one of the finished leg, which the next load computes from its chosen
    // state.
    cacheLegOptions(key, leg);
    cacheLegOptions(chosen, leg);
    load.collected.append(leg);
    co_return true;
}

// Tries the previous leg first, then the cache; an empty result means the leg must be searched. A
// refresh skips both.
std::optional<RouteLegOptions> RouteLegsController::reusedLeg(AlternativesLoad& load, int v, const QString& key) const
{
    const bool known = v < load.before.size();
    // A busy leg is not taken over even when its signature matches, because its edit is still
    // waiting for a search.
    if (!load.refresh && known && m_legSignatures.value(v) == key && !load.before[v].busy)
        return load.before[v];
    if (!load.refresh) {
        if (std::optional<RouteLegOptions> cached = cachedLegOptions(key)) {
            // The cached copy gets the current index before the row is applied to it, and its
            // signature then replaces the one recorded from the lookup key.
            cached->legIndex = v;
            const RouteLegOptions rebuilt = rebuildLegFromRow(*cached, load.rows[v]);
            load.signatures.insert(v, legSignature(rebuilt, load.rows[v], load.rows[v + 1]));
            return rebuilt;
        }
    }
    return std::nullopt;
}

// Searches one leg and returns its first answer under the right index. An empty optional means the
// load was overtaken; a time-out or an unusable answer is thrown.
QCoro::Task<std::optional<RouteLegOptions>> RouteLegsController::searchLegAlternatives(const AlternativesLoad& load, int v,
    const QMap<int, RouteResult>& initial)
{
    const bool fresh = v >= load.before.size();
    const bool unshaped = load.shaping.value(v).isEmpty();
    std::function<void(const RouteLegOptions&)> progress;
    if (fresh) {
        // Progress is offered for new legs, so a leg already on screen is not replaced by a
        // partial one. The collected legs are copied in: while leg 2 is searched, each report
        // shows legs 0 and 1 followed by the partial leg.
        progress = [this, current = load.current, collected = load.collected, unshaped](const RouteLegOptions& partial) {
            if (!current() || !unshaped)
                return;
            RouteLegsState next = m_state;
            next.legs = collected;
            next.legs.append(partial);
            publish(std::move(next));
        };
    }
    // The answer slot is shared between this frame and the search, so a search that ends after the
    // time limit still writes into valid memory.
    auto answer = std::make_shared<QList<RouteLegOptions>>();
    // The lambda object dies at the end of this statement while its coroutine goes on. It
    // therefore captures nothing and takes everything as parameters by value, which live in the
    // coroutine's own frame.
    auto searching = [](RouteLegsAlternativeSearch* search, QList<ActivityFormRow> rows, std::function<bool()> isCurrent, int leg,
                         QMap<int, QList<RouteManipulationPoint>> shaping, TruckVehicleProfile profile, QMap<int, RouteResult> initial,
                         std::function<void(const RouteLegOptions&)> progress,
                         std::shared_ptr<QList<RouteLegOptions>> out) -> QCoro::Task<void> {
        auto running = search->searchLegRoutes(std::move(rows), std::move(isCurrent), QSet<int>{leg}, std::move(shaping), std::move(profile),
            std::move(initial), std::move(progress));
        *out = co_await std::move(running);
    }(&alternativeSearch(), load.rows, load.current, v, load.shaping, load.profile, initial, progress, answer);
    // The time limit covers unshaped searches of new or refreshed legs; other searches, such as
    // those after a shaping edit, are awaited without it.
    if ((fresh || load.refresh) && unshaped) {
        auto limited = waitWithin(std::move(searching), m_clock, kNewLegSearchLimit);
        const bool inTime = co_await std::move(limited);
        // publishLoadFailure recognises this message, so both places must use the same text.
        if (!inTime)
            throw TimeoutError(u"route_alternatives_timed_out"_s, kNewLegSearchLimit);
    } else {
        co_await std::move(searching);
    }
    // Currency is checked before the answer is judged, so that an empty answer to an outdated
    // question does not fail the load.
    if (!load.current())
        co_return std::nullopt;
    route_legs_alternatives::requireRouteCandidates(*answer);
    RouteLegOptions leg = answer->first();
    leg.legIndex = v;
    co_return leg;
}

// Fills in the leg's sections, its section choices and the routes it had before shaping. Returns
// false when the load was overtaken during the extra search.
QCoro::Task<bool> RouteLegsController::findLegSections(const AlternativesLoad& load, int v, RouteLegOptions& leg)
{
    const bool known = v < load.before.size();
    const QList<RouteLegOptions>& before = load.before;
    // Sections are offered where the alternatives part; a comparison's routes keep them
    // only under a choice already made.
    const QMap<QString, int> choices = known ? before[v].sectionChoices : QMap<QString, int>();
    const bool anyVerified = std::any_of(leg.alternatives.begin(), leg.alternatives.end(), [](const RouteResult& r) { return r.verified; });
    if (!anyVerified || !choices.isEmpty()) {
        // Known sections are kept because the choices are stored under their keys; a new analysis
        // could yield other keys.
        if (known && before[v].sections) {
            leg.sections = before[v].sections;
        } else {
            QList<QList<LatLng>> lines;
            const bool steeredBySections = std::any_of(leg.shapePoints.begin(), leg.shapePoints.end(),
                [](const RouteManipulationPoint& p) { return p.sectionId.has_value(); });
            if (steeredBySections) {
                // Points that pull the route onto a section hide where the roads part:
                // the sections come from the shaped route beside the leg's unshaped ones.
                QMap<int, QList<RouteManipulationPoint>> unshapedLeg = load.shaping;
                // Without an entry for this leg the search runs unshaped for it, while the other
                // legs keep their points.
                unshapedLeg.remove(v);
                auto unshapedSearch = alternativeSearch().searchLegRoutes(load.rows, load.current, QSet<int>{v}, unshapedLeg, load.profile, {}, {});
                const QList<RouteLegOptions> plain = co_await std::move(unshapedSearch);
                if (!load.current())
                    co_return false;
                // The shaped route goes in first, so the plain alternatives follow from position
                // 1. In the branch below, a line's position equals its alternative's index.
                if (const RouteResult* shapedRoute = leg.selectedRoute())
                    lines.append(route_legs_alternatives::pointsOf(*shapedRoute));
                for (const RouteLegOptions& found : plain) {
                    for (const RouteResult& alternative : found.alternatives)
                        lines.append(route_legs_alternatives::pointsOf(alternative));
                }
            } else {
                for (const RouteResult& alternative : leg.alternatives)
                    lines.append(route_legs_alternatives::pointsOf(alternative));
            }
            leg.sections = analyzeRouteSections(lines);
        }
    }
    leg.sectionChoices = choices;
    // The earlier alternatives stay with a shaped leg so that applyShapingChoice can return to one
    // of them without a search.
    leg.preShapingRoutes = known && !leg.shapePoints.isEmpty() ? before[v].alternatives : QList<RouteResult>();
    co_return true;
}

// Compares the selected route with the section choices and, where it strays, adds shaping points
// and searches once more. Throws when the route still misses a choice after that.
QCoro::Task<bool> RouteLegsController::steerLegOntoChoices(const AlternativesLoad& load, int v, RouteLegOptions& leg,
    const QMap<int, RouteResult>& initial)
{
    using route_legs_alternatives::selectedLine;
    const QMap<QString, int> choices = leg.sectionChoices;
    if (leg.sections && !leg.sections->sections.isEmpty() && !routeFollowsSectionChoices(*leg.sections, selectedLine(leg), choices)) {
        // Pull the route onto the chosen variants through points of theirs it misses.
        const int existing = int(leg.shapePoints.size());
        // Shares the room left below 23 points evenly, with at most 8 per section. With 5 points
        // present and 4 sections, 18 / 4 gives 4 each; with none present and one section, 23 is
        // cut to 8.
        const int perSection = std::min((23 - existing) / int(leg.sections->sections.size()), 8);
        QList<RouteManipulationPoint> made;
        for (const auto& [point, key] : sectionSamplePoints(*leg.sections, selectedLine(leg), choices, perSection)) {
            // A new point within 200 metres of an existing shaping point is dropped, as it would
            // steer to almost the same place.
            const bool apart = std::all_of(leg.shapePoints.begin(), leg.shapePoints.end(),
                [&](const RouteManipulationPoint& p) { return vincentyDistanceMeters(point, LatLng{p.lat, p.lng}) > 200; });
            if (apart)
                made.append(RouteManipulationPoint{.lat = point.latitude, .lng = point.longitude, .radiusMeters = 100, .sectionId = key});
        }
        // Without new points, or with more than fit, there is no second search, and the check
        // below decides on the unchanged route.
        if (!made.isEmpty() && made.size() <= 23 - existing) {
            const QList<LatLng> path = route_legs_alternatives::chosenPath(*leg.sections, choices);
            QList<RouteManipulationPoint> all = leg.shapePoints + made;
            // Shaping points are passed in the order given, so they must follow the path, or the
            // route would double back. The stable sort keeps existing points ahead of new ones at
            // the same position.
            std::stable_sort(all.begin(), all.end(), [&](const RouteManipulationPoint& a, const RouteManipulationPoint& b) {
                return polylineFractionAt(LatLng{a.lat, a.lng}, path) < polylineFractionAt(LatLng{b.lat, b.lng}, path);
            });
            QMap<int, QList<RouteManipulationPoint>> steered = load.shaping;
            steered.insert(v, all);
            auto again = alternativeSearch().searchLegRoutes(load.rows, load.current, QSet<int>{v}, steered, load.profile, initial, {});
            const QList<RouteLegOptions> second = co_await std::move(again);
            if (!load.current())
                co_return false;
            route_legs_alternatives::requireRouteCandidates(second);
            RouteLegOptions steeredLeg = second.first();
            // The second answer comes straight from the search and knows nothing of the choices,
            // sections and earlier routes, so they are carried over before it replaces the leg.
            steeredLeg.legIndex = v;
            steeredLeg.sectionChoices = choices;
            steeredLeg.sections = leg.sections;
            steeredLeg.preShapingRoutes = leg.preShapingRoutes;
            leg = steeredLeg;
        }
        if (!routeFollowsSectionChoices(*leg.sections, selectedLine(leg), choices))
            throw StateError(u"route_sections_unreachable"_s);
    }
    co_return true;
}

// Turns a failure into state: loading ends and an error code is set. Only the time-out of a new or
// refreshed leg has its own branch.
void RouteLegsController::publishLoadFailure(const std::exception_ptr& error, const QList<RouteLegOptions>& before)
{
    RouteLegsState next = m_state;
    next.loading = false;
    bool timedOut = false;
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutError& e) {
        // Other time-outs carry a different message and are treated as ordinary failures.
        timedOut = e.message().contains(u"route_alternatives_timed_out"_s);
    } catch (...) {
    }
    if (timedOut) {
        // Progress may already have published partial legs. They stay if they resolve every leg;
        // otherwise the legs from before the load return.
        if (!m_state.allLegsResolved())
            next.legs = before;
        // The timed-out search may still report, and a new generation makes its late progress fail
        // the currency check.
        ++m_alternativesGeneration;
        m_pinnedLegs.clear();
        next.errorCode = u"route_alternatives_timed_out"_s;
    } else {
        next.legs = before;
        QString text = failureText(error);
        // Rethrowing sorts the error by type: an AppError supplies its own message, and anything
        // else keeps the general failure text.
        try {
            std::rethrow_exception(error);
        } catch (const AppError& e) {
            text = e.message();
        } catch (...) {
        }
        next.errorCode = text;
    }
    publish(std::move(next));
}

void RouteLegsController::finishLoad(const AlternativesLoad& load)
{
    // The signatures are replaced before the legs are published, so a reaction to the new state
    // finds both in step.
    m_legSignatures = load.signatures;
    {
        RouteLegsState next = m_state;
        next.legs = load.collected;
        next.loading = false;
        next.expectedLegCount = int(load.collected.size());
        publish(std::move(next));
    }
    // The pins are taken out before they are used, so each serves one load and a selection cannot
    // meet them again.
    const QSet<int> pinned = std::exchange(m_pinnedLegs, {});
    for (const int leg : pinned)
        selectAlternative(leg, 0);
    // Tolls are scheduled after the pinned selections, so the estimates start from the routes
    // finally chosen.
    for (int i = 0; i < m_state.legs.size(); ++i) {
        if (m_state.legs[i].complete)
            scheduleTollEstimate(i);
    }
}


// Applies one variant of one section by the cheapest way that works: select a current alternative,
// return to a route from before shaping, or place shaping points and load again. An index out of
// range or a leg that is not ready is ignored.
QCoro::Task<void> RouteLegsController::applyShapingChoice(int legIndex, int sectionIndex, int variant)
{
    using namespace route_legs_alternatives;
    syncWithDraft();
    if (!isLegReady(legIndex))
        co_return;
    // Copied rather than referenced, since the calls below publish new states while the analysis
    // is still being read from this leg.
    const RouteLegOptions leg = m_state.legs[legIndex];
    if (!leg.sections || sectionIndex < 0 || sectionIndex >= leg.sections->sections.size()
        || variant < 0 || variant >= leg.sections->sections[sectionIndex].variants.size())
        co_return;
    const RouteSectionAnalysis& analysis = *leg.sections;
    const RouteSection& chosen = analysis.sections[sectionIndex];
    if (std::any_of(leg.alternatives.begin(), leg.alternatives.end(), [](const RouteResult& r) { return r.verified; })) {
        // A comparison's routes are picked, never reshaped.
        if (leg.shapePoints.isEmpty() && !leg.busy)
            selectAlternative(legIndex, chosen.variantAlternatives.value(variant, 0));
        co_return;
    }
    QMap<QString, int> choices = leg.sectionChoices;
    // Sections without a choice take the variant the selected route uses now, so changing one
    // section does not move the others.
    for (const RouteSection& section : analysis.sections) {
        if (!choices.contains(section.key()))
            choices.insert(section.key(), variantIndexOfAlternative(section, leg.selectedIndex));
    }
    choices.insert(chosen.key(), variant);

    if (leg.shapePoints.isEmpty() && !leg.busy) {
        for (int k = 0; k < leg.alternatives.size(); ++k) {
            // Matching the choices by index is not enough; the alternative's line must follow them
            // as well.
            if (takesEveryChoice(analysis, choices, k) && routeFollowsSectionChoices(analysis, pointsOf(leg.alternatives[k]), choices)) {
                selectAlternative(legIndex, k);
                co_return;
            }
        }
    }
    QList<RouteManipulationPoint> free;
    for (const RouteManipulationPoint& p : leg.shapePoints) {
        if (!p.sectionId)
            free.append(p);
    }
    // With more than one free point the earlier routes are not tried, and the leg is searched
    // again.
    if (!leg.preShapingRoutes.isEmpty() && !leg.busy && free.size() <= 1) {
        for (int k = 0; k < leg.preShapingRoutes.size(); ++k) {
            const RouteResult& route = leg.preShapingRoutes[k];
            if (!takesEveryChoice(analysis, choices, k) || !isUsableRouteResult(route)
                || !routePassesShapePoints(route.details.segmentPoints(), free) || !routeFollowsSectionChoices(analysis, pointsOf(route), choices))
                continue;
            RouteLegOptions taken = leg;
            // The leg shrinks to this one route, so the selected index must be 0. Section points
            // are dropped, while the free point, if there is one, stays.
            taken.alternatives = {route};
            taken.selectedIndex = 0;
            taken.complete = true;
            taken.busy = false;
            taken.shapePoints = free;
            taken.sectionChoices = choices;
            // A pin left here would make the next finished load select alternative 0 over this
            // choice.
            m_pinnedLegs.remove(legIndex);
            applyLegRouteToRows(legIndex, route, free);
            // Rows are read again after the route was written to them, so that the signature
            // matches what the next load will compute.
            const QList<ActivityFormRow> rows = currentRows();
            if (legIndex + 1 < rows.size()) {
                const QString signature = legSignature(taken, rows[legIndex], rows[legIndex + 1]);
                m_legSignatures.insert(legIndex, signature);
                cacheLegOptions(signature, taken);
            }
            RouteLegsState next = m_state;
            if (legIndex < next.legs.size())
                next.legs[legIndex] = taken;
            // Marks the plan as a real choice, which persistRoutePlan then stores even if no plan
            // was saved before.
            next.hasUserChoice = true;
            next.errorCode.reset();
            publish(std::move(next));
            scheduleTollEstimate(legIndex);
            co_return;
        }
    }
    // The chosen variants become shaping points within the route-point budget.
    int budget = 0;
    try {
        // Too many points or sections for the limit end the edit here with an error code; the leg
        // itself is unchanged.
        budget = alternativePointBudget(int(free.size()), int(analysis.sections.size()));
    } catch (const RoutePointLimitException& e) {
        RouteLegsState next = m_state;
        next.errorCode = QString::fromUtf8(e.what());
        publish(std::move(next));
        co_return;
    }
    QList<QList<LatLng>> candidates;
    QList<int> counts;
    for (const RouteSection& section : analysis.sections) {
        candidates.append(routeShapingCandidates(section.variants.value(choices.value(section.key(), 0))));
        counts.append(int(candidates.last().size()));
    }
    const QList<int> taken = distributeRoundRobin(counts, budget);
    QList<RouteManipulationPoint> points = free;
    for (qsizetype j = 0; j < analysis.sections.size(); ++j) {
        const int count = taken.value(j);
        for (int l = 0; l < count; ++l) {
            // Takes the middle of each equal share of the candidates. With 10 candidates and 3
            // points the positions are 1.67, 5 and 8.33, so indices 1, 5 and 8. As l + 0.5 stays
            // below count, the index stays inside the list.
            const LatLng p = candidates[j][qsizetype((l + 0.5) * double(candidates[j].size()) / double(count))];
            points.append(RouteManipulationPoint{.lat = p.latitude, .lng = p.longitude, .radiusMeters = 100, .sectionId = analysis.sections[j].key()});
        }
    }
    const QList<LatLng> path = chosenPath(analysis, choices);
    // Free and section points were gathered separately and must be merged into the order in which
    // the chosen path meets them.
    std::stable_sort(points.begin(), points.end(), [&](const RouteManipulationPoint& a, const RouteManipulationPoint& b) {
        return polylineFractionAt(LatLng{a.lat, a.lng}, path) < polylineFractionAt(LatLng{b.lat, b.lng}, path);
    });
    {
        RouteLegsState next = m_state;
        // The choices must be in the state before the load starts, because findLegSections reads
        // them from the legs held there.
        next.legs[legIndex].sectionChoices = choices;
        publish(std::move(next));
    }
    setLegAlternatives(legIndex, points, choices);
    // Passing the leg pins it, so the first route of the reshaped search becomes the selected one.
    auto loading = loadPtvAlternatives(legIndex);
    co_await std::move(loading);
}

} // namespace quorvane

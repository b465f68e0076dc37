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
    QList<LatLng> path;
    int cursor = 0;
    for (const RouteSection& section : analysis.sections) {
        path.append(analysis.basePoints.mid(cursor, std::max(0, section.start - cursor)));
        path.append(section.variants.value(choices.value(section.key(), 0), section.variants.value(0)));
        cursor = section.end + 1;
    }
    path.append(analysis.basePoints.mid(cursor));
    return path;
}

bool takesEveryChoice(const RouteSectionAnalysis& analysis, const QMap<QString, int>& choices, int alternative)
{
    return std::all_of(analysis.sections.begin(), analysis.sections.end(),
        [&](const RouteSection& section) { return alternativeMatchesSectionChoice(section, choices, alternative); });
}

} // namespace route_legs_alternatives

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
    const int generation = ++m_alternativesGeneration;
    const QString signature = routeSignature();
    m_lastSignature = signature;
    m_loadedSignature = signature;
    const std::shared_ptr<bool> alive = m_alive;
    const auto current = [this, alive, generation, signature] { return *alive && isLoadCurrent(generation, signature); };

    const QList<ActivityFormRow> rows = currentRows();
    const QList<RouteLegOptions> before = m_state.legs;
    const int legCount = std::max(0, int(rows.size()) - 1);
    QMap<int, QList<RouteManipulationPoint>> shaping;
    cancelTollEstimates();
    {
        RouteLegsState next = m_state;
        next.loading = true;
        next.expectedLegCount = legCount;
        next.errorCode.reset();
        publish(std::move(next));
    }
    const TruckVehicleProfile profile = editorSide().vehicleProfile();
    QList<RouteLegOptions> collected;
    QMap<int, QString> signatures;
    try {
        for (int j = 0; j < legCount; ++j) {
            const bool known = j < before.size();
            QList<RouteManipulationPoint> points
                = known ? before[j].shapePoints : rows[j].routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>());
            if (points.size() > 23 && !(known && before[j].busy && !before[j].sectionChoices.isEmpty()))
                points = fitShapePointsToLimit(points);
            shaping.insert(j, points);
        }
        for (int v = 0; v < legCount; ++v) {
            RouteLegOptions keyed;
            keyed.legIndex = v;
            keyed.shapePoints = shaping.value(v);
            const QString key = legSignature(keyed, rows[v], rows[v + 1]);
            signatures.insert(v, key);
            const bool known = v < before.size();
            if (!refresh && known && m_legSignatures.value(v) == key && !before[v].busy) {
                collected.append(before[v]);
                continue;
            }
            if (!refresh) {
                if (std::optional<RouteLegOptions> cached = cachedLegOptions(key)) {
                    cached->legIndex = v;
                    const RouteLegOptions rebuilt = rebuildLegFromRow(*cached, rows[v]);
                    signatures.insert(v, legSignature(rebuilt, rows[v], rows[v + 1]));
                    collected.append(rebuilt);
                    continue;
                }
            }
            QMap<int, RouteResult> initial;
            if (known && before[v].complete && !before[v].alternatives.isEmpty() && before[v].selectedRoute())
                initial.insert(v, *before[v].selectedRoute());
            const bool fresh = !known;
            const bool unshaped = shaping.value(v).isEmpty();
            std::function<void(const RouteLegOptions&)> progress;
            if (fresh) {
                progress = [this, current, collected, unshaped](const RouteLegOptions& partial) {
                    if (!current() || !unshaped)
                        return;
                    RouteLegsState next = m_state;
                    next.legs = collected;
                    next.legs.append(partial);
                    publish(std::move(next));
                };
            }
            auto answer = std::make_shared<QList<RouteLegOptions>>();
            auto searching = [](RouteLegsAlternativeSearch* search, QList<ActivityFormRow> rows, std::function<bool()> isCurrent, int leg,
                                 QMap<int, QList<RouteManipulationPoint>> shaping, TruckVehicleProfile profile, QMap<int, RouteResult> initial,
                                 std::function<void(const RouteLegOptions&)> progress,
                                 std::shared_ptr<QList<RouteLegOptions>> out) -> QCoro::Task<void> {
                auto running = search->searchLegRoutes(std::move(rows), std::move(isCurrent), QSet<int>{leg}, std::move(shaping), std::move(profile),
                    std::move(initial), std::move(progress));
                *out = co_await std::move(running);
            }(&alternativeSearch(), rows, current, v, shaping, profile, initial, progress, answer);
            if ((fresh || refresh) && unshaped) {
                auto limited = waitWithin(std::move(searching), m_clock, kNewLegSearchLimit);
                const bool inTime = co_await std::move(limited);
                if (!inTime)
                    throw TimeoutError(u"route_alternatives_timed_out"_s, kNewLegSearchLimit);
            } else {
                co_await std::move(searching);
            }
            if (!current())
                co_return;
            if (answer->size() != 1 || answer->first().alternatives.isEmpty()
                || !std::all_of(answer->first().alternatives.begin(), answer->first().alternatives.end(), isUsableRouteResult))
                throw StateError(u"PTV returned no route candidates."_s);
            RouteLegOptions leg = answer->first();
            leg.legIndex = v;
            const RouteResult* selected = leg.selectedRoute();
            if (selected && selected->noDriving) {
                leg = rebuildLegFromRow(leg, rows[v]);
                signatures.insert(v, legSignature(leg, rows[v], rows[v + 1]));
                collected.append(leg);
                continue;
            }
            // Sections are offered where the alternatives part; a comparison's routes keep them
            // only under a choice already made.
            const QMap<QString, int> choices = known ? before[v].sectionChoices : QMap<QString, int>();
            const bool anyVerified = std::any_of(leg.alternatives.begin(), leg.alternatives.end(), [](const RouteResult& r) { return r.verified; });
            if (!anyVerified || !choices.isEmpty()) {
                if (known && before[v].sections) {
                    leg.sections = before[v].sections;
                } else {
                    QList<QList<LatLng>> lines;
                    const bool steeredBySections = std::any_of(leg.shapePoints.begin(), leg.shapePoints.end(),
                        [](const RouteManipulationPoint& p) { return p.sectionId.has_value(); });
                    if (steeredBySections) {
                        // Points that pull the route onto a section hide where the roads part:
                        // the sections come from the shaped route beside the leg's unshaped ones.
                        QMap<int, QList<RouteManipulationPoint>> unshapedLeg = shaping;
                        unshapedLeg.remove(v);
                        auto unshapedSearch = alternativeSearch().searchLegRoutes(rows, current, QSet<int>{v}, unshapedLeg, profile, {}, {});
                        const QList<RouteLegOptions> plain = co_await std::move(unshapedSearch);
                        if (!current())
                            co_return;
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
            leg.preShapingRoutes = known && !leg.shapePoints.isEmpty() ? before[v].alternatives : QList<RouteResult>();
            const auto selectedLine = [](const RouteLegOptions& options) {
                const RouteResult* route = options.selectedRoute();
                return route ? route_legs_alternatives::pointsOf(*route) : QList<LatLng>();
            };
            if (leg.sections && !leg.sections->sections.isEmpty() && !routeFollowsSectionChoices(*leg.sections, selectedLine(leg), choices)) {
                // Pull the route onto the chosen variants through points of theirs it misses.
                const int existing = int(leg.shapePoints.size());
                const int perSection = std::min((23 - existing) / int(leg.sections->sections.size()), 8);
                QList<RouteManipulationPoint> made;
                for (const auto& [point, key] : sectionSamplePoints(*leg.sections, selectedLine(leg), choices, perSection)) {
                    const bool apart = std::all_of(leg.shapePoints.begin(), leg.shapePoints.end(),
                        [&](const RouteManipulationPoint& p) { return vincentyDistanceMeters(point, LatLng{p.lat, p.lng}) > 200; });
                    if (apart)
                        made.append(RouteManipulationPoint{.lat = point.latitude, .lng = point.longitude, .radiusMeters = 100, .sectionId = key});
                }
                if (!made.isEmpty() && made.size() <= 23 - existing) {
                    const QList<LatLng> path = route_legs_alternatives::chosenPath(*leg.sections, choices);
                    QList<RouteManipulationPoint> all = leg.shapePoints + made;
                    std::stable_sort(all.begin(), all.end(), [&](const RouteManipulationPoint& a, const RouteManipulationPoint& b) {
                        return polylineFractionAt(LatLng{a.lat, a.lng}, path) < polylineFractionAt(LatLng{b.lat, b.lng}, path);
                    });
                    QMap<int, QList<RouteManipulationPoint>> steered = shaping;
                    steered.insert(v, all);
                    auto again = alternativeSearch().searchLegRoutes(rows, current, QSet<int>{v}, steered, profile, initial, {});
                    const QList<RouteLegOptions> second = co_await std::move(again);
                    if (!current())
                        co_return;
                    if (second.size() != 1 || second.first().alternatives.isEmpty()
                        || !std::all_of(second.first().alternatives.begin(), second.first().alternatives.end(), isUsableRouteResult))
                        throw StateError(u"PTV returned no route candidates."_s);
                    RouteLegOptions steeredLeg = second.first();
                    steeredLeg.legIndex = v;
                    steeredLeg.sectionChoices = choices;
                    steeredLeg.sections = leg.sections;
                    steeredLeg.preShapingRoutes = leg.preShapingRoutes;
                    leg = steeredLeg;
                }
                if (!routeFollowsSectionChoices(*leg.sections, selectedLine(leg), choices))
                    throw StateError(u"route_sections_unreachable"_s);
            }
            leg = rebuildLegFromRow(leg, rows[v]);
            const QString chosen = legSignature(leg, rows[v], rows[v + 1]);
            signatures.insert(v, chosen);
            cacheLegOptions(key, leg);
            cacheLegOptions(chosen, leg);
            collected.append(leg);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!*alive || generation != m_alternativesGeneration)
            co_return;
        RouteLegsState next = m_state;
        next.loading = false;
        bool timedOut = false;
        try {
            std::rethrow_exception(error);
        } catch (const TimeoutError& e) {
            timedOut = e.message().contains(u"route_alternatives_timed_out"_s);
        } catch (...) {
        }
        if (timedOut) {
            if (!m_state.allLegsResolved())
                next.legs = before;
            ++m_alternativesGeneration;
            m_pinnedLegs.clear();
            next.errorCode = u"route_alternatives_timed_out"_s;
        } else {
            next.legs = before;
            QString text = failureText(error);
            try {
                std::rethrow_exception(error);
            } catch (const AppError& e) {
                text = e.message();
            } catch (...) {
            }
            next.errorCode = text;
        }
        publish(std::move(next));
        co_return;
    }
    if (!current())
        co_return;
    m_legSignatures = signatures;
    {
        RouteLegsState next = m_state;
        next.legs = collected;
        next.loading = false;
        next.expectedLegCount = int(collected.size());
        publish(std::move(next));
    }
    const QSet<int> pinned = std::exchange(m_pinnedLegs, {});
    for (const int leg : pinned)
        selectAlternative(leg, 0);
    for (int i = 0; i < m_state.legs.size(); ++i) {
        if (m_state.legs[i].complete)
            scheduleTollEstimate(i);
    }
}


QCoro::Task<void> RouteLegsController::applyShapingChoice(int legIndex, int sectionIndex, int variant)
{
    using namespace route_legs_alternatives;
    syncWithDraft();
    if (!isLegReady(legIndex))
        co_return;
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
    for (const RouteSection& section : analysis.sections) {
        if (!choices.contains(section.key()))
            choices.insert(section.key(), variantIndexOfAlternative(section, leg.selectedIndex));
    }
    choices.insert(chosen.key(), variant);

    if (leg.shapePoints.isEmpty() && !leg.busy) {
        for (int k = 0; k < leg.alternatives.size(); ++k) {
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
    if (!leg.preShapingRoutes.isEmpty() && !leg.busy && free.size() <= 1) {
        for (int k = 0; k < leg.preShapingRoutes.size(); ++k) {
            const RouteResult& route = leg.preShapingRoutes[k];
            if (!takesEveryChoice(analysis, choices, k) || !isUsableRouteResult(route)
                || !routePassesShapePoints(route.details.segmentPoints(), free) || !routeFollowsSectionChoices(analysis, pointsOf(route), choices))
                continue;
            RouteLegOptions taken = leg;
            taken.alternatives = {route};
            taken.selectedIndex = 0;
            taken.complete = true;
            taken.busy = false;
            taken.shapePoints = free;
            taken.sectionChoices = choices;
            m_pinnedLegs.remove(legIndex);
            applyLegRouteToRows(legIndex, route, free);
            const QList<ActivityFormRow> rows = currentRows();
            if (legIndex + 1 < rows.size()) {
                const QString signature = legSignature(taken, rows[legIndex], rows[legIndex + 1]);
                m_legSignatures.insert(legIndex, signature);
                cacheLegOptions(signature, taken);
            }
            RouteLegsState next = m_state;
            if (legIndex < next.legs.size())
                next.legs[legIndex] = taken;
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
            const LatLng p = candidates[j][qsizetype((l + 0.5) * double(candidates[j].size()) / double(count))];
            points.append(RouteManipulationPoint{.lat = p.latitude, .lng = p.longitude, .radiusMeters = 100, .sectionId = analysis.sections[j].key()});
        }
    }
    const QList<LatLng> path = chosenPath(analysis, choices);
    std::stable_sort(points.begin(), points.end(), [&](const RouteManipulationPoint& a, const RouteManipulationPoint& b) {
        return polylineFractionAt(LatLng{a.lat, a.lng}, path) < polylineFractionAt(LatLng{b.lat, b.lng}, path);
    });
    {
        RouteLegsState next = m_state;
        next.legs[legIndex].sectionChoices = choices;
        publish(std::move(next));
    }
    setLegAlternatives(legIndex, points, choices);
    auto loading = loadPtvAlternatives(legIndex);
    co_await std::move(loading);
}

} // namespace quorvane

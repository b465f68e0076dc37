/*
 * Turns the route draft, the legs' choices and the chosen engine into plain values for the
 * editor's map, the status panel and the provider panel. The functions keep no state of their own,
 * so callers ask again once the draft or the legs have changed. For the map, blockers and the
 * marker count settle first whether a placeholder stands in; lines, traffic and editing state are
 * gathered only after that. The map and the provider panel both read the draft's failure flag, so
 * their retry states agree.
 */
#include "routing/planning/EditorRouteMap.h"

#include "core/shell/AppStrings.h"
#include "routing/planning/RouteErrorTexts.h"
#include "routing/planning/RoutingSharedTexts.h"

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace providerTexts {
constexpr TextPair ptvExclusions{"PTV · country exclusions", "PTV · изключени държави"};
constexpr TextPair tomTomExcluded{"PTV calculates routes that avoid all selected countries. Clear the excluded countries to resume TomTom or comparison routing.",
    "PTV изчислява маршрути, които избягват всички избрани държави. Изчистете изключените държави, за да използвате отново TomTom или сравнението на маршрути."};
constexpr TextPair hybridExcluded{"PTV finds a route around the excluded countries first. TomTom then compares a guided route in the background. Only verified truck routes outside the excluded countries are offered.",
    "PTV първо намира маршрут извън изключените държави. След това TomTom сравнява насочен маршрут във фонов режим. Предлагат се само проверени маршрути за камиони извън изключените държави."};
constexpr TextPair tomTom{"TomTom routes and maps; automatic toll estimates supplied by PTV. Total-cost optimization and environmental badge approvals require PTV.",
    "Маршрути и карти от TomTom; автоматични оценки на тол таксите от PTV. Оптимизацията по обща цена и екологичните стикери изискват PTV."};
constexpr TextPair hybrid{"Compare PTV and TomTom in parallel using the same truck, stops and departure. Select the fastest suitable route or click an alternative. Restricted stops use a nearby approach verified by both providers. Comparison uses additional API requests.",
    "Сравнявайте PTV и TomTom паралелно с един и същ камион, спирки и час на тръгване. Избира се най-бързият подходящ маршрут; можете да изберете алтернатива. При ограничен достъп се използва близка точка, потвърдена от двата доставчика. Сравнението използва допълнителни API заявки."};
// The key is a start-up setting here rather than a build-time one.
constexpr TextPair tomTomMissing{"Set QUORVANE_TOMTOM_KEY for the application to enable TomTom routing.",
    "Задайте QUORVANE_TOMTOM_KEY за приложението, за да включите маршрутите от TomTom."};
} // namespace providerTexts

bool validPlace(const ActivityFormRow& row)
{
    return row.location && row.location->isValid();
}

} // namespace

bool hasRouteMapBlockers(const RouteDraftState& draft)
{
    // A single stop-plan issue blocks the whole map, even when every row has a position. The rows
    // are scanned only when the plan itself has no issue.
    if (!collectStopPlanIssues(draft).isEmpty())
        return true;
    return std::any_of(draft.rows.cbegin(), draft.rows.cend(), [](const ActivityFormRow& row) { return activityNeedsAddressResolution(row); });
}

bool hasDrawableStop(const RouteDraftState& draft)
{
    // One row has to meet both conditions: a valid position whose address still needs resolution
    // does not count. An empty draft gives false.
    return std::any_of(draft.rows.cbegin(), draft.rows.cend(),
        [](const ActivityFormRow& row) { return validPlace(row) && !activityNeedsAddressResolution(row); });
}

EditorRouteMapModel editorRouteMapModel(const RouteDraftState& draft, const RouteLegsState& legs, EditorRouteMapPlace place)
{
    EditorRouteMapModel model;
    // Built ahead of the placeholder decision because the count is part of it: compact and rail
    // need two markers, while the full window goes on with one or none.
    const QList<RouteStopMarker> markers = routeMapStopMarkers(draft);
    // The full-window map was opened over a drawable route; it follows the draft as it changes
    // rather than falling back to the placeholder under the user's hands.
    model.placeholder = place != EditorRouteMapPlace::fullWindow && (hasRouteMapBlockers(draft) || markers.size() < 2);
    // A placeholder leaves with default inputs and both flags false, so only the placeholder flag
    // carries meaning then.
    if (model.placeholder)
        return model;
    for (const RouteStopMarker& marker : markers)
        model.inputs.markers.append(RouteMapMarker{marker.position, marker.highlighted, std::nullopt, std::nullopt});
    model.inputs.routes = routeMapLegPolylines(draft);
    model.inputs.calculating = draft.isCalculating;
    model.inputs.trafficLevel = trafficLevelFor(totalTrafficDelaySeconds(draft.rows), totalTravelSeconds(draft.rows));
    // The error is handed on only while the draft counts as failed; an error text without that
    // flag reaches the map as none.
    model.inputs.editing = routeEditingStateOf(legs, draft.routeFailed ? draft.routeError : std::nullopt);
    model.retryRecalculates = draft.routeFailed;
    switch (place) {
    case EditorRouteMapPlace::compact:
        model.enablesAlternatives = true;
        break;
    case EditorRouteMapPlace::rail: {
        // The emptiness test is needed because all_of is true for an empty list. Every leg must
        // have a line of two points or more: legs with 40 and 1 points keep the alternatives off.
        const bool drawable = !model.inputs.routes.isEmpty()
            && std::all_of(model.inputs.routes.cbegin(), model.inputs.routes.cend(), [](const QList<LatLng>& line) { return line.size() >= 2; });
        model.enablesAlternatives = !draft.isCalculating && !draft.routeFailed && drawable;
        break;
    }
    // The full window keeps the default, so opening it does not switch the alternatives on.
    case EditorRouteMapPlace::fullWindow:
        break;
    }
    return model;
}

RouteStatusInput editorRouteStatusInput(const RouteDraftState& draft, const RouteLegsState* legs, bool compact)
{
    RouteStatusInput input;
    input.compact = compact;
    // One drawable leg is enough here, unlike the rail's test above, which wants all of them.
    input.routeShown = std::any_of(draft.legPolylines.cbegin(), draft.legPolylines.cend(), [](const QList<LatLng>& line) { return line.size() >= 2; });
    // A running calculation takes precedence: the legs are not read, and the alternatives and toll
    // counts stay at their defaults.
    if (draft.isCalculating) {
        input.calculating = true;
        input.progress = draft.progress;
        return input;
    }
    const qsizetype placed = std::count_if(draft.rows.cbegin(), draft.rows.cend(), validPlace);
    // With no line, no pending tolls, no legs and fewer than two placed stops there is nothing to
    // report, so only the layout flag is passed on.
    if (!input.routeShown && draft.pendingTollLegs.isEmpty() && !legs && placed < 2)
        return RouteStatusInput{.compact = compact};
    // A set rather than a sum, because a leg may be listed by both the draft and the legs: {0, 1}
    // joined with {1, 2} reports 3 running estimates, not 4.
    QSet<int> tolls = draft.pendingTollLegs;
    if (legs) {
        input.loadingAlternatives = legs->loading;
        tolls.unite(legs->tollLegsRunning);
        // A leg counts as checked once it is idle and holds alternatives; a busy leg that already
        // has some is left out, and so is an idle one with none.
        input.checkedLegs = int(std::count_if(legs->legs.cbegin(), legs->legs.cend(),
            [](const RouteLegOptions& leg) { return !leg.busy && !leg.alternatives.isEmpty(); }));
        input.totalLegs = legs->expectedLegCount;
    }
    input.tollEstimatesRunning = int(tolls.size());
    return input;
}

RoutingProviderPanelTexts routingProviderPanelTexts(WorkOrderRoutingEngine engine, bool tomTomConfigured, bool countriesExcluded,
    const RouteDraftState& draft, const AppStrings& strings)
{
    RoutingProviderPanelTexts texts;
    switch (engine) {
    case WorkOrderRoutingEngine::ptv:
        texts.engineName = u"PTV"_s;
        // With PTV the explanation is used only for the hint about the missing key; once TomTom is
        // configured it stays empty.
        if (!tomTomConfigured)
            texts.explanation = strings(providerTexts::tomTomMissing);
        break;
    case WorkOrderRoutingEngine::tomTom:
        // Excluded countries change the label as well as the explanation, since PTV then does the
        // routing although TomTom is still the selected engine.
        texts.engineName = countriesExcluded ? strings(providerTexts::ptvExclusions) : u"TomTom"_s;
        texts.explanation = strings(countriesExcluded ? providerTexts::tomTomExcluded : providerTexts::tomTom);
        break;
    case WorkOrderRoutingEngine::hybrid:
        texts.engineName = countriesExcluded ? strings(routingSharedTexts::hybridExclusions) : u"PTV + TomTom"_s;
        texts.explanation = strings(countriesExcluded ? providerTexts::hybridExcluded : providerTexts::hybrid);
        break;
    }
    // Retry follows the failure flag alone, so it is offered even when the failure brought no
    // error key and the message stays empty.
    texts.retry = draft.routeFailed;
    // The stop-bound keys (such as "tomtom_truck_access_unavailable:<stop>") read with their stop.
    if (draft.routeFailed && draft.routeError && !draft.routeError->isEmpty())
        texts.error = routeErrorMessage(strings, *draft.routeError);
    return texts;
}

} // namespace quorvane

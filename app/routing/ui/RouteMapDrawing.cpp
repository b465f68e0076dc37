/*
 * Turns one set of route map inputs into plain lines, areas and markers, without keeping state
 * between calls. Comparison mode and editing decide which of them appear, and the ids are built
 * from list positions or from leg and point numbers, so an event on the map can be traced back to
 * its input. The equality check at the end compares inputs rather than drawn results, which lets a
 * caller skip building the drawing when nothing visible has changed.
 */
#include "routing/ui/RouteMapDrawing.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "routing/ui/RouteMapViewParts.h"

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

using routeMapViewParts::geo;
using routeMapViewParts::geoLine;
using routeMapViewParts::line;

// Searches by the stored leg number, not by list position, and gives null when no leg carries it.
// The pointer refers into editing.legs, so it holds only while that list is alive and unchanged.
const RouteLegOptions* legOf(const RouteEditingState& editing, int legIndex)
{
    const auto it = std::find_if(editing.legs.cbegin(), editing.legs.cend(), [&](const RouteLegOptions& l) { return l.legIndex == legIndex; });
    return it == editing.legs.cend() ? nullptr : &*it;
}

// Whether an option is drawn as a selectable line (the selected line of a settled leg is already
// the route itself; a leg cut into sections offers its sections, not whole alternatives).
bool drawsOption(const RouteEditingState& editing, const RouteMapOption& option, bool hasRoutes)
{
    // A line needs two points; an option with fewer has nothing to draw.
    if (option.points.size() < 2)
        return false;
    const RouteLegOptions* leg = legOf(editing, option.legIndex);
    // Decided before the leg's state is looked at, because the checks below would otherwise hide a
    // section's variants as soon as its leg has sections.
    if (option.isSectionVariant)
        return true;
    if (leg) {
        // With a drawn route and a complete leg whose selectedIndex is 1, alternative 1 is skipped
        // while 0 and 2 stay on offer. Without a drawn route nothing else would show alternative
        // 1, so it is kept.
        if (hasRoutes && leg->complete && leg->selectedIndex == option.alternativeIndex)
            return false;
        if (leg->sections && !leg->sections->sections.isEmpty())
            return false;
    }
    return true;
}

// Compares the legs pairwise by position, so the same legs in another order count as a change.
bool sameLegs(const QList<RouteLegOptions>& a, const QList<RouteLegOptions>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const RouteLegOptions& x = a[i];
        const RouteLegOptions& y = b[i];
        if (x.legIndex != y.legIndex || x.selectedIndex != y.selectedIndex || x.complete != y.complete || x.busy != y.busy
            || x.sectionChoices != y.sectionChoices || x.shapePoints != y.shapePoints
            || x.sections.has_value() != y.sections.has_value())
            return false;
        // The presence of both optionals was found equal above, so y.sections can be read whenever
        // x.sections is set.
        if (x.sections && (x.sections->sections.size() != y.sections->sections.size() || x.sections->basePoints != y.sections->basePoints))
            return false;
    }
    return true;
}

// Order matters here because an option's position becomes its line id: two options that swap
// places need new lines even though their shapes are the same.
bool sameOptions(const QList<RouteMapOption>& a, const QList<RouteMapOption>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].legIndex != b[i].legIndex || a[i].alternativeIndex != b[i].alternativeIndex || a[i].points != b[i].points
            || a[i].route.verified != b[i].route.verified)
            return false;
    }
    return true;
}

} // namespace

// The list order is the stacking order, lowest first. One route with two drawn options and one
// pending preview gives option:1, option:0, route:0, preview:0.
QList<MapPolyline> routeMapPolylines(const RouteMapInputs& inputs)
{
    QList<MapPolyline> lines;
    // One route segment of two or more points is enough to count as a drawn route for every leg.
    const bool hasRoutes = std::any_of(inputs.routes.cbegin(), inputs.routes.cend(), [](const QList<LatLng>& r) { return r.size() >= 2; });
    for (qsizetype i = 0; i < inputs.routes.size(); ++i) {
        if (inputs.comparisonMode)
            lines.append(line(u"route:"_s + QString::number(i), inputs.routes[i], routeMapColors::plannedComparison, Qt::white, 4.5));
        else {
            MapPolyline route = line(u"route:"_s + QString::number(i), inputs.routes[i], routeMapColors::selected,
                routeMapColors::selectedOutline, 5);
            // While editing, the route is pulled to make it pass near a point.
            route.draggable = inputs.editing && inputs.editing->enabled && !inputs.editing->busy;
            lines.append(std::move(route));
        }
    }
    if (inputs.editing && inputs.editing->enabled) {
        const RouteEditingState& editing = *inputs.editing;
        for (qsizetype i = 0; i < editing.options.size(); ++i) {
            const RouteMapOption& option = editing.options[i];
            if (!drawsOption(editing, option, hasRoutes))
                continue;
            // The id keeps the index in editing.options, not a count of the lines drawn. When
            // option 0 is skipped, the first alternative is still option:1, so a click finds the
            // right entry.
            MapPolyline alternative = line(u"option:"_s + QString::number(i), option.points, routeMapColors::alternative,
                routeMapColors::alternativeOutline, 4.5);
            alternative.clickable = true;
            // Alternatives lie under the chosen route, so the chosen one stays readable where they meet.
            lines.prepend(std::move(alternative));
        }
        for (qsizetype i = 0; i < editing.pendingRoutes.size(); ++i) {
            MapPolyline preview = line(u"preview:"_s + QString::number(i), editing.pendingRoutes[i], routeMapColors::selected, QColor(), 4);
            preview.dashed = true;
            lines.append(std::move(preview));
        }
    }
    // The recorded path is drawn in comparison mode only, and appended last so that it lies over
    // the plan.
    if (inputs.comparisonMode && inputs.actualPath) {
        MapPolyline actual = line(u"actual"_s, *inputs.actualPath, routeMapColors::actualPath, QColor(), 3.5);
        actual.dashed = true;
        lines.append(std::move(actual));
    }
    return lines;
}

QList<MapArea> routeMapAreas(const RouteMapInputs& inputs)
{
    QList<MapArea> areas;
    if (!inputs.editing || !inputs.editing->enabled)
        return areas;
    // Around where the user put each point, which the route is asked to pass through.
    for (const RouteShapePointMarker& point : routeShapePointMarkers(inputs.editing->legs)) {
        QColor fill = routeMapColors::shapingPoint;
        // Only the fill is made translucent; the outline passed below stays opaque.
        fill.setAlphaF(0.16);
        // The area is centred on the requested position, while the marker for the same point uses
        // its position field, so the two centres can differ. Both ids end in the same leg and
        // point numbers.
        areas.append(MapArea{u"shapeArea:"_s + QString::number(point.legIndex) + u':' + QString::number(point.pointIndex),
            geoLine(routeShapingArea(point.requested, double(point.radiusMeters))), fill, routeMapColors::shapingPoint});
    }
    return areas;
}

QList<MapMarker> routeMapMarkers(const RouteMapInputs& inputs, Language language)
{
    QList<MapMarker> markers;
    // Builds the comparison pins in one size and appends them straight to the list above. The
    // label doubles as the tooltip.
    const auto pin = [&](const QString& id, LatLng at, char16_t glyph, QColor color, const QString& label) {
        MapMarker marker;
        marker.id = id;
        marker.position = geo(at);
        marker.glyph = glyph;
        marker.color = color;
        marker.label = label;
        marker.tooltip = label;
        marker.size = 24;
        marker.glyphSize = 14;
        markers.append(marker);
    };
    if (!inputs.comparisonMode) {
        for (qsizetype i = 0; i < inputs.markers.size(); ++i) {
            const RouteMapMarker& stop = inputs.markers[i];
            // The role depends on the number of stops as well as the index, so adding a stop at
            // the end can change the role of the one before it.
            const RouteStopRole role = routeStopRole(stop, i, inputs.markers.size());
            MapMarker marker;
            marker.id = u"stop:"_s + QString::number(i);
            marker.position = geo(stop.position);
            const TextPair& roleText = role == RouteStopRole::start ? commonTexts::start
                : role == RouteStopRole::end                        ? commonTexts::end
                                                                    : commonTexts::stop;
            marker.label = QString::number(routeStopNumber(stop, i)) + u" · "_s + roleText.pick(language);
            // Highlighting is tested first and hides the colour of the stop's role; the label
            // still names the role.
            marker.color = stop.highlighted                  ? routeMapColors::streetViewOn
                : role == RouteStopRole::start               ? QColor(0x4C, 0xAF, 0x50)
                : role == RouteStopRole::end                 ? QColor(0xF4, 0x43, 0x36)
                                                             : QColor(0x21, 0x96, 0xF3);
            marker.size = 32;
            marker.glyphSize = 18;
            markers.append(marker);
        }
    } else {
        // The plan's and the track's ends, then the first five off-route sections.
        QList<LatLng> planned;
        // Joining the segments makes the plan's ends the first point of the first non-empty
        // segment and the last point of the last one. The joins between segments get no pins.
        for (const QList<LatLng>& segment : inputs.routes)
            planned.append(segment);
        const QColor plannedColor(0x19, 0x76, 0xd2);
        const QColor actualColor(0xb4, 0x41, 0x09);
        // front() and back() need a non-empty list, so a plan without points gets no pins.
        if (!planned.isEmpty()) {
            pin(u"plan:start"_s, planned.front(), materialIcon::playArrow, plannedColor, routeMapPinTexts::planStart.pick(language));
            pin(u"plan:end"_s, planned.back(), materialIcon::flag, plannedColor, routeMapPinTexts::planEnd.pick(language));
        }
        if (inputs.actualPath && !inputs.actualPath->isEmpty()) {
            pin(u"actual:start"_s, inputs.actualPath->front(), materialIcon::playArrow, actualColor,
                routeMapPinTexts::actualStart.pick(language));
            pin(u"actual:end"_s, inputs.actualPath->back(), materialIcon::flag, actualColor, routeMapPinTexts::actualEnd.pick(language));
        }
        for (qsizetype i = 0; i < std::min<qsizetype>(inputs.offRouteMarkers.size(), 5); ++i) {
            const OffRouteSection& section = inputs.offRouteMarkers[i];
            // Ids count from 0 and labels from 1, so offRoute:0 is labelled as number 1. The red
            // needs a gap above 5 km; exactly 5 km keeps the brown.
            pin(u"offRoute:"_s + QString::number(i), LatLng{section.worstPoint.latitude, section.worstPoint.longitude},
                materialIcon::warning, section.worstGapKm > 5 ? QColor(0xb9, 0x2e, 0x25) : QColor(0xa5, 0x53, 0x00),
                offRoutePinLabel(int(i) + 1, section.worstGapKm, language));
        }
    }
    if (inputs.editing && inputs.editing->enabled) {
        // Each point the user placed, on the route when it matches it.
        for (const RouteShapePointMarker& point : routeShapePointMarkers(inputs.editing->legs)) {
            MapMarker marker;
            marker.id = u"shape:"_s + QString::number(point.legIndex) + u':' + QString::number(point.pointIndex);
            marker.position = geo(point.position);
            marker.glyph = 0;
            marker.color = routeMapColors::shapingPoint;
            marker.size = 22;
            // Set from the busy flag at drawing time. A later change of that flag alone does not
            // count as a new drawing, so the view has to update it on the existing markers.
            marker.draggable = !inputs.editing->busy;
            markers.append(marker);
        }
    }
    return markers;
}

// Cheap flags and whole lists are compared first, then the editing state. The editing state's own
// busy flag is left out although it decides what can be dragged, so a caller must handle that
// change itself. A leg's busy flag does count, through sameLegs.
bool sameDrawnRouteMap(const RouteMapInputs& a, const RouteMapInputs& b)
{
    if (a.markers != b.markers || a.routes != b.routes || a.actualPath != b.actualPath || a.offRouteMarkers != b.offRouteMarkers
        || a.trafficLevel != b.trafficLevel || a.comparisonMode != b.comparisonMode || a.calculating != b.calculating
        || a.editing.has_value() != b.editing.has_value())
        return false;
    if (!a.editing)
        return true;
    // Both sides hold an editing state here, since differing presence and a missing state have
    // already returned.
    const RouteEditingState& x = *a.editing;
    const RouteEditingState& y = *b.editing;
    return x.enabled == y.enabled && sameOptions(x.options, y.options) && sameLegs(x.legs, y.legs) && x.pendingRoutes == y.pendingRoutes;
}

} // namespace quorvane

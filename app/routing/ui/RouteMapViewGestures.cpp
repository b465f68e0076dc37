// What the user does on the map's lines and shaping points (a click, a drag, a long press), and
// the map's events that come of it, checked before they become the view's signals.

#include "routing/ui/RouteMapView.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "routing/ui/RouteMapViewParts.h"

#include <QJsonObject>
#include <QMetaMethod>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

using webMercator::GeoPoint;
using routeMapViewParts::geo;

// Takes ids of the form "option:N", where N is a position in the editing state's options:
// "option:3" selects options[3]. The choice goes on as a JSON event, so that
// acceptAlternativeSelection can check it before a signal leaves the view.
void RouteMapView::onLineClicked(const QString& id)
{
    if (!id.startsWith(u"option:") || !m_inputs.editing)
        return;
    bool ok = false;
    const int index = id.mid(7).toInt(&ok);
    // toInt gives 0 for text that is no number, so without `ok` a bare "option:" would count as
    // the first option. The upper bound refuses a line whose option is not in the present list.
    if (!ok || index < 0 || index >= m_inputs.editing->options.size())
        return;
    const RouteMapOption& option = m_inputs.editing->options[index];
    handleAlternativeSelected(QJsonObject{{u"legIndex"_s, option.legIndex}, {u"selectionKey"_s, routeMapOptionSelectionKey(option)}});
}

// Shape markers carry their leg and their place in it: "shape:1:2" is point 2 of leg 1. A click on
// one leads to the question whether to remove it, not to a lasting selection.
void RouteMapView::onMarkerClicked(const QString& id)
{
    const QStringList parts = id.split(u':');
    if (parts.size() != 3 || parts[0] != u"shape")
        return;
    handleShapePointSelected(QJsonObject{{u"legIndex"_s, parts[1].toInt()}, {u"pointIndex"_s, parts[2].toInt()}});
}

// The drop is snapped first, and both the position sent and its radius come from the snapped
// place, so the two agree.
void RouteMapView::onMarkerDragged(const QString& id, GeoPoint to)
{
    const QStringList parts = id.split(u':');
    if (parts.size() != 3 || parts[0] != u"shape" || !m_inputs.editing)
        return;
    const int leg = parts[1].toInt();
    const int point = parts[2].toInt();
    if (m_inputs.editing->busy || m_streetView)
        return;
    const LatLng snapped = snapToSuggestion(leg, LatLng{to.lat, to.lng});
    handleShapePointMoved(QJsonObject{{u"legIndex"_s, leg}, {u"pointIndex"_s, point}, {u"lat"_s, snapped.latitude},
        {u"lng"_s, snapped.longitude}, {u"radiusMeters"_s, double(dropRadius(snapped))}});
}

// Only suggestions of the same leg are offered as corridors, so a drop is not drawn to a line of a
// neighbouring leg. With no editing state the list stays empty.
LatLng RouteMapView::snapToSuggestion(int leg, LatLng drop) const
{
    QList<QList<LatLng>> corridors;
    if (m_inputs.editing) {
        // A route counts only from two points on, the least that make a line.
        const bool hasRoute = std::any_of(m_inputs.routes.cbegin(), m_inputs.routes.cend(), [](const QList<LatLng>& r) { return r.size() >= 2; });
        for (const RouteMapLine& line : routeMapAlternativeLines(*m_inputs.editing, hasRoute)) {
            if (line.legIndex == leg)
                corridors.append(line.points);
        }
    }
    return snapRouteDropToSuggestion(drop, corridors, [this](LatLng p) -> std::optional<QPointF> { return m_map->toScreen(geo(p)); });
}

// Converts between two ways of counting the same scale: at map zoom 12 the world is 256 * 4096 =
// 1048576 px wide, which 512 px tiles reach at zoom 11, the value passed on.
qint64 RouteMapView::dropRadius(LatLng at) const
{
    // The map counts 256 px tiles: one zoom level more than the 512 px world of the radius rule.
    return routeDropRadiusMeters(at, m_map->zoom() - 1);
}

// `from` says where on the route the line was grabbed and `to` where the new shaping point goes; N
// in "route:N" is the leg, and must be a position in the routes.
void RouteMapView::onRouteDragged(const QString& id, GeoPoint from, GeoPoint to)
{
    if (!id.startsWith(u"route:"_s) || !m_inputs.editing || !m_inputs.editing->enabled || m_inputs.editing->busy || m_streetView
        || m_inputs.comparisonMode)
        return;
    bool ok = false;
    const int leg = id.mid(6).toInt(&ok);
    if (!ok || leg < 0 || leg >= m_inputs.routes.size())
        return;
    const LatLng target = snapToSuggestion(leg, LatLng{to.lat, to.lng});
    // The fraction along the leg is measured at the grab, since the target may lie far off the
    // line and say little about which part of it was pulled.
    handleShapeRequested(QJsonObject{{u"legIndex"_s, leg}, {u"lat"_s, target.latitude}, {u"lng"_s, target.longitude},
        {u"routeFraction"_s, polylineFractionAt(LatLng{from.lat, from.lng}, m_inputs.routes[leg])}, {u"inputMode"_s, u"mouse"_s},
        {u"radiusMeters"_s, double(dropRadius(target))}});
}

void RouteMapView::onLongPress(GeoPoint at)
{
    if (!m_inputs.editing || !m_inputs.editing->enabled)
        return;
    // The leg whose line passes nearest to the press, within reach of a finger.
    const QPointF press = m_map->toScreen(at);
    int bestLeg = -1;
    // Serves as both the reach and the running minimum, in the units of toScreen. The comparison
    // below is strict, so a press exactly 40 away finds nothing, and of two equally near legs the
    // earlier one wins.
    double bestGap = 40;
    for (qsizetype leg = 0; leg < m_inputs.routes.size(); ++leg) {
        const QList<LatLng>& route = m_inputs.routes[leg];
        for (qsizetype i = 1; i < route.size(); ++i) {
            const QPointF a = m_map->toScreen(geo(route[i - 1]));
            const QPointF b = m_map->toScreen(geo(route[i]));
            const QPointF ab = b - a;
            // This is the squared length, which is what the projection below divides by.
            const double length = QPointF::dotProduct(ab, ab);
            // The nearest point of the segment, held between its ends. With a = (0,0), b = (10,0)
            // and the press at (4,3), t is 40 / 100 = 0.4 and the distance 3. Two equal points
            // would divide by zero, so t is then 0 and the distance is taken to a.
            const double t = length > 0 ? std::clamp(QPointF::dotProduct(press - a, ab) / length, 0.0, 1.0) : 0.0;
            const QPointF gap = press - (a + t * ab);
            const double distance = std::hypot(gap.x(), gap.y());
            if (distance < bestGap) {
                bestGap = distance;
                bestLeg = int(leg);
            }
        }
    }
    if (bestLeg < 0)
        return;
    if (m_inputs.editing->busy || m_streetView || m_inputs.comparisonMode)
        return;
    const LatLng point{at.lat, at.lng};
    const LatLng target = snapToSuggestion(bestLeg, point);
    // As with a drag, the fraction comes from the place touched and the position from the snapped
    // target.
    handleShapeRequested(QJsonObject{{u"legIndex"_s, bestLeg}, {u"lat"_s, target.latitude}, {u"lng"_s, target.longitude},
        {u"routeFraction"_s, polylineFractionAt(point, m_inputs.routes[bestLeg])}, {u"inputMode"_s, u"touch"_s},
        {u"radiusMeters"_s, double(dropRadius(target))}});
}

void RouteMapView::handleAlternativeSelected(const QJsonObject& event)
{
    const std::optional<RouteAlternativeChoice> choice =
        acceptAlternativeSelection(m_inputs.editing ? &*m_inputs.editing : nullptr, event);
    if (choice)
        emit alternativeSelected(choice->legIndex, choice->alternativeIndex);
}

void RouteMapView::handleShapeRequested(const QJsonObject& event)
{
    const std::optional<RouteShapeEvent> shape = acceptShapeRequest(event);
    // With no receiver connected the request ends here, before the user is asked a question whose
    // answer nobody would hear.
    if (!shape || !isSignalConnected(QMetaMethod::fromSignal(&RouteMapView::shapeRequested)))
        return;
    if (!shape->needsConfirmation) {
        emit shapeRequested(shape->request);
        return;
    }
    // The dialog is awaited, so this function returns before the answer comes. The view may be
    // gone by then, hence the QPointer, and the request is copied out of the local `shape`.
    QPointer<RouteMapView> self(this);
    const RouteShapeRequest request = shape->request;
    startOwnedTask(this, u"routeShapeConfirm"_s, [self, request]() -> QCoro::Task<void> {
        const AppStrings& s = AppStrings::of(self);
        const std::optional<bool> confirmed =
            co_await showConfirmDialog(self, s(routeMapTexts::viaTitle), s(routeMapTexts::viaText), s(routeMapTexts::via));
        // An empty answer and a "no" both compare unequal to true, so only an explicit yes emits.
        if (self && confirmed == true)
            emit self->shapeRequested(request);
    });
}

void RouteMapView::handleShapePointMoved(const QJsonObject& event)
{
    const std::optional<RouteShapePointMove> move = acceptShapePointMove(event);
    if (move)
        emit shapePointMoved(move->legIndex, move->pointIndex, move->position, move->radiusMeters);
}

// Ends in shapePointRemoved, and only after a confirmation; as with new points, no dialog opens
// when nothing is connected to that signal.
void RouteMapView::handleShapePointSelected(const QJsonObject& event)
{
    const std::optional<std::pair<int, int>> point = acceptShapePointRemoval(event);
    if (!point || !isSignalConnected(QMetaMethod::fromSignal(&RouteMapView::shapePointRemoved)))
        return;
    QPointer<RouteMapView> self(this);
    const auto [leg, index] = *point;
    startOwnedTask(this, u"routeShapeRemoveConfirm"_s, [self, leg, index]() -> QCoro::Task<void> {
        const AppStrings& s = AppStrings::of(self);
        const std::optional<bool> confirmed = co_await showConfirmDialog(
            self, s(routeMapTexts::removePointTitle), s(routeMapTexts::removePointText), s(commonTexts::remove));
        if (self && confirmed == true)
            emit self->shapePointRemoved(leg, index);
    });
}

} // namespace quorvane

#pragma once

// What the route map shows of a work order's route and what it accepts back from the user: the
// selectable lines of each leg, the texts of the route options panel and its legend, and the
// checks every map event passes before it reaches the screen that placed the map. No widgets.

#include "core/runtime/TextPair.h"
#include "core/util/StreetViewAddress.h"
#include "routing/planning/RouteComparison.h"
#include "routing/planning/RouteLegs.h"

#include <QJsonObject>
#include <QPointF>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvane {

// A stop on the map; the number and count label it when set.
struct RouteMapMarker {
    LatLng position;
    bool highlighted = false;
    std::optional<int> stopNumber;
    std::optional<int> stopCount;
    friend bool operator==(const RouteMapMarker&, const RouteMapMarker&) = default;
};

// One selectable line on the map: a whole alternative of a leg, or a variant of one section of
// the leg's selected alternative (then alternativeIndex is 1000 + 16 × section + variant, the
// value the legs controller decodes).
struct RouteMapOption {
    int legIndex = 0;
    int alternativeIndex = 0;
    RouteResult route;
    QList<LatLng> points;
    bool isSectionVariant = false;
};

inline constexpr int kSectionVariantBase = 1000;
inline int sectionVariantIndex(int section, int variant)
{
    return kSectionVariantBase + 16 * section + variant;
}

// The key by which the map names a line: [provider, "route", id] for a whole alternative with a
// route id, else [provider, "geometry"|"corridor", (id of a section variant), SHA-256 of the points].
QString routeMapOptionSelectionKey(const RouteMapOption& option);

// Every whole alternative of every leg (no-driving sections left out), then, for a leg with a
// section analysis and no verified alternative, every section variant that is not the section's
// current choice.
QList<RouteMapOption> routeMapOptions(const RouteLegsState& legs);

// What the editor hands the map for one build.
struct RouteEditingState {
    bool enabled = false;
    bool busy = false;
    bool canSelectWhileBusy = false;
    std::optional<QString> errorCode;
    QList<RouteMapOption> options;
    QList<RouteLegOptions> legs;
    // Lines shown as previews: the chosen section variants of a busy leg, the selected alternative
    // of a leg neither busy nor complete.
    QList<QList<LatLng>> pendingRoutes;

    bool choicesLocked() const { return busy && !canSelectWhileBusy; }
    bool hasShapePoints() const;
};

// Everything one route map draws: stops, lines, the GPS path and its off-route points, and the
// editor's choices when it edits.
struct RouteMapInputs {
    QList<RouteMapMarker> markers;
    QList<QList<LatLng>> routes;
    std::optional<QList<LatLng>> actualPath;
    QList<OffRouteSection> offRouteMarkers;
    bool calculating = false;
    bool comparisonMode = false;
    int trafficLevel = 0;
    std::optional<RouteEditingState> editing;
};

// Where a route map's camera goes: a new route is fitted into view, the view stays where the user
// moved it, and editing the path between the same stops does not move it.
struct RouteMapCamera {
    std::optional<QString> fittedRoute;
    std::optional<QString> fittedComparison;
    // Set by a drag, a wheel or a zoom of the user's; cleared only by a new route.
    bool userInteracted = false;
};

struct RouteFitDecision {
    bool fit = false;
    // "new_route_dataset", "route_edit_in_place", "skipped_user_interaction" or "already_fitted".
    QString reason;
};

// The stops (6 decimals), the segment and point counts and the first and last point.
QString routeFitSignature(const QList<RouteMapMarker>& stops, const QList<QList<LatLng>>& segments);
// The planned points, the actual track and the off-route points: each its count and ends.
QString comparisonFitSignature(const QList<LatLng>& planned, const QList<LatLng>& actual, const QList<LatLng>& deviations);
// `editingWasOn`: route editing was on in the update before this one.
RouteFitDecision decideRouteFit(RouteMapCamera& camera, const QString& signature, bool editingWasOn);
// The measured track of a comparison may come after its plan: once the user moved a fitted
// comparison, a new one is remembered and not fitted.
bool decideComparisonFit(RouteMapCamera& camera, const QString& signature);

// A stop's place in the route: its number (`stopNumber`, else its position + 1) is 1 for the start,
// the count (`stopCount`, else the number of stops) for the end.
enum class RouteStopRole { start, stop, end };
RouteStopRole routeStopRole(const RouteMapMarker& stop, qsizetype index, qsizetype count);
int routeStopNumber(const RouteMapMarker& stop, qsizetype index);

namespace routeMapPinTexts {
inline constexpr TextPair planStart{"Plan start", "Начало на плана"};
inline constexpr TextPair planEnd{"Plan end", "Край на плана"};
inline constexpr TextPair actualStart{"Actual start", "Фактическо начало"};
inline constexpr TextPair actualEnd{"Actual end", "Фактически край"};
inline constexpr TextPair offRouteSection{"Off-route section", "Отклонение"};
inline constexpr TextPair fitRoutes{"Fit routes", "Покажи целия маршрут"};
} // namespace routeMapPinTexts

// The reach of a drop on the route: 12 screen pixels in metres at the point's latitude, `zoom`
// counting 512 px world tiles; rounded and kept within 50..5000, 50 without a finite point or zoom.
qint64 routeDropRadiusMeters(LatLng point, double zoom);
// A drop moved onto the nearest suggested corridor of its leg closer than 18 px on screen, the
// corridor point within 30 km of the drop; unchanged without one. `toScreen` answers none for a
// point it cannot place.
LatLng snapRouteDropToSuggestion(LatLng drop, const QList<QList<LatLng>>& corridors,
    const std::function<std::optional<QPointF>(LatLng)>& toScreen);

// The area a shaping point asks the route to pass through: 64 points around `center` at
// `radiusMeters` (50 when not a finite number) on a sphere of 6,371 km, the first repeated last.
QList<LatLng> routeShapingArea(LatLng center, double radiusMeters);

// "Off-route section 2 · 7.4 km": the pin's label; without a finite distance, no distance.
QString offRoutePinLabel(int number, double distanceKm, Language language);

// The editing state of the legs (the draft's failure, when set, wins over the legs' error).
RouteEditingState routeEditingStateOf(const RouteLegsState& legs, const std::optional<QString>& draftFailure);
QList<QList<LatLng>> routePendingPreviews(const QList<RouteLegOptions>& legs);

// A shaping point drawn on the map (one without a section id): where the selected route passes it
// when the leg is complete and not busy, else where it was asked for.
struct RouteShapePointMarker {
    int legIndex = 0;
    // Its place among all the leg's shaping points, also those not drawn.
    int pointIndex = 0;
    LatLng position;
    LatLng requested;
    qint64 radiusMeters = 0;
    bool matched = false;
    friend bool operator==(const RouteShapePointMarker&, const RouteShapePointMarker&) = default;
};
QList<RouteShapePointMarker> routeShapePointMarkers(const QList<RouteLegOptions>& legs);

// A selectable line the map draws beside the route.
struct RouteMapLine {
    int legIndex = 0;
    int alternativeIndex = 0;
    QString selectionKey;
    bool selected = false;
    bool hasViolations = false;
    QList<LatLng> points;
    friend bool operator==(const RouteMapLine&, const RouteMapLine&) = default;
};
// The options worth drawing: at least two points; with a drawn route (`hasRoute`: planned lines
// or a non-empty GPS track) not the selected alternative of a complete leg; only whole
// alternatives in a leg PTV confirmed; whole alternatives not in a leg whose route is shaped.
QList<RouteMapLine> routeMapAlternativeLines(const RouteEditingState& editing, bool hasRoute);


// A request to route a leg near a point, from a long press or a line drag.
struct RouteShapeRequest {
    int legIndex = 0;
    LatLng position;
    std::optional<double> routeFraction;
    int radiusMeters = 50;
    friend bool operator==(const RouteShapeRequest&, const RouteShapeRequest&) = default;
};

inline constexpr int kMinShapeRadius = 50;
inline constexpr int kMaxShapeRadius = 5000;
// 50..5000, 50 when missing or not a number.
int clampShapeRadius(const QJsonValue& value);

// Map events are outside input: each is read from its JSON object and checked before any
// callback sees it. None: the event is dropped.
struct RouteAlternativeChoice {
    int legIndex = 0;
    int alternativeIndex = 0;
    friend bool operator==(const RouteAlternativeChoice&, const RouteAlternativeChoice&) = default;
};
// {"legIndex", "selectionKey"}: editing enabled and choices not locked, a whole leg index within
// the legs, a non-empty key of an option of that leg with at least two points.
std::optional<RouteAlternativeChoice> acceptAlternativeSelection(const RouteEditingState* editing, const QJsonObject& event);
struct RouteShapeEvent {
    RouteShapeRequest request;
    // "touch": the user confirms first.
    bool needsConfirmation = false;
};
// {"legIndex", "lat", "lng", "routeFraction", "inputMode", "radiusMeters"}.
std::optional<RouteShapeEvent> acceptShapeRequest(const QJsonObject& event);
struct RouteShapePointMove {
    int legIndex = 0;
    int pointIndex = 0;
    LatLng position;
    int radiusMeters = 50;
    friend bool operator==(const RouteShapePointMove&, const RouteShapePointMove&) = default;
};
// {"legIndex", "pointIndex", "lat", "lng", "radiusMeters"}.
std::optional<RouteShapePointMove> acceptShapePointMove(const QJsonObject& event);
// {"legIndex", "pointIndex"}: both numbers (the removal is confirmed by the user afterwards).
std::optional<std::pair<int, int>> acceptShapePointRemoval(const QJsonObject& event);

// The route options panel, derived from the editing state alone.
struct RouteOptionChip {
    int legIndex = 0;
    int alternativeIndex = 0;
    QString label;
    QString tooltip;
    bool selected = false;
    bool enabled = true;
    bool hasViolations = false;
};

struct RouteLegendEntry {
    enum class Kind { selected, alternatives, preview };
    Kind kind = Kind::selected;
    QString label;
    friend bool operator==(const RouteLegendEntry&, const RouteLegendEntry&) = default;
};

struct RouteOptionsPanelModel {
    // Empty when the state has no error code.
    QString errorText;
    // The dialog's content: the sentence of the code, the code itself when unknown.
    QString errorDetail;
    QStringList restrictionLines;
    QStringList missingProviders;
    QString missingProvidersText;
    QList<RouteOptionChip> chips;
    QList<RouteLegendEntry> legend;
    bool pendingSections = false;
    bool showErrorAboveChips = false;
    bool showErrorLine = false;
    bool showSpinner = false;
    QString spinnerText;
    bool showNoAlternatives = false;
    bool showReset = false;
    bool showDiscard = false;
    bool showRetry = false;
    bool actionsEnabled = true;
};

RouteOptionsPanelModel routeOptionsPanelModel(const RouteEditingState& editing, Language language);

QString routeOptionsErrorText(const RouteEditingState& editing, Language language);
QString routeOptionChipLabel(const RouteMapOption& option, Language language);
QList<RouteLegendEntry> routeLegendEntries(const RouteEditingState& editing, Language language);

namespace routeMapTexts {
inline constexpr TextPair restrictions{
    "Selected route has restrictions. Tap to review before driving; this is not clearance to enter restricted roads.",
    "Избраният маршрут има ограничения. Натиснете за преглед преди пътуване; това не е разрешение за навлизане в ограничени пътища."};
inline constexpr TextPair discard{"Discard pending route edits", "Отхвърли чакащите промени"};
inline constexpr TextPair reset{"Reset route shaping", "Нулиране на оформянето на маршрута"};
inline constexpr TextPair noAlternatives{"No alternative routes were returned.", "PTV не върна алтернативни маршрути."};
inline constexpr TextPair loadingMap{"Loading map...", "Зареждане на картата..."};
inline constexpr TextPair satellite{"Satellite View", "Сателитен изглед"};
inline constexpr TextPair streetView{"Open Street View in Google Maps", "Отвори Street View в Google Maps"};
inline constexpr TextPair cancelStreetView{"Cancel Street View", "Затвори Street View"};
inline constexpr TextPair removePointTitle{"Remove route shaping point?", "Премахване на направляващата точка?"};
inline constexpr TextPair removePointText{"The route will be recalculated without this point.", "Маршрутът ще бъде преизчислен без тази точка."};
inline constexpr TextPair viaTitle{"Route via here?", "Маршрут през тази точка?"};
inline constexpr TextPair viaText{
    "PTV will recalculate a valid route that passes near this point. This does not add a work-order stop.",
    "PTV ще изчисли валиден маршрут, който минава близо до тази точка. Това не добавя спирка към поръчката."};
inline constexpr TextPair via{"Route via here", "Маршрут оттук"};
} // namespace routeMapTexts


} // namespace quorvane

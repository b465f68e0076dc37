/*
 * Turns the planner's leg state into what the map and the options panel show, and checks the JSON
 * events that come back from the map. routeEditingStateOf gathers options and previews into one
 * snapshot, which the line, legend, panel and selection functions read. Each drawn alternative
 * carries a selection key, and acceptAlternativeSelection computes the keys again to find the
 * clicked option. The remaining functions decide when the camera refits, by comparing text
 * signatures, and do the geometry for shape points. Nothing is stored between calls except in the
 * RouteMapCamera that the fit decisions update.
 */
#include "routing/planning/RouteMapModel.h"

#include "core/util/GeoMath.h"
#include "routing/planning/RoutingSharedTexts.h"

#include "core/shell/AppStrings.h"
#include "routing/planning/RouteErrorTexts.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace texts {
constexpr TextPair fastest{"Fastest estimate", "Най-бърза прогноза"};
constexpr TextPair traffic{" min traffic", " мин трафик"};
constexpr TextPair incompleteStart{"Comparison incomplete: ", "Непълно сравнение: "};
constexpr TextPair incompleteEnd{" unavailable. Showing verified routes from the other provider.",
    " е недостъпен. Показани са проверени маршрути от другия доставчик."};
constexpr TextPair chipTooltip{
    "This button selects a complete alternative. Click a regional branch on the map to change only that section and preserve other choices.",
    "Този бутон избира цяла алтернатива. Натиснете разклонение на картата, за да промените само този участък и да запазите останалите избори."};
constexpr TextPair pendingSections{
    "Could not confirm all selected sections. The route shown is only a preview. Previous route kept.",
    "Избраните участъци не са потвърдени. Показаният маршрут е само преглед. Предишният маршрут е запазен."};
constexpr TextPair shapingRestrictions{
    "Nearby routes still have restrictions for this truck. Tap for details. Previous route kept.",
    "Маршрутите наблизо все още имат ограничения за този камион. Натиснете за подробности. Предишният маршрут е запазен."};
constexpr TextPair shapingUnconfirmed{
    "No truck route was confirmed nearby. Move the point towards another road, or remove it. Previous route kept.",
    "Не е потвърден маршрут за камиона наблизо. Преместете точката към друг път или я премахнете. Предишният маршрут е запазен."};
constexpr TextPair alternativesTimedOut{
    "Additional routes are taking longer than expected. Your verified route is still available. Retry to look for more alternatives.",
    "Търсенето на допълнителни маршрути отнема повече време. Провереният маршрут остава достъпен. Опитайте отново за още алтернативи."};
constexpr TextPair alternativesFailed{"Route alternatives could not be loaded. Try again.",
    "Алтернативните маршрути не могат да се заредят. Опитайте отново."};
constexpr TextPair calculating{"Calculating route alternatives…", "Изчисляване на алтернативни маршрути…"};
constexpr TextPair checkingSections{"Checking selected sections… Route preview is awaiting validation.",
    "Проверка на избраните участъци… Прегледът на маршрута очаква потвърждение."};
constexpr TextPair legendSelected{"Selected route", "Избран маршрут"};
constexpr TextPair legendAlternatives{"Alternatives · tap to select", "Алтернативи · натиснете за избор"};
constexpr TextPair legendAwaiting{"Preview · awaiting validation", "Преглед · очаква потвърждение"};
constexpr TextPair legendChoose{"Preview · choose a route", "Преглед · изберете маршрут"};
} // namespace texts

// Hashes the coordinates in list order, so the same points in reverse give another digest.
QString pointsDigest(const QList<LatLng>& points)
{
    QJsonArray array;
    for (const LatLng& point : points)
        array.append(QJsonArray{point.latitude, point.longitude});
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
}

// The variant a section currently shows: the stored choice, else the one made of the selected
// alternative, else the base route's own.
int currentSectionVariant(const RouteLegOptions& leg, const RouteSection& section)
{
    const auto stored = leg.sectionChoices.constFind(section.key());
    if (stored != leg.sectionChoices.cend())
        return *stored;
    // The position in variantAlternatives is the variant number: with {0, 2, 3} and selectedIndex
    // 2 the result is 1. An alternative not listed there falls back to variant 0.
    const qsizetype own = section.variantAlternatives.indexOf(leg.selectedIndex);
    return own >= 0 ? int(own) : 0;
}

bool hasVerifiedAlternative(const RouteLegOptions& leg)
{
    return std::any_of(leg.alternatives.cbegin(), leg.alternatives.cend(), [](const RouteResult& r) { return r.verified; });
}

bool hasBusySectionChoices(const QList<RouteLegOptions>& legs)
{
    return std::any_of(legs.cbegin(), legs.cend(), [](const RouteLegOptions& leg) { return leg.busy && !leg.sectionChoices.isEmpty(); });
}

// A JSON number that is a whole number in int range.
std::optional<int> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The 1e9 bound keeps the cast to int defined. 2.0 passes, while 2.5 and 3e9 are refused
    // rather than rounded or cut.
    if (!std::isfinite(number) || std::floor(number) != number || std::abs(number) > 1e9)
        return std::nullopt;
    return int(number);
}

// Both coordinates must be JSON numbers; a number sent as a string is refused, as is a missing
// field.
std::optional<LatLng> positionOf(const QJsonObject& event)
{
    const QJsonValue lat = event.value(u"lat");
    const QJsonValue lng = event.value(u"lng");
    if (!lat.isDouble() || !lng.isDouble())
        return std::nullopt;
    const LatLng position{lat.toDouble(), lng.toDouble()};
    if (!position.isValid())
        return std::nullopt;
    return position;
}

QString joinedProviders(const QStringList& providers, Language language)
{
    return texts::incompleteStart.pick(language) + providers.join(u", ") + texts::incompleteEnd.pick(language);
}

} // namespace

// Builds a compact JSON array such as ["tomtom","route","r7"]. A whole route with an id is known
// by that id, whatever its geometry. Section variants carry the selected alternative's route, so
// they would share one id; the digest of their own points tells them apart. The leg isn't part of
// the key, so a lookup must compare legIndex as well.
QString routeMapOptionSelectionKey(const RouteMapOption& option)
{
    const QString provider = option.route.provider.value_or(QStringLiteral("unknown"));
    QJsonArray key{provider};
    if (!option.isSectionVariant && !option.route.routeId.isEmpty()) {
        key.append(QStringLiteral("route"));
        key.append(option.route.routeId);
    } else {
        key.append(option.isSectionVariant ? QStringLiteral("corridor") : QStringLiteral("geometry"));
        if (option.isSectionVariant)
            key.append(option.route.routeId);
        key.append(pointsDigest(option.points));
    }
    return QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
}

// Lists whole alternatives of all legs first, then the section variants, so panel chips and map
// lines follow that order.
QList<RouteMapOption> routeMapOptions(const RouteLegsState& state)
{
    QList<RouteMapOption> options;
    for (const RouteLegOptions& leg : state.legs) {
        for (qsizetype i = 0; i < leg.alternatives.size(); ++i) {
            const RouteResult& route = leg.alternatives[i];
            if (route.isNoDrivingSection())
                continue;
            // The index is the position in leg.alternatives, not in this list, so it still matches
            // selectedIndex when an earlier entry was skipped.
            options.append({leg.legIndex, int(i), route, routePoints(route), false});
        }
    }
    for (const RouteLegOptions& leg : state.legs) {
        const RouteResult* selected = leg.selectedRoute();
        // Section variants are offered only while the leg has a selected route and none of its
        // alternatives is verified. One verified alternative switches the leg to whole-route
        // choices.
        if (!leg.sections || !selected || hasVerifiedAlternative(leg))
            continue;
        for (qsizetype s = 0; s < leg.sections->sections.size(); ++s) {
            const RouteSection& section = leg.sections->sections[s];
            const int current = currentSectionVariant(leg, section);
            for (qsizetype v = 0; v < section.variants.size(); ++v) {
                if (v == current)
                    continue;
                // The route is the selected alternative, while the points are the variant's own.
                // sectionVariantIndex combines section and variant into the single index that a
                // selection hands back.
                options.append({leg.legIndex, sectionVariantIndex(int(s), int(v)), *selected, section.variants[v], true});
            }
        }
    }
    return options;
}

bool RouteEditingState::hasShapePoints() const
{
    return std::any_of(legs.cbegin(), legs.cend(), [](const RouteLegOptions& leg) { return !leg.shapePoints.isEmpty(); });
}

// Builds a preview line in two cases: a busy leg with section choices gets its base line with the
// chosen variants spliced in, and an idle but incomplete leg gets its selected route. Other legs
// add nothing.
QList<QList<LatLng>> routePendingPreviews(const QList<RouteLegOptions>& legs)
{
    QList<QList<LatLng>> previews;
    for (const RouteLegOptions& leg : legs) {
        if (leg.busy && leg.sections && !leg.sectionChoices.isEmpty()) {
            const QList<LatLng>& base = leg.sections->basePoints;
            // Sorting works on a copy, because the splice needs sections in order of start while
            // the leg's own order must stay as it is.
            QList<RouteSection> sections = leg.sections->sections;
            std::sort(sections.begin(), sections.end(), [](const RouteSection& a, const RouteSection& b) { return a.start < b.start; });
            QList<LatLng> line;
            qsizetype at = 0;
            for (const RouteSection& section : std::as_const(sections)) {
                const int variant = currentSectionVariant(leg, section);
                // A section that overlaps one already spliced, runs past the base line or has no
                // such variant is skipped, and the base points stay in its place.
                if (section.start < at || section.end >= base.size() || variant < 0 || variant >= section.variants.size())
                    continue;
                // With a 10-point base and a section from 3 to 6, this copies points 0 to 2, then
                // the variant follows and copying resumes at 7. Both section ends are inclusive.
                line.append(base.mid(at, section.start - at));
                line.append(section.variants[variant]);
                at = section.end + 1;
            }
            line.append(base.mid(at));
            previews.append(line);
        } else if (!leg.busy && !leg.complete && !leg.alternatives.isEmpty()) {
            if (const RouteResult* selected = leg.selectedRoute())
                previews.append(routePoints(*selected));
        }
    }
    return previews;
}

QList<RouteShapePointMarker> routeShapePointMarkers(const QList<RouteLegOptions>& legs)
{
    QList<RouteShapePointMarker> markers;
    for (const RouteLegOptions& leg : legs) {
        // Markers snap to the route only when the leg is complete and idle. Until then they stand
        // at the requested position, since the selected route may not yet follow the points.
        const RouteResult* selected = leg.complete && !leg.busy ? leg.selectedRoute() : nullptr;
        const QList<QList<LatLng>> lines = selected ? selected->details.segmentPoints() : QList<QList<LatLng>>{};
        for (qsizetype i = 0; i < leg.shapePoints.size(); ++i) {
            const RouteManipulationPoint& point = leg.shapePoints[i];
            // Points tied to a section get no marker. The loop index still counts them, so a
            // marker's pointIndex addresses the right entry in shapePoints for a move or removal.
            if (point.sectionId)
                continue;
            const LatLng requested{point.lat, point.lng};
            const std::optional<LatLng> match = selected ? nearestPointOnPolylines(lines, requested) : std::nullopt;
            markers.append({leg.legIndex, int(i), match.value_or(requested), requested, point.radiusMeters, match.has_value()});
        }
    }
    return markers;
}

// Chooses which options are drawn as alternative lines. When hasRoute is set, the selected route
// of a complete leg is left out.
QList<RouteMapLine> routeMapAlternativeLines(const RouteEditingState& editing, bool hasRoute)
{
    QList<RouteMapLine> lines;
    for (const RouteMapOption& option : editing.options) {
        if (option.points.size() < 2)
            continue;
        // Legs are matched by their legIndex, not by list position. An option whose leg isn't
        // found counts as not selected and is still drawn.
        const auto leg = std::find_if(editing.legs.cbegin(), editing.legs.cend(), [&](const RouteLegOptions& l) { return l.legIndex == option.legIndex; });
        const bool complete = leg != editing.legs.cend() && leg->complete;
        const bool isSelected = !option.isSectionVariant && complete && leg->selectedIndex == option.alternativeIndex;
        if (hasRoute && !option.isSectionVariant && isSelected)
            continue;
        // A leg shows one kind of line at a time: whole routes if an alternative is verified,
        // otherwise just section variants where sections exist. Without sections, whole routes are
        // drawn even when unverified.
        if (leg != editing.legs.cend() && hasVerifiedAlternative(*leg)) {
            if (option.isSectionVariant)
                continue;
        } else if (!option.isSectionVariant && leg != editing.legs.cend() && leg->sections && !leg->sections->sections.isEmpty()) {
            continue;
        }
        lines.append({option.legIndex, option.alternativeIndex, routeMapOptionSelectionKey(option), isSelected,
            !option.route.details.violations.isEmpty(), option.points});
    }
    return lines;
}

RouteEditingState routeEditingStateOf(const RouteLegsState& legs, const std::optional<QString>& draftFailure)
{
    RouteEditingState editing;
    editing.enabled = legs.enabled;
    editing.busy = legs.loading;
    editing.canSelectWhileBusy = legs.allLegsResolved();
    // A draft failure hides the legs' own error code for as long as it is set.
    editing.errorCode = draftFailure ? draftFailure : legs.errorCode;
    editing.options = routeMapOptions(legs);
    editing.legs = legs.legs;
    editing.pendingRoutes = routePendingPreviews(legs.legs);
    return editing;
}

// A missing or non-numeric radius becomes the minimum instead of failing the event. Clamping
// before rounding keeps the result in int range.
int clampShapeRadius(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return kMinShapeRadius;
    return int(std::lround(std::clamp(value.toDouble(), double(kMinShapeRadius), double(kMaxShapeRadius))));
}

// Turns a click into a choice, or into nullopt when editing is off, choices are locked or the
// event doesn't match a current option.
std::optional<RouteAlternativeChoice> acceptAlternativeSelection(const RouteEditingState* editing, const QJsonObject& event)
{
    if (!editing || !editing->enabled || editing->choicesLocked())
        return std::nullopt;
    const std::optional<int> leg = wholeNumber(event.value(u"legIndex"));
    if (!leg || *leg < 0 || *leg >= editing->legs.size())
        return std::nullopt;
    const QJsonValue key = event.value(u"selectionKey");
    if (!key.isString() || key.toString().isEmpty())
        return std::nullopt;
    // The key is compared with freshly computed ones, so a click on a route that has since been
    // replaced finds nothing instead of picking whatever now has its index. The two-point minimum
    // matches routeMapAlternativeLines, which doesn't draw shorter lines.
    for (const RouteMapOption& option : editing->options) {
        if (option.legIndex == *leg && option.points.size() >= 2 && routeMapOptionSelectionKey(option) == key.toString())
            return RouteAlternativeChoice{*leg, option.alternativeIndex};
    }
    return std::nullopt;
}

// Leg and position are required; the other fields are optional. Only a negative leg index is
// refused here, because the number of legs isn't known; addShapePoint tests the upper bound.
std::optional<RouteShapeEvent> acceptShapeRequest(const QJsonObject& event)
{
    const std::optional<int> leg = wholeNumber(event.value(u"legIndex"));
    const std::optional<LatLng> position = positionOf(event);
    if (!leg || *leg < 0 || !position)
        return std::nullopt;
    RouteShapeEvent shape;
    shape.request.legIndex = *leg;
    shape.request.position = *position;
    const QJsonValue fraction = event.value(u"routeFraction");
    // Without a finite number the fraction isn't assigned. Values outside 0 to 1 are clamped, so
    // 1.2 becomes 1.
    if (fraction.isDouble() && std::isfinite(fraction.toDouble()))
        shape.request.routeFraction = std::clamp(fraction.toDouble(), 0.0, 1.0);
    shape.request.radiusMeters = clampShapeRadius(event.value(u"radiusMeters"));
    shape.needsConfirmation = event.value(u"inputMode").toString() == u"touch";
    return shape;
}

// Checks the event's form only. Whether leg and point exist is tested by moveShapePoint against
// the current state.
std::optional<RouteShapePointMove> acceptShapePointMove(const QJsonObject& event)
{
    const std::optional<int> leg = wholeNumber(event.value(u"legIndex"));
    const std::optional<int> point = wholeNumber(event.value(u"pointIndex"));
    const std::optional<LatLng> position = positionOf(event);
    if (!leg || !point || *leg < 0 || *point < 0 || !position)
        return std::nullopt;
    return RouteShapePointMove{*leg, *point, *position, clampShapeRadius(event.value(u"radiusMeters"))};
}

std::optional<std::pair<int, int>> acceptShapePointRemoval(const QJsonObject& event)
{
    const std::optional<int> leg = wholeNumber(event.value(u"legIndex"));
    const std::optional<int> point = wholeNumber(event.value(u"pointIndex"));
    if (!leg || !point || *leg < 0 || *point < 0)
        return std::nullopt;
    return std::pair{*leg, *point};
}

// The order sets the priority: section choices still being checked win over any error code, then
// come the specific codes, then the general lookup.
QString routeOptionsErrorText(const RouteEditingState& editing, Language language)
{
    if (hasBusySectionChoices(editing.legs))
        return texts::pendingSections.pick(language);
    const QString code = editing.errorCode.value_or(QString());
    // The two shaping codes are searched for inside the text, so they match even with other text
    // around them; the timeout code must match exactly.
    if (code.contains(u"ROUTE_SHAPING_RESTRICTIONS"))
        return texts::shapingRestrictions.pick(language);
    if (code.contains(u"ROUTE_SHAPING_UNCONFIRMED"))
        return texts::shapingUnconfirmed.pick(language);
    if (code == u"route_alternatives_timed_out")
        return texts::alternativesTimedOut.pick(language);
    const QString sentence = routeErrorMessage(AppStrings::forLanguage(language), code);
    // Getting the code back unchanged means no sentence was found for it, so the general text is
    // shown instead of a raw code.
    return sentence == code ? texts::alternativesFailed.pick(language) : sentence;
}

QString routeOptionChipLabel(const RouteMapOption& option, Language language)
{
    const RouteResult& route = option.route;
    const RouteDetails& details = route.details;
    // Leg numbers count from one and alternatives are lettered, so legIndex 0 with
    // alternativeIndex 2 starts with the leg word, then 1 and C. That works for whole
    // alternatives, not for the combined index of a section variant.
    QString label = routingSharedTexts::leg.pick(language) + QString::number(option.legIndex + 1) + u" · "_s
        + QChar(char16_t(65 + option.alternativeIndex)) + u" · "_s;
    if (route.verified) {
        label += route.provider == u"tomtom" ? QStringLiteral("TomTom") : QStringLiteral("PTV");
        label += u" · "_s;
        if (option.alternativeIndex == 0)
            label += texts::fastest.pick(language) + u" · "_s;
    }
    label += QString::number(std::llround(double(details.distance) / 1000.0)) + u" km · "_s;
    // Hours and minutes are cut, not rounded: 5430 seconds read as 1h 30m. A negative time counts
    // as zero.
    const qint64 seconds = std::max<qint64>(0, details.travelTime);
    label += language == Language::english
        ? QString::number(seconds / 3600) + u"h "_s + QString::number(seconds % 3600 / 60) + u'm'
        : QString::number(seconds / 3600) + u" ч "_s + QString::number(seconds % 3600 / 60) + u" мин"_s;
    // Delay is rounded up to full minutes, so 60 seconds give 1 and 61 give 2. A missing, zero or
    // negative delay gives 0 and adds no text.
    const qint64 delayMinutes = (std::max<qint64>(0, details.trafficDelay.value_or(0)) + 59) / 60;
    if (delayMinutes != 0)
        label += u" · +"_s + QString::number(delayMinutes) + texts::traffic.pick(language);
    // The toll is shown whenever a total is set, including a total of zero.
    if (route.tollTotal)
        label += u" · €"_s + QString::number(*route.tollTotal, 'f', 2);
    return label;
}

QList<RouteLegendEntry> routeLegendEntries(const RouteEditingState& editing, Language language)
{
    using Kind = RouteLegendEntry::Kind;
    QList<RouteLegendEntry> entries;
    const auto& legs = editing.legs;
    // This is also true for an empty list of legs; routeOptionsPanelModel asks for a legend only
    // when there are legs.
    const bool allDone = std::all_of(legs.cbegin(), legs.cend(), [](const RouteLegOptions& leg) { return leg.complete && !leg.busy; });
    if (allDone)
        entries.append({Kind::selected, texts::legendSelected.pick(language)});
    // Any section variant counts as selectable. A whole route does unless it is the selected one
    // of a complete leg, so a single, already chosen alternative adds no entry.
    const bool selectable = std::any_of(editing.options.cbegin(), editing.options.cend(), [&](const RouteMapOption& option) {
        if (option.isSectionVariant)
            return true;
        const auto leg = std::find_if(legs.cbegin(), legs.cend(), [&](const RouteLegOptions& l) { return l.legIndex == option.legIndex; });
        return leg == legs.cend() || !leg->complete || leg->selectedIndex != option.alternativeIndex;
    });
    if (selectable)
        entries.append({Kind::alternatives, texts::legendAlternatives.pick(language)});
    if (!editing.pendingRoutes.isEmpty()) {
        // One entry covers all previews. If some leg is busy, the awaiting text wins over the
        // invitation to choose.
        const bool busyLeg = std::any_of(legs.cbegin(), legs.cend(), [](const RouteLegOptions& leg) { return leg.busy; });
        entries.append({Kind::preview, (busyLeg ? texts::legendAwaiting : texts::legendChoose).pick(language)});
    }
    return entries;
}

// Fills the panel from one snapshot. With editing disabled, the model keeps its defaults and
// nothing else is computed.
RouteOptionsPanelModel routeOptionsPanelModel(const RouteEditingState& editing, Language language)
{
    RouteOptionsPanelModel model;
    if (!editing.enabled)
        return model;
    const bool hasError = editing.errorCode.has_value();
    const bool hasOptions = !editing.options.isEmpty();
    model.pendingSections = hasBusySectionChoices(editing.legs);
    if (hasError) {
        model.errorText = routeOptionsErrorText(editing, language);
        model.errorDetail = routeErrorMessage(AppStrings::forLanguage(language), *editing.errorCode);
    }
    for (const RouteLegOptions& leg : editing.legs) {
        // Restrictions are listed only for settled legs, because the selected route of a busy or
        // incomplete leg may still change.
        if (!leg.complete || leg.busy)
            continue;
        if (const RouteResult* selected = leg.selectedRoute()) {
            for (const RouteViolation& violation : selected->details.violations)
                model.restrictionLines.append(violation.type + u": "_s + violation.message);
        }
    }
    for (const RouteMapOption& option : editing.options) {
        for (const QString& provider : option.route.unavailableProviders) {
            // Several options can name the same provider; each is kept once, in order of first
            // appearance.
            if (!model.missingProviders.contains(provider))
                model.missingProviders.append(provider);
        }
    }
    if (!model.missingProviders.isEmpty())
        model.missingProvidersText = joinedProviders(model.missingProviders, language);

    // The branches below show one main view: error line, spinner, chips or the no-alternatives
    // note. Options win over the other three, so an error then moves above the chips, and a load
    // in progress doesn't hide them behind the spinner.
    model.showErrorAboveChips = hasError && hasOptions;
    if (hasError && !hasOptions) {
        model.showErrorLine = true;
    } else if (!hasError && editing.busy && !hasOptions) {
        model.showSpinner = true;
        model.spinnerText = (model.pendingSections ? texts::checkingSections : texts::calculating).pick(language);
    } else if (hasOptions) {
        for (const RouteMapOption& option : editing.options) {
            if (option.isSectionVariant)
                continue;
            RouteOptionChip chip;
            chip.legIndex = option.legIndex;
            chip.alternativeIndex = option.alternativeIndex;
            chip.label = routeOptionChipLabel(option, language);
            chip.hasViolations = !option.route.details.violations.isEmpty();
            const auto leg = std::find_if(editing.legs.cbegin(), editing.legs.cend(),
                [&](const RouteLegOptions& l) { return l.legIndex == option.legIndex; });
            chip.selected = leg != editing.legs.cend() && leg->complete && leg->selectedIndex == option.alternativeIndex;
            chip.tooltip = option.route.unavailableProviders.isEmpty()
                ? texts::chipTooltip.pick(language)
                : joinedProviders(option.route.unavailableProviders, language);
            // Chips follow the same lock as acceptAlternativeSelection, so a disabled chip and a
            // refused map click agree.
            chip.enabled = !editing.choicesLocked();
            model.chips.append(chip);
        }
    } else {
        model.showNoAlternatives = true;
    }
    model.showReset = editing.hasShapePoints();
    model.showDiscard = hasError;
    // Retry is offered without an error too, when a provider was unavailable and the comparison is
    // incomplete.
    model.showRetry = hasError || !model.missingProviders.isEmpty();
    model.actionsEnabled = !editing.busy;
    if (!editing.legs.isEmpty())
        model.legend = routeLegendEntries(editing, language);
    return model;
}


namespace {

// Six fixed decimals give equal text for positions that differ by less than about a decimetre's
// rounding, so tiny numeric noise rarely changes a signature.
QString pointText(double lat, double lng)
{
    return QString::number(lat, 'f', 6) + u',' + QString::number(lng, 'f', 6);
}

// Describes a list by its size and end points only, which keeps the signature short however long
// the line is.
QString pointListSignature(const char* name, const QList<LatLng>& points)
{
    const QString first = points.isEmpty() ? u"none"_s : pointText(points.front().latitude, points.front().longitude);
    const QString last = points.isEmpty() ? u"none"_s : pointText(points.back().latitude, points.back().longitude);
    return QString::fromLatin1(name) + u'=' + QString::number(points.size()) + u"|first="_s + first + u"|last="_s + last;
}

} // namespace

// Joins the stops, then segment and point counts, then the outer end points. The stops must stay
// in front of "|segments=", because decideRouteFit cuts there to compare stops alone.
QString routeFitSignature(const QList<RouteMapMarker>& stops, const QList<QList<LatLng>>& segments)
{
    QStringList stopTexts;
    stopTexts.reserve(stops.size());
    for (const RouteMapMarker& stop : stops)
        stopTexts.append(pointText(stop.position.latitude, stop.position.longitude));
    qsizetype points = 0;
    std::optional<LatLng> first;
    std::optional<LatLng> last;
    for (const QList<LatLng>& segment : segments) {
        points += segment.size();
        // Empty segments count towards the segment total but can't supply the first or last point.
        if (segment.isEmpty())
            continue;
        if (!first)
            first = segment.front();
        last = segment.back();
    }
    const auto text = [](const std::optional<LatLng>& p) { return p ? pointText(p->latitude, p->longitude) : u"none"_s; };
    return QStringList{u"waypoints="_s + QString::number(stops.size()), stopTexts.join(u';'),
        u"segments="_s + QString::number(segments.size()), u"points="_s + QString::number(points), u"first="_s + text(first),
        u"last="_s + text(last)}
        .join(u'|');
}

QString comparisonFitSignature(const QList<LatLng>& planned, const QList<LatLng>& actual, const QList<LatLng>& deviations)
{
    return pointListSignature("planned", planned) + u"||"_s + pointListSignature("actual", actual) + u"||"_s
        + pointListSignature("deviations", deviations);
}

// Decides whether the camera moves to the route, gives the reason as text and records the
// signature it decided on.
RouteFitDecision decideRouteFit(RouteMapCamera& camera, const QString& signature, bool editingWasOn)
{
    const auto stopsOf = [](const QString& s) { return s.left(s.indexOf(u"|segments="_s)); };
    // While editing, a changed line between unchanged stops must not move the view. The new
    // signature is still stored; otherwise the next call without editing would take the same route
    // for a new one and refit.
    if (editingWasOn && camera.fittedRoute && stopsOf(*camera.fittedRoute) == stopsOf(signature)) {
        camera.fittedRoute = signature;
        return {false, u"route_edit_in_place"_s};
    }
    if (camera.fittedRoute != signature) {
        camera.fittedRoute = signature;
        // A new route starts afresh, so earlier panning no longer counts as a reason against
        // fitting.
        camera.userInteracted = false;
        return {true, u"new_route_dataset"_s};
    }
    return {false, camera.userInteracted ? u"skipped_user_interaction"_s : u"already_fitted"_s};
}

bool decideComparisonFit(RouteMapCamera& camera, const QString& signature)
{
    // Once a comparison has been fitted and the user has moved the map, later ones are recorded
    // without a fit. The very first fit happens even after user interaction.
    if (camera.userInteracted && camera.fittedComparison) {
        camera.fittedComparison = signature;
        return false;
    }
    if (camera.fittedComparison == signature)
        return false;
    camera.fittedComparison = signature;
    return true;
}

int routeStopNumber(const RouteMapMarker& stop, qsizetype index)
{
    return stop.stopNumber.value_or(int(index) + 1);
}

RouteStopRole routeStopRole(const RouteMapMarker& stop, qsizetype index, qsizetype count)
{
    const int number = routeStopNumber(stop, index);
    // Number 1 is tested first, so a lone stop is a start and not an end. With a stop count of 5,
    // number 3 is a stop and 5 is the end.
    if (number == 1)
        return RouteStopRole::start;
    return number == stop.stopCount.value_or(int(count)) ? RouteStopRole::end : RouteStopRole::stop;
}

QString offRoutePinLabel(int number, double distanceKm, Language language)
{
    QString label = routeMapPinTexts::offRouteSection.pick(language) + u' ' + QString::number(number);
    if (std::isfinite(distanceKm))
        label += u" · "_s + QString::number(distanceKm, 'f', 1) + u" km"_s;
    return label;
}

// Converts 12 screen pixels at this latitude and zoom to metres, limited to 50 to 5000. At the
// equator, zoom 10 gives about 76.4 metres per pixel and a radius of 917; zoom 16 gives 14, raised
// to 50, and zoom 5 is cut to 5000.
qint64 routeDropRadiusMeters(LatLng point, double zoom)
{
    if (!std::isfinite(point.latitude) || !std::isfinite(zoom))
        return 50;
    const double metresPerPixel = 40075016.686 * std::cos(point.latitude * M_PI / 180.0) / (512.0 * std::exp2(zoom));
    const double radius = std::round(12 * metresPerPixel);
    return std::isfinite(radius) ? std::clamp<qint64>(qint64(radius), 50, 5000) : 50;
}

// Computes a circle on a sphere as 64 points, one every 5.625 degrees of bearing starting at
// north. Longitudes aren't wrapped, so a circle across 180 degrees stays one continuous outline
// with values beyond 180.
QList<LatLng> routeShapingArea(LatLng center, double radiusMeters)
{
    constexpr int kVertices = 64;
    constexpr double kEarthRadius = 6371000;
    const double angular = (std::isfinite(radiusMeters) ? radiusMeters : 50) / kEarthRadius;
    const double lat1 = center.latitude * M_PI / 180;
    const double lng1 = center.longitude * M_PI / 180;
    QList<LatLng> outline;
    outline.reserve(kVertices + 1);
    for (int i = 0; i < kVertices; ++i) {
        const double bearing = i * 2 * M_PI / kVertices;
        const double lat2 = std::asin(std::sin(lat1) * std::cos(angular) + std::cos(lat1) * std::sin(angular) * std::cos(bearing));
        const double lng2 = lng1
            + std::atan2(std::sin(bearing) * std::sin(angular) * std::cos(lat1), std::cos(angular) - std::sin(lat1) * std::sin(lat2));
        outline.append(LatLng{lat2 * 180 / M_PI, lng2 * 180 / M_PI});
    }
    // Repeating the first point closes the ring, which makes 65 points and explains the reserved
    // size.
    outline.append(outline.front());
    return outline;
}

// Moves a dropped point onto the nearest suggested line if that is close both on screen and on the
// ground; otherwise the drop comes back unchanged. It also does so when there is no projection or
// the drop can't be projected.
LatLng snapRouteDropToSuggestion(LatLng drop, const QList<QList<LatLng>>& corridors,
    const std::function<std::optional<QPointF>(LatLng)>& toScreen)
{
    const std::optional<QPointF> at = toScreen ? toScreen(drop) : std::nullopt;
    if (!at || !std::isfinite(at->x()) || !std::isfinite(at->y()))
        return drop;
    // Snapping needs a gap under 18 pixels. The value shrinks with each accepted segment, so the
    // closest one wins and the earlier one wins a tie.
    double best = 18;
    std::optional<LatLng> snapped;
    for (const QList<LatLng>& corridor : corridors) {
        for (qsizetype i = 1; i < corridor.size(); ++i) {
            const std::optional<QPointF> a = toScreen(corridor[i - 1]);
            const std::optional<QPointF> b = toScreen(corridor[i]);
            if (!a || !b)
                continue;
            const QPointF ab = *b - *a;
            const double length = QPointF::dotProduct(ab, ab);
            // t is the place on the segment nearest to the drop. For a segment from (0,0) to
            // (100,0) and a drop at (30,10), t is 3000 / 10000 = 0.3 and the gap is 10 pixels. A
            // zero-length segment uses its first end, avoiding a division by zero.
            const double t = length > 0 ? std::clamp(QPointF::dotProduct(*at - *a, ab) / length, 0.0, 1.0) : 0.0;
            const QPointF gap = *at - (*a + t * ab);
            const double pixels = std::hypot(gap.x(), gap.y());
            // Written as a negated comparison so that a NaN distance is skipped as well.
            if (!(pixels < best))
                continue;
            const LatLng candidate{corridor[i - 1].latitude + t * (corridor[i].latitude - corridor[i - 1].latitude),
                corridor[i - 1].longitude + t * (corridor[i].longitude - corridor[i - 1].longitude)};
            const double meanLatitude = (candidate.latitude + drop.latitude) / 2 * M_PI / 180.0;
            // A degree of longitude shrinks with latitude, hence the cosine: half a degree is
            // about 27.8 km at latitude 60 but 55.7 km at the equator.
            const double east = (candidate.longitude - drop.longitude) * 111320 * std::cos(meanLatitude);
            const double north = (candidate.latitude - drop.latitude) * 111320;
            // On a zoomed-out map a few pixels can span many kilometres, so matches over 30 km
            // away are refused. This runs before best is updated, so a refused segment doesn't
            // block a later valid one.
            if (std::hypot(east, north) > 30000)
                continue;
            best = pixels;
            snapped = candidate;
        }
    }
    return snapped.value_or(drop);
}

} // namespace quorvane

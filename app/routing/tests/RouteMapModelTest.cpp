/*
 * Checks the rules that turn a route editing state into what the map and the options panel show,
 * and those that let events from the map change it. Small builders make the legs, and editingOf
 * derives the options from them. Lines leave with a selection key and an event comes back with
 * one, which is why the keys are tested both as text and as a way back to an alternative. The last
 * tests cover the overlay switches: their JSON form, and a notifier that loads and stores them in
 * coroutines against a store in memory.
 */
#include "core/shell/AppStrings.h"
#include "core/ui/MapOverlays.h"
#include "routing/planning/RouteErrorTexts.h"
#include "routing/planning/RouteMapModel.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Distance in metres, times in seconds. Provider and route id are not set, and an absent delay or
// toll must leave its part out of the chip label.
RouteResult route(qint64 metres, qint64 seconds, std::optional<qint64> delay = std::nullopt, std::optional<double> toll = std::nullopt)
{
    RouteResult r;
    r.details.distance = metres;
    r.details.travelTime = seconds;
    r.details.trafficDelay = delay;
    r.tollTotal = toll;
    return r;
}

// The default line has two points because a line of one point is neither drawn nor selectable. The
// route is taken by value, so the option keeps a copy of its own.
RouteMapOption option(int leg, int alternative, RouteResult r, QList<LatLng> points = {{42.0, 23.0}, {42.1, 23.1}})
{
    return {leg, alternative, std::move(r), std::move(points), false};
}

TEST(RouteMapModel, ChipLabels)
{
    RouteResult verifiedTomTom = route(98'600, 3600);
    verifiedTomTom.verified = true;
    verifiedTomTom.provider = u"tomtom"_s;
    RouteResult verifiedPtv = verifiedTomTom;
    verifiedPtv.provider = u"ptv"_s;
    struct Case {
        const char* name;
        RouteMapOption option;
        Language language;
        QString label;
    };
    // Kilometres are rounded to the nearest: 98,600 m gives 99 km and 400 m gives 0 km. Travel
    // time is cut down to whole minutes, so 59 s reads 0h 0m, but a delay is rounded up: 30 s
    // gives +1 min and 61 s gives +2 min. A delay of 0 adds nothing. Legs count from 1 and
    // alternatives from A, where the indexes start at 0.
    const Case cases[] = {
        {"the example", option(0, 0, route(412'000, 5 * 3600 + 7 * 60, 12 * 60, 38.4)), Language::english,
            u"Leg 1 · A · 412 km · 5h 7m · +12 min traffic · €38.40"_s},
        {"verified TomTom fastest", option(1, 0, verifiedTomTom), Language::english,
            u"Leg 2 · A · TomTom · Fastest estimate · 99 km · 1h 0m"_s},
        {"verified PTV second", option(0, 1, verifiedPtv), Language::english, u"Leg 1 · B · PTV · 99 km · 1h 0m"_s},
        {"30 s of delay is one minute", option(0, 2, route(1000, 3660, 30)), Language::english,
            u"Leg 1 · C · 1 km · 1h 1m · +1 min traffic"_s},
        {"no delay, 59 s", option(0, 0, route(400, 59, 0)), Language::english, u"Leg 1 · A · 0 km · 0h 0m"_s},
        {"Bulgarian", option(2, 1, route(412'000, 3600, 61, 5)), Language::bulgarian,
            u"Участък 3 · B · 412 km · 1 ч 0 мин · +2 мин трафик · €5.00"_s},
        {"Bulgarian fastest", option(0, 0, verifiedTomTom), Language::bulgarian,
            u"Участък 1 · A · TomTom · Най-бърза прогноза · 99 km · 1 ч 0 мин"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(routeOptionChipLabel(c.option, c.language), c.label) << c.name;
}

// Ids read r0-0, r0-1 and so on, and distances grow by 10 km per alternative. selectedIndex keeps
// its default, which the panel test shows to be the first alternative. With no alternatives the
// leg stands for one that failed or is still loading.
RouteLegOptions leg(int index, int alternatives, bool complete = true, bool busy = false)
{
    RouteLegOptions l;
    l.legIndex = index;
    for (int i = 0; i < alternatives; ++i) {
        RouteResult r = route(10'000 * (i + 1), 600);
        r.routeId = u"r%1-%2"_s.arg(index).arg(i);
        l.alternatives.append(r);
    }
    l.complete = complete;
    l.busy = busy;
    return l;
}

// Options follow the legs in order: after a leg with two alternatives, options[2] is the next
// leg's first. Each option holds its own copy of the route, so a route changed in legs after this
// call does not change in options, nor the other way round.
RouteEditingState editingOf(QList<RouteLegOptions> legs, std::optional<QString> error = std::nullopt)
{
    RouteEditingState e;
    e.enabled = true;
    e.legs = std::move(legs);
    e.errorCode = std::move(error);
    // Reads e.legs, since the legs parameter has been moved from.
    for (const RouteLegOptions& l : e.legs)
        for (int i = 0; i < l.alternatives.size(); ++i)
            e.options.append(option(l.legIndex, i, l.alternatives[i]));
    return e;
}

TEST(RouteMapModel, ErrorTextChoice)
{
    // Busy, incomplete and with a stored section choice: the state that must win over the error
    // code in the last case. The choice's key is the section's start and end joined by a colon.
    RouteLegOptions sectioned = leg(0, 2, false, true);
    sectioned.sectionChoices.insert(u"3:9"_s, 1);
    struct Case {
        const char* name;
        QList<RouteLegOptions> legs;
        QString code;
        QString text;
    };
    // In every case but the last the leg is plain and settled, so the code alone decides the text.
    // Detail after a colon does not stop a code from being recognised, and an unknown code falls
    // back to a general sentence.
    const Case cases[] = {
        {"shaping restrictions", {leg(0, 2)}, u"ROUTE_SHAPING_RESTRICTIONS"_s,
            u"Nearby routes still have restrictions for this truck. Tap for details. Previous route kept."_s},
        {"unconfirmed with detail", {leg(0, 2)}, u"ROUTE_SHAPING_UNCONFIRMED: no road within 500 m"_s,
            u"No truck route was confirmed nearby. Move the point towards another road, or remove it. Previous route kept."_s},
        {"alternatives timed out", {leg(0, 2)}, u"route_alternatives_timed_out"_s,
            u"Additional routes are taking longer than expected. Your verified route is still available. Retry to look for more alternatives."_s},
        {"unknown code", {leg(0, 2)}, u"something_new"_s, u"Route alternatives could not be loaded. Try again."_s},
        {"a known key keeps its sentence", {leg(0, 2)}, u"route_calculation_timed_out"_s,
            routeErrorMessage(AppStrings::forLanguage(Language::english), u"route_calculation_timed_out"_s)},
        {"busy sections win over every code", {sectioned}, u"ROUTE_SHAPING_RESTRICTIONS"_s,
            u"Could not confirm all selected sections. The route shown is only a preview. Previous route kept."_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(routeOptionsErrorText(editingOf(c.legs, c.code), Language::english), c.text) << c.name;
    }
    // The fifth case takes its expected text from routeErrorMessage itself and would also pass if
    // that returned the bare key; this rules it out. The index 4 depends on the order of the
    // table.
    EXPECT_NE(cases[4].text, u"route_calculation_timed_out"_s) << "the key is one routeErrorMessage knows";
    EXPECT_EQ(routeOptionsErrorText(editingOf({leg(0, 1)}, u"x"_s), Language::bulgarian),
        u"Алтернативните маршрути не могат да се заредят. Опитайте отново."_s);
}

TEST(RouteMapModel, PanelStates)
{
    // An error without options: the error line, Discard and Retry; with options: the text above the chips.
    RouteEditingState failed = editingOf({leg(0, 0, false)}, u"something_new"_s);
    RouteOptionsPanelModel model = routeOptionsPanelModel(failed, Language::english);
    EXPECT_TRUE(model.showErrorLine);
    EXPECT_FALSE(model.showErrorAboveChips);
    EXPECT_TRUE(model.showDiscard && model.showRetry);
    EXPECT_EQ(model.errorDetail, u"something_new"_s) << "the dialog shows an unknown code itself";

    RouteEditingState withOptions = editingOf({leg(0, 2)}, u"something_new"_s);
    model = routeOptionsPanelModel(withOptions, Language::english);
    EXPECT_FALSE(model.showErrorLine);
    EXPECT_TRUE(model.showErrorAboveChips);
    // Stops the test if the count is wrong, before the chips are indexed.
    ASSERT_EQ(model.chips.size(), 2);
    EXPECT_TRUE(model.chips[0].selected);
    EXPECT_FALSE(model.chips[1].selected);

    // Busy but allowed to choose: chips stay enabled, the actions do not.
    withOptions.busy = true;
    withOptions.canSelectWhileBusy = true;
    withOptions.legs[0].shapePoints.append(RouteManipulationPoint{.lat = 42, .lng = 23, .radiusMeters = 300});
    model = routeOptionsPanelModel(withOptions, Language::english);
    EXPECT_TRUE(model.chips[0].enabled);
    EXPECT_TRUE(model.showReset);
    EXPECT_FALSE(model.actionsEnabled);
    withOptions.canSelectWhileBusy = false;
    EXPECT_FALSE(routeOptionsPanelModel(withOptions, Language::english).chips[0].enabled);

    // Loading without options: the spinner; nothing at all: the empty text.
    RouteEditingState loading = editingOf({leg(0, 0, false)});
    // The state itself is busy here, not the leg. Clearing this one flag turns the spinner into
    // the empty text.
    loading.busy = true;
    model = routeOptionsPanelModel(loading, Language::english);
    EXPECT_TRUE(model.showSpinner);
    EXPECT_EQ(model.spinnerText, u"Calculating route alternatives…"_s);
    loading.busy = false;
    EXPECT_TRUE(routeOptionsPanelModel(loading, Language::english).showNoAlternatives);

    // Switched off: an empty card.
    RouteEditingState off = editingOf({leg(0, 2)}, u"x"_s);
    // Legs, options and the error code stay in place, so the empty card comes from enabled alone.
    off.enabled = false;
    model = routeOptionsPanelModel(off, Language::english);
    EXPECT_TRUE(model.chips.isEmpty());
    EXPECT_FALSE(model.showErrorLine || model.showRetry || model.showNoAlternatives || model.showSpinner);
    EXPECT_TRUE(model.legend.isEmpty());
}

TEST(RouteMapModel, RestrictionLinesAndMissingProviders)
{
    RouteLegOptions restricted = leg(0, 2);
    // Alternative 0 is the selected one of a settled leg. The violations go in before editingOf
    // copies the routes, so legs and options carry the same ones.
    restricted.alternatives[0].details.violations = {
        RouteViolation{u"HEIGHT"_s, u"Bridge 3.8 m"_s}, RouteViolation{u"WEIGHT"_s, u"<b>7.5 t</b>"_s}};
    RouteLegOptions busy = leg(1, 1, true, true);
    // Leg 1 is busy, so its violation must be missing from the lines expected below.
    busy.alternatives[0].details.violations = {RouteViolation{u"WIDTH"_s, u"hidden while busy"_s}};
    RouteEditingState editing = editingOf({restricted, busy});
    // Missing providers are set on the options, after the copy, and not on the legs. options[1] is
    // the second alternative of leg 0 and options[2] the only one of leg 1.
    editing.options[1].route.unavailableProviders = {u"tomtom"_s};
    editing.options[2].route.unavailableProviders = {u"tomtom"_s, u"ptv"_s};
    const RouteOptionsPanelModel model = routeOptionsPanelModel(editing, Language::english);
    EXPECT_EQ(model.restrictionLines, (QStringList{u"HEIGHT: Bridge 3.8 m"_s, u"WEIGHT: <b>7.5 t</b>"_s}));
    // Gathered over the options without repeats: the name that two options lack appears once.
    EXPECT_EQ(model.missingProviders, (QStringList{u"tomtom"_s, u"ptv"_s}));
    EXPECT_EQ(model.missingProvidersText,
        u"Comparison incomplete: tomtom, ptv unavailable. Showing verified routes from the other provider."_s);
    EXPECT_TRUE(model.showRetry) << "missing providers offer Retry without an error";
    EXPECT_FALSE(model.showDiscard);
    EXPECT_TRUE(model.chips[0].hasViolations);
    // A chip names only what its own option lacks, here one provider, where the panel text names
    // both. A chip that lacks none gets the general explanation.
    EXPECT_EQ(model.chips[1].tooltip, u"Comparison incomplete: tomtom unavailable. Showing verified routes from the other provider."_s);
    EXPECT_TRUE(model.chips[0].tooltip.startsWith(u"This button selects a complete alternative."_s));
}

TEST(RouteMapModel, LegendRules)
{
    using Kind = RouteLegendEntry::Kind;
    const auto kinds = [](const RouteEditingState& e) {
        QList<Kind> list;
        for (const RouteLegendEntry& entry : routeLegendEntries(e, Language::english))
            list.append(entry.kind);
        return list;
    };
    // Every leg settled and only selected options: the selected entry alone.
    EXPECT_EQ(kinds(editingOf({leg(0, 1)})), (QList<Kind>{Kind::selected}));
    // A second alternative is selectable.
    EXPECT_EQ(kinds(editingOf({leg(0, 2)})), (QList<Kind>{Kind::selected, Kind::alternatives}));
    // A leg not complete: its selected alternative counts as selectable, and "selected" goes.
    EXPECT_EQ(kinds(editingOf({leg(0, 1, false)})), (QList<Kind>{Kind::alternatives}));
    // A preview: awaiting while a leg is busy, else choose.
    RouteEditingState preview = editingOf({leg(0, 1, false)});
    // One preview route of two points. Its legend entry comes last, which is why the checks use
    // last().
    preview.pendingRoutes = {{{42, 23}, {42.1, 23.1}}};
    const QList<RouteLegendEntry> choose = routeLegendEntries(preview, Language::english);
    EXPECT_EQ(choose.last().label, u"Preview · choose a route"_s);
    preview.legs[0].busy = true;
    EXPECT_EQ(routeLegendEntries(preview, Language::bulgarian).last().label, u"Преглед · очаква потвърждение"_s);
}

TEST(RouteMapModel, OptionsAndSelectionKeys)
{
    RouteLegsState state;
    RouteLegOptions l = leg(0, 2);
    l.alternatives[0].details.segments = {};
    RouteSection section;
    section.start = 2;
    section.end = 5;
    section.variants = {{{42, 23}, {42.2, 23.2}}, {{42, 23}, {42.3, 23.1}}, {{42, 23}, {42.1, 23.4}}};
    // Variant n belongs to alternative n. With alternative 1 selected, variant 1 is the stretch
    // already in use and is left out, so 2 alternatives and variants 0 and 2 make 4 options.
    section.variantAlternatives = {0, 1, 2};
    l.sections = RouteSectionAnalysis{{}, {section}};
    l.selectedIndex = 1;
    state.legs = {l};
    const QList<RouteMapOption> options = routeMapOptions(state);
    ASSERT_EQ(options.size(), 4) << "two whole alternatives, two variants other than the selected one's";
    EXPECT_FALSE(options[0].isSectionVariant);
    EXPECT_EQ(options[2].alternativeIndex, sectionVariantIndex(0, 0));
    EXPECT_EQ(options[3].alternativeIndex, sectionVariantIndex(0, 2));
    EXPECT_EQ(options[3].route.routeId, u"r0-1"_s) << "a variant carries the selected alternative";
    // A stored choice replaces the selected alternative's own variant.
    state.legs[0].sectionChoices.insert(u"2:5"_s, 2);
    // With variant 2 chosen for section 2:5, that one is left out instead and variant 1 is offered
    // again.
    const QList<RouteMapOption> chosen = routeMapOptions(state);
    EXPECT_EQ(chosen[2].alternativeIndex, sectionVariantIndex(0, 0));
    EXPECT_EQ(chosen[3].alternativeIndex, sectionVariantIndex(0, 1));
    // A verified alternative offers no sections.
    state.legs[0].alternatives[0].verified = true;
    // The verified alternative is not the selected one, and still both section variants go: one
    // verified alternative is enough for the whole leg.
    EXPECT_EQ(routeMapOptions(state).size(), 2);

    // The key is a JSON array that begins with provider, kind and identity. An empty provider
    // becomes unknown; a route with an id is known by it, one without by its geometry. A section
    // variant has the kind corridor and the selected route's id, so a further part has to set
    // options[2] and options[3] apart.
    EXPECT_EQ(routeMapOptionSelectionKey(options[0]), uR"(["unknown","route","r0-0"])"_s);
    RouteMapOption anonymous = options[0];
    anonymous.route.routeId.clear();
    anonymous.route.provider = u"ptv"_s;
    EXPECT_TRUE(routeMapOptionSelectionKey(anonymous).startsWith(uR"(["ptv","geometry",")"_s));
    EXPECT_TRUE(routeMapOptionSelectionKey(options[2]).startsWith(uR"(["unknown","corridor","r0-1",")"_s));
    EXPECT_NE(routeMapOptionSelectionKey(options[2]), routeMapOptionSelectionKey(options[3]));
}

TEST(RouteMapModel, AlternativeLinesShapePointsAndLineEquality)
{
    // Leg 0 complete with 3 alternatives (1 selected); leg 1 open with 2; leg 2 PTV-confirmed with a
    // section variant; leg 3 shaped with a section variant.
    RouteLegOptions done = leg(0, 3);
    done.selectedIndex = 1;
    done.alternatives[2].details.violations = {RouteViolation{.type = u"PROHIBITED"_s, .message = u"x"_s}};
    RouteLegOptions open = leg(1, 2, false);
    RouteLegOptions confirmed = leg(2, 2);
    confirmed.alternatives[0].verified = true;
    RouteLegOptions shaped = leg(3, 2);
    shaped.sections = RouteSectionAnalysis{{}, {RouteSection{2, 5, {{{42.0, 23.0}, {42.1, 23.1}}}, {0}}}};
    RouteEditingState editing = editingOf({done, open, confirmed, shaped});
    RouteMapOption variant = option(2, sectionVariantIndex(0, 1), confirmed.alternatives[0]);
    variant.isSectionVariant = true;
    RouteMapOption shapedVariant = option(3, sectionVariantIndex(0, 1), shaped.alternatives[0]);
    shapedVariant.isSectionVariant = true;
    // Appended after the nine options editingOf made, so they take places 9 to 11. The last has a
    // single point and must not become a line.
    editing.options.append({variant, shapedVariant, option(1, 5, route(1, 1), {{42.0, 23.0}})});

    const auto keys = [](const QList<RouteMapLine>& lines) {
        QList<std::pair<int, int>> out;
        for (const RouteMapLine& l : lines)
            out.append({l.legIndex, l.alternativeIndex});
        return out;
    };
    // With true the selected route counts as drawn elsewhere, so leg 0 loses alternative 1 and leg
    // 2 alternative 0. Leg 1 is not complete and keeps both of its alternatives, the selected one
    // too.
    const QList<RouteMapLine> withRoute = routeMapAlternativeLines(editing, true);
    EXPECT_EQ(keys(withRoute), (QList<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 0}, {1, 1}, {2, 1}, {3, sectionVariantIndex(0, 1)}}))
        << "the drawn selections, a confirmed leg's variant, a shaped leg's whole alternatives and a one-point line are left out";
    EXPECT_TRUE(withRoute[1].hasViolations);
    EXPECT_FALSE(withRoute[0].selected);
    EXPECT_EQ(withRoute[0].selectionKey, routeMapOptionSelectionKey(editing.options[0]));
    // Without a drawn route the selected alternatives are lines of their own, marked selected.
    const QList<RouteMapLine> bare = routeMapAlternativeLines(editing, false);
    // The two extra lines are the selected alternatives of legs 0 and 2. Leg 1's was there
    // already, and leg 3's whole alternatives stay out in both modes.
    ASSERT_EQ(bare.size(), withRoute.size() + 2);
    EXPECT_TRUE(bare[1].selected);
    EXPECT_EQ(bare[1].alternativeIndex, 1);

    // Shaping points: matched onto the selected route of a complete leg, as asked otherwise; a
    // section's own points are not drawn but keep their place in the numbering.
    RouteLegOptions withPoints = leg(0, 1);
    withPoints.alternatives[0].details.segments = {RouteSegment{u"{\"type\":\"LineString\",\"coordinates\":[[23.0,42.0],[23.0,42.2]]}"_s}};
    // Point 0 belongs to a section and gets no marker, yet the drawn one reports index 1, its
    // place in shapePoints. It was asked at longitude 23.01, some 800 m east of the route, and is
    // matched although its radius is 500 m.
    withPoints.shapePoints = {RouteManipulationPoint{.lat = 42.1, .lng = 23.0, .radiusMeters = 500, .sectionId = u"s"_s},
        RouteManipulationPoint{.lat = 42.1, .lng = 23.01, .radiusMeters = 500}};
    RouteLegOptions busy = withPoints;
    busy.legIndex = 1;
    // The leg is still complete; busy alone leaves its point where it was asked.
    busy.busy = true;
    const QList<RouteShapePointMarker> markers = routeShapePointMarkers({withPoints, busy});
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0].pointIndex, 1);
    EXPECT_TRUE(markers[0].matched);
    EXPECT_NEAR(markers[0].position.longitude, 23.0, 1e-6);
    EXPECT_NEAR(markers[0].position.latitude, 42.1, 1e-3);
    EXPECT_EQ(markers[0].requested, (LatLng{42.1, 23.01}));
    EXPECT_FALSE(markers[1].matched);
    EXPECT_EQ(markers[1].position, (LatLng{42.1, 23.01}));

}

TEST(RouteMapModel, MapEventsAreChecked)
{
    RouteEditingState editing = editingOf({leg(0, 2), leg(1, 1)});
    // A fourth option with a single point: its key exists, but there is no line to pick, so an
    // event that names it must be refused.
    editing.options.append(option(1, 1, route(1, 1), {{42, 23}}));
    const QString key = routeMapOptionSelectionKey(editing.options[1]);
    const QString shortKey = routeMapOptionSelectionKey(editing.options[3]);
    struct Case {
        const char* name;
        QJsonObject event;
        std::optional<RouteAlternativeChoice> choice;
    };
    // The fields are checked, not converted: a leg of 0.5 or the text 0 is refused rather than
    // rounded or parsed. Leg and key have to name the same option, so a good key with another leg
    // fails. The state has legs 0 and 1, which puts 2 out of range.
    const Case cases[] = {
        {"a known key", {{u"legIndex"_s, 0}, {u"selectionKey"_s, key}}, RouteAlternativeChoice{0, 1}},
        {"a key of another leg", {{u"legIndex"_s, 1}, {u"selectionKey"_s, key}}, std::nullopt},
        {"an unknown key", {{u"legIndex"_s, 0}, {u"selectionKey"_s, u"[\"x\"]"_s}}, std::nullopt},
        {"an empty key", {{u"legIndex"_s, 0}, {u"selectionKey"_s, u""_s}}, std::nullopt},
        {"a line of one point", {{u"legIndex"_s, 1}, {u"selectionKey"_s, shortKey}}, std::nullopt},
        {"leg out of range", {{u"legIndex"_s, 2}, {u"selectionKey"_s, key}}, std::nullopt},
        {"negative leg", {{u"legIndex"_s, -1}, {u"selectionKey"_s, key}}, std::nullopt},
        {"fractional leg", {{u"legIndex"_s, 0.5}, {u"selectionKey"_s, key}}, std::nullopt},
        {"leg as text", {{u"legIndex"_s, u"0"_s}, {u"selectionKey"_s, key}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acceptAlternativeSelection(&editing, c.event), c.choice) << c.name;
    const QJsonObject good{{u"legIndex"_s, 0}, {u"selectionKey"_s, key}};
    EXPECT_FALSE(acceptAlternativeSelection(nullptr, good)) << "no editing";
    // From here the flags are switched one after another on the same state and add up. enabled
    // goes last, while canSelectWhileBusy is still set, so being switched off outranks it.
    editing.busy = true;
    EXPECT_FALSE(acceptAlternativeSelection(&editing, good)) << "busy";
    editing.canSelectWhileBusy = true;
    EXPECT_TRUE(acceptAlternativeSelection(&editing, good)) << "busy but resolved";
    editing.enabled = false;
    EXPECT_FALSE(acceptAlternativeSelection(&editing, good)) << "switched off";

    // A case without a radius expects the event to be refused; its fraction and confirm are then
    // not looked at.
    struct ShapeCase {
        const char* name;
        QJsonObject event;
        std::optional<int> radius;
        std::optional<double> fraction;
        bool confirm;
    };
    // A radius is held between 50 and 5000 and a fraction between 0 and 1, so 3 becomes 50, 90000
    // becomes 5000 and a fraction of 7 becomes 1. A missing or non-numeric radius gives 50, and
    // such a fraction gives none. A bad leg or coordinate has no fallback and refuses the event.
    const ShapeCase shapes[] = {
        {"plain", {{u"legIndex"_s, 0}, {u"lat"_s, 42.5}, {u"lng"_s, 23.3}, {u"radiusMeters"_s, 800}, {u"routeFraction"_s, 0.4}}, 800, 0.4, false},
        {"touch", {{u"legIndex"_s, 1}, {u"lat"_s, 42.5}, {u"lng"_s, 23.3}, {u"inputMode"_s, u"touch"_s}}, 50, std::nullopt, true},
        {"radius too small, fraction too big", {{u"legIndex"_s, 0}, {u"lat"_s, 1}, {u"lng"_s, 2}, {u"radiusMeters"_s, 3}, {u"routeFraction"_s, 7}}, 50, 1.0, false},
        {"radius too big, fraction negative", {{u"legIndex"_s, 0}, {u"lat"_s, 1}, {u"lng"_s, 2}, {u"radiusMeters"_s, 90000}, {u"routeFraction"_s, -2}}, 5000, 0.0, false},
        {"radius as text", {{u"legIndex"_s, 0}, {u"lat"_s, 1}, {u"lng"_s, 2}, {u"radiusMeters"_s, u"900"_s}, {u"routeFraction"_s, u"x"_s}}, 50, std::nullopt, false},
        {"no latitude", {{u"legIndex"_s, 0}, {u"lng"_s, 2}}, std::nullopt, std::nullopt, false},
        {"latitude off the earth", {{u"legIndex"_s, 0}, {u"lat"_s, 400}, {u"lng"_s, 2}}, std::nullopt, std::nullopt, false},
        {"leg as text", {{u"legIndex"_s, u"0"_s}, {u"lat"_s, 1}, {u"lng"_s, 2}}, std::nullopt, std::nullopt, false},
    };
    for (const ShapeCase& c : shapes) {
        const std::optional<RouteShapeEvent> shape = acceptShapeRequest(c.event);
        // An ASSERT, because the checks below dereference both shape and c.radius.
        ASSERT_EQ(shape.has_value(), c.radius.has_value()) << c.name;
        if (!shape)
            continue;
        EXPECT_EQ(shape->request.radiusMeters, *c.radius) << c.name;
        EXPECT_EQ(shape->request.routeFraction, c.fraction) << c.name;
        EXPECT_EQ(shape->needsConfirmation, c.confirm) << c.name;
    }
    const auto move = acceptShapePointMove({{u"legIndex"_s, 0}, {u"pointIndex"_s, 2}, {u"lat"_s, 42.0}, {u"lng"_s, 23.0}, {u"radiusMeters"_s, 10000}});
    ASSERT_TRUE(move);
    EXPECT_EQ(move->radiusMeters, 5000);
    EXPECT_FALSE(acceptShapePointMove({{u"legIndex"_s, 0}, {u"lat"_s, 42.0}, {u"lng"_s, 23.0}})) << "no point index";
    // A removal needs only the two indexes and returns them as leg, then point.
    EXPECT_EQ(acceptShapePointRemoval({{u"legIndex"_s, 1}, {u"pointIndex"_s, 0}}), (std::pair{1, 0}));
    EXPECT_FALSE(acceptShapePointRemoval({{u"legIndex"_s, 1}, {u"pointIndex"_s, u"0"_s}}));
}

TEST(RouteMapModel, StreetViewAddressIsHttps)
{
    const QUrl url(streetViewAddress(LatLng{42.697708, 23.321868}));
    EXPECT_EQ(url.scheme(), u"https"_s);
    EXPECT_TRUE(url.query(QUrl::FullyDecoded).contains(u"viewpoint=42.697708,23.321868"_s)) << url.toString().toStdString();
    // Each coordinate in its shortest form that reads back the same, the comma encoded.
    EXPECT_EQ(streetViewAddress(LatLng{42.6977, 23.3219}),
        u"https://www.google.com/maps/@?api=1&map_action=pano&viewpoint=42.6977%2C23.3219"_s);
    // A whole number keeps one decimal: 43 is written 43.0.
    EXPECT_TRUE(streetViewAddress(LatLng{43, 23}).endsWith(u"viewpoint=43.0%2C23.0"_s));
}

TEST(MapOverlayState, JsonRoundTripAndBadValues)
{
    MapOverlayState state;
    state.toll = true;
    state.satelliteView = true;
    EXPECT_EQ(MapOverlayState::fromJson(state.toJson()), state);
    EXPECT_EQ(state.activeLayers(), QStringList{u"toll"_s}) << "satellite is not a layer";
    EXPECT_FALSE(MapOverlayState::fromJson(u"not json"_s));
    EXPECT_FALSE(MapOverlayState::fromJson(u"[true]"_s));
    // Values of the wrong type do not fail the whole read: they count as off, the good field
    // beside them is kept, and absent fields are accepted.
    const std::optional<MapOverlayState> truthy = MapOverlayState::fromJson(uR"({"toll":1,"truckRestrictions":"true","trafficPatterns":true})"_s);
    ASSERT_TRUE(truthy);
    EXPECT_FALSE(truthy->toll) << "only the JSON value true counts";
    EXPECT_FALSE(truthy->truckRestrictions);
    EXPECT_TRUE(truthy->trafficPatterns);
}

// The parameters are copied into the coroutine frame, which a lambda's captures would not be, but
// what they point to has to live until the task ends.
QCoro::Task<void> loadThenMark(MapOverlayNotifier* notifier, bool* loaded)
{
    co_await notifier->load();
    *loaded = true;
}

TEST(MapOverlayNotifier, StoresAndLoadsAndKeepsAChangeMadeDuringTheLoad)
{
    // Declared outside the blocks, because the notifiers that come and go in them share it as the
    // storage that outlasts a restart.
    testing::MemoryPreferenceStore store;
    {
        MapOverlayNotifier notifier(store.factory());
        QCoro::waitFor(notifier.load());
        EXPECT_EQ(notifier.state(), MapOverlayState{}) << "nothing stored: all off";
        MapOverlayState toll;
        toll.toll = true;
        notifier.update(toll);
        // The write may land after update() returns, so the test waits for the key before this
        // notifier is destroyed and the next one reads the store.
        ASSERT_TRUE(testing::waitUntil([&] { return store.values.contains(QLatin1String(kMapOverlayStateKey)); }, 2000));
    }
    {
        MapOverlayNotifier restarted(store.factory());
        QCoro::waitFor(restarted.load());
        EXPECT_TRUE(restarted.state().toll) << "the choice survives a restart";
    }
    {
        store.values.insert(QLatin1String(kMapOverlayStateKey), u"{broken"_s);
        MapOverlayNotifier broken(store.factory());
        QCoro::waitFor(broken.load());
        EXPECT_EQ(broken.state(), MapOverlayState{});
    }
    // A store that opens slowly: the switch flipped meanwhile is not overwritten by the stored value.
    store.values.insert(QLatin1String(kMapOverlayStateKey), uR"({"toll":true})"_s);
    // The store becomes available 50 ms after it is asked for. The shared_ptr gets a deleter that
    // does nothing, since the store is a local of the test. After the wait the coroutine still
    // reads store through the lambda object, so that object must live until the call ends.
    PreferenceStoreFactory slow = [&store]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50);
        co_await timer;
        co_return std::shared_ptr<PreferenceStore>(&store, [](PreferenceStore*) {});
    };
    MapOverlayNotifier notifier(slow);
    bool loaded = false;
    // A QCoro task starts at once and returns here when it first waits, so the update below is
    // made while the store is still opening. The load goes on when waitUntil lets events run.
    QCoro::Task<void> loading = loadThenMark(&notifier, &loaded);
    MapOverlayState lez;
    lez.lowEmissionZones = true;
    notifier.update(lez);
    ASSERT_TRUE(testing::waitUntil([&] { return loaded; }, 2000));
    EXPECT_EQ(notifier.state(), lez);
    // The change made during the load must also reach the store and replace the old value there.
    ASSERT_TRUE(testing::waitUntil([&] { return store.values.value(QLatin1String(kMapOverlayStateKey)).toString() == lez.toJson(); }, 2000));
}

} // namespace
} // namespace quorvane

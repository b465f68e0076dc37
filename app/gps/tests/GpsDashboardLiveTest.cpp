// What the GPS dashboard makes of the live picture, without a window: which vehicles it shows and
// which of them is selected, the selection's panel and planner, and the route's deep links.

#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/live/GpsDashboardDeepLinks.h"
#include "gps/live/GpsDashboardSelection.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsShownVehicles.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// The fixtures share one provider and one account, so two vehicles differ only by id and plate. No
// report time is set here; a test that ranks records by recency sets its own.
GpsVehicle vehicle(const QString& id, const QString& plate)
{
    GpsVehicle v;
    v.id = id;
    v.name = u"Truck "_s + id;
    v.plate = plate;
    v.provider = GpsProvider::rangeGps;
    v.accountId = u"a1"_s;
    return v;
}

// Only the id and the plate are filled: filters and notifications name a truck by its id, and the
// plate ties it to a vehicle when no link is stored.
Truck truck(const QString& id, const QString& plate)
{
    Truck t;
    t.id = id;
    t.plateNumber = plate;
    return t;
}

// Keeps the list's order, so comparing the result checks the order of the shown vehicles as well
// as which they are.
QStringList ids(const QList<GpsVehicle>& vehicles)
{
    QStringList out;
    for (const GpsVehicle& v : vehicles)
        out.append(v.id);
    return out;
}

// The two records of one plate, the filters and a notified truck: what the dashboard shows and
// selects.
TEST(GpsShownVehicles, OnePerPlateTheFilteredTrucksAndTheNotifiedTrucksVehicleWithTheSelectionAmongThem)
{
    // The two records spell one plate with and without spaces. The cases expect one of them at a
    // time, so the spelling must not split the plate into two vehicles.
    GpsVehicle sofia = vehicle(u"1"_s, u"CA 1234 AB"_s);
    GpsVehicle sofiaAgain = vehicle(u"2"_s, u"CA1234AB"_s);
    sofia.lastReportAt = *Instant::parseIso(u"2026-12-30T12:00:00Z");
    // Derived from the line above, which therefore has to run first. Record 2 reports at 12:01:00
    // against 12:00:00 for record 1, so record 2 is the one seen last.
    sofiaAgain.lastReportAt = sofia.lastReportAt->addSecs(60);
    const GpsVehicle plovdiv = vehicle(u"3"_s, u"PB 7777 KK"_s);
    GpsLiveState live;
    live.vehicles = {sofia, sofiaAgain, plovdiv};
    // Plovdiv's truck has its plate without spaces and its vehicle has it with them. The filter
    // case without links still expects vehicle 3, so the match has to go by the normalised plate.
    const QList<Truck> fleet{truck(u"t-sofia"_s, u"CA1234AB"_s), truck(u"t-plovdiv"_s, u"PB7777KK"_s)};
    struct Case {
        const char* name;
        // Vehicle key to truck id, the direction in which links are stored.
        QHash<QString, QString> links;
        // Truck ids, not vehicle keys. An empty set filters nothing out.
        QSet<QString> filter;
        std::optional<QString> notified;
        // A full vehicle key, while selectedShown below holds the bare id of the vehicle expected
        // to come back selected.
        std::optional<QString> selected;
        QStringList shown;
        std::optional<QString> selectedShown;
    };
    // Between records of one plate, a link or the selection outweighs recency: record 1 is shown
    // in both cases though record 2 reported 60 seconds later. In the notified case the filter
    // leaves 3, the stored link of t-sofia adds 1 behind it, hence the order 3, 1, and the
    // selected key then finds its vehicle among those shown.
    const Case cases[] = {
        {"nothing filtered: one per plate, the one seen last when neither is linked", {}, {}, std::nullopt, std::nullopt,
            {u"2"_s, u"3"_s}, std::nullopt},
        {"the linked record of a plate", {{gpsVehicleKey(sofia), u"t-sofia"_s}}, {}, std::nullopt, std::nullopt, {u"1"_s, u"3"_s},
            std::nullopt},
        {"the selected record of a plate, selected", {}, {}, std::nullopt, gpsVehicleKey(sofia), {u"1"_s, u"3"_s}, u"1"_s},
        {"the filters keep Plovdiv", {}, {u"t-plovdiv"_s}, std::nullopt, std::nullopt, {u"3"_s}, std::nullopt},
        {"a selected vehicle the filters hide is not selected", {}, {u"t-plovdiv"_s}, std::nullopt, gpsVehicleKey(sofia), {u"3"_s},
            std::nullopt},
        {"the notified truck's linked vehicle shows though the filters hide it", {{gpsVehicleKey(sofia), u"t-sofia"_s}},
            {u"t-plovdiv"_s}, u"t-sofia"_s, gpsVehicleKey(sofia), {u"3"_s, u"1"_s}, u"1"_s},
        {"a notified truck without a stored link adds nothing", {}, {u"t-plovdiv"_s}, u"t-sofia"_s, std::nullopt, {u"3"_s},
            std::nullopt},
        {"a notified truck's vehicle already shown is not added again", {{gpsVehicleKey(plovdiv), u"t-plovdiv"_s}},
            {u"t-plovdiv"_s}, u"t-plovdiv"_s, std::nullopt, {u"3"_s}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The live state is shared by all cases, so the selection is written on every pass, also
        // when it is empty; otherwise the previous case's selection would carry over.
        live.selectedVehicleKey = c.selected;
        const GpsShownVehicles shown = gpsShownVehicles(live, c.links, fleet, c.filter, c.notified);
        EXPECT_EQ(ids(shown.vehicles), c.shown);
        // Turned into an optional id first, so that a missing selection compares as nullopt and is
        // not dereferenced.
        EXPECT_EQ(shown.selected ? std::optional(shown.selected->id) : std::nullopt, c.selectedShown);
    }
    // The reverse lookup: the map is keyed by vehicle, so the truck is searched for among the
    // values. A truck that no entry names gives nullopt, not an empty key.
    EXPECT_EQ(gpsLinkedVehicleKeyOfTruck({{gpsVehicleKey(plovdiv), u"t-plovdiv"_s}}, u"t-plovdiv"_s), gpsVehicleKey(plovdiv));
    EXPECT_EQ(gpsLinkedVehicleKeyOfTruck({{gpsVehicleKey(plovdiv), u"t-plovdiv"_s}}, u"t-sofia"_s), std::nullopt);
}

// Each deep link once: the geofence after the first load; the vehicle of the key, or the notified
// truck's linked vehicle, once it is live; a notified truck without one said to be missing only
// after the refresh ended and every source answered.
TEST(GpsDashboardDeepLinks, EachLinkRunsOnceWhenItsSourcesAreThere)
{
    const GpsVehicle sofia = vehicle(u"1"_s, u"CA1234AB"_s);
    const GpsVehicle plovdiv = vehicle(u"3"_s, u"PB7777KK"_s);
    // Left at its defaults, it stands for the time before the first load: no vehicles, and no
    // update time set.
    GpsLiveState loading;
    GpsLiveState live;
    live.vehicles = {sofia, plovdiv};
    live.initialLoadDone = true;
    live.lastUpdated = *Instant::parseIso(u"2026-12-30T12:00:00Z");
    // Copied once live is complete, so the two differ only in the refresh flag and a different
    // result can come from nothing else.
    GpsLiveState refreshing = live;
    refreshing.isRefreshing = true;
    // Only Plovdiv has a link, so t-elsewhere below can't be resolved to a vehicle.
    const QHash<QString, QString> linked{{gpsVehicleKey(plovdiv), u"t-plovdiv"_s}};
    // Writes the steps as text in a fixed order. An empty list means the pass asked for nothing,
    // and a pass that asked for two things at once would show both and fail.
    const auto steps = [](const GpsDashboardDeepLinks::Steps& s) {
        QStringList out;
        if (s.focusGeofenceId)
            out.append(u"geofence "_s + *s.focusGeofenceId);
        if (s.selectVehicleKey)
            out.append(u"select "_s + *s.selectVehicleKey);
        if (s.notifiedVehicleMissing)
            out.append(u"missing"_s);
        return out;
    };
    // One call of next(): the live state it sees and whether the sources have answered, which is
    // passed beside the state. The pointer refers to the states declared above, which outlive the
    // cases.
    struct Pass {
        const GpsLiveState* live;
        bool sourcesLoaded;
        QStringList expected;
    };
    struct Case {
        const char* name;
        GpsDashboardRouteArguments arguments;
        QList<Pass> passes;
    };
    GpsDashboardRouteArguments geofence;
    geofence.geofenceId = u"g-1"_s;
    GpsDashboardRouteArguments byKey;
    byKey.vehicleKey = sofia.id; // a bare provider id names the vehicle too
    GpsDashboardRouteArguments unknownKey;
    unknownKey.vehicleKey = u"range_gps|a1|404"_s;
    GpsDashboardRouteArguments notified;
    notified.truckId = u"t-plovdiv"_s;
    // The key names Sofia while the truck is linked to Plovdiv, so the expected step shows which
    // of the two arguments wins.
    notified.vehicleKey = gpsVehicleKey(sofia);
    GpsDashboardRouteArguments unlinked;
    unlinked.truckId = u"t-elsewhere"_s;
    const Case cases[] = {
        {"a geofence after the first load, once", geofence,
            {{&loading, true, {}}, {&live, true, {u"geofence g-1"_s}}, {&live, true, {}}}},
        {"a vehicle key once it is live, as the vehicle's own key", byKey,
            {{&loading, true, {}}, {&live, true, {u"select "_s + gpsVehicleKey(sofia)}}, {&live, true, {}}}},
        {"a key of no live vehicle: nothing", unknownKey, {{&live, true, {}}, {&live, true, {}}}},
        {"the notified truck's linked vehicle before the route's key", notified,
            {{&live, true, {u"select "_s + gpsVehicleKey(plovdiv)}}, {&live, true, {}}}},
        {"a notified truck without a vehicle: missing once the refresh ended and the sources answered", unlinked,
            {{&refreshing, true, {}}, {&live, false, {}}, {&live, true, {u"missing"_s}}, {&live, true, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One object per case, kept through all its passes: it remembers which links have run.
        // Made anew for each pass, it would repeat the step that the last pass expects to be gone.
        GpsDashboardDeepLinks links(c.arguments);
        for (const Pass& pass : c.passes)
            EXPECT_EQ(steps(links.next(*pass.live, linked, pass.sourcesLoaded)), pass.expected);
    }
}

// The selected vehicle's panel and planner through taps, "Plan Route", Escape and a cleared
// selection: a step, then the panel's state after it.
TEST(GpsDashboardSelection, TapsPlanRouteEscapeAndClearingMoveThePanelAndThePlanner)
{
    GpsDashboardSelection selection;
    EXPECT_TRUE(selection.tapped(u"k1"_s));
    // The test hands the key on itself, as tap below does when tapped() answers true. After this
    // k1 is the selected vehicle, so a second tap on it answers false.
    selection.follow(u"k1"_s);
    // Joins both flags into one text such as "planner/open", so each step checks the planner and
    // the panel together.
    const auto state = [&] {
        return QString::fromLatin1(selection.plannerOpen() ? "planner" : "details") + u'/'
            + QString::fromLatin1(selection.detailsCollapsed() ? "collapsed" : "open");
    };
    struct Step {
        const char* name;
        std::function<QString()> act;
        QString answer;
        QString after;
    };
    const auto plan = [&] { return QString::fromLatin1(selection.planRoute() ? "from the vehicle" : "kept"); };
    const auto escape = [&](bool wide, bool workspace) {
        switch (selection.escape(wide, workspace)) {
        case GpsDashboardSelection::Escape::closeWorkspace:
            return u"close workspace"_s;
        case GpsDashboardSelection::Escape::closePlanner:
            return u"close planner"_s;
        case GpsDashboardSelection::Escape::nothing:
            break;
        }
        return u"nothing"_s;
    };
    const auto tap = [&](const QString& key) {
        const bool selects = selection.tapped(key);
        if (selects)
            selection.follow(key);
        return QString::fromLatin1(selects ? "selects" : "brings into view");
    };
    // All steps act on the one selection, so each starts where the one before it ended, and moving
    // or removing a step changes what the later ones must expect. Plan Route hides the planner
    // only when it is visible: from planner/open it gives details/open, but from planner/collapsed
    // it gives planner/open and starts from the vehicle again.
    const Step steps[] = {
        {"Plan Route opens the planner from the vehicle", plan, u"from the vehicle"_s, u"planner/open"_s},
        {"the selected vehicle tapped again keeps its planner", [&] { return tap(u"k1"_s); }, u"brings into view"_s,
            u"planner/open"_s},
        {"Plan Route again hides it and keeps the plan", plan, u"kept"_s, u"details/open"_s},
        {"Plan Route once more starts from the vehicle again", plan, u"from the vehicle"_s, u"planner/open"_s},
        {"narrower, Escape does nothing", [&] { return escape(false, false); }, u"nothing"_s, u"planner/open"_s},
        {"the open workspace goes first", [&] { return escape(true, true); }, u"close workspace"_s, u"planner/open"_s},
        {"then the planner", [&] { return escape(true, false); }, u"close planner"_s, u"details/open"_s},
        {"then nothing", [&] { return escape(true, false); }, u"nothing"_s, u"details/open"_s},
        {"collapsed", [&] { selection.toggleCollapsed(); return QString(); }, QString(), u"details/collapsed"_s},
        {"Plan Route of a collapsed panel opens it with the planner", plan, u"from the vehicle"_s, u"planner/open"_s},
        {"collapsed with the planner open", [&] { selection.toggleCollapsed(); return QString(); }, QString(), u"planner/collapsed"_s},
        {"Plan Route of it starts from the vehicle and opens it", plan, u"from the vehicle"_s, u"planner/open"_s},
        {"another vehicle tapped closes the planner, whose plan was the first one's", [&] { return tap(u"k2"_s); },
            u"selects"_s, u"details/open"_s},
        {"collapsed again, then cleared: all closed and open", [&] { selection.toggleCollapsed(); selection.cleared(); return QString(); },
            QString(), u"details/open"_s},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The action runs before the state is read. A failed expectation doesn't stop the loop, so
        // later steps may fail as a consequence; the first step named in the trace is the one to
        // look at.
        EXPECT_EQ(step.act(), step.answer);
        EXPECT_EQ(state(), step.after);
    }
}

} // namespace
} // namespace quorvane

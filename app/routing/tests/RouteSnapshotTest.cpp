/*
 * Tests the saved form of a planned route. buildRouteSnapshot combines the stops, the vehicle
 * profile and the chosen alternatives into leg objects and a fingerprint, and RouteSnapshotMemo
 * hands out the same snapshot again while its inputs stay the same. restoreLegOptions goes the
 * other way and gives leg options back only if the stops still match. The JSON tests cover what
 * the reader refuses and where it falls back to defaults. Most tests start from the same four
 * stored stops and change one thing at a time in a copy.
 */
#include "routing/planning/RouteSnapshot.h"
#include "routing/tests/RouteTestRows.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "routing/api/TruckProfileForms.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

ActivityFormRow row(const char* id, double lat, double lng, int hour)
{
    return testing::routeRow(id, lat, lng, hour);
}

// Four stops with stored legs; the second leg has shaping and tolls.
QList<ActivityFormRow> storedRows()
{
    // The data of a leg sits on the row where it starts, so four rows hold three legs and the last
    // row has none.
    QList<ActivityFormRow> rows{row("s1", 42.69, 23.32, 8), row("s2", 42.14, 24.75, 11), row("s3", 43.21, 27.91, 15), row("s4", 43.21, 27.91, 16)};
    rows[0].routePointsToNext = QList<QList<double>>{{42.69, 23.32}, {42.4, 24.0}, {42.14, 24.75}};
    // The fraction does not survive restoring: the restored route is expected to have 145200.
    rows[0].distanceToNext = 145200.4;
    rows[0].timeToNext = 6600;
    rows[0].routingProviderToNext = u"ptv"_s;
    rows[1].routePointsToNext = QList<QList<double>>{{42.14, 24.75}, {43.21, 27.91}};
    rows[1].distanceToNext = 300000;
    rows[1].timeToNext = 12000;
    rows[1].trafficDelayToNext = 90;
    rows[1].tollCostToNext = 12.5;
    rows[1].tollsByCountry = QMap<QString, double>{{u"BG"_s, 12.5}};
    rows[1].routeManipulationPointsToNext = QList<RouteManipulationPoint>{{.lat = 42.8, .lng = 26.0, .radiusMeters = 5000}};
    rows[1].routeViolationsToNext = QList<Json>{Json{{"type", "SCHEDULE"}, {"message", "Night ban"}}};
    // Stops 3 and 4 share a position: a leg without driving.
    rows[2].routePointsToNext = QList<QList<double>>{};
    // An empty point list with zero distance and time is a stored leg and comes back as a
    // no-driving section. That differs from an unset list, which stops the whole restore.
    rows[2].distanceToNext = 0;
    rows[2].timeToNext = 0;
    return rows;
}

// Makes just enough alternatives for the selected index to exist, with ids r0, r1 and so on. Only
// the selected one gets the navigation text, so code that picked another would find none. For
// example, chosen(0, 2, "bcr") gives r0, r1 and r2, with the text on r2.
RouteLegOptions chosen(int index, int selected, const char* navigation = nullptr)
{
    RouteLegOptions leg;
    leg.legIndex = index;
    leg.complete = true;
    leg.selectedIndex = selected;
    for (int i = 0; i <= selected; ++i) {
        RouteResult r;
        r.routeId = QStringLiteral("r%1").arg(i);
        if (navigation && i == selected)
            r.guidedNavigation = QString::fromLatin1(navigation);
        leg.alternatives.append(r);
    }
    return leg;
}

TEST(RouteSnapshotMemoTest, AnUnchangedRouteIsTheSameSnapshot)
{
    const QList<ActivityFormRow> rows = storedRows();
    const TruckVehicleProfile profile = TruckVehicleProfile::standard();
    const QList<RouteLegOptions> legs{chosen(0, 1, "bcr-1"), chosen(1, 0), chosen(2, 0)};
    RouteSnapshotMemo memo;
    const auto first = memo.snapshotFor(rows, profile, legs);
    EXPECT_EQ(first->fingerprint, buildRouteSnapshot(rows, profile, legs).fingerprint);
    // Compares addresses: an equal snapshot built a second time would fail here.
    EXPECT_EQ(memo.snapshotFor(rows, profile, legs).get(), first.get());
    const QList<ActivityFormRow> copy = rows;
    EXPECT_EQ(memo.snapshotFor(copy, profile, legs).get(), first.get()) << "copies share their point lists";

    struct Change {
        const char* what;
        std::function<void(QList<ActivityFormRow>&, TruckVehicleProfile&, QList<RouteLegOptions>&)> apply;
    };
    // Each change must lead to a new snapshot. The second case has equal points in a separate list
    // and still counts as a change, while the copied rows above did not: the memo goes by shared
    // storage of the points, not by their values. Such a miss only costs a rebuild.
    const Change changes[] = {
        {"a stop's time", [](auto& r, auto&, auto&) { r[1].dateTime = r[1].dateTime->addSecs(3600); }},
        {"equal points in a new list", [](auto& r, auto&, auto&) { r[0].routePointsToNext = QList<QList<double>>{{42.69, 23.32}, {42.4, 24.0}, {42.14, 24.75}}; }},
        {"the vehicle", [](auto&, auto& p, auto&) { p.profile = u"EUR_VAN"_s; }},
        {"the chosen route's navigation code", [](auto&, auto&, auto& l) { l[0].alternatives[1].guidedNavigation = u"bcr-2"_s; }},
        {"the chosen route's id", [](auto&, auto&, auto& l) { l[0].alternatives[1].routeId = u"r9"_s; }},
        {"the chosen alternative", [](auto&, auto&, auto& l) { l[0].selectedIndex = 0; }},
        {"a leg waiting for its recalculation", [](auto&, auto&, auto& l) { l[1].busy = true; }},
        {"a city-level stop", [](auto& r, auto&, auto&) { r[0].isCityLevelLocation = true; }},
    };
    for (const Change& change : changes) {
        QList<ActivityFormRow> r = rows;
        TruckVehicleProfile p = profile;
        QList<RouteLegOptions> l = legs;
        // Asks for the unchanged route again, so that each change is compared with the same
        // starting point and not with the case before it. Holding on to the result also keeps its
        // address from being reused by the next snapshot.
        const auto before = memo.snapshotFor(rows, profile, legs);
        change.apply(r, p, l);
        const auto next = memo.snapshotFor(r, p, l);
        EXPECT_NE(next.get(), before.get()) << change.what;
        // A new object could still carry old content, so its whole JSON must equal that of a
        // snapshot built without the memo.
        EXPECT_EQ(records::toJson(*next).dump(), records::toJson(buildRouteSnapshot(r, p, l)).dump()) << change.what;
    }
}

TEST(RouteSnapshot, BuildsLegObjectsAndAFingerprint)
{
    const QList<ActivityFormRow> rows = storedRows();
    const TruckVehicleProfile profile = TruckVehicleProfile::standard();
    RouteLegOptions busy = chosen(2, 0);
    busy.busy = true;
    // Leg 1 gets no options and leg 2 gets busy ones, yet three leg objects are expected, because
    // the legs follow from the four rows and not from the options.
    const RouteSnapshot snapshot = buildRouteSnapshot(rows, profile, {chosen(0, 2, "bcr-text"), busy});
    ASSERT_EQ(snapshot.legs.size(), 3);
    EXPECT_EQ(snapshot.legs[0]["from_stop_id"], "s1");
    EXPECT_EQ(snapshot.legs[0]["to_stop_id"], "s2");
    EXPECT_EQ(snapshot.legs[0]["selected_alternative"], 2);
    EXPECT_EQ(snapshot.legs[0]["guided_navigation_bcr"], "bcr-text");
    // No usable choice: a missing leg and a busy one alike.
    for (int i : {1, 2}) {
        EXPECT_EQ(snapshot.legs[i]["selected_alternative"], 0) << i;
        EXPECT_TRUE(snapshot.legs[i]["guided_navigation_bcr"].is_null()) << i;
    }
    EXPECT_EQ(snapshot.fingerprint.size(), 64);
    EXPECT_EQ(buildRouteSnapshot(rows, profile, {chosen(0, 2, "bcr-text"), busy}).fingerprint, snapshot.fingerprint);
    // The navigation text is the same and the choice for leg 0 goes from 2 to 1, so the
    // fingerprint covers the chosen index too.
    EXPECT_NE(buildRouteSnapshot(rows, profile, {chosen(0, 1, "bcr-text")}).fingerprint, snapshot.fingerprint);
    // A single stop has no next stop, so there is no leg.
    EXPECT_TRUE(buildRouteSnapshot({rows[0]}, profile, {}).legs.isEmpty());

    const Json json = records::toJson(snapshot);
    EXPECT_EQ(json["schema_version"], 1);
    // The profile, the fingerprint and the leg objects must all survive being written and read.
    const RouteSnapshot read = records::fromJson<RouteSnapshot>(json);
    EXPECT_EQ(read.profile, profile);
    EXPECT_EQ(read.fingerprint, snapshot.fingerprint);
    EXPECT_EQ(read.legs, snapshot.legs);
}

TEST(RouteSnapshot, RestoresOnlyWhileTheStopsAreUnchanged)
{
    const QList<ActivityFormRow> rows = storedRows();
    const RouteSnapshot snapshot = buildRouteSnapshot(rows, TruckVehicleProfile::standard(), {chosen(0, 2, "bcr"), chosen(1, 0), chosen(2, 0)});
    const QList<RouteLegOptions> legs = snapshot.restoreLegOptions(rows);
    ASSERT_EQ(legs.size(), 3);
    const RouteResult& first = legs[0].alternatives.first();
    // The chosen route comes back as the first alternative, and its old index, 2, is kept here. A
    // snapshot built from the restored legs has to write 2 again; writing 0 would change the
    // fingerprint that is compared at the end of this part.
    EXPECT_EQ(legs[0].savedAlternativeIndex, 2);
    EXPECT_EQ(first.details.distance, 145200);
    EXPECT_EQ(first.details.travelTime, 6600);
    EXPECT_EQ(first.details.segmentPoints().first().size(), 3);
    EXPECT_EQ(first.provider, u"ptv"_s);
    EXPECT_EQ(first.guidedNavigation, u"bcr"_s);
    // The id r2 is not restored, so a restored route cannot be recognised by its id.
    EXPECT_TRUE(first.routeId.isEmpty());
    const RouteResult& second = legs[1].alternatives.first();
    EXPECT_EQ(second.tollTotal, 12.5);
    EXPECT_EQ(second.details.trafficDelay, 90);
    ASSERT_EQ(second.details.violations.size(), 1);
    EXPECT_EQ(second.details.violations[0].message, u"Night ban"_s);
    EXPECT_EQ(legs[1].shapePoints.size(), 1);
    // Recognised from the empty point list and the zeros stored for the third leg.
    EXPECT_TRUE(legs[2].alternatives.first().isNoDrivingSection());
    // A busy leg would be written as if nothing had been chosen, so restored legs must be ready
    // for the next snapshot.
    for (const RouteLegOptions& leg : legs)
        EXPECT_TRUE(leg.complete && !leg.busy);
    // Built again from what it restored, the snapshot is the same.
    EXPECT_EQ(buildRouteSnapshot(rows, TruckVehicleProfile::standard(), legs).fingerprint, snapshot.fingerprint);

    // Restoring is all or nothing: one difference in any stop gives an empty list, even if the
    // other legs still match. The limits are tight. A moved point differs by 0.000001 degrees of
    // longitude, about 8 cm, and the city-level flag counts on the last stop too, though no leg
    // starts there.
    const struct {
        const char* name;
        std::function<void(QList<ActivityFormRow>&)> change;
    } changes[] = {
        {"a fifth stop", [](auto& r) { r.append(row("s5", 44.0, 28.0, 18)); }},
        {"an appointment one minute later", [](auto& r) { r[1].dateTime = r[1].dateTime->addSecs(60); }},
        {"a stored point moved", [](auto& r) { (*r[0].routePointsToNext)[1][1] = 24.000001; }},
        {"another stop id", [](auto& r) { r[2].stopId = u"other"_s; }},
        {"shaping removed", [](auto& r) { r[1].routeManipulationPointsToNext.reset(); }},
        {"a stop became city-level", [](auto& r) { r[3].isCityLevelLocation = true; }},
        {"points lost", [](auto& r) { r[0].routePointsToNext.reset(); }},
    };
    for (const auto& c : changes) {
        // The change works on a copy; the shared lists separate on writing, so the stored rows
        // stay intact for the next case.
        QList<ActivityFormRow> changed = rows;
        c.change(changed);
        EXPECT_TRUE(snapshot.restoreLegOptions(changed).isEmpty()) << c.name;
    }
}

TEST(RouteSnapshot, ReadingRefusesOtherForms)
{
    // Built without leg options, so the leg objects come from the rows alone and hold no real
    // choice.
    const Json good = records::toJson(buildRouteSnapshot(storedRows(), TruckVehicleProfile::standard(), {}));
    // Cases with two faults fix the order of the checks: version, configuration, legs being a
    // list, fingerprint, and only then the single legs. With a null fingerprint and a leg of text,
    // for example, the fingerprint is reported. A missing key and a null are refused with the same
    // message.
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        QString failure;
    } cases[] = {
        {"version 2", [](Json& j) { j["schema_version"] = 2; }, u"Unsupported saved route plan"_s},
        {"no version", [](Json& j) { j.erase("schema_version"); }, u"Unsupported saved route plan"_s},
        {"configuration list", [](Json& j) { j["configuration"] = Json::array(); }, u"Saved route plan configuration is not an object."_s},
        {"legs object", [](Json& j) { j["legs"] = Json::object(); }, u"Saved route plan legs are not a list."_s},
        {"a leg of text", [](Json& j) { j["legs"].push_back("x"); }, u"Saved route plan legs are not a list."_s},
        {"fingerprint number", [](Json& j) { j["fingerprint"] = 5; }, u"Saved route plan fingerprint is not a text."_s},
        {"fractional alternative", [](Json& j) { j["legs"][0]["selected_alternative"] = 1.5; }, u"Saved route plan alternative is not a whole number."_s},
        {"a list", [](Json& j) { j = Json::array(); }, u"Unsupported saved route plan"_s},
        {"null", [](Json& j) { j = nullptr; }, u"Unsupported saved route plan"_s},
        {"version of text", [](Json& j) { j["schema_version"] = "1"; }, u"Unsupported saved route plan"_s},
        {"version null", [](Json& j) { j["schema_version"] = nullptr; }, u"Unsupported saved route plan"_s},
        {"version 1.5 and no configuration", [](Json& j) { j["schema_version"] = 1.5; j.erase("configuration"); }, u"Unsupported saved route plan"_s},
        {"no configuration", [](Json& j) { j.erase("configuration"); }, u"Saved route plan configuration is not an object."_s},
        {"configuration null and no legs", [](Json& j) { j["configuration"] = nullptr; j.erase("legs"); }, u"Saved route plan configuration is not an object."_s},
        {"no legs", [](Json& j) { j.erase("legs"); }, u"Saved route plan legs are not a list."_s},
        {"legs null and no fingerprint", [](Json& j) { j["legs"] = nullptr; j.erase("fingerprint"); }, u"Saved route plan legs are not a list."_s},
        {"no fingerprint", [](Json& j) { j.erase("fingerprint"); }, u"Saved route plan fingerprint is not a text."_s},
        {"fingerprint null and a leg of text", [](Json& j) { j["fingerprint"] = nullptr; j["legs"].push_back("x"); }, u"Saved route plan fingerprint is not a text."_s},
        {"alternative of text", [](Json& j) { j["legs"][0]["selected_alternative"] = "1"; }, u"Saved route plan alternative is not a whole number."_s},
        {"a leg of null", [](Json& j) { j["legs"].push_back(nullptr); }, u"Saved route plan legs are not a list."_s},
    };
    // Some cases edit the first leg, so without one they would not test what they name.
    ASSERT_FALSE(good["legs"].empty());
    for (const auto& c : cases) {
        Json changed = good;
        c.change(changed);
        try {
            records::fromJson<RouteSnapshot>(changed);
            // Reached only if the reader accepted the changed plan.
            ADD_FAILURE() << c.name;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.failure) << c.name;
        }
    }
    Json nullChoice = good;
    // Null is accepted as the selected alternative, unlike the text and the fraction in the table.
    nullChoice["legs"][0]["selected_alternative"] = nullptr;
    EXPECT_NO_THROW(records::fromJson<RouteSnapshot>(nullChoice));
    Json defaults = good;
    // Inside the configuration the reader is lenient: the unknown axle value becomes five and the
    // missing profile name EUR_TRUCK_40T, with no exception. Only a configuration that is not an
    // object is refused.
    defaults["configuration"] = Json{{"axles", "six"}};
    const RouteSnapshot read = records::fromJson<RouteSnapshot>(defaults);
    EXPECT_EQ(read.profile.axles, AxleCount::five);
    EXPECT_EQ(read.profile.profile, u"EUR_TRUCK_40T"_s);
    Json realVersion = good;
    // The version is compared as a number, so 1.0 passes where 1.5 and the text "1" fail. The
    // unknown extra key is ignored and does not affect the legs.
    realVersion["schema_version"] = 1.0;
    realVersion["extra"] = "kept out";
    const RouteSnapshot again = records::fromJson<RouteSnapshot>(realVersion);
    EXPECT_EQ(again.legs, records::fromJson<RouteSnapshot>(good).legs);
    // Comparing the dumped texts is stricter than comparing fields: the order of keys and the form
    // of numbers must stay the same as well.
    EXPECT_EQ(records::toJson(records::fromJson<RouteSnapshot>(good)).dump(), good.dump()) << "read back, written as it was";
}

} // namespace
} // namespace quorvane

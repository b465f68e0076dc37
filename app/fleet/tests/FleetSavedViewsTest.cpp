// Saved fleet views: their stored form, replacement by name in any letter case, the limit of 20,
// refused names, a bad stored element failing the load, and the built-in views.

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "fleet/logic/FleetSavedViews.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// A FleetSavedViewsStore keeps a user's views as one JSON list under a single preference key, here
// in a memory store that a test can also write to directly or make fail. Saving, removing and
// loading are tasks, which runTask runs to their end so that each step sees the result of the one
// before. The first test is one long sequence whose later counts depend on the earlier saves, so
// adding or dropping a save shifts them. The others check the stored form, the built-in filters
// and the exact messages for broken views.
TEST(FleetSavedViewsTest, ReplacedByNameKeptToTwentyAndNamesChecked)
{
    testing::MemoryPreferenceStore preferences;
    FleetSavedViewsStore store(preferences.factory(), u"u_c"_qs);
    EXPECT_EQ(store.storageKey(), u"fleet_saved_views_v1_u_c"_qs);
    // Nothing has been written yet, and that reads as an empty list, not as a failure.
    EXPECT_TRUE(runTask(store.load()).isEmpty());

    FleetFilters trucks;
    trucks.vehicleType = FleetVehicleFilter::trucks;
    const FleetSavedView first = runTask(store.save(u"  Heavy  "_qs, trucks, u"cb"_qs));
    // A second view in between makes the move visible: after the replacement the order is Other,
    // HEAVY.
    runTask(store.save(u"Other"_qs, {}, {}));
    // This matches the first view although that was typed with spaces around it and in other
    // letters, so both differences are ignored when names are compared.
    const FleetSavedView again = runTask(store.save(u"HEAVY"_qs, {}, u"pb"_qs));
    QList<FleetSavedView> views = runTask(store.load());
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[1].id, first.id) << "the replaced view keeps its id and moves to the end";
    EXPECT_EQ(views[1].name, u"HEAVY"_qs);
    EXPECT_EQ(views[1].search, u"pb"_qs);
    EXPECT_EQ(again, views[1]);

    // Two views exist already and this adds 18, View 2 to View 19, which fills the list to exactly
    // 20.
    for (int i = 2; i < 20; ++i)
        runTask(store.save(QStringLiteral("View %1").arg(i), {}, {}));
    try {
        runTask(store.save(u"One too many"_qs, {}, {}));
        FAIL() << "a 21st view was saved";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Maximum 20 saved views"_qs);
    }
    // It matches "View 5" from the loop, so it replaces a view and the count stays at 20.
    EXPECT_NO_THROW(runTask(store.save(u"view 5"_qs, trucks, {}))) << "renaming at the limit still works";
    // The list is still full here, yet a blank name and one of 81 characters are refused for the
    // name itself, with ArgumentError and not the limit's StateError.
    for (const QString& name : {u"   "_qs, QString(81, u'x')})
        EXPECT_THROW(runTask(store.save(name, {}, {})), ArgumentError);

    // The id from the very first save still finds the view after its replacement, leaving 19 of
    // 20.
    runTask(store.remove(first.id));
    EXPECT_EQ(runTask(store.load()).size(), 19);
    // A write that fails must reach the caller as an error, so a removal that was not stored
    // cannot look done.
    preferences.failWrites = true;
    EXPECT_THROW(runTask(store.remove(u"x"_qs)), StateError);
}

TEST(FleetSavedViewsTest, StoredFormAndBuiltInViews)
{
    testing::MemoryPreferenceStore preferences;
    FleetSavedViewsStore store(preferences.factory(), u"u_c"_qs);
    // Written past the store's own save, to load a view that has no search and only one filter.
    preferences.writeString(store.storageKey(), uR"([{"id":"a","name":"A","filters":{"sort":"oldest"}}])"_qs);
    const QList<FleetSavedView> views = runTask(store.load());
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0].search, QString());
    EXPECT_EQ(views[0].filters.sort, FleetMobileSort::oldest);
    // The first 36 characters end just inside the "filters" key, which pins the order of the
    // members and shows that an empty search is written out, not left out.
    EXPECT_EQ(records::toJson(views[0]).dump().substr(0, 36), R"({"id":"a","name":"A","search":"","fi)");

    // The second element lacks its id. The good first one must not be returned alone, since a
    // later save of such a shortened list would lose the other for good.
    preferences.writeString(store.storageKey(), uR"([{"id":"a","name":"A","filters":{}},{"name":"B","filters":{}}])"_qs);
    EXPECT_ANY_THROW(runTask(store.load())) << "one bad element fails the whole list";

    EXPECT_EQ(builtInFleetViewFilters(u"unavailable"_qs).availability, FleetAvailabilityFilter::unavailable);
    EXPECT_TRUE(builtInFleetViewFilters(u"maintenance"_qs).maintenanceOnly);
    // This built-in view sets two filters together: only trucks, and of those the ones without a
    // GPS link.
    const FleetFilters gps = builtInFleetViewFilters(u"gps"_qs);
    EXPECT_EQ(gps.vehicleType, FleetVehicleFilter::trucks);
    EXPECT_EQ(gps.gpsLink, FleetGpsLinkFilter::unlinked);
    EXPECT_EQ(builtInFleetViewFilters(u"unassigned"_qs).assignment, FleetAssignmentFilter::unassigned);
    // An unknown key gives the default filters and does not throw.
    EXPECT_EQ(builtInFleetViewFilters(u"whatever"_qs), FleetFilters());
}

// A stored view needs a text id and name and an object of filters; a search missing, null or of
// another kind is empty; a failure of its filters is theirs.
TEST(FleetSavedViewsTest, StoredViewMembersAndTheirFailures)
{
    // A search of the wrong kind becomes empty, and the unknown member x is ignored.
    const FleetSavedView view = records::fromJson<FleetSavedView>(Json::parse(R"({"id":"a","name":"A","search":5,"filters":{},"x":1})"));
    EXPECT_EQ(view, (FleetSavedView{u"a"_qs, u"A"_qs, QString(), FleetFilters{}}));
    EXPECT_EQ(records::fromJson<FleetSavedView>(Json::parse(R"({"id":"a","name":"A","search":null,"filters":{}})")).search, QString());
    FleetFilters trailers;
    trailers.vehicleType = FleetVehicleFilter::trailers;
    const FleetSavedView full{u"v1"_qs, u"Heavy"_qs, u"cb"_qs, trailers};
    EXPECT_EQ(records::toJson(full).dump(), R"({"id":"v1","name":"Heavy","search":"cb","filters":)" + records::toJson(trailers).dump() + "}");
    EXPECT_EQ(records::fromJson<FleetSavedView>(records::toJson(full)), full);

    // The id and name are checked before the filters: the row with a list as its name has no
    // filters either, yet the name is reported. An array in place of the object gets the same
    // message. In the last row the message of the filters' own reader comes through unchanged.
    const std::pair<const char*, const char*> broken[] = {
        {R"([])", "A saved fleet view needs a text id and name"},
        {R"({"name":"A","filters":{}})", "A saved fleet view needs a text id and name"},
        {R"({"id":1,"name":"A","filters":{}})", "A saved fleet view needs a text id and name"},
        {R"({"id":"a","name":null,"filters":{}})", "A saved fleet view needs a text id and name"},
        {R"({"id":"a","name":["A"]})", "A saved fleet view needs a text id and name"},
        {R"({"id":"a","name":"A"})", "A saved fleet view needs its filters"},
        {R"({"id":"a","name":"A","filters":null})", "A saved fleet view needs its filters"},
        {R"({"id":"a","name":"A","filters":[]})", "A saved fleet view needs its filters"},
        {R"({"id":"a","name":"A","filters":{"plates":"x"}})", "FleetFilters.plates is not a list"},
    };
    for (const auto& [stored, message] : broken) {
        SCOPED_TRACE(stored);
        try {
            records::fromJson<FleetSavedView>(Json::parse(stored));
            ADD_FAILURE() << "read";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

} // namespace
} // namespace quorvane

// Which stored stops a change of completion touches: earlier stops done with a later one, times
// already there kept, stops already so left alone (nothing to write), only the one stop when
// undoing; and when two stop lists are the same stops.

#include "work_orders/api/TripsRepositoryTypes.h"
#include "work_orders/lists/TripListController.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Without a time, completed_at is present but null, the same value that the cases expect for a
// stop that is not done.
Json progressStop(const char* id, bool done, const char* at = nullptr)
{
    Json s = {{"stopId", id}, {"type", "loading"}, {"isCompleted", done}, {"address", "Sofia"}};
    s["completed_at"] = at ? Json(at) : Json();
    return s;
}

TEST(StopProgressRulesTest, ChangedStopsAndTheirTimes)
{
    // Differs from the earlier time below, so a time that was kept can be told from one newly
    // written.
    const Json now = "2026-12-20T08:00:00Z";
    struct Case {
        const char* name;
        Json stops;
        // Counts from zero; nullopt applies the change to the whole list.
        std::optional<int> index;
        bool completed;
        std::vector<std::pair<bool, Json>> expected; // isCompleted, completed_at
        // Whether anything has to be written, which is separate from the count of done stops: the
        // third case has one stop done and no change.
        bool changed;
        int done;
    };
    const Json earlier = "2026-12-19T07:00:00Z";
    // In the first case index 2 reaches back over a, b and c: a keeps its 07:00 time, b and c get
    // now, and d and e stay open, so three are done.
    const std::vector<Case> cases{
        {"third of five completes the two before, keeping a time already set",
            Json::array({progressStop("a", true, "2026-12-19T07:00:00Z"), progressStop("b", false), progressStop("c", false), progressStop("d", false), progressStop("e", false)}),
            2, true, {{true, earlier}, {true, now}, {true, now}, {false, Json()}, {false, Json()}}, true, 3},
        {"undoing the second changes only the second",
            Json::array({progressStop("a", true, "2026-12-19T07:00:00Z"), progressStop("b", true, "2026-12-19T07:00:00Z"), progressStop("c", true, "2026-12-19T07:00:00Z")}),
            1, false, {{true, earlier}, {false, Json()}, {true, earlier}}, true, 2},
        {"a stop done with its time is left: nothing to write",
            Json::array({progressStop("a", true, "2026-12-19T07:00:00Z"), progressStop("b", false)}), 0, true,
            {{true, earlier}, {false, Json()}}, false, 1},
        {"a stop marked done without a time gets one",
            Json::array({progressStop("a", true), progressStop("b", false)}), 0, true, {{true, now}, {false, Json()}}, true, 1},
        {"without an index every stop",
            Json::array({progressStop("a", false), progressStop("b", true, "2026-12-19T07:00:00Z")}), std::nullopt, true,
            {{true, now}, {true, earlier}}, true, 2},
    };
    for (const Case& c : cases) {
        const StopProgressChange change = applyStopProgress(c.stops, c.index, c.completed, now);
        EXPECT_EQ(change.changed, c.changed) << c.name;
        // Counts the done stops in the resulting list, not those just touched: undoing one of
        // three leaves 2.
        EXPECT_EQ(change.completedStops, c.done) << c.name;
        // Stops the test on a wrong length, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(change.activities.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // get<bool>() throws if the stored value is not a boolean, so the flag must keep its
            // type as well as its value.
            EXPECT_EQ(change.activities[i]["isCompleted"].get<bool>(), c.expected[i].first) << c.name << " stop " << i;
            EXPECT_EQ(change.activities[i]["completed_at"], c.expected[i].second) << c.name << " stop " << i;
            // Everything else of a stop stays as stored.
            EXPECT_EQ(change.activities[i]["address"], "Sofia") << c.name;
        }
    }
}

TEST(StopProgressRulesTest, SameStopsByIdOrByTheirPlaceAndTime)
{
    const Json a = Json::array({progressStop("a", false), progressStop("b", false)});
    Json doneAndMoved = a;
    doneAndMoved[0]["isCompleted"] = true;
    EXPECT_TRUE(sameActivityStops(a, doneAndMoved)) << "completion is not what makes a stop";
    // The same two ids in another order are not the same stops, so the comparison goes position by
    // position.
    EXPECT_FALSE(sameActivityStops(a, Json::array({progressStop("b", false), progressStop("a", false)})));
    EXPECT_FALSE(sameActivityStops(a, Json::array({progressStop("a", false)})));
    // Built by hand because progressStop always sets an id; with none, the stops are compared by
    // their other details.
    Json noIds = Json::array({{{"type", "loading"}, {"address", "Sofia"}, {"dateTime", "2026-12-20T08:00:00"}}});
    Json sameNoIds = noIds;
    // Adds a key that the first list lacks, which must not make the stops differ.
    sameNoIds[0]["isCompleted"] = true;
    EXPECT_TRUE(sameActivityStops(noIds, sameNoIds));
    Json otherAddress = noIds;
    otherAddress[0]["address"] = "Varna";
    EXPECT_FALSE(sameActivityStops(noIds, otherAddress));
}

// The lists' own copy: only the stop asked for changes, and the status follows the stops.
TEST(StopProgressRulesTest, LocalCopyChangesOneStop)
{
    // The three stops start out not completed, so the status below depends only on the calls that
    // follow.
    Trip trip;
    trip.id = u"t"_qs;
    trip.status = u"active"_qs;
    trip.activities.resize(3);
    const Instant now = *Instant::parseIso(u"2026-12-20T08:00:00Z"_qs);
    // The result is a changed copy, empty when the index is out of range; trip itself stays as it
    // was and is used again at the end.
    std::optional<Trip> changed = withStopCompletion(trip, 2, true, now);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->activities[0].isCompleted) << "the lists do not guess the earlier stops";
    EXPECT_TRUE(changed->activities[2].isCompleted);
    EXPECT_EQ(changed->activities[2].completedAt, now);
    // One of three stops done moves the status on from active.
    EXPECT_EQ(changed->status, u"in_progress"_qs);
    // Each call starts from the previous result, so the completions add up: stop 2 is already
    // done, and stops 0 and 1 make it three of three.
    for (int i : {0, 1})
        changed = withStopCompletion(*changed, i, true, now);
    EXPECT_EQ(changed->status, u"completed"_qs);
    // Undoing clears the stop's time along with its flag, and two of three done takes the trip
    // back from completed.
    changed = withStopCompletion(*changed, 1, false, now);
    EXPECT_FALSE(changed->activities[1].completedAt);
    EXPECT_EQ(changed->status, u"in_progress"_qs);
    // Valid indices are 0 to 2 here, so 3 is the first one past the end.
    EXPECT_FALSE(withStopCompletion(trip, 3, true, now));
    EXPECT_FALSE(withStopCompletion(trip, -1, true, now));
}

} // namespace
} // namespace quorvane

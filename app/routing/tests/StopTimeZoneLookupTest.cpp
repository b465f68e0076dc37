/*
 * Checks which rows of a route draft accept the answer of a time-zone look-up. Each look-up reads
 * the rows at the given indices, sends them to a scripted coroutine and writes the zones back into
 * the same draft. The three look-ups share that draft and run in order, so each starts from the
 * rows the previous step left.
 */
#include "routing/planning/StopTimeZoneLookup.h"

#include "core/runtime/AppErrors.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// A row that waits for its zone: it has a place, no zone yet, and the pending flag set. The id
// doubles as the address.
ActivityFormRow placed(const char* id, double lat, double lng)
{
    ActivityFormRow row;
    row.stopId = QString::fromLatin1(id);
    row.address = QString::fromLatin1(id);
    row.location = LatLng{lat, lng};
    row.timeZonePending = true;
    return row;
}

TEST(StopTimeZoneLookup, AnswersLandOnlyWhereTheRowStillStands)
{
    testing::ManualClock clock;
    RouteDraftController draft{clock};
    draft.setRowsKeepingRoute({placed("Sofia", 42.6977, 23.3219), placed("Vienna", 48.2082, 16.3738), placed("Lyon", 45.764, 4.8357)});
    QList<StopTimeZoneRequest> sent;
    StopTimeZoneLookup lookup(draft, [&](QList<StopTimeZoneRequest> stops) -> QCoro::Task<QList<StopTimeZoneResult>> {
        sent = stops;
        // Index 9 matches none of the three rows, and its presence must not keep row 0 from
        // getting its zone.
        co_return QList<StopTimeZoneResult>{{.activityIndex = 0, .timeZone = u"Europe/Sofia"_s},
            {.activityIndex = 1, .timeZone = u"Europe/Vienna"_s}, {.activityIndex = 2, .timeZone = u"Europe/Paris"_s},
            {.activityIndex = 9, .timeZone = u"Europe/Nowhere"_s}};
    });
    // Before the answer is applied: row 1 moves, row 2 gets a zone of its own.
    QList<ActivityFormRow> rows = draft.rows();
    auto task = lookup.run({0, 1, 2});
    ASSERT_TRUE(testing::waitUntil([&] { return draft.rows()[0].timeZone.has_value(); }));
    EXPECT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1].lat, 48.2082);
    const ActivityFormRow& sofia = draft.rows()[0];
    EXPECT_EQ(sofia.timeZone, u"Europe/Sofia"_s);
    EXPECT_EQ(sofia.timeZoneSource, TripActivityTimeZoneSource::automatic);
    EXPECT_FALSE(sofia.timeZonePending);

    // A moved row and a row with its own zone keep what they have.
    draft.setRowsKeepingRoute({placed("Sofia", 42.6977, 23.3219), placed("Vienna", 48.3, 16.3738), placed("Lyon", 45.764, 4.8357)});
    QList<ActivityFormRow> own = draft.rows();
    own[2].timeZone = u"Europe/Lisbon"_s;
    // Only the zone and its source change in this copy; the pending flag stays set. The row must
    // therefore be spared for having a zone, not for having stopped waiting.
    own[2].timeZoneSource = TripActivityTimeZoneSource::manual;
    draft.setRowsKeepingRoute(own);
    StopTimeZoneLookup late(draft, [&](QList<StopTimeZoneRequest>) -> QCoro::Task<QList<StopTimeZoneResult>> {
        // The row moves while the look-up runs.
        QList<ActivityFormRow> moved = draft.rows();
        // The request was made for latitude 48.3, so an answer for that place no longer fits the
        // row at 48.4.
        moved[1].location = LatLng{48.4, 16.3738};
        draft.setRowsKeepingRoute(moved);
        co_return QList<StopTimeZoneResult>{{.activityIndex = 1, .timeZone = u"Europe/Vienna"_s}, {.activityIndex = 2, .timeZone = u"Europe/Paris"_s}};
    });
    auto second = late.run({1, 2});
    // No change is expected, so there is no condition to wait for; one pass of the loop lets
    // queued work run before the rows are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(draft.rows()[1].timeZone);
    EXPECT_EQ(draft.rows()[2].timeZone, u"Europe/Lisbon"_s);

    // A failed look-up only ends the waiting.
    StopTimeZoneLookup failing(draft, [](QList<StopTimeZoneRequest>) -> QCoro::Task<QList<StopTimeZoneResult>> {
        // The co_return after the throw is not reached, but it makes the lambda a coroutine, so
        // the failure travels in the task instead of leaving at the call.
        throw StateError(u"offline"_s);
        co_return {};
    });
    auto third = failing.run({1});
    ASSERT_TRUE(testing::waitUntil([&] { return !draft.rows()[1].timeZonePending; }));
    EXPECT_FALSE(draft.rows()[1].timeZone);
}

} // namespace
} // namespace quorvane

/*
 * Checks the route draft's rules for stop rows: appointment dates, moves, address edits, and when
 * route work is asked for. Most tests restore or type rows into a controller, move a manual clock
 * past its pauses, and read what the recording hooks caught; the date, slot and relevance helpers
 * are also called directly. Two counters matter throughout: the draft's revision, which doubles as
 * the number of a calculation run, and each row's own address revision. An answer that carries an
 * outdated number must leave the draft as it is. Rows are followed by identity, since moves and
 * removals change their indices.
 */
#include "work_orders/api/RouteDraftController.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::ManualClock;

namespace {

// Uses the same pattern as text(), so an expected date can be compared as a plain string. The
// pattern has no seconds and no zone; Qt reads such text as local time.
Instant at(const char* text)
{
    return Instant::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm"_qs));
}

// A row given a position is also marked resolved, as a placed stop would be. Without one it keeps
// the default resolution state, which the tests on typed addresses rely on.
ActivityFormRow row(std::optional<ActivityType> type, const char* when = nullptr, std::optional<LatLng> where = std::nullopt)
{
    ActivityFormRow r;
    r.stopId = newStopId();
    r.activity = type;
    if (when)
        r.dateTime = at(when);
    r.location = where;
    if (where)
        r.addressResolutionState = ActivityAddressResolutionState::resolved;
    return r;
}

// An absent date becomes "-", so a whole list of rows can be compared in one check, undated ones
// included.
QString text(const std::optional<Instant>& instant)
{
    return instant ? instant->toDateTime().toString(u"yyyy-MM-dd HH:mm"_qs) : u"-"_qs;
}

// Holds the hook calls in the order they came, so a test can check both the arguments and that
// nothing ran twice.
struct Calls {
    QList<int> runs;
    QList<QList<int>> timeZoneLookups;
    QList<std::pair<int, int>> resolutions;
};

// The hooks keep a reference to the recorder, so it has to outlive the controller; the tests
// declare it first for that reason. They record and do nothing else: no route, zone or place ever
// comes back unless a test supplies it.
RouteDraftHooks recordingHooks(Calls& calls)
{
    RouteDraftHooks hooks;
    hooks.calculateRoute = [&calls](int leg) { calls.runs.append(leg); };
    hooks.resolveTimeZones = [&calls](QList<int> rows) { calls.timeZoneLookups.append(rows); };
    hooks.resolveTypedAddress = [&calls](int index, int revision) { calls.resolutions.append({index, revision}); };
    return hooks;
}

// Every row gets a position, a zone and leg values, the last row too, though no leg follows it.
// Leg values differ by row (1000, 2000, 3000 and so on), so a check can tell a kept value from one
// that was cleared or moved.
QList<ActivityFormRow> locatedRows(int n)
{
    QList<ActivityFormRow> rows;
    for (int i = 0; i < n; ++i) {
        ActivityFormRow r = row(i == 0 ? ActivityType::loading : ActivityType::unloading, nullptr, LatLng{42.0 + i, 23.0});
        r.address = u"Stop %1"_qs.arg(i);
        r.timeZone = u"Europe/Sofia"_qs;
        r.distanceToNext = 1000.0 * (i + 1);
        r.timeToNext = 60 * (i + 1);
        rows.append(r);
    }
    return rows;
}

} // namespace

TEST(RouteDraftDates, NearestEarlierDate)
{
    // Rows 1 and 3 have no date. For index 2 the search steps over the undated midpoint and finds
    // December 1; for index 3 it stops at row 2's December 3. A row's own date does not count, as
    // index 0 shows.
    const QList<ActivityFormRow> rows{row(ActivityType::loading, "2026-12-01 08:00"), row(ActivityType::midpoint),
        row(ActivityType::unloading, "2026-12-03 10:00"), row(ActivityType::unloading)};
    // Index 4 equals the number of rows and is already outside, so it gives nothing, just as -1
    // does.
    const struct {
        int index;
        std::optional<QDate> expected;
    } cases[] = {
        {0, std::nullopt},
        {1, QDate(2026, 12, 1)},
        {2, QDate(2026, 12, 1)},
        {3, QDate(2026, 12, 3)},
        {4, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previousStopDate(rows, c.index), c.expected) << c.index;
}

TEST(RouteDraftDates, Cascade)
{
    using T = ActivityType;
    // The edited row sets a running date. Later rows without a date take that day at midnight,
    // except that the first unloading stop after a loading one, with no other loading between,
    // takes the hour too. Dated rows before the running date are lifted to it and keep their hour,
    // while a later date becomes the new running date: from December 5, a stop on the 7th raises
    // it, and one on the 6th at 10:00 becomes the 7th at 10:00.
    const struct {
        const char* name;
        QList<ActivityFormRow> rows;
        int index;
        QStringList expected;
    } cases[] = {
        {"loading hands its appointment to the first unloading stop",
            {row(T::loading, "2026-12-01 08:00"), row(T::unloading), row(T::unloading)}, 0,
            {"2026-12-01 08:00", "2026-12-01 08:00", "2026-12-01 00:00"}},
        {"a midpoint between does not keep the unloading stop from taking the time",
            {row(T::loading, "2026-12-01 08:00"), row(T::midpoint), row(T::unloading)}, 0,
            {"2026-12-01 08:00", "2026-12-01 00:00", "2026-12-01 08:00"}},
        {"a second loading stop comes first: the unloading stop gets the day only",
            {row(T::loading, "2026-12-01 08:00"), row(T::loading), row(T::unloading)}, 0,
            {"2026-12-01 08:00", "2026-12-01 00:00", "2026-12-01 00:00"}},
        {"an unloading edit gives later stops its day at midnight",
            {row(T::unloading, "2026-12-02 14:00"), row(T::unloading)}, 0, {"2026-12-02 14:00", "2026-12-02 00:00"}},
        {"earlier dates move onto the running date keeping their time",
            {row(T::loading, "2026-12-05 08:00"), row(T::unloading, "2026-12-01 16:30"), row(T::unloading, "2026-12-09 07:00")}, 0,
            {"2026-12-05 08:00", "2026-12-05 16:30", "2026-12-09 07:00"}},
        {"the running date follows later rows",
            {row(T::loading, "2026-12-05 08:00"), row(T::unloading, "2026-12-07 09:00"), row(T::unloading, "2026-12-06 10:00")}, 0,
            {"2026-12-05 08:00", "2026-12-07 09:00", "2026-12-07 10:00"}},
        {"rows before the edited one are untouched",
            {row(T::loading, "2026-12-09 08:00"), row(T::unloading, "2026-12-01 08:00"), row(T::unloading)}, 1,
            {"2026-12-09 08:00", "2026-12-01 08:00", "2026-12-01 00:00"}},
        {"an undated edited row changes nothing", {row(T::loading), row(T::unloading)}, 0, {"-", "-"}},
    };
    for (const auto& c : cases) {
        // The cascade returns a new list and takes the edited row's index; the rows handed in stay
        // as they were.
        const QList<ActivityFormRow> out = cascadeAppointmentDates(c.rows, c.index);
        QStringList got;
        for (const ActivityFormRow& r : out)
            got.append(text(r.dateTime));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(RouteDraftDates, AppointmentSetterClampsToEarlierDateAndCascades)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    QList<ActivityFormRow> rows{row(ActivityType::loading, "2026-12-05 08:00"), row(ActivityType::unloading),
        row(ActivityType::unloading)};
    // The last row starts with a saved address's appointment mark and a slot end, to show what the
    // cascade touches: it removes the mark when it writes a date, and leaves the slot end alone.
    rows[2].appointmentFromSavedAddress = true;
    rows[2].slotEnd = QTime(17, 0);
    draft.restoreFromSavedStops(rows, false, {}, {});

    // A time before the loading day moves onto that day.
    ActivityFormRow edited = draft.rows()[1];
    edited.dateTime = at("2026-12-03 11:15");
    edited.timeType = ActivityTimeType::fixed;
    draft.applyRowTime(1, edited);
    EXPECT_EQ(text(draft.rows()[1].dateTime), u"2026-12-05 11:15"_qs);
    EXPECT_EQ(text(draft.rows()[2].dateTime), u"2026-12-05 00:00"_qs);
    // A date filled in by the cascade carries no agreed hour, so its time type is none, unlike the
    // fixed time typed into the row above.
    EXPECT_EQ(draft.rows()[2].timeType, ActivityTimeType::none);
    EXPECT_EQ(draft.rows()[2].slotEnd, QTime(17, 0));
    EXPECT_FALSE(draft.rows()[2].appointmentFromSavedAddress);

    // Without a date the row gets the earlier day at midnight.
    ActivityFormRow cleared = draft.rows()[2];
    cleared.dateTime.reset();
    cleared.timeType.reset();
    draft.applyRowTime(2, cleared);
    EXPECT_EQ(text(draft.rows()[2].dateTime), u"2026-12-05 00:00"_qs);
    EXPECT_EQ(draft.rows()[2].timeType, ActivityTimeType::none);

    const RouteDraftState before = draft.state();
    // Index 3 is one past the last row. The whole state is compared, so a stray change in any
    // field it holds would show.
    draft.applyRowTime(3, edited);
    EXPECT_EQ(draft.state(), before);
    EXPECT_EQ(draft.revision(), 1) << "appointments start no calculation";
}

// A slot is a gap between rows, numbered 0 to count, while the result is the row's index after it
// has been taken out. Moving row 0 of 3 to slot 3 therefore gives 2. The gaps on either side of a
// row, such as slots 1 and 2 for row 1, both leave it in place, and anything out of range gives
// -1.
TEST(RouteDraftRows, FinalIndexForSlot)
{
    const struct {
        int from, slot, count, expected;
    } cases[] = {
        {0, 3, 3, 2}, {2, 0, 3, 0}, {1, 1, 3, 1}, {1, 2, 3, 1}, {0, 1, 3, 0},
        {2, 5, 5, 4}, {-1, 0, 3, -1}, {3, 0, 3, -1}, {0, 4, 3, -1}, {0, -1, 3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finalIndexForSlot(c.from, c.slot, c.count), c.expected) << c.from << " " << c.slot;
}

TEST(RouteDraftRows, MoveFirstToEndClearsLegsAroundAndSchedulesFromZero)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    draft.restoreFromSavedStops(locatedRows(4), true, {}, {});
    const QString moved = draft.rows()[0].identity;
    // The second argument is a slot, not an index: slot 3 is the gap before the old row 3, so the
    // row ends at index 2.
    draft.moveRow(0, 3);
    ASSERT_EQ(draft.rows().size(), 4);
    EXPECT_EQ(draft.rows()[2].identity, moved);
    // All three rows in the moved range now have a different neighbour after them, so their leg
    // values no longer describe the route. Row 3 kept its place and its 4000.
    EXPECT_FALSE(draft.rows()[0].distanceToNext);
    EXPECT_FALSE(draft.rows()[1].distanceToNext);
    EXPECT_FALSE(draft.rows()[2].distanceToNext);
    EXPECT_EQ(draft.rows()[3].distanceToNext, 4000.0) << "legs beyond the moved range keep their values";
    clock.advance(250ms);
    EXPECT_EQ(calls.runs, QList<int>{0});

    const RouteDraftState before = draft.state();
    // Slots 1 and 2 both surround row 1 and slot 5 is beyond four rows, so none of these calls may
    // publish a change or start a timer.
    draft.moveRow(1, 1);
    draft.moveRow(1, 2);
    draft.moveRow(0, 5);
    EXPECT_EQ(draft.state(), before);
}

TEST(RouteDraftRows, CommentEditLeavesRouteAndTimersAlone)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    // A usable route with one marker is restored so that an unwanted reset would be visible: the
    // marker, the 1000 on row 0 or the revision would change.
    draft.restoreFromSavedStops(locatedRows(3), true, {LatLng{42, 23}}, {});
    const int revision = draft.revision();
    ActivityFormRow r = draft.rows()[1];
    r.comment = u"Ring the bell"_qs;
    // Assigned goods belong with the comment here: they change what happens at the stop, not where
    // it is, so the route stays valid.
    r.assignedGoodsIds = QList<QString>{u"g1"_qs};
    draft.setRow(1, r);
    EXPECT_EQ(draft.rows()[1].comment, u"Ring the bell"_qs);
    EXPECT_EQ(draft.revision(), revision);
    EXPECT_EQ(draft.state().stopMarkers.size(), 1);
    EXPECT_EQ(draft.rows()[0].distanceToNext, 1000.0);
    EXPECT_FALSE(draft.hasPendingRecalculation());
    EXPECT_FALSE(draft.hasPendingTimeZoneLookup());
}

TEST(RouteDraftRows, LocationRelevance)
{
    ActivityFormRow base = row(ActivityType::loading, nullptr, LatLng{42.0, 23.0});
    // The double space is deliberate. Addresses are compared without regard to case or spacing, so
    // the later variant with other spaces and small letters counts as the same place.
    base.address = u"Sofia,  Bulgaria"_qs;
    const struct {
        const char* name;
        std::function<void(ActivityFormRow&)> change;
        bool relevant;
    } cases[] = {
        {"position within 0.0001", [](ActivityFormRow& r) { r.location->latitude += 0.00005; }, false},
        {"position beyond 0.0001", [](ActivityFormRow& r) { r.location->latitude += 0.0002; }, true},
        // 42.0001 - 42.0 comes out a hair below 0.0001 in binary; it is still a move.
        {"position exactly 0.0001", [](ActivityFormRow& r) { r.location->latitude += 0.0001; }, true},
        {"position removed", [](ActivityFormRow& r) { r.location.reset(); }, true},
        {"address case and spaces", [](ActivityFormRow& r) { r.address = u" sofia, bulgaria "_qs; }, false},
        {"address text", [](ActivityFormRow& r) { r.address = u"Plovdiv"_qs; }, true},
        {"place id", [](ActivityFormRow& r) { r.placeId = u"p1"_qs; }, true},
        {"city level", [](ActivityFormRow& r) { r.isCityLevelLocation = true; }, true},
        {"company name", [](ActivityFormRow& r) { r.companyName = u"ACME"_qs; }, false},
    };
    for (const auto& c : cases) {
        // Each case changes a fresh copy of the base row, so one case's change cannot leak into
        // the next.
        ActivityFormRow changed = base;
        c.change(changed);
        EXPECT_EQ(isLocationRelevantChange(base, changed), c.relevant) << c.name;
    }
}

TEST(RouteDraftRows, AddressChangeInvalidatesFromThePreviousLeg)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    draft.restoreFromSavedStops(locatedRows(4), true, {}, {});
    // Fills the cache for legs 0 to 1, 1 to 2 and 2 to 3, so that the edit below can be checked
    // against the cached results as well as the rows.
    for (int i = 0; i < 3; ++i)
        draft.resultCache().put(i, i + 1, Json(i));
    const int revision = draft.revision();

    ActivityFormRow r = draft.rows()[2];
    r.address = u"Somewhere else"_qs;
    draft.setRow(2, r);
    // The row's address revision rises so that answers for the old text can be told apart, and its
    // zone goes because it belonged to the old place.
    EXPECT_EQ(draft.rows()[2].addressRevision, 1);
    EXPECT_FALSE(draft.rows()[2].timeZone);
    // The edit of stop 2 affects the route from leg 1, so row 0 keeps its distance. The cache is
    // cut one entry earlier: the result for 0 to 1 goes too, as it ends at stop 1, where the
    // recalculation begins.
    EXPECT_EQ(draft.rows()[0].distanceToNext, 1000.0);
    EXPECT_FALSE(draft.rows()[1].distanceToNext);
    EXPECT_FALSE(draft.rows()[3].distanceToNext);
    EXPECT_GT(draft.revision(), revision);
    EXPECT_FALSE(draft.resultCache().lookup(0, 1)) << "the leg into the changed stop";
    EXPECT_FALSE(draft.resultCache().lookup(1, 2));
    EXPECT_FALSE(draft.resultCache().lookup(2, 3));
    // The pause is 250 ms: nothing at 249, the run at the next millisecond. It starts at leg 1,
    // the leg that leads into the changed stop.
    clock.advance(249ms);
    EXPECT_TRUE(calls.runs.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(calls.runs, QList<int>{1});
}

TEST(RouteDraftRows, BurstOfEditsGivesOneRunFromTheEarliestLeg)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    draft.restoreFromSavedStops(locatedRows(5), true, {}, {});
    // An edit of stop n asks for a run from leg n - 1, so these ask for legs 2, 0 and 1. They come
    // 100 ms apart, within one pause, and the run must take the smallest leg, not the last one.
    for (int index : {3, 1, 2}) {
        ActivityFormRow r = draft.rows()[index];
        r.location->longitude += 0.01;
        draft.setRow(index, r);
        clock.advance(100ms);
    }
    clock.advance(250ms);
    EXPECT_EQ(calls.runs, QList<int>{0});
}

// What waits for its pause runs at once when asked (a save asks): a recalculation, and a typed
// address's look-up, which routes its row when the look-up leaves it unplaced; neither runs again
// after the pause.
TEST(RouteDraftRows, PendingRouteWorkRunsAtOnceWhenAsked)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    draft.restoreFromSavedStops(locatedRows(3), true, {}, {});
    EXPECT_FALSE(draft.isRouteWorkPending());

    ActivityFormRow moved = draft.rows()[2];
    moved.location->longitude += 0.01;
    draft.setRow(2, moved);
    EXPECT_TRUE(draft.isRouteWorkPending());
    // Running the pending work uses up the timer as well. The later one-second advance would
    // otherwise bring a second run for the same edit.
    draft.runPendingRouteWork();
    EXPECT_EQ(calls.runs, QList<int>{1});
    EXPECT_FALSE(draft.isRouteWorkPending());

    const QString identity = draft.rows()[1].identity;
    // The call returns the row's new address revision, which the look-up hook receives with the
    // index. The answer is later matched against it.
    const int revision = draft.editStopAddressText(1, u"Plovdiv"_qs);
    EXPECT_TRUE(draft.isRouteWorkPending());
    draft.runPendingRouteWork();
    EXPECT_EQ(calls.resolutions, (QList<std::pair<int, int>>{{1, revision}}));
    // The recording hook brings no place, so row 1 is still unplaced after its look-up and the
    // route is asked for from leg 0, the leg into that row.
    EXPECT_EQ(calls.runs, (QList<int>{1, 0})) << "still unplaced: the calculation looks it up";
    EXPECT_FALSE(draft.hasRowTimer(identity));
    EXPECT_FALSE(draft.isRouteWorkPending());

    // One second is longer than both the 300 ms typing pause and the 250 ms route pause, so a
    // timer left behind would fire here.
    clock.advance(1s);
    EXPECT_EQ(calls.resolutions.size(), 1);
    EXPECT_EQ(calls.runs.size(), 2);

    // A running calculation and its toll estimates are waited for too.
    const int run = draft.startRun();
    draft.publishRunProgress(run, u"Calculating"_qs, QString(), 0);
    EXPECT_TRUE(draft.isRouteWorkPending());
    // The result leaves leg 0 waiting for its toll, so the work stays pending until
    // finishTollEstimate names the same run and leg. A save that stopped waiting at the result
    // would miss the toll.
    draft.applyRunResult(run, draft.rows(), {}, {}, QSet<int>{0});
    EXPECT_TRUE(draft.isRouteWorkPending());
    draft.finishTollEstimate(run, 0);
    EXPECT_FALSE(draft.isRouteWorkPending());
}

TEST(RouteDraftRows, OneLocatedRowClearsTheRoute)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    QList<ActivityFormRow> rows = locatedRows(2);
    // With one position left there is no leg to calculate.
    rows[1].location.reset();
    draft.restoreFromSavedStops(rows, true, {LatLng{42, 23}}, {{LatLng{42, 23}, LatLng{43, 23}}});
    // Asking for a recalculation with fewer than two placed rows removes the drawn route at once
    // and sets no timer, so no line remains for stops that are no longer connected.
    draft.scheduleRecalculation(0);
    EXPECT_FALSE(draft.hasPendingRecalculation());
    EXPECT_TRUE(draft.state().legPolylines.isEmpty());
    EXPECT_TRUE(draft.state().stopMarkers.isEmpty());
    clock.advance(1s);
    EXPECT_TRUE(calls.runs.isEmpty());
}

TEST(RouteDraftRows, TypedAddressWaitsForAPauseAndDropsOlderRevisions)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    const QString identity = draft.rows()[1].identity;

    // Blank text still counts as an edit and raises the revision to 1, which outdates earlier
    // answers. There is nothing to look up, so the row gets no timer.
    EXPECT_EQ(draft.editStopAddressText(1, u"   "_qs), 1);
    EXPECT_EQ(draft.rows()[1].addressResolutionState, ActivityAddressResolutionState::legacy);
    EXPECT_FALSE(draft.hasRowTimer(identity));

    EXPECT_EQ(draft.editStopAddressText(1, u"Sof"_qs), 2);
    clock.advance(200ms);
    // The second keystroke comes 200 ms after the first and restarts the 300 ms pause. If it did
    // not, the 299 ms advance below would already have asked for a look-up.
    EXPECT_EQ(draft.editStopAddressText(1, u"Sofia"_qs), 3);
    EXPECT_EQ(draft.rows()[1].addressResolutionState, ActivityAddressResolutionState::resolving);
    clock.advance(299ms);
    EXPECT_TRUE(calls.resolutions.isEmpty());
    // A stop inserted above moves the row; the timer finds it again by identity.
    draft.moveRow(1, 0);
    clock.advance(1ms);
    // The hook gets the row's index at the time of firing, 0 after the move, and the latest
    // revision, 3. An index stored when typing began would point at the wrong stop.
    EXPECT_EQ(calls.resolutions, (QList<std::pair<int, int>>{{0, 3}}));
    clock.advance(0ms);
    EXPECT_FALSE(draft.hasRowTimer(identity));

    EXPECT_EQ(draft.editStopAddressText(5, u"x"_qs), -1);

    // A pick cancels the pending resolution.
    draft.editStopAddressText(0, u"Plovdiv"_qs);
    EXPECT_TRUE(draft.hasRowTimer(identity));
    EXPECT_TRUE(draft.applyStopLocation(0, u"Plovdiv, BG"_qs, u"BG"_qs, u"place"_qs, LatLng{42.14, 24.75}));
    EXPECT_FALSE(draft.hasRowTimer(identity));
    clock.advance(1s);
    EXPECT_EQ(calls.resolutions.size(), 1);
    EXPECT_TRUE(draft.rows()[0].locationPicked);
    // Five changes: the blank text, "Sof", "Sofia", "Plovdiv" and the pick. The move is not among
    // them, as it leaves the address alone.
    EXPECT_EQ(draft.rows()[0].addressRevision, 5);
}

TEST(RouteDraftRows, InvalidCoordinatesAreNeverStored)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    // A latitude of 91 is outside -90 to 90. The typed text stays for the user to correct, but the
    // place id and country go with the position, since they would otherwise describe a place the
    // row does not have.
    EXPECT_FALSE(draft.applyStopLocation(0, u"Gate 4"_qs, u"BG"_qs, u"p"_qs, LatLng{91, 23}));
    const ActivityFormRow& r = draft.rows()[0];
    EXPECT_EQ(r.address, u"Gate 4"_qs);
    EXPECT_FALSE(r.location);
    EXPECT_FALSE(r.placeId);
    EXPECT_FALSE(r.countryCode);
    EXPECT_EQ(r.addressResolutionState, ActivityAddressResolutionState::reviewRequired);
    EXPECT_EQ(r.addressResolutionIssue, u"invalid-coordinates"_qs);

    // A saved address without coordinates still fills the text and the company name.
    EXPECT_TRUE(draft.applyStopLocation(1, u"Depot"_qs, std::nullopt, u"p2"_qs, std::nullopt, u"ACME"_qs, true));
    EXPECT_EQ(draft.rows()[1].companyName, u"ACME"_qs);
    EXPECT_EQ(draft.rows()[1].addressResolutionIssue, u"invalid-coordinates"_qs);
    // A new draft has two rows, so index 2 is outside and the call is refused despite valid
    // coordinates.
    EXPECT_FALSE(draft.applyStopLocation(2, u"x"_qs, std::nullopt, std::nullopt, LatLng{1, 1}));
    clock.advance(1s);
    EXPECT_TRUE(calls.runs.isEmpty());
    EXPECT_TRUE(calls.timeZoneLookups.isEmpty());
}

TEST(RouteDraftRows, AddAndRemove)
{
    ManualClock clock;
    RouteDraftController draft(clock);
    // With no dated stop before it, a new row gets neither a date nor a time type, and the two
    // stay unset together.
    draft.addRow();
    ASSERT_EQ(draft.rows().size(), 3);
    EXPECT_EQ(draft.rows()[2].activity, ActivityType::unloading);
    EXPECT_FALSE(draft.rows()[2].dateTime);
    EXPECT_FALSE(draft.rows()[2].timeType);

    ActivityFormRow first = draft.rows()[0];
    first.dateTime = at("2026-12-04 09:30");
    draft.setRow(0, first);
    draft.addRow();
    // The new row takes the day of an earlier stop but not its hour: 09:30 on the first stop
    // becomes 00:00 here, with time type none.
    EXPECT_EQ(text(draft.rows()[3].dateTime), u"2026-12-04 00:00"_qs);
    EXPECT_EQ(draft.rows()[3].timeType, ActivityTimeType::none);
    EXPECT_NE(draft.rows()[3].identity, draft.rows()[2].identity);

    const QString identity = draft.rows()[1].identity;
    // Leaves a typed-address timer running on the row, to show that removing the row also cancels
    // its timer.
    draft.editStopAddressText(1, u"Ruse"_qs);
    EXPECT_TRUE(draft.removeRow(1));
    EXPECT_FALSE(draft.hasRowTimer(identity));
    EXPECT_EQ(draft.indexOfRow(identity), -1);
    // Four rows have become three; two more removals leave one, and that one is refused, so the
    // draft never becomes empty.
    EXPECT_TRUE(draft.removeRow(0));
    EXPECT_TRUE(draft.removeRow(0));
    EXPECT_FALSE(draft.removeRow(0)) << "the last stop stays";
    EXPECT_FALSE(draft.removeRow(4));
}

TEST(RouteDraftRows, RestoreFromSavedStops)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    QList<ActivityFormRow> rows = locatedRows(3);
    // Row 1 is the one row without a zone, so the look-up below must name it alone.
    rows[1].timeZone.reset();
    draft.restoreFromSavedStops(rows, true, {LatLng{42, 23}, LatLng{43, 23}}, {{LatLng{42, 23}, LatLng{43, 23}}});
    EXPECT_EQ(draft.state().stopMarkers.size(), 2);
    EXPECT_EQ(draft.state().legPolylines.size(), 1);
    EXPECT_EQ(draft.rows()[0].distanceToNext, 1000.0);
    clock.advance(1s);
    EXPECT_TRUE(calls.timeZoneLookups.isEmpty()) << "a usable stored route needs no look-up";

    // The same rows with the route marked unusable: markers, lines and leg values are dropped
    // together, and the missing zone is asked for after 120 ms. No calculation is started, because
    // opening a saved order is not an edit.
    draft.restoreFromSavedStops(rows, false, {LatLng{42, 23}}, {{LatLng{42, 23}, LatLng{43, 23}}});
    EXPECT_TRUE(draft.state().stopMarkers.isEmpty());
    EXPECT_TRUE(draft.state().legPolylines.isEmpty());
    EXPECT_FALSE(draft.rows()[0].distanceToNext);
    clock.advance(120ms);
    EXPECT_EQ(calls.timeZoneLookups, QList<QList<int>>{{1}});
    EXPECT_TRUE(calls.runs.isEmpty());
}

TEST(RouteDraftRows, ReplaceRowsNormalisesAndSchedules)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    QList<ActivityFormRow> rows = locatedRows(3);
    for (ActivityFormRow& r : rows)
        r.timeZone.reset();
    // A row with text but no position cannot be placed on its own, so it is put up for review. It
    // is also left out of the zone look-up, which needs coordinates.
    ActivityFormRow typed = row(ActivityType::unloading);
    typed.address = u"Only text"_qs;
    rows.append(typed);
    draft.replaceRows(rows, {StopPlanIssue{u"c"_qs, u"m"_qs, true}});
    EXPECT_TRUE(draft.state().importedFromDocument);
    EXPECT_EQ(draft.rows()[3].addressResolutionState, ActivityAddressResolutionState::reviewRequired);
    EXPECT_EQ(draft.rows()[3].addressResolutionIssue, u"address-not-resolved"_qs);
    clock.advance(120ms);
    EXPECT_EQ(calls.timeZoneLookups, (QList<QList<int>>{{0, 1, 2}}));
    // 120 and 130 ms add up to the 250 ms route pause, so the zones are asked for before the route
    // runs.
    clock.advance(130ms);
    EXPECT_EQ(calls.runs, QList<int>{0});
}

TEST(RouteDraftRows, ImportedRowsForReviewWaitForTheValidation)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    // Cached results are keyed by stop indices. After an import the same indices mean other stops,
    // so an entry that survived would give a leg of the old route.
    draft.resultCache().put(0, 1, Json::object());
    draft.replaceRowsForReview(locatedRows(3), {StopPlanIssue{u"c"_qs, u"m"_qs, false}});
    EXPECT_TRUE(draft.state().importedFromDocument);
    EXPECT_EQ(draft.state().stopPlanIssues.size(), 1);
    EXPECT_EQ(draft.rows().size(), 3);
    EXPECT_EQ(draft.resultCache().size(), 0);
    clock.advance(1s);
    EXPECT_TRUE(calls.runs.isEmpty()) << "the validation starts the route, not the rows";
    EXPECT_TRUE(calls.timeZoneLookups.isEmpty());
    // A delayed run from leg 1 is waiting when a run from leg 0 is asked for directly. The direct
    // one runs at once and cancels the other, so a single call is recorded.
    draft.scheduleRecalculation(1);
    draft.calculateRoute(0);
    EXPECT_EQ(calls.runs, QList<int>{0});
    clock.advance(1s);
    EXPECT_EQ(calls.runs, QList<int>{0}) << "the pending run gave way to the one asked for";

    draft.replaceRowsForReview({}, {});
    EXPECT_EQ(draft.rows().size(), 2) << "no rows become the two default rows";
}

TEST(RouteDraftRows, RowsTheCalculationCouldNotPlaceNeedReview)
{
    ManualClock clock;
    Calls calls;
    RouteDraftController draft(clock, recordingHooks(calls));
    QList<ActivityFormRow> rows = locatedRows(3);
    // Fills the place fields and the zone flags on all rows, so that the checks can see them
    // cleared on the marked row and kept on the others.
    for (ActivityFormRow& r : rows) {
        r.placeId = u"place"_qs;
        r.countryCode = u"BG"_qs;
        r.timeZoneSource = TripActivityTimeZoneSource::automatic;
        r.timeZonePending = true;
    }
    draft.restoreFromSavedStops(rows, true, {LatLng{42.0, 23.0}}, {{LatLng{42.0, 23.0}, LatLng{43.0, 23.0}}});
    draft.resultCache().put(1, 2, Json::object());
    const int revision = draft.revision();

    // Index 7 is outside three rows and is skipped without affecting row 1.
    draft.markRowsUnresolved(draft.rows(), {1, 7});
    const ActivityFormRow& marked = draft.rows()[1];
    EXPECT_EQ(marked.addressResolutionState, ActivityAddressResolutionState::reviewRequired);
    EXPECT_EQ(marked.addressResolutionIssue, u"place-details-unresolved"_qs);
    EXPECT_FALSE(marked.location || marked.placeId || marked.countryCode || marked.timeZone || marked.timeZoneSource);
    EXPECT_FALSE(marked.timeZonePending);
    // The address text survives, so the user still sees which stop has to be corrected.
    EXPECT_EQ(marked.address, u"Stop 1"_qs);
    // Only row 1 is marked (7 lies outside), but no row keeps its leg.
    for (int i : {0, 2}) {
        EXPECT_EQ(draft.rows()[i].addressResolutionState, ActivityAddressResolutionState::resolved) << i;
        EXPECT_EQ(draft.rows()[i].placeId, u"place"_qs) << i;
    }
    // One unplaced stop breaks the whole route, so leg values, lines, markers and cached results
    // go for all rows, even where the place itself is still good.
    for (const ActivityFormRow& r : draft.rows())
        EXPECT_FALSE(r.distanceToNext || r.timeToNext);
    EXPECT_TRUE(draft.state().legPolylines.isEmpty());
    EXPECT_TRUE(draft.state().stopMarkers.isEmpty());
    EXPECT_FALSE(draft.state().isCalculating);
    EXPECT_EQ(draft.resultCache().size(), 0);
    EXPECT_GT(draft.revision(), revision) << "the running calculation is dropped";
}

TEST(RouteDraftRows, ClearRowRouteFieldsAndStaleLegs)
{
    QList<ActivityFormRow> rows = locatedRows(3);
    // Clearing starts at the given row and runs to the end, so row 0 keeps its leg. A negative
    // start counts as 0.
    clearRowRouteFields(rows, 1);
    EXPECT_EQ(rows[0].distanceToNext, 1000.0);
    EXPECT_FALSE(rows[1].distanceToNext);
    EXPECT_FALSE(rows[2].timeToNext);
    clearRowRouteFields(rows, -3);
    EXPECT_FALSE(rows[0].distanceToNext);

    RouteResultCache cache;
    cache.put(0, 1, Json(1));
    cache.put(1, 2, Json(2));
    cache.put(0, 3, Json(3));
    // An entry stays if it ends before the given stop. With 2, the leg 0 to 1 stays, while 1 to 2
    // and also 0 to 3 go, since the latter reaches past the changed part.
    cache.dropStaleLegEntries(2);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(cache.lookup(0, 1));
}

TEST(RouteDraftRows, OutdatedTollEstimateChangesNothing)
{
    ManualClock clock;
    RouteDraftController draft(clock);
    const int revision = draft.revision();
    // Changing the engine raises the revision, so the estimate below arrives with an outdated run
    // number.
    draft.routingEngineChanged();
    draft.finishTollEstimate(revision, 0);
    EXPECT_GT(draft.revision(), revision);
    EXPECT_TRUE(draft.state().pendingTollLegs.isEmpty());
}

// A route result arrives after the user set an appointment, wrote a comment or the time zone was
// found: those stay, and the legs are the run's. Both ways a route is applied: a finished run and
// a chosen alternative.
TEST(RouteDraftRows, ARouteThatArrivesLateKeepsTheEditsMadeWhileItRan)
{
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a chosen alternative" : "a finished run");
        ManualClock clock;
        RouteDraftController draft(clock);
        QList<ActivityFormRow> start = locatedRows(2);
        start[0].timeZone.reset();
        // Restoring without a usable route clears the leg values, so any distance seen at the end
        // must come from the result that is applied.
        draft.restoreFromSavedStops(start, false, {}, {});
        const int run = draft.startRun();
        // What the run read, routed.
        QList<ActivityFormRow> routed = draft.rows();
        routed[0].distanceToNext = 42000.0;
        routed[0].timeToNext = 3600;
        routed[0].routePointsToNext = QList<QList<double>>{{42.0, 23.0}, {43.0, 23.0}};
        // Meanwhile: the loading's day, a comment on the unloading, the loading's time zone.
        ActivityFormRow dated = draft.rows()[0];
        dated.dateTime = at("2026-12-29 00:00");
        dated.timeType = ActivityTimeType::none;
        dated.timeZone = u"Europe/Sofia"_qs;
        // Replaces all rows without starting a new revision, which is why the run is still current
        // afterwards. The untouched row is passed along because the call takes the full list.
        draft.setRowsKeepingRoute({dated, draft.rows()[1]});
        ActivityFormRow commented = draft.rows()[1];
        commented.comment = u"Ramp 4"_qs;
        draft.setRowsKeepingRoute({draft.rows()[0], commented});
        // If the edits had outdated the run, its result would be dropped and the checks below
        // would say nothing about merging.
        ASSERT_TRUE(draft.isRunCurrent(run));

        if (chosen)
            draft.applyChosenRoute(routed, {}, {});
        else
            draft.applyRunResult(run, routed, {}, {}, {});
        ASSERT_EQ(draft.rows().size(), 2);
        EXPECT_EQ(text(draft.rows()[0].dateTime), u"2026-12-29 00:00"_qs);
        EXPECT_EQ(draft.rows()[0].timeType, ActivityTimeType::none);
        EXPECT_EQ(draft.rows()[0].timeZone, u"Europe/Sofia"_qs);
        EXPECT_EQ(draft.rows()[1].comment, u"Ramp 4"_qs);
        EXPECT_EQ(draft.rows()[0].distanceToNext, 42000.0);
        EXPECT_EQ(draft.rows()[0].timeToNext, 3600);
        EXPECT_EQ(draft.rows()[0].routePointsToNext, routed[0].routePointsToNext);
        EXPECT_FALSE(draft.state().isCalculating);
    }
}

// A typed address that was not picked: its check's answer is written while the row still shows
// that text at that revision; a found place resolves the row and routes again, an answer without
// a position leaves the row for review; an answer to older text or another revision changes
// nothing.
TEST(RouteDraftRows, ATypedAddressTakesItsCheckedPlace)
{
    AddressResolution found;
    found.status = SafeAddressResolutionStatus::resolved;
    found.formattedAddress = u"Port Varna, 9000 Varna, Bulgaria"_qs;
    found.placeId = u"fake-port-varna"_qs;
    found.lat = 43.19;
    found.lng = 27.91;
    found.countryCode = u"BG"_qs;
    AddressResolution missing;
    missing.errorKey = u"no-results"_qs;
    // A place named but without coordinates: none of it is kept.
    AddressResolution vague;
    vague.formattedAddress = u"Varna, Bulgaria"_qs;
    vague.placeId = u"fake-varna"_qs;
    vague.countryCode = u"BG"_qs;
    vague.isCityLevelLocation = true;
    vague.errorKey = u"invalid-coordinates"_qs;
    // The offset is added to the revision returned by the edit, so 0 is a current answer and -1 an
    // older one. The text is what the answer claims to have checked.
    struct Case {
        const char* name;
        AddressResolution answer;
        int revisionOffset;
        QString text;
        ActivityAddressResolutionState state;
        QString address;
        std::optional<QString> issue;
        bool routed;
    };
    const Case cases[] = {
        {"a place found", found, 0, u"port  VARNA"_qs, ActivityAddressResolutionState::resolved, found.formattedAddress.value(),
            std::nullopt, true},
        {"nothing found", missing, 0, u"Port Varna"_qs, ActivityAddressResolutionState::reviewRequired, u"Port Varna"_qs,
            u"no-results"_qs, false},
        {"a place without coordinates", vague, 0, u"Port Varna"_qs, ActivityAddressResolutionState::reviewRequired, u"Port Varna"_qs,
            u"invalid-coordinates"_qs, false},
        {"an older revision", found, -1, u"Port Varna"_qs, ActivityAddressResolutionState::resolving, u"Port Varna"_qs,
            std::nullopt, false},
        {"other text", found, 0, u"Port Burgas"_qs, ActivityAddressResolutionState::resolving, u"Port Varna"_qs,
            std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        Calls calls;
        RouteDraftController draft(clock, recordingHooks(calls));
        // Both rows start placed. When row 0 gets its place back there are two positions again,
        // which is what a route run needs.
        draft.restoreFromSavedStops(locatedRows(2), true, {}, {});
        const int revision = draft.editStopAddressText(0, u"Port Varna"_qs);
        clock.advance(1s);
        ASSERT_FALSE(calls.resolutions.isEmpty()) << "the check is asked once the typing pauses";
        // Forgets runs recorded before the answer, so that the last check sees those the answer
        // itself caused.
        calls.runs.clear();
        // The row is named by identity, not by index, because it may have moved while the check
        // was under way.
        draft.applyTypedAddressResolution(draft.rows()[0].identity, revision + c.revisionOffset, c.text, c.answer);
        const ActivityFormRow& row = draft.rows()[0];
        EXPECT_EQ(row.addressResolutionState, c.state);
        EXPECT_EQ(row.address, c.address);
        EXPECT_EQ(row.addressResolutionIssue, c.issue);
        // Typing has already taken away the restored position, so a dropped answer leaves the row
        // resolving and without a location. Only the found place brings one back.
        EXPECT_EQ(row.location.has_value(), c.state == ActivityAddressResolutionState::resolved);
        if (c.state == ActivityAddressResolutionState::reviewRequired) {
            // The answer without coordinates named a place, a country and a city level. Keeping
            // them would make an unplaced row look partly resolved.
            EXPECT_FALSE(row.placeId || row.countryCode || row.isCityLevelLocation);
        }
        // Long enough for the 250 ms route pause, so a missing run means that none was scheduled.
        clock.advance(1s);
        EXPECT_EQ(!calls.runs.isEmpty(), c.routed);
    }
}

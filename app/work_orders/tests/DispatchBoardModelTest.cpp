/*
 * Runs the dispatch board's model, search, texts and drop rules on small hand-made work orders and
 * compares the results with fixed expectations. Text times become wall or UTC instants, these go
 * into stops and trips, and buildDispatchBoard() turns trips and a week() view into rows, which
 * strip() reduces to strings such as "OOU....". Tables of named cases carry much of the checking,
 * and the name is printed with a failure. The tests share no changing state; only the zone suite
 * sets something up around its test, a local time zone.
 */
#include "core/shell/AppStrings.h"
#include "domain/tests/catalogue/TripStops.h"
#include "work_orders/dispatch/DispatchAssignment.h"
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "testing/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace quorvane {
namespace {

// Keeps the digits of the text as a wall-clock reading: "2026-12-14T08:00:00" is 08:00 on the 14th
// at the stop. The parsed microseconds are handed on unchanged. The text must parse, as the result
// is dereferenced unchecked.
Instant boardWall(const char* text)
{
    const Instant parsed = *Instant::parseIso(QString::fromLatin1(text));
    return Instant::fromLocalMicros(parsed.microsSinceEpoch());
}

// For texts ending in Z that name a real instant. The board places these on Sofia days, so near
// midnight the day can differ from the one written in the text.
Instant utc(const char* text)
{
    return *Instant::parseIso(QString::fromLatin1(text));
}

TripActivity boardStop(TripActivityType type, const char* when, const char* address = "1000 Sofia")
{
    return testing::tripStop(type, address, boardWall(when));
}

// A null truck or driver leaves that id and name unset, which puts the order among the unassigned
// when the board groups by that resource. Truck "t1" gets the plate "CB T1". By default there is a
// truck and no driver.
Trip boardTrip(const char* id, QList<TripActivity> stops, const char* truck = "t1", const char* driver = nullptr)
{
    Trip t;
    t.id = QString::fromLatin1(id);
    t.tripNumber = u"WO-"_qs + t.id;
    t.status = u"active"_qs;
    t.activities = std::move(stops);
    // Creation and last update lie outside the weeks shown in these tests, so an order with stops
    // can only reach a board through its stops.
    t.createdAt = utc("2026-12-01T08:00:00Z");
    t.updatedAt = utc("2026-12-02T08:00:00Z");
    if (truck) {
        t.truckId = QString::fromLatin1(truck);
        t.truckPlateNumber = u"CB "_qs + t.truckId->toUpper();
    }
    if (driver) {
        t.driverId = QString::fromLatin1(driver);
        t.driverName = u"Driver "_qs + *t.driverId;
    }
    return t;
}

// A work order without stops spans its creation to its last update (UTC instants).
Trip stoplessTrip(const char* createdAt, const char* updatedAt)
{
    // An empty stop list makes the board use the two instants set below. With 21:59Z on 14
    // December and 22:30Z on the 15th, Sofia reads 23:59 on the 14th and 00:30 on the 16th, which
    // gives "OOO....".
    Trip t = boardTrip("a", {});
    t.createdAt = utc(createdAt);
    t.updatedAt = utc(updatedAt);
    return t;
}

DispatchBoardView week(QDate first, DispatchBoardGroupMode mode = DispatchBoardGroupMode::truck, int days = 7)
{
    DispatchBoardView view;
    view.firstDay = first;
    view.days = days;
    view.groupMode = mode;
    return view;
}

// Which cells of the row's window hold the work order: "O" occupying, "U" unloading, "." neither.
QString strip(const DispatchResourceRow& row, const QString& id)
{
    QString out;
    for (const DispatchDayCell& cell : row.cells) {
        // One character per cell, so the string is as long as the window. An order found in both
        // lists of a cell shows as "O".
        bool occ = false, unl = false;
        for (const DispatchBooking& b : cell.occupying)
            occ = occ || b.trip.id == id;
        for (const DispatchBooking& b : cell.unloading)
            unl = unl || b.trip.id == id;
        out += occ ? u'O' : (unl ? u'U' : u'.');
    }
    return out;
}

// Weeks starting here end on Sunday 20 December. Sofia is then at UTC+2, which the expected days
// for UTC instants rely on.
const QDate kBoardMonday(2026, 12, 14);

// The rule under test: an order occupies each day from its start to its end, except that a final
// unloading turns the last day into an unloading day. When start and end share a day, it stays
// occupied.
TEST(DispatchBoardModel, Occupancy)
{
    using T = TripActivityType;
    const struct {
        const char* name;
        Trip trip;
        QDate first;
        const char* expected;
    } cases[] = {
        {"one day ending with an unloading occupies that day",
            boardTrip("a", {boardStop(T::loading, "2026-12-14T08:00:00"), boardStop(T::unloading, "2026-12-14T16:00:00")}), kBoardMonday, "O......"},
        {"Monday to Wednesday unloading: Monday and Tuesday, unloading on Wednesday",
            boardTrip("a", {boardStop(T::loading, "2026-12-14T08:00:00"), boardStop(T::unloading, "2026-12-16T10:00:00")}), kBoardMonday, "OOU...."},
        {"the window starting on the unloading day lists only the unloading",
            boardTrip("a", {boardStop(T::loading, "2026-12-14T08:00:00"), boardStop(T::unloading, "2026-12-16T10:00:00")}), kBoardMonday.addDays(2), "U......"},
        {"an unloading after the window's last day is not listed",
            boardTrip("a", {boardStop(T::loading, "2026-12-19T08:00:00"), boardStop(T::unloading, "2026-12-22T10:00:00")}), kBoardMonday, ".....OO"},
        {"an unloading on the window's last day",
            boardTrip("a", {boardStop(T::loading, "2026-12-19T08:00:00"), boardStop(T::unloading, "2026-12-20T10:00:00")}), kBoardMonday, ".....OU"},
        {"a last stop that is a loading occupies its day",
            boardTrip("a", {boardStop(T::unloading, "2026-12-14T08:00:00"), boardStop(T::loading, "2026-12-16T10:00:00")}), kBoardMonday, "OOO...."},
        {"a slot end decides the last stop",
            [] {
                // The third stop begins last, at 09:00 on the 15th, but the second gets a slot end
                // at 12:00 on the 16th. That later end makes the unloading the last stop, hence
                // "OOU....".
                Trip t = boardTrip("a", {boardStop(T::loading, "2026-12-14T08:00:00"), boardStop(T::unloading, "2026-12-15T08:00:00"),
                                       boardStop(T::loading, "2026-12-15T09:00:00")});
                t.activities[1].slotEndTime = boardWall("2026-12-16T12:00:00");
                return t;
            }(),
            kBoardMonday, "OOU...."},
        {"equal times: the later stop in the list is the last stop",
            boardTrip("a", {boardStop(T::loading, "2026-12-14T08:00:00"), boardStop(T::loading, "2026-12-15T08:00:00"),
                          boardStop(T::unloading, "2026-12-15T08:00:00")}),
            kBoardMonday, "OU....."},
        {"a work order without stops: creation to last update, no adjustment",
            stoplessTrip("2026-12-15T08:00:00Z", "2026-12-17T08:00:00Z"), kBoardMonday, ".OOO..."},
        {"the estimated completion ends it",
            [] {
                // The last stop is a loading on the 15th. The estimate, 10:00 Sofia time on the
                // 17th, moves the end there, so four full days are occupied, with no unloading
                // day.
                Trip t = boardTrip("a", {boardStop(T::loading, "2026-12-14T08:00:00"), boardStop(T::loading, "2026-12-15T10:00:00")});
                t.estimatedCompletion = utc("2026-12-17T08:00:00Z");
                return t;
            }(),
            kBoardMonday, "OOOO..."},
        {"an end at 23:30 UTC is the next Sofia day",
            stoplessTrip("2026-12-14T21:59:00Z", "2026-12-15T22:30:00Z"), kBoardMonday, "OOO...."},
    };
    for (const auto& c : cases) {
        const DispatchBoardModel model = buildDispatchBoard(week(c.first), {c.trip});
        ASSERT_EQ(model.rows.size(), 1) << c.name;
        EXPECT_EQ(strip(model.rows[0], u"a"_qs), QString::fromLatin1(c.expected)) << c.name;
        // The count is one also when the window shows nothing but the unloading.
        EXPECT_EQ(model.rows[0].bookingCount(), 1) << c.name;
    }
}

TEST(DispatchBoardModel, UnloadingOnlyRowCountsNoBookedDay)
{
    using T = TripActivityType;
    // The window opens on Wednesday the 16th, the unloading day, so the loading and the days on
    // the road lie before it. The booking still belongs to the row and counts as another entry of
    // the cell, but adds no occupied day and no id to workOrderIds.
    const DispatchBoardModel model = buildDispatchBoard(week(kBoardMonday.addDays(2)),
        {boardTrip("a", {boardStop(T::loading, "2026-12-14T08:00:00"), boardStop(T::unloading, "2026-12-16T10:00:00")})});
    EXPECT_EQ(model.rows[0].occupiedDayCount, 0);
    EXPECT_EQ(model.rows[0].bookingCount(), 1);
    EXPECT_EQ(model.rows[0].cells[0].otherEntries, 1);
    EXPECT_TRUE(model.rows[0].cells[0].workOrderIds.isEmpty());
}

TEST(DispatchBoardModel, VisibilityAndGrouping)
{
    using T = TripActivityType;
    Trip cancelled = boardTrip("c", {boardStop(T::loading, "2026-12-15T08:00:00")});
    cancelled.status = u"cancelled"_qs;
    Trip completed = boardTrip("d", {boardStop(T::loading, "2026-12-15T08:00:00")});
    completed.status = u"completed"_qs;
    // Ends one minute before the window opens, and the next order starts at the first moment after
    // it closes. Together they pin both outer edges.
    const Trip before = boardTrip("e", {boardStop(T::loading, "2026-12-10T08:00:00"), boardStop(T::unloading, "2026-12-13T23:59:00")});
    const Trip after = boardTrip("f", {boardStop(T::loading, "2026-12-21T00:00:00")});
    // Touches the window only by its unloading at 00:00 on the first day, which is enough to be
    // shown.
    const Trip firstDay = boardTrip("g", {boardStop(T::loading, "2026-12-10T08:00:00"), boardStop(T::unloading, "2026-12-14T00:00:00")});
    const Trip lastDay = boardTrip("h", {boardStop(T::loading, "2026-12-20T23:59:00")}, "t2");
    const Trip truckOnly = boardTrip("i", {boardStop(T::loading, "2026-12-16T08:00:00")}, "t3");
    const Trip driverOnly = boardTrip("j", {boardStop(T::loading, "2026-12-16T09:00:00")}, nullptr, "d1");
    const QList<Trip> all{cancelled, completed, before, after, firstDay, lastDay, truckOnly, driverOnly};

    DispatchBoardModel model = buildDispatchBoard(week(kBoardMonday), all);
    EXPECT_EQ(model.workOrderCount, 4) << "g, h, i and j";
    // One row each for t1, t2 and t3; the order with only a driver has no truck to be grouped
    // under.
    EXPECT_EQ(model.rows.size(), 3);
    EXPECT_EQ(model.unassignedCount, 1);
    ASSERT_EQ(model.unassigned.size(), 1);
    EXPECT_EQ(model.unassigned[0].trip.id, u"j"_qs);
    EXPECT_TRUE(model.unassigned[0].warnings.isEmpty());
    EXPECT_EQ(model.days.size(), 7);
    EXPECT_EQ(model.days.last(), QDate(2026, 12, 20));

    DispatchBoardView withCompleted = week(kBoardMonday);
    withCompleted.showCompleted = true;
    EXPECT_EQ(buildDispatchBoard(withCompleted, all).workOrderCount, 5) << "the completed one too, never the cancelled";

    model = buildDispatchBoard(week(kBoardMonday, DispatchBoardGroupMode::driver), all);
    // Only one visible order has a driver, so it makes the single row, and the three with trucks
    // move to the unassigned.
    EXPECT_EQ(model.rows.size(), 1);
    EXPECT_EQ(model.unassignedCount, 3) << "the work orders with a truck but no driver";

    const DispatchBoardModel empty = buildDispatchBoard(week(kBoardMonday), {});
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_TRUE(empty.unassigned.isEmpty());
    EXPECT_EQ(empty.workOrderCount + empty.unassignedCount + empty.warningCount, 0);
    EXPECT_EQ(empty.days.size(), 7);
}

TEST(DispatchBoardModel, ConflictSweep)
{
    using T = TripActivityType;
    // Both stops are loadings, so no final unloading changes the last day, and the booking runs
    // exactly from the first time to the second.
    const auto span = [](const char* id, const char* from, const char* to, const char* truck = "t1", const char* driver = "d1") {
        return boardTrip(id, {boardStop(T::loading, from), boardStop(T::loading, to)}, truck, driver);
    };
    // The cases follow one reference booking, the one that ends latest so far. Where a longer
    // booking takes over, a ends at 10:00 and b at 18:00, so c at 17:00 is held against b; against
    // a it would pass unmarked. Booking d starts at 19:00, just as c ends, and stays clear.
    const struct {
        const char* name;
        QList<Trip> trips;
        // Decides which resource forms the rows and so which clashes can be seen: two orders on t1
        // with different drivers land in separate rows under driver grouping, and neither is
        // marked.
        DispatchBoardGroupMode mode;
        // Must be written in sorted order, since the found ids are sorted before the comparison.
        QStringList marked;
    } cases[] = {
        {"touching bookings do not conflict",
            {span("a", "2026-12-15T06:00:00", "2026-12-15T10:00:00"), span("b", "2026-12-15T10:00:00", "2026-12-15T12:00:00")},
            DispatchBoardGroupMode::truck, {}},
        {"a minute of overlap marks both",
            {span("a", "2026-12-15T06:00:00", "2026-12-15T10:00:00"), span("b", "2026-12-15T09:59:00", "2026-12-15T12:00:00")},
            DispatchBoardGroupMode::truck, {u"a"_qs, u"b"_qs}},
        {"the other grouping reports nothing",
            {span("a", "2026-12-15T06:00:00", "2026-12-15T10:00:00", "t1", "d1"),
                span("b", "2026-12-15T09:59:00", "2026-12-15T12:00:00", "t1", "d2")},
            DispatchBoardGroupMode::driver, {}},
        {"A 08-20 stays the reference for B 09-10 and C 11-12",
            {span("a", "2026-12-15T08:00:00", "2026-12-15T20:00:00"), span("b", "2026-12-15T09:00:00", "2026-12-15T10:00:00"),
                span("c", "2026-12-15T11:00:00", "2026-12-15T12:00:00")},
            DispatchBoardGroupMode::driver, {u"a"_qs, u"b"_qs, u"c"_qs}},
        {"a longer overlapping booking becomes the reference",
            {span("a", "2026-12-15T08:00:00", "2026-12-15T10:00:00"), span("b", "2026-12-15T09:00:00", "2026-12-15T18:00:00"),
                span("c", "2026-12-15T17:00:00", "2026-12-15T19:00:00"), span("d", "2026-12-15T19:00:00", "2026-12-15T20:00:00")},
            DispatchBoardGroupMode::truck, {u"a"_qs, u"b"_qs, u"c"_qs}},
        {"different trucks never conflict",
            {span("a", "2026-12-15T08:00:00", "2026-12-15T10:00:00", "t1"), span("b", "2026-12-15T09:00:00", "2026-12-15T18:00:00", "t2")},
            DispatchBoardGroupMode::truck, {}},
    };
    for (const auto& c : cases) {
        const DispatchBoardModel model = buildDispatchBoard(week(kBoardMonday, c.mode), c.trips);
        QStringList marked;
        int warnings = 0;
        for (const DispatchResourceRow& row : model.rows) {
            for (const DispatchBooking& booking : row.bookings) {
                if (!booking.warnings.isEmpty()) {
                    marked.append(booking.trip.id);
                    EXPECT_EQ(booking.warnings.first(), c.mode == DispatchBoardGroupMode::truck ? u"truck_double_booked"_qs
                                                                                                : u"driver_double_booked"_qs);
                }
                warnings += int(booking.warnings.size());
            }
        }
        marked.sort();
        EXPECT_EQ(marked, c.marked) << c.name;
        // The total counts warnings per booking, so one overlapping pair adds to it at both of its
        // bookings.
        EXPECT_EQ(model.warningCount, warnings) << c.name;
    }
}

TEST(DispatchBoardModel, RowLabelsTrailersAndOrder)
{
    using T = TripActivityType;
    Trip zeta = boardTrip("a", {boardStop(T::loading, "2026-12-15T08:00:00")}, "t1", "d1");
    zeta.truckPlateNumber = u"Zeta"_qs;
    Trip alpha = boardTrip("b", {boardStop(T::loading, "2026-12-15T08:00:00")}, "t2", "d2");
    alpha.truckPlateNumber = u"alpha"_qs;
    // Labels sort by character code: C, X and Z, then small a, then the Cyrillic letters. This
    // plate looks Latin but is typed in Cyrillic, so it comes last.
    Trip cyrillic = boardTrip("c", {boardStop(T::loading, "2026-12-15T08:00:00")}, "t3");
    cyrillic.truckPlateNumber = u"СВ 1111"_qs;
    Trip latin = boardTrip("d", {boardStop(T::loading, "2026-12-15T08:00:00")}, "t4");
    latin.truckPlateNumber = u"XB 1111"_qs;
    // This truck pulls R1 on the 16th and R2 on the 17th. The row then leaves trailerId unset and
    // sets hasMultipleTrailers instead of picking one.
    Trip twoTrailersA = boardTrip("e", {boardStop(T::loading, "2026-12-16T08:00:00")}, "t5");
    twoTrailersA.trailerId = u"r1"_qs;
    twoTrailersA.trailerPlateNumber = u"R1"_qs;
    Trip twoTrailersB = boardTrip("f", {boardStop(T::loading, "2026-12-17T08:00:00")}, "t5");
    twoTrailersB.trailerId = u"r2"_qs;
    twoTrailersB.trailerPlateNumber = u"R2"_qs;
    const Trip noTrailer = boardTrip("g", {boardStop(T::loading, "2026-12-16T08:00:00")}, "t6");
    Trip oneTrailer = boardTrip("h", {boardStop(T::loading, "2026-12-16T08:00:00")}, "t7");
    oneTrailer.trailerId = u"r1"_qs;
    oneTrailer.trailerPlateNumber = u"R1"_qs;

    const DispatchBoardModel trucks =
        buildDispatchBoard(week(kBoardMonday), {alpha, cyrillic, latin, zeta, twoTrailersA, twoTrailersB, noTrailer, oneTrailer});
    QStringList labels;
    for (const DispatchResourceRow& row : trucks.rows)
        labels.append(row.label);
    EXPECT_EQ(labels, (QStringList{u"CB T5"_qs, u"CB T6"_qs, u"CB T7"_qs, u"XB 1111"_qs, u"Zeta"_qs, u"alpha"_qs, u"СВ 1111"_qs}))
        << "capitals before small letters, Latin before Cyrillic";
    const auto row = [&](const char* id) {
        for (const DispatchResourceRow& r : trucks.rows)
            if (r.resourceId == QString::fromLatin1(id))
                return r;
        // An unknown id gives a default row and no failure of its own; the label check above is
        // what shows that the rows asked for are present.
        return DispatchResourceRow{};
    };
    EXPECT_TRUE(row("t5").hasMultipleTrailers);
    EXPECT_FALSE(row("t5").trailerId);
    EXPECT_FALSE(row("t6").hasMultipleTrailers);
    EXPECT_FALSE(row("t6").trailerPlate);
    EXPECT_EQ(row("t7").trailerPlate, u"R1"_qs);
    EXPECT_EQ(row("t5").bookingCount(), 2);
    EXPECT_EQ(row("t5").label, u"CB T5"_qs);

    Trip nameless1 = boardTrip("x", {boardStop(T::loading, "2026-12-15T08:00:00")}, nullptr, "d8");
    // The id stays and only the name goes. Both orders get the label "Assigned driver", yet they
    // form two rows, so rows are keyed by driver id and not by label.
    nameless1.driverName.reset();
    Trip nameless2 = boardTrip("y", {boardStop(T::loading, "2026-12-15T08:00:00")}, nullptr, "d9");
    nameless2.driverName.reset();
    const DispatchBoardModel drivers = buildDispatchBoard(week(kBoardMonday, DispatchBoardGroupMode::driver), {nameless1, nameless2});
    ASSERT_EQ(drivers.rows.size(), 2);
    EXPECT_EQ(drivers.rows[0].label, u"Assigned driver"_qs);
    EXPECT_EQ(drivers.rows[1].label, u"Assigned driver"_qs);
    // The model keeps the English text whatever the language; dispatchRowDisplayLabel() turns it
    // into the shown one.
    EXPECT_EQ(dispatchRowDisplayLabel(AppStrings::bulgarian(), drivers.rows[0]), u"Назначен шофьор"_qs);
    EXPECT_EQ(dispatchRowDisplayLabel(AppStrings::english(), drivers.rows[0]), u"Assigned driver"_qs);
    EXPECT_FALSE(drivers.rows[0].hasMultipleTrailers);
}

// Grouped by truck, with a work order in the window, every truck of the fleet has a row, booked or
// not: an idle one with its plate as label, its trailer and free days, sorted among the booked
// rows; a booked truck keeps the row its work orders make; trailers and vehicles without an id
// give none, nor does the driver grouping or a window without work orders.
TEST(DispatchBoardModel, IdleFleetTrucksHaveRowsToDropOnto)
{
    using T = TripActivityType;
    // Leaving out the type leaves vehicleType unset, and t8 below shows that such a vehicle still
    // gets a row, while the one typed "Trailer" does not.
    const auto vehicle = [](const char* id, const char* plate, const char* type = nullptr) {
        Truck truck;
        truck.id = QString::fromLatin1(id);
        truck.plateNumber = QString::fromLatin1(plate);
        if (type)
            truck.vehicleType = QString::fromLatin1(type);
        return truck;
    };
    Truck idle = vehicle("t9", "CA 1234 KX", "truck");
    idle.trailerId = u"r1"_qs;
    idle.trailerPlateNumber = u"CA 5678 EE"_qs;
    // The fleet knows t1 as "CB T1 (fleet)", the order as "CB T1". The different plates reveal
    // which source made the row: the order's must win, and t1 must not appear twice.
    const QList<Truck> fleet{idle, vehicle("t1", "CB T1 (fleet)"), vehicle("r1", "CA 5678 EE", "Trailer"), vehicle("", "NO ID"),
        vehicle("t8", "AA 0001")};
    const Trip booked = boardTrip("a", {boardStop(T::loading, "2026-12-15T08:00:00")}, "t1");
    // Idle rows are only places to drop this order onto; the board leaves it unassigned and does
    // not put it on one.
    const Trip unassigned = boardTrip("b", {boardStop(T::loading, "2026-12-16T08:00:00")}, nullptr);

    const DispatchBoardModel trucks = buildDispatchBoard(week(kBoardMonday), {booked, unassigned}, fleet);
    QStringList labels;
    for (const DispatchResourceRow& row : trucks.rows)
        labels.append(row.label);
    EXPECT_EQ(labels, (QStringList{u"AA 0001"_qs, u"CA 1234 KX"_qs, u"CB T1"_qs}));
    const DispatchResourceRow& free = trucks.rows[1];
    EXPECT_EQ(free.resourceId, u"t9"_qs);
    EXPECT_EQ(free.truckId, u"t9"_qs);
    EXPECT_EQ(free.kind, DispatchBoardGroupMode::truck);
    EXPECT_EQ(free.trailerId, u"r1"_qs);
    EXPECT_EQ(free.trailerPlate, u"CA 5678 EE"_qs);
    EXPECT_EQ(free.cells.size(), 7);
    EXPECT_EQ(free.bookingCount(), 0);
    EXPECT_EQ(free.occupiedDayCount, 0);
    EXPECT_EQ(trucks.rows[2].bookingCount(), 1) << "the booked truck's row is the one its work order makes";
    EXPECT_EQ(trucks.unassignedCount, 1);
    EXPECT_EQ(trucks.workOrderCount, 2);
    EXPECT_EQ(strip(free, u"b"_qs), u"......."_qs);

    // The one order has no driver, so there is no booked row, and the fleet adds none in this
    // grouping.
    const DispatchBoardModel drivers = buildDispatchBoard(week(kBoardMonday, DispatchBoardGroupMode::driver), {booked}, fleet);
    EXPECT_TRUE(drivers.rows.isEmpty());
    EXPECT_TRUE(buildDispatchBoard(week(kBoardMonday), {}, fleet).rows.isEmpty()) << "an empty window keeps its empty state";
}

// Days are Sofia days, whatever zone the machine runs in, also in the weeks of both clock changes.
class DispatchBoardZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    // The optional lets the zone object be created in SetUp and destroyed in TearDown, so it
    // covers the test body and is gone before the next parameter's turn.
    void SetUp() override { m_zone.emplace(GetParam()); }
    void TearDown() override { m_zone.reset(); }
    std::optional<testing::LocalTimeZone> m_zone;
};

// In 2026 Sofia goes from UTC+2 to UTC+3 on 29 March and back on 25 October. So 22:30Z on 28 March
// is 00:30 on the 29th, 21:30Z on the 29th is 00:30 on the 30th, and 21:30Z on 24 October is 00:30
// on the 25th. With a fixed UTC+2 the last two would fall a day earlier.
TEST_P(DispatchBoardZoneTest, ClockChangeWeeks)
{
    using T = TripActivityType;
    const struct {
        const char* name;
        QDate first;
        Trip trip;
        const char* expected;
    } cases[] = {
        {"March: created 00:30 Sofia on the 29th (22:30 UTC on the 28th)", QDate(2026, 3, 23),
            stoplessTrip("2026-03-28T22:30:00Z", "2026-03-29T21:30:00Z"), "......O"},
        {"March: ends 00:30 Sofia summer time on the 30th (21:30 UTC on the 29th)", QDate(2026, 3, 24),
            stoplessTrip("2026-03-28T22:30:00Z", "2026-03-29T21:30:00Z"), ".....OO"},
        {"March: stops across the change", QDate(2026, 3, 26),
            boardTrip("a", {boardStop(T::loading, "2026-03-28T23:00:00"), boardStop(T::unloading, "2026-03-30T02:00:00")}), "..OOU.."},
        {"October: 23:30 UTC on the 24th is the 25th in Sofia", QDate(2026, 10, 19),
            stoplessTrip("2026-10-24T21:30:00Z", "2026-10-24T22:30:00Z"), "......O"},
        {"October: stops across the change, last day of the window", QDate(2026, 10, 19),
            boardTrip("a", {boardStop(T::loading, "2026-10-24T23:00:00"), boardStop(T::unloading, "2026-10-25T02:30:00")}), ".....OU"},
    };
    for (const auto& c : cases) {
        const DispatchBoardModel model = buildDispatchBoard(week(c.first), {c.trip});
        ASSERT_EQ(model.rows.size(), 1) << c.name;
        EXPECT_EQ(strip(model.rows[0], u"a"_qs), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(model.days.size(), 7) << c.name;
        // Days must follow the calendar. On the change days 24 hours are not one day: 25 October
        // has 25 of them, 29 March 23.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(model.days[i], c.first.addDays(i)) << c.name;
    }
}

// The expectations are the same in all three zones. New York is behind UTC and changes its clocks
// on other dates than Sofia, so a day taken from the machine's zone would show up as a shifted
// strip.
INSTANTIATE_TEST_SUITE_P(Zones, DispatchBoardZoneTest, ::testing::Values("UTC", "America/New_York", "Europe/Sofia"));

TEST(DispatchRouteLabels, PlaceTexts)
{
    // What the cases show: a postcode is kept, with the place where one is found, while street and
    // country are dropped. A four-digit number can be taken as the postcode, even after a street
    // name ("Ulitsa 1234"), but 12 cannot, and then the whole address is returned. Letters of the
    // code become capitals, while the place keeps its case. An address with nothing but commas and
    // blanks gives the code unknown_address.
    const struct {
        const char* address;
        const char* expected;
    } cases[] = {
        {"Bul. Vitosha 1, 1000 Sofia, Bulgaria", "1000 Sofia"},
        {"Industrieweg 5, 1012 LG, Amsterdam", "1012 LG Amsterdam"},
        {"London SW1A 1AA, UK", "SW1A 1AA"},
        {"Sofia, 1000, Bulgaria", "1000 Sofia"},
        {"Warehouse 12 North, Sofia", "Warehouse 12 North, Sofia"},
        {"Ulitsa 1234, Sofia", "1234 Sofia"},
        {", ,", "unknown_address"},
        {"", "unknown_address"},
        {"Hafenstr. 3, D-28195 Bremen, Germany", "D-28195 Bremen"},
        {"Main St 12345-6789, Springfield", "12345-6789 Springfield"},
        {"1012lg, amsterdam", "1012LG amsterdam"},
        {"Rue   de  Paris   7, 75001   Paris , France", "75001 Paris"},
        {"Plovdiv", "Plovdiv"},
        {"Zone Industrielle Nord Ouest, 4000, Bulgaria", "4000"},
        {"Depot, 4000 -- , Plovdiv", "4000 Plovdiv"},
        {"4000, BG", "4000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dispatchPlaceText(QString::fromLatin1(c.address)), QString::fromLatin1(c.expected)) << c.address;

    using T = TripActivityType;
    EXPECT_EQ(dispatchRouteLabel(boardTrip("a", {})), u"no_route_stops"_qs);
    EXPECT_EQ(dispatchRouteLabel(boardTrip("a", {boardStop(T::loading, "2026-12-15T08:00:00", "4000 Plovdiv")})), u"4000 Plovdiv"_qs);
    // The stops run backwards in time and the middle one does not appear: the label joins the
    // first and last of the list. The blank address leaves its code inside the label.
    EXPECT_EQ(dispatchRouteLabel(boardTrip("a", {boardStop(T::unloading, "2026-12-16T08:00:00", " , "),
                  boardStop(T::loading, "2026-12-15T08:00:00", "Industrieweg 5, 1012 LG, Amsterdam"),
                  boardStop(T::unloading, "2026-12-14T08:00:00", "4000 Plovdiv")})),
        u"unknown_address → 4000 Plovdiv"_qs) << "list order, not stop times";
}

TEST(DispatchSearchFilter, NarrowsRowsAndUnassigned)
{
    using T = TripActivityType;
    // Searching "sofia" under driver grouping finds this order's route, so row d1 stays whole with
    // its second order, which only goes to Plovdiv. Together with the unassigned order of "Sofia
    // Gravel" that makes the 3 expected.
    Trip a = boardTrip("a", {boardStop(T::loading, "2026-12-15T08:00:00", "1000 Sofia"), boardStop(T::unloading, "2026-12-15T12:00:00", "9000 Varna")},
        "t1", "d1");
    Trip b = boardTrip("b", {boardStop(T::loading, "2026-12-16T08:00:00", "4000 Plovdiv")}, "t1", "d1");
    Trip c = boardTrip("c", {boardStop(T::loading, "2026-12-16T08:00:00", "4000 Plovdiv")}, "t2", "d2");
    c.customerName = u"Acme Cement"_qs;
    // The address has no usable part, so the route label is the code unknown_address, which is
    // what the search "unknown" finds.
    Trip d = boardTrip("d", {boardStop(T::loading, "2026-12-16T08:00:00", ", ,")}, nullptr, nullptr);
    d.supplierName = u"Sofia Gravel"_qs;
    Trip nameless = boardTrip("e", {boardStop(T::loading, "2026-12-17T08:00:00", "4000 Plovdiv")}, "t3", "d3");
    // The row falls back to the label "Assigned driver", which is what the search "assigned" hits.
    nameless.driverName.reset();
    const DispatchBoardModel trucks = buildDispatchBoard(week(kBoardMonday), {a, b, c, d, nameless});
    const DispatchBoardModel drivers = buildDispatchBoard(week(kBoardMonday, DispatchBoardGroupMode::driver), {a, b, c, d, nameless});

    const auto rows = [](const DispatchBoardModel& m) {
        QStringList ids;
        for (const DispatchResourceRow& r : m.rows)
            ids.append(r.resourceId);
        return ids;
    };
    const struct {
        const char* name;
        const DispatchBoardModel* model;
        QString search;
        QStringList rows;
        int unassigned;
        int workOrders;
    } cases[] = {
        {"empty search", &trucks, u""_qs, {u"t1"_qs, u"t2"_qs, u"t3"_qs}, 1, 5},
        {"blanks only", &trucks, u"   "_qs, {u"t1"_qs, u"t2"_qs, u"t3"_qs}, 1, 5},
        {"sofia keeps the whole row", &drivers, u"sofia"_qs, {u"d1"_qs}, 1, 3},
        {"a leading blank is trimmed", &drivers, u" SOFIA"_qs, {u"d1"_qs}, 1, 3},
        {"assigned keeps the nameless driver row", &drivers, u"assigned"_qs, {u"d3"_qs}, 0, 1},
        {"unknown matches the held code", &trucks, u"unknown"_qs, {}, 1, 1},
        {"customer name", &trucks, u"cement"_qs, {u"t2"_qs}, 0, 1},
        {"plate", &trucks, u"cb t3"_qs, {u"t3"_qs}, 0, 1},
        {"blanks inside are matched as typed", &trucks, u"cbt3"_qs, {}, 0, 0},
        {"no match", &trucks, u"zzz"_qs, {}, 0, 0},
    };
    for (const auto& c : cases) {
        const DispatchBoardModel filtered = filterDispatchBoard(*c.model, c.search);
        EXPECT_EQ(rows(filtered), c.rows) << c.name;
        // The count and the list are separate fields and must shrink together. The days are left
        // alone, even when nothing matches.
        EXPECT_EQ(filtered.unassignedCount, c.unassigned) << c.name;
        EXPECT_EQ(filtered.unassigned.size(), c.unassigned) << c.name;
        EXPECT_EQ(filtered.workOrderCount, c.workOrders) << c.name;
        EXPECT_EQ(filtered.days, c.model->days) << c.name;
    }
}

TEST(DispatchBoardView, PeriodArithmetic)
{
    // The last day is the first plus days - 1, as the first day counts: 16 December with 7 days
    // gives the 22nd, and with 3 the 18th.
    DispatchBoardView view = week(QDate(2026, 12, 16));
    EXPECT_EQ(dispatchWindowLastDay(view), QDate(2026, 12, 22));
    EXPECT_EQ(dispatchRangeLabel(AppStrings::english(), view), u"16 Dec - 22 Dec"_qs);
    view.days = 3;
    EXPECT_EQ(dispatchWindowLastDay(view), QDate(2026, 12, 18));
    view.firstDay = QDate(2026, 3, 27);
    view.days = 7;
    EXPECT_EQ(dispatchWindowLastDay(view), QDate(2026, 4, 2)) << "calendar days across the clock change";
}

TEST(DispatchTexts, CardAndPluralTexts)
{
    const AppStrings& en = AppStrings::english();
    const AppStrings& bg = AppStrings::bulgarian();
    // Only 1 takes the singular. Zero takes the plural, and so does 11, although it ends in 1.
    const struct {
        int n;
        const char* workOrders;
        const char* days;
        const char* warnings;
        const char* unassigned;
    } counts[] = {
        {0, "0 work orders", "0 booked days", "0 warnings", "0 unassigned work orders"},
        {1, "1 work order", "1 booked day", "1 warning", "1 unassigned work order"},
        {2, "2 work orders", "2 booked days", "2 warnings", "2 unassigned work orders"},
        {11, "11 work orders", "11 booked days", "11 warnings", "11 unassigned work orders"},
    };
    for (const auto& c : counts) {
        EXPECT_EQ(dispatchWorkOrderCountText(en, c.n), QString::fromLatin1(c.workOrders));
        EXPECT_EQ(dispatchBookedDaysText(en, c.n), QString::fromLatin1(c.days));
        EXPECT_EQ(dispatchWarningsText(en, c.n), QString::fromLatin1(c.warnings));
        EXPECT_EQ(dispatchUnassignedText(en, c.n), QString::fromLatin1(c.unassigned));
    }
    EXPECT_EQ(dispatchUnassignedText(bg, 1), u"1 неназначена заявка"_qs);
    EXPECT_EQ(dispatchUnassignedText(bg, 3), u"3 неназначени заявки"_qs);
    EXPECT_EQ(dispatchWorkOrderCountText(bg, 1), u"1 работна поръчка"_qs);
    EXPECT_EQ(dispatchBookedDaysText(bg, 0), u"0 заети дни"_qs);
    EXPECT_EQ(dispatchWarningsText(bg, 1), u"1 предупреждение"_qs);

    EXPECT_EQ(dispatchWarningLabel(en, u"driver_double_booked"_qs), u"Driver has overlapping bookings"_qs);
    EXPECT_EQ(dispatchWarningLabel(bg, u"truck_double_booked"_qs), u"Камионът има припокриващи се резервации"_qs);
    // An unknown code comes back as it is, so a new warning shows its raw name and not an empty
    // label.
    EXPECT_EQ(dispatchWarningLabel(en, u"something_else"_qs), u"something_else"_qs);
    EXPECT_EQ(tripStatusLabel(en, TripStatusEnum::inProgress), u"In Progress"_qs);
    EXPECT_EQ(tripStatusLabel(bg, TripStatusEnum::cancelled), u"Отменена"_qs);
    EXPECT_EQ(dispatchRouteText(bg, u"no_route_stops"_qs), u"Няма спирки по маршрута"_qs);
    EXPECT_EQ(dispatchRouteText(en, u"unknown_address"_qs), u"Unknown Address"_qs);
    // A code is translated only when it is the whole label; inside a longer route it stays as it
    // is.
    EXPECT_EQ(dispatchRouteText(en, u"unknown_address → 4000 Plovdiv"_qs), u"unknown_address → 4000 Plovdiv"_qs);

    Trip t;
    // The contractor's name is the fallback for an unset supplier name, and the fixed text comes
    // when both are unset.
    t.contractorName = u"Carrier"_qs;
    EXPECT_EQ(dispatchShipperText(en, t), u"Carrier"_qs);
    t.supplierName = u""_qs;
    EXPECT_EQ(dispatchShipperText(en, t), u""_qs) << "a present but empty name is shown as it is";
    EXPECT_EQ(dispatchShipperText(en, Trip{}), u"Unknown Shipper"_qs);

    DispatchBooking booking;
    booking.startDay = QDate(2026, 3, 7);
    booking.endDay = booking.startDay;
    EXPECT_EQ(dispatchBookingDateRange(en, booking), u"07 Mar"_qs);
    booking.endDay = QDate(2026, 3, 9);
    EXPECT_EQ(dispatchBookingDateRange(en, booking), u"07 Mar - 09 Mar"_qs);

    DispatchResourceRow row;
    row.kind = DispatchBoardGroupMode::truck;
    EXPECT_EQ(dispatchResourceSubtitle(en, row), u"Truck from active work orders"_qs);
    // The same row gains fields step by step, which shows the precedence: several trailers beat
    // one plate, even though the plate is still set, and a driver row ignores both.
    row.trailerPlate = u"CB 0001 EE"_qs;
    EXPECT_EQ(dispatchResourceSubtitle(en, row), u"Trailer CB 0001 EE"_qs);
    row.hasMultipleTrailers = true;
    EXPECT_EQ(dispatchResourceSubtitle(bg, row), u"Няколко ремаркета в периода"_qs);
    row.kind = DispatchBoardGroupMode::driver;
    EXPECT_EQ(dispatchResourceSubtitle(en, row), u"Driver from active work orders"_qs);

    EXPECT_EQ(dispatchAssignedText(en, u"WO-1"_qs, u"CB 1"_qs), u"Assigned WO-1 to CB 1"_qs);
    EXPECT_EQ(dispatchAssignedText(bg, u"WO-1"_qs, u"CB 1"_qs), u"WO-1 е назначена на CB 1"_qs);
    EXPECT_EQ(dispatchConflictText(en, u"WO-1"_qs, u"CB 1"_qs), u"WO-1 overlaps another booking for CB 1. Assign it anyway?"_qs);
}

// An unloading chip tells the time the work order ends, in either language; a final unloading
// booked for its day alone has no time, and the chip says only that the order unloads that day.
TEST(DispatchTexts, TheUnloadingChipTellsATimeOnlyWhenOneIsBooked)
{
    using T = TripActivityType;
    const struct {
        const char* what;
        TimeType unloading;
        // Wall-clock text for boardWall(), while the estimate below is UTC text for utc(): 12:45Z
        // in December is 14:45 in Sofia.
        std::optional<const char*> slotEnd;
        std::optional<const char*> estimatedCompletion;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {"a fixed time", TimeType::fixed, std::nullopt, std::nullopt, "Unload at 10:30", "Разтоварване в 10:30"},
        {"a deadline", TimeType::deadline, std::nullopt, std::nullopt, "Unload at 10:30", "Разтоварване в 10:30"},
        {"a window, by its end", TimeType::slot, "2026-12-16T15:00:00", std::nullopt, "Unload at 15:00", "Разтоварване в 15:00"},
        {"the day alone", TimeType::none, std::nullopt, std::nullopt, "Unloading", "Разтоварване"},
        {"the day alone, completion estimated", TimeType::none, std::nullopt, "2026-12-16T12:45:00Z", "Unload at 14:45",
            "Разтоварване в 14:45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a booked time the stop carries 00:00, which must not reach the chip as a time.
        TripActivity unload = boardStop(T::unloading, c.unloading == TimeType::none ? "2026-12-16T00:00:00" : "2026-12-16T10:30:00",
            "4000 Plovdiv");
        unload.timeType = c.unloading;
        if (c.slotEnd)
            unload.slotEndTime = boardWall(*c.slotEnd);
        Trip trip = boardTrip("u", {boardStop(T::loading, "2026-12-14T08:00:00"), unload});
        if (c.estimatedCompletion)
            trip.estimatedCompletion = utc(*c.estimatedCompletion);
        const DispatchBooking booking = dispatchBookingOf(trip);
        // The expected texts hold Cyrillic letters, so they are read as UTF-8; fromLatin1 would
        // break each letter into two.
        EXPECT_EQ(dispatchUnloadingText(AppStrings::english(), booking), QString::fromUtf8(c.english));
        EXPECT_EQ(dispatchUnloadingText(AppStrings::bulgarian(), booking), QString::fromUtf8(c.bulgarian));
    }
}

TEST(DispatchAssignment, DropAcceptance)
{
    using T = TripActivityType;
    // Booked on t1 and d1 from 08:00 to 10:00. The resources matter to the drop cases, the times
    // to the overlap checks at the end.
    DispatchBooking dragged = dispatchBookingOf(boardTrip("a", {boardStop(T::loading, "2026-12-15T08:00:00"),
        boardStop(T::unloading, "2026-12-15T10:00:00")}, "t1", "d1"));
    DispatchResourceRow truckRow;
    truckRow.kind = DispatchBoardGroupMode::truck;
    truckRow.truckId = u"t2"_qs;
    DispatchResourceRow ownTruck = truckRow;
    ownTruck.truckId = u"t1"_qs;
    DispatchResourceRow driverRow;
    driverRow.kind = DispatchBoardGroupMode::driver;
    driverRow.driverId = u"d2"_qs;
    // A plain copy: driverRow never got a label, so the case rests on the driver id alone.
    DispatchResourceRow nameless = driverRow;
    DispatchResourceRow noResource;
    noResource.kind = DispatchBoardGroupMode::truck;
    DispatchBooking noId = dragged;
    noId.trip.id.clear();

    // A cell refuses an order without an id, one whose id is in flight, a row without a resource
    // and the resource the order already has. The card's check gets only the booking, so neither
    // the row nor the in-flight set can change its answer; of these cases it turns down just the
    // missing id.
    const struct {
        const char* name;
        const DispatchBooking* booking;
        const DispatchResourceRow* row;
        QSet<QString> inFlight;
        bool cell;
        bool card;
    } cases[] = {
        {"another truck", &dragged, &truckRow, {}, true, true},
        {"its own truck: refused on the cells, taken by the card", &dragged, &ownTruck, {}, false, true},
        {"another driver", &dragged, &driverRow, {}, true, true},
        {"a driver row without a name still takes it", &dragged, &nameless, {}, true, true},
        {"a row without a resource", &dragged, &noResource, {}, false, true},
        {"being reassigned", &dragged, &truckRow, {u"a"_qs}, false, true},
        {"no id", &noId, &truckRow, {}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dispatchCellAccepts(*c.booking, *c.row, c.inFlight), c.cell) << c.name;
        EXPECT_EQ(dispatchResourceCardAccepts(*c.booking), c.card) << c.name;
    }

    DispatchResourceRow busy;
    const auto other = [&](const char* from, const char* to) {
        return dispatchBookingOf(boardTrip("b", {boardStop(T::loading, from), boardStop(T::loading, to)}));
    };
    // An end and a start at the same moment leave both bookings free, the same rule as in the
    // conflict sweep.
    busy.bookings = {other("2026-12-15T10:00:00", "2026-12-15T12:00:00")};
    EXPECT_FALSE(dispatchBookingOverlapsRow(dragged, busy)) << "touching";
    busy.bookings = {other("2026-12-15T09:59:00", "2026-12-15T12:00:00")};
    EXPECT_TRUE(dispatchBookingOverlapsRow(dragged, busy)) << "a minute";
    // A booking overlaps itself in full, so false can only come from recognising it as the same
    // order.
    busy.bookings = {dragged};
    EXPECT_FALSE(dispatchBookingOverlapsRow(dragged, busy)) << "its own booking is skipped";
}

} // namespace
} // namespace quorvane

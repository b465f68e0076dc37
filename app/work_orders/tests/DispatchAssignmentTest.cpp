// The dispatch board against the real local backend: the window's work orders, the board built
// from them, and assignments by drop with their guards, fresh reads, refusals and conflicts.

#include "core/backend/BackendHttpChain.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "core/shell/AppStrings.h"
#include "core/util/DateRangePresets.h"
#include "domain/catalogue/TripState.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/dispatch/DispatchAssignment.h"
#include "work_orders/dispatch/DispatchBoardProviders.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "work_orders/lists/DispatchWindowProviders.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/tests/TripNumbers.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

namespace quorvane::testing {
namespace {

// Runs the dispatch board's providers and its assignment service against the local backend.
// Vehicles and workers are inserted by SQL, and most work orders are saved through the fixture's
// repository before the board opens, so that the first window load already holds them. Tests then
// read rows from the board model, hand copies of them to the service as drop targets, and compare
// the returned work order with the reloaded board and with what the database stores. Changes by
// other clients are imitated by SQL on the same records, behind the account's back.
class DispatchBoardBackendTest : public WorkOrderListPagesTest {
protected:
    void SetUp() override
    {
        // Goes first because the inserts below use the inherited seed and companyId.
        WorkOrderListPagesTest::SetUp();
        truck1 = insert("insert into public.trucks (company_id, plate_number) values ($1, 'CB 7001 AA') returning id::text");
        truck2 = insert("insert into public.trucks (company_id, plate_number) values ($1, 'CB 7002 BB') returning id::text");
        // Trailers share the trucks table and differ by vehicle_type, so a query over that table
        // alone would give the board three vehicles instead of two.
        trailer = insert("insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'CB 0001 EE', 'trailer') "
                         "returning id::text");
        driver1 = insert("insert into public.workers (company_id, name) values ($1, 'Ivan Ivanov') returning id::text");
        driver2 = insert("insert into public.workers (company_id, name) values ($1, 'Georgi Georgiev') returning id::text");
    }

    // The statement takes the company id as its one parameter and must return a value, as the
    // result is dereferenced; hence the `returning id::text` in each of them.
    QString insert(const char* sql)
    {
        return *seed.value(QString::fromLatin1(sql), nlohmann::json::array({companyId.toStdString()}));
    }

    // Passes the same plate text, CB 9999 ZZ, whichever truck id is given. A plate such as CB 7001
    // AA on an assigned work order therefore has to come from the target row.
    Trip create(const char* number, const char* loading, const char* unloading, std::optional<QString> truck,
        std::optional<QString> trailerId = std::nullopt, std::optional<QString> driver = std::nullopt)
    {
        TripSaveValues v = valuesFor("Acme Logistics", loading, "CB 9999 ZZ");
        // Replaces the time of the second stop, so that the work order spans from `loading` to
        // `unloading`. The text must be valid ISO, such as 2026-12-15T18:00:00, because the parse
        // result is dereferenced.
        v.stops[1].dateTime = Instant::fromLocalMicros(Instant::parseIso(QString::fromLatin1(unloading))->microsSinceEpoch());
        v.truckId = truck;
        v.trailerId = trailerId;
        if (trailerId)
            v.trailerPlateNumber = u"CB 0001 EE"_qs;
        if (driver) {
            v.driverId = driver;
            // Any id other than driver1 gets Georgi's name, so only the two seeded drivers make
            // sense here.
            v.driverName = *driver == driver1 ? u"Ivan Ivanov"_qs : u"Georgi Georgiev"_qs;
            v.driverPhone = u"+359 888 000 111"_qs;
        }
        return runTask(repository->createTripWithNumber(v, QString::fromLatin1(number)));
    }

    // The account with the board on `first` and kept alive, its first window loaded.
    void openBoard(QDate first, int days = 7)
    {
        openAccount();
        // The window is set before anything listens to the model, so the first load is already for
        // the wanted days.
        DispatchBoardViewController(*app).setFirstDay(first);
        DispatchBoardViewController(*app).setDays(days);
        keep = account->listen(dispatchBoardModelProvider);
        ASSERT_TRUE(waitUntil([&] {
            const DispatchWindowTrips& window = account->read(dispatchWindowTripsProvider);
            // Trips alone are not enough: a window whose key has no company yet does not count as
            // loaded.
            return window.trips && window.key.companyId;
        }));
    }

    // The pointer leads into the current model's rows and may not outlive a reload, which is why
    // tests copy the row before they assign to it. Null means the board has no such row.
    const DispatchResourceRow* row(const QString& resourceId)
    {
        for (const DispatchResourceRow& r : account->read(dispatchBoardModelProvider).rows)
            if (r.resourceId == resourceId)
                return &r;
        return nullptr;
    }

    // A missing row and a row without bookings both give an empty list; a test that cares about
    // the difference checks row() as well.
    QStringList numbersInRow(const QString& resourceId)
    {
        const DispatchResourceRow* r = row(resourceId);
        return r ? numbersOf(r->bookings) : QStringList();
    }

    // Runs the task to its end and turns whatever it throws into the English text a dispatcher
    // would read. An empty string means that it succeeded.
    QString failureOf(QCoro::Task<Trip> task)
    {
        try {
            runTask(std::move(task));
        } catch (...) {
            return dispatchAssignmentFailedText(AppStrings::english(), std::current_exception());
        }
        return QString();
    }

    std::unique_ptr<ProviderSubscription> keep;
    QString truck1, truck2, trailer, driver1, driver2;
};

TEST_F(DispatchBoardBackendTest, WindowEdgesAndClockChangesAreSofiaDays)
{
    // The window is 23 to 29 March, its start included and its end excluded. E-FIRST starts at the
    // opening midnight and E-LAST 30 minutes before the closing one, so both are in; E-BEFORE ends
    // a minute too early and E-AFTER starts exactly at the end, so both are out.
    create("E-FIRST", "2026-03-23T00:00:00", "2026-03-23T06:00:00", truck1);
    create("E-LAST", "2026-03-29T23:30:00", "2026-03-30T04:00:00", truck1);
    create("E-BEFORE", "2026-03-21T08:00:00", "2026-03-22T23:59:00", truck1);
    create("E-AFTER", "2026-03-30T00:00:00", "2026-03-30T08:00:00", truck1);
    // No stops: created at 00:30 Sofia time on the 29th (still the 28th in UTC) and on the 23rd.
    const auto noStops = [&](const char* number, const char* created) {
        // Written by SQL because the creation time has to be chosen: with no activities, that
        // instant alone places the work order on a day.
        seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities, created_at, updated_at, truck_id) "
                  "values (gen_random_uuid(), $1, $2, 'active', '[]', $3::timestamptz, $3::timestamptz, $4::uuid)"_qs,
            nlohmann::json::array({companyId.toStdString(), number, created, truck2.toStdString()}));
    };
    noStops("E-CREATED-29", "2026-03-28T22:30:00Z");
    // At UTC+2 this is 23:30 on the 22nd in Sofia, just outside the window, while the next one is
    // 00:30 on the 23rd, just inside. By UTC dates both would fall on the 22nd.
    noStops("E-CREATED-22", "2026-03-22T21:30:00Z");
    noStops("E-CREATED-23", "2026-03-22T22:30:00Z");
    // October: 23:30 UTC on the 24th is already the 25th in Sofia.
    noStops("O-CREATED-25", "2026-10-24T22:30:00Z");
    // Another company's work order in the same window is never shown.
    const QString other = seed.createCompany(u"Other Transport"_qs);
    // Its stop lies in the middle of the window, so nothing but the company can keep it off the
    // board.
    seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities) values (gen_random_uuid(), $1, "
              "'FOREIGN', 'active', '[{\"type\":\"loading\",\"dateTime\":\"2026-03-25T08:00:00\",\"address\":\"Sofia\"}]')"_qs,
        nlohmann::json::array({other.toStdString()}));

    openBoard(QDate(2026, 3, 23));
    QStringList t1 = numbersInRow(truck1);
    QStringList t2 = numbersInRow(truck2);
    t1.sort();
    t2.sort();
    EXPECT_EQ(t1, (QStringList{u"E-FIRST"_qs, u"E-LAST"_qs}));
    EXPECT_EQ(t2, (QStringList{u"E-CREATED-23"_qs, u"E-CREATED-29"_qs}));
    const DispatchBoardModel& model = account->read(dispatchBoardModelProvider);
    EXPECT_EQ(model.workOrderCount, 4) << "nothing of the other company";
    // Seven days from the 23rd make the last cell the 29th. Counted by UTC date, E-CREATED-29
    // would sit one cell earlier.
    EXPECT_EQ(row(truck2)->cells.last().occupying.size(), 1) << "the 29th";
    EXPECT_EQ(row(truck1)->cells.last().occupying.size(), 1) << "E-LAST on the last day";

    // The second window ends on the day the clocks go back. O-CREATED-25 was created at 22:30 UTC
    // on the 24th, which is 01:30 on the 25th in Sofia, still at UTC+3.
    DispatchBoardViewController(*app).setFirstDay(QDate(2026, 10, 19));
    ASSERT_TRUE(waitUntil([&] {
        const DispatchWindowTrips& w = account->read(dispatchWindowTripsProvider);
        // Comparing the start matters: the March trips are already loaded, so waiting for trips
        // alone could end at once with the old window.
        return w.trips && w.key.start == localMidnight(QDate(2026, 10, 19));
    }));
    EXPECT_EQ(numbersInRow(truck2), QStringList{u"O-CREATED-25"_qs});
    EXPECT_EQ(row(truck2)->cells.last().occupying.size(), 1);
    EXPECT_EQ(row(truck2)->cells.last().day, QDate(2026, 10, 25));
    EXPECT_EQ(row(truck2)->occupiedDayCount, 1);
}

TEST_F(DispatchBoardBackendTest, AssignsTruckTrailerAndDriverAndRefreshesTheBoard)
{
    const Trip a = create("A-1", "2026-12-15T08:00:00", "2026-12-15T18:00:00", truck1, trailer, driver1);
    const Trip b = create("B-1", "2026-12-15T10:00:00", "2026-12-15T12:00:00", truck2, std::nullopt, driver2);
    openBoard(QDate(2026, 12, 14));
    ASSERT_NE(row(truck1), nullptr);
    ASSERT_NE(row(truck2), nullptr);
    EXPECT_EQ(row(truck1)->trailerPlate, u"CB 0001 EE"_qs);

    DispatchAssignmentService& service = account->read(dispatchAssignmentServiceProvider);
    // A copy, because the board loads again after the assignment and replaces its rows.
    const DispatchResourceRow target = *row(truck1);
    // B's 10:00 to 12:00 lies inside A's hours. The overlap is only reported: the assignment to
    // this same row goes through below.
    EXPECT_TRUE(dispatchBookingOverlapsRow(row(truck2)->bookings.first(), target)) << "B overlaps A's 08:00 to 18:00";

    // A second drop of the same work order while the first runs is refused.
    QCoro::Task<Trip> first = service.assign(target, b);
    // A QCoro task runs as far as its first suspension when it is called, so the work order is
    // already marked before anything awaits `first`. That mark is what turns the second drop away.
    EXPECT_TRUE(account->read(dispatchReassignInFlightProvider).contains(b.id));
    EXPECT_EQ(failureOf(service.assign(target, b)), u"Assignment failed: Bad state: This work order is already being reassigned"_qs);
    const Trip moved = runTask(std::move(first));
    // The mark has to go once the assignment ends, or the later drops of B in this test would be
    // refused.
    EXPECT_TRUE(account->read(dispatchReassignInFlightProvider).isEmpty());
    EXPECT_EQ(moved.truckId, truck1);
    EXPECT_EQ(moved.truckPlateNumber, u"CB 7001 AA"_qs);
    EXPECT_EQ(moved.trailerId, trailer) << "the row's one trailer";
    // A drop on a truck row sets the truck and trailer; the driver belongs to the other grouping
    // and is left as it was.
    EXPECT_EQ(moved.driverId, driver2) << "the driver stays";
    EXPECT_EQ(moved.driverPhone, u"+359 888 000 111"_qs);
    EXPECT_EQ(moved.activities.size(), 2);
    EXPECT_TRUE(std::holds_alternative<TripStateSuccess>(account->read(tripControllerProvider).state()));

    // The board loads again and shows B on truck 1; a second client reads the new truck.
    ASSERT_TRUE(waitUntil([&] { return numbersInRow(truck1).contains(u"B-1"_qs); }));
    ASSERT_NE(row(truck2), nullptr) << "truck 2 keeps its row, now free";
    EXPECT_EQ(row(truck2)->bookingCount(), 0);
    // A separate client with its own repository reads the stored record, so these checks do not
    // rest on anything the first account holds in memory.
    auto second = newBackendClient();
    signIn(*second, companyId);
    TripsRepository secondRepository(*second, encryption.fields, clock);
    const std::optional<Trip> seen = runTask(secondRepository.fetchTrip(b.id, true));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->truckId, truck1);
    EXPECT_EQ(seen->trailerPlateNumber, u"CB 0001 EE"_qs);
    EXPECT_EQ(seen->customerName, u"Acme Logistics"_qs) << "the encrypted and plain values are written again as they were";

    const auto plateKey = [&](const QString& id) {
        return *seed.value(u"select truck_plate_dashboard_key from public.trips where id = $1::uuid"_qs,
            nlohmann::json::array({id.toStdString()}));
    };
    // Compared with A's key and not with a literal: A was created on truck 1, so equal keys mean
    // that the dashboard counts both under one truck.
    EXPECT_EQ(plateKey(b.id), plateKey(a.id)) << "the dashboard's plate key follows the new truck";

    // The same truck again: nothing written, the fresh copy returned.
    const Trip unchanged = runTask(service.assign(*row(truck1), moved));
    // Any write would have moved updatedAt on, so the equal time shows that dropping onto the
    // current truck stays a read.
    EXPECT_EQ(unchanged.updatedAt, seen->updatedAt);

    // Grouped by driver: B moves to Ivan with his phone; a row without a phone clears it.
    ASSERT_TRUE(waitUntil([&] { return !account->read(dispatchWindowTripsProvider).loading; }));
    DispatchBoardViewController(*app).setGroupMode(DispatchBoardGroupMode::driver);
    DispatchBoardViewController(*app).setShowCompleted(true);
    DispatchBoardViewController(*app).setSearch(u"ivan"_qs);
    // Means something only because the reload started by the assignment was waited out above;
    // otherwise its loading state could be taken for one caused by these switches.
    EXPECT_FALSE(account->read(dispatchWindowTripsProvider).loading) << "grouping, completed and search load nothing";
    DispatchBoardViewController(*app).setSearch(QString());
    DispatchBoardViewController(*app).setShowCompleted(false);
    ASSERT_NE(row(driver1), nullptr);
    DispatchResourceRow ivan = *row(driver1);
    // Changes the copy alone. B still carries Georgi's phone, and keeping it next to Ivan's name
    // would pair a driver with someone else's number.
    ivan.driverPhone.reset();
    const Trip toIvan = runTask(service.assign(ivan, moved));
    EXPECT_EQ(toIvan.driverId, driver1);
    EXPECT_EQ(toIvan.driverName, u"Ivan Ivanov"_qs);
    // Accepts both forms of no phone, an absent value and an empty text.
    EXPECT_FALSE(toIvan.driverPhone.has_value() && !toIvan.driverPhone->isEmpty());
    EXPECT_EQ(toIvan.truckId, truck1);
}

// With nothing booked, the company's trucks (not its trailer) are the board's rows, and an
// unassigned work order dropped onto one is assigned to that truck and moves into its row.
TEST_F(DispatchBoardBackendTest, TheFleetsTrucksAreRowsBeforeAnythingIsBooked)
{
    const Trip loose = create("U-1", "2026-12-15T08:00:00", "2026-12-15T18:00:00", std::nullopt);
    openBoard(QDate(2026, 12, 14));
    // openBoard waits for the work orders only, so the rows that come from the fleet need a wait
    // of their own.
    ASSERT_TRUE(waitUntil([&] { return account->read(dispatchBoardModelProvider).rows.size() == 2; }))
        << account->read(dispatchBoardModelProvider).rows.size();
    const DispatchBoardModel& model = account->read(dispatchBoardModelProvider);
    EXPECT_EQ(model.rows[0].label, u"CB 7001 AA"_qs);
    EXPECT_EQ(model.rows[1].label, u"CB 7002 BB"_qs);
    EXPECT_EQ(row(trailer), nullptr);
    // Reads the model anew on each call, since the list is needed both before and after the
    // assignment.
    const auto unassigned = [&] { return numbersOf(account->read(dispatchBoardModelProvider).unassigned); };
    EXPECT_TRUE(unassigned().contains(u"U-1"_qs));

    const Trip moved = runTask(account->read(dispatchAssignmentServiceProvider).assign(*row(truck2), loose));
    EXPECT_EQ(moved.truckId, truck2);
    EXPECT_EQ(moved.truckPlateNumber, u"CB 7002 BB"_qs);
    ASSERT_TRUE(waitUntil([&] { return numbersInRow(truck2) == QStringList{u"U-1"_qs}; }));
    EXPECT_FALSE(unassigned().contains(u"U-1"_qs));
    EXPECT_EQ(row(truck1)->bookingCount(), 0);
}

TEST_F(DispatchBoardBackendTest, RefusalsAndConflictsWriteNothing)
{
    const Trip a = create("A-2", "2026-12-15T08:00:00", "2026-12-15T18:00:00", truck1, std::nullopt, driver1);
    const Trip b = create("B-2", "2026-12-16T08:00:00", "2026-12-16T18:00:00", truck2);
    {
        TripSaveValues v = valuesFor("Acme Logistics", "2026-12-17T08:00:00", "CB 7002 BB");
        v.truckId = truck2;
        // A single space counts as no address. Creating the work order accepts it, so the refusal
        // further down comes from the assignment's path.
        v.stops[1].address = u" "_qs;
        runTask(repository->createTripWithNumber(v, u"NO-ADDRESS"_qs));
    }
    openBoard(QDate(2026, 12, 14));
    DispatchAssignmentService& service = account->read(dispatchAssignmentServiceProvider);
    const DispatchResourceRow onTruck1 = *row(truck1);
    const DispatchResourceRow onTruck2 = *row(truck2);
    Trip noAddress;
    // Takes the work order from the board, as a dispatcher's drop would; the id check after the
    // loop catches a board that does not show it.
    for (const DispatchBooking& booking : onTruck2.bookings)
        if (booking.trip.tripNumber == u"NO-ADDRESS"_qs)
            noAddress = booking.trip;
    ASSERT_FALSE(noAddress.id.isEmpty());

    DispatchResourceRow noTruck = onTruck1;
    // The truck id is still there: an empty plate is enough to make the truck count as missing.
    // The driver row below likewise has an id but no name.
    noTruck.truckPlate.clear();
    DispatchResourceRow nameless;
    nameless.kind = DispatchBoardGroupMode::driver;
    nameless.driverId = driver2;
    EXPECT_EQ(failureOf(service.assign(noTruck, b)), u"Assignment failed: Bad state: Cannot assign work order to a missing truck resource"_qs);
    EXPECT_EQ(failureOf(service.assign(nameless, b)),
        u"Assignment failed: Bad state: Cannot assign work order to a missing driver resource"_qs);
    EXPECT_EQ(failureOf(service.assign(onTruck1, noAddress)), u"Assignment failed: Exception: All activities must have an address"_qs);
    // The address refusal also shows in the trip controller's state, and the line after it checks
    // that none of the three refusals leaves its work order marked as in flight.
    EXPECT_TRUE(std::holds_alternative<TripStateError>(account->read(tripControllerProvider).state()));
    EXPECT_TRUE(account->read(dispatchReassignInFlightProvider).isEmpty());

    // A fresh read: another client's change of the driver since the board loaded is kept.
    seed.exec(u"update public.trips set driver_id = $2::uuid, driver_name = 'Georgi Georgiev', updated_at = now() where id = $1::uuid"_qs,
        nlohmann::json::array({b.id.toStdString(), driver2.toStdString()}));
    // The `b` passed in is the old copy without a driver. Saving from it would wipe out Georgi, so
    // the result has to be built on the copy read again.
    const Trip moved = runTask(service.assign(onTruck1, b));
    EXPECT_EQ(moved.truckId, truck1);
    EXPECT_EQ(moved.driverId, driver2);

    // A change between the fresh read and the write fails with the conflict text and writes nothing.
    seed.fault({{"kind", "delay"}, {"method", "PATCH"}, {"path", "/rest/v1/trips"}, {"delay_ms", 1500}});
    QCoro::Task<Trip> racing = service.assign(onTruck2, a);
    TripController& controller = account->read(tripControllerProvider);
    // Loading tells that the save has begun. A change made any earlier could be picked up by the
    // fresh read and would then cause no conflict.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<TripStateLoading>(controller.state()); }));
    // Moves updated_at as another client's save would, so the revision the pending write started
    // from is out of date.
    seed.exec(u"update public.trips set additional_comments = 'changed meanwhile', updated_at = now() where id = $1::uuid"_qs,
        nlohmann::json::array({a.id.toStdString()}));
    EXPECT_EQ(failureOf(std::move(racing)), u"Assignment failed: This work order was changed by someone else. Reload it before saving."_qs);
    // Lifted before the later assignments, whose writes should not be delayed.
    seed.clearFaults();
    // Both halves matter: the truck shows that the refused write changed nothing, the comment that
    // the other client's change survived.
    EXPECT_EQ(*seed.value(u"select truck_id::text from public.trips where id = $1::uuid"_qs, nlohmann::json::array({a.id.toStdString()})),
        truck1);
    EXPECT_EQ(*seed.value(u"select additional_comments from public.trips where id = $1::uuid"_qs,
                  nlohmann::json::array({a.id.toStdString()})),
        u"changed meanwhile"_qs);

    // Deleted by someone else after the board loaded.
    seed.exec(u"delete from public.trips where id = $1::uuid"_qs, nlohmann::json::array({a.id.toStdString()}));
    EXPECT_EQ(failureOf(service.assign(onTruck2, a)), u"Assignment failed: Bad state: This work order is no longer available"_qs);
    EXPECT_TRUE(account->read(dispatchReassignInFlightProvider).isEmpty());

    // Another company's truck is refused by the server.
    const QString other = seed.createCompany(u"Other Transport"_qs);
    // Has an id and a plate, so it passes the checks for a missing truck and the request really
    // reaches the server.
    DispatchResourceRow foreign = onTruck1;
    foreign.truckId = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'X 1') returning id::text"_qs,
        nlohmann::json::array({other.toStdString()}));
    foreign.truckPlate = u"X 1"_qs;
    // Only asks that it fails, since the wording of the server's refusal is not fixed here; the
    // stored truck below is the real check.
    EXPECT_NE(failureOf(service.assign(foreign, b)), QString());
    EXPECT_EQ(*seed.value(u"select truck_id::text from public.trips where id = $1::uuid"_qs, nlohmann::json::array({b.id.toStdString()})),
        truck1);
}

// The account ends while a drop's fresh read of the work order waits; then the answer comes. The
// assignment saves nothing through the ended account and publishes nothing into it: it ends with
// OwnerGoneError, and the work order keeps its truck. The repository whose read waits is the
// test's, so that only the assignment's own end is watched here.
TEST_F(DispatchBoardBackendTest, AnAssignmentThatOutlivesItsAccountWritesNothing)
{
    const Trip b = create("B-9", "2026-12-15T10:00:00", "2026-12-15T12:00:00", truck2, std::nullopt, driver2);
    HeldRequests held;
    std::unique_ptr<BackendClient> heldClient = newBackendClient(held.http());
    signIn(*heldClient, companyId);
    // The account's containers are built over the held client; the fixture's own comes back after.
    TripsRepository reads(*heldClient, encryption.fields, clock);
    // openAccount builds on `client`, so the held client takes its place for that one call. The
    // second swap gives the fixture its own client back, and `heldClient` keeps the held one alive
    // for the account.
    std::swap(client, heldClient);
    // The empty deleter keeps the shared pointer from deleting `reads`, a local of this test that
    // outlives the account.
    openAccount({tripsRepositoryProvider.overrideWithValue(std::shared_ptr<TripsRepository>(&reads, [](TripsRepository*) {}))});
    std::swap(client, heldClient);
    // Built by hand because the board is not opened here; the id and the plate are what a truck
    // target needs to be accepted.
    DispatchResourceRow target;
    target.resourceId = truck1;
    target.truckId = truck1;
    target.truckPlate = u"CB 7001 AA"_qs;
    const HeldRequest freshRead{"GET", u"/rest/v1/trips"_qs, u"id=eq."_qs + b.id};
    // The account is destroyed while the GET for this one work order is held back, so the
    // assignment resumes with its owner already gone.
    EXPECT_EQ(held.endWhileHeld(freshRead, [&] { return awaited(account->read(dispatchAssignmentServiceProvider).assign(target, b)); },
                  [&] { account.reset(); }),
        u"gone"_qs);
    EXPECT_EQ(held.inFlightWhenEnded, 0);
    // Read through the fixture's own repository, which depends on neither the ended account nor
    // the held client.
    EXPECT_EQ(runTask(repository->fetchTrip(b.id, true))->truckId, truck2);
}

} // namespace
} // namespace quorvane::testing

// The paged list's state copies, the status after a change of stop completion, the table's state
// and selection, and the linked work orders of an invoice, resolved completely or not at all.

#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TripsRepositoryTypes.h"
#include "work_orders/editor/WorkOrderSaveServices.h"
#include "work_orders/lists/LinkedWorkOrders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripTableStateController.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// A typed party name finds its customer by company name, then by a loose name match; a deleted
// customer is never the match.
TEST(SaveServicesTest, TypedPartyFindsItsCustomer)
{
    // Fills just the id, the name and the deleted mark, so these cases are decided by the name
    // alone.
    const auto customer = [](const char* id, const char* name, bool deleted = false) {
        Customer c;
        c.id = QString::fromLatin1(id);
        c.name = QString::fromUtf8(name);
        c.isDeleted = deleted;
        return c;
    };
    // The deleted customer comes first and its name fits "acme logistics" better than "ACME
    // Logistics Ltd" does. A search that looked at deleted customers would return "gone" here.
    const QList<Customer> customers{customer("gone", "Acme Logistics", true), customer("acme", "ACME Logistics Ltd"),
        customer("balkan", "Balkan Cargo Trans 2"), customer("rila", "Rila")};
    struct Case {
        const char* typed;
        std::optional<QString> id;
    };
    // The loose match works in both directions: "Balkan Cargo" is shorter than the stored name,
    // "Rila Transport" longer than the stored "Rila". Case and outer spaces do not count, and a
    // text of spaces matches nobody.
    for (const Case& c : {Case{"acme logistics", u"acme"_qs}, Case{"  Acme Logistics Ltd ", u"acme"_qs},
             Case{"Balkan Cargo", u"balkan"_qs}, Case{"Rila Transport", u"rila"_qs}, Case{"Pirin", std::nullopt},
             Case{"   ", std::nullopt}}) {
        const auto found = findCustomerMatch(customers, QString::fromLatin1(c.typed));
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.id) << c.typed;
    }
}

TEST(TripListStateTest, CopiesClearTheErrorAndTheCursorWhenAsked)
{
    TripListState state;
    state.error = u"offline"_qs;
    state.cursorId = u"t1"_qs;
    state.cursorCreatedAt = testing::systemClock().now();
    // The error is dropped by a copy that does not mention it, so a message does not outlive the
    // next step. The cursor stays unless its clearing is asked for.
    const TripListState loading = state.copyWith({.isLoading = true});
    EXPECT_TRUE(loading.isLoading);
    EXPECT_FALSE(loading.error);
    EXPECT_EQ(loading.cursorId, u"t1"_qs);
    // The clearing wins over a cursor id given in the same call, and it takes both parts of the
    // cursor, the id and the creation time.
    const TripListState cleared = state.copyWith({.cursorId = u"t9"_qs, .clearCursor = true});
    EXPECT_FALSE(cleared.cursorId);
    EXPECT_FALSE(cleared.cursorCreatedAt);
}

TEST(TripStatusTest, StatusFollowsTheCompletedStops)
{
    // The counts of done and existing stops, the index of a stop if there is one, and the
    // completion flag, with the status they must give.
    struct Case {
        int done;
        int stops;
        std::optional<int> index;
        bool completed;
        const char* status;
    };
    // The counts decide when there are stops: 2 of 2 is completed, 1 of 2 in progress, 0 of 2
    // active, with or without an index. With no stops at all, 0 of 0 and the flag set gives
    // completed.
    for (const Case& c : {Case{2, 2, 1, true, "completed"}, Case{1, 2, 0, true, "in_progress"}, Case{0, 2, 0, false, "active"},
             Case{1, 2, 1, false, "in_progress"}, Case{2, 2, std::nullopt, true, "completed"},
             Case{0, 2, std::nullopt, false, "active"}, Case{0, 0, std::nullopt, true, "completed"}})
        EXPECT_EQ(tripStatusForCompletedStops(c.done, c.stops, c.index, c.completed), QString::fromLatin1(c.status))
            << c.done << "/" << c.stops;
}

// Linked work orders are told apart by id here, so the other fields keep their defaults.
Trip tripWithId(const char* id)
{
    Trip t;
    t.id = QString::fromLatin1(id);
    return t;
}

TEST(LinkedWorkOrdersTest, ResolvedCompletelyInTheirOrderOrNotAtAll)
{
    // Records each id the lookup is asked for, in order, which shows what was taken from the work
    // orders already at hand.
    QStringList reads;
    // Two bad answers are prepared: "x" is answered with a work order whose id is "y", and "gone"
    // with none.
    QHash<QString, std::optional<Trip>> stored{{u"a"_qs, tripWithId("a")}, {u"b"_qs, tripWithId("b")},
        {u"x"_qs, tripWithId("y")}, {u"gone"_qs, std::nullopt}};
    const WorkOrderLookup lookup = [&](QString id) -> QCoro::Task<std::optional<Trip>> {
        reads.append(id);
        // "broken" stands for a failed read. As the lambda is a coroutine, the exception reaches
        // the caller when the lookup is awaited.
        if (id == u"broken"_qs)
            throw std::runtime_error("offline");
        co_return stored.value(id);
    };
    // "a" is handed over as already loaded, so only "b" is read. The result follows the order of
    // the asked ids, b then a, not the order in which the work orders became available.
    const QList<Trip> both = runTask(fetchLinkedWorkOrders({u"b"_qs, u"a"_qs}, lookup, {tripWithId("a")}));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].id, u"b"_qs);
    EXPECT_EQ(both[1].id, u"a"_qs);
    EXPECT_EQ(reads, QStringList{u"b"_qs});
    reads.clear();
    EXPECT_TRUE(runTask(fetchLinkedWorkOrders({u"a"_qs}, lookup, {tripWithId("a")})).size() == 1);
    EXPECT_TRUE(reads.isEmpty());
    // In each round "a" can be resolved and the second id cannot. The whole call must throw,
    // because a shorter list would pass for the complete one.
    for (const char* bad : {"gone", "broken", "x"})
        EXPECT_THROW(runTask(fetchLinkedWorkOrders({u"a"_qs, QString::fromLatin1(bad)}, lookup, {})), LinkedWorkOrdersUnavailable)
            << bad;
    // The lookup of a single id reports its failure in the result instead of throwing, and the
    // work order with the wrong id is not handed out.
    const LinkedWorkOrderLookup other = runTask(lookupLinkedWorkOrder(u"x"_qs, lookup));
    EXPECT_TRUE(other.error);
    EXPECT_FALSE(other.trip);
}

// What each change of the table's state keeps: reset closes the detail but keeps the selection,
// clearing the selection keeps the detail, forgetting ids takes them out of everything, and any
// change but an empty one focuses the first row.
TEST(TripTableStateTest, EachChangeKeepsWhatItShould)
{
    // The common start for the three controllers: three rows selected, two of them expanded, and
    // the detail open on "b".
    const auto opened = [](TripTableStateController& c) {
        c.setSelectedTripIds({u"a"_qs, u"b"_qs, u"c"_qs});
        c.setExpanded(u"a"_qs, true);
        c.setExpanded(u"b"_qs, true);
        c.openDetail(u"b"_qs);
    };
    TripTableStateController reset;
    opened(reset);
    // Besides the selection, the two expanded rows survive a reset.
    reset.reset();
    EXPECT_EQ(reset.state().selectedTripIds, (QSet<QString>{u"a"_qs, u"b"_qs, u"c"_qs}));
    EXPECT_FALSE(reset.state().selectedTripIdForDetail);
    EXPECT_FALSE(reset.state().isDetailPanelOpen);
    EXPECT_EQ(reset.state().expandedRows.size(), 2);

    TripTableStateController cleared;
    opened(cleared);
    cleared.clearSelection();
    EXPECT_TRUE(cleared.state().selectedTripIds.isEmpty());
    EXPECT_EQ(cleared.state().selectedTripIdForDetail, u"b"_qs);
    EXPECT_TRUE(cleared.state().isDetailPanelOpen);

    TripTableStateController removed;
    opened(removed);
    int changes = 0;
    QObject::connect(&removed, &TripTableStateController::stateChanged, [&] { ++changes; });
    // An empty set of ids must not signal at all, while the unrelated id after it signals once
    // although it is in none of the sets.
    removed.removeTripIds({});
    EXPECT_EQ(changes, 0);
    removed.removeTripIds({u"unrelated"_qs});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(removed.state().focusedRowIndex, 0);
    EXPECT_TRUE(removed.state().isDetailPanelOpen);
    // The detail showed "b", so removing that id closes the panel too. Removing the unrelated id
    // had left it open.
    removed.removeTripIds({u"b"_qs});
    EXPECT_EQ(removed.state().selectedTripIds, (QSet<QString>{u"a"_qs, u"c"_qs}));
    EXPECT_EQ(removed.state().expandedRows.keys(), QList<QString>{u"a"_qs});
    EXPECT_FALSE(removed.state().selectedTripIdForDetail);
    EXPECT_FALSE(removed.state().isDetailPanelOpen);

    TripListSelectionController selection;
    // Selects by query instead of by id, with 12 matching rows. Clearing must bring back the mode
    // of explicit ids and drop the query and the count, or a later action could still reach the 12
    // rows.
    selection.selectAllMatching(WorkOrderListQuery{}, 12, {u"a"_qs});
    EXPECT_EQ(selection.state().mode, TripListSelectionMode::matchingQuery);
    selection.clear();
    EXPECT_EQ(selection.state().mode, TripListSelectionMode::explicitIds);
    EXPECT_TRUE(selection.state().ids.isEmpty());
    EXPECT_FALSE(selection.state().query);
    EXPECT_EQ(selection.state().matchingCount, 0);
}

} // namespace
} // namespace quorvane

#include "core/backend/BackendErrors.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "testing/ManualClock.h"
#include "work_orders/repository/TripErrorClassification.h"

namespace quorvane {
namespace {

TEST(TripReadsTest, PlateCandidatesOfAGpsVehicle)
{
    GpsVehicle truck;
    truck.plate = u"CB 1234-AB - Volvo"_qs;
    truck.name = u"North - PB_4321_TT"_qs;
    // Spaces, hyphens and underscores are taken out. The plate gives its whole text first and then
    // the part after " - "; the name gives that part first, PB4321TT, and then its whole text. The
    // order is part of the expectation.
    EXPECT_EQ(plateCandidatesForGpsVehicle(truck),
        (QList<QString>{u"CB1234ABVolvo"_qs, u"Volvo"_qs, u"PB4321TT"_qs, u"NorthPB4321TT"_qs}));
    GpsVehicle shortName;
    shortName.plate = u"E 1 A"_qs;
    shortName.name = u"E1A"_qs;
    // Both fields come to the same E1A, which is listed once.
    EXPECT_EQ(plateCandidatesForGpsVehicle(shortName), QList<QString>{u"E1A"_qs});
}

TEST(TripReadsTest, TransientListReadsAreTriedThreeTimesButNotATimeout)
{
    // The waits between tries run on this clock, so they pass only when the test advances it.
    testing::ManualClock clock;
    int calls = 0;
    QString code = u"503"_qs;
    const std::function<QCoro::Task<int>()> call = [&]() -> QCoro::Task<int> {
        ++calls;
        // With the first code the call fails twice and succeeds on the third try; with 57014 it
        // fails each time. Both carry the status 503, so the code has to be what tells the two
        // apart.
        if (calls < 3 || code == u"57014"_qs)
            throw BackendException(code, u"unavailable"_qs, Json(), std::nullopt, 503);
        co_return 7;
    };
    // The first try runs at once, before the clock moves. The second comes after 350 ms and the
    // third after another 700 ms, twice the first wait.
    QCoro::Task<int> retried = retryTransientBackendCall(clock, call);
    EXPECT_EQ(calls, 1);
    clock.advance(std::chrono::milliseconds(350));
    EXPECT_EQ(calls, 2);
    clock.advance(std::chrono::milliseconds(700));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(testing::runTask(std::move(retried)), 7);

    calls = 0;
    code = u"57014"_qs;
    // The clock is not advanced here, so the exception has to come straight from the first try.
    EXPECT_THROW(testing::runTask(retryTransientBackendCall(clock, call)), BackendException);
    EXPECT_EQ(calls, 1);

    // A request the client aborted (its account closing) is not tried again: its owners are gone
    // by the time a retry would run. A dropped connection still is.
    struct Case {
        HttpClientException::Kind kind;
        bool transient;
    } cases[] = {{HttpClientException::Kind::Aborted, false}, {HttpClientException::Kind::Socket, true}};
    // The check takes an exception pointer, so the exception is wrapped without being thrown.
    for (const Case& c : cases)
        EXPECT_EQ(isTransientListError(std::make_exception_ptr(HttpClientException(c.kind, u"stopped"_qs))), c.transient);
}

} // namespace
} // namespace quorvane

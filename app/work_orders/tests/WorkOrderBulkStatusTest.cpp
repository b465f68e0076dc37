// The bulk status change and the table's select-all on the real local backend: statuses written
// with a UTC instant, completion of every stop, a work order deleted meanwhile as one failure,
// the geofence hook of completed and cancelled work orders; and select-all that falls back to
// the rows on screen, with their own count, when the matching ids cannot be read.

#include "core/runtime/AppErrors.h"
#include "work_orders/bulk/BulkWorkOrderService.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

#include "core/util/SofiaTime.h"

#include <QUuid>

#include <algorithm>

#include <stdexcept>

namespace quorvane::testing {
namespace {

// Exercises bulk updates, selection, totals and the finance window on rows that really exist in
// the database. The tests save work orders through the fixture's `repository`, act on them, and
// then read the outcome back through the repository or by plain SQL through `seed`. SQL is also
// the way rows are changed without the repository knowing, which matters wherever it may still
// hold an earlier answer. `runTask` drives a coroutine to its end, so the steps of a test run in
// the order written.
class WorkOrderBulkStatusTest : public TripsRepositoryTest {
protected:
    // A work order saved as the editor saves it, its change time set far back.
    Trip insert(const char* number)
    {
        (void)number; // the server draws the number
        // The argument is a label for the reader: "S-1" never reaches the row, so assertions must
        // compare with the returned `tripNumber`.
        const TripSaveValues values = filledValues();
        const Trip created = runTask(repository->createTripWithUniqueNumber(values));
        // Without this a row inserted a moment ago would pass the check for a recent `updated_at`
        // even if the status change had not touched it. The returned copy was taken before this
        // statement, so it does not carry the 2020 time.
        seed.exec(u"update public.trips set updated_at = '2020-01-01T00:00:00Z' where id = $1::uuid"_qs,
                  nlohmann::json::array({created.id.toStdString()}));
        return created;
    }
    // The Sofia day of the work order's first loading stop, the day the finance window files it under.
    static std::optional<QDate> firstLoadingDay(const Trip& trip)
    {
        // First means first in list order, not earliest in time; an order without a loading stop
        // gives nullopt.
        for (const TripActivity& stop : trip.activities)
            if (stop.type == TripActivityType::loading)
                return sofiaCalendarDay(stop.dateTime);
        return std::nullopt;
    }
    // The bound is midnight on the process's local clock, so the finance windows below follow the
    // time zone the test runs in.
    static Instant midnight(QDate day) { return Instant::fromDateTime(QDateTime(day, QTime(0, 0), Qt::LocalTime)); }

    double secondsSinceUpdate(const QString& id)
    {
        // The database subtracts by its own clock, so the test machine's clock plays no part. A
        // past update gives a positive number and one in the future a negative one, which is why
        // the caller compares the absolute value: Sofia's wall time taken for UTC would give about
        // -7200 or -10800.
        return seed.value(u"select extract(epoch from now() - updated_at)::float8::text from public.trips where id = $1::uuid"_qs,
                          nlohmann::json::array({id.toStdString()}))
            ->toDouble();
    }
};

TEST_F(WorkOrderBulkStatusTest, StatusesAreWrittenOneByOneWithAUtcInstant)
{
    QStringList deactivated;
    // The hook only records numbers. It holds `deactivated` by reference, so the list has to live
    // as long as the hook can be called.
    repository->setDeactivateTripGeofences([&](Trip t) -> QCoro::Task<void> {
        deactivated.append(t.tripNumber);
        co_return;
    });
    const Trip first = insert("S-1");
    const Trip second = insert("S-2");
    Trip gone;
    // A fresh, well-formed UUID passes the cast to uuid in SQL and matches no row, so the failure
    // comes from the missing order and not from a malformed id.
    gone.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    gone.tripNumber = u"S-GONE"_qs;

    // The missing order stands in the middle: the success of `second` proves that the run goes on
    // after a failure.
    const BulkOperationResult moved =
        runTask(updateWorkOrderStatuses(*repository, {first, gone, second}, u"in_progress"_qs));
    EXPECT_EQ(moved.succeeded, 2);
    EXPECT_EQ(moved.failed, 1);
    // The number in the prefix comes from the copy passed in, since no row exists to read it from;
    // the id comes from the exception text.
    EXPECT_EQ(moved.errors, QStringList{u"Trip S-GONE: Exception: Failed to update trip status - trip not found with ID: "_qs + gone.id});
    EXPECT_EQ(seed.value(u"select status from public.trips where id = $1::uuid"_qs, nlohmann::json::array({first.id.toStdString()})),
              u"in_progress"_qs);
    // The instant of the change, not Sofia's wall time read as UTC (hours away).
    EXPECT_LT(std::abs(secondsSinceUpdate(first.id)), 120.0);
    EXPECT_TRUE(deactivated.isEmpty()) << "active and in progress leave geofences alone";

    // `first` is still the copy from before the first change, so the update works from its id and
    // not from a current status. The hook stayed silent until now, hence exactly one entry.
    runTask(updateWorkOrderStatuses(*repository, {first}, u"cancelled"_qs));
    EXPECT_EQ(deactivated, QStringList{first.tripNumber});
}

TEST_F(WorkOrderBulkStatusTest, CompletionCompletesEveryStopAndCapturesGpsActualsWhateverTheyDo)
{
    const Trip first = insert("C-1");
    const Trip second = insert("C-2");
    QStringList captured;
    // The callback fails for the first order and works for the second. Both still count as
    // succeeded, because capturing GPS actuals comes on top of the status change and its exception
    // is not reported as a failure.
    const BulkOperationResult result = runTask(updateWorkOrderStatuses(
        *repository, {first, second}, u"completed"_qs, [&](const Trip& t) -> QCoro::Task<void> {
            // Recorded before the throw, so the list shows that the callback was reached for both
            // orders.
            captured.append(t.tripNumber);
            if (t.tripNumber == first.tripNumber)
                throw std::runtime_error("no GPS history");
            co_return;
        }));
    EXPECT_EQ(result.succeeded, 2) << result.errors.join(u'\n').toStdString();
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(captured, (QStringList{first.tripNumber, second.tripNumber}));
    // The order is read back from the repository because `second` in memory still has its stops as
    // they were inserted.
    const Trip stored = *runTask(repository->fetchTrip(second.id, true));
    EXPECT_EQ(stored.status, u"completed"_qs);
    // Fatal on purpose: the next lines index stops 0 and 1.
    ASSERT_EQ(stored.activities.size(), 2);
    EXPECT_TRUE(stored.activities[0].isCompleted);
    EXPECT_TRUE(stored.activities[1].isCompleted);
}

TEST_F(WorkOrderBulkStatusTest, SelectAllFromTheTableNeverClaimsMoreThanItSelects)
{
    const Trip a = insert("M-1");
    const Trip b = insert("M-2");
    const Trip c = insert("M-3");
    WorkOrderListQueryController query({});
    TripTableStateController table;
    TripListSelectionController selection;
    // Three orders match but two are on screen, so a count of 3 or 2 tells the full answer from
    // the fallback.
    const QSet<QString> onScreen{a.id, b.id};

    const auto real = [this](WorkOrderListQuery q) { return repository->fetchMatchingTripIds(std::move(q)); };
    EXPECT_TRUE(runTask(selectAllMatchingFromTable(query, table, selection, onScreen, real)));
    EXPECT_EQ(selection.state().mode, TripListSelectionMode::matchingQuery);
    EXPECT_EQ(selection.state().matchingCount, 3);
    EXPECT_EQ(selection.state().ids, (QSet<QString>{a.id, b.id, c.id}));
    // The table marks just its visible rows, while the selection covers all three ids.
    EXPECT_EQ(table.state().selectedTripIds, onScreen);

    // The unreachable `co_return` makes this lambda a coroutine. The exception is then stored in
    // the task and raised where it is awaited, as a failed read would be, instead of escaping from
    // the call itself.
    const auto failing = [](WorkOrderListQuery) -> QCoro::Task<QList<QString>> {
        throw std::runtime_error("ids could not be read");
        co_return QList<QString>{};
    };
    // Clearing first keeps the three ids of the step before from passing for a result of this one.
    selection.clear();
    // False reports the failed read, yet the selection is filled with the two visible rows.
    EXPECT_FALSE(runTask(selectAllMatchingFromTable(query, table, selection, onScreen, failing)));
    EXPECT_EQ(selection.state().matchingCount, 2) << "the rows on screen, with their own count";
    EXPECT_EQ(selection.state().ids, onScreen);
    EXPECT_EQ(table.state().selectedTripIds, onScreen);
    EXPECT_STREQ(selectionLoadErrorText().en, "Error loading trips");
    EXPECT_STREQ(selectionLoadErrorText().bg, "Грешка при зареждане на курсовете");

    // From the list: a failure selects nothing; an answer for a query changed meanwhile is dropped.
    selection.clear();
    // The same failing reader through the list's function: here there is no fallback, so the
    // cleared selection keeps its explicit mode.
    EXPECT_FALSE(runTask(selectAllMatchingWorkOrders(query, table, selection, onScreen, failing)));
    EXPECT_EQ(selection.state().mode, TripListSelectionMode::explicitIds);
    // The query changes while its own ids are being read, so the single id returned belongs to a
    // query that is no longer current.
    const auto changesTheQuery = [&](WorkOrderListQuery q) -> QCoro::Task<QList<QString>> {
        query.setPagination(ListPagination{0, 100});
        co_return QList<QString>{a.id};
        (void)q;
    };
    // True means that the ids could be read, not that they were applied: the mode shows that
    // nothing was selected.
    EXPECT_TRUE(runTask(selectAllMatchingWorkOrders(query, table, selection, onScreen, changesTheQuery)));
    EXPECT_EQ(selection.state().mode, TripListSelectionMode::explicitIds);
    EXPECT_TRUE(runTask(selectAllMatchingWorkOrders(query, table, selection, onScreen, real)));
    EXPECT_EQ(selection.state().matchingCount, 3);
}

// The totals of every matching work order, whatever page or sort the list shows.
TEST_F(WorkOrderBulkStatusTest, ListTotalsCoverEveryMatchingWorkOrder)
{
    insert("T-1");
    insert("T-2");
    const Trip third = insert("T-3");
    runTask(repository->updateTripStatus(third.id, u"completed"_qs));
    WorkOrderListQuery query = initialWorkOrderListQuery();
    // One row a page against three stored orders: totals taken from the visible page would count
    // 1.
    query.pagination = ListPagination{0, 1};
    // The unpaged rows are summed separately to give a figure to compare the fetched totals with.
    const WorkOrderListPage all = runTask(repository->fetchWorkOrderListPage(query.unpaged()));
    const WorkOrderListTotals totals = runTask(fetchWorkOrderListTotals(*repository, query));
    EXPECT_EQ(totals.count, 3);
    EXPECT_EQ(totals, summarizeListRowTotals(all.rows));
    // Guards the equality above, which two all-zero totals would also satisfy.
    EXPECT_GT(totals.revenue, 0);

    // The page of one row stays set; the filter alone brings the count from 3 to 1, the order
    // completed above.
    query.table.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    EXPECT_EQ(runTask(fetchWorkOrderListTotals(*repository, query)).count, 1);
}

// The finance order-status window: the work orders whose first loading day is in the window.
TEST_F(WorkOrderBulkStatusTest, FinanceWindowHoldsTheWorkOrdersLoadingInIt)
{
    const Trip created = insert("F-1");
    const auto loading = std::find_if(created.activities.cbegin(), created.activities.cend(),
                                      [](const TripActivity& a) { return a.type == TripActivityType::loading; });
    ASSERT_NE(loading, created.activities.cend());
    const QDate day = sofiaCalendarDay(loading->dateTime);
    const auto midnight = [](QDate d) { return Instant::fromDateTime(QDateTime(d, QTime(0, 0), Qt::LocalTime)); };
    // Collects the ids for a window given in days, both ends turned into midnights.
    const auto idsIn = [&](QDate from, QDate to) {
        QStringList ids;
        for (const Trip& t : runTask(repository->fetchFinanceOrderStatusTrips(std::nullopt, midnight(from), midnight(to))))
            ids.append(t.id);
        return ids;
    };
    // The start belongs to the window and the end does not. For a loading on the 10th, 10 to 11
    // holds the order, while 11 to 12 and 8 to 10 do not.
    EXPECT_EQ(idsIn(day, day.addDays(1)), QStringList{created.id});
    EXPECT_EQ(idsIn(day.addDays(-3), day.addDays(3)), QStringList{created.id}) << "a wider window, read again";
    EXPECT_TRUE(idsIn(day.addDays(1), day.addDays(2)).isEmpty());
    EXPECT_TRUE(idsIn(day.addDays(-2), day).isEmpty());
    // Given the fixture's company instead of nullopt, the same day still finds the order.
    EXPECT_EQ(runTask(repository->fetchFinanceOrderStatusTrips(companyId, midnight(day), midnight(day.addDays(1)))).size(), 1);
}

// The finance window's prices come as envelopes: they are read as numbers, and one that does not
// decrypt to a number fails the read instead of counting as 0.
TEST_F(WorkOrderBulkStatusTest, FinanceWindowReadsEncryptedPricesAndRefusesOneThatIsNoNumber)
{
    const Trip created = insert("F-2");
    const std::optional<QDate> loadingDay = firstLoadingDay(created);
    ASSERT_TRUE(loadingDay);
    const QDate day = *loadingDay;
    // Encrypts both texts and writes them straight into the columns, so text that is no number can
    // be stored, and the repository does not learn of the change.
    const auto storePrices = [&](const char* client, const char* supplier) {
        seed.exec(u"update public.trips set client_price = $2, supplier_price = $3 where id = $1::uuid"_qs,
            nlohmann::json::array({created.id.toStdString(), encryption.service.encryptNow(QString::fromUtf8(client)).toStdString(),
                encryption.service.encryptNow(QString::fromUtf8(supplier)).toStdString()}));
    };

    storePrices("1250.5", "800");
    const QList<Trip> read = runTask(repository->fetchFinanceOrderStatusTrips(std::nullopt, midnight(day), midnight(day.addDays(1))));
    ASSERT_EQ(read.size(), 1);
    // Both prices are exact in binary, so plain equality is enough.
    EXPECT_EQ(read[0].clientPrice, 1250.5);
    EXPECT_EQ(read[0].supplierPrice, 800.0);

    // Each case spoils one side and leaves the other readable, so the client and the supplier
    // price are each shown to be checked.
    struct Case {
        const char* client;
        const char* supplier;
    } refused[] = {{"1250,5 EUR", "800"}, {"1250.5", "eight hundred"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.client);
        storePrices(c.client, c.supplier);
        // The prices were changed by SQL, so whatever the repository still holds has to be dropped
        // before the window is read again.
        repository->invalidateAll();
        try {
            runTask(repository->fetchFinanceOrderStatusTrips(std::nullopt, midnight(day.addDays(-1)), midnight(day.addDays(2))));
            // Reached when the read returns normally. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "a price that is no number was read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), u"Invalid double"_qs);
        }
    }
}

} // namespace
} // namespace quorvane::testing

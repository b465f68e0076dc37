// The work-order table's query controller: the stored table filters read once and not over the
// user's own choice, the stored forms, and the first page after every change of the filters.

#include "core/util/PreferenceKeys.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "work_orders/lists/WorkOrderListQueryController.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

namespace quorvane {
namespace {

using testing::MemoryPreferenceStore;
using testing::runTask;

// Builds the text the filter preference is stored as, such as ["status:completed"]. The tests
// compare whole texts, so the compact form matters: the same list written with indentation would
// not be equal to what the controller stored.
QString jsonList(const QStringList& texts)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

// The filters are a list of pairs and not a map, so the order of the columns is the caller's. With
// only the first argument it stands for "no sort": an empty column, ascending.
WorkOrderTableFilters table(QList<std::pair<QString, QSet<QString>>> filters, QString column = {}, bool ascending = true)
{
    WorkOrderTableFilters out;
    out.columnFilters = std::move(filters);
    out.sortColumn = std::move(column);
    out.sortAscending = ascending;
    return out;
}

TEST(WorkOrderListQueryControllerTest, StoredFormsAreReadAsWritten)
{
    // One pair of stored texts and the filters they have to decode to. Any text can turn up in the
    // store, so malformed ones are cases too and are expected to give a result, not a failure.
    struct Case {
        QStringList filters;
        QString sort;
        WorkOrderTableFilters expected;
    };
    const QList<Case> cases{
        {{u"status:active|completed"_qs}, u"tripNumber:desc"_qs, table({{u"status"_qs, {u"active"_qs, u"completed"_qs}}}, u"tripNumber"_qs, false)},
        // Values keep their own colons; a text without one is no filter; the later entry of a column wins.
        {{u"loadingDate:range:2026-01-01:"_qs, u"garbage"_qs, u"truck:A"_qs, u"truck:B|C"_qs}, u"truck:ASC"_qs,
            table({{u"loadingDate"_qs, {u"range:2026-01-01:"_qs}}, {u"truck"_qs, {u"B"_qs, u"C"_qs}}}, u"truck"_qs, true)},
        // An empty value text is one empty value.
        {{u"customer:"_qs}, u":asc"_qs, table({{u"customer"_qs, {QString()}}})},
        // A sort text that is not two parts gives no column, ascending; any word but asc is descending.
        {{}, u"a:b:c"_qs, table({})},
        {{}, u"price:down"_qs, table({}, u"price"_qs, false)},
        {{}, QString(), table({})},
    };
    for (const Case& c : cases) {
        const WorkOrderTableFilters decoded = WorkOrderListQueryController::decode(c.filters, c.sort);
        EXPECT_TRUE(sameWorkOrderTableFilters(decoded, c.expected)) << c.filters.join(u',').toStdString() << " / " << c.sort.toStdString();
        // The number of columns is checked as well, so that a dropped or replaced entry cannot
        // linger. In the second case four texts leave two columns: "garbage" is dropped and
        // "truck:B|C" takes the place of "truck:A".
        EXPECT_EQ(decoded.columnFilters.size(), c.expected.columnFilters.size());
    }
    // The values are given as completed, active and come out as active|completed. A QSet has no
    // fixed order, so the encoder has to sort them for the same choice to give the same text.
    const WorkOrderTableFilters stored = table({{u"status"_qs, {u"completed"_qs, u"active"_qs}}}, u"tripNumber"_qs, false);
    EXPECT_EQ(WorkOrderListQueryController::encodeFilters(stored), QStringList{u"status:active|completed"_qs});
    EXPECT_EQ(WorkOrderListQueryController::encodeSort(stored), u"tripNumber:desc"_qs);
    // Without a sort column the text is ":asc", which the cases above decode back to no column,
    // ascending.
    EXPECT_EQ(WorkOrderListQueryController::encodeSort(WorkOrderTableFilters{}), u":asc"_qs);
}

TEST(WorkOrderListQueryControllerTest, RestoresOnceAndStoresTheUsersChoice)
{
    MemoryPreferenceStore store;
    store.values.insert(u"work_orders_table_filters"_qs, jsonList({u"status:completed"_qs}));
    store.values.insert(u"work_orders_table_sort"_qs, u"tripNumber:desc"_qs);
    int opened = 0;
    const PreferenceStoreFactory counted = [&]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
        ++opened;
        // The store lives on the test's stack, so the shared pointer gets a deleter that does
        // nothing; the default one would delete a local variable when the controller lets go of
        // it.
        co_return std::shared_ptr<PreferenceStore>(&store, [](PreferenceStore*) {});
    };
    WorkOrderListQueryController controller(counted);
    int changes = 0;
    QObject::connect(&controller, &WorkOrderListQueryController::queryChanged, [&] { ++changes; });
    // An offset other than zero is set before the restore. Otherwise a restore that jumped back to
    // the first page would look the same as one that kept it.
    controller.setPagination(ListPagination{100, 50});
    runTask(controller.ensureRestored());
    // A second call must neither open the store again nor signal a change, which the two counters
    // show below.
    runTask(controller.ensureRestored());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(controller.isRestored());
    EXPECT_FALSE(controller.tableChangedByUser());
    EXPECT_TRUE(sameWorkOrderTableFilters(controller.query().table, table({{u"status"_qs, {u"completed"_qs}}}, u"tripNumber"_qs, false)));
    // A restore keeps the page it found.
    EXPECT_EQ(controller.query().pagination, (ListPagination{100, 50}));
    // Two signals in all: one for the page set above and one for the restored filters.
    EXPECT_EQ(changes, 2);

    // The same filters again change nothing; new ones start at the first page and are stored.
    controller.setTableFilters(controller.query().table);
    EXPECT_EQ(changes, 2);
    // A real change moves the page from offset 100 to 0 and leaves the limit of 50. It also marks
    // the table as changed by the user, which the restore did not.
    controller.setTableFilters(table({{u"truck"_qs, {u"CB1234AB"_qs}}}, u"price"_qs, true));
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(controller.tableChangedByUser());
    EXPECT_EQ(controller.query().pagination, (ListPagination{0, 50}));
    // The setter returns before its write has to be finished, so the pending events are run before
    // the store is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.values.value(u"work_orders_table_filters"_qs).toString(), jsonList({u"truck:CB1234AB"_qs}));
    EXPECT_EQ(store.values.value(u"work_orders_table_sort"_qs).toString(), u"price:asc"_qs);
}

TEST(WorkOrderListQueryControllerTest, ReadThatEndsAfterTheUsersChoiceLeavesIt)
{
    MemoryPreferenceStore store;
    store.values.insert(u"work_orders_table_filters"_qs, jsonList({u"status:completed"_qs}));
    QTimer gate;
    gate.setSingleShot(true);
    const PreferenceStoreFactory slow = [&]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
        co_await qCoro(&gate).waitForTimeout();
        co_return std::shared_ptr<PreferenceStore>(&store, [](PreferenceStore*) {});
    };
    WorkOrderListQueryController controller(slow);
    QCoro::Task<void> restoring = controller.ensureRestored();
    // The choice is made after the restore was begun and before it is driven to its end, on a
    // column other than the stored one, so that either filter can be told from the other.
    const WorkOrderTableFilters chosen = table({{u"truck"_qs, {u"PB0001XX"_qs}}});
    controller.setTableFilters(chosen);
    gate.start(0);
    runTask(std::move(restoring));
    // The controller counts as restored even though the stored status filter was not applied; the
    // user's truck filter stands.
    EXPECT_TRUE(controller.isRestored());
    EXPECT_TRUE(sameWorkOrderTableFilters(controller.query().table, chosen));
}

TEST(WorkOrderListQueryControllerTest, UnreadableStoreOpensUnfilteredAndSearchResetsThePage)
{
    // The co_return after the throw is not reached, but it makes the lambda a coroutine. The
    // exception is therefore kept in the task and arrives where the task is awaited, instead of
    // leaving the factory call itself.
    const PreferenceStoreFactory broken = []() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
        throw std::runtime_error("no preferences");
        co_return std::shared_ptr<PreferenceStore>();
    };
    WorkOrderListQueryController controller(broken);
    // The failed read must end inside ensureRestored: the call returns normally, and the
    // controller is restored with no column filters.
    runTask(controller.ensureRestored());
    EXPECT_TRUE(controller.isRestored());
    EXPECT_TRUE(controller.query().table.columnFilters.isEmpty());

    // A limit other than 50 makes a reset visible, since the reset page below is offset 0 with
    // limit 50.
    controller.setPagination(ListPagination{0, 150});
    WorkOrderSearchFilters search = controller.query().search;
    controller.applySearchFilters(search);
    EXPECT_EQ(controller.query().pagination.limit, 150) << "the same search keeps the page";
    search.sortOption = TripSortOption::tripNumberAsc;
    controller.applySearchFilters(search);
    // A changed search puts back the limit too, from 150 to 50, not just the offset.
    EXPECT_EQ(controller.query().pagination, (ListPagination{0, 50}));
    EXPECT_EQ(controller.query().search.sortOption, TripSortOption::tripNumberAsc);
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// Two accounts on one machine: each keeps its own table filters under keys of its company and
// user, and neither restores what the other chose (filter values are names and plates).
TEST(WorkOrderListQueryControllerTest, AccountsOnOneMachineKeepTheirOwnTableFilters)
{
    MemoryPreferenceStore store;
    // What an earlier version left under the device-wide keys is no account's.
    store.values.insert(u"work_orders_table_filters"_qs, jsonList({u"customer:Old Customer"_qs}));
    const PreferenceStoreFactory shared = [&]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
        co_return std::shared_ptr<PreferenceStore>(&store, [](PreferenceStore*) {});
    };
    // Company and user both differ between the two keys.
    const QString first = storageScopeKey(u"company-a"_qs, u"user-1"_qs);
    const QString second = storageScopeKey(u"company-b"_qs, u"user-2"_qs);
    {
        // The first controller lives in its own block, so the one made later for the same account
        // has to get its filters from the store and not from an object still alive.
        WorkOrderListQueryController a(shared, first);
        runTask(a.ensureRestored());
        // The filter under the key without a scope is present in the store, and a controller with
        // a scope must not pick it up.
        EXPECT_TRUE(a.query().table.columnFilters.isEmpty());
        a.setTableFilters(table({{u"customer"_qs, {u"Acme Ltd"_qs}}}, u"truck"_qs, false));
        // The events are run while the controller still exists, so its write is done before the
        // block ends.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(store.values.value(scopedPreferenceKey(u"work_orders_table_filters", first)).toString(),
              jsonList({u"customer:Acme Ltd"_qs}));
    EXPECT_EQ(store.values.value(scopedPreferenceKey(u"work_orders_table_sort", first)).toString(), u"truck:desc"_qs);

    // The store now holds the first account's customer filter and descending truck sort, and the
    // second account must see neither of them.
    WorkOrderListQueryController b(shared, second);
    runTask(b.ensureRestored());
    EXPECT_TRUE(b.query().table.columnFilters.isEmpty());
    EXPECT_TRUE(b.query().table.sortColumn.isEmpty());

    // A new controller with the first key gets back both parts, the filter and the sort, which
    // shows that the second account's restore left them alone.
    WorkOrderListQueryController again(shared, first);
    runTask(again.ensureRestored());
    EXPECT_TRUE(sameWorkOrderTableFilters(again.query().table,
                                          table({{u"customer"_qs, {u"Acme Ltd"_qs}}}, u"truck"_qs, false)));
}

} // namespace
} // namespace quorvane

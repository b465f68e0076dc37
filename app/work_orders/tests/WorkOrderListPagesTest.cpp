// The company's whole list of work orders and the work-order table's pages against the real
// local backend: the all-trips read and its minute, the list in memory following saves and
// deletions, and table pages from `trips` itself (the backend has no list procedure) for the
// simple and the searched, filtered and sorted queries, cached per query.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/data/DataProviders.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/GpsProviderRecords.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "core/tests/encryption/TestEncryption.h"
#include "work_orders/lists/InvoiceLinePreferences.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/TripsNotifier.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/tests/DispatcherSignIn.h"
#include "core/util/PreferenceKeys.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "core/data/CustomersRepository.h"
#include "work_orders/editor/LoadedWorkOrder.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripEditorValidator.h"
#include "partners/customers/CustomerProviders.h"
#include "work_orders/lists/WorkOrderDeletion.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/repository/TripGpsActualsCache.h"
#include "work_orders/repository/TripsRepository.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"
#include "work_orders/repository/WorkOrderProviders.h"
#include "work_orders/stops/RouteDraftController.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

TripSaveValues valuesFor(const char* customer, const char* loading, const char* plate)
{
    TripSaveValues v;
    TripActivity load;
    load.stopId = u"a"_qs;
    load.type = TripActivityType::loading;
    load.dateTime = Instant::fromLocalMicros(Instant::parseIso(QString::fromLatin1(loading))->microsSinceEpoch());
    load.timeType = TimeType::fixed;
    load.address = u"Sofia"_qs;
    load.lat = 42.69;
    load.lng = 23.32;
    TripActivity unload = load;
    unload.stopId = u"b"_qs;
    unload.type = TripActivityType::unloading;
    unload.address = u"Varna"_qs;
    unload.lat = 43.21;
    unload.lng = 27.91;
    v.stops = {load, unload};
    v.typedTruckPlate = QString::fromLatin1(plate);
    v.customerName = QString::fromLatin1(customer);
    return v;
}

QStringList numbersOf(const QList<TripTableRow>& rows)
{
    QStringList out;
    for (const TripTableRow& r : rows)
        out.append(r.tripNumber);
    return out;
}

QStringList numbersOf(const QList<Trip>& trips)
{
    QStringList out;
    for (const Trip& t : trips)
        out.append(t.tripNumber);
    return out;
}

// A table page asked for and the work orders (by number) and total it shows.
struct PageCase {
    const char* name;
    WorkOrderListQuery query;
    QStringList numbers;
    qint64 total;
};

void expectPages(TripsRepository& repository, const std::vector<PageCase>& cases)
{
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkOrderListPage page = runTask(repository.fetchWorkOrderListPage(c.query));
        EXPECT_EQ(numbersOf(page.rows), c.numbers);
        EXPECT_EQ(page.totalCount, c.total);
    }
}

// The backend without the list procedure for one test: the table path answers.
struct HiddenListProcedure {
    explicit HiddenListProcedure(testing::AccountSeed& s) : seed(s) { set(true); }
    ~HiddenListProcedure() { set(false); }
    void set(bool hidden)
    {
        seed.hooks().service().post("/_standin/schema/hide", {{"function", "get_work_order_list_page_v3"}, {"hidden", hidden}});
    }
    testing::AccountSeed& seed;
};

class WorkOrderListPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"Lists Transport"_qs);
        userId = signIn(*client, companyId);
        repository = std::make_unique<TripsRepository>(*client, encryption.fields, clock);
        // Created one after the other, so that created time and number agree: W-1 is the oldest.
        // Loading dates run the other way round.
        runTask(repository->createTripWithNumber(valuesFor("Acme Logistics", "2026-12-20T08:00:00", "CB 1111 AA"), u"W-1"_qs));
        runTask(repository->createTripWithNumber(valuesFor("Balkan Cargo", "2026-12-19T08:00:00", "CB 2222 BB"), u"W-2"_qs));
        runTask(repository->createTripWithNumber(valuesFor("Acme Logistics", "2026-12-18T08:00:00", "CB 3333 CC"), u"W-3"_qs));
        runTask(repository->createTripWithNumber(valuesFor("Danube Freight", "2026-12-17T08:00:00", "CB 1111 AA"), u"W-4"_qs));
        seed.exec(u"update public.trips set status = 'completed' where company_id = $1 and trip_number = 'W-2'"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        repository->invalidateAll();
    }

    // Reloads the realtime feed started may still be in flight: they end (with the aborted error)
    // while the lists that wait for them are still there.
    void TearDown() override
    {
        client->abortInFlight();
        account.reset();
        app.reset();
        client->abortInFlight();
    }

    QString signIn(BackendClient& c, const QString& company)
    {
        return testing::signInDispatcher(seed, c, company, u"lists"_qs);
    }

    // A work order written behind the repository's back, straight into the table.
    void insertBehindTheBack(const char* number)
    {
        seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities) "
                  "values (gen_random_uuid(), $1, $2, 'active', '[]')"_qs,
            nlohmann::json::array({companyId.toStdString(), number}));
    }

    // The account's container over the signed-in client, as the application builds it.
    void openAccount(std::vector<ProviderOverride> overrides = {})
    {
        std::vector<ProviderOverride> list;
        list.push_back(overrideBackendClient(*client));
        list.push_back(encryption.override());
        list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        app = std::make_unique<ProviderContainer>(std::move(list));
        overrides.push_back(accountUserIdProvider.overrideWithValue(userId));
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account, std::move(overrides));
    }

    static WorkOrderListQuery query(TripSortOption sort, int offset = 0, int limit = 50)
    {
        WorkOrderListQuery q;
        q.search.sortOption = sort;
        q.pagination = ListPagination{offset, limit};
        return q;
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    testing::ManualClock clock{Instant::nowUtc()};
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    std::unique_ptr<TripsRepository> repository;
    testing::MemoryPreferenceStore preferences;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    QString companyId;
    QString userId;
};

// Newest first; a second read within the minute is the first one's list, a later or forced read
// reads again; a save and a deletion change the held list without a read.
TEST_F(WorkOrderListPagesTest, AllTripsAreReadOnceAMinuteAndFollowSavesAndDeletions)
{
    EXPECT_EQ(numbersOf(runTask(repository->fetchAllTrips())), (QStringList{u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}));
    insertBehindTheBack("X-1");
    clock.advance(std::chrono::seconds(59));
    EXPECT_EQ(runTask(repository->fetchAllTrips()).size(), 4) << "the list of the same minute";
    repository->clearAllCaches();
    EXPECT_EQ(runTask(repository->fetchAllTrips()).size(), 4) << "a cache clear keeps the list itself";
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(runTask(repository->fetchAllTrips()).size(), 5);
    insertBehindTheBack("X-2");
    EXPECT_EQ(runTask(repository->fetchAllTrips(true)).size(), 6);

    const Trip saved = runTask(repository->createTripWithNumber(valuesFor("Rila Transport", "2026-12-21T08:00:00", "PB 1 AA"), u"W-5"_qs));
    const QList<Trip> held = runTask(repository->fetchAllTrips());
    ASSERT_EQ(held.size(), 7);
    EXPECT_EQ(held.first().id, saved.id) << "the newest, without a read";
    runTask(repository->deleteTrip(saved.id));
    EXPECT_EQ(runTask(repository->fetchAllTrips()).size(), 6);

    // Two readers at once share one read.
    repository->invalidateAll();
    QList<Trip> first;
    QList<Trip> second;
    runTask([&]() -> QCoro::Task<void> {
        QCoro::Task<QList<Trip>> a = repository->fetchAllTrips();
        QCoro::Task<QList<Trip>> b = repository->fetchAllTrips();
        first = co_await std::move(a);
        second = co_await std::move(b);
    }());
    EXPECT_EQ(first, second);
}

// Table pages read from `trips`: the simple query paged on the server (from either end, past the
// end, every row), the others filtered and sorted here over the company's list.
TEST_F(WorkOrderListPagesTest, TablePagesWithoutTheListProcedures)
{
    HiddenListProcedure hidden(seed);
    std::vector<PageCase> cases;
    cases.push_back({"newest first, first page", query(TripSortOption::newestFirst, 0, 3), {u"W-4"_qs, u"W-3"_qs, u"W-2"_qs}, 4});
    cases.push_back({"newest first, last page from the far end", query(TripSortOption::newestFirst, 3, 3), {u"W-1"_qs}, 4});
    cases.push_back({"oldest first, middle", query(TripSortOption::oldestFirst, 1, 2), {u"W-2"_qs, u"W-3"_qs}, 4});
    cases.push_back({"by number, descending", query(TripSortOption::tripNumberDesc, 0, 2), {u"W-4"_qs, u"W-3"_qs}, 4});
    cases.push_back({"past the end", query(TripSortOption::newestFirst, 10, 5), {}, 4});
    cases.push_back({"every row", query(TripSortOption::newestFirst, 0, 0), {u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}, 4});
    cases.push_back({"by loading date (in the stops)", query(TripSortOption::issueDateNewestFirst, 0, 2), {u"W-1"_qs, u"W-2"_qs}, 4});
    WorkOrderListQuery searched = query(TripSortOption::newestFirst);
    searched.search.searchQuery = u" acme "_qs;
    cases.push_back({"searched", searched, {u"W-3"_qs, u"W-1"_qs}, 2});
    WorkOrderListQuery completed = query(TripSortOption::newestFirst);
    completed.search.showOnlyCompleted = true;
    cases.push_back({"completed only", completed, {u"W-2"_qs}, 1});
    WorkOrderListQuery truck = query(TripSortOption::newestFirst);
    truck.table.columnFilters.append({u"truck"_qs, {u"CB 1111 AA"_qs}});
    cases.push_back({"truck filter", truck, {u"W-4"_qs, u"W-1"_qs}, 2});
    WorkOrderListQuery customer = query(TripSortOption::newestFirst, 1, 1);
    // The ordering party of the company's own work orders shows in the first party column.
    customer.table.columnFilters.append({u"supplier"_qs, {u"Acme Logistics"_qs}});
    cases.push_back({"party filter, second row", customer, {u"W-1"_qs}, 2});
    WorkOrderListQuery uninvoiced = query(TripSortOption::oldestFirst, 0, 1);
    uninvoiced.search.invoiceFilter = TripInvoiceFilter::uninvoiced;
    cases.push_back({"uninvoiced (no invoices yet)", uninvoiced, {u"W-1"_qs}, 4});
    expectPages(*repository, cases);
    const WorkOrderListPage first = runTask(repository->fetchWorkOrderListPage(cases[0].query));
    EXPECT_EQ(first.rows[0].supplierName, u"Danube Freight"_qs) << "decrypted";
    EXPECT_EQ(first.rows[0].truckPlate, u"CB 1111 AA"_qs);

    // Kept per query until the caches are cleared.
    insertBehindTheBack("X-1");
    EXPECT_EQ(runTask(repository->fetchWorkOrderListPage(cases[0].query)).totalCount, 4);
    repository->clearPageCaches();
    EXPECT_EQ(runTask(repository->fetchWorkOrderListPage(cases[0].query)).totalCount, 5);

    const QList<QString> ids = runTask(repository->listMatchingTripIdsFromTable(completed));
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(runTask(repository->fetchTrip(ids[0]))->tripNumber, u"W-2"_qs);

    // Another company's table is its own.
    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    TripsRepository other(*otherClient, encryption.fields, clock);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(cases[0].query)).totalCount, 0);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(searched)).totalCount, 0);
}

// Table pages through the list procedure: sorted by the stops' dates, created time and number,
// filtered by truck, loading days, completion and invoices, from either end of the total; a
// search over the procedure's every-row read; another company sees nothing.
TEST_F(WorkOrderListPagesTest, TablePagesThroughTheListProcedure)
{
    std::vector<PageCase> cases;
    cases.push_back({"the default sort: first loading, newest first", initialWorkOrderListQuery(),
        {u"W-1"_qs, u"W-2"_qs, u"W-3"_qs, u"W-4"_qs}, 4});
    cases.push_back({"first loading, oldest first, last page from the far end",
        query(TripSortOption::issueDateOldestFirst, 3, 2), {u"W-1"_qs}, 4});
    cases.push_back({"last unloading, newest first, second page", query(TripSortOption::dueDateNewestFirst, 1, 2),
        {u"W-2"_qs, u"W-3"_qs}, 4});
    cases.push_back({"newest first", query(TripSortOption::newestFirst, 0, 3), {u"W-4"_qs, u"W-3"_qs, u"W-2"_qs}, 4});
    cases.push_back({"by number, descending, far end", query(TripSortOption::tripNumberDesc, 2, 2), {u"W-2"_qs, u"W-1"_qs}, 4});
    WorkOrderListQuery truck = query(TripSortOption::newestFirst);
    truck.table.columnFilters.append({u"truck"_qs, {u"cb-1111-aa"_qs}});
    cases.push_back({"truck filter by plate key", truck, {u"W-4"_qs, u"W-1"_qs}, 2});
    WorkOrderListQuery loading = query(TripSortOption::newestFirst);
    loading.table.columnFilters.append({u"loadingDate"_qs, {u"range:2026-12-18:2026-12-19"_qs}});
    cases.push_back({"loading days, both ends included", loading, {u"W-3"_qs, u"W-2"_qs}, 2});
    WorkOrderListQuery openEnd = query(TripSortOption::newestFirst);
    openEnd.table.columnFilters.append({u"deliveryDate"_qs, {u"range::2026-12-18"_qs}});
    cases.push_back({"delivery days up to a day", openEnd, {u"W-4"_qs, u"W-3"_qs}, 2});
    WorkOrderListQuery completed = query(TripSortOption::newestFirst);
    completed.search.showOnlyCompleted = true;
    cases.push_back({"completed only", completed, {u"W-2"_qs}, 1});
    WorkOrderListQuery invoiced = query(TripSortOption::newestFirst);
    invoiced.search.invoiceFilter = TripInvoiceFilter::invoiced;
    cases.push_back({"invoiced (no invoices yet)", invoiced, {}, 0});
    WorkOrderListQuery uninvoiced = query(TripSortOption::oldestFirst, 0, 1);
    uninvoiced.search.invoiceFilter = TripInvoiceFilter::uninvoiced;
    cases.push_back({"uninvoiced", uninvoiced, {u"W-1"_qs}, 4});
    WorkOrderListQuery searched = initialWorkOrderListQuery();
    searched.search.searchQuery = u"varna acme"_qs;
    cases.push_back({"no match", searched, {}, 0});
    searched.search.searchQuery = u" acme "_qs;
    cases.push_back({"searched over every row", searched, {u"W-1"_qs, u"W-3"_qs}, 2});
    WorkOrderListQuery stops = query(TripSortOption::newestFirst);
    stops.search.searchQuery = u"unloading"_qs;
    cases.push_back({"searched in the stops", stops, {u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}, 4});
    expectPages(*repository, cases);
    const WorkOrderListPage first = runTask(repository->fetchWorkOrderListPage(initialWorkOrderListQuery()));
    ASSERT_EQ(first.rows.size(), 4);
    EXPECT_EQ(first.rows[0].supplierName, u"Acme Logistics"_qs) << "decrypted";
    EXPECT_EQ(first.rows[0].truckPlate, u"CB 1111 AA"_qs);
    EXPECT_EQ(first.rows[0].route, u"Sofia → Varna"_qs);
    const std::optional<Trip> stored = runTask(repository->fetchTrip(first.rows[0].id, true));
    ASSERT_TRUE(stored);
    const TripTableRow fromTrip = TripTableRow::fromTrip(std::nullopt, *stored);
    EXPECT_EQ(first.rows[0].loadingDateSort, fromTrip.loadingDateSort);
    EXPECT_EQ(first.rows[0].deliveryDateText, fromTrip.deliveryDateText);
    EXPECT_EQ(first.rows[0].stopSearchText, fromTrip.stopSearchText);
    EXPECT_EQ(first.rows[0].totalStops, 2);

    // The procedure refuses a sort it cannot do rather than guessing one.
    Json args = {{"p_company_id", companyId.toStdString()}, {"p_sort_column", "client_price"}};
    EXPECT_THROW(runTask(client->rpc(u"get_work_order_list_page_v3"_qs, args).execute()), BackendException);

    // Another company's work orders are neither listed nor counted, also when named.
    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    TripsRepository other(*otherClient, encryption.fields, clock);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(initialWorkOrderListQuery())).totalCount, 0);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(searched)).totalCount, 0);
    args = {{"p_company_id", companyId.toStdString()}};
    EXPECT_EQ(runTask(otherClient->rpc(u"get_work_order_list_page_v3"_qs, args).execute()).dump(), "[]");
}

// What a work order's stops come to is kept beside it as it is written (inserted, its stops
// changed, deleted), and a row without it still shows its stops.
TEST_F(WorkOrderListPagesTest, TheListReadsWhatTheStopsComeToAsWritten)
{
    const Json company = nlohmann::json::array({companyId.toStdString()});
    const QString id = *seed.value(u"insert into public.trips (company_id, trip_number, status, activities) values ($1, 'S-1', 'active', "
                                   "'[{\"type\":\"loading\",\"dateTime\":\"2026-12-21T08:00:00\",\"address\":\"Ruse\",\"isCompleted\":true},"
                                   "{\"type\":\"midpoint\",\"address\":\"Shumen\",\"company_name\":\"Depot\"},"
                                   "{\"type\":\"unloading\",\"dateTime\":\"2026-12-22T17:30:00\",\"address\":\"Burgas\"}]') "
                                   "returning id::text"_qs,
        company);
    const auto row = [&] {
        Json args = {{"p_company_id", companyId.toStdString()}, {"p_sort_column", "trip_number"}, {"p_limit", 50}};
        for (const Json& r : runTask(client->rpc(u"get_work_order_list_page_v3"_qs, args).execute()))
            if (r.value("id", std::string()) == id.toStdString())
                return r;
        return Json();
    };
    const auto shown = [](const Json& r) {
        QStringList out;
        for (const char* column : {"activity_count", "completed_activity_count", "first_loading_at", "last_unloading_at",
                 "route_label", "activity_search_text"}) {
            const Json v = r.is_object() ? r.value(column, Json()) : Json();
            out.append(v.is_null() ? u"-"_qs : v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump()));
        }
        return out;
    };
    const QStringList inserted{u"3"_qs, u"1"_qs, u"2026-12-21T08:00:00"_qs, u"2026-12-22T17:30:00"_qs, u"Ruse → Burgas"_qs,
        u"Ruse loading Shumen midpoint Depot Burgas unloading"_qs};
    EXPECT_EQ(shown(row()), inserted);

    const Json trip = nlohmann::json::array({id.toStdString()});
    seed.exec(u"update public.trips set activities = activities - 2 where id = $1::uuid"_qs, trip);
    EXPECT_EQ(shown(row()), (QStringList{u"2"_qs, u"1"_qs, u"2026-12-21T08:00:00"_qs, u"-"_qs, u"Ruse → Shumen"_qs,
                                u"Ruse loading Shumen midpoint Depot"_qs}));
    seed.exec(u"update public.trips set status = 'completed' where id = $1::uuid"_qs, trip);
    EXPECT_EQ(shown(row()).first(), u"2"_qs);

    // Kept apart from the work order (none should be): worked out of its stops when read.
    {
        // Only the database's owner may: nobody else writes there.
        auto owner = testing::accountBackend().superuser();
        backend::PgParams p;
        owner->exec("delete from app.trip_list_stops where trip_id = " + p.add(id) + "::uuid", p);
    }
    EXPECT_EQ(shown(row()).mid(0, 2), (QStringList{u"2"_qs, u"1"_qs}));
    seed.exec(u"update public.trips set activities = activities || '[{\"type\":\"unloading\",\"address\":\"Varna\"}]' where id = $1::uuid"_qs, trip);
    EXPECT_EQ(*seed.value(u"select stop_count::text from app.trip_list_stops where trip_id = $1::uuid"_qs, trip), u"3"_qs);
    EXPECT_EQ(shown(row()).at(4), u"Ruse → Varna"_qs);

    seed.exec(u"delete from public.trips where id = $1::uuid"_qs, trip);
    EXPECT_EQ(*seed.value(u"select count(*)::text from app.trip_list_stops where trip_id = $1::uuid"_qs, trip), u"0"_qs);
}

// Every row of a long list comes in chunks, each after the last row read: in order, none twice,
// none left out, also with rows sharing a sort value.
TEST_F(WorkOrderListPagesTest, EveryRowThroughTheListProcedureInChunks)
{
    seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities, created_at) "
              "select gen_random_uuid(), $1, 'B-' || n, 'active', '[]', now() - (n / 3) * interval '1 minute' "
              "from generate_series(1, 4100) as n"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    for (const TripSortOption sort : {TripSortOption::newestFirst, TripSortOption::issueDateOldestFirst}) {
        WorkOrderListQuery all = query(sort, 0, 0);
        const WorkOrderListPage page = runTask(repository->fetchWorkOrderListPage(all));
        ASSERT_EQ(page.rows.size(), 4104);
        EXPECT_EQ(page.totalCount, 4104);
        QSet<QString> ids;
        for (const TripTableRow& row : page.rows)
            ids.insert(row.id);
        EXPECT_EQ(ids.size(), 4104);
        for (qsizetype i = 1; i < page.rows.size(); ++i) {
            const TripTableRow& a = page.rows[i - 1];
            const TripTableRow& b = page.rows[i];
            if (sort == TripSortOption::newestFirst)
                ASSERT_GE(a.createdAt, b.createdAt) << i;
            else
                ASSERT_LE(a.loadingDateSort, b.loadingDateSort) << i;
        }
        // A page deep in the list agrees with the every-row read.
        WorkOrderListQuery deep = query(sort, 2500, 50);
        EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(deep)).rows), numbersOf(page.rows.mid(2500, 50)));
    }
}

// The providers: the company's list loads itself once made, reloads on every move of the refresh
// counter, and the table's page records follow the page's rows.
TEST_F(WorkOrderListPagesTest, ListProvidersInTheAccountContainer)
{
    openAccount();
    ProviderContainer& account = *this->account;
    TripsNotifier& notifier = account.read(tripsNotifierProvider);
    EXPECT_TRUE(notifier.isInitialLoading());
    ASSERT_TRUE(waitUntil([&] { return notifier.trips().size() == 4 && !notifier.isRefreshing(); }));
    EXPECT_FALSE(notifier.isInitialLoading());
    EXPECT_FALSE(notifier.loadError());

    // The GPS actuals of work orders: kept until they expire, emptied with the work orders' caches.
    TripGpsActualsCache timed(clock);
    timed.put(u"W-1"_qs, 812.5, std::chrono::seconds(300));
    EXPECT_EQ(timed.get<double>(u"W-1"_qs), 812.5);
    EXPECT_FALSE(timed.get<int>(u"W-1"_qs)) << "another type";
    clock.advance(std::chrono::seconds(300));
    EXPECT_FALSE(timed.get<double>(u"W-1"_qs)) << "expired";
    TripGpsActualsCache& actuals = account.read(tripGpsActualsCacheProvider);
    actuals.put(u"W-1"_qs, 812.5, std::chrono::seconds(300));
    insertBehindTheBack("X-1");
    invalidateAllTrips(account);
    EXPECT_EQ(actuals.size(), 0);
    ASSERT_TRUE(waitUntil([&] { return account.read(tripsNotifierProvider).trips().size() == 5; }));

    const WorkOrderListQuery byNumber = query(TripSortOption::tripNumberAsc, 0, 2);
    const WorkOrderPageRecords records = runTask(readFuture(account, workOrderListPageTripsProvider(byNumber)));
    EXPECT_EQ(records.totalCount, 5);
    EXPECT_EQ(numbersOf(records.trips), (QStringList{u"W-1"_qs, u"W-2"_qs}));
    const std::optional<Trip> one = runTask(readFuture(account, workOrderByIdProvider(records.trips[1].id)));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->tripNumber, u"W-2"_qs);

    TripsNotifier& same = account.read(tripsNotifierProvider);
    Trip renamed = records.trips[0];
    renamed.customerName = u"Renamed"_qs;
    same.replaceCachedTrip(renamed);
    Trip stranger = renamed;
    stranger.id = u"not-in-the-list"_qs;
    same.replaceCachedTrip(stranger);
    EXPECT_EQ(same.trips().size(), 5) << "a stranger is not added";
    same.removeTrip(renamed.id);
    EXPECT_EQ(same.trips().size(), 4);

    // The column filter options of a search part: one set for every table filter and page of it,
    // narrowed by the search, and worked out again after a refresh.
    WorkOrderListQuery completed = query(TripSortOption::newestFirst);
    completed.search.showOnlyCompleted = true;
    const auto optionsOf = [&](const WorkOrderListQuery& q) {
        const QList<std::pair<QString, QStringList>> all = runTask(readFuture(account, workOrderColumnFilterOptionsProvider(q)));
        QMap<QString, QStringList> out;
        for (const auto& [column, values] : all)
            out.insert(column, values);
        return out;
    };
    QMap<QString, QStringList> options = optionsOf(byNumber);
    EXPECT_EQ(options.size(), 11);
    EXPECT_EQ(options.value(u"tripNumber"_qs), (QStringList{u"W-1"_qs, u"W-2"_qs, u"W-3"_qs, u"W-4"_qs, u"X-1"_qs}));
    EXPECT_EQ(options.value(u"status"_qs), (QStringList{u"active"_qs, u"completed"_qs}));
    const QStringList parties = options.value(u"supplier"_qs);
    EXPECT_EQ(parties.count(u"Acme Logistics"_qs), 1) << "distinct";
    EXPECT_LT(parties.indexOf(u"Acme Logistics"_qs), parties.indexOf(u"Danube Freight"_qs)) << "sorted";
    WorkOrderListQuery filtered = completed;
    filtered.table.columnFilters.append({u"status"_qs, {u"active"_qs}});
    filtered.pagination = ListPagination{50, 50};
    EXPECT_EQ(optionsOf(filtered).value(u"tripNumber"_qs), QStringList{u"W-2"_qs}) << "the search part alone";
    WorkOrderListQuery searched = byNumber;
    searched.search.searchQuery = u"danube"_qs;
    EXPECT_EQ(optionsOf(searched).value(u"tripNumber"_qs), QStringList{u"W-4"_qs});
    // The open lists follow other clients' changes through the realtime feed, which may clear the
    // cached options at any moment after this insert; the refresh is what this checks.
    insertBehindTheBack("X-2");
    invalidateAllTrips(account);
    EXPECT_EQ(optionsOf(byNumber).value(u"tripNumber"_qs).size(), 6);
}

// A work order deleted through the account's controller leaves the loaded lists at once; a refused
// deletion leaves them as they were and says why.
TEST_F(WorkOrderListPagesTest, TheControllerDeletesFromEveryList)
{
    openAccount();
    ProviderContainer& account = *this->account;
    TripsNotifier& notifier = account.read(tripsNotifierProvider);
    TripListController& list = account.read(tripListProvider);
    ASSERT_TRUE(waitUntil([&] {
        return notifier.trips().size() == 4 && !notifier.isRefreshing() && list.state().items.size() == 4 && list.state().totalCount == 4;
    }));
    const QString kept = notifier.trips().first().id;
    const QString gone = notifier.trips().last().id;
    TripController& controller = account.read(tripControllerProvider);

    seed.fault({{"kind", "error"}, {"method", "DELETE"}, {"path", "/rest/v1/trips"}, {"status", 403}, {"code", "42501"},
        {"message", "permission denied for table trips"}});
    runTask(controller.deleteTrip(kept));
    ASSERT_TRUE(std::holds_alternative<TripStateError>(controller.state()));
    EXPECT_EQ(notifier.trips().size(), 4);
    EXPECT_EQ(list.state().items.size(), 4);
    EXPECT_EQ(list.state().totalCount, 4);

    runTask(controller.deleteTrip(gone));
    EXPECT_TRUE(std::holds_alternative<TripStateDeleted>(controller.state()));
    EXPECT_EQ(notifier.trips().size(), 3);
    EXPECT_EQ(list.state().items.size(), 3);
    // The realtime echo of the deletion may have the list count again meanwhile.
    EXPECT_TRUE(waitUntil([&] { return list.state().totalCount == 3; }));
    for (const Trip& trip : notifier.trips())
        EXPECT_NE(trip.id, gone);
    EXPECT_EQ(runTask(readFuture(account, workOrderListPageProvider(query(TripSortOption::newestFirst)))).totalCount, 3);
}

// The Delete button of the confirmation closes it and the table's detail before the backend is
// asked, also when the deletion is then refused; a deletion that goes through takes the work order
// out of the table's selection and expanded rows and clears the bulk selection.
TEST_F(WorkOrderListPagesTest, DeleteFromTheConfirmationClosesTheDetailFirstAndForgetsTheWorkOrder)
{
    openAccount();
    ProviderContainer& account = *this->account;
    TripsNotifier& notifier = account.read(tripsNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return notifier.trips().size() == 4 && !notifier.isRefreshing(); }));
    const QString kept = notifier.trips().first().id;
    const QString gone = notifier.trips().last().id;
    TripTableStateController& table = account.read(tripTableStateProvider);
    TripListSelectionController& selection = account.read(tripListSelectionProvider);
    TripController& controller = account.read(tripControllerProvider);
    table.setSelectedTripIds({kept, gone});
    table.setExpanded(kept, true);
    table.setExpanded(gone, true);
    table.openDetail(gone);
    selection.selectIds({kept, gone});

    QStringList steps;
    QObject::connect(&table, &TripTableStateController::stateChanged, [&] { steps.append(u"table"_qs); });
    QObject::connect(&controller, &TripController::stateChanged, [&] {
        steps.append(std::holds_alternative<TripStateLoading>(controller.state()) ? u"loading"_qs : u"done"_qs);
    });
    seed.fault({{"kind", "error"}, {"method", "DELETE"}, {"path", "/rest/v1/trips"}, {"status", 403}, {"code", "42501"},
        {"message", "permission denied for table trips"}});
    runTask(deleteWorkOrderConfirmed([&] { steps.append(u"closed"_qs); }, account, gone));
    EXPECT_EQ(steps, (QStringList{u"closed"_qs, u"table"_qs, u"loading"_qs, u"done"_qs}));
    ASSERT_TRUE(std::holds_alternative<TripStateError>(controller.state()));
    EXPECT_FALSE(table.state().isDetailPanelOpen);
    EXPECT_FALSE(table.state().selectedTripIdForDetail);
    EXPECT_EQ(table.state().selectedTripIds, (QSet<QString>{kept, gone}));
    EXPECT_EQ(selection.state().ids.size(), 2);
    EXPECT_EQ(notifier.trips().size(), 4);

    seed.clearFaults();
    table.openDetail(gone);
    runTask(deleteWorkOrderConfirmed({}, account, gone));
    ASSERT_TRUE(std::holds_alternative<TripStateDeleted>(controller.state()));
    EXPECT_EQ(table.state().selectedTripIds, QSet<QString>{kept});
    EXPECT_EQ(table.state().expandedRows.keys(), QList<QString>{kept});
    EXPECT_FALSE(table.state().isDetailPanelOpen);
    EXPECT_EQ(selection.state().mode, TripListSelectionMode::explicitIds);
    EXPECT_TRUE(selection.state().ids.isEmpty());
    EXPECT_EQ(notifier.trips().size(), 3);
}

// The table opens with its stored filters, and another client's change reaches the loaded lists
// through the realtime feed.
TEST_F(WorkOrderListPagesTest, StoredTableFiltersAndOtherClientsChangesReachTheLoadedLists)
{
    preferences.values.insert(u"work_orders_table_filters"_qs, u"[\"status:completed\"]"_qs);
    openAccount();
    ProviderContainer& account = *this->account;
    TripsNotifier& notifier = account.read(tripsNotifierProvider);
    TripListController& list = account.read(tripListProvider);
    ASSERT_TRUE(waitUntil([&] { return notifier.trips().size() == 4 && !notifier.isRefreshing() && list.state().items.size() == 4; }));
    ASSERT_TRUE(waitUntil([&] { return account.read(tripsRepositoryProvider).isInvalidationFeedReady(); }));

    EXPECT_TRUE(runTask(readFuture(account, workOrderListRestoreProvider)));
    const WorkOrderListQuery restored = account.read(workOrderListQueryProvider).query();
    ASSERT_TRUE(restored.table.filterOf(u"status"_qs));
    EXPECT_EQ(*restored.table.filterOf(u"status"_qs), QSet<QString>{u"completed"_qs});
    EXPECT_EQ(numbersOf(runTask(readFuture(account, workOrderListPageProvider(restored))).rows), QStringList{u"W-2"_qs});

    insertBehindTheBack("X-1");
    ASSERT_TRUE(waitUntil([&] { return account.read(tripsNotifierProvider).trips().size() == 5; }))
        << "another client's work order reaches the company's list";
    ASSERT_TRUE(waitUntil([&] { return account.read(tripListProvider).state().items.size() == 5; }));
    EXPECT_TRUE(waitUntil([&] { return account.read(tripListProvider).state().totalCount == 5; }));
}

// The narrow finance rows by id, the dispatch days of the board's window, the active work order of a
// GPS vehicle and the two settings of invoice lines.
TEST_F(WorkOrderListPagesTest, FinanceRowsDispatchWindowsActiveTripAndInvoiceLineSettings)
{
    const QList<Trip> all = runTask(repository->fetchAllTrips());
    QHash<QString, QString> idOf;
    for (const Trip& t : all)
        idOf.insert(t.tripNumber, t.id);
    const QList<Trip> finance = runTask(repository->fetchFinanceTripsByIds({idOf[u"W-2"_qs], idOf[u"W-1"_qs], idOf[u"W-2"_qs],
        u"00000000-0000-0000-0000-000000000000"_qs}));
    EXPECT_EQ(numbersOf(finance), (QStringList{u"W-2"_qs, u"W-1"_qs, u"W-2"_qs}));
    EXPECT_EQ(finance[0].truckPlateNumber, u"CB 2222 BB"_qs);
    EXPECT_TRUE(finance[0].activities.isEmpty()) << "the narrow projection";

    const auto day = [](const char* text) { return *Instant::parseIso(QString::fromLatin1(text)); };
    const auto window = [&](const char* from, const char* to) {
        QStringList numbers = numbersOf(runTask(repository->fetchDispatchWindow(companyId, day(from), day(to))));
        numbers.sort();
        return numbers;
    };
    EXPECT_EQ(window("2026-12-20T00:00:00Z", "2026-12-21T00:00:00Z"), QStringList{u"W-1"_qs});
    EXPECT_EQ(window("2026-12-17T00:00:00Z", "2026-12-19T00:00:00Z"), (QStringList{u"W-3"_qs, u"W-4"_qs}));
    EXPECT_EQ(window("2026-12-18T12:00:00Z", "2026-12-18T12:00:00Z"), QStringList()) << "an empty window";
    EXPECT_THROW(runTask(repository->fetchDispatchWindow(QString(), day("2026-12-17T00:00:00Z"), day("2026-12-19T00:00:00Z"))),
        StateError);

    preferences.values.insert(QString::fromLatin1(kIncludeLoadCommentPreference), true);
    openAccount();
    ProviderContainer& account = *this->account;
    ASSERT_TRUE(waitUntil([&] { return account.read(includeLoadCommentPreferenceProvider).state(); })) << "the legacy value";
    const QString scoped = scopedPreferenceKey(QString::fromLatin1(kIncludeLoadCommentPreference), account.read(storageScopeKeyProvider));
    EXPECT_EQ(preferences.values.value(scoped).toString(), u"true"_qs) << "copied under the account's key";
    EXPECT_TRUE(account.read(showWorkOrderNumberPreferenceProvider).state()) << "on unless set";

    GpsVehicle vehicle;
    vehicle.plate = u"CB-3333-CC"_qs;
    vehicle.name = u"Truck 3"_qs;
    const std::optional<Trip> active = runTask(readFuture(account, activeTripForGpsVehicleProvider(vehicle)));
    ASSERT_TRUE(active);
    EXPECT_EQ(active->tripNumber, u"W-3"_qs);
}

// A save through the customers' services: a typed party becomes a customer once (announced) and
// is found by its name the next time, its contact person is stored with it, and the pickers take
// what the save resolved: the party while the resolving flag is up, the stored contact with its id,
// whose customer's contact list is read again. The saved work order goes first in the loaded lists.
TEST_F(WorkOrderListPagesTest, EditorSaveThroughTheCustomerServices)
{
    openAccount({overrideCustomersRepository()});
    ProviderContainer& account = *this->account;
    TripsNotifier& notifier = account.read(tripsNotifierProvider);
    ASSERT_TRUE(waitUntil([&] { return notifier.trips().size() == 4; }));
    TripEditorState editor(account, std::nullopt);
    QStringList picked;
    const auto customerPicks = account.listen(editorCustomerProvider, [&] {
        const auto c = account.read(editorCustomerProvider);
        picked.append((c ? c->name : u"none"_qs) + (account.read(editorResolvingPartyProvider) ? u" (resolving)"_qs : QString()));
    });
    const auto supplierPicks = account.listen(editorSupplierProvider, [&] {
        const auto c = account.read(editorSupplierProvider);
        picked.append(u"supplier "_qs + (c ? c->name : u"none"_qs) + (account.read(editorResolvingPartyProvider) ? u" (resolving)"_qs : QString()));
    });
    QStringList messages;
    TripEditorValidatorContext context{userId};
    context.showMessage = [&](const QString& text, bool) { messages.append(text); };

    account.set(editorCustomerNameProvider, std::optional<QString>(u"Pirin Trade"_qs));
    account.set(editorContractorNameProvider, std::optional<QString>(u"Maria"_qs));
    account.set(editorContractorPhoneProvider, std::optional<QString>(u"+359 888 1"_qs));
    WorkOrderSaveRequest request;
    request.rows = valuesFor("x", "2026-12-22T08:00:00", "CB 1 AA").stops;
    request.truckPlate = u"CB 5555 EE"_qs;
    TripsRepository& repository = account.read(tripsRepositoryProvider);
    TripEditorValidator validator(account, repository, context, {});
    const Trip first = runTask(validator.saveWorkOrderFromEditor(editor.formValues(), request));
    ASSERT_TRUE(first.customerId);
    EXPECT_EQ(picked, QStringList{u"Pirin Trade (resolving)"_qs});
    EXPECT_FALSE(account.read(editorResolvingPartyProvider));
    EXPECT_EQ(account.read(editorCustomerProvider)->id, *first.customerId);
    EXPECT_FALSE(account.read(editorCustomerNameProvider)) << "the typed name gives way to the customer";
    EXPECT_EQ(messages, QStringList{u"New customer \"Pirin Trade\" created"_qs});
    ASSERT_TRUE(first.contractorId) << "the contact person was stored";
    ASSERT_TRUE(account.read(editorContractorProvider));
    EXPECT_EQ(account.read(editorContractorProvider)->id, *first.contractorId);
    EXPECT_EQ(account.read(editorContractorProvider)->contractorName, u"Maria"_qs);
    EXPECT_EQ(account.read(editorContractorIdProvider), first.contractorId);

    // A list of the customer's contacts already read is read again after the contact changed.
    const auto contactList = account.listen(customerContractorsProvider(*first.customerId));
    ASSERT_EQ(runTask(readFuture(account, customerContractorsProvider(*first.customerId))).value(0).phoneNumber, std::optional<QString>(u"+359 888 1"_qs));
    // The picked customer dropped and typed again, with another phone; a forwarded order whose
    // supplier is typed too.
    picked.clear();
    messages.clear();
    account.set(editorCustomerProvider, std::optional<Customer>());
    account.set(editorCustomerNameProvider, std::optional<QString>(u"  pirin trade "_qs));
    account.set(editorContractorPhoneProvider, std::optional<QString>(u"+359 888 2"_qs));
    account.set(editorIsForwarderProvider, true);
    account.set(editorSupplierNameProvider, std::optional<QString>(u"Rila Cargo"_qs));
    account.set(editorSupplierContractorNameProvider, std::optional<QString>(u"Ivo"_qs));
    picked.clear();
    const Trip second = runTask(validator.saveWorkOrderFromEditor(editor.formValues(), request));
    EXPECT_EQ(notifier.trips().value(0).id, second.id);
    EXPECT_EQ(notifier.trips().size(), 6);
    EXPECT_EQ(picked, (QStringList{u"Pirin Trade (resolving)"_qs, u"supplier Rila Cargo (resolving)"_qs}));
    EXPECT_EQ(messages, QStringList{u"New customer \"Rila Cargo\" created"_qs}) << "the carrier was found";
    EXPECT_EQ(second.customerId, first.customerId);
    EXPECT_EQ(second.customerName, u"Pirin Trade"_qs);
    EXPECT_EQ(second.contractorId, first.contractorId) << "the same contact, updated";
    ASSERT_TRUE(account.read(editorSupplierProvider));
    EXPECT_EQ(second.supplierId, account.read(editorSupplierProvider)->id);
    EXPECT_FALSE(account.read(editorSupplierNameProvider));
    ASSERT_TRUE(account.read(editorSupplierContractorProvider));
    EXPECT_EQ(account.read(editorSupplierContractorProvider)->contractorName, u"Ivo"_qs);
    EXPECT_EQ(account.read(editorSupplierContractorSelectionIdProvider), second.supplierContractorId);
    EXPECT_TRUE(waitUntil([&] {
        const auto contacts = account.read(customerContractorsProvider(*first.customerId));
        return contacts.hasValue() && contacts.value().value(0).phoneNumber == std::optional<QString>(u"+359 888 2"_qs);
    })) << "the contact list was read again";
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_contractors where customer_id = $1"_qs,
                  nlohmann::json::array({first.customerId->toStdString()})),
        u"1"_qs);
}

// After the write the validator stores the route settings, empties the route draft's cached
// legs, starts the carrier's history, puts the work order in the lists, refreshes the views,
// syncs the geofences and moves the change counter, in that order; the route settings and the
// carrier's history only warn. A re-save with the list refresh left out refreshes the by-id
// work order and leaves the views.
TEST_F(WorkOrderListPagesTest, TheSavesFollowUpStepsInTheirOrder)
{
    openAccount();
    ProviderContainer& account = *this->account;
    const QString carrierId = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Carrier Kft') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const std::unique_ptr<ProviderSubscription> keepDraft = account.listen(routeDraftProvider);
    RouteDraftController& draft = account.read(routeDraftProvider);
    draft.resultCache().put(0, 1, Json::object());
    TripListController& list = account.read(tripListProvider);
    ASSERT_TRUE(waitUntil([&] { return list.state().items.size() == 4; }));

    // Recorded from the route settings on: a realtime echo of the write itself may come earlier.
    QStringList steps;
    const auto step = [&](const QString& name) {
        if (!steps.isEmpty() || name == u"route"_qs)
            steps.append(name);
    };
    const auto views = account.listen(tripsRefreshProvider, [&] { step(u"views"_qs); });
    const auto counter = account.listen(workOrderChangeCounterProvider, [&] { step(u"counter"_qs); });
    // The echo may also come late, under load: the views and counter it has just moved are its own,
    // not the save's.
    QObject echoes;
    QObject::connect(&account.read(workOrderListInvalidationProvider), &WorkOrderListInvalidation::invalidated, &echoes, [&] {
        if (steps.size() >= 2 && steps.last() == u"counter"_qs && steps.at(steps.size() - 2) == u"views"_qs)
            steps.resize(steps.size() - 2);
    });
    QStringList messages;
    TripEditorValidatorContext context{userId};
    context.showMessage = [&](const QString& text, bool) { messages.append(text); };
    bool routeSettingsFail = true;
    WorkOrderSaveHooks hooks;
    hooks.saveRouteSettings = [&](const Trip&) -> QCoro::Task<void> {
        step(u"route"_qs);
        if (routeSettingsFail)
            throw std::runtime_error("route settings store unavailable");
        co_return;
    };
    hooks.syncForwarderCarrierAssets = [&](Trip, std::optional<Trip>,
                                           std::optional<CustomerDriver>) -> QCoro::Task<std::optional<CustomerDriver>> {
        step(draft.resultCache().size() == 0 ? u"carrier (legs cleared)"_qs : u"carrier"_qs);
        throw std::runtime_error("carrier history unavailable");
        co_return std::nullopt;
    };
    hooks.syncArrivalGeofences = [&](const Trip&) -> QCoro::Task<void> {
        step(list.state().items.size() == 5 ? u"geofences (listed)"_qs : u"geofences"_qs);
        co_return;
    };

    WorkOrderEditorForm form;
    form.isForwarder = true;
    form.customerId = carrierId;
    form.driverName = u"Petar"_qs;
    form.arrivalNotifications.enabled = true;
    WorkOrderSaveRequest request;
    request.rows = valuesFor("x", "2026-12-22T08:00:00", "CB 1 AA").stops;
    request.truckPlate = u"CB 9999 KK"_qs;
    TripsRepository& repository = account.read(tripsRepositoryProvider);
    TripEditorValidator validator(account, repository, context, hooks);
    const Trip saved = runTask(validator.saveWorkOrderFromEditor(form, request));
    EXPECT_EQ(steps, (QStringList{u"route"_qs, u"carrier (legs cleared)"_qs, u"views"_qs, u"geofences (listed)"_qs, u"counter"_qs}));
    runTask(validator.carrierHistorySync());
    EXPECT_TRUE(validator.routeSettingsSaveFailed());
    EXPECT_TRUE(validator.carrierHistoryWarningShown());
    EXPECT_EQ(messages, (QStringList{u"Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app."_qs,
                            u"The work order was saved, but the carrier's truck, trailer, and driver history could not be updated."_qs}));
    ASSERT_TRUE(runTask(repository.fetchTrip(saved.id, true))) << "the work order is stored all the same";
    EXPECT_EQ(runTask(readFuture(account, workOrderByIdProvider(saved.id)))->driverName, u"Petar"_qs);

    // The same carrier, vehicles and driver, the list refresh left out.
    steps.clear();
    messages.clear();
    routeSettingsFail = false;
    form.driverName = u"Ivan"_qs;
    WorkOrderSaveRequest edit = request;
    edit.editedTripId = saved.id;
    edit.loadedTrip = saved;
    edit.loadedTrip->driverName = u"Ivan"_qs;
    edit.tripNumber = saved.tripNumber;
    edit.skipListRefresh = true;
    TripEditorValidator again(account, repository, context, hooks);
    runTask(again.saveWorkOrderFromEditor(form, edit));
    EXPECT_EQ(steps, (QStringList{u"route"_qs, u"geofences (listed)"_qs, u"counter"_qs}));
    EXPECT_FALSE(again.routeSettingsSaveFailed());
    EXPECT_FALSE(again.carrierHistoryWarningShown());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(runTask(readFuture(account, workOrderByIdProvider(saved.id)))->driverName, u"Ivan"_qs) << "read again";
}

ActivityFormRow formRow(const char* stopId, ActivityType type, const char* address, bool timed)
{
    ActivityFormRow r;
    r.stopId = QString::fromLatin1(stopId);
    r.activity = type;
    if (timed)
        r.dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-12-22T08:00:00Z"_qs)->microsSinceEpoch());
    r.address = QString::fromLatin1(address);
    r.location = LatLng{42.69, 23.32};
    return r;
}

// The Save action keeps partly filled rows with the work order, links the imported document once
// and leaves; the driver actions refuse what they must before anything is written.
TEST_F(WorkOrderListPagesTest, SaveAndDriverActionsOfTheEditor)
{
    openAccount();
    ProviderContainer& account = *this->account;
    QList<ActivityFormRow> rows{formRow("s1", ActivityType::loading, "Sofia", true), formRow("s2", ActivityType::unloading, "Varna", false)};
    TripEditorHooks editorHooks;
    editorHooks.routeDraftRows = [&] { return rows; };
    TripEditorState editor(account, std::nullopt, editorHooks);
    editor.resetForm();
    editor.pendingImport = PendingImport{QByteArray("%PDF-1.4"), u"order.pdf"_qs};
    QStringList messages;
    int left = 0;
    int uploads = 0;
    std::optional<Trip> instructed;
    TripEditorActionHooks hooks;
    hooks.routeRows = [&] { return rows; };
    hooks.showMessage = [&](const QString& text, bool) { messages.append(text); };
    hooks.leaveEditor = [&] { ++left; };
    hooks.uploadWorkOrderPdf = [&](QString number, QByteArray) -> QCoro::Task<std::optional<QString>> {
        ++uploads;
        co_return std::optional<QString>(companyId + u"/work_orders/"_qs + number + u".pdf"_qs);
    };
    hooks.runDriverInstructions = [&](Trip t) -> QCoro::Task<std::optional<Trip>> {
        instructed = t;
        co_return std::nullopt;
    };
    const auto context = [&] { return TripEditorActionContext{editor, *repository, SystemClock::instance(), userId, Language::english, hooks}; };

    runTask(TripEditorActions(context()).save());
    ASSERT_TRUE(editor.keptTrip);
    const Trip saved = *editor.keptTrip;
    EXPECT_EQ(messages, QStringList{u"Work order "_qs + saved.tripNumber + u" saved successfully"_qs});
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(editor.isSaving);
    EXPECT_EQ(saved.activities.size(), 1) << "the complete stop";
    EXPECT_EQ(saved.pdfUrl, companyId + u"/work_orders/"_qs + saved.tripNumber + u".pdf"_qs);
    EXPECT_FALSE(editor.pendingImport);
    EXPECT_EQ(seed.value(u"select jsonb_array_length(activity_form_rows)::text from public.trips where id = $1"_qs,
                  nlohmann::json::array({saved.id.toStdString()})),
        u"2"_qs) << "both rows kept to finish later";

    struct Refusal {
        const char* name;
        bool sendToDriver;
        std::function<void()> arrange;
        QString message;
    };
    Worker invited;
    invited.id = u"w1"_qs;
    invited.isActive = true;
    const std::vector<Refusal> refusals{
        {"no driver", true, [] {}, u"Select a driver before sending the work order."_qs},
        {"driver without an account", true, [&] { account.set(editorDriverProvider, std::optional<Worker>(invited)); },
            u"Select a linked driver first"_qs},
        {"no plate", false, [] {}, u"Vehicle plate number is required. Please enter a plate number or select a truck from the fleet."_qs},
        {"only incomplete stops", false,
            [&] {
                account.set(editorTruckPlateProvider, std::optional<QString>(u"CB 5555 EE"_qs));
                rows.removeFirst();
            },
            u"Please complete the following activities:\nActivity 1: missing Date & Time"_qs},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        messages.clear();
        r.arrange();
        runTask(TripEditorActions(context()).runSaveFlow(r.sendToDriver));
        EXPECT_EQ(messages, QStringList{r.message});
    }
    EXPECT_FALSE(instructed) << "nothing saved for the refusals";

    rows[0].dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-12-23T08:00:00Z"_qs)->microsSinceEpoch());
    account.set(editorDriverProvider, std::optional<Worker>()); // the instructions need no driver
    messages.clear();
    runTask(TripEditorActions(context()).runSaveFlow(false));
    ASSERT_TRUE(instructed) << messages.join(u" / "_qs).toStdString();
    EXPECT_EQ(instructed->id, saved.id) << "the same work order, updated";
    EXPECT_EQ(instructed->truckPlateNumber, u"CB 5555 EE"_qs);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(uploads, 1);

    hooks.routeLegBusy = [] { return true; };
    runTask(TripEditorActions(context()).save());
    EXPECT_EQ(messages, QStringList{u"Finish recalculating the route or discard pending route edits before saving."_qs});
}

// The Save action after a save whose route settings could not be stored: only that warning, and
// the editor stays; "Send to Driver" then publishes nothing. After a save whose carrier history
// already failed: only that warning, and the editor is left, marked as leaving with its overlay
// painted.
TEST_F(WorkOrderListPagesTest, TheSaveActionAfterItsWarnings)
{
    openAccount();
    ProviderContainer& account = *this->account;
    Customer carrier;
    carrier.id = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Carrier Kft') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    carrier.name = u"Carrier Kft"_qs;
    const QList<ActivityFormRow> rows{formRow("s1", ActivityType::loading, "Sofia", true), formRow("s2", ActivityType::unloading, "Varna", true)};
    int painted = 0;
    TripEditorHooks editorHooks;
    editorHooks.routeDraftRows = [&] { return rows; };
    editorHooks.markBusyAndAwaitFrame = [&]() -> QCoro::Task<void> {
        ++painted;
        co_return;
    };
    TripEditorState editor(account, std::nullopt, editorHooks);
    editor.resetForm();
    QStringList messages;
    int left = 0;
    bool routeSettingsFail = true;
    TripEditorActionHooks hooks;
    hooks.routeRows = [&] { return rows; };
    hooks.showMessage = [&](const QString& text, bool) { messages.append(text); };
    hooks.leaveEditor = [&] { ++left; };
    hooks.save.saveRouteSettings = [&](const Trip&) -> QCoro::Task<void> {
        if (routeSettingsFail)
            throw std::runtime_error("route settings store unavailable");
        co_return;
    };
    hooks.save.syncForwarderCarrierAssets = [](Trip, std::optional<Trip>,
                                                std::optional<CustomerDriver>) -> QCoro::Task<std::optional<CustomerDriver>> {
        throw std::runtime_error("carrier history unavailable");
        co_return std::nullopt;
    };
    const auto context = [&] { return TripEditorActionContext{editor, *repository, SystemClock::instance(), userId, Language::english, hooks}; };

    runTask(TripEditorActions(context()).save());
    ASSERT_TRUE(editor.keptTrip) << "saved all the same";
    EXPECT_EQ(messages,
        QStringList{u"Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app."_qs});
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(editor.isLeaving);
    EXPECT_EQ(painted, 0);

    // "Send to Driver" publishes nothing while the route settings cannot be stored.
    Worker driver;
    driver.id = *seed.value(u"insert into public.workers (company_id, name) values ($1, 'Petar') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    driver.name = u"Petar"_qs;
    driver.isActive = true;
    driver.userId = userId;
    account.set(editorDriverProvider, std::optional<Worker>(driver));
    account.set(editorTruckPlateProvider, std::optional<QString>(u"CB 5555 EE"_qs));
    int published = 0;
    hooks.publishDriverRoute = [&](QString, QString, QString) -> QCoro::Task<bool> {
        ++published;
        co_return true;
    };
    for (const bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "route settings not stored" : "route settings stored");
        routeSettingsFail = failing;
        messages.clear();
        runTask(TripEditorActions(context()).runSaveFlow(true));
        EXPECT_EQ(messages, QStringList{failing ? u"Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app."_qs
                                                : u"Order sent to the driver app."_qs});
        EXPECT_EQ(published, failing ? 0 : 1);
    }
    EXPECT_EQ(left, 0);
    account.set(editorDriverProvider, std::optional<Worker>());

    messages.clear();
    account.set(editorIsForwarderProvider, true);
    account.set(editorCustomerProvider, std::optional<Customer>(carrier));
    runTask(TripEditorActions(context()).save());
    EXPECT_EQ(messages, QStringList{u"The work order was saved, but the carrier's truck, trailer, and driver history could not be updated."_qs});
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(editor.isLeaving);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(editor.baselineSnapshot, editor.buildDraftSnapshot()) << "nothing left to ask about";
    EXPECT_EQ(editor.keptTrip->customerId, carrier.id);
}


// The customers' contact persons as a save and a load meet them: a save that knows only the
// picked contact's id keeps the stored name, phone and e-mail (in the contact and in the work
// order), and a loaded supplier contact stored without an id is found by its stored values.
TEST_F(WorkOrderListPagesTest, ContactsKeptBySaveAndMatchedOnLoad)
{
    openAccount({overrideCustomersRepository()});
    ProviderContainer& account = *this->account;
    CustomersRepository& customers = account.read(customersRepositoryProvider);
    Customer fresh;
    fresh.name = u"Rila Cargo"_qs;
    const Customer rila = runTask(customers.createCustomer(fresh));
    const CustomerContractor maria = runTask(customers.saveContractor(std::nullopt, std::nullopt, u"Maria Ivanova"_qs, rila.id,
        u"maria@rila.bg"_qs, u"+359 888 123 456"_qs));
    runTask(customers.saveContractor(std::nullopt, std::nullopt, u"Georgi Dimitrov"_qs, rila.id, u"georgi@rila.bg"_qs,
        u"0888 999 000"_qs));

    TripEditorState editor(account, std::nullopt);
    account.set(editorCustomerProvider, std::optional<Customer>(rila));
    account.set(editorContractorIdProvider, std::optional<QString>(maria.id));
    WorkOrderSaveRequest request;
    request.rows = valuesFor("x", "2026-12-22T08:00:00", "CB 1 AA").stops;
    request.truckPlate = u"CB 5555 EE"_qs;
    TripEditorValidator validator(account, account.read(tripsRepositoryProvider), TripEditorValidatorContext{userId}, {});
    const Trip saved = runTask(validator.saveWorkOrderFromEditor(editor.formValues(), request));
    EXPECT_EQ(saved.contractorId, maria.id);
    EXPECT_EQ(saved.contractorName, u"Maria Ivanova"_qs);
    EXPECT_EQ(saved.contractorPhone, u"+359 888 123 456"_qs);
    EXPECT_EQ(saved.contractorEmail, u"maria@rila.bg"_qs);
    EXPECT_EQ(seed.value(u"select contractor_name || '|' || phone_number || '|' || email from public.customer_contractors "
                         "where id = $1"_qs,
                  nlohmann::json::array({maria.id.toStdString()})),
        u"Maria Ivanova|+359 888 123 456|maria@rila.bg"_qs);

    const LoadedRecordLookups lookups = customerRecordLookups(customers);
    const auto load = [&](StoredSupplierContact stored) {
        editor.resetForm();
        runTask(resolveLoadedSupplier(editor, editor.beginLoad(), std::nullopt, rila.id, rila.name, std::move(stored), lookups));
        const std::optional<CustomerContractor> picked = account.read(editorSupplierContractorProvider);
        return std::pair(picked ? picked->contractorName : QString(), account.read(editorSupplierContactUnresolvedProvider));
    };
    EXPECT_EQ(load({std::nullopt, u" GEORGI dimitrov"_qs, std::nullopt}), std::pair(u"Georgi Dimitrov"_qs, false));
    EXPECT_EQ(load({std::nullopt, std::nullopt, u"00359 888-123-456"_qs}), std::pair(u"Maria Ivanova"_qs, false));
    EXPECT_EQ(load({u"nobody@rila.bg"_qs, u"Stoyan Kolev"_qs, std::nullopt}), std::pair(QString(), true));
    EXPECT_EQ(account.read(editorSupplierProvider)->id, rila.id) << "the supplier itself was read";
}

// A saved work order's truck, trailer and driver come back from the fleet: a record is picked
// while the stored plate still names it, a plate or a name without a record stays typed text, and
// a read that ends after a newer load began writes nothing.
TEST_F(WorkOrderListPagesTest, ALoadedWorkOrdersVehiclesAndDriverComeFromTheFleet)
{
    openAccount();
    ProviderContainer& account = *this->account;
    const auto insert = [&](const char* sql) {
        return *seed.value(QString::fromUtf8(sql), nlohmann::json::array({companyId.toStdString()}));
    };
    const QString truck = insert("insert into public.trucks (company_id, plate_number) values ($1, 'CB 7000 KX') returning id::text");
    const QString trailer = insert("insert into public.trucks (company_id, plate_number, vehicle_type) "
                                   "values ($1, 'CB 7001 KX', 'trailer') returning id::text");
    const QString driver = insert("insert into public.workers (company_id, name) values ($1, 'Petar Petrov') returning id::text");
    const QString gone = u"00000000-0000-4000-8000-000000000000"_qs;

    TripEditorState editor(account, std::nullopt);
    editor.resetForm();
    int load = editor.beginLoad();
    runTask(editor.restoreTruckSelection(truck, u"cb-7000 kx"_qs, load));
    runTask(editor.restoreTrailerSelection(trailer, std::nullopt, load));
    runTask(editor.restoreDriverSelection(driver, u"P. Petrov"_qs, load));
    EXPECT_EQ(account.read(editorTruckProvider).value_or(Truck()).id, truck);
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"cb-7000 kx"_qs) << "the stored plate, written otherwise";
    EXPECT_EQ(account.read(editorTrailerProvider).value_or(Truck()).id, trailer);
    EXPECT_EQ(account.read(editorTrailerPlateProvider), u"CB 7001 KX"_qs) << "none stored: the record's";
    EXPECT_EQ(account.read(editorDriverProvider).value_or(Worker()).id, driver);
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Petar Petrov"_qs);

    editor.resetForm();
    load = editor.beginLoad();
    runTask(editor.restoreTruckSelection(truck, u"PB 1234 XX"_qs, load));
    runTask(editor.restoreTrailerSelection(gone, std::nullopt, load));
    runTask(editor.restoreDriverSelection(gone, u"Ivan"_qs, load));
    EXPECT_FALSE(account.read(editorTruckProvider)) << "the stored plate names another vehicle";
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"PB 1234 XX"_qs);
    EXPECT_FALSE(account.read(editorTrailerProvider));
    EXPECT_FALSE(account.read(editorTrailerPlateProvider));
    EXPECT_FALSE(account.read(editorDriverProvider));
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Ivan"_qs);

    editor.resetForm();
    QCoro::Task<void> stale = editor.restoreTruckSelection(truck, std::nullopt, editor.beginLoad());
    editor.beginLoad();
    runTask(std::move(stale));
    EXPECT_FALSE(account.read(editorTruckProvider));
    EXPECT_FALSE(account.read(editorTruckPlateProvider));

    // The load of a whole work order reads the fleet when no lookups are given.
    Trip trip;
    trip.truckId = truck;
    trip.trailerId = trailer;
    trip.driverId = driver;
    trip.trailerPlateNumber = u"CB 7001 KX"_qs;
    editor.resetForm();
    runTask(applyLoadedPartiesAndTerms(editor, trip, editor.beginLoad(), LoadedRecordLookups{}));
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"CB 7000 KX"_qs);
    EXPECT_EQ(account.read(editorTrailerProvider).value_or(Truck()).id, trailer);
    EXPECT_EQ(account.read(editorDriverProvider).value_or(Worker()).name, u"Petar Petrov"_qs);
}

} // namespace
} // namespace quorvane

// The work-order list's totals against the real local backend: summed over every matching row
// through the list procedure in pages of 500 holding six columns, side by side after their bounds, kept per user, company and
// totals query until the page caches are cleared, an answer that ends early refused, and the
// list page as the fallback on a backend without the procedure versions that know the filter.

#include "core/backend/BackendHttpChain.h"
#include "core/runtime/AppErrors.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvane {
namespace {

using testing::runTask;
using testing::valuesFor;

// The backend's chain, recording each list procedure call (its name and whether it asked for the
// totals' columns), and answering the totals' later pages with no rows while `cutAfterFirstPage`.
class RecordingListCalls final : public BackendHttpClient {
public:
    struct Call {
        QString procedure;
        QString columns;
        qint64 offset = 0;
        QString afterId;
    };

    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        const QString path = request.url.path();
        // The list's pages and its ids alone.
        const int rpc = path.indexOf(u"/rest/v1/rpc/get_work_order_list_"_qs);
        if (rpc >= 0) {
            const Json body = request.body.isEmpty() ? Json::object() : parseJson(request.body);
            Call call{path.mid(path.lastIndexOf(u'/') + 1),
                QUrlQuery(request.url).queryItemValue(u"select"_qs, QUrl::FullyDecoded),
                body.value("p_offset", qint64(0)),
                QString::fromStdString(body.value("p_after_id", Json()).is_string() ? body["p_after_id"].get<std::string>() : std::string())};
            calls.append(call);
            if (cutAfterFirstPage && call.columns.contains(u"total_count"_qs) && (call.offset > 0 || !call.afterId.isEmpty())) {
                BackendResponse empty;
                empty.statusCode = 200;
                empty.body = "[]";
                empty.url = request.url;
                empty.headers = {{"Content-Type", "application/json"}};
                co_return empty;
            }
        }
        const bool bounds = rpc >= 0 && QUrlQuery(request.url).queryItemValue(u"select"_qs, QUrl::FullyDecoded) == u"id,sort_key,total_count"_qs;
        BackendResponse response = co_await m_inner->send(std::move(request));
        if (bounds && afterBounds)
            afterBounds();
        co_return response;
    }

    QList<Call> totalsCalls() const
    {
        QList<Call> out;
        for (const Call& c : calls) {
            if (c.columns.startsWith(u"total_distance,pricing_configuration,client_price,supplier_price,is_forwarder,total_count"_qs))
                out.append(c);
        }
        return out;
    }

    QList<Call> calls;
    bool cutAfterFirstPage = false;
    // Run once each time the bounds of "Select all"'s pages have come back.
    std::function<void()> afterBounds;

private:
    std::shared_ptr<BackendHttpClient> m_inner = buildBackendHttpClient(nullptr, testing::systemClock());
};

class WorkOrderListTotalsBackendTest : public testing::WorkOrderListPagesTest {
protected:
    void SetUp() override
    {
        WorkOrderListPagesTest::SetUp();
        // A forwarded work order in leva and a kilometre-priced one in euros, saved (and so
        // encrypted) as the editor saves them; then 520 rate-priced ones written straight in.
        TripSaveValues forwarded = valuesFor("Rila Transport", "2026-12-16T08:00:00", "PB 1 AA");
        forwarded.isForwarder = true;
        forwarded.supplierPrice = 1200;
        forwarded.clientPrice = 900;
        forwarded.pricingConfiguration = PricingConfiguration{.currency = u"BGN"_qs, .isForwarder = true};
        runTask(repository->createTripWithNumber(forwarded, u"F-1"_qs));
        TripSaveValues perKilometre = valuesFor("Rila Transport", "2026-12-15T08:00:00", "PB 2 AA");
        perKilometre.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::kilometerBased,
            .totalKilometers = 350, .pricePerKilometer = 1.5, .currency = u"EUR"_qs};
        perKilometre.supplierPrice = 5000;
        runTask(repository->createTripWithNumber(perKilometre, u"K-1"_qs));
        seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities, total_distance, "
                  "pricing_configuration) select gen_random_uuid(), $1, 'B-' || g, 'active', '[]', 1000, "
                  "'{\"pricingType\": \"rateBased\", \"ratePrice\": 10, \"currency\": \"EUR\"}'::jsonb "
                  "from generate_series(1, 520) g"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        // The repository over a chain that records the list calls.
        repository.reset();
        client->abortInFlight();
        client = testing::newBackendClient(recorder);
        userId = signIn(*client, companyId);
        repository = std::make_unique<TripsRepository>(*client, encryption.fields, clock);
    }

    // The procedure hidden from the backend while the value lives.
    struct Hidden {
        Hidden(testing::AccountSeed& s, const char* name) : seed(s), function(name) { set(true); }
        ~Hidden() { set(false); }
        void set(bool hidden) { seed.hooks().service().post("/_standin/schema/hide", {{"function", function}, {"hidden", hidden}}); }
        testing::AccountSeed& seed;
        const char* function;
    };

    std::shared_ptr<RecordingListCalls> recorder = std::make_shared<RecordingListCalls>();
};

void expectSameTotals(const WorkOrderListTotals& actual, const WorkOrderListTotals& expected)
{
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_NEAR(actual.distanceKm, expected.distanceKm, 1e-6);
    EXPECT_NEAR(actual.revenue, expected.revenue, 1e-6);
    EXPECT_NEAR(actual.carrierCost, expected.carrierCost, 1e-6);
    EXPECT_EQ(actual.currency, expected.currency);
}

// 526 work orders: two pages of the procedure's six columns, the sum over every row; asked again
// (another page, another sort) the kept totals; after the page caches are cleared, read again.
TEST_F(WorkOrderListTotalsBackendTest, TotalsSumEveryMatchingRowInPagesOfFiveHundred)
{
    WorkOrderListQuery query = initialWorkOrderListQuery();
    query.pagination = ListPagination{0, 50};
    const WorkOrderListTotals totals = runTask(repository->fetchWorkOrderListTotals(query));
    EXPECT_EQ(totals.count, 526);
    EXPECT_EQ(totals.currency, std::nullopt) << "euros and leva";
    EXPECT_NEAR(totals.revenue, 520 * 10 + 1200 + 525, 1e-6);
    EXPECT_NEAR(totals.carrierCost, 900, 1e-6);
    const double savedMetres = seed.value(u"select coalesce(sum(total_distance), 0)::text from public.trips "
                                          "where company_id = $1 and trip_number not like 'B-%'"_qs,
                                        nlohmann::json::array({companyId.toStdString()}))->toDouble();
    EXPECT_NEAR(totals.distanceKm, 520 + savedMetres / 1000, 1e-6) << "a kilometre each for the rate-priced ones";
    const QList<RecordingListCalls::Call> pages = recorder->totalsCalls();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].procedure, u"get_work_order_list_page_v3"_qs);
    EXPECT_EQ(pages[0].offset, 0);
    EXPECT_TRUE(pages[0].afterId.isEmpty());
    // The second page after the first one's last row, not at an offset.
    EXPECT_EQ(pages[1].offset, 0);
    EXPECT_FALSE(pages[1].afterId.isEmpty());
    // Both pages went out once where the pages end was known: side by side.
    const auto boundsCalls = std::count_if(recorder->calls.cbegin(), recorder->calls.cend(),
        [](const RecordingListCalls::Call& c) { return c.columns == u"id,sort_key,total_count"_qs; });
    EXPECT_EQ(boundsCalls, 1);

    // The list page's own rows say the same.
    const WorkOrderListPage all = runTask(repository->fetchWorkOrderListPage(query.unpaged()));
    ASSERT_EQ(all.rows.size(), 526);
    expectSameTotals(totals, summarizeListRowTotals(all.rows));

    WorkOrderListQuery otherPage = query;
    otherPage.pagination = ListPagination{100, 25};
    otherPage.search.sortOption = TripSortOption::oldestFirst;
    otherPage.table.sortColumn = u"price"_qs;
    insertBehindTheBack("X-1");
    expectSameTotals(runTask(repository->fetchWorkOrderListTotals(otherPage)), totals);
    EXPECT_EQ(recorder->totalsCalls().size(), 2) << "kept, whatever the page or sort";

    repository->clearPageCaches();
    EXPECT_EQ(runTask(repository->fetchWorkOrderListTotals(query)).count, 527);
    EXPECT_EQ(recorder->totalsCalls().size(), 4);

    // A work order saved between the bounds and the pages moves the rows after it: the pages are
    // summed again one after the other, the new one counted once.
    repository->clearPageCaches();
    recorder->afterBounds = [&] {
        recorder->afterBounds = nullptr;
        insertBehindTheBack("X-3");
    };
    EXPECT_EQ(runTask(repository->fetchWorkOrderListTotals(query)).count, 528);

    // A filter the procedure applies: only the completed W-2.
    WorkOrderListQuery completed = query;
    completed.table.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    EXPECT_EQ(runTask(repository->fetchWorkOrderListTotals(completed)).count, 1);
}

// Pages that end before the announced count fail the totals, and the failure is not kept.
TEST_F(WorkOrderListTotalsBackendTest, AnswerEndingBeforeTheCountIsRefusedAndNotKept)
{
    WorkOrderListQuery query = initialWorkOrderListQuery();
    recorder->cutAfterFirstPage = true;
    try {
        runTask(repository->fetchWorkOrderListTotals(query));
        ADD_FAILURE() << "an incomplete answer was summed";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Incomplete work-order totals response"_qs);
    }
    recorder->cutAfterFirstPage = false;
    EXPECT_EQ(runTask(repository->fetchWorkOrderListTotals(query)).count, 526);
}

// A complete list page read a moment ago answers without a call; with the invoice filter, a
// backend without the versions that know it fails, never asking the first version; two colleagues of one company do not share kept totals.
TEST_F(WorkOrderListTotalsBackendTest, CompletePagesAnswerAndMissingVersionsAreSkipped)
{
    WorkOrderListQuery query = initialWorkOrderListQuery();
    const WorkOrderListPage all = runTask(repository->fetchWorkOrderListPage(query.forTotals()));
    ASSERT_EQ(all.rows.size(), 526);
    const qsizetype callsBefore = recorder->calls.size();
    expectSameTotals(runTask(repository->fetchWorkOrderListTotals(query)), summarizeListRowTotals(all.rows));
    EXPECT_EQ(recorder->calls.size(), callsBefore) << "the complete page was summed";

    repository->clearPageCaches();
    // A colleague signed in on the same repository reads the totals for themself.
    const WorkOrderListTotals mine = runTask(repository->fetchWorkOrderListTotals(query));
    insertBehindTheBack("X-2");
    EXPECT_EQ(runTask(repository->fetchWorkOrderListTotals(query)).count, mine.count) << "kept for me";
    testing::signInDispatcher(seed, *client, companyId, u"colleague"_qs);
    EXPECT_EQ(runTask(repository->fetchWorkOrderListTotals(query)).count, mine.count + 1);

    repository->clearPageCaches();
    recorder->calls.clear();
    {
        Hidden v3(seed, "get_work_order_list_page_v3");
        Hidden v2(seed, "get_work_order_list_page_v2");
        WorkOrderListQuery open = query;
        open.search.invoiceFilter = TripInvoiceFilter::invoiced;
        // No version left that takes the filter: the totals fail, no read of every row stands in.
        EXPECT_THROW(runTask(repository->fetchWorkOrderListTotals(open)), StateError);
    }
    QStringList asked;
    for (const RecordingListCalls::Call& call : recorder->calls) {
        if (!asked.contains(call.procedure))
            asked.append(call.procedure);
    }
    EXPECT_EQ(asked, (QStringList{u"get_work_order_list_page_v3"_qs, u"get_work_order_list_page_v2"_qs}))
        << "the first version knows no invoice filter";
}

// "Select all" without a search text: the ids of every match in the table's order, read alone
// through the procedure of the list's ids (no row of them), with the table's filters applied there.
TEST_F(WorkOrderListTotalsBackendTest, SelectAllReadsTheIdsOfEveryMatchAlone)
{
    WorkOrderListQuery query = initialWorkOrderListQuery();
    query.pagination = ListPagination{0, 50};
    // Every id in the table's order, straight from the procedure.
    const auto everyId = [&] {
        QList<QString> ids;
        for (const auto& row : seed.rows(u"select id::text as id from public.get_work_order_list_page_v3($1, "
                                         "p_sort_column := 'loading_date', p_limit := 0, p_with_stops := false)"_qs,
                 nlohmann::json::array({companyId.toStdString()})))
            ids.append(QString::fromStdString(row["id"].get<std::string>()));
        return ids;
    };
    const auto idCalls = [&] {
        QList<RecordingListCalls::Call> out;
        for (const RecordingListCalls::Call& call : recorder->calls) {
            EXPECT_TRUE(call.columns == u"id"_qs || call.columns == u"id,sort_key"_qs || call.columns == u"id,sort_key,total_count"_qs)
                << call.columns.toStdString();
            EXPECT_EQ(call.procedure, u"get_work_order_list_ids"_qs);
            if (call.columns == u"id"_qs)
                out.append(call);
        }
        return out;
    };
    QList<QString> expected = everyId();
    ASSERT_EQ(expected.size(), 526);
    recorder->calls.clear();
    EXPECT_EQ(runTask(repository->fetchMatchingTripIds(query)), expected);
    EXPECT_EQ(idCalls().size(), 1);

    WorkOrderListQuery completed = query;
    completed.table.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    const QList<QString> ids = runTask(repository->fetchMatchingTripIds(completed));
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(runTask(repository->fetchTrip(ids[0]))->tripNumber, u"W-2"_qs);

    // 6,026 work orders: two pages of 5,000 ids, the second after the row that ends the first,
    // asked for beside it.
    seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities) select gen_random_uuid(), $1, "
              "'M-' || g, 'active', jsonb_build_array(jsonb_build_object('type', 'loading', 'address', 'Sofia', "
              "'dateTime', to_char(timestamp '2026-01-01' + g * interval '1 minute', 'YYYY-MM-DD\"T\"HH24:MI:SS'))) "
              "from generate_series(1, 5500) g"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    repository->invalidateAll();
    expected = everyId();
    ASSERT_EQ(expected.size(), 6026);
    recorder->calls.clear();
    EXPECT_EQ(runTask(repository->fetchMatchingTripIds(query)), expected);
    QList<RecordingListCalls::Call> pages = idCalls();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].afterId.isEmpty());
    EXPECT_EQ(pages[1].afterId, expected[4999]);

    // A work order saved between the bounds and the pages moves the rows after it: the pages are
    // read again one after the other, each after the last row read.
    repository->invalidateAll();
    recorder->afterBounds = [&] {
        recorder->afterBounds = nullptr;
        seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities) values (gen_random_uuid(), $1, "
                  "'M-new', 'active', '[{\"type\": \"loading\", \"address\": \"Sofia\", \"dateTime\": \"2099-01-01T08:00:00\"}]')"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    };
    const QList<QString> moved = runTask(repository->fetchMatchingTripIds(query));
    ASSERT_EQ(moved.size(), 6027);
    EXPECT_EQ(moved, everyId());
}

// The account's totals: a page on screen that holds every matching work order is summed as it is;
// one that holds part of them leaves the totals to the procedure.
TEST_F(WorkOrderListTotalsBackendTest, TotalsProviderSumsAPageOnScreenThatHoldsEveryMatch)
{
    openAccount();
    // Read anew each time: the holder is made again when the account's data settles.
    const auto listQuery = [&]() -> WorkOrderListQueryController& { return account->read(workOrderListQueryProvider); };
    runTask(listQuery().ensureRestored());
    listQuery().setPagination(ListPagination{0, 50});
    const WorkOrderListTotals partial = runTask(readFuture(*account, workOrderListTotalsProvider(listQuery().query().forTotals())));
    EXPECT_EQ(partial.count, 526);
    const qsizetype procedureCalls = recorder->totalsCalls().size();
    EXPECT_GE(procedureCalls, 2);

    WorkOrderTableFilters completed = listQuery().query().table;
    completed.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    listQuery().setTableFilters(completed);
    const WorkOrderListQuery shownQuery = listQuery().query();
    const WorkOrderListPage shown = runTask(readFuture(*account, workOrderListPageProvider(shownQuery)));
    ASSERT_EQ(shown.rows.size(), 1);
    const WorkOrderListTotals whole = runTask(readFuture(*account, workOrderListTotalsProvider(shownQuery.forTotals())));
    expectSameTotals(whole, summarizeListRowTotals(shown.rows));
    EXPECT_EQ(recorder->totalsCalls().size(), procedureCalls) << "no procedure call for a page that holds every match";
}

} // namespace
} // namespace quorvane

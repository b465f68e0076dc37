// The work-order list's rows against the real local backend: what the stops come to kept beside
// each row as it is written, every row read through the list procedure in chunks; the finance rows,
// the dispatch windows, the active work order of a GPS vehicle and the invoice-line settings.

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/util/PreferenceKeys.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/records/InvoiceLinePreferences.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/tests/CompanyTrips.h"

#include "core/auth/AccountProviders.h"
namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::numbersOf;
using testing::runTask;
using testing::waitUntil;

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

// The narrow finance rows by id, the dispatch days of the board's window, the active work order of a
// GPS vehicle and the two settings of invoice lines.
TEST_F(WorkOrderListPagesTest, FinanceRowsDispatchWindowsActiveTripAndInvoiceLineSettings)
{
    const QList<Trip> all = testing::companyTrips(*repository);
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

// A dispatch window read for one company belongs to that company: the same days asked for another
// company are read for that one, never answered with the first one's work orders.
TEST_F(WorkOrderListPagesTest, ADispatchWindowOfAnotherCompanyIsNotAnsweredFromTheFirstOnesRows)
{
    const Instant from = *Instant::parseIso(u"2026-12-17T00:00:00Z"_qs);
    const Instant to = *Instant::parseIso(u"2026-12-19T00:00:00Z"_qs);
    ASSERT_EQ(runTask(repository->fetchDispatchWindow(companyId, from, to)).size(), 2);
    const QString other = seed.createCompany(u"Other Transport"_qs);
    EXPECT_TRUE(runTask(repository->fetchDispatchWindow(other, from, to)).isEmpty());
    EXPECT_EQ(runTask(repository->fetchDispatchWindow(companyId, from, to)).size(), 2) << "read again for its own company";
}

} // namespace
} // namespace quorvane

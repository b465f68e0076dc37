// The work-order reads and writes at scale: 100,000 work orders of one company (2 to 6 stops,
// goods, real envelopes, three years) beside 10,000 of another, read through TripsRepository and
// through the same SQL over bare libpq (as the same user, under the same row-level security),
// with the plans. Prints the figures; run by hand:
//   build/app/work_orders/tests/work_orders_repository_benchmark [title part ...]
// With title parts, only the timings whose titles contain one of them run (the seed always does).
// The server has its own default of 16 workers; QUORVANE_BENCH_WORKERS=N gives it N.

#include "core/auth/AccountContext.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/backend/ConnectionProbe.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/LocalPreferences.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/DateRangePresets.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "domain/tests/catalogue/TripStops.h"
#include "standin/StandinHooks.h"
#include "testing/BenchTiming.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/enums/EnumSupport.h"
#include "core/tests/auth/BenchAccounts.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"
#include "work_orders/hub/TransportHubDataProviders.h"
#include "work_orders/lists/TransportHubProviders.h"
#include "work_orders/lists/TransportPeriodRules.h"
#include "work_orders/records/TripListAnswer.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/records/TripSearchTokens.h"
#include "work_orders/api/TransportStatisticsReads.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/repository/LoadingVisitTrips.h"
#include "work_orders/repository/TripsByIds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace quorvane;
using backend::PgConnection;
using backend::PgParams;
using backend::testing::BackendHarness;
using backend::testing::StandinHooks;
using quorvane::testing::loadAverages;
using quorvane::testing::MemoryPreferenceStore;
using quorvane::testing::median;
using quorvane::testing::ms;
using quorvane::testing::percentile;
using quorvane::testing::tripStop;

namespace {

long rssKb()
{
    QFile status(u"/proc/self/statm"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// What the allocator has handed out and not had back: the held values, without the freed memory
// it keeps for later.
long heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

using Account = testing::BenchOwner;

Account signIn(StandinHooks& hooks, const BackendHarness& backend, ConnectionMonitor& monitor, EncryptionService& service,
    const QString& company)
{
    Account a = testing::signInBenchOwner(backend, hooks, &monitor, u"bench"_qs, company, true);
    if (!testing::loadCompanyKey(*a.client, service))
        throw std::runtime_error("no company key");
    return a;
}

// Real envelopes of a few values per encrypted column, reused over the seeded rows.
QStringList envelopes(const FieldEncryption& encryption, const char* column, const QStringList& plaintexts)
{
    QStringList out;
    for (const QString& plain : plaintexts) {
        Json row = {{column, plain.toStdString()}};
        row = encryption.encryptFieldsNow(row, {column});
        out.append(QString::fromStdString(row[column].get<std::string>()));
    }
    return out;
}

QByteArray textArray(const QStringList& values)
{
    QStringList quoted;
    for (QString v : values)
        quoted.append(u'"' + v.replace(u"\\"_qs, u"\\\\"_qs).replace(u"\""_qs, u"\\\""_qs) + u'"');
    return (u'{' + quoted.join(u',') + u'}').toUtf8();
}

void seed(const FieldEncryption& encryption, PgConnection& db, const QString& companyId, int count)
{
    const QStringList customers = envelopes(encryption, "customer_name", {u"Acme Logistics"_qs, u"Balkan Cargo"_qs, u"Danube Freight"_qs,
        u"Rila Transport"_qs, u"Pirin Trade"_qs, u"Black Sea Shipping"_qs});
    const QStringList plates = envelopes(encryption, "truck_plate_number", {u"CB 1234 AB"_qs, u"CA 7777 KX"_qs, u"PB 4321 TT"_qs,
        u"B 1010 HH"_qs, u"E 5555 MM"_qs});
    const QStringList prices = envelopes(encryption, "supplier_price", {u"1200.0"_qs, u"850.5"_qs, u"2400.0"_qs, u"640.0"_qs});
    const QStringList infos = envelopes(encryption, "additionalInfo", {u"Keep dry"_qs, u"Fragile"_qs, u"ADR class 3"_qs});
    PgParams p;
    const QByteArray company = p.add(companyId);
    const QByteArray n = p.add(QByteArray::number(count));
    const QByteArray c = p.add(textArray(customers));
    const QByteArray pl = p.add(textArray(plates));
    const QByteArray pr = p.add(textArray(prices));
    const QByteArray in = p.add(textArray(infos));
    db.exec("SET session_replication_role = replica");
    db.exec(R"(
INSERT INTO public.trips (id, company_id, trip_number, customer_name, truck_plate_number, truck_plate_dashboard_key,
  supplier_price, client_price, is_forwarder, status, activities, goods, pricing_configuration, total_distance,
  total_duration, created_at, updated_at)
SELECT gen_random_uuid(), )" + company + R"(::uuid,
  to_char(t.created, 'YYYYMM') || '-' || lpad(i::text, 6, '0'),
  (()" + c + R"()::text[])[1 + i % 6], (()" + pl + R"()::text[])[1 + i % 5], 'CB' || (i % 5000)::text,
  (()" + pr + R"()::text[])[1 + i % 4], (()" + pr + R"()::text[])[1 + (i + 1) % 4], i % 3 = 0,
  (ARRAY['active','in_progress','completed','cancelled','draft'])[1 + i % 5],
  (SELECT jsonb_agg(jsonb_build_object('stop_id', 's' || k, 'type', CASE WHEN k = 1 THEN 'loading' WHEN k = 2 + i % 5 THEN 'unloading' ELSE 'midpoint' END,
      'dateTime', to_char(t.created + k * interval '9 hours', 'YYYY-MM-DD"T"HH24:MI:SS.MS'), 'timeType', 'fixed',
      'address', 'Street ' || k || ', City ' || (i % 97), 'lat', 42 + k * 0.1, 'lng', 23 + k * 0.2,
      'isCompleted', i % 5 = 2, 'distanceToNext', 120000.0, 'timeToNext', 5400) ORDER BY k)
     FROM generate_series(1, 2 + i % 5) AS k),
  jsonb_build_array(jsonb_build_object('id', 'g' || i, 'quantity', 33, 'type', 'palletized', 'subType', 'euro_pallet',
      'weight', 12.5, 'weightUnit', 't', 'length', 120, 'width', 80, 'height', 100, 'cbm', 31.7, 'loadingMeters', 13.6,
      'isCustomCbm', false, 'additionalInfo', (()" + in + R"()::text[])[1 + i % 3])),
  jsonb_build_object('pricingType', 'rateBased', 'ratePrice', 1000 + i % 900, 'currency', 'EUR', 'is_forwarder', i % 3 = 0),
  240000.0 + i % 1000, 10800 + i % 600, t.created, t.created + interval '2 days'
FROM generate_series(1, )" + n + R"(::int) AS i,
     LATERAL (SELECT now() - (i::double precision / )" + n + R"(::int * interval '1095 days') AS created) AS t)", p);
    db.exec("SET session_replication_role = origin");
}

// As a table that has been in use: its statistics taken and its pages marked all-visible. Right
// after a bulk insert no page is, and the planner then counts by reading the table rather than
// only an index, about three times as long (45-65 ms against 13-17 ms for the count). A vacuum
// straight after the insert may leave the pages unmarked: it is repeated until they are.
void settle(PgConnection& db)
{
    // The stops' summaries the seeding's trigger kept beside the work orders too: without their
    // statistics a filter on them is planned for a handful of rows (the progress filter's page
    // and count took 790 ms instead of 60 ms until autovacuum got to them).
    // Their pages all-visible too: "Select all" reads the ids from their index alone, which
    // visits every row of a page not marked so.
    QList<QByteArray> tables{"public.trips"};
    if (!db.exec("SELECT to_regclass('app.trip_list_stops')").isNull(0, 0))
        tables.append("app.trip_list_stops");
    for (const QByteArray& table : tables) {
        bool settled = false;
        for (int attempt = 0; attempt < 10 && !settled; ++attempt) {
            db.exec("VACUUM (ANALYZE) " + table);
            const auto pages = db.exec("SELECT relpages, relallvisible FROM pg_class WHERE oid = '" + table + "'::regclass");
            const qint64 all = pages.text(0, 0).toLongLong();
            const qint64 visible = pages.text(0, 1).toLongLong();
            if (visible >= all * 99 / 100) {
                std::printf("pages of %s all-visible: %lld of %lld\n", table.constData(), visible, all);
                settled = true;
            } else {
                QThread::sleep(1);
            }
        }
        if (!settled)
            std::printf("the pages of %s could not be marked all-visible\n", table.constData());
    }
}

// The SQL the server runs for a read, over bare libpq as the same user under row-level security.
struct Bare {
    PgConnection db;
    explicit Bare(const BackendHarness& backend, const QString& userId) : db(backend.authenticatorConnInfo())
    {
        PgParams p;
        db.exec("SET ROLE authenticated");
        db.exec("SELECT set_config('request.jwt.claim.sub', " + p.add(userId) + ", false), set_config('request.jwt.claim.role', 'authenticated', false)", p);
    }
    double run(const QByteArray& sql)
    {
        return ms([&] { db.exec(sql); });
    }
    void explain(const char* title, const QByteArray& sql, const PgParams& params = {})
    {
        std::printf("\nEXPLAIN ANALYZE %s:\n", title);
        const auto result = db.exec("EXPLAIN (ANALYZE, BUFFERS OFF, TIMING OFF, SUMMARY ON) " + sql, params);
        for (int row = 0; row < result.rows(); ++row)
            std::printf("  %s\n", result.text(row, 0).toUtf8().constData());
    }
};

// The save's statements as the server builds them, over bare libpq: the row the repository created
// last (its envelopes, stops and goods) inserted under new ids and numbered by the trigger, and
// each new row updated the way the revision-checked update does it, a read and then a write under
// the revision read. Prints p50 and p95 of 60 of each, then the plans of one (rolled back).
void bareSaves(Bare& bare, const QString& createdId)
{
    PgParams read;
    const auto stored = bare.db.exec("SELECT row_to_json(t)::text FROM public.trips AS t WHERE id = " + read.add(createdId) + "::uuid", read);
    Json payload = parseJson(stored.bytes(0, 0));
    for (const char* serverSide : {"trip_number", "company_id", "created_at", "updated_at", "created_by", "last_modified_by", "truck_plate_dashboard_key"})
        payload.erase(serverSide);
    QByteArray columns;
    QByteArray assignments;
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        const QByteArray name = '"' + QByteArray::fromStdString(it.key()) + '"';
        columns += (columns.isEmpty() ? "" : ", ") + name;
        if (it.key() != "id")
            assignments += (assignments.isEmpty() ? "" : ", ") + name + " = \"_p\"." + name;
    }
    const auto insertOf = [&](PgParams& p) {
        return "INSERT INTO public.trips AS \"_t0\" (" + columns + ") SELECT " + columns + " FROM json_populate_recordset(NULL::public.trips, " +
               p.add(dumpJson(Json::array({payload})), backend::PgOid::Json) + ") AS \"_p\" RETURNING \"_t0\".*";
    };
    const auto updateOf = [&](PgParams& p, const QByteArray& id, const QByteArray& revision) {
        return "UPDATE public.trips AS \"_t0\" SET " + assignments + " FROM (SELECT * FROM json_populate_record(NULL::public.trips, " +
               p.add(dumpJson(payload), backend::PgOid::Json) + ")) AS \"_p\" WHERE \"_t0\".\"id\" = " + p.add(id) + "::uuid AND \"_t0\".\"updated_at\" = " +
               p.add(revision) + "::timestamptz RETURNING \"_t0\".*";
    };
    const auto revisionOf = [&](const QByteArray& id) {
        PgParams p;
        const auto current = bare.db.exec("SELECT * FROM public.trips WHERE id = " + p.add(id) + "::uuid", p);
        return current.bytes(0, current.column("updated_at"));
    };
    std::vector<double> creates;
    std::vector<double> updates;
    QByteArray id;
    for (int i = 0; i < 60; ++i) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
        payload["id"] = id.toStdString();
        payload["driver_name"] = nullptr;
        PgParams insertParams;
        const QByteArray insert = insertOf(insertParams);
        creates.push_back(ms([&] { bare.db.exec(insert, insertParams); }));
        payload["driver_name"] = "Driver " + std::to_string(i);
        updates.push_back(ms([&] {
            PgParams p;
            const QByteArray update = updateOf(p, id, revisionOf(id));
            bare.db.exec(update, p);
        }));
    }
    std::printf("%-58s p50 %6.1f ms  p95 %6.1f ms\n", "save: create (the insert)", percentile(creates, 0.5), percentile(creates, 0.95));
    std::printf("%-58s p50 %6.1f ms  p95 %6.1f ms\n", "save: update (read, then write under the revision)", percentile(updates, 0.5),
        percentile(updates, 0.95));
    bare.db.exec("BEGIN");
    PgParams updateParams;
    const QByteArray update = updateOf(updateParams, id, revisionOf(id));
    bare.explain("save: update (the write)", update, updateParams);
    payload["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    PgParams insertParams;
    const QByteArray insert = insertOf(insertParams);
    bare.explain("save: create (the insert)", insert, insertParams);
    bare.db.exec("ROLLBACK");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The whole company's work orders take longer than a test's default wait.
    constexpr std::chrono::milliseconds kLongRead = std::chrono::minutes(2);
    // The server runs with its own default of sixteen workers (each one database connection), as
    // deployed, rather than the test harness's four; QUORVANE_BENCH_WORKERS gives it another number.
    // The reads that go side by side depend on it: every match of a search took 260 ms with four
    // workers and 190-210 ms with sixteen, a page of it 230-310 against 175-250 ms.
    constexpr int kServerDefaultWorkers = 16;
    BackendHarness::Options options;
    options.workers = qEnvironmentVariableIntValue("QUORVANE_BENCH_WORKERS") > 0 ? qEnvironmentVariableIntValue("QUORVANE_BENCH_WORKERS")
                                                                                 : kServerDefaultWorkers;
    auto backend = BackendHarness::start(options);
    StandinHooks hooks(*backend);
    hooks.relaxAuth();
    ConnectionMonitor monitor(std::make_shared<ConnectionProbe>(QUrl(backend->baseUrl()), QString::fromLatin1(backend->anonKey()),
                                  testing::systemClock()),
        testing::systemClock());
    // One key holder, as in the application: the account signed in last holds it.
    EncryptionService service;
    FieldEncryption encryption(service);
    Account other = signIn(hooks, *backend, monitor, service, u"Other Transport"_qs);
    Account a = signIn(hooks, *backend, monitor, service, u"Bench Transport"_qs);
    {
        auto db = backend->superuser();
        std::printf("seeding 100,000 + 10,000 work orders: %.0f ms\n", ms([&] {
            seed(encryption, *db, a.companyId, 100000);
            seed(encryption, *db, other.companyId, 10000);
            settle(*db);
        }));
    }
    {
        // The search tokens of the seeded rows, as the application fills them in for rows
        // written without them.
        TripsRepository trips(*a.client, encryption, testing::systemClock());
        WorkOrderSearchTokenBackfill backfill(*a.client, encryption, trips);
        int filled = 0;
        const double took = ms([&] { filled = testing::runTask(backfill.run(a.companyId), kLongRead); });
        std::printf("search and cell tokens stored for %d rows: %.0f ms (load %s)\n", filled, took, loadAverages().constData());
        backend->superuser()->exec("VACUUM (ANALYZE) app.trip_search_tokens");
        backend->superuser()->exec("VACUUM (ANALYZE) app.trip_cell_tokens");
        // The kept plain texts the seeding wrote beside the work orders, as a table in use: its
        // trigram index's pending entries merged and its pages all-visible (else the first search
        // reads them while autovacuum gets to them).
        auto db = backend->superuser();
        if (!db->exec("SELECT to_regclass('app.trip_search_texts')").isNull(0, 0))
            db->exec("VACUUM (ANALYZE) app.trip_search_texts");
    }
    Bare bare(*backend, a.userId);
    // QUORVANE_BENCH_HOLD=1 keeps the seeded cluster up for a look at the plans by hand, until a
    // line is read from the standard input.
    if (qEnvironmentVariableIsSet("QUORVANE_BENCH_HOLD")) {
        std::printf("holding: %s\n  user %s, company %s; press Enter to go on\n", backend->superuserConnInfo().constData(),
            qPrintable(a.userId), qPrintable(a.companyId));
        // The tokens a search of "balkan" sends, for the search procedures' statements by hand.
        const std::optional<QByteArray> key = companySearchTokenKey(service, a.companyId);
        SearchTokenHasher hasher(key.value_or(QByteArray(32, '\0')));
        const SearchQueryTokens balkan = searchQueryTokens(u"balkan"_qs, std::nullopt, hasher);
        std::printf("  \"balkan\": text tokens %s, plate tokens %s\n",
            balkan.text ? searchTokensJson(*balkan.text).dump().c_str() : "none",
            balkan.plate ? searchTokensJson(*balkan.plate).dump().c_str() : "none");
        std::getchar();
    }
    const QByteArray company = "'" + a.companyId.toLatin1() + "'";
    // QUORVANE_BENCH_ROUNDS gives a profiler more rounds to sample.
    const int rounds = qEnvironmentVariableIntValue("QUORVANE_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("QUORVANE_BENCH_ROUNDS") : 5;
    QStringList only;
    for (int i = 1; i < argc; ++i)
        only.append(QString::fromLocal8Bit(argv[i]));
    const auto wanted = [&](const char* title) {
        return only.isEmpty() || std::any_of(only.begin(), only.end(), [&](const QString& part) {
            return QString::fromUtf8(title).contains(part, Qt::CaseInsensitive);
        });
    };
    auto timedRepo = [&](const char* title, const std::function<void(TripsRepository&)>& work, bool fresh = true) {
        if (!wanted(title))
            return;
        std::vector<double> times;
        TripsRepository shared(*a.client, encryption, testing::systemClock());
        for (int r = 0; r < rounds; ++r) {
            TripsRepository own(*a.client, encryption, testing::systemClock());
            times.push_back(ms([&] { work(fresh ? own : shared); }));
        }
        std::printf("%-58s median %7.1f ms  best %7.1f ms\n", title, median(times), *std::min_element(times.begin(), times.end()));
    };
    // A read through the repository and its anchor over bare libpq, one round of each in turn, so
    // that the shared machine's load weighs on both alike: both medians and their ratio.
    auto alternated = [&](const char* title, const std::function<void(TripsRepository&)>& work, const QByteArray& anchor) {
        if (!wanted(title))
            return;
        std::vector<double> product;
        std::vector<double> bareTimes;
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) {
            TripsRepository own(*a.client, encryption, testing::systemClock());
            product.push_back(ms([&] { work(own); }));
            bareTimes.push_back(bare.run(anchor));
            ratios.push_back(product.back() / std::max(bareTimes.back(), 0.001));
        }
        std::printf("%-58s median %7.1f ms, libpq %7.1f ms: %.2fx (median of the rounds' ratios %.2fx; load %s)\n", title,
            median(product), median(bareTimes), median(product) / std::max(median(bareTimes), 0.001), median(ratios),
            loadAverages().constData());
    };
    auto timedBare = [&](const char* title, const QByteArray& sql) {
        if (!wanted(title))
            return;
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r)
            times.push_back(bare.run(sql));
        std::printf("%-58s median %7.1f ms\n", title, median(times));
    };

    // The fleet costs' completed work orders of the last 30 days, the first page of 500: the
    // procedure (narrowed by the first loading's and the creation time's indexes) beside the same
    // days worked out for every completed work order, as the procedure did before.
    timedBare("fleet cost inputs, last 30 days, first page", "SELECT count(*) FROM public.fleet_completed_trip_distance_inputs("
        "current_date - 30, current_date, NULL, 500)");
    timedBare("fleet cost inputs, last 30 days, first page, every completed one's day",
        "SELECT count(*) FROM (SELECT t.id FROM public.trips t WHERE t.status = 'completed' "
        "AND coalesce(app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')), "
        "to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')) >= to_char(current_date - 30, 'YYYY-MM-DD') "
        "AND coalesce(app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')), "
        "to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')) < to_char(current_date, 'YYYY-MM-DD') "
        "ORDER BY t.id::text LIMIT 500) p");

    // The transport dashboard's work-order overview of the last 30 days: through its reader (a new
    // one each round: no kept answer), the procedure's bare statement, and the same days worked out
    // for every work order of the company, as the procedure did before.
    const QDateTime periodEnd = QDateTime::currentDateTimeUtc();
    const TransportStatisticsRequest overview{u"dashboard_operational_trip_overview"_qs, a.companyId,
        Instant::fromDateTime(periodEnd.addDays(-30)), Instant::fromDateTime(periodEnd), {}, {}, std::nullopt};
    const Json overviewArgs = TransportStatisticsReader::arguments(overview);
    const QByteArray periodFrom = "'" + QByteArray::fromStdString(overviewArgs["p_start_date"].get<std::string>()) + "'::timestamptz";
    const QByteArray periodTo = "'" + QByteArray::fromStdString(overviewArgs["p_end_date"].get<std::string>()) + "'::timestamptz";
    if (wanted("transport overview, last 30 days, through its reader")) {
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            TransportStatisticsReader reader(*a.client, testing::systemClock());
            times.push_back(ms([&] { testing::runTask(reader.call(overview)); }));
        }
        std::printf("%-58s median %7.1f ms\n", "transport overview, last 30 days, through its reader", median(times));
    }
    timedBare("transport overview, last 30 days, the procedure",
        "SELECT * FROM public.dashboard_operational_trip_overview(" + company + "::uuid, " + periodFrom + ", " + periodTo + ")");
    timedBare("transport overview, last 30 days, every work order's day",
        "SELECT count(*) FROM public.trips t WHERE t.company_id = " + company + "::uuid "
        "AND coalesce(app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')), "
        "to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')) >= to_char(" + periodFrom + " AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD') "
        "AND coalesce(app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')), "
        "to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')) < to_char(" + periodTo + " AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')");

    // The home queue of completed work orders without documents, its first page of 20 and its
    // count: the procedure beside every such work order gathered, counted and sorted, as the
    // procedure did before.
    timedBare("home missing paperwork, first page and count, the procedure",
        "SELECT public.dashboard_home_queue(" + company + "::uuid, 'missing_paperwork', 0, 20)");
    timedBare("home missing paperwork, every one counted and sorted",
        "WITH queue AS (SELECT r.id::text AS record_id, r.updated_at FROM public.trips r WHERE r.company_id = " + company +
        "::uuid AND r.status::text = 'completed' AND NOT EXISTS (SELECT 1 FROM public.trip_custom_attachments a "
        "WHERE a.trip_id::text = r.id::text)) SELECT (SELECT count(*) FROM queue), "
        "(SELECT jsonb_agg(p.record_id) FROM (SELECT * FROM queue ORDER BY updated_at DESC, record_id LIMIT 20) p)");

    std::printf("\nserver workers: %d (%s)\n", options.workers,
        qEnvironmentVariableIntValue("QUORVANE_BENCH_WORKERS") > 0 ? "from QUORVANE_BENCH_WORKERS"
                                                             : "the server's own default; QUORVANE_BENCH_WORKERS sets another number");
    std::printf("load averages at the start: %s\n", loadAverages().constData());
    std::printf("\nthrough TripsRepository (each round a new repository: no cache)\n");
    timedRepo("count", [](TripsRepository& r) { testing::runTask(r.countTrips()); });
    timedRepo("count, the HEAD request alone", [&](TripsRepository&) {
        testing::runTask(a.client->from(u"trips"_qs).select(u"id"_qs).eq(u"company_id"_qs, a.companyId).count().countRows());
    });
    timedRepo("count, a GET with the count and no rows", [&](TripsRepository&) {
        testing::runTask(a.client->from(u"trips"_qs).select(u"id"_qs).eq(u"company_id"_qs, a.companyId).count().limit(0).executeResult());
    });
    timedRepo("count, beside: a tiny read (the caller's profile)", [&](TripsRepository&) {
        testing::runTask(a.client->from(u"profiles"_qs).select(u"id"_qs).eq(u"id"_qs, a.userId).execute());
    });
    timedRepo("first page + count", [](TripsRepository& r) {
        testing::runTask(r.fetchFirstTripPage());
        testing::runTask(r.countTrips());
    });
    for (const auto& [title, column, ascending] : {std::tuple{"page of 50, first offset, by created time", "created_at", false},
             std::tuple{"page of 50, first offset, by number", "trip_number", true}}) {
        timedRepo(title, [&](TripsRepository& r) { testing::runTask(r.fetchTripPageFromTable(0, 50, QString::fromLatin1(column), ascending)); });
    }
    // The last offset as the list reads it, knowing the total from the count: from the far end.
    const qint64 total = testing::runTask(TripsRepository(*a.client, encryption, testing::systemClock()).countTrips());
    for (const auto& [title, column, ascending] : {std::tuple{"page of 50, last offset, by created time", "created_at", false},
             std::tuple{"page of 50, last offset, by number", "trip_number", true}}) {
        timedRepo(title, [&](TripsRepository& r) {
            TripTablePageRequest request{.offset = total - 50, .limit = 50, .column = QString::fromLatin1(column), .ascending = ascending, .after = std::nullopt, .total = total};
            testing::runTask(r.fetchTripPage(request));
        });
    }
    // A deep page read after the last row of the page before it.
    for (const auto& [title, column, ascending] : {std::tuple{"page of 50 after a cursor at 99,900, by created time", "created_at", false},
             std::tuple{"page of 50 after a cursor at 99,900, by number", "trip_number", true}}) {
        TripTablePageRequest before{.offset = 99850, .limit = 50, .column = QString::fromLatin1(column), .ascending = ascending, .after = std::nullopt, .total = total};
        const QList<Trip> previous = testing::runTask(TripsRepository(*a.client, encryption, testing::systemClock()).fetchTripPage(before));
        timedRepo(title, [&](TripsRepository& r) {
            TripTablePageRequest request{.offset = 99900, .limit = 50, .column = QString::fromLatin1(column), .ascending = ascending,
                .after = tripTablePageCursor(previous.last(), QString::fromLatin1(column)), .total = std::nullopt};
            testing::runTask(r.fetchTripPage(request));
        });
    }
    QList<QString> ids;
    {
        auto db = backend->superuser();
        PgParams p;
        const auto result = db->exec("SELECT id::text FROM public.trips WHERE company_id = " + p.add(a.companyId) + "::uuid ORDER BY random() LIMIT 500", p);
        for (int row = 0; row < result.rows(); ++row)
            ids.append(result.text(row, 0));
    }
    timedRepo("500 work orders by id", [&](TripsRepository& r) { testing::runTask(r.fetchTripsByIds(ids)); });
    // The application makes one repository per account, so its company is read once: the same
    // read by a fresh repository whose company is already known (its cache of work orders empty),
    // and beside it the company request the cold figure includes.
    // Beside it, the processor time of this thread (the event loop's, the decoder threads' not
    // counted) within the read: what of the read is the client's own on its event loop, a figure
    // that the machine's load and the backend's speed move far less than the read's.
    if (wanted("500 work orders by id, company known")) {
        const auto threadCpuMs = [] {
            timespec at{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
            return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
        };
        std::vector<double> times;
        std::vector<double> busy;
        for (int r = 0; r < rounds; ++r) {
            TripsRepository own(*a.client, encryption, testing::systemClock());
            testing::runTask(own.fetchTrip(ids.first(), true));
            times.push_back(ms([&] {
                const double before = threadCpuMs();
                testing::runTask(own.fetchTripsByIds(ids));
                busy.push_back(threadCpuMs() - before);
            }));
        }
        std::printf("%-58s median %7.1f ms  best %7.1f ms\n", "500 work orders by id, company known", median(times),
            *std::min_element(times.begin(), times.end()));
        std::printf("%-58s median %7.2f ms  best %7.2f ms\n", "  the event loop's own time in it", median(busy),
            *std::min_element(busy.begin(), busy.end()));
    }
    timedRepo("500 by id, beside: the company request alone", [&](TripsRepository&) {
        testing::runTask(resolveCurrentCompanyId(*a.client));
    });
    if (wanted("decoding one chunk")) {
        const QByteArray body = testing::runTask(selectTripsByIds(*a.client, a.companyId, chunkTripIds(ids).first(), false).executeBody());
        std::vector<double> times;
        for (int r = 0; r < 50; ++r)
            times.push_back(ms([&] { decodeTripAnswer(encryption, body); }));
        std::printf("%-58s median %7.2f ms  (%lld bytes)\n", "decoding one chunk of 100 whole work orders, one thread", median(times),
            qlonglong(body.size()));
        // The same answer through an ordered document of it, the reader the straight one replaced.
        times.clear();
        for (int r = 0; r < 50; ++r)
            times.push_back(ms([&] { decodeTripAnswerAsDocument(encryption, body); }));
        std::printf("%-58s median %7.2f ms\n", "  the same chunk through its ordered document", median(times));
    }
    // The same requests in the same waves of four, their bodies not decoded: what of the read is
    // the backend's and the wire's.
    timedRepo("500 by id, the requests alone (bodies, no decoding)", [&](TripsRepository&) {
        const QList<QList<QString>> chunks = chunkTripIds(ids);
        for (qsizetype start = 0; start < chunks.size(); start += 4) {
            std::vector<QCoro::Task<QByteArray>> wave;
            for (qsizetype i = start; i < std::min<qsizetype>(start + 4, chunks.size()); ++i)
                wave.push_back(selectTripsByIds(*a.client, a.companyId, chunks.at(i), false).executeBody());
            for (QCoro::Task<QByteArray>& body : wave)
                testing::runTask(std::move(body));
        }
    });
    const Instant monthAgo = testing::systemClock().now().addSecs(-30 * 86400);
    // Created before tomorrow; changed at any time (the invoice editor's and the reports' reads).
    const Instant tomorrow = testing::systemClock().now().addSecs(86400);
    const Instant epoch = Instant::fromUtcMicros(0);
    const QDate today = testing::systemClock().now().toDateTime().date();
    timedRepo("first stop in the last 30 days, changed in them", [&](TripsRepository& r) {
        testing::runTask(r.fetchTripsFirstStopWithin(tomorrow, monthAgo, today.addDays(-30), today));
    });
    // The transport dashboard as the screen builds it: a fresh account container each round, the
    // snapshot of a period read through the providers (the period's work orders, the fleet, the
    // costs, the documents), held while the resident memory is taken. Beside it, the rows that
    // period's read asks for as one statement over bare libpq.
    {
        const Instant now = testing::systemClock().now();
        MemoryPreferenceStore preferences;
        std::vector<ProviderOverride> appOverrides{overrideBackendClient(*a.client),
            encryptionServiceProvider.overrideWithValue(std::shared_ptr<EncryptionService>(&service, [](EncryptionService*) {})),
            localPreferenceStoreProvider.overrideWithValue(preferences.factory())};
        ProviderContainer appContainer(std::move(appOverrides), testing::systemClock());
        for (const auto& [title, bareTitle, range] : {
                 std::tuple{"dashboard snapshot, the screen's default period (this month)", "dashboard snapshot's rows, this month, one statement",
                     initialTransportHubRange(now)},
                 std::tuple{"dashboard snapshot, last year", "dashboard snapshot's rows, last year, one statement",
                     dateRangeForPreset(DateRangePreset::lastYear, now)}}) {
            if (!wanted(title))
                continue;
            std::vector<double> times;
            long firstGrowthMb = 0;
            long largestGrowthMb = 0;
            long heapGrowthMb = 0;
            qsizetype rowsShown = 0;
            for (int r = 0; r < rounds; ++r) {
                malloc_trim(0);
                const long rssStart = rssKb();
                const long heapStart = heapInUseKb();
                ProviderContainer account(appContainer, ProviderScope::account,
                    std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(a.userId)});
                TransportDashboardSnapshot snapshot;
                times.push_back(ms([&] {
                    snapshot = testing::runTask(readFuture(account, transportDashboardSnapshotProvider(range)), kLongRead);
                }));
                const long growth = (rssKb() - rssStart) / 1024;
                if (r == 0) {
                    firstGrowthMb = growth;
                    heapGrowthMb = (heapInUseKb() - heapStart) / 1024;
                }
                largestGrowthMb = std::max(largestGrowthMb, growth);
                rowsShown = snapshot.distanceRows.size();
            }
            std::printf("%-58s median %7.1f ms  best %7.1f ms\n", title, median(times), *std::min_element(times.begin(), times.end()));
            std::printf("  %lld distance rows; resident memory %+ld MB on the first round (largest %+ld MB), heap in use %+ld MB\n",
                qlonglong(rowsShown), firstGrowthMb, largestGrowthMb, heapGrowthMb);
            // What of it is the period's read: its work orders alone, through the period's provider,
            // held whole (as the snapshot held them before it kept a compact record of each).
            std::vector<double> readTimes;
            qsizetype periodOrders = 0;
            long wholeGrowthMb = 0;
            for (int r = 0; r < rounds; ++r) {
                ProviderContainer account(appContainer, ProviderScope::account,
                    std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(a.userId)});
                malloc_trim(0);
                const long rssStart = rssKb();
                QList<Trip> whole;
                readTimes.push_back(ms([&] { whole = testing::runTask(readFuture(account, periodWorkOrdersProvider(range)), kLongRead); }));
                periodOrders = whole.size();
                malloc_trim(0);
                if (r == 0)
                    wholeGrowthMb = (rssKb() - rssStart) / 1024;
            }
            std::printf("  the period's work orders alone: median %7.1f ms (%lld work orders), held whole: resident memory %+ld MB\n",
                median(readTimes), qlonglong(periodOrders), wholeGrowthMb);
            // The period's read: whole months, created before the month after the end, changed since
            // the look-back start.
            const QDate first = dayOf(range.start);
            const QDate last = dayOf(range.end);
            const DateTimeRange months{localMidnight(QDate(first.year(), first.month(), 1)),
                localMidnight(QDate(last.year(), last.month(), last.daysInMonth()))};
            const QByteArray before = "'" + localMidnight(QDate(last.year(), last.month(), 1).addMonths(1)).toUtc().toIsoUtc().toLatin1() + "'";
            const QByteArray since = "'" + periodLookBackStart(months).toUtc().toIsoUtc().toLatin1() + "'";
            const QByteArray periodRows = "SELECT id, trip_number, customer_id, customer_name, truck_id, truck_plate_number, vehicle_identity_id, "
                                          "is_forwarder, activities, pricing_configuration, status, total_distance, total_duration, "
                                          "arrival_geofence_settings, actual_distance, actual_distance_captured_at, actual_distance_source, "
                                          "created_at, updated_at, estimated_completion, client_price, supplier_price, fuel_cost "
                                          "FROM public.trips_dashboard WHERE company_id = " + company + " AND created_at < " + before +
                                          " AND (created_at >= " + since + " OR updated_at >= " + since + " OR estimated_completion >= " + since + ")";
            std::vector<double> bareTimes;
            int bareRows = 0;
            for (int r = 0; r < rounds; ++r)
                bareTimes.push_back(ms([&] { bareRows = bare.db.exec(periodRows).rows(); }));
            std::printf("%-58s median %7.1f ms  (%d rows)\n", bareTitle, median(bareTimes), bareRows);
            // The rows the period's read now asks for: those of the window whose first stop day,
            // reckoned by the dispatch relation, is within two days of the period, not cancelled.
            const QByteArray fromDay = "'" + dayOf(range.start).addDays(-2).toString(Qt::ISODate).toLatin1() + "'";
            const QByteArray toDay = "'" + dayOf(exclusiveRangeEnd(range)).addDays(2).toString(Qt::ISODate).toLatin1() + "'";
            QByteArray startingRows = periodRows;
            startingRows.replace("FROM public.trips_dashboard", "FROM public.trips_dispatch");
            startingRows += " AND dispatch_start_day >= " + fromDay + " AND dispatch_start_day <= " + toDay + " AND status <> 'cancelled'";
            std::vector<double> startingTimes;
            int startingCount = 0;
            for (int r = 0; r < rounds; ++r)
                startingTimes.push_back(ms([&] { startingCount = bare.db.exec(startingRows).rows(); }));
            std::printf("%-58s median %7.1f ms  (%d rows)\n", "  the rows starting within the period, one statement", median(startingTimes), startingCount);
        }
    }

    long rssBefore = rssKb();
    const long heapBefore = heapInUseKb();
    // The widest read by first stop a screen asks for: a year of first stops (the loading
    // statistics' look-back), changed at any time, cancelled ones with them, every work order held
    // whole, as the reports read their period. The loading statistics read the same year for one
    // time of each work order alone ("loading visits" below).
    QList<Trip> year;
    timedRepo("first stop in the last year, any change", [&](TripsRepository& r) {
        year = testing::runTask(r.fetchTripsFirstStopWithin(tomorrow, epoch, today.addDays(-366), today, {}, {}, true), kLongRead);
    });
    if (!year.isEmpty())
        std::printf("  %lld work orders held, resident memory %+ld MB, heap in use %+ld MB (%ld bytes a work order)\n",
            qlonglong(year.size()), (rssKb() - rssBefore) / 1024, (heapInUseKb() - heapBefore) / 1024,
            (heapInUseKb() - heapBefore) * 1024 / long(year.size()));
    if (wanted("first stop in the last year, any change")) {
        std::vector<double> times;
        int rowsRead = 0;
        const QByteArray yearRows = "SELECT id, trip_number, customer_id, customer_name, truck_id, truck_plate_number, vehicle_identity_id, "
                                    "is_forwarder, activities, pricing_configuration, status, total_distance, total_duration, "
                                    "arrival_geofence_settings, actual_distance, actual_distance_captured_at, actual_distance_source, "
                                    "created_at, updated_at, estimated_completion, client_price, supplier_price, fuel_cost "
                                    "FROM public.trips_dispatch WHERE company_id = " + company + " AND created_at < '" +
                                    tomorrow.toUtc().toIsoUtc().toLatin1() + "' AND dispatch_start_day >= '" +
                                    today.addDays(-366).toString(Qt::ISODate).toLatin1() + "' AND dispatch_start_day <= '" +
                                    today.toString(Qt::ISODate).toLatin1() + "'";
        for (int r = 0; r < rounds; ++r)
            times.push_back(ms([&] { rowsRead = bare.db.exec(yearRows).rows(); }));
        std::printf("%-58s median %7.1f ms  (%d rows)\n", "  the same rows, one statement", median(times), rowsRead);
        // One of its pages as the repository asks for it: the days are checked in the index beside
        // the ids, and only the rows starting in them are visited.
        bare.explain("first stop in the last year, any change: its first page", yearRows + " AND (created_at >= '1970-01-01T00:00:00Z' "
            "OR updated_at >= '1970-01-01T00:00:00Z' OR estimated_completion >= '1970-01-01T00:00:00Z') ORDER BY id LIMIT 250");
    }

    // The GPS loading statistics' work orders of an address every loading stop matches ("Street 1"
    // of "Street 1, City N"): the newest the statistics measure, the year read for their times
    // alone; beside it the year's matching work orders read whole, as the statistics read them
    // before. Held afterwards: the work orders handed on and what the heap holds beside them.
    if (wanted("loading visits")) {
        const Instant now = testing::systemClock().now();
        for (const bool whole : {false, true}) {
            std::vector<double> times;
            qsizetype held = 0;
            long heapGrowthKb = 0;
            for (int r = 0; r < rounds; ++r) {
                malloc_trim(0);
                const long heapStart = heapInUseKb();
                QList<Trip> handed;
                // The repository (its decoders, its cache of work orders by id) ends before the
                // heap is taken: what is left is what the caller holds.
                auto own = std::make_unique<TripsRepository>(*a.client, encryption, testing::systemClock());
                times.push_back(ms([&] {
                    if (!whole) {
                        handed = testing::runTask(readLoadingVisitWorkOrders(*own, u"Street 1"_qs, now), kLongRead);
                        return;
                    }
                    const QDate day = now.toDateTime().toLocalTime().date();
                    handed = testing::runTask(own->fetchTripsFirstStopWithin(now.addSecs(2 * 86400), epoch,
                        day.addDays(-kLoadingVisitLookBackDays - 2), day.addDays(2), {}, [now](QList<Trip> page) {
                            page.removeIf([&](const Trip& trip) { return !latestMatchingLoadingTime(trip, u"Street 1"_qs, now); });
                            return page;
                        }), kLongRead);
                }));
                own.reset();
                malloc_trim(0);
                held = handed.size();
                if (r == 0)
                    heapGrowthKb = heapInUseKb() - heapStart;
            }
            std::printf("%-58s median %7.1f ms  %lld work orders held, heap in use %+ld MB (load %s)\n",
                whole ? "loading visits, beside: the year's matching ones read whole" : "loading visits of an address, the newest measured",
                median(times), qlonglong(held), heapGrowthKb / 1024, loadAverages().constData());
        }
    }

    // The totals bar's sums of every work order, and "Select all"'s ids of every one, cold.
    timedRepo("totals of every work order, cold", [&](TripsRepository& r) {
        testing::runTask(r.fetchWorkOrderListTotals(initialWorkOrderListQuery()), kLongRead);
    });
    timedRepo("every matching id (select all), cold", [&](TripsRepository& r) {
        testing::runTask(r.fetchMatchingTripIds(initialWorkOrderListQuery()), kLongRead);
    });
    // The same ids one page of 5,000 after the other, each after the last row read, as "Select
    // all" read them before its pages went side by side.
    timedRepo("every matching id, beside: one page after another, cold", [&](TripsRepository&) {
        Json after;
        for (;;) {
            Json args = {{"p_company_id", a.companyId.toStdString()}, {"p_sort_column", "loading_date"},
                {"p_sort_ascending", false}, {"p_limit", 5000}, {"p_with_total", false}, {"p_with_stops", false},
                {"p_over_filled_tokens", true}};
            if (after.is_object()) {
                args["p_after_sort_key"] = after["sort_key"];
                args["p_after_id"] = after["id"];
            }
            const Json rows = testing::runTask(a.client->rpc(u"get_work_order_list_page_v3"_qs, args).select(u"id,sort_key"_qs).execute(), kLongRead);
            if (!rows.is_array() || rows.size() < 5000)
                break;
            after = rows.back();
        }
    });
    const QByteArray idsInTableOrder = "SELECT id FROM public.trips t WHERE t.company_id = " + company +
                                       " ORDER BY app.trip_stop_at(t.activities, 'loading', false) COLLATE \"C\" DESC, t.id DESC";
    timedBare("every matching id, beside: the ids in the table's order over libpq", idsInTableOrder);
    alternated("every matching id (select all) beside the ids over libpq, alternated", [&](TripsRepository& r) {
        testing::runTask(r.fetchMatchingTripIds(initialWorkOrderListQuery()), kLongRead);
    }, idsInTableOrder);
    if (wanted("every matching id")) {
        // The same order read from the kept first loadings' index alone, as the ids' procedure
        // reads an unfiltered list.
        const QByteArray byIndexOnly = "SELECT k.trip_id FROM app.trip_list_stops k WHERE k.company_id = " + company +
                                       " ORDER BY coalesce(k.first_loading_at, '') COLLATE \"C\" DESC, k.trip_id DESC";
        timedBare("every matching id, beside: the kept first loadings' index alone over libpq", byIndexOnly);
        bare.explain("every matching id by the kept first loadings' index", byIndexOnly);
    }
    // What "Select all" read before: every matching work order as a table row.
    timedRepo("every matching id, beside: every work order as a row, cold", [&](TripsRepository& r) {
        testing::runTask(r.fetchWorkOrderListPage(initialWorkOrderListQuery().unpaged()), kLongRead);
    });
    WorkOrderListQuery search;
    search.search.searchQuery = u"balkan"_qs;
    // The table's own path for a search: evaluated by the backend where it can (filters, plain
    // fields), the encrypted fields of the other candidates decrypted and searched here, then the
    // page's rows read.
    const auto tableSearch = [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(search), kLongRead); };
    timedRepo("table page of a search, cold (server search + page)", tableSearch);
    timedRepo("table page of a search, warm (kept matches)", tableSearch, false);
    // A search with a column filter or a header sort: the matches of the server's search,
    // filtered and sorted here.
    WorkOrderListQuery searchSorted = search;
    searchSorted.table.sortColumn = u"customer"_qs;
    timedRepo("table page of a search sorted by a header, cold",
        [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(searchSorted), kLongRead); });
    WorkOrderListQuery searchFiltered = search;
    searchFiltered.table.columnFilters.append({u"status"_qs, {u"completed"_qs}});
    timedRepo("table page of a search with a column filter, cold",
        [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(searchFiltered), kLongRead); });
    // A page of 1,000 rows of it, read with the search as whole rows.
    const auto largePageSearch = [&](TripsRepository& r) {
        WorkOrderListQuery large = search;
        large.pagination = ListPagination{0, 1000};
        testing::runTask(r.fetchWorkOrderListPage(large), kLongRead);
    };
    timedRepo("table page of 1,000 of a search, cold", largePageSearch);
    const auto hideWholeRows = [&](bool hidden) {
        hooks.service().post("/_standin/schema/hide", {{"function", "get_work_order_search_rows"}, {"hidden", hidden}});
    };
    const auto hideIndexes = [&](bool hidden) {
        hooks.service().post("/_standin/schema/hide", {{"function", "get_work_order_search_candidates_v3"}, {"hidden", hidden}});
        hideWholeRows(hidden);
    };
    const auto hideTokens = [&](bool hidden) {
        hooks.service().post("/_standin/schema/hide", {{"function", "get_work_order_search_candidates_v2"}, {"hidden", hidden}});
        hideIndexes(hidden);
    };
    // A page and every match as rows of the same search while `hide` keeps procedures from the
    // backend: `how` names that path in the titles.
    const auto timedSearchWithout = [&](const char* how, const std::function<void(bool)>& hide) {
        if (!wanted(how))
            return;
        hide(true);
        timedRepo(("table page of a search, cold, " + std::string(how)).c_str(), tableSearch);
        timedRepo(("table page of 1,000 of a search, cold, " + std::string(how)).c_str(), largePageSearch);
        timedRepo(("search, server path, cold, every match as a row, " + std::string(how)).c_str(), [&](TripsRepository& r) {
            WorkOrderListQuery every = search;
            every.pagination = ListPagination{0, 0};
            testing::runTask(r.fetchWorkOrderListPage(every), kLongRead);
        });
        hide(false);
    };
    // Through the procedure that looks at every filtered row (the figure before the indexes of the
    // tokens and the plain fields), and on a backend without the procedures that take the search
    // tokens: every filtered row that matches no plain field comes with its envelopes (the figure
    // before the tokens).
    // Without the search that answers whole rows: the compact candidates, then the page's rows
    // read by id (the figure before the whole rows).
    timedSearchWithout("two steps", hideWholeRows);
    timedSearchWithout("row by row", hideIndexes);
    timedSearchWithout("without tokens", hideTokens);
    // A text too short for tokens ("ar", in a sixth of the customers' names): the indexes narrow
    // nothing, every row of the company is a candidate. Every match as whole rows, and in two steps.
    if (wanted("too short for tokens")) {
        WorkOrderListQuery shortText;
        shortText.search.searchQuery = u"ar"_qs;
        shortText.pagination = ListPagination{0, 0};
        qsizetype shortMatches = 0;
        const auto everyShortMatch = [&](TripsRepository& r) {
            shortMatches = testing::runTask(r.fetchWorkOrderListPage(shortText), kLongRead).totalCount;
        };
        timedRepo("search of a text too short for tokens, every match as a row", everyShortMatch);
        hideWholeRows(true);
        timedRepo("search of a text too short for tokens, every match as a row, two steps", everyShortMatch);
        hideWholeRows(false);
        std::printf("  %lld matches\n", qlonglong(shortMatches));
    }
    // The query's tokens, as the repository sends them (no company name set here).
    const std::optional<QByteArray> tokenKey = companySearchTokenKey(service, a.companyId);
    const auto queryTokens = [&](const QString& text) {
        SearchTokenHasher hasher(tokenKey.value_or(QByteArray(32, '\0')));
        return searchQueryTokens(text, std::nullopt, hasher);
    };
    // The same tokens as the search procedures' arguments.
    const auto tokenArguments = [&](const QString& text) {
        const SearchQueryTokens tokens = queryTokens(text);
        const Json arguments = {{"p_text_tokens", tokens.text ? searchTokensJson(*tokens.text) : Json()},
            {"p_plate_tokens", tokens.plate ? searchTokensJson(*tokens.plate) : Json()}};
        return arguments;
    };
    const auto tokensSql = [](const std::optional<std::vector<qint32>>& tokens) -> QByteArray {
        if (!tokens)
            return "NULL";
        QByteArrayList listed;
        for (const qint32 token : *tokens)
            listed.append(QByteArray::number(token));
        return "'{" + listed.join(',') + "}'::integer[]";
    };
    // The candidate requests of "balkan" as the repository sends them, in `ranges` ranges of ids,
    // `inFlight` at a time, their bodies not decoded; answers their bytes.
    const auto candidateBodies = [&](const QString& procedure, const Json& extra, int ranges, size_t inFlight,
                                     QList<QByteArray>* kept = nullptr) {
        qint64 bytes = 0;
        std::vector<QCoro::Task<QByteArray>> wave;
        for (int k = 0; k < ranges; ++k) {
            const auto bound = [&](int at) {
                return at <= 0 || at >= ranges ? Json() : Json(QStringLiteral("%1-0000-0000-0000-000000000000")
                    .arg((quint64(at) << 32) / quint64(ranges), 8, 16, QLatin1Char('0')).toStdString());
            };
            Json args = {{"p_company_id", a.companyId.toStdString()}, {"p_lowered_query", "balkan"}, {"p_order_values", "loading"},
                {"p_id_from", bound(k)}, {"p_id_to", bound(k + 1)}};
            args.update(extra);
            wave.push_back(a.client->rpc(procedure, args).executeBody());
            if (wave.size() == inFlight || k + 1 == ranges) {
                for (QCoro::Task<QByteArray>& body : wave) {
                    const QByteArray answer = testing::runTask(std::move(body));
                    bytes += answer.size();
                    if (kept)
                        kept->append(answer);
                }
                wave.clear();
            }
        }
        return bytes;
    };
    qint64 tokenCandidateBytes = 0;
    timedRepo("search, the candidate requests alone, with tokens (64 ranges, 16 at a time)", [&](TripsRepository&) {
        const Json extra = tokenArguments(u"balkan"_qs);
        tokenCandidateBytes = candidateBodies(u"get_work_order_search_candidates_v2"_qs, extra, 64, 16);
    });
    if (tokenCandidateBytes > 0)
        std::printf("  %lld bytes of candidates\n", qlonglong(tokenCandidateBytes));
    qint64 indexedCandidateBytes = 0;
    timedRepo("search, the candidate requests alone, through the indexes (8 ranges at once)", [&](TripsRepository&) {
        const Json extra = tokenArguments(u"balkan"_qs);
        indexedCandidateBytes = candidateBodies(u"get_work_order_search_candidates_v3"_qs, extra, 8, 8);
    });
    if (indexedCandidateBytes > 0)
        std::printf("  %lld bytes of candidates\n", qlonglong(indexedCandidateBytes));
    // The whole-row answers of the same search in 32 ranges, 16 at a time, as the repository asks
    // for them, and in 16 ranges at once; then what the decoding and matching of them costs on one
    // thread (the repository spreads the ranges over its eight decoder threads).
    QList<QByteArray> wholeRowBodies;
    for (const auto& [title, ranges, inFlight] : {std::tuple{"search, the whole-row requests alone (32 ranges, 16 at a time)", 32, 16},
             std::tuple{"search, the whole-row requests alone (16 ranges at once)", 16, 16}}) {
        qint64 wholeRowBytes = 0;
        timedRepo(title, [&](TripsRepository&) {
            const Json extra = tokenArguments(u"balkan"_qs);
            wholeRowBodies.clear();
            wholeRowBytes = candidateBodies(u"get_work_order_search_rows"_qs, extra, ranges, size_t(inFlight), &wholeRowBodies);
        });
        if (wholeRowBytes > 0)
            std::printf("  %lld bytes of whole rows\n", qlonglong(wholeRowBytes));
    }
    if (!wholeRowBodies.isEmpty()) {
        std::vector<double> decodeTimes;
        std::vector<double> matchTimes;
        qsizetype matched = 0;
        for (int r = 0; r < rounds; ++r) {
            QList<QList<TripTableRow>> decoded;
            decodeTimes.push_back(ms([&] {
                for (const QByteArray& body : wholeRowBodies)
                    decoded.append(TripListAnswer(body).rows(encryption, std::nullopt));
            }));
            matchTimes.push_back(ms([&] {
                matched = 0;
                for (const QList<TripTableRow>& rows : decoded) {
                    for (const bool match : rowsMatchingSearchInEncryptedFields(rows, u"balkan"_qs))
                        matched += match ? 1 : 0;
                }
            }));
        }
        std::printf("%-58s median %7.1f ms\n", "  decoding the whole-row answers, one thread", median(decodeTimes));
        std::printf("%-58s median %7.1f ms  (%lld matches)\n", "  matching their encrypted fields, one thread", median(matchTimes),
            qlonglong(matched));
    }
    // The same search as one statement over bare libpq: the procedure with the tokens, through the
    // indexes and row by row.
    for (const auto& [title, text, procedure] :
        {std::tuple{"search procedure through the indexes, \"balkan\", as JSON text", "balkan", "v3"},
            std::tuple{"search procedure through the indexes, \"city 5\", as JSON text", "city 5", "v3"},
            std::tuple{"search procedure with whole rows, \"balkan\", as JSON text", "balkan", "rows"},
            std::tuple{"search procedure with whole rows, \"city 5\", as JSON text", "city 5", "rows"},
            std::tuple{"search procedure with tokens, \"balkan\", as JSON text", "balkan", "v2"},
            std::tuple{"search procedure with tokens, \"city 5\", as JSON text", "city 5", "v2"}}) {
        const SearchQueryTokens tokens = queryTokens(QString::fromLatin1(text));
        const QByteArray name = QByteArray(procedure) == "rows" ? "get_work_order_search_rows"
                                                                : "get_work_order_search_candidates_" + QByteArray(procedure);
        const QByteArray candidates = "SELECT coalesce(json_agg(\"_r\".\"v\"), '[]')::text FROM public." + name + "("
                                      "p_company_id := " + company + ", p_lowered_query := '" + QByteArray(text) +
                                      "', p_order_values := 'loading', p_text_tokens := " + tokensSql(tokens.text) +
                                      ", p_plate_tokens := " + tokensSql(tokens.plate) + ") AS \"_r\"(\"v\")";
        timedBare(title, candidates);
        if (wanted("explain tokens"))
            bare.explain(title, candidates);
    }
    // The candidate reads alone, as the repository sends them (sixteen ranges of ids, eight at a
    // time), their bodies not decoded: what of the search is the backend's and the wire's.
    qint64 candidateBytes = 0;
    timedRepo("search, the candidate requests alone (bodies, no decoding)", [&](TripsRepository&) {
        candidateBytes = candidateBodies(u"get_work_order_search_candidates"_qs, Json::object(), 16, 8);
    });
    if (candidateBytes > 0)
        std::printf("  %lld bytes of candidates\n", qlonglong(candidateBytes));
    WorkOrderListQuery everyMatch = search;
    everyMatch.pagination = ListPagination{0, 0};
    timedRepo("search, server path, cold (every match as a row)", [&](TripsRepository& r) {
        testing::runTask(r.fetchWorkOrderListPage(everyMatch), kLongRead);
    });
    // The second step of the read in two steps alone: every match's row read by id, as the
    // repository asks for them (chunks of 1,000, eight at a time), their bodies not decoded.
    if (wanted("rows read by id")) {
        const WorkOrderListPage every =
            testing::runTask(TripsRepository(*a.client, encryption, testing::systemClock()).fetchWorkOrderListPage(everyMatch), kLongRead);
        qint64 rowBytes = 0;
        timedRepo("search, every match's rows read by id alone (bodies, no decoding)", [&](TripsRepository&) {
            rowBytes = 0;
            std::vector<QCoro::Task<QByteArray>> wave;
            for (qsizetype start = 0; start < every.rows.size(); start += 1000) {
                Json chunk = Json::array();
                for (qsizetype i = start; i < std::min<qsizetype>(start + 1000, every.rows.size()); ++i)
                    chunk.push_back(every.rows[i].id.toStdString());
                wave.push_back(a.client->rpc(u"get_work_order_list_rows"_qs, {{"p_company_id", a.companyId.toStdString()}, {"p_ids", chunk}})
                        .executeBody());
                if (wave.size() == 8 || start + 1000 >= every.rows.size()) {
                    for (QCoro::Task<QByteArray>& body : wave)
                        rowBytes += testing::runTask(std::move(body)).size();
                    wave.clear();
                }
            }
        });
        std::printf("  %lld matches, %lld bytes of rows\n", qlonglong(every.rows.size()), qlonglong(rowBytes));
    }
    // A text in the stops' addresses, which the backend searches itself.
    WorkOrderListQuery plainSearch;
    plainSearch.search.searchQuery = u"city 5"_qs;
    timedRepo("table page of a plain-text search, cold (server search + page)",
        [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(plainSearch), kLongRead); });
    WorkOrderListQuery newest;
    newest.search.sortOption = TripSortOption::newestFirst;
    timedRepo("table page, newest first (page + exact count)", [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(newest)); });
    timedRepo("table page, default sort (first loading, newest first)",
        [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(initialWorkOrderListQuery())); });
    WorkOrderListQuery lastDefault = initialWorkOrderListQuery();
    lastDefault.pagination = ListPagination{int(total) - 50, 50};
    timedRepo("table page, default sort, last offset",
        [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(lastDefault)); });
    WorkOrderListQuery byNumberPage = initialWorkOrderListQuery();
    byNumberPage.search.sortOption = TripSortOption::tripNumberDesc;
    timedRepo("table page, by number", [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(byNumberPage)); });
    WorkOrderListQuery byChangePage = initialWorkOrderListQuery();
    byChangePage.search.sortOption = TripSortOption::modifiedNewestFirst;
    timedRepo("table page, by last change", [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(byChangePage)); });
    WorkOrderListQuery loadingRange = initialWorkOrderListQuery();
    loadingRange.table.columnFilters.append({u"loadingDate"_qs, {u"range:"_qs + testing::systemClock().now().addSecs(-90 * 86400).toDateTime().toString(u"yyyy-MM-dd"_qs) + u":"_qs}});
    timedRepo("table page, loading days of the last 90 days",
        [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(loadingRange)); });
    // Column filters the list procedure compares with the cells: two statuses, a route (its stops
    // as kept beside the work order), the progress.
    WorkOrderListQuery twoStatuses = initialWorkOrderListQuery();
    twoStatuses.table.columnFilters.append({u"status"_qs, {u"active"_qs, u"completed"_qs}});
    timedRepo("table page, two statuses", [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(twoStatuses)); });
    WorkOrderListQuery oneRoute = initialWorkOrderListQuery();
    oneRoute.table.columnFilters.append({u"route"_qs, {u"Street 1, City 5 → Street 3, City 5"_qs}});
    timedRepo("table page, one route", [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(oneRoute)); });
    WorkOrderListQuery progress = initialWorkOrderListQuery();
    progress.table.columnFilters.append({u"progress"_qs, {u"0/2"_qs, u"0/3"_qs}});
    timedRepo("table page, progress", [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(progress)); });
    // An encrypted cell's filter, compared by the cell tokens: the forwarded orders of one customer
    // (a sixth of the rows).
    WorkOrderListQuery oneCustomer = initialWorkOrderListQuery();
    oneCustomer.table.columnFilters.append({u"customer"_qs, {u"Rila Transport"_qs}});
    timedRepo("table page, one customer (by its cell tokens)",
        [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(oneCustomer)); });
    // Every sort a user can start, each the first page of a fresh repository (cold: the company
    // read, and for the cells kept encrypted the order of their tokens read and worked out), and
    // beside each kind the procedures alone over bare libpq.
    for (const TripSortOption option : enumValues<TripSortOption>()) {
        WorkOrderListQuery sorted = initialWorkOrderListQuery();
        sorted.search.sortOption = option;
        const std::string title = "first page cold, sort option " + enumName(option).toStdString();
        timedRepo(title.c_str(), [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(sorted)); });
    }
    for (const QString& column : kWorkOrderTableColumns) {
        for (const bool ascending : {true, false}) {
            WorkOrderListQuery sorted = initialWorkOrderListQuery();
            sorted.table.sortColumn = column;
            sorted.table.sortAscending = ascending;
            const std::string title = "first page cold, header " + column.toStdString() + (ascending ? " ascending" : " descending");
            timedRepo(title.c_str(), [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(sorted)); });
        }
    }
    for (const char* sortColumn : {"status_priority", "progress", "route"}) {
        const std::string title = std::string("first page, the procedure alone, by ") + sortColumn;
        timedBare(title.c_str(), "SELECT count(*) FROM public.get_work_order_list_page_v3(" + company + ", p_sort_column := '" +
                                     sortColumn + "', p_with_stops := false)");
    }
    for (const char* tokenColumn : {"customer", "price"}) {
        const std::string title = std::string("first page, the procedures alone (order's sources + page), by ") + tokenColumn;
        timedBare(title.c_str(),
            "SELECT count(*) FROM (SELECT array_agg(x.token ORDER BY x.token) AS t, array_agg(x.n ORDER BY x.token) AS r "
            "FROM (SELECT s.token, row_number() OVER (ORDER BY s.token) AS n FROM public.get_work_order_sort_token_sources(" +
                company + ", '" + tokenColumn + "') s WHERE s.token IS NOT NULL) x) a, "
                "LATERAL public.get_work_order_list_page_v3(" + company + ", p_sort_column := '" + tokenColumn +
                "', p_sort_tokens := a.t, p_sort_ranks := a.r, p_with_stops := false)");
    }
    // The loading and delivery filters as the screen sends them: a range open at one end, both
    // ends, a range kept with its times of day.
    const QString todayText = testing::systemClock().now().toDateTime().toString(u"yyyy-MM-dd"_qs);
    const QString yearAgoText = testing::systemClock().now().addSecs(-365 * 86400).toDateTime().toString(u"yyyy-MM-dd"_qs);
    for (const auto& [title, column, value] : {
             std::tuple{"first page cold, delivery days up to a year ago", u"deliveryDate"_qs, u"range::"_qs + yearAgoText},
             std::tuple{"first page cold, loading days of the last year", u"loadingDate"_qs, u"range:"_qs + yearAgoText + u":"_qs + todayText},
             std::tuple{"first page cold, loading range kept with times", u"loadingDate"_qs,
                 u"range:"_qs + yearAgoText + u"T00:00:00.000Z:"_qs + todayText + u"T23:59:59Z"_qs}}) {
        WorkOrderListQuery filtered = initialWorkOrderListQuery();
        filtered.table.columnFilters.append({column, {value}});
        timedRepo(title, [&](TripsRepository& r) { testing::runTask(r.fetchWorkOrderListPage(filtered)); });
    }
    timedBare("first page, the procedure alone, loading days of the last year",
        "SELECT count(*) FROM public.get_work_order_list_page_v3(" + company + ", p_loading_from := '" + yearAgoText.toLatin1() +
            "', p_loading_to := '" + todayText.toLatin1() + "', p_sort_column := 'loading_date', p_with_stops := false)");
    timedRepo("column filter options (no search text)",
        [&](TripsRepository& r) { testing::runTask(r.fetchColumnFilterOptions(initialWorkOrderListQuery())); });
    timedBare("column filter options, the procedure alone (no search text)",
        "SELECT count(*) FROM public.get_work_order_list_filter_options(" + company + ")");
    // The invoice editor's work-order picker: a part of a number, and the blank field.
    timedRepo("invoice picker, a part of a number, cold",
        [&](TripsRepository& r) { testing::runTask(r.searchWorkOrdersByNumber(u"0123"_qs)); });
    timedRepo("invoice picker, blank, cold", [&](TripsRepository& r) { testing::runTask(r.searchWorkOrdersByNumber(u" "_qs)); });
    // Narrowed options: completed only (a fifth of the rows) and the work orders created in the last year (a third).
    WorkOrderListQuery completedOnly = initialWorkOrderListQuery();
    completedOnly.search.showOnlyCompleted = true;
    timedRepo("column filter options, completed only",
        [&](TripsRepository& r) { testing::runTask(r.fetchColumnFilterOptions(completedOnly)); });
    timedBare("column filter options, completed only, the procedure alone",
        "SELECT count(*) FROM public.get_work_order_list_filter_options(" + company + ", p_show_only_completed := true)");
    timedBare("column filter options, completed only, the same rows by their ids",
        "SELECT count(*) FROM app.trip_filter_options_of_ids(" + company + ", ARRAY(SELECT t.id FROM public.trips t "
        "WHERE t.company_id = " + company + " AND t.status = 'completed'), 1000)");
    const QByteArray yearStart = "'" + QDate::currentDate().addYears(-1).toString(Qt::ISODate).toLatin1() + "'";
    timedBare("column filter options, created in the last year, the procedure alone",
        "SELECT count(*) FROM public.get_work_order_list_filter_options(" + company + ", p_created_from := " + yearStart + ")");
    timedBare("column filter options, created in the last year, the same rows by their ids",
        "SELECT count(*) FROM app.trip_filter_options_of_ids(" + company + ", ARRAY(SELECT t.id FROM public.trips t "
        "WHERE t.company_id = " + company + " AND t.created_at >= " + yearStart + "::date::timestamp AT TIME ZONE 'UTC'), 1000)");
    // Every work order as a table row, as the list procedure gives them.
    QList<TripTableRow> rows;
    if (wanted("evaluateWorkOrderRows"))
        rows = testing::runTask(TripsRepository(*a.client, encryption, testing::systemClock())
                                    .fetchWorkOrderListPage(initialWorkOrderListQuery().unpaged()),
            kLongRead)
                   .rows;
    std::vector<double> evaluations;
    if (wanted("evaluateWorkOrderRows")) {
    for (int r = 0; r < rounds; ++r) {
        evaluations.push_back(ms([&] { evaluateWorkOrderRows(rows, initialWorkOrderListQuery()); }));
    }
    std::printf("%-58s median %7.1f ms\n", "evaluateWorkOrderRows over 100,000 rows (default sort)", median(evaluations));
    evaluations.clear();
    for (int r = 0; r < rounds; ++r)
        evaluations.push_back(ms([&] { evaluateWorkOrderRowPositions(rows, initialWorkOrderListQuery()); }));
    std::printf("%-58s median %7.1f ms\n", "  the same as positions (what a table page takes)", median(evaluations));
    evaluations.clear();
    for (int r = 0; r < rounds; ++r)
        evaluations.push_back(ms([&] { evaluateWorkOrderRows(rows, search); }));
    std::printf("%-58s median %7.1f ms\n", "evaluateWorkOrderRows over 100,000 rows (search)", median(evaluations));
    }

    TripsRepository writer(*a.client, encryption, testing::systemClock());
    TripSaveValues values;
    TripActivity load = tripStop(TripActivityType::loading, u"Sofia"_qs,
        Instant::fromLocalMicros(testing::systemClock().now().microsSinceEpoch()), 42.69, 23.32);
    load.timeType = TimeType::fixed;
    TripActivity unload = tripStop(TripActivityType::unloading, u"Varna"_qs, load.dateTime, 43.21, 27.91);
    unload.timeType = TimeType::fixed;
    values.stops = {load, unload};
    values.typedTruckPlate = u"CB 1234 AB"_qs;
    values.customerName = u"Acme Logistics"_qs;
    values.additionalComments = u"Call before arrival"_qs;
    std::vector<double> creates;
    std::vector<double> updates;
    QString lastCreatedId;
    for (int i = 0; i < (wanted("save") ? 60 : 0); ++i) {
        Trip created;
        creates.push_back(ms([&] { created = testing::runTask(writer.createTripWithUniqueNumber(values)); }));
        lastCreatedId = created.id;
        values.driverName = u"Driver "_qs + QString::number(i);
        updates.push_back(ms([&] {
            testing::runTask(writer.updateTrip(values, created.id, created.tripNumber, created.updatedAt, true, true));
        }));
    }
    if (!creates.empty()) {
        std::printf("%-58s p50 %6.1f ms  p95 %6.1f ms\n", "save: create (server number)", percentile(creates, 0.5), percentile(creates, 0.95));
        std::printf("%-58s p50 %6.1f ms  p95 %6.1f ms\n", "save: update (revision-checked)", percentile(updates, 0.5), percentile(updates, 0.95));
    }

    // The invoice's work-order link field: the newest 10 whose number holds the typed text, through
    // the repository beside its statement over libpq (the text is a literal here, bound there).
    std::printf("\nthe work-order link's search by number, repository beside libpq\n");
    for (const auto& [title, text] : {std::pair{"by number, many hold it", "2025"}, std::pair{"by number, one holds it", "-054321"},
             std::pair{"by number, none holds it", "ZZ9"}}) {
        timedRepo(title, [&, text = text](TripsRepository& r) { testing::runTask(r.searchWorkOrdersByNumber(QString::fromLatin1(text))); });
        timedBare((QByteArray(title) + ", libpq").constData(),
            "SELECT * FROM public.trips WHERE company_id = " + company + " AND trip_number ILIKE '%" + text
                + "%' ORDER BY created_at DESC NULLS LAST LIMIT 10");
        if (wanted(title))
            bare.explain(title, "SELECT * FROM public.trips WHERE company_id = " + company + " AND trip_number ILIKE '%" + QByteArray(text)
                    + "%' ORDER BY created_at DESC NULLS LAST LIMIT 10");
    }

    std::printf("\nthe same SQL over bare libpq (as the user, under row-level security)\n");
    const QByteArray firstPage = "SELECT * FROM public.trips WHERE company_id = " + company + " ORDER BY created_at DESC, id DESC LIMIT 51";
    const QByteArray count = "SELECT count(*) FROM public.trips WHERE company_id = " + company;
    // The last page, read from the far end.
    const QByteArray lastByCreated = "SELECT * FROM public.trips WHERE company_id = " + company + " ORDER BY created_at ASC, id ASC LIMIT 50";
    const QByteArray lastByNumber = "SELECT * FROM public.trips WHERE company_id = " + company + " ORDER BY trip_number DESC, id DESC LIMIT 50";
    const QByteArray firstByNumber = "SELECT * FROM public.trips WHERE company_id = " + company + " ORDER BY trip_number ASC, id ASC LIMIT 50";
    QStringList quotedIds;
    for (const QString& id : ids)
        quotedIds.append(u'\'' + id + u'\'');
    const QByteArray byIds = "SELECT * FROM public.trips WHERE company_id = " + company + " AND id IN (" + quotedIds.join(u',').toLatin1() + ")";
    const QByteArray window = "SELECT id, trip_number, customer_name, truck_id, truck_plate_number, activities, pricing_configuration, status, created_at, updated_at FROM public.trips_dashboard WHERE company_id = " + company + " ORDER BY id LIMIT 250";
    // The dashboard relation's 30-day window as one statement, with the columns the period reads
    // ask for.
    const QByteArray windowColumns = "id, trip_number, customer_id, customer_name, truck_id, truck_plate_number, vehicle_identity_id, "
                                     "is_forwarder, activities, pricing_configuration, status, total_distance, total_duration, "
                                     "arrival_geofence_settings, actual_distance, actual_distance_captured_at, actual_distance_source, "
                                     "created_at, updated_at, estimated_completion, client_price, supplier_price, fuel_cost";
    const QByteArray monthStart = "'" + monthAgo.toUtc().toIsoUtc().toLatin1() + "'";
    const QByteArray monthWindow = "SELECT " + windowColumns + " FROM public.trips_dashboard WHERE company_id = " + company + " AND (created_at >= " +
                                   monthStart + " OR updated_at >= " + monthStart + " OR estimated_completion >= " + monthStart + ")";
    // The count as the server built it for a HEAD request before it learnt to count once: the
    // rows it would have returned counted, and the total counted again beside them.
    const QByteArray countTwice = "SELECT ''::text, count(*), (SELECT count(*) FROM public.trips AS \"_t0\" WHERE \"_t0\".\"company_id\" = " +
                                  company + ") FROM (SELECT \"_t0\".\"id\" AS \"id\" FROM public.trips AS \"_t0\" WHERE \"_t0\".\"company_id\" = " +
                                  company + ") AS \"_r\"";
    timedBare("first page", firstPage);
    timedBare("count", count);
    // As the server runs it: a prepared statement, whose plan may become the generic one.
    bare.db.exec("PREPARE bench_count(uuid) AS SELECT count(*) FROM public.trips WHERE company_id = $1");
    const QByteArray countPrepared = "EXECUTE bench_count(" + company + ")";
    timedBare("count, prepared", countPrepared);
    bare.db.exec("SET plan_cache_mode = force_generic_plan");
    timedBare("count, prepared, generic plan", countPrepared);
    if (wanted("count"))
        bare.explain("count, prepared, generic plan", countPrepared);
    bare.db.exec("RESET plan_cache_mode");
    timedBare("count, counted twice (the server's former statement)", countTwice);
    timedBare("last page by created time", lastByCreated);
    timedBare("last page by number", lastByNumber);
    timedBare("first page by number", firstByNumber);
    timedBare("500 by id", byIds);
    alternated("500 work orders by id beside the same over libpq, alternated",
        [&](TripsRepository& r) { testing::runTask(r.fetchTripsByIds(ids)); }, byIds);
    // The progress filter's count and first page (two unfinished stops of 40 % of the rows) as one
    // plain statement: the stops' counts kept beside the work orders, the cell text written out.
    const QByteArray progressRows = "SELECT s.trip_id FROM app.trip_list_stops s WHERE s.company_id = " + company +
                                    " AND s.completed_count::text || '/' || s.stop_count::text = ANY (ARRAY['0/2', '0/3'])";
    timedBare("table page, progress: count and page",
        "WITH page AS (SELECT t.* FROM public.trips t WHERE t.company_id = " + company + " AND t.id IN (" + progressRows +
            ") ORDER BY app.trip_stop_at(t.activities, 'loading', false) COLLATE \"C\" DESC, t.id DESC LIMIT 50) "
            "SELECT (SELECT count(*) FROM public.trips t WHERE t.company_id = " + company + " AND t.id IN (" + progressRows +
            ")) AS total_count, page.* FROM page");
    timedBare("one keyset page of the window read (250 rows)", window);
    timedBare("30-day window, one statement", monthWindow);
    const QByteArray defaultPage = "SELECT * FROM public.get_work_order_list_page_v3(p_company_id := " + company +
                                   ", p_sort_column := 'loading_date', p_limit := 50)";
    timedBare("list procedure, default sort, first page", defaultPage);
    const QByteArray chunk = "SELECT * FROM public.get_work_order_list_page_v3(p_company_id := " + company +
                             ", p_sort_column := 'created_at', p_offset := 50000, p_limit := 2000, p_with_total := false,"
                             " p_with_stops := false)";
    timedBare("list procedure, chunk of 2,000 at 50,000, no stops, no count", chunk);
    // What the table's search reads (its base list), as one statement: every row of the list
    // procedure without stops, as the JSON text the server sends.
    const QByteArray everyListRow = "SELECT coalesce(json_agg(\"_r\"), '[]')::text FROM public.get_work_order_list_page_v3(p_company_id := " +
                                    company + ", p_sort_column := 'created_at', p_limit := 0, p_with_total := false,"
                                              " p_with_stops := false) AS \"_r\"";
    timedBare("list procedure, every row, no stops, as JSON text (a search's base list)", everyListRow);
    // The search's own statement: what the backend answers for "balkan" (every row a candidate,
    // no plain field matches) and for "city 5", as the JSON text the server sends.
    for (const auto& [title, text] : {std::pair{"search procedure, \"balkan\", as JSON text", "balkan"},
             std::pair{"search procedure, \"city 5\", as JSON text", "city 5"}}) {
        const QByteArray candidates = "SELECT coalesce(json_agg(\"_r\".\"v\"), '[]')::text FROM public.get_work_order_search_candidates("
                                      "p_company_id := " + company + ", p_lowered_query := '" + QByteArray(text) +
                                      "', p_order_values := 'loading') AS \"_r\"(\"v\")";
        timedBare(title, candidates);
    }
    const QByteArray bounds = "SELECT * FROM public.get_work_order_list_page_v3(p_company_id := " + company +
                              ", p_sort_column := 'created_at', p_chunk_size := 2000, p_with_stops := false)";
    timedBare("list procedure, where the chunks of 2,000 end (with the count)", bounds);
    if (wanted("list procedure")) {
        const auto ends = bare.db.exec("SELECT id::text, sort_key FROM public.get_work_order_list_page_v3(p_company_id := " + company +
                                       ", p_sort_column := 'created_at', p_chunk_size := 2000, p_with_stops := false) OFFSET 24 LIMIT 1");
        const QByteArray afterChunk = "SELECT * FROM public.get_work_order_list_page_v3(p_company_id := " + company +
                                      ", p_sort_column := 'created_at', p_after_sort_key := '" + ends.text(0, 1).toLatin1() +
                                      "', p_after_id := '" + ends.text(0, 0).toLatin1() +
                                      "', p_limit := 2001, p_with_total := false, p_with_stops := false)";
        timedBare("list procedure, chunk of 2,000 after the row at 50,000", afterChunk);
    }
    const QByteArray loadingFrom = "to_char(now() - interval '90 days', 'YYYY-MM-DD')";
    const QByteArray loadingCount = "SELECT count(*) FROM public.trips t WHERE t.company_id = " + company +
                                    " AND app.trip_stop_at(t.activities, 'loading', false) COLLATE \"C\" <> ''"
                                    " AND app.trip_stop_at(t.activities, 'loading', false) COLLATE \"C\" >= " + loadingFrom;
    timedBare("count of loading days of the last 90 days", loadingCount);
    if (wanted("loading days")) {
        bare.explain("count of loading days of the last 90 days", loadingCount);
        bare.db.exec("SET enable_bitmapscan = off");
        bare.db.exec("SET enable_seqscan = off");
        bare.explain("count of loading days of the last 90 days, no bitmap or table scan", loadingCount);
        bare.db.exec("RESET enable_bitmapscan");
        bare.db.exec("RESET enable_seqscan");
    }
    if (wanted("count")) {
        bare.explain("count", count);
        bare.db.exec("DEALLOCATE bench_count");
        bare.db.exec("PREPARE bench_count(uuid) AS SELECT count(*) FROM public.trips WHERE company_id = $1");
        bare.explain("count, prepared, custom plan", countPrepared);
    }
    if (!lastCreatedId.isEmpty())
        bareSaves(bare, lastCreatedId);
    if (only.isEmpty()) {
        bare.explain("first page", firstPage);
        bare.explain("first page by number", firstByNumber);
        bare.explain("500 by id", byIds);
        bare.explain("30-day window, one statement", monthWindow);
        bare.explain("count", count);
        bare.explain("count, counted twice", countTwice);
        bare.explain("last page by created time", lastByCreated);
        bare.explain("last page by number", lastByNumber);
    }
    std::printf("\nload averages at the end: %s\n", loadAverages().constData());
    return 0;
}

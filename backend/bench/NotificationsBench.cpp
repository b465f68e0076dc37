// The cost of raising notifications where events happen, and of reading the feed:
//
// - 500 trucks' geofence states changed in one transaction (each truck enters one geofence) for a
//   company of 20 office members (10,000 notification rows), beside the same change with the
//   notification trigger off;
// - a burst of 500 tachograph findings of the same company, with and without its trigger;
// - get_notification_feed of a user who holds 10,000 rows, and of one who holds 100,000 (90 days of
//   a busy company's geofence alerts), none read, and the same with every row read, beside a bare
//   indexed select of the user's newest 50 rows;
// - mark_notifications_read of 100 of a user's items (what "Mark all read" sends), each rolled back.
//
// Each burst is rolled back, so that every iteration starts from the same data.
#include "core/Caller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgResult.h"
#include "harness/BackendHarness.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvane::backend;
using namespace quorvane::backend::testing;

namespace {

const QByteArray company = "e1100000-0000-4000-8000-000000000001";
const QByteArray subject = "e1100000-0000-4000-8000-000000000051";
const QByteArray reader = "e1100000-0000-4000-8000-000000000a00";
const QByteArray busyReader = "e1100000-0000-4000-8000-000000000a01";
const QByteArray geofence = "e1100000-0000-4000-8000-000000000061";

BackendHarness &backend()
{
    static BackendHarness *instance = [] {
        BackendHarness *started = BackendHarness::start({}).release();
        const std::unique_ptr<PgConnection> db = started->superuser();
        db->execScript("insert into public.companies (id, name) values ('" + company + "', 'Bench Freight')");
        db->execScript("insert into auth.users (id, email) select ('e1100000-0000-4000-8000-000000000a' || lpad(n::text, 2, '0'))::uuid, "
                       "'member' || n || '@bench.test' from generate_series(0, 19) n");
        db->execScript("insert into public.company_members (company_id, user_id, role) select '" + company +
                       "', ('e1100000-0000-4000-8000-000000000a' || lpad(n::text, 2, '0'))::uuid, "
                       "case when n = 0 then 'owner' else 'member' end from generate_series(0, 19) n");
        db->execScript("insert into public.tacho_subjects (id, company_id, subject_type, display_name, driver_card_number) values ('" +
                       subject + "', '" + company + "', 'driver', 'Bench Driver', 'BENCH-1')");
        // 500 trucks, each outside the one geofence until a burst moves it in.
        db->execScript("insert into public.trucks (company_id, plate_number) select '" + company +
                       "', 'CB ' || lpad(n::text, 4, '0') || ' BE' from generate_series(1, 500) n");
        db->execScript("insert into public.geofences (id, company_id, name, type, coordinates, radius) values ('" + geofence + "', '" +
                       company + "', 'Bench Depot', 'circle', '[{\"lat\": 42, \"lng\": 23}]', 500)");
        db->execScript("insert into public.truck_geofence_state (truck_id, company_id, inside_geofence_ids, updated_at) "
                       "select id, company_id, '{}', now() - interval '1 hour' from public.trucks where company_id = '" + company + "'");
        // The reader's 10,000 items (of one member only, so that the bursts above stay the same).
        db->execScript("insert into public.notifications (company_id, recipient_user_id, kind, item_id, data, occurred_at) "
                       "select '" + company + "', '" + reader + "', 'geofence_alert', 'geo:' || n, "
                       "jsonb_build_object('geofence_name', 'Depot ' || n), now() - n * interval '1 second' "
                       "from generate_series(1, 10000) n");
        // A second member's 100,000 (their company's own trucks raise none in the bursts).
        db->execScript("insert into public.notifications (company_id, recipient_user_id, kind, item_id, data, occurred_at) "
                       "select '" + company + "', '" + busyReader + "', 'geofence_alert', 'geo:' || n, "
                       "jsonb_build_object('geofence_name', 'Depot ' || n), now() - n * interval '1 second' "
                       "from generate_series(1, 100000) n");
        db->execScript("analyze public.notifications");
        return started;
    }();
    return *instance;
}

void burst(benchmark::State &state, bool triggers)
{
    const std::unique_ptr<PgConnection> db = backend().superuser();
    for (auto _ : state) {
        db->execScript("begin");
        if (!triggers)
            db->execScript("alter table public.tacho_compliance_findings disable trigger notifications_source");
        db->execScript("insert into public.tacho_compliance_findings (company_id, subject_id, rule_code, severity, title, period_start, "
                       "period_end) select '" + company + "', '" + subject + "', 'EU561_DAILY_DRIVING_10H', 'warning', 'Driving', "
                       "now() - n * interval '1 day', now() - n * interval '1 day' + interval '10 hours' from generate_series(1, 500) n");
        if (triggers && state.iterations() == 0) {
            const PgResult rows = db->exec("select count(*) from public.notifications where kind = 'tacho_compliance'");
            state.counters["notification_rows"] = rows.text(0, 0).toDouble();
        }
        db->execScript("rollback");
    }
}

void BM_SourceBurstWithTriggers(benchmark::State &state) { burst(state, true); }
void BM_SourceBurstWithoutTriggers(benchmark::State &state) { burst(state, false); }

// One statement, as the geofence monitor's pass writes a changed state: every truck enters the
// geofence at once.
void truckStates(benchmark::State &state, bool triggers)
{
    const std::unique_ptr<PgConnection> db = backend().superuser();
    for (auto _ : state) {
        db->execScript("begin");
        if (!triggers)
            db->execScript("alter table public.truck_geofence_state disable trigger truck_geofence_state_notifications");
        db->execScript("update public.truck_geofence_state set inside_geofence_ids = array['" + geofence +
                       "'::uuid], updated_at = now() where company_id = '" + company + "'");
        if (state.iterations() == 0) {
            const PgResult rows = db->exec("select count(*) from public.notifications where kind = 'geofence_alert' and item_id not like 'geo:%'");
            state.counters["notification_rows"] = rows.text(0, 0).toDouble();
        }
        db->execScript("rollback");
    }
}

void BM_TruckStatesWithTriggers(benchmark::State &state) { truckStates(state, true); }
void BM_TruckStatesWithoutTriggers(benchmark::State &state) { truckStates(state, false); }

Caller readerCaller(const QByteArray &user = reader)
{
    Caller caller;
    caller.role = Caller::Role::Authenticated;
    caller.userId = QString::fromLatin1(user);
    caller.claims = {{"sub", user.toStdString()}, {"role", "authenticated"}};
    caller.claimsJson = QByteArray::fromStdString(caller.claims.dump());
    return caller;
}

void read(benchmark::State &state, const QByteArray &sql, const QByteArray &user = reader)
{
    PgConnection connection(backend().authenticatorConnInfo());
    const Caller caller = readerCaller(user);
    for (auto _ : state) {
        CallerTransaction tx(connection, caller, {});
        const PgResult result = tx.execAndCommit(sql);
        benchmark::DoNotOptimize(result.text(0, 0));
    }
}

void BM_FeedOfTenThousandRows(benchmark::State &state)
{
    read(state, "select public.get_notification_feed(50, null)::text");
}

void BM_FeedOfAHundredThousandRows(benchmark::State &state)
{
    read(state, "select public.get_notification_feed(50, null)::text", busyReader);
}

// Every one of the 100,000 read: the unread count finds none to count.
void BM_FeedOfAHundredThousandReadRows(benchmark::State &state)
{
    const std::unique_ptr<PgConnection> db = backend().superuser();
    db->execScript("insert into public.notification_reads (company_id, user_id, item_id) select company_id, recipient_user_id, item_id "
                   "from public.notifications where recipient_user_id = '" + busyReader + "' on conflict do nothing");
    db->execScript("analyze public.notification_reads");
    read(state, "select public.get_notification_feed(50, null)::text", busyReader);
    db->execScript("delete from public.notification_reads where user_id = '" + busyReader + "'");
}

void BM_MarkHundredRead(benchmark::State &state)
{
    PgConnection connection(backend().authenticatorConnInfo());
    const Caller caller = readerCaller();
    QByteArray ids = "array[";
    for (int n = 1; n <= 100; ++n)
        ids += (n > 1 ? ", 'geo:" : "'geo:") + QByteArray::number(n) + "'";
    ids += "]";
    for (auto _ : state) {
        CallerTransaction tx(connection, caller, {});
        benchmark::DoNotOptimize(tx.exec("select public.mark_notifications_read(" + ids + ")").text(0, 0));
        tx.rollback();
    }
}

void BM_BareIndexedSelectOfFifty(benchmark::State &state)
{
    read(state, "select coalesce(json_agg(n)::text, '[]') from (select item_id, kind, data, occurred_at from public.notifications "
                "where recipient_user_id = '" + reader + "' and company_id = '" + company + "' and kind = 'geofence_alert' "
                "and cleared_at is null order by occurred_at desc limit 50) n");
}

} // namespace

// The reads first: the rolled-back bursts leave dead rows behind until the next vacuum.
BENCHMARK(BM_FeedOfTenThousandRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedOfAHundredThousandRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedOfAHundredThousandReadRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareIndexedSelectOfFifty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkHundredRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TruckStatesWithTriggers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TruckStatesWithoutTriggers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceBurstWithTriggers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceBurstWithoutTriggers)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

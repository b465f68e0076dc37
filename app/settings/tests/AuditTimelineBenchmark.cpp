// The audit timeline at scale: 100,000 events of one company (two change rows each) beside
// 10,000 of another, one page of 200 with the search filter read through AuditRepository and the
// same SQL over bare libpq (as the same user, under the same row-level security), first page and
// a page deep behind the keyset cursor, with the plan. Prints the figures; run by hand:
//   build/app/settings/tests/settings_audit_benchmark

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/backend/ConnectionProbe.h"
#include "core/runtime/Clock.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "settings/audit/AuditRepository.h"
#include "standin/StandinHooks.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quorvane;
using backend::PgConnection;
using backend::PgParams;
using backend::testing::BackendHarness;
using backend::testing::StandinHooks;
using quorvane::testing::median;
using quorvane::testing::ms;

namespace {

const QString kPassword = u"Correct-Horse-Battery-9"_qs;

struct Account {
    QString userId;
    QString companyId;
    std::unique_ptr<BackendClient> client;
};

Account signIn(StandinHooks& hooks, const BackendHarness& backend, ConnectionMonitor& monitor, const QString& company)
{
    Account a;
    const QString email = StandinHooks::uniqueEmail(u"auditbench"_qs);
    a.userId = QString::fromStdString(hooks.createUser(email, kPassword)["id"].get<std::string>());
    a.companyId = QString::fromStdString(
        hooks.sql(u"insert into public.companies (name) values ($1) returning id"_qs, nlohmann::json::array({company.toStdString()}))[0]["id"]
            .get<std::string>());
    hooks.sql(u"insert into public.company_members (company_id, user_id, role) values ($1, $2, 'owner')"_qs,
        nlohmann::json::array({a.companyId.toStdString(), a.userId.toStdString()}));
    BackendConfig config{QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey())};
    a.client = std::make_unique<BackendClient>(config, buildBackendHttpClient(&monitor, testing::systemClock()), testing::systemClock());
    testing::runTask(a.client->auth().signInWithPassword(email, kPassword));
    return a;
}

void seed(PgConnection& db, const QString& companyId, int count)
{
    PgParams p;
    const QByteArray company = p.add(companyId);
    const QByteArray n = p.add(QByteArray::number(count));
    db.exec(R"(
INSERT INTO public.audit_events (company_id, occurred_at, entity_type, entity_id, action, source, actor_kind,
  actor_user_id, actor_name_snapshot, actor_role_snapshot, feature, table_name, target_label, summary, change_count,
  correlation_id)
SELECT )" + company + R"(::uuid, now() - i * interval '37 seconds',
  (ARRAY['customer','truck','trip','invoice','worker'])[1 + i % 5], 'rec-' || (i % 20000),
  (ARRAY['update','create','update','delete'])[1 + i % 4], 'db_trigger', 'user', gen_random_uuid(),
  (ARRAY['Olga Petrova','Ivan Ivanov','Maria Georgieva'])[1 + i % 3], 'owner', 'operations', 'customers',
  (ARRAY['Balkan Cargo','Danube Freight','Rila Transport','Pirin Trade','Black Sea Shipping','Acme Logistics'])[1 + i % 6] || ' ' || i,
  NULL, 2, 'tx:' || i
FROM generate_series(1, )" + n + R"(::int) AS i)", p);
    PgParams q;
    db.exec("INSERT INTO public.audit_event_changes (event_id, company_id, sort_order, field_path, new_value) "
            "SELECT e.id, e.company_id, k, (ARRAY['name','notes'])[k + 1], to_jsonb('value ' || k) "
            "FROM public.audit_events e, generate_series(0, 1) AS k WHERE e.company_id = " + q.add(companyId) + "::uuid", q);
    db.exec("ANALYZE public.audit_events");
    db.exec("ANALYZE public.audit_event_changes");
}

// The SQL of a timeline page, over bare libpq as the same user under row-level security.
struct Bare {
    PgConnection db;
    explicit Bare(const BackendHarness& backend, const QString& userId) : db(backend.authenticatorConnInfo())
    {
        PgParams p;
        db.exec("SET ROLE authenticated");
        db.exec("SELECT set_config('request.jwt.claims', json_build_object('sub', " + p.add(userId) +
                    "::text, 'role', 'authenticated')::text, false)", p);
    }
    double run(const QByteArray& sql)
    {
        return ms([&] { db.exec(sql); });
    }
    void explain(const QByteArray& sql)
    {
        const auto result = db.exec("EXPLAIN (ANALYZE, BUFFERS OFF, TIMING OFF, SUMMARY ON) " + sql);
        for (int row = 0; row < result.rows(); ++row)
            std::printf("  %s\n", result.text(row, 0).toUtf8().constData());
    }
};

QByteArray pageSql(const QString& companyId, const QByteArray& cursor)
{
    return "SELECT e.*, (SELECT coalesce(json_agg(json_build_object('field_path', c.field_path, 'is_sensitive', c.is_sensitive, "
           "'sort_order', c.sort_order) ORDER BY c.sort_order), '[]') FROM public.audit_event_changes c WHERE c.event_id = e.id) "
           "AS change_preview FROM public.audit_events e WHERE e.company_id = '" + companyId.toLatin1() +
        "' AND e.occurred_at <= now() AND (e.summary ILIKE '%cargo%' OR e.target_label ILIKE '%cargo%' OR e.entity_id ILIKE "
        "'%cargo%' OR e.actor_name_snapshot ILIKE '%cargo%')" + cursor + " ORDER BY e.occurred_at DESC, e.id DESC LIMIT 201";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto backend = BackendHarness::start({});
    StandinHooks hooks(*backend);
    hooks.relaxAuth();
    ConnectionMonitor monitor(std::make_shared<ConnectionProbe>(QUrl(backend->baseUrl()), QString::fromLatin1(backend->anonKey()),
                                  testing::systemClock()),
        testing::systemClock());
    Account other = signIn(hooks, *backend, monitor, u"Other Transport"_qs);
    Account a = signIn(hooks, *backend, monitor, u"Bench Transport"_qs);
    {
        auto db = backend->superuser();
        std::printf("seeding 100,000 + 10,000 audit events with two changes each: %.0f ms\n", ms([&] {
            seed(*db, a.companyId, 100000);
            seed(*db, other.companyId, 10000);
        }));
    }
    AuditRepository repository(*a.client);
    const int rounds = 7;
    AuditTimelineQuery query;
    query.until = testing::systemClock().now().addSecs(60);
    query.search = u"cargo"_qs;

    AuditTimelinePage first;
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r)
        times.push_back(ms([&] { first = testing::runTask(repository.fetchTimelinePage(query)); }));
    std::printf("\nAuditRepository, page of 200 with the search filter (first page):   median %7.1f ms  best %7.1f ms  (%lld events, more: %s)\n",
        median(times), *std::min_element(times.begin(), times.end()), qlonglong(first.events.size()), first.hasMore ? "yes" : "no");

    // Deep: walk to the 40th page, then time one page there.
    AuditTimelineQuery deep = query;
    deep.cursor = first.nextCursor;
    for (int page = 2; page < 40 && deep.cursor; ++page)
        deep.cursor = testing::runTask(repository.fetchTimelinePage(deep)).nextCursor;
    times.clear();
    for (int r = 0; r < rounds; ++r)
        times.push_back(ms([&] { testing::runTask(repository.fetchTimelinePage(deep)); }));
    std::printf("AuditRepository, page of 200 with the search filter (page 40):      median %7.1f ms  best %7.1f ms\n",
        median(times), *std::min_element(times.begin(), times.end()));

    Bare bare(*backend, a.userId);
    const QByteArray firstSql = pageSql(a.companyId, QByteArray());
    const QByteArray deepSql = pageSql(a.companyId,
        " AND (e.occurred_at < '" + deep.cursor->occurredAt.toIsoUtc().toLatin1() + "' OR (e.occurred_at = '" +
            deep.cursor->occurredAt.toIsoUtc().toLatin1() + "' AND e.id < '" + deep.cursor->id.toLatin1() + "'))");
    times.clear();
    for (int r = 0; r < rounds; ++r)
        times.push_back(bare.run(firstSql));
    std::printf("bare libpq, same SQL (first page):                                   median %7.1f ms\n", median(times));
    times.clear();
    for (int r = 0; r < rounds; ++r)
        times.push_back(bare.run(deepSql));
    std::printf("bare libpq, same SQL (page 40):                                      median %7.1f ms\n", median(times));
    std::printf("\nEXPLAIN ANALYZE (first page, bare):\n");
    bare.explain(firstSql);
    return 0;
}

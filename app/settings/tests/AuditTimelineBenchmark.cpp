// The audit timeline at scale: 100,000 events of one company (two change rows each) beside
// 10,000 of another, one page of 200 with the search filter read through AuditRepository and the
// same SQL over bare libpq (as the same user, under the same row-level security), first page and
// a page deep behind the keyset cursor, with the plan. Prints the figures; run by hand:
//   build/app/settings/tests/settings_audit_benchmark

#include "core/runtime/Clock.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "settings/audit/AuditRepository.h"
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

namespace {

// Compares the cost of one searched timeline page read through the repository with the same query
// sent over a plain connection. A superuser connection first fills two companies, so the measured
// one shares its tables with foreign rows. The repository is then timed on the first page and,
// after walking the cursor forward, on page 40. The first page's cursor starts that walk, and the
// cursor it ends on is written into the bare SQL so that both sides read the same place. The query
// plan of the first page is printed last.
void seed(backend::PgConnection& db, const QString& companyId, int count)
{
    // `add` takes the value and returns the text that stands for it in the statement. The count is
    // passed as text, hence the `::int` cast in the SQL.
    backend::PgParams p;
    const QByteArray company = p.add(companyId);
    const QByteArray n = p.add(QByteArray::number(count));
    // PostgreSQL arrays start at 1, hence the `1 + i % 6`. Every sixth row becomes 'Balkan Cargo',
    // the only text here that a search for "cargo" finds, so 100,000 rows hold 16,666 hits, or 84
    // pages. Rows lie 37 seconds apart going back from now, about 43 days in all.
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
    // A second statement needs its own parameter list, because its numbering starts again.
    backend::PgParams q;
    // The cross join with k = 0 and 1 writes two changes per event, 'name' and 'notes', in line
    // with the `change_count` of 2 above.
    db.exec("INSERT INTO public.audit_event_changes (event_id, company_id, sort_order, field_path, new_value) "
            "SELECT e.id, e.company_id, k, (ARRAY['name','notes'])[k + 1], to_jsonb('value ' || k) "
            "FROM public.audit_events e, generate_series(0, 1) AS k WHERE e.company_id = " + q.add(companyId) + "::uuid", q);
    // Fresh statistics after the bulk insert, so the planner does not choose its plan from
    // estimates made for much smaller tables.
    db.exec("ANALYZE public.audit_events");
    db.exec("ANALYZE public.audit_event_changes");
}

// The SQL of a timeline page, over bare libpq as the same user under row-level security.
struct Bare {
    std::unique_ptr<backend::PgConnection> connection;
    // Must stay below `connection`: members are initialised in the order of declaration, and this
    // one dereferences the pointer.
    backend::PgConnection& db = *connection;
    void explain(const QByteArray& sql)
    {
        // ANALYZE really runs the statement. TIMING OFF leaves out the clock reads per node, and
        // the summary still gives the total time.
        const auto result = db.exec("EXPLAIN (ANALYZE, BUFFERS OFF, TIMING OFF, SUMMARY ON) " + sql);
        for (int row = 0; row < result.rows(); ++row)
            std::printf("  %s\n", result.text(row, 0).toUtf8().constData());
    }
};

// `cursor` is either empty or a complete condition beginning with " AND", since it is pasted
// between the search and the ORDER BY. The limit of 201 reads one row beyond the page, which is
// how a further page is recognised.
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
    // Line buffering shows each figure as soon as it is printed, even when the output goes to a
    // file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testing::PrivateBenchBackend bench;
    const auto& backend = bench.harness;
    const testing::BenchOwner other = bench.signInOwner(u"auditbench"_qs, u"Other Transport"_qs);
    const testing::BenchOwner a = bench.signInOwner(u"auditbench"_qs, u"Bench Transport"_qs);
    {
        // PostgreSQL superusers bypass row-level security, so one connection can write for both
        // companies. The block closes it before anything is measured.
        auto db = backend->superuser();
        std::printf("seeding 100,000 + 10,000 audit events with two changes each: %.0f ms\n", testing::ms([&] {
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
    // Each round overwrites `first`; the last one supplies the event count and the cursor for the
    // walk below.
    std::vector<double> times = testing::timesOf(rounds, [&] { first = testing::runTask(repository.fetchTimelinePage(query)); });
    std::printf("\nAuditRepository, page of 200 with the search filter (first page):   median %7.1f ms  best %7.1f ms  (%lld events, more: %s)\n",
        testing::median(times), *std::min_element(times.begin(), times.end()), qlonglong(first.events.size()), first.hasMore ? "yes" : "no");

    // Deep: walk to the 40th page, then time one page there.
    AuditTimelineQuery deep = query;
    deep.cursor = first.nextCursor;
    // `nextCursor` of page one opens page 2. The loop reads pages 2 to 39, and the cursor left by
    // page 39 opens page 40, which is the one timed.
    for (int page = 2; page < 40 && deep.cursor; ++page)
        deep.cursor = testing::runTask(repository.fetchTimelinePage(deep)).nextCursor;
    times = testing::timesOf(rounds, [&] { testing::runTask(repository.fetchTimelinePage(deep)); });
    std::printf("AuditRepository, page of 200 with the search filter (page 40):      median %7.1f ms  best %7.1f ms\n",
        testing::median(times), *std::min_element(times.begin(), times.end()));

    Bare bare{backend->asSignedInUser(a.userId)};
    const QByteArray firstSql = pageSql(a.companyId, QByteArray());
    // The keyset condition spelled out: an earlier instant, or the same instant with a smaller id,
    // matching the descending sort. The cursor is set here because 39 pages use up 7,800 of the
    // 16,666 hits.
    const QByteArray deepSql = pageSql(a.companyId,
        " AND (e.occurred_at < '" + deep.cursor->occurredAt.toIsoUtc().toLatin1() + "' OR (e.occurred_at = '" +
            deep.cursor->occurredAt.toIsoUtc().toLatin1() + "' AND e.id < '" + deep.cursor->id.toLatin1() + "'))");
    times = testing::timesOf(rounds, [&] { bare.db.exec(firstSql); });
    std::printf("bare libpq, same SQL (first page):                                   median %7.1f ms\n", testing::median(times));
    times = testing::timesOf(rounds, [&] { bare.db.exec(deepSql); });
    std::printf("bare libpq, same SQL (page 40):                                      median %7.1f ms\n", testing::median(times));
    std::printf("\nEXPLAIN ANALYZE (first page, bare):\n");
    bare.explain(firstSql);
    return 0;
}

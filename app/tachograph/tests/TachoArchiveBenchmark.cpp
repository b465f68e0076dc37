// The tachograph page's reads at a company's size after years of downloads: 100 drivers' cards
// every four weeks and 40 vehicle units every quarter (imports and their days with activities),
// read through TachoRepository beside the same SQL over bare libpq (as the same user, under the
// same row-level security); "first" is each read's first run after seeding. Prints the figures;
// run by hand:
//   build/app/tachograph/tests/tachograph_archive_benchmark [years]

#include "core/runtime/Clock.h"
#include "core/models/RecordJson.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentSession.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachoRowReading.h"
#include "tachograph/live/TachoImportsLive.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvane;

namespace {

// 100 driver cards downloaded every 28 days (28 days each) and 40 vehicle units every 91 days
// (91 days each) over `years`, each day with twelve activities.
template<typename... Args>
void run(backend::PgConnection& db, const QByteArray& sql, Args&&... args)
{
    // A failed statement is printed before the exception goes on, so the output shows which of the
    // seeding statements it was. The bare throw passes the same exception to main's handler, which
    // ends the run with 1.
    try {
        db.exec(sql, std::forward<Args>(args)...);
    } catch (...) {
        std::printf("%s\n", sql.constData());
        throw;
    }
}

// Builds three layers in a fixed order, as each statement selects from the rows of the one before:
// 140 subjects, their imports, then one record for each day an import covers. At five years that
// is 100 * 66 + 40 * 21 = 7,440 imports and 6,600 * 28 + 840 * 91 = 261,240 days.
void seed(backend::PgConnection& db, const QString& companyId, int years)
{
    backend::PgParams p;
    // add() keeps the value and returns the text that stands for it in the SQL, so the id travels
    // beside the statement instead of being pasted into it.
    const QByteArray company = p.add(companyId);
    run(db, R"(
INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, driver_card_number, vehicle_registration)
SELECT )" + company + R"(::uuid, CASE WHEN s <= 100 THEN 'driver' ELSE 'vehicle' END, 'Subject ' || s,
  CASE WHEN s <= 100 THEN 'BG' || lpad(s::text, 14, '0') END, CASE WHEN s > 100 THEN 'CB' || lpad(s::text, 4, '0') || 'AB' END
FROM generate_series(1, 140) s)", p);
    // Each statement has its own parameter set. This one holds two values, whose texts are
    // repeated below without adding the values again.
    backend::PgParams i;
    const QByteArray c2 = i.add(companyId);
    const QByteArray y2 = i.add(QByteArray::number(years));
    // k numbers a subject's downloads from the oldest. At five years a driver card gets k = 0 to
    // 1825 / 28 = 65, while the filter stops a vehicle at k = 20, as 21 * 91 = 1911 is past 1825.
    // A coverage ends the day before the next one starts: a driver's k = 0 runs from 1825 to 1798
    // days ago, 28 days. The two md5 halves give each import its own 64 hex digits.
    run(db, R"(
WITH subjects AS (
  SELECT id, subject_type, coalesce(driver_card_number, vehicle_registration) AS card, row_number() OVER (ORDER BY display_name) AS n
  FROM public.tacho_subjects WHERE company_id = )" + c2 + R"(::uuid),
spans AS (
  SELECT s.id AS subject_id, s.card, s.n, k, CASE WHEN s.subject_type = 'driver' THEN 28 ELSE 91 END AS span
  FROM subjects s, generate_series(0, (365 * )" + y2 + R"(::int) / 28) k
  WHERE s.subject_type = 'driver' OR k * 91 < 365 * )" + y2 + R"(::int
)
INSERT INTO public.tacho_imports (company_id, subject_id, file_name, driver_card_number, driver_first_name, driver_last_name,
  imported_at, storage_path, content_sha256, byte_size, parser_version, parse_status, coverage_start, coverage_end)
SELECT )" + c2 + R"(::uuid, subject_id, card || '_' || k || '.ddd', card, 'Ivan', 'Petrov ' || n,
  now() - (365 * )" + y2 + R"(::int - (k + 1) * span) * interval '1 day', 'tacho/' || subject_id || '/' || k,
  md5(subject_id::text || k) || md5(k || subject_id::text), 30000, '1', 'parsed',
  current_date - (365 * )" + y2 + R"(::int - k * span), current_date - (365 * )" + y2 + R"(::int - (k + 1) * span) - 1
FROM spans)", i);
    backend::PgParams q;
    // generate_series takes in both ends of the coverage, so a 28-day import yields 28 records.
    // The twelve activities follow one another from midnight, 12 * 70 = 840 minutes, and 1 + a % 4
    // walks the four types because PostgreSQL arrays count from 1. q is filled while the SQL text
    // is built and run takes it by reference, so the value is there when exec reads it.
    run(db, R"(
INSERT INTO public.tacho_daily_records (company_id, subject_id, import_id, record_date, total_driving_minutes, total_rest_minutes,
  total_work_minutes, distance_km, activities, source_type, source_priority)
SELECT i.company_id, i.subject_id, i.id, d::date, 540, 660, 120, 640.5,
  (SELECT jsonb_agg(jsonb_build_object('type', (ARRAY['driving','rest','work','availability'])[1 + a % 4],
     'startTime', to_char(d + a * interval '70 minutes', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'),
     'endTime', to_char(d + (a + 1) * interval '70 minutes', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'), 'durationMinutes', 70,
     'isDriverSlot', true, 'cardInserted', true, 'crew_status', 0)) FROM generate_series(0, 11) a),
  'ddd', 100
FROM public.tacho_imports i, generate_series(i.coverage_start, i.coverage_end, interval '1 day') d
WHERE i.company_id = )" + q.add(companyId) + "::uuid", q);
    // Fresh statistics after the bulk inserts let the planner judge the tables by their real size,
    // so the timings do not hang on when autovacuum gets to them.
    run(db, "ANALYZE public.tacho_imports");
    run(db, "ANALYZE public.tacho_daily_records");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering shows each figure as soon as it is measured, even when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi gives 0 for text that is no number, which max raises to 1; without an argument the
    // archive spans 5 years.
    const int years = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    testing::PrivateBenchBackend bench;
    const auto& backend = bench.harness;
    const testing::BenchOwner a = bench.signInOwner(u"tachobench"_qs, u"Archive Bench Transport"_qs);
    {
        // Seeding needs a connection that row-level security does not hold back. It stays inside
        // this block, so the reads below cannot use it by mistake.
        auto db = backend->superuser();
        double took = 0;
        try {
            took = testing::ms([&] { seed(*db, a.companyId, years); });
        } catch (const std::exception& error) {
            std::printf("seeding failed: %s\n", error.what());
            return 1;
        }
        const auto counts = db->exec("SELECT (SELECT count(*) FROM public.tacho_imports), (SELECT count(*) FROM public.tacho_daily_records)");
        std::printf("seeded %d years: %s imports, %s days: %.0f ms\n", years, counts.text(0, 0).toUtf8().constData(),
            counts.text(0, 1).toUtf8().constData(), took);
    }
    DocumentSession session;
    session.begin(a.userId, a.companyId);
    CompanyDocumentStorage storage(*a.client, session, a.userId, a.companyId);
    TachoRepository repository(*a.client, storage);
    const std::unique_ptr<backend::PgConnection> bareDb = backend->asSignedInUser(a.userId);
    const auto bareRun = [&](const QByteArray& sql) { bareDb->exec(sql); };
    // bareRun takes nothing but SQL text, so the bare reads carry their values as quoted literals
    // such as this one.
    const QByteArray company = "'" + a.companyId.toLatin1() + "'";
    const int rounds = 5;

    // The list as it read before: every import, in keyset pages of 200 through REST.
    QList<TachoImportRecord> imports;
    testing::reportTimes("saved imports list before: every import, pages of 200", rounds, [&] {
        // Emptied in each round, so that after the last one the list holds a single pass; the card
        // summaries below take their ids from it.
        imports.clear();
        std::optional<TachoImportRecord> last;
        for (;;) {
            RestQuery query = a.client->from(u"tacho_imports"_qs).select();
            // The next page starts strictly after the last row in the order below: an older time,
            // or the same time and a larger id. The id matters here, as the 100 driver cards'
            // imports with the same k share one imported_at; comparing times alone would skip the
            // rest of such a group at a page's end.
            if (last)
                query.anyOf({RestCondition::lt(u"imported_at"_qs, RestValue(last->importedAt)),
                    RestCondition::all({RestCondition::eq(u"imported_at"_qs, RestValue(last->importedAt)),
                        RestCondition::gt(u"id"_qs, last->id)})});
            query.order(u"imported_at"_qs, RestOrder::desc()).order(u"id"_qs, RestOrder::asc()).limit(200);
            const Json rows = testing::runTask(query.execute());
            for (const Json& row : rows)
                imports.append(records::fromJson<TachoImportRecord>(row));
            // A short page is the last one. 7,440 imports take 38 requests, 37 full pages and one
            // of 40; a count that divides evenly by 200 would take one more request, answered
            // empty.
            if (rows.size() < 200)
                break;
            last = imports.last();
        }
    });
    testing::reportTimes("  bare libpq, the same rows in one statement", rounds,
        [&] { bareRun("SELECT * FROM public.tacho_imports ORDER BY imported_at DESC, id"); });
    testing::reportTimes("  bare libpq, the first 50", rounds,
        [&] { bareRun("SELECT * FROM public.tacho_imports ORDER BY imported_at DESC, id LIMIT 50"); });
    // The list now: its counts and first page, as the screen asks for them.
    const auto firstPage = [&](TachoImportFilter kind, const QString& search) {
        // The two reads run one after the other, so the figure is their sum. No cursor (nullopt)
        // means the first page, which the bare call below matches with NULL, NULL and the same 60.
        testing::runTask(repository.fetchImportCounts(kind, search));
        testing::runTask(repository.fetchImportsPage(kind, search, std::nullopt, 60));
    };
    const struct {
        // Each case holds its text twice: search goes through the repository, bare is the same
        // text as a ready SQL literal. The two must stay equal for the pair of timings to compare
        // the same work.
        const char* what;
        TachoImportFilter kind;
        const char* search;
        const char* bare;
    } lists[] = {
        {"saved imports list, counts and first 60 (fetchImportCounts, fetchImportsPage)", TachoImportFilter::all, "", "''"},
        {"  search by a driver's name, \"petrov 42\"", TachoImportFilter::all, "petrov 42", "'petrov 42'"},
        {"  search by a card number, \"BG0000000000007\"", TachoImportFilter::all, "BG0000000000007", "'BG0000000000007'"},
        {"  search with no match, \"nobody\"", TachoImportFilter::all, "nobody", "'nobody'"},
        {"  vehicle units, no text", TachoImportFilter::trucks, "", "''"},
    };
    for (const auto& list : lists) {
        testing::reportTimes(list.what, rounds, [&] { firstPage(list.kind, QString::fromUtf8(list.search)); });
        // Only the two kinds used in the table above are told apart; a case of another kind would
        // need its own name here.
        const QByteArray kind = list.kind == TachoImportFilter::trucks ? "'trucks'" : "'all'";
        testing::reportTimes("    bare libpq, the same two functions", rounds, [&] {
            bareRun("SELECT * FROM public.tacho_imports_counts(" + kind + ", " + list.bare + ")");
            bareRun("SELECT * FROM public.tacho_imports_page(" + kind + ", " + list.bare + ", NULL, NULL, 60)");
        });
    }
    // The ids keep the order of the list read above, newest import first, so the first of them are
    // the cards of the list's first page.
    QStringList ids;
    for (const TachoImportRecord& record : imports)
        ids.append(record.id);
    // The cards' summaries as they could be read before: every import's, a hundred ids a request.
    const QString summaryColumns = u"import_id,day_count,first_day,last_day,total_driving_minutes,total_rest_minutes,"
                                   "total_work_minutes,total_availability_minutes,distance_km,vin"_qs;
    // One round only, as a pass over 7,440 ids is already 75 requests. mid() cuts the last chunk
    // short, here to 40 ids.
    testing::reportTimes("card summaries before: every import, 100 ids a request", 1, [&] {
        for (qsizetype from = 0; from < ids.size(); from += 100) {
            QList<RestValue> chunk;
            for (const QString& id : ids.mid(from, 100))
                chunk.append(id);
            testing::runTask(a.client->from(u"tacho_import_summaries"_qs).select(summaryColumns).in(u"import_id"_qs, chunk).execute());
        }
    });
    testing::reportTimes("  bare libpq, every import's in one statement", 1,
        [&] { bareRun("SELECT " + summaryColumns.toLatin1() + " FROM public.tacho_import_summaries"); });
    // What the list asks now: the cards of the page it shows, one request.
    const QStringList listPage = ids.first(std::min<qsizetype>(kTachoImportCardsPage, ids.size()));
    testing::reportTimes("card summaries of the list's first page, 60 (fetchImportSummaries)", rounds,
        [&] { testing::runTask(repository.fetchImportSummaries(listPage)); });
    testing::reportTimes("  bare libpq, the same rows in one statement", rounds, [&] {
        // The ids become one array literal, '{id,id}'::uuid[], so the statement keeps its shape
        // for any number of them; an empty page would give '{}' and match nothing.
        bareRun("SELECT " + summaryColumns.toLatin1() + " FROM public.tacho_import_summaries WHERE import_id = ANY('{" +
            listPage.join(u',').toLatin1() + "}'::uuid[])");
    });
    testing::reportTimes("overview sums, all time (fetchSavedRangeSummary)", rounds, [&] { testing::runTask(repository.fetchSavedRangeSummary(std::nullopt)); });
    testing::reportTimes("  bare libpq, the same function", rounds, [&] { bareRun("SELECT * FROM public.tacho_saved_days_summary()"); });
    const QDate today = QDate::currentDate();
    // The bare statements reuse both ends of this range. In the BETWEEN of the export's read both
    // count, so 30 days back to today is 31 dates.
    const TachoDayRange month{today.addDays(-30), today};
    testing::reportTimes("overview sums, last 30 days (fetchSavedRangeSummary)", rounds, [&] { testing::runTask(repository.fetchSavedRangeSummary(month)); });
    testing::reportTimes("  bare libpq, the same function", rounds, [&] {
        bareRun("SELECT * FROM public.tacho_saved_days_summary('" + month.start.toString(Qt::ISODate).toLatin1() + "', '" +
            month.end.toString(Qt::ISODate).toLatin1() + "')");
    });
    testing::reportTimes("export's days, last 30 days (fetchSavedDaysInRange)", rounds, [&] { testing::runTask(repository.fetchSavedDaysInRange(month)); });
    testing::reportTimes("  bare libpq, the same rows in one statement", rounds, [&] {
        // Days that came from no download are left out by the import_id test. The id after the
        // date gives days of the same date a fixed order.
        bareRun("SELECT * FROM public.tacho_daily_records WHERE import_id IS NOT NULL AND record_date BETWEEN '" +
            month.start.toString(Qt::ISODate).toLatin1() + "' AND '" + month.end.toString(Qt::ISODate).toLatin1() +
            "' ORDER BY record_date DESC, id");
    });
    testing::reportTimes("data health card (fetchDataHealth)", rounds, [&] { testing::runTask(repository.fetchDataHealth(a.companyId)); });
    // Both cutoffs are quoted dates counted back from the same today, shared by the function's
    // call and the older reads, so the two timings cover the same days.
    const QByteArray recordFrom = "'" + today.addDays(-kTachoHealthRecordDays).toString(Qt::ISODate).toLatin1() + "'";
    const QByteArray activityFrom = "'" + today.addDays(-kTachoHealthActivityDays).toString(Qt::ISODate).toLatin1() + "'";
    testing::reportTimes("  bare libpq, its figures (tacho_subject_health_marks)", rounds,
        [&] { bareRun("SELECT * FROM public.tacho_subject_health_marks(" + recordFrom + ", " + activityFrom + ")"); });
    // What the card read before, each identity's rows under the tables' row filters.
    const QByteArray subjects = "(SELECT id FROM public.tacho_subjects WHERE company_id = " + company + ")";
    // Activities are read for vehicles alone, which keeps the drivers' large activity arrays out
    // of the third statement below.
    const QByteArray vehicles = "(SELECT id FROM public.tacho_subjects WHERE subject_type = 'vehicle' AND company_id = " + company + ")";
    // The three statements are timed as one figure, to be set against the single function call
    // above.
    testing::reportTimes("  bare libpq, the reads before: marks, 120 effective days, 14 days' activities", rounds, [&] {
        bareRun("SELECT subject_id, coverage_end, archived_at FROM public.tacho_subject_import_marks WHERE subject_id IN " + subjects);
        bareRun("SELECT subject_id, record_date, source_type, source_updated_at, end_odometer FROM public.tacho_effective_daily_records "
                "WHERE subject_id IN " + subjects + " AND record_date >= " + recordFrom);
        bareRun("SELECT subject_id, record_date, activities FROM public.tacho_effective_daily_records WHERE subject_id IN " + vehicles +
                " AND record_date >= " + activityFrom);
    });
    return 0;
}

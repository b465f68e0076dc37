// One run of the server's "recurring-invoices" job issuing and filling 1,000 due schedules (each
// an invoice with two lines, numbered under the company's lock, and a filled, flattened template
// PDF stored as its file), per occurrence, beside a bare insert of the same invoice and line rows
// in one statement and a bare qpdf fill of the template alone. Medians over rounds; run by hand:
//
//   build/app/finance/tests/recurring_benchmark [schedules, default 1000] [rounds, default 3]

#include "core/backend/RestQuery.h"
#include "core/backend/StorageClient.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "finance/tests/RecurringTemplatePdf.h"
#include "recurring/TemplateFill.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QUuid>

#include <cstdio>

using namespace quorvane;
using testing::ms;
using testing::runTask;

// Times three things in each round and prints their medians: the job over freshly seeded
// schedules, a bare insert of the same rows, and the template fill alone. A round seeds its own
// company, uploads one template and inserts the due schedules before the clock starts, so only the
// job's request is measured. The job's report is then checked against the schedule count. A failed
// request ends the program with the tail of the server log, while a shortfall in the counts is
// only printed and the round still enters the median.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const QByteArray pdf = testing::recurringTemplatePdf(2);
    testing::AccountSeed seed;
    const QByteArray serviceKey = testing::accountBackend().serviceKey();

    std::vector<double> job, bare, fill;
    for (int round = 0; round < rounds; ++round) {
        auto client = testing::newBackendClient();
        const QString company = seed.createCompany(u"Recurring Benchmark %1"_qs.arg(round));
        const QString user = seed.signInMember(*client, company, u"recurringbench"_qs, u"Bench"_qs);
        // The object path is company, then user, then a fresh UUID. The schedules of a round all
        // point at this one uploaded PDF, because $3 below is the same for each of them.
        const QString path = company + u'/' + user + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".pdf"_qs;
        runTask(client->storage().from(u"recurring_invoice_templates"_qs).upload(path, pdf, u"application/pdf"_qs));
        // The order here is the statement's numbering: $1 company, $2 user, $3 template path, $4
        // number of schedules.
        const Json params = Json::array({company.toStdString(), user.toStdString(), path.toStdString(), count});
        // The snapshots are a real invoice row and its lines, as a save takes them.
        seed.exec(u"with i as (insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, "
                  "status, payment_type, payment_terms, tax_rate, currency) values ($1, 'SRC', '2026-01-01', '2026-01-31', "
                  "'Acme', 'sent', 'debit', 'Net 30', 20, 'EUR') returning *), "
                  "l as (insert into public.invoice_line_items (invoice_id, company_id, position, description, quantity, "
                  "unit_price) select i.id, $1, p, 'Transport', 1, 100 from i, generate_series(0, 1) p returning *) "
                  "insert into public.recurring_invoices (company_id, sender_user_id, source_invoice_id, "
                  "source_invoice_number, name, billing_day, start_date, next_run_date, invoice_snapshot, items_snapshot, "
                  "pdf_template_path) select $1, $2, i.id, 'SRC', 'Schedule ' || n, 1, app.today_sofia(), app.today_sofia(), "
                  "to_jsonb(i), (select jsonb_agg(to_jsonb(l) order by l.position) from l), $3 "
                  "from i, generate_series(1, $4::int) n"_qs,
            params);
        // Declared outside the timed lambda, which captures it by reference, so the counts can be
        // read once the clock has stopped.
        Json report;
        // Only the post and the parsing of its answer are timed. The job finds work because
        // next_run_date was seeded as app.today_sofia(), which makes the schedules due at once.
        job.push_back(ms([&] {
            try {
                const auto answer = seed.hooks().service().post("/_standin/jobs/recurring-invoices", Json::object());
                report = answer.json();
            } catch (const std::exception& error) {
                // The exception text alone rarely tells why the job failed, so the last 3000 bytes
                // of the server's own log follow it on stderr.
                QFile log(QDir(testing::accountBackend().dataDir()).filePath(u"server.log"_qs));
                log.open(QIODevice::ReadOnly);
                std::fprintf(stderr, "%s\n%s\n", error.what(), log.readAll().right(3000).constData());
                std::exit(1);
            }
        }));
        // A count absent from the result reads as 0, so it shows up in the shortfall message
        // below. The comparison is "less than", so a run that handles more than count passes
        // without a message.
        const int issued = report["result"].value("issued", 0), filled = report["result"].value("filled", 0);
        if (issued < count || filled < count)
            std::fprintf(stderr, "round %d: issued %d, filled %d of %d: %s\n", round, issued, filled, count, report.dump().c_str());

        // The same invoice and line rows, inserted bare in one statement.
        const QString bareCompany = seed.createCompany(u"Recurring Bare %1"_qs.arg(round));
        // No lock, schedule or PDF is involved here: the numbers are simply 'B1', 'B2' and so on.
        // With a count of 1000 the statement writes 1000 invoices and 2000 lines, as
        // generate_series(0, 1) gives two positions per invoice.
        bare.push_back(ms([&] {
            seed.exec(u"with i as (insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, "
                      "status, payment_type, tax_rate, currency, is_auto_numbered) select $1, 'B' || n, current_date, "
                      "current_date + 30, 'Acme', 'draft', 'debit', 20, 'EUR', true from generate_series(1, $2::int) n "
                      "returning id) insert into public.invoice_line_items (invoice_id, company_id, position, description, "
                      "quantity, unit_price) select i.id, $1, p, 'Transport', 1, 100 from i, generate_series(0, 1) p"_qs,
                Json::array({bareCompany.toStdString(), count}));
        }));
        // One fill is short, so twenty are timed together and divided by 20.0; the round adds a
        // single averaged sample. The filled PDF is discarded.
        fill.push_back(ms([&] {
            for (int i = 0; i < 20; ++i)
                backend::recurring::fillRecurringTemplate(pdf, {u"2026030001"_qs, QDate(2026, 3, 10), QDate(2026, 4, 9)});
        }) / 20.0);
    }
    // The medians are for a whole run over count schedules and are divided only when printed: 2500
    // ms for 1000 schedules prints as 2.50 ms per occurrence.
    const double jobMs = testing::median(job);
    const double bareMs = testing::median(bare);
    std::printf("recurring-invoices job, %d schedules: %.0f ms (%.2f ms per occurrence)\n", count, jobMs, jobMs / count);
    std::printf("bare insert of the same invoice and line rows: %.0f ms (%.3f ms per occurrence)\n", bareMs, bareMs / count);
    std::printf("bare qpdf fill of one template (%lld bytes): %.2f ms\n", static_cast<long long>(pdf.size()),
        testing::median(fill));
    return 0;
}

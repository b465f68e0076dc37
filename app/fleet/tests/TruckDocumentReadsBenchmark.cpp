// The trucks' documents read at a busy company's size: 100 trucks holding 50,000 documents, of
// which 2,000 are active (the rest deleted, which keeps them inactive), and the same with 12,000
// active. Every active document of the company (once the fleet's health, the evidence lines and
// the operation dialog), one truck's (now the evidence lines' and the operation dialog's), the
// home card's expiring ones, the transport hub's first eight due and the fleet's health's
// documents in their window, through the repository, beside the same statement over bare libpq
// as the same user under row-level security. Prints the figures; run by hand:
//   build/app/fleet/tests/fleet_truck_document_reads_benchmark

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/tests/auth/BenchAccounts.h"
#include "db/PgConnection.h"
#include "db/PgResult.h"
#include "domain/home/HomeRecords.h"
#include "fleet/logic/TruckDocuments.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

using namespace quorvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::BenchCompany bench;
    bench.join(u"Truck Document Benchmark"_qs, u"truckdocuments"_qs, u"Documents"_qs);
    const QByteArray company = bench.companyId.toLatin1();
    const double seeding = bench.seedRows({"trucks", "truck_documents"}, [&](backend::PgConnection& db) {
        db.exec("INSERT INTO public.trucks (company_id, plate_number) SELECT '" + company
            + "'::uuid, 'CB ' || lpad(t::text, 4, '0') || ' BE' FROM generate_series(1, 100) t");
        db.exec("INSERT INTO public.truck_documents (truck_id, company_id, document_type, title, expiration_date, is_active) "
                "SELECT t.id, t.company_id, (array['insurance', 'technical_inspection', 'custom'])[1 + d % 3], 'Document ' || d, "
                "'2020-01-01'::date + d / 10, d > 480 "
                "FROM public.trucks t, generate_series(1, 500) d WHERE t.company_id = '" + company + "'::uuid");
    });
    std::printf("seeded 100 trucks x 500 documents (2,000 active): %.0f ms\n", seeding);
    backend::PgConnection& bare = bench.bare();
    const QString truck = bare.exec("SELECT id::text FROM public.trucks ORDER BY id LIMIT 1").text(0, 0);
    std::printf("load averages at the start: %s\n\n", testing::loadAverages().constData());
    qsizetype found = 0;
    const auto timed = [&](const char* title, const std::function<void()>& work) {
        const std::vector<double> times = testing::timesOf(7, work);
        std::printf("%-66s first %8.1f  median %8.1f ms  (%lld rows)\n", title, times.front(), testing::median(times), qlonglong(found));
    };
    const auto repository = [&] { return TruckDocumentsRepository(*bench.client, [&] { return std::optional<QString>(bench.companyId); }); };
    const auto reads = [&](const char* size) {
        timed((QByteArray(size) + ": every active document (fetchAll)").constData(),
            [&] { found = testing::runTask(repository().fetchAll()).size(); });
        timed((QByteArray(size) + ": the same statement over libpq").constData(), [&] {
            found = bare.exec("SELECT * FROM public.truck_documents WHERE company_id = '" + company
                + "' AND is_active ORDER BY expiration_date").rows();
        });
        timed((QByteArray(size) + ": one truck's (fetchForTruck)").constData(),
            [&] { found = testing::runTask(repository().fetchForTruck(truck)).size(); });
        // The transport hub's first eight in their reminder window (before: every active one, fetchAll).
        timed((QByteArray(size) + ": the hub's first eight due (fetchDueForReminder)").constData(),
            [&] { found = testing::runTask(repository().fetchDueForReminder(QDate::currentDate(), 8)).size(); });
        timed((QByteArray(size) + ": the same statement over libpq").constData(), [&] {
            found = bare.exec("SELECT * FROM public.truck_documents_due_for_reminder('" + company + "', current_date, 8)").rows();
        });
        // The home card's documents expired or expiring within 30 days (every active one here):
        // every one of them as before, then the backend's counts per group with two of each.
        timed((QByteArray(size) + ": every expiring document through the client (before)").constData(), [&] {
            const Json all = testing::runTask(bench.client->rpc(u"get_expiring_documents"_qs,
                Json{{"p_company_id", bench.companyId.toStdString()}, {"p_days_ahead", 30}}).execute());
            found = 0;
            for (const Json& row : all)
                found += records::fromJson<ExpiringDocument>(row).title.isEmpty() ? 0 : 1;
        });
        timed((QByteArray(size) + ": every expiring document over libpq (before)").constData(), [&] {
            found = bare.exec("SELECT jsonb_array_length(public.get_expiring_documents('" + company + "', 30))").text(0, 0).toLongLong();
        });
        timed((QByteArray(size) + ": groups counted (fetchExpiringDocumentGroups)").constData(), [&] {
            found = 0;
            for (const ExpiringDocumentGroup& group :
                testing::runTask(ExpiringDocumentsRepository(*bench.client).fetchExpiringDocumentGroups(bench.companyId, 2)))
                found += group.count;
        });
        timed((QByteArray(size) + ": the same statement over libpq").constData(), [&] {
            found = bare.exec("SELECT public.dashboard_expiring_document_groups('" + company + "', 30, 2)").rows();
        });
    };
    reads("2,000 active");
    bench.seedRows({"truck_documents"}, [&](backend::PgConnection& db) {
        db.exec("UPDATE public.truck_documents SET is_active = true WHERE company_id = '" + company
            + "'::uuid AND title ~ '^Document (3[8-9][0-9]|4[0-9][0-9]|500)$'");
    });
    std::printf("\n");
    reads("12,000 active");
    // The fleet's health's documents in their window when every active one is (all expired here).
    timed("12,000 active: every one in its window (fetchInReminderWindow)",
        [&] { found = testing::runTask(repository().fetchInReminderWindow(QDate::currentDate())).size(); });
    // The fleet's health at 12,100 active documents of which a tenth are in their window (the rest
    // expire next year): before, every active one read and the window checked in the client.
    bench.seedRows({"truck_documents"}, [&](backend::PgConnection& db) {
        db.exec("UPDATE public.truck_documents SET expiration_date = current_date + 400 WHERE company_id = '" + company
            + "'::uuid AND is_active AND title !~ '0$'");
    });
    std::printf("\n");
    const QDate today = QDate::currentDate();
    timed("12,100 active, 1,300 due: every active one, checked in the client (before)", [&] {
        found = 0;
        for (const TruckDocument& document : testing::runTask(repository().fetchAll()))
            found += document.expirationDate && today.daysTo(*document.expirationDate) <= 30 ? 1 : 0;
    });
    timed("12,100 active, 1,300 due: those in their window (fetchInReminderWindow)",
        [&] { found = testing::runTask(repository().fetchInReminderWindow(today)).size(); });
    timed("12,100 active, 1,300 due: the same statement over libpq", [&] {
        found = bare.exec("SELECT * FROM public.truck_documents_in_reminder_window('" + company
            + "', current_date, NULL, 5000)").rows();
    });
    return 0;
}

// The recurring-invoices job on a private server whose template limits let one company's template
// decode for minutes: another company's run due the same day is filled meanwhile, and SIGTERM ends
// the server within seconds, whether the test hook or the server's own schedule started the run.

#include "SlowTemplate.h"

#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "harness/TemplateStandIn.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include <csignal>
#include <sys/wait.h>

namespace quorvane::backend::testing {
namespace {

using Clock = std::chrono::steady_clock;

QByteArray newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
}

// A company with one invoice, one schedule on `templateBytes` and one run waiting for its PDF;
// answers the run's id. Seeded as the superuser, as the issuing procedure would leave it.
QByteArray seedRun(BackendHarness &backend, const QByteArray &templateBytes)
{
    const QByteArray company = newId(), invoice = newId(), schedule = newId(), run = newId(), version = newId();
    const QByteArray path = company + "/" + newId() + "/" + newId() + ".pdf";
    backend.superuser()->execScript(
        "INSERT INTO public.companies (id, name) VALUES ('" + company + "', 'Company " + company.left(8) + "');"
        "INSERT INTO public.invoices (id, company_id, invoice_number, issue_date, due_date, client_name) VALUES ('" +
        invoice + "', '" + company + "', '2026030001', '2026-03-10', '2026-04-09', 'Acme');"
        "INSERT INTO public.recurring_invoices (id, company_id, source_invoice_number, name, billing_day, start_date, "
        "next_run_date, invoice_snapshot, items_snapshot, pdf_template_path) VALUES ('" + schedule + "', '" + company +
        "', 'SRC', 'Monthly', 10, '2026-03-01', '2999-01-10', '{}', '[]', '" + path + "');"
        "INSERT INTO public.recurring_invoice_runs (id, company_id, recurring_invoice_id, period_month, occurrence_date, "
        "invoice_id, invoice_number, invoice_revision) SELECT '" + run + "', '" + company + "', '" + schedule +
        "', '2026-03-01', '2026-03-10', id, invoice_number, updated_at FROM public.invoices WHERE id = '" + invoice + "';"
        "INSERT INTO storage.objects (bucket_id, name, version) VALUES ('recurring_invoice_templates', '" + path + "', '" +
        version + "');");
    const QString folder = QDir(backend.dataDir()).filePath(QStringLiteral("storage/objects/") + QString::fromLatin1(version.left(2)));
    QDir().mkpath(folder);
    QFile file(folder + u'/' + QString::fromLatin1(version));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(templateBytes);
    return run;
}

QByteArray statusOf(BackendHarness &backend, const QByteArray &run)
{
    const PgResult result = backend.superuser()->exec("SELECT status FROM public.recurring_invoice_runs WHERE id = '" + run + "'");
    return result.rows() > 0 ? result.bytes(0, 0) : QByteArray();
}

// Whether the server process has ended, and how, without reaping it (the harness does that).
bool serverEnded(int pid, siginfo_t &info)
{
    info = siginfo_t{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// A private server whose template limits let a fill run for minutes, the job every `interval`
// seconds ("0": only on request).
std::unique_ptr<BackendHarness> slowFillServer(const QString &interval)
{
    BackendHarness::Options options;
    options.serverArguments = {QStringLiteral("--recurring-interval-s"), interval,
                               QStringLiteral("--template-max-decoded-mb"), QStringLiteral("16384"),
                               QStringLiteral("--template-max-stream-mb"), QStringLiteral("4096"),
                               QStringLiteral("--template-fill-deadline-ms"), QStringLiteral("600000")};
    return BackendHarness::start(options);
}

// Sends SIGTERM and waits (30 s at most) for the server to end; how long it took, in milliseconds.
qint64 terminateAndWait(BackendHarness &backend, siginfo_t &ended)
{
    const auto stopping = Clock::now();
    EXPECT_EQ(::kill(backend.serverPid(), SIGTERM), 0);
    while (!serverEnded(backend.serverPid(), ended) && Clock::now() - stopping < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopping).count();
}

TEST(RecurringShutdown, anotherCompanysRunIsFilledDuringALongFillAndAStopEndsTheServerWithinSeconds)
{
    auto backend = slowFillServer(QStringLiteral("0"));
    const QByteArray slow = recurring::slowTemplate(16);
    const QByteArray longRun = seedRun(*backend, slow);
    const QByteArray secondLongRun = seedRun(*backend, slow);
    const QByteArray quickRun = seedRun(*backend, recurringTemplateStandIn());

    std::thread job([&] {
        BackendClient client(*backend);
        client.setApiKey(backend->serviceKey());
        client.setBearer(backend->serviceKey());
        try {
            client.post("/_standin/jobs/recurring-invoices", nlohmann::json::object());
        } catch (const std::exception &) {
            // The server went away under the request: what it did is read from the database.
        }
    });
    const auto started = Clock::now();
    while (statusOf(*backend, quickRun) != "completed" && Clock::now() - started < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto quickMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    EXPECT_EQ(statusOf(*backend, quickRun), "completed") << "another company's run is filled";
    EXPECT_EQ(statusOf(*backend, longRun), "processing") << "while the long fill still runs";
    EXPECT_EQ(statusOf(*backend, secondLongRun), "processing");
    // The stop comes deep in the long fills: once the two have decoded for a second of the
    // server's CPU time (nothing else runs in it meanwhile), however busy the machine is.
    const qint64 cpuBefore = backend->serverCpuMs();
    const auto decoding = Clock::now();
    while (backend->serverCpuMs() - cpuBefore < 1000 && Clock::now() - decoding < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(backend->serverCpuMs() - cpuBefore, 1000) << "the long fills did not run on";
    EXPECT_EQ(statusOf(*backend, longRun), "processing");

    siginfo_t ended{};
    const qint64 stopMs = terminateAndWait(*backend, ended);
    EXPECT_EQ(ended.si_code, CLD_EXITED) << "the server stops on its own, not by a signal";
    EXPECT_EQ(ended.si_status, 0);
    job.join();
    EXPECT_LT(stopMs, 5000) << "SIGTERM ends the server while fills run";
    std::cout << "[ figures ] another company's run filled " << quickMs << " ms after the job started, during two "
              << "long fills; the server ended " << stopMs << " ms after SIGTERM" << std::endl;
}

// The server's scheduler starts the job on its own (every second here); SIGTERM while its long fill
// runs asks the job to end and waits for it, and the server still ends within seconds.
TEST(RecurringShutdown, aScheduledRunIsAskedToEndAndWaitedForWhenTheServerStops)
{
    auto backend = slowFillServer(QStringLiteral("1"));
    const QByteArray longRun = seedRun(*backend, recurring::slowTemplate(16));

    const auto started = Clock::now();
    while (statusOf(*backend, longRun) != "processing" && Clock::now() - started < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(statusOf(*backend, longRun), "processing") << "the schedule started the run on its own";

    siginfo_t ended{};
    const qint64 stopMs = terminateAndWait(*backend, ended);
    EXPECT_EQ(ended.si_code, CLD_EXITED) << "the server stops on its own, not by a signal";
    EXPECT_EQ(ended.si_status, 0);
    EXPECT_LT(stopMs, 5000) << "SIGTERM ends the server while a scheduled fill runs";
}

} // namespace
} // namespace quorvane::backend::testing

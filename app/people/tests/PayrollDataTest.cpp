// Payroll periods against the real local backend: a confirmed calculation saved with its payslip
// in payroll_files and listed, an overlap refused with its PDF removed, a lost answer that keeps
// the PDF, the bonuses attached once, the status steps and reviews, and who may do what (owner,
// member, driver, another company).

#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "domain/tests/catalogue/TripStops.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "people/payroll/PayrollCalculator.h"
#include "people/payroll/PayrollPeriodForm.h"
#include "people/payroll/PayrollProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "people/payroll/PayslipPdf.h"
#include "testing/TempDir.h"
#include "testing/FakeHttpServer.h"
#include "testing/LocalTimeZone.h"
#include "testing/fakes/RangeGpsFake.h"
#include "gps/providers/GpsServiceSettings.h"
#include "gps/links/GpsFleetLinkRepository.h"
#include "gps/providers/AdvanceGpsClient.h"
#include "gps/providers/RangeGpsClient.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "people/payroll/PayrollRepository.h"
#include "people/payroll/PayrollSaving.h"
#include "people/payroll/PayrollViews.h"
#include "people/payroll/PayslipStorage.h"
#include "people/tests/LosingAnswerHttp.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::LosingAnswerHttp;
using testing::runTask;

// One signed-in user with a backend connection and services of their own, so several users can act
// side by side in a test. Members are destroyed from the bottom up: the services go before the
// session and the client that they were built on.
struct Member {
    std::shared_ptr<LosingAnswerHttp> http;
    std::unique_ptr<BackendClient> client;
    QString userId;
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> documents;
    std::unique_ptr<PayslipStorage> storage;
    std::unique_ptr<PayrollRepository> payroll;
};

// The list as the screen reads it on while the user scrolls to its end: page after page until
// none follows.
QList<PayrollPeriod> everyPeriod(Member& m, PayrollPeriodFilter filter, int pageRows = 500)
{
    QList<PayrollPeriod> periods;
    // No cursor asks for the first page; after that the cursor the server gave is passed back
    // unchanged.
    std::optional<PayrollPageCursor> after;
    // The bound stops a cursor that does not come to an end from hanging the test. At the default
    // page size it still allows 500,000 periods.
    for (int pages = 0; pages < 1000; ++pages) {
        const PayrollPeriodPage page = runTask(m.payroll->loadPayrollPeriodPage(filter, after, pageRows));
        // Appended just as the server sent them, without sorting, because the order is what some
        // callers check.
        periods += page.periods;
        if (!page.next)
            break;
        after = page.next;
    }
    return periods;
}

// Turns the outcome of a call into text that a table of cases can hold: the backend's error code,
// "client: " and the message for an error raised in the app, or an empty string for success. Other
// exceptions pass through and fail the test.
QString failureCode(auto&& run)
{
    try {
        run();
    } catch (const BackendException& error) {
        return error.code();
    } catch (const AppError& error) {
        return u"client: "_qs + error.message();
    }
    return {};
}

// Gives each test a fresh company with an owner and one worker. Counts by worker or company
// therefore start at zero whatever other tests left in the database.
class PayrollDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"Payroll Transport"_qs);
        owner = member(companyId, u"owner"_qs);
        workerId = newWorker(companyId, u"Ivan Petrov"_qs);
    }

    // Signs in first, since the session and the document storage need the user's id. The transport
    // passes everything on as usual until a test names a procedure in its losing field.
    std::unique_ptr<Member> member(const QString& company, const QString& role)
    {
        auto m = std::make_unique<Member>();
        m->http = std::make_shared<LosingAnswerHttp>(buildBackendHttpClient(nullptr, testing::systemClock()));
        m->client = testing::newBackendClient(m->http);
        m->userId = seed.signInMember(*m->client, company, u"payroll"_qs, u"Office"_qs, role);
        m->session.begin(m->userId, company);
        m->documents = std::make_unique<CompanyDocumentStorage>(*m->client, m->session, m->userId, company);
        m->storage = std::make_unique<PayslipStorage>(*m->client, *m->documents, testing::systemClock());
        m->payroll = std::make_unique<PayrollRepository>(*m->client);
        return m;
    }

    // Gives an empty id if the insert returned nothing, so a failed seed shows up in the checks
    // that use the id.
    QString newWorker(const QString& company, const QString& name)
    {
        return seed.value(u"insert into public.workers (company_id, name) values ($1, $2) returning id::text"_qs,
                   nlohmann::json::array({company.toStdString(), name.toStdString()}))
            .value_or(QString());
    }

    // The creation time is left to the database, so the bonus is dated when the test runs. Tests
    // that need it inside a certain period move created_at afterwards.
    QString newBonus(const QString& worker, const QString& company, double amount, const char* currency = "EUR")
    {
        return seed.value(u"insert into public.trip_bonuses (worker_id, company_id, bonus_type, amount, currency) "
                          "values ($1, $2, 'performance', $3, $4) returning id::text"_qs,
                   nlohmann::json::array({worker.toStdString(), company.toStdString(), amount, currency}))
            .value_or(QString());
    }

    // For statements with the single parameter $1. No row and a null both come back as an empty
    // string.
    QString value(const QString& sql, const QString& id)
    {
        return seed.value(sql, nlohmann::json::array({id.toStdString()})).value_or(QString());
    }

    // Counts stored files by the worker's folder in the path, under whichever company, and gives
    // the number as text.
    QString payslipsOf(const QString& worker)
    {
        return value(u"select count(*) from storage.objects where bucket_id = 'payroll_files' and name like '%/payrolls/' || $1 || '/%'"_qs,
            worker);
    }

    // The figures agree with each other: 310 + 308.63 + 25.5 = 644.13. They stay the same whatever
    // bonuses are passed; complete sets the coverage both in the field and in the snapshot.
    static PayrollCalculation calculation(bool complete, QList<TripBonus> bonuses = {})
    {
        PayrollCalculation c;
        c.totalTrips = 4;
        c.totalDistance = 1234.5;
        c.totalDropoffs = 7;
        c.totalDays = 31;
        c.dayEarnings = 310;
        c.baseEarnings = 308.63;
        c.bonusEarnings = 25.5;
        c.totalEarnings = 644.13;
        c.bonuses = std::move(bonuses);
        c.hasCompleteCoverage = complete;
        c.snapshot = Json{{"version", 2}, {"has_complete_coverage", complete}, {"manual_adjustment", false}};
        return c;
    }

    // Takes the calculation by value because the worker's id is written into it, so that
    // calculation and request name the same worker. The PDF is a few bytes that merely start like
    // one.
    PayrollSaveOutcome save(Member& m, const QString& worker, QDate start, QDate end, PayrollCalculation c)
    {
        c.workerId = worker;
        return runTask(savePayrollPeriod(*m.storage, *m.payroll,
            PayrollSaveRequest{c, QByteArray("%PDF-1.4 payslip"), std::nullopt, worker, u"Ivan Petrov"_qs, start, end}));
    }

    // Only the id is filled in, which is enough for the saving to attach the stored row.
    static TripBonus bonus(const QString& id)
    {
        TripBonus b;
        b.id = id;
        return b;
    }

    // Declared before owner and so destroyed after it: the signed-in client is gone before its
    // seed.
    testing::AccountSeed seed;
    QString companyId;
    QString workerId;
    std::unique_ptr<Member> owner;
};

TEST_F(PayrollDataTest, APeriodIsSavedWithItsPayslipAndListed)
{
    // The second bonus passed below has an empty id. The save has to succeed all the same, so a
    // bonus without a stored row must not be sent on for attaching.
    const QString bonusId = newBonus(workerId, companyId, 25.5);
    const PayrollSaveOutcome saved =
        save(*owner, workerId, QDate(2025, 3, 1), QDate(2025, 3, 31), calculation(true, {bonus(bonusId), bonus({})}));
    ASSERT_EQ(saved.result, PayrollSaveResult::created) << saved.message.english().toStdString();
    EXPECT_EQ(saved.message.english(), u"Payroll period created"_qs);
    ASSERT_TRUE(saved.period);
    const PayrollPeriod& period = *saved.period;
    EXPECT_EQ(period.status, PayrollStatus::draft);
    EXPECT_FALSE(period.requiresReview) << "complete coverage, nothing adjusted";
    // Compared exactly on purpose: distance and money have to come back from the database as they
    // were sent.
    EXPECT_EQ(period.totalDistance, 1234.5);
    EXPECT_EQ(period.baseEarnings, 308.63);
    EXPECT_EQ(period.totalEarnings, 644.13);
    // The space in the name becomes an underscore and the dates are written without separators,
    // start first.
    EXPECT_EQ(period.pdfFileName, u"payroll_Ivan_Petrov_20250301_20250331.pdf"_qs);
    ASSERT_TRUE(period.pdfStoragePath);
    EXPECT_TRUE(period.pdfStoragePath->startsWith(companyId + u"/payrolls/"_qs + workerId + u'/'));
    // The file name stands after a further part and an underscore, so the stored path is longer
    // than the folder and the name put together.
    EXPECT_TRUE(period.pdfStoragePath->endsWith(u"_payroll_Ivan_Petrov_20250301_20250331.pdf"_qs));
    EXPECT_EQ(payslipsOf(workerId), u"1"_qs);
    // The period and the bonus are tied together by the same save; the row in trip_bonuses now
    // names the period.
    EXPECT_EQ(value(u"select payroll_period_id::text from public.trip_bonuses where id = $1"_qs, bonusId), period.id);
    EXPECT_EQ(value(u"select calculation_snapshot ->> 'version' from public.payroll_periods where id = $1"_qs, period.id), u"2"_qs);

    // Partial coverage makes the next period require review; the list is newest first.
    const PayrollSaveOutcome april = save(*owner, workerId, QDate(2025, 4, 1), QDate(2025, 4, 30), calculation(false));
    ASSERT_EQ(april.result, PayrollSaveResult::created);
    EXPECT_TRUE(april.period->requiresReview);
    const QList<PayrollPeriod> listed = everyPeriod(*owner, {workerId, std::nullopt});
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].id, april.period->id);
    EXPECT_EQ(listed[1].id, period.id);
    // A worker without periods gets an empty list; the filter must not fall back to showing
    // everyone's.
    EXPECT_EQ(everyPeriod(*owner, {newWorker(companyId, u"Nobody"_qs), std::nullopt}).size(), 0);
}

TEST_F(PayrollDataTest, AnOverlapIsRefusedAndItsPayslipRemoved)
{
    ASSERT_EQ(save(*owner, workerId, QDate(2025, 3, 1), QDate(2025, 3, 31), calculation(true)).result, PayrollSaveResult::created);
    // The first case shares just 31 March with the stored period, the second just 1 March, and the
    // third lies inside it. Both end days belong to a period, so one common day is enough to
    // refuse.
    const struct {
        QDate start;
        QDate end;
    } overlapping[] = {{QDate(2025, 3, 31), QDate(2025, 4, 15)}, {QDate(2025, 2, 15), QDate(2025, 3, 1)},
        {QDate(2025, 3, 10), QDate(2025, 3, 11)}};
    for (const auto& c : overlapping) {
        const PayrollSaveOutcome refused = save(*owner, workerId, c.start, c.end, calculation(true));
        EXPECT_EQ(refused.result, PayrollSaveResult::overlap) << c.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(refused.message.english(),
            u"This worker already has a payslip for part of this period. Choose dates that do not overlap."_qs);
        // The form stays open, so other dates can be chosen without entering everything again.
        EXPECT_FALSE(refused.closesForm());
    }
    // Still the March file alone. The upload comes before the procedure that refuses, so each
    // refused save has to delete the file it had just stored.
    EXPECT_EQ(payslipsOf(workerId), u"1"_qs) << "the refused periods' PDFs are gone";
    // Also shows that a period of a single day, with equal start and end, is allowed.
    EXPECT_EQ(save(*owner, workerId, QDate(2025, 4, 1), QDate(2025, 4, 1), calculation(true)).result, PayrollSaveResult::created)
        << "the next day does not overlap";
}

// A worker the procedure does not know (never existed, or another company's) is a definite
// refusal: the uploaded payslip goes and the form says why.
TEST_F(PayrollDataTest, AnUnknownOrForeignWorkerIsRefusedAndItsPayslipRemoved)
{
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    // Both cases must end in the same message, so the form does not tell a worker of another
    // company from one that does not exist.
    const struct {
        const char* name;
        QString worker;
    } cases[] = {
        {"unknown", QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {"another company's", newWorker(otherCompany, u"Petar Ivanov"_qs)},
    };
    for (const auto& c : cases) {
        const PayrollSaveOutcome refused = save(*owner, c.worker, QDate(2025, 3, 1), QDate(2025, 3, 31), calculation(true));
        EXPECT_EQ(refused.result, PayrollSaveResult::failed) << c.name;
        EXPECT_FALSE(refused.closesForm()) << c.name;
        EXPECT_EQ(refused.message.english(), u"This worker is not one of your company's workers any more. Nothing was saved."_qs) << c.name;
        EXPECT_EQ(refused.message.bulgarian(), u"Този работник вече не е от работниците на фирмата. Нищо не е записано."_qs) << c.name;
        // Counted by the worker's id in the path, since the file would have been stored under the
        // caller's company, not the worker's.
        EXPECT_EQ(payslipsOf(c.worker), u"0"_qs) << c.name << ": the uploaded payslip is removed";
        EXPECT_EQ(value(u"select count(*) from public.payroll_periods where worker_id = $1"_qs, c.worker), u"0"_qs) << c.name;
    }
}

// NaN, the infinities, negative earnings and amounts past a trillion are refused by the procedure
// and by the tables, so the company's totals stay numbers.
TEST_F(PayrollDataTest, UnsoundAmountsAreRefusedByTheProcedureAndTheTables)
{
    // Builds a complete set of arguments that the procedure accepts and then overwrites one of
    // them, so a refusal can come from that one alone. The overwriting has to stay last, or the
    // valid value would win.
    const auto arguments = [&](const char* column, const nlohmann::json& amount) {
        nlohmann::json a = nlohmann::json::object();
        a["p_calculation_snapshot"] = nlohmann::json::object();
        a["p_worker_id"] = workerId.toStdString();
        a["p_period_start"] = "2025-07-01";
        a["p_period_end"] = "2025-07-31";
        a["p_total_trips"] = 1;
        a["p_total_distance"] = 100;
        a["p_total_dropoffs"] = 1;
        a["p_total_days"] = 1;
        a["p_day_earnings"] = 10;
        a["p_base_earnings"] = 10;
        a["p_bonus_earnings"] = 0;
        a["p_deductions"] = 0;
        a["p_total_earnings"] = 20;
        a["p_currency"] = "EUR";
        a["p_pdf_url"] = nullptr;
        a["p_pdf_storage_path"] = (companyId + u"/payrolls/"_qs + workerId + u"/july.pdf"_qs).toStdString();
        a["p_pdf_file_name"] = "july.pdf";
        a["p_pdf_generated_at"] = "2025-08-01T08:00:00Z";
        a["p_bonus_ids"] = nlohmann::json::array();
        a["p_notes"] = nullptr;
        a[column] = amount;
        return a;
    };
    // NaN and the infinities are written as text because JSON has no numbers for them. 1e13 and
    // -2e12 lie beyond a trillion on either side, and -1 is a plain negative.
    const struct {
        const char* column;
        nlohmann::json amount;
    } unsound[] = {
        {"p_total_earnings", "NaN"}, {"p_total_distance", "Infinity"}, {"p_day_earnings", -1},
        {"p_base_earnings", "-Infinity"}, {"p_total_earnings", 1e13}, {"p_bonus_earnings", "NaN"},
        {"p_bonus_earnings", -2e12},
    };
    for (const auto& c : unsound) {
        // Calls the procedure directly, so it is the server's own check that answers and not one
        // made by the app before sending.
        const QString code = failureCode([&] {
            runTask(owner->client->rpc(u"create_payroll_period_with_evidence"_qs, arguments(c.column, c.amount)).execute());
        });
        // 22023 from the rule, or 22003 where the column's own precision already overflows.
        EXPECT_TRUE(code == u"22023" || code == u"22003") << c.column << " " << c.amount.dump() << ": " << code.toStdString();
    }
    EXPECT_EQ(value(u"select count(*) from public.payroll_periods where worker_id = $1"_qs, workerId), u"0"_qs);
    // The same arguments with a bonus of -5 are accepted. This creates the worker's single period,
    // with distance 100, total 20 and deductions 0, which the rest of the test tries to spoil.
    EXPECT_NO_THROW(runTask(owner->client->rpc(u"create_payroll_period_with_evidence"_qs,
        arguments("p_bonus_earnings", -5)).execute())) << "a correcting bonus may be negative";

    // Every other write meets the same rule.
    const QString period = value(u"select id::text from public.payroll_periods where worker_id = $1"_qs, workerId);
    const QString advanceWorker = workerId;
    const QString writes[] = {
        u"update public.payroll_periods set total_earnings = 'NaN' where id = '%1'"_qs.arg(period),
        u"update public.payroll_periods set total_distance = 'Infinity' where id = '%1'"_qs.arg(period),
        u"update public.payroll_periods set deductions = -1 where id = '%1'"_qs.arg(period),
        u"update public.trip_bonuses set amount = 'NaN' where worker_id = '%1'"_qs.arg(advanceWorker),
        u"insert into public.trip_bonuses (worker_id, company_id, bonus_type, amount) values ('%1', '%2', 'manual', 'NaN')"_qs
            .arg(workerId, companyId),
        u"insert into public.driver_advances (company_id, worker_id, issued_on, amount_cents) values ('%1', '%2', '2025-07-01', 100000000000001)"_qs
            .arg(companyId, workerId),
    };
    // Each write refused is passed over; one accepted would show in the figures below.
    for (const QString& write : writes)
        seed.exec(u"DO $$ BEGIN %1; EXCEPTION WHEN sqlstate '22023' OR sqlstate '22003' OR sqlstate '23514' THEN NULL; END $$"_qs.arg(write));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trip_bonuses where worker_id = $1 and amount = 'NaN'"_qs,
                  nlohmann::json::array({workerId.toStdString()})).value_or(QString()),
        u"0"_qs);
    // The refused advance was 100000000000001 cents, which is one cent above a trillion.
    EXPECT_EQ(value(u"select count(*)::text from public.driver_advances where worker_id = $1"_qs, workerId), u"0"_qs);
    // Still 20 - 0 and 100. One accepted write would show: NaN would spoil the sum, deductions of
    // -1 would make it 21, and an infinite distance would become the maximum.
    EXPECT_EQ(value(u"select sum(total_earnings - deductions)::text || ' ' || max(total_distance)::text from public.payroll_periods where worker_id = $1"_qs,
                  workerId),
        u"20.00 100"_qs);
}

TEST_F(PayrollDataTest, ALostAnswerKeepsThePayslip)
{
    // From here the request still reaches the server and is carried out, but its answer is
    // replaced by a socket error. The app cannot tell this from a request that was not carried
    // out.
    owner->http->losing = u"create_payroll_period_with_evidence"_qs;
    const PayrollSaveOutcome lost = save(*owner, workerId, QDate(2025, 5, 1), QDate(2025, 5, 31), calculation(true));
    // Neither created nor failed: without an answer the app cannot know which, and it has to say
    // so.
    EXPECT_EQ(lost.result, PayrollSaveResult::uncertain);
    EXPECT_TRUE(lost.closesForm());
    EXPECT_TRUE(lost.message.english().startsWith(u"The save could not be confirmed."_qs));
    // The file has to stay, because the period stored on the server may already point at it.
    // Deleting it as after a refusal would leave a payslip that cannot be opened.
    EXPECT_EQ(payslipsOf(workerId), u"1"_qs);
    EXPECT_EQ(value(u"select pdf_storage_path from public.payroll_periods where worker_id = $1"_qs, workerId).isEmpty(), false)
        << "the server created it";
    // Answers come through again, so the failure tested next has to come from the empty PDF.
    owner->http->losing.clear();

    // A failure before the procedure leaves nothing to delete: generic message, no PDF.
    PayrollSaveRequest empty{calculation(true), QByteArray(), std::nullopt, workerId, u"Ivan"_qs, QDate(2025, 6, 1), QDate(2025, 6, 30)};
    const PayrollSaveOutcome failed = runTask(savePayrollPeriod(*owner->storage, *owner->payroll, empty));
    EXPECT_EQ(failed.result, PayrollSaveResult::failed);
    EXPECT_EQ(failed.message.english(), u"The payslip could not be saved. Try again."_qs);
    // Still the file of the lost answer, nothing added: the empty PDF did not get into the bucket.
    EXPECT_EQ(payslipsOf(workerId), u"1"_qs);
}

TEST_F(PayrollDataTest, BonusesAreAttachedOnlyOnceAndOnlyTheWorkersInEuro)
{
    const QString other = newWorker(companyId, u"Other Driver"_qs);
    const QString attached = newBonus(workerId, companyId, 10);
    ASSERT_EQ(save(*owner, workerId, QDate(2025, 3, 1), QDate(2025, 3, 31), calculation(true, {bonus(attached)})).result,
        PayrollSaveResult::created);
    // In each case a single thing is wrong with the bonus; worker, company, currency and state are
    // otherwise as they should be.
    const struct {
        const char* why;
        QString bonusId;
    } cases[] = {
        {"already attached", attached},
        {"another worker's", newBonus(other, companyId, 10)},
        {"in dollars", newBonus(workerId, companyId, 10, "USD")},
        {"unknown", u"5d0e9d3c-0000-4000-8000-000000000000"_qs},
    };
    for (const auto& c : cases) {
        // April is still free for this worker, so an overlap cannot be the reason for the refusal.
        const PayrollSaveOutcome refused = save(*owner, workerId, QDate(2025, 4, 1), QDate(2025, 4, 30), calculation(true, {bonus(c.bonusId)}));
        EXPECT_EQ(refused.result, PayrollSaveResult::failed) << c.why;
    }
    // A bonus that cannot be attached refuses the whole period; it is not saved without the bonus.
    EXPECT_EQ(value(u"select count(*) from public.payroll_periods where worker_id = $1"_qs, workerId), u"1"_qs);
    EXPECT_EQ(payslipsOf(workerId), u"1"_qs);

    // The bonuses of the period's days that no period holds, newest first.
    const QString fresh = newBonus(workerId, companyId, 5);
    // Both bonuses are put on the same April instant, so the one difference left between them is
    // that one already belongs to a period.
    seed.exec(u"update public.trip_bonuses set created_at = '2025-04-10T12:00:00Z' where id = $1"_qs, nlohmann::json::array({fresh.toStdString()}));
    seed.exec(u"update public.trip_bonuses set created_at = '2025-04-10T12:00:00Z' where id = $1"_qs, nlohmann::json::array({attached.toStdString()}));
    const QList<TripBonus> open = runTask(owner->payroll->loadTripBonuses(workerId, QDate(2025, 4, 1), QDate(2025, 4, 30)));
    QStringList ids;
    for (const TripBonus& b : open)
        ids << b.id;
    EXPECT_TRUE(ids.contains(fresh));
    EXPECT_FALSE(ids.contains(attached));
}

// A period's bonuses are those given on its Bulgarian days, read the same on a computer in any zone.
TEST_F(PayrollDataTest, APeriodsBonusesAreThoseOfItsBulgarianDaysOnAnyComputer)
{
    // Two instants on either side of each boundary. Bulgaria is three hours ahead of UTC on these
    // dates, so its midnight falls at 21:00 UTC, half an hour from each of the four.
    const struct {
        const char* createdAt;
        bool april;
    } given[] = {
        {"2025-03-31T20:30:00Z", false}, // 23:30 on 31 March in Bulgaria
        {"2025-03-31T21:30:00Z", true},  // 00:30 on 1 April
        {"2025-04-30T20:30:00Z", true},  // 23:30 on 30 April
        {"2025-04-30T21:30:00Z", false}, // 00:30 on 1 May
    };
    QStringList expected;
    for (const auto& g : given) {
        const QString id = newBonus(workerId, companyId, 5);
        seed.exec(u"update public.trip_bonuses set created_at = $2::timestamptz where id = $1"_qs,
            nlohmann::json::array({id.toStdString(), g.createdAt}));
        if (g.april)
            expected << id;
    }
    // Sorted on both sides, as this test asks which bonuses are found and not in what order.
    expected.sort();
    // One zone equal to Bulgaria's, UTC itself, one behind and one ahead. A query built from the
    // computer's own midnight would pass in Sofia and go wrong elsewhere.
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        // Kept in a local so that the zone is in force for the read in this turn of the loop.
        const testing::LocalTimeZone machine(zone);
        QStringList ids;
        for (const TripBonus& b : runTask(owner->payroll->loadTripBonuses(workerId, QDate(2025, 4, 1), QDate(2025, 4, 30))))
            ids << b.id;
        ids.sort();
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(PayrollDataTest, StatusStepsAndReviewsBelongToOwnersAndAdmins)
{
    // Partial coverage is chosen so that the period requires a review, which the steps at the end
    // depend on.
    const PayrollSaveOutcome saved = save(*owner, workerId, QDate(2025, 3, 1), QDate(2025, 3, 31), calculation(false));
    ASSERT_EQ(saved.result, PayrollSaveResult::created);
    const QString id = saved.period->id;
    auto office = member(companyId, u"member"_qs);
    auto driver = member(companyId, u"driver"_qs);
    auto outsider = member(seed.createCompany(u"Outsider Payroll"_qs), u"owner"_qs);

    // An empty code means that the call must succeed. An office member may see and create but not
    // approve; a driver sees nothing and is refused for lack of rights (42501); the other
    // company's owner is told that nothing was found (P0002).
    const struct {
        const char* who;
        Member* m;
        size_t periods;
        QString create;
        QString approve;
    } cases[] = {
        {"member", office.get(), 1, {}, u"42501"_qs},
        {"driver", driver.get(), 0, u"42501"_qs, u"42501"_qs},
        {"other company", outsider.get(), 0, u"P0002"_qs, u"P0002"_qs},
    };
    // Each case takes a month of its own, May, June and July, so neither the March period nor the
    // one the member creates can cause an overlap.
    int month = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        EXPECT_EQ(everyPeriod(*c.m, {}).size(), c.periods);
        PayrollCalculation calc = calculation(true);
        calc.workerId = workerId;
        // Straight to the procedure, with a path under the worker's folder of the caller's company.
        const QString path = companyId + u"/payrolls/"_qs + workerId + u"/x_payroll.pdf"_qs;
        const QDate start(2025, month, 1);
        ++month;
        // Ten days from the first of the month, since start.addDays(9) is the last one. The order
        // of the arguments puts the end before the start.
        EXPECT_EQ(failureCode([&] { runTask(c.m->payroll->createPayrollPeriodWithEvidence(calc, u"payroll.pdf"_qs,
                      Instant::fromDateTime(start.startOfDay(Qt::UTC)), path, start.addDays(9), start, workerId)); }),
            c.create);
        // All three callers are refused here and for the review below, so the period is still an
        // unreviewed draft when the owner's steps begin.
        EXPECT_EQ(failureCode([&] { runTask(c.m->payroll->transitionPayrollStatus(id, PayrollStatus::approved)); }), c.approve);
        EXPECT_EQ(failureCode([&] { runTask(c.m->payroll->reviewPayrollCalculation(id, u"checked"_qs)); }), c.approve);
    }

    // The owner's way: no step back to draft or over approval, review before approval when needed.
    PayrollRepository& payroll = *owner->payroll;
    // Refused in the app itself, as the "client: " shows, while the next two steps are refused by
    // the server.
    EXPECT_EQ(failureCode([&] { runTask(payroll.transitionPayrollStatus(id, PayrollStatus::draft)); }),
        u"client: Cannot transition payroll back to draft"_qs);
    // A draft cannot be paid directly; approval has to come between.
    EXPECT_EQ(failureCode([&] { runTask(payroll.transitionPayrollStatus(id, PayrollStatus::paid)); }), u"P0001"_qs);
    EXPECT_EQ(failureCode([&] { runTask(payroll.transitionPayrollStatus(id, PayrollStatus::approved)); }), u"P0001"_qs)
        << "it requires review";
    EXPECT_EQ(failureCode([&] { runTask(payroll.reviewPayrollCalculation(id, u"   "_qs)); }),
        u"client: A payroll review reason is required"_qs);
    // Calls the procedure without the repository, whose own check would stop a blank reason first.
    // A space, a tab and a space show that the server too counts such text as empty.
    Json blank = Json::object();
    blank["p_payroll_period_id"] = id.toStdString();
    blank["p_reason"] = " \t ";
    EXPECT_EQ(failureCode([&] { runTask(owner->client->rpc(u"review_payroll_calculation"_qs, blank).execute()); }), u"22023"_qs);

    // The same approval that was refused above goes through once this is recorded. The reason is
    // stored trimmed and the reviewer is the signed-in user.
    const PayrollPeriod reviewed = runTask(payroll.reviewPayrollCalculation(id, u"  Partial GPS, checked with the driver  "_qs));
    EXPECT_EQ(reviewed.reviewReason, u"Partial GPS, checked with the driver"_qs);
    EXPECT_EQ(reviewed.reviewedBy, owner->userId);
    const PayrollPeriod approved = runTask(payroll.transitionPayrollStatus(id, PayrollStatus::approved));
    EXPECT_EQ(approved.status, PayrollStatus::approved);
    EXPECT_EQ(approved.approvedBy, owner->userId);
    EXPECT_TRUE(approved.approvedAt);
    EXPECT_EQ(failureCode([&] { runTask(payroll.reviewPayrollCalculation(id, u"again"_qs)); }), u"P0001"_qs) << "drafts only";
    // Approving twice is refused as well, so who approved and when cannot be overwritten by a
    // repeated click; the same holds for paying twice below.
    EXPECT_EQ(failureCode([&] { runTask(payroll.transitionPayrollStatus(id, PayrollStatus::approved)); }), u"P0001"_qs);
    const PayrollPeriod paid = runTask(payroll.transitionPayrollStatus(id, PayrollStatus::paid));
    EXPECT_EQ(paid.status, PayrollStatus::paid);
    EXPECT_TRUE(paid.paidAt);
    EXPECT_EQ(failureCode([&] { runTask(payroll.transitionPayrollStatus(id, PayrollStatus::paid)); }), u"P0001"_qs);
    // The owner's March period and the member's May one.
    EXPECT_EQ(value(u"select count(*) from public.payroll_periods where worker_id = $1"_qs, workerId), u"2"_qs)
        << "the member created one; driver and outsider none";
}

// The server's trips of a pay period: the company's completed trips of the driver whose payroll
// day (last reached unloading, else first loading, else creation) lies within the period or one
// day around it, id ascending after the cursor; office members only.
TEST_F(PayrollDataTest, CompletedTripsAreFoundByTheirPayrollDay)
{
    // With one day of margin the range is 28 February to 1 April. T3 falls on its last day, T4 and
    // T7 lie outside although both were created in March: a reached unloading goes before the
    // creation date. T5 has no stops and goes by its creation, and T6 is not completed.
    // Completion, confirmed arrival and entering the geofence each count as reached.
    const struct {
        const char* number;
        const char* status;
        const char* activities;
        const char* created;
        bool found;
    } trips[] = {
        {"T1", "completed", R"([{"type":"unloading","dateTime":"2025-03-10T10:00:00","completed_at":"2025-03-10T12:00:00Z"}])", "2025-01-01T00:00:00Z", true},
        {"T2", "completed", R"([{"type":"loading","dateTime":"2025-03-31T23:00:00"}])", "2025-01-01T00:00:00Z", true},
        {"T3", "completed", R"([{"type":"unloading","dateTime":"2025-04-01T10:00:00","confirmed_arrival_at":"2025-04-01T11:00:00Z"}])", "2025-01-01T00:00:00Z", true},
        {"T4", "completed", R"([{"type":"unloading","dateTime":"2025-04-03T10:00:00","entered_geofence_at":"2025-04-03T10:00:00Z"}])", "2025-03-05T00:00:00Z", false},
        {"T5", "completed", "[]", "2025-03-15T08:00:00Z", true},
        {"T6", "active", "[]", "2025-03-15T08:00:00Z", false},
        {"T7", "completed", R"([{"type":"unloading","dateTime":"2025-02-26T10:00:00","completed_at":"2025-02-26T12:00:00Z"}])", "2025-03-10T00:00:00Z", false},
    };
    QStringList expected;
    for (const auto& t : trips) {
        const QString id = seed.value(u"insert into public.trips (company_id, trip_number, status, driver_id, activities, created_at) "
                                      "values ($1, $2, $3, $4, $5::jsonb, $6::timestamptz) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), t.number, t.status, workerId.toStdString(), t.activities, t.created}))
                               .value_or(QString());
        if (t.found)
            expected << id;
    }
    // The ids are lower-case text of fixed length, so sorting them as strings gives the same order
    // as the server's sorting by uuid.
    std::sort(expected.begin(), expected.end());
    // Calls the procedure as a paging client does: a null cursor for the start, otherwise the last
    // id seen. Only the ids are asked for, as they are all that is compared.
    const auto page = [&](BackendClient& client, std::optional<QString> after, int limit) {
        Json arguments{{"p_driver_id", workerId.toStdString()}, {"p_period_start", "2025-03-01"}, {"p_period_end", "2025-03-31"},
            {"p_after_id", after ? Json(after->toStdString()) : Json()}, {"p_limit", limit}};
        QStringList ids;
        for (const Json& row : runTask(client.rpc(u"get_completed_trips_for_payroll"_qs, arguments).select(u"id"_qs).execute()))
            ids << QString::fromStdString(row["id"].get<std::string>());
        return ids;
    };
    EXPECT_EQ(page(*owner->client, std::nullopt, 500), expected);
    // Four trips are expected, so a limit of 2 cuts the list; together with the next call, which
    // continues from the second id, it covers the list without a gap or a repeat.
    EXPECT_EQ(page(*owner->client, std::nullopt, 2), expected.mid(0, 2));
    EXPECT_EQ(page(*owner->client, expected[1], 500), expected.mid(2)) << "after the cursor";
    auto office = member(companyId, u"member"_qs);
    EXPECT_EQ(page(*office->client, std::nullopt, 500), expected);
    auto driver = member(companyId, u"driver"_qs);
    auto outsider = member(seed.createCompany(u"Outsider Trips"_qs), u"owner"_qs);
    // A driver is refused outright, while the owner of another company gets an empty list for a
    // worker that is not theirs.
    EXPECT_EQ(failureCode([&] { page(*driver->client, std::nullopt, 500); }), u"42501"_qs);
    EXPECT_TRUE(page(*outsider->client, std::nullopt, 500).isEmpty());
    // One above the 500 that was accepted before, so the limit is checked on both sides.
    EXPECT_EQ(failureCode([&] { page(*owner->client, std::nullopt, 501); }), u"22023"_qs);
}

// The screen's first page and tiles, per worker or of every worker, per status or of any.
TEST_F(PayrollDataTest, TheListProviderReadsTheFirstPageAndTilesOfItsFilter)
{
    const QString other = newWorker(companyId, u"Other Driver"_qs);
    ASSERT_EQ(save(*owner, workerId, QDate(2025, 3, 1), QDate(2025, 3, 31), calculation(true)).result, PayrollSaveResult::created);
    const PayrollSaveOutcome second = save(*owner, other, QDate(2025, 3, 1), QDate(2025, 3, 31), calculation(true));
    ASSERT_EQ(second.result, PayrollSaveResult::created);
    // Coverage is complete here, so the period can be approved without a review, and the two
    // periods now differ in worker and in status.
    runTask(owner->payroll->transitionPayrollStatus(second.period->id, PayrollStatus::approved));
    // The application's container holds the backend, and the account's container on top of it
    // holds the user's id. The account is declared second and so is destroyed first.
    ProviderContainer application({overrideBackendClient(*owner->client)}, testing::systemClock());
    ProviderContainer account(application, ProviderScope::account,
        std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(owner->userId)});
    // The rows obey the worker and the status. The two counts obey the worker alone: in the last
    // case nothing is listed, yet the worker's one draft is still counted.
    const struct {
        PayrollPeriodFilter filter;
        qsizetype rows;
        int drafts;
        int approved;
    } cases[] = {
        {{workerId, std::nullopt}, 1, 1, 0},
        {{}, 2, 1, 1},
        {{std::nullopt, PayrollStatus::approved}, 1, 1, 1},
        {{workerId, PayrollStatus::approved}, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const PayrollPeriodList list = runTask(readFuture(account, payrollPeriodListProvider(c.filter)));
        EXPECT_EQ(list.firstPage.periods.size(), c.rows);
        // Both periods fit on one page, so no cursor for a further one may be given.
        EXPECT_FALSE(list.firstPage.next);
        EXPECT_EQ(list.totals.shown, c.rows);
        EXPECT_EQ(list.totals.drafts, c.drafts) << "the counts follow the worker, not the status";
        EXPECT_EQ(list.totals.approved, c.approved);
    }
}

// The tiles as the backend counts and sums them are what every period of the filter read into the
// client adds up to: net pay (less deductions) per currency, the newest period's currency first.
// A driver and another company count nothing.
TEST_F(PayrollDataTest, TheTilesAreCountedAndSummedByTheBackendAsFromEveryPeriod)
{
    const QString other = newWorker(companyId, u"Other Driver"_qs);
    // 130 months of each worker: EUR, every fifth in BGN, the newest of `other` in RON; a deduction
    // on every seventh; statuses in turn.
    seed.exec(u"insert into public.payroll_periods (worker_id, company_id, period_start, period_end, total_earnings, deductions, "
              "currency, status) "
              "select w, $3::uuid, d::date, (d + interval '1 month' - interval '1 day')::date, 1000 + n * 10.25, "
              "case when n % 7 = 0 then 33.33 else 0 end, "
              "case when w = $2::uuid and n = 130 then 'RON' when n % 5 = 0 then 'BGN' else 'EUR' end, "
              "(array['draft', 'approved', 'paid'])[1 + n % 3] "
              "from unnest(array[$1::uuid, $2::uuid]) w, "
              "generate_series(1, 130) n, lateral (select '2015-01-01'::date + (n - 1) * interval '1 month' as d) day"_qs,
        nlohmann::json::array({workerId.toStdString(), other.toStdString(), companyId.toStdString()}));
    // Adds up net pay by currency in the order in which the currencies first turn up. The periods
    // come newest first, so the newest one's currency leads. As an example, n = 7 earns 1000 +
    // 71.75 and has 33.33 deducted, which makes 1038.42 in EUR.
    const auto fromEveryPeriod = [](const QList<PayrollPeriod>& periods) {
        QList<std::pair<QString, double>> sums;
        for (const PayrollPeriod& p : periods) {
            auto at = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == p.currency; });
            if (at == sums.end())
                sums.append({p.currency, p.totalEarnings - p.deductions});
            else
                at->second += p.totalEarnings - p.deductions;
        }
        return sums;
    };
    const auto count = [](const QList<PayrollPeriod>& periods, PayrollStatus status) {
        return int(std::count_if(periods.begin(), periods.end(), [&](const PayrollPeriod& p) { return p.status == status; }));
    };
    // No filter, each worker, a status across both workers, and a worker together with a status.
    const PayrollPeriodFilter filters[] = {{}, {workerId, std::nullopt}, {other, std::nullopt}, {std::nullopt, PayrollStatus::paid},
        {other, PayrollStatus::draft}};
    for (const PayrollPeriodFilter& filter : filters) {
        SCOPED_TRACE(filter.workerId.value_or(u"all"_qs).toStdString() + (filter.status ? " one status" : ""));
        const PayrollPeriodTotals totals = runTask(owner->payroll->loadPayrollPeriodTotals(filter));
        // A page size that does not divide the list evenly: the 260 periods of both workers take
        // eight pages, the last with a single row. A period lost or doubled between pages would
        // change the sums.
        const QList<PayrollPeriod> shown = everyPeriod(*owner, filter, 37);
        // Drops the status from the filter, because the three counts have to stay the same
        // whichever status is being shown.
        const QList<PayrollPeriod> ofWorker = everyPeriod(*owner, {filter.workerId, std::nullopt});
        EXPECT_EQ(totals.shown, shown.size());
        EXPECT_EQ(totals.drafts, count(ofWorker, PayrollStatus::draft));
        EXPECT_EQ(totals.approved, count(ofWorker, PayrollStatus::approved));
        EXPECT_EQ(totals.paid, count(ofWorker, PayrollStatus::paid));
        const QList<std::pair<QString, double>> expected = fromEveryPeriod(shown);
        ASSERT_EQ(totals.netByCurrency.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(totals.netByCurrency[i].first, expected[i].first) << i;
            // The sum made here adds floating-point numbers one after another, so it may be off by
            // a hair; half a cent is the most allowed.
            EXPECT_NEAR(totals.netByCurrency[i].second, expected[i].second, 0.005) << i;
        }
        // What the user reads has to be the same text too, whichever side did the adding.
        EXPECT_EQ(payrollTotalsText(totals.netByCurrency), payrollTotalsText(expected));
    }
    // The last period of this worker would be in BGN, as 130 is divisible by 5, but the case for
    // RON comes first. It is also the newest, so its currency leads.
    EXPECT_EQ(runTask(owner->payroll->loadPayrollPeriodTotals({other, std::nullopt})).netByCurrency.front().first, u"RON"_qs);

    auto driver = member(companyId, u"driver"_qs);
    auto outsider = member(seed.createCompany(u"Outsider Tiles"_qs), u"owner"_qs);
    for (Member* m : {driver.get(), outsider.get()}) {
        const PayrollPeriodTotals totals = runTask(m->payroll->loadPayrollPeriodTotals({}));
        // Counts cannot be negative, so a sum of zero means that each of the four is zero.
        EXPECT_EQ(totals.shown + totals.drafts + totals.approved + totals.paid, 0);
        EXPECT_TRUE(totals.netByCurrency.isEmpty());
        EXPECT_TRUE(runTask(m->payroll->loadPayrollPeriodPage({})).periods.isEmpty());
    }
    // Refused before a request is sent, as the "client: " shows.
    EXPECT_EQ(failureCode([&] { runTask(owner->payroll->loadPayrollPeriodPage({}, std::nullopt, 501)); }),
        u"client: A payroll page holds 1 to 500 periods"_qs);
}

// Read on page by page: every period comes once, newest start first, ties by id descending, with
// or without a filter.
TEST_F(PayrollDataTest, TheListReadsAllPagesInOrder)
{
    // 1200 periods of one day each, on consecutive days and for one worker, so that they do not
    // overlap. They fill several pages without two starting on the same day.
    seed.exec(u"insert into public.payroll_periods (worker_id, company_id, period_start, period_end) "
              "select $1::uuid, $2::uuid, d::date, d::date from generate_series('2020-01-01'::date, '2020-01-01'::date + 1199, '1 day') d"_qs,
        nlohmann::json::array({workerId.toStdString(), companyId.toStdString()}));
    // 501 workers share the newest start day: the second page goes on with the lower ids of it.
    seed.exec(u"with w as (insert into public.workers (company_id, name) select $1::uuid, 'Driver ' || n "
              "from generate_series(1, 501) n returning id) "
              "insert into public.payroll_periods (worker_id, company_id, period_start, period_end) "
              "select w.id, $1::uuid, '2030-01-01', '2030-01-31' from w"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // With 500 rows to a page the first page ends inside the 501 periods that start on the same
    // day. A cursor that held the date alone would skip or repeat some of them.
    const QList<PayrollPeriod> all = everyPeriod(*owner, {});
    ASSERT_EQ(all.size(), 1701);
    QSet<QString> ids;
    for (qsizetype i = 0; i < all.size(); ++i) {
        ids.insert(all[i].id);
        if (i == 0)
            continue;
        // Neighbours either share the start and go down by id, or go down by start. The strict
        // comparison also rules out the same row twice in a row.
        if (all[i - 1].periodStart == all[i].periodStart)
            ASSERT_GT(all[i - 1].id, all[i].id) << i;
        else
            ASSERT_GT(all[i - 1].periodStart, all[i].periodStart) << i;
    }
    // A set keeps one of each id, so 1200 + 501 different ones means that nothing was repeated
    // anywhere in the list.
    EXPECT_EQ(ids.size(), 1701) << "no row twice";
    EXPECT_EQ(everyPeriod(*owner, {workerId, std::nullopt}).size(), 1200);
    EXPECT_EQ(everyPeriod(*owner, {workerId, std::nullopt}, 50).size(), 1200);
    // The same list in 35 pages of 50 has to match row by row, so the page size has no influence
    // on the order.
    const QList<PayrollPeriod> inSmallPages = everyPeriod(*owner, {}, 50);
    ASSERT_EQ(inSmallPages.size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        ASSERT_EQ(inSmallPages[i].id, all[i].id) << i;
    EXPECT_EQ(everyPeriod(*owner, {std::nullopt, PayrollStatus::paid}).size(), 0);
    // The rows were inserted without a status and all of them are found as drafts, here too over
    // several pages.
    EXPECT_EQ(everyPeriod(*owner, {std::nullopt, PayrollStatus::draft}, 100).size(), 1701);
}

// The company's GPS links as the calculation reads them (the links' own repository is the GPS
// area's; here they are given).
class GivenGpsLinks final : public GpsFleetLinkRepository {
public:
    QCoro::Task<QList<GpsTruckProviderLink>> fetchTruckProviderLinks() override { co_return links; }
    // The stored logins the registry's accounts stand for, when given; else each its own.
    QCoro::Task<QHash<QString, QString>> storedLoginIdsOf(QList<GpsAccount> enabledAccounts) override
    {
        // A map that was given but is empty means that no account stands for a stored login. That
        // differs from no map at all, where the base class answers.
        if (storedLogins)
            co_return *storedLogins;
        auto same = GpsFleetLinkRepository::storedLoginIdsOf(std::move(enabledAccounts));
        co_return co_await std::move(same);
    }
    // Read at the time of the call, so a test may replace the links between two calculations with
    // the same calculator.
    QList<GpsTruckProviderLink> links;
    std::optional<QHash<QString, QString>> storedLogins;
};

TripActivity unloadingStop(const char* planned)
{
    return testing::tripStop(TripActivityType::unloading, {}, testing::isoInstant(planned));
}

// Puts known trips, links and accounts in place of those the app would look up, so a test decides
// what the calculation works with, while bonuses, assignments and tachograph records still come
// from the backend.
class PayrollCalculatorTest : public PayrollDataTest {
protected:
    // Ignores the worker and the dates and hands out whatever the test put into trips. Which trips
    // belong to a period is therefore not tested through this.
    QCoro::Task<QList<Trip>> givenTrips(QString, QDate, QDate) { co_return trips; }

    // The calculator is given the fixture's links and a function that captures the fixture, so it
    // must not be used after the test has ended.
    PayrollCalculator calculator()
    {
        return PayrollCalculator(*owner->client, *owner->payroll,
            [this](QString worker, QDate start, QDate end) { return givenTrips(worker, start, end); }, links, noAccounts,
            testing::systemClock());
    }

    // Round figures that can be checked by hand: 0.35 a kilometre, 10 a day, and perTripRate of
    // 12.5, which is paid per unloading and not per trip.
    Worker worker() const
    {
        Worker w;
        w.id = workerId;
        w.name = u"Ivan Petrov"_qs;
        w.perKmRate = 0.35;
        w.perTripRate = 12.5;
        w.perDayRate = 10;
        return w;
    }

    QString newTruck(const char* plate)
    {
        return seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id::text"_qs,
                   nlohmann::json::array({companyId.toStdString(), plate}))
            .value_or(QString());
    }

    // A null end leaves the assignment open; otherwise the span runs from the first instant up to
    // the second.
    void assign(const QString& truck, const char* from, const char* until)
    {
        seed.exec(u"insert into public.worker_truck_assignments (company_id, worker_id, truck_id, effective_from, effective_until) "
                  "values ($1, $2, $3, $4::timestamptz, $5::timestamptz)"_qs,
            nlohmann::json::array({companyId.toStdString(), workerId.toStdString(), truck.toStdString(), from,
                until ? nlohmann::json(until) : nlohmann::json()}));
    }

    QList<Trip> trips;
    GivenGpsLinks links;
    NoGpsAccounts noAccounts;
};

// The account's payroll parts on a client whose picked answers are held: they end together when
// the account does.
struct HeldPayrollAccount {
    testing::HeldRequests http;
    std::unique_ptr<BackendClient> client;
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> documents;
    std::unique_ptr<PayslipStorage> storage;
    std::unique_ptr<PayrollRepository> payroll;
    std::unique_ptr<PayrollCalculator> calculator;

    // Takes the parts down in the reverse order of building. The client and its transport stay,
    // because the held request is still running on them and has to get its answer after the
    // account ended.
    void end()
    {
        calculator.reset();
        payroll.reset();
        storage.reset();
        documents.reset();
    }
};

// A calculation, a distance and an upload wait for an answer held until the account ended. The
// tachograph's distance reads on through the client it took and answers; the calculation, which
// would go on to the ended payroll repository for the bonuses, the GPS distance, which would go
// on to the ended links, and the payslip's upload, which would go on to the ended storage, end
// with OwnerGoneError and leave nothing in the bucket.
TEST_F(PayrollCalculatorTest, ACallWhoseAccountEndedWhileItWaitedAnswersOrEndsWithOwnerGone)
{
    // The GPS distance needs an assignment to go on with; without one it could finish before it
    // came to the links that have ended.
    assign(newTruck("CA 7000 PT"), "2025-01-01T00:00:00Z", nullptr);
    // Each case signs in afresh, since ending an account destroys its services and they cannot be
    // used for the next case.
    const auto open = [&] {
        auto account = std::make_unique<HeldPayrollAccount>();
        account->client = testing::newBackendClient(account->http.http());
        const QString user = seed.signInMember(*account->client, companyId, u"payroll"_qs, u"Office"_qs, u"owner"_qs);
        account->session.begin(user, companyId);
        account->documents = std::make_unique<CompanyDocumentStorage>(*account->client, account->session, user, companyId);
        account->storage = std::make_unique<PayslipStorage>(*account->client, *account->documents, testing::systemClock());
        account->payroll = std::make_unique<PayrollRepository>(*account->client);
        account->calculator = std::make_unique<PayrollCalculator>(*account->client, *account->payroll,
            [this](QString worker, QDate start, QDate end) { return givenTrips(worker, start, end); }, links, noAccounts,
            testing::systemClock());
        return account;
    };
    const QDate start(2025, 3, 1);
    const QDate end(2025, 3, 31);
    // Each case names the request to hold, the call that makes it and how the call must end. The
    // request is chosen as the last one before the call would touch something that has ended.
    const testing::HeldCallCase<HeldPayrollAccount> cases[] = {
        {"a calculation", {"GET", u"/rest/v1/trip_bonuses"_qs},
            [&](HeldPayrollAccount& a) {
                return testing::awaited(a.calculator->calculate(
                    PayrollCalculationRequest{worker(), PayrollKilometerSource::tachograph, start, end, {}, {}}));
            },
            u"gone"_qs},
        {"the tachograph's distance", {"GET", u"/rest/v1/tacho_subjects"_qs},
            [&](HeldPayrollAccount& a) { return testing::awaited(a.calculator->loadTachoDistances(start, end, workerId)); },
            u"answered"_qs},
        {"the GPS distance", {"GET", u"/rest/v1/worker_truck_assignments"_qs},
            [&](HeldPayrollAccount& a) {
                return testing::awaited(a.calculator->resolveTruckDistance(start, end, std::nullopt, std::nullopt, workerId));
            },
            u"gone"_qs},
        {"a payslip's upload", {{}, u"/rest/v1/rpc/get_user_company_id"_qs},
            [&](HeldPayrollAccount& a) {
                // The file is held back while the user's company is being asked for, which comes
                // before the upload, so nothing may be stored yet.
                return testing::awaited(a.storage->uploadPayslipPdf(std::nullopt, QByteArray("%PDF-1.4 held"), end, start,
                    workerId, u"Ivan Petrov"_qs));
            },
            u"gone"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Owned by this turn of the loop and not by the call, so the client outlives the held
        // answer.
        const std::unique_ptr<HeldPayrollAccount> account = open();
        HeldPayrollAccount& opened = *account;
        EXPECT_EQ(account->http.endWhileHeld(c.held, [&] { return c.call(opened); }, [&] { opened.end(); }), c.ended);
    }
    // Looks at the company's whole folder, so a file under any worker's name would be noticed.
    EXPECT_EQ(seed.value(u"select count(*)::text from storage.objects where bucket_id = 'payroll_files' and name like $1 || '/%'"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"0"_qs);
}

TEST_F(PayrollCalculatorTest, AMonthFromTheTachographIsPaidToTheCent)
{
    // The subject ties the driver's card to the worker; the daily records hang on the subject and
    // are found through it.
    const QString subject = seed.value(u"insert into public.tacho_subjects (company_id, subject_type, display_name, driver_card_number, worker_id) "
                                       "values ($1, 'driver', 'Ivan', 'CARD-1', $2) returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString(), workerId.toStdString()})).value_or(QString());
    // The first three count and give 301.456 km. The negative day is passed over and 1 April lies
    // outside the period; its 999 km would be hard to miss in the sum.
    const struct {
        const char* day;
        nlohmann::json km;
        const char* source;
    } records[] = {{"2025-03-03", 100.5, "ddd"}, {"2025-03-04", 200.25, "range_gps"}, {"2025-03-05", 0.706, "ddd"},
        {"2025-03-06", -3, "ddd"}, {"2025-04-01", 999, "ddd"}};
    for (const auto& r : records)
        seed.exec(u"insert into public.tacho_daily_records (company_id, subject_id, record_date, distance_km, source_type, source_priority) "
                  "values ($1, $2, $3::date, $4, $5, 100)"_qs,
            nlohmann::json::array({companyId.toStdString(), subject.toStdString(), r.day, r.km, r.source}));
    Trip a;
    a.id = u"trip-a"_qs;
    a.activities = {unloadingStop("2025-03-03T10:00:00"), unloadingStop("2025-03-04T10:00:00")};
    // Trip distances are in metres: 210000 and the 95500 of the second trip make the 305.5 km
    // expected below. The first trip has a planned total and the second an actual one, and both
    // are used.
    a.totalDistance = 210000;
    Trip b;
    b.id = u"trip-b"_qs;
    b.activities = {unloadingStop("2025-03-05T10:00:00")};
    b.actualDistance = 95500;
    trips = {a, b};
    const QString bonusId = newBonus(workerId, companyId, 25.5);
    seed.exec(u"update public.trip_bonuses set created_at = '2025-03-31T20:59:00Z' where id = $1"_qs,
        nlohmann::json::array({bonusId.toStdString()}));  // 22:59 in Sofia on the last day

    const PayrollCalculation result = runTask(calculator().calculate(
        PayrollCalculationRequest{worker(), PayrollKilometerSource::tachograph, QDate(2025, 3, 1), QDate(2025, 3, 31), {}, {}}));
    // Two trips but three unloadings, as the first trip has two. The per-trip rate is multiplied
    // by the latter.
    EXPECT_EQ(result.totalTrips, 2);
    EXPECT_EQ(result.totalDropoffs, 3);
    EXPECT_DOUBLE_EQ(result.totalDistance, 100.5 + 200.25 + 0.706) << "the negative day is passed over";
    // The distance of the trips is kept for comparison only; pay is worked out from the
    // tachograph's.
    EXPECT_DOUBLE_EQ(result.comparisonDistance, 305.5);
    // 301.456 km at 0.35 and three unloadings at 12.5 add up to 143.0096, which is paid as 143.01.
    EXPECT_EQ(result.baseEarnings, 143.01);  // 105.5096 + 37.50
    // 31 days at 10: the daily rate is paid for the calendar days of the period, not just for the
    // three with a record.
    EXPECT_EQ(result.dayEarnings, 310.0);
    EXPECT_EQ(result.bonusEarnings, 25.5);
    // 143.01 + 310 + 25.5.
    EXPECT_EQ(result.totalEarnings, 478.51);
    // 3, 4 and 5 March. The day with the negative distance does not count as covered, and 3 of 31
    // makes the coverage partial.
    EXPECT_EQ(result.coveredDays, 3);
    EXPECT_EQ(result.expectedDays, 31);
    EXPECT_TRUE(result.hasDistanceEvidence);
    EXPECT_FALSE(result.hasCompleteCoverage);
    // Each source is named once, although two of the three days come from the file.
    EXPECT_EQ(result.sourceLabels, (QStringList{u"DDD file"_qs, u"RangeGPS API"_qs}));
    ASSERT_EQ(result.bonuses.size(), 1);
    EXPECT_EQ(result.bonuses[0].id, bonusId);

    // Collects the keys in their stored order, so the comparison also fails if one is added,
    // dropped or moved. Such a change alters what is saved with a period.
    std::vector<std::string> keys;
    for (const auto& [key, value] : result.snapshot.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "rates", "trip_ids", "distance_source", "source_labels",
                        "has_distance_evidence", "has_complete_coverage", "coverage_status", "distance_segments", "covered_days",
                        "expected_days", "day_basis", "manual_adjustment", "computed_at"}));
    EXPECT_EQ(result.snapshot["version"], 2);
    EXPECT_EQ(result.snapshot["trip_ids"], (Json{"trip-a", "trip-b"}));
    EXPECT_EQ(result.snapshot["coverage_status"], "partial");
    EXPECT_EQ(result.snapshot["rates"], (Json{{"day", 10.0}, {"kilometer", 0.35}, {"dropoff", 12.5}}));
    EXPECT_TRUE(QString::fromStdString(result.snapshot["computed_at"]).endsWith(u'Z'));

    // Saved with its payslip and listed.
    PayrollCalculation confirmed = result;
    // Goes on to save the real result instead of made-up figures, which shows that the
    // calculator's output is accepted by the procedure as it is.
    const PayrollSaveOutcome saved = runTask(savePayrollPeriod(*owner->storage, *owner->payroll,
        PayrollSaveRequest{confirmed, QByteArray("%PDF-1.4 payslip"), std::nullopt, workerId, u"Ivan Petrov"_qs, QDate(2025, 3, 1),
            QDate(2025, 3, 31)}));
    ASSERT_EQ(saved.result, PayrollSaveResult::created);
    EXPECT_TRUE(saved.period->requiresReview) << "the coverage is partial";
    EXPECT_EQ(everyPeriod(*owner, {workerId, std::nullopt}).size(), 1);

    // Failures come before anything is read, or end it.
    Worker badRate = worker();
    badRate.perDayRate = -1;
    // The first request has an end before its start, and the second has good dates but a negative
    // rate, so each fails for its own reason.
    const struct {
        const char* why;
        PayrollCalculationRequest request;
        QString message;
    } failures[] = {
        {"end before start", {worker(), PayrollKilometerSource::tachograph, QDate(2025, 3, 2), QDate(2025, 3, 1), {}, {}},
            u"Period end must be on or after period start"_qs},
        {"negative day rate", {badRate, PayrollKilometerSource::tachograph, QDate(2025, 4, 1), QDate(2025, 4, 30), {}, {}},
            u"Daily rate must be finite and non-negative"_qs},
    };
    for (const auto& c : failures)
        EXPECT_EQ(failureCode([&] { runTask(calculator().calculate(c.request)); }), u"client: "_qs + c.message) << c.why;
    // Dated inside the period asked for below: a bonus is dated when it is stored, and that day may
    // lie after the period's end.
    const QString usd = newBonus(workerId, companyId, 5, "USD");
    // Returns the id because the helper expects a value back from the statement.
    value(u"update public.trip_bonuses set created_at = '2026-06-15T10:00:00Z' where id = $1::uuid returning id::text"_qs, usd);
    // A bonus in another currency stops the calculation; it is neither converted nor left out in
    // silence.
    EXPECT_EQ(failureCode([&] {
        runTask(calculator().calculate({worker(), PayrollKilometerSource::tachograph, QDate(2025, 1, 1), QDate(2026, 12, 31), {}, {}}));
    }),
        u"client: Bonus currency must match the EUR pay period"_qs);
}

// A period is complete only when every tachograph day of it knows its whole distance.
TEST_F(PayrollCalculatorTest, ATachographPeriodIsCompleteOnlyOverCompleteDays)
{
    const QString subject = seed.value(u"insert into public.tacho_subjects (company_id, subject_type, display_name, driver_card_number, worker_id) "
                                       "values ($1, 'driver', 'Ivan', 'CARD-2', $2) returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString(), workerId.toStdString()})).value_or(QString());
    // Writes the same 150 km for each day, whatever its coverage, so the result can differ only
    // through the coverage status.
    const auto day = [&](const char* date, const char* coverage) {
        seed.exec(u"insert into public.tacho_daily_records (company_id, subject_id, record_date, distance_km, source_type, "
                  "source_priority, distance_coverage_status) values ($1, $2, $3::date, 150, 'ddd', 100, $4)"_qs,
            nlohmann::json::array({companyId.toStdString(), subject.toStdString(), date, coverage}));
    };
    day("2025-05-01", "complete");
    day("2025-05-02", "complete");
    day("2025-05-03", "missing");
    const auto run = [&](int lastDay) {
        return runTask(calculator().calculate(
            {worker(), PayrollKilometerSource::tachograph, QDate(2025, 5, 1), QDate(2025, 5, lastDay), {}, {}}));
    };
    // Up to day 2 the records are complete. Day 3 has a record with a distance but its coverage is
    // missing, and day 4 has no record at all. Both make the period partial.
    const struct {
        int lastDay;
        bool complete;
        const char* status;
    } cases[] = {{2, true, "complete"}, {3, false, "partial"}, {4, false, "partial"}};
    for (const auto& c : cases) {
        const PayrollCalculation result = run(c.lastDay);
        EXPECT_EQ(result.hasCompleteCoverage, c.complete) << c.lastDay;
        EXPECT_EQ(result.snapshot["coverage_status"], c.status) << c.lastDay;
        EXPECT_EQ(result.snapshot["has_complete_coverage"], c.complete) << c.lastDay;
    }
    const PayrollCalculation whole = run(2);
    EXPECT_EQ(whole.coveredDays, 2);
    EXPECT_EQ(whole.totalDistance, 300);
}

TEST_F(PayrollCalculatorTest, GpsSegmentsSayWhyTheyGiveNoDistance)
{
    // Without arguments the dated assignments decide; a truck and a reason together stand for the
    // operator's review.
    const auto segments = [&](std::optional<QString> truck = {}, std::optional<QString> reason = {}) {
        return runTask(calculator().calculate({worker(), PayrollKilometerSource::gpsOdometer, QDate(2025, 3, 1), QDate(2025, 3, 31),
            truck, reason}));
    };
    const PayrollCalculation none = segments();
    // With no assignment there is still one entry, which holds just the reason, so the saved
    // snapshot explains the zero distance.
    EXPECT_EQ(none.snapshot["distance_segments"], (Json::array({Json{{"reason", "missing_assignment_history"}}})));
    EXPECT_EQ(none.snapshot["coverage_status"], "missing");
    EXPECT_EQ(none.totalDistance, 0);
    EXPECT_FALSE(none.hasDistanceEvidence);

    const QString twice = newTruck("CB1111AA");
    const QString once = newTruck("CB2222BB");
    const QString other = newTruck("CB3333CC");
    // Sofia's March 1 starts at 22:00 UTC on February 28.
    assign(twice, "2025-02-01T00:00:00Z", "2025-03-10T00:00:00Z");
    assign(twice, "2025-03-10T00:00:00Z", "2025-03-15T00:00:00Z");  // touches: merged
    // Begins at the very instant the previous assignment ends but is for another truck, so it
    // stays a segment of its own.
    assign(once, "2025-03-15T00:00:00Z", "2025-03-25T00:00:00Z");
    assign(other, "2025-03-24T23:59:00Z", nullptr);  // a minute inside the previous one; open
    // The first truck has two active links, which is ambiguous. The second has one active and one
    // inactive; the inactive one is ignored, so this truck gets as far as the account, and there
    // is none connected.
    links.links = {GpsTruckProviderLink{twice, u"acc-1"_qs, u"v1"_qs, true, std::nullopt, std::nullopt},
        GpsTruckProviderLink{twice, u"acc-1"_qs, u"v2"_qs, true, std::nullopt, std::nullopt},
        GpsTruckProviderLink{once, u"acc-1"_qs, u"v3"_qs, true, std::nullopt, std::nullopt},
        GpsTruckProviderLink{once, u"acc-1"_qs, u"v9"_qs, false, std::nullopt, std::nullopt}};
    const PayrollCalculation dated = segments();
    // A reference into the calculation above, valid as long as that one lives.
    const Json& found = dated.snapshot["distance_segments"];
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0]["truck_id"], twice.toStdString());
    EXPECT_EQ(found[0]["start"], "2025-02-28T22:00:00.000000Z") << "clipped to the period";
    EXPECT_EQ(found[0]["end_exclusive"], "2025-03-15T00:00:00.000000Z") << "the touching assignment merged";
    EXPECT_EQ(found[0]["assignment_basis"], "dated_assignment");
    EXPECT_EQ(found[0]["reason"], "missing_or_ambiguous_gps_link");
    EXPECT_EQ(found[1]["truck_id"], once.toStdString());
    EXPECT_EQ(found[1]["reason"], "gps_account_not_connected");
    // The minute shared with the previous truck yields an entry with nothing but the reason: no
    // truck is named, so no distance can be credited to either.
    EXPECT_EQ(found[2], (Json{{"reason", "overlapping_assignments"}}));
    EXPECT_EQ(dated.snapshot["coverage_status"], "missing");
    EXPECT_FALSE(dated.hasCompleteCoverage);

    // A truck confirmed by the operator replaces the dated assignments; a blank reason is no review.
    const PayrollCalculation reviewed = segments(other, u"  drove the spare truck  "_qs);
    // One segment for the whole period instead of the three found from the assignments.
    ASSERT_EQ(reviewed.snapshot["distance_segments"].size(), 1);
    const Json& segment = reviewed.snapshot["distance_segments"][0];
    EXPECT_EQ(segment["assignment_basis"], "operator_review");
    EXPECT_EQ(segment["assignment_review_reason"], "drove the spare truck");
    EXPECT_EQ(segment["end_exclusive"], "2025-03-31T21:00:00.000000Z") << "Sofia's April 1, in summer time";
    EXPECT_EQ(segment["reason"], "missing_or_ambiguous_gps_link");
    // Here the reason is kept just as it was typed, while the segment above holds it trimmed.
    EXPECT_EQ(reviewed.snapshot["reviewed_period_truck_assignment"],
        (Json{{"truck_id", other.toStdString()}, {"reason", "  drove the spare truck  "}, {"period_start", "2025-03-01"},
            {"period_end", "2025-03-31"}}));
    // A truck without a real reason is not accepted as a review, so the three dated segments are
    // back.
    EXPECT_EQ(segments(other, u"  "_qs).snapshot["distance_segments"].size(), 3);
}

// The creation form without its widgets: calculate, adjust with a reason, export into the
// documents folder under the worker's own name, save with the payslip, and refuse a date out of order.
TEST_F(PayrollCalculatorTest, TheFormCalculatesExportsAndSaves)
{
    // Real PDF resources are used, so the export below writes an actual file; the company profile
    // is left empty.
    PdfResources resources{PdfResourceSettings::defaults(), testing::systemClock()};
    PayslipDocumentService documents(resources, []() -> QCoro::Task<std::optional<CompanyProfile>> { co_return std::nullopt; },
        testing::systemClock());
    testing::TempDir folder;
    // Stands in for the screen and records what the form asks of it, so messages, opened files and
    // saves can be checked without widgets.
    struct Host final : PayrollFormHost {
        // Answers with the date the test has set and ignores the limits it is given, so the form
        // has to check the date for itself.
        QCoro::Task<std::optional<QDate>> pickDate(QDate, QDate, QDate) override { co_return nextPick; }
        QCoro::Task<std::optional<std::pair<QString, QString>>> reviewTruck() override { co_return std::nullopt; }
        bool openFile(const QString& path) override
        {
            opened << path;
            return true;
        }
        void showMessage(TextPair text, QString detail) override { messages << text.english() + detail; }
        void saved() override { ++savedCount; }
        QString documentsFolder() const override { return folder; }
        QString folder;
        QStringList messages;
        QStringList opened;
        int savedCount = 0;
        std::optional<QDate> nextPick;
    } host;
    host.folder = folder.path();
    // References into the host, not copies, so they follow what the form does to it later.
    QStringList& messages = host.messages;
    QStringList& opened = host.opened;
    std::optional<QDate>& nextPick = host.nextPick;
    // Declared before the form that is built on it, so it is destroyed after the form.
    PayrollCalculator calc = calculator();
    PayrollPeriodForm form(calc, documents, *owner->storage, *owner->payroll, testing::systemClock(), host, u"bg"_qs);

    Worker cyrillic = worker();
    cyrillic.name = u"Иван Петров"_qs;
    form.selectWorker(cyrillic);
    form.setDates(QDate(2025, 3, 1), QDate(2025, 3, 31));
    runTask(form.runPayrollCalculation(PayrollKilometerSource::tachograph));
    ASSERT_TRUE(form.calculation());
    EXPECT_EQ(form.kilometerSource(), KilometerSource::tachograph);
    // Left empty and not filled with 0, so that a missing distance cannot be saved as if it had
    // been measured.
    EXPECT_TRUE(form.inputs.kmQuantity.isEmpty()) << "no tachograph evidence";
    EXPECT_FALSE(form.canSavePayroll()) << "the kilometres are empty";
    // A decimal comma has to be understood; the stored row below shows 1234.5.
    form.inputs.kmQuantity = u"1234,5"_qs;
    // The field was set directly, so the totals have to be worked out again by hand before the
    // form is asked whether it can save.
    recomputeBreakdownTotal(form.inputs);
    EXPECT_FALSE(form.canSavePayroll()) << "typed kilometres need a reason";
    form.inputs.adjustmentReason = u"Odometer photo"_qs;
    ASSERT_TRUE(form.canSavePayroll());

    runTask(form.exportPayrollPdf());
    ASSERT_EQ(opened.size(), 1);
    // The exported file keeps the Cyrillic name. In the stored name its letters drop out and just
    // the space leaves an underscore, which gives the three in a row expected below.
    EXPECT_EQ(opened[0], folder.filePath(u"payroll_Иван_Петров_20250301_20250331.pdf"_qs));
    EXPECT_TRUE(QFile::exists(opened[0]));
    EXPECT_EQ(messages.last(), u"PDF exported successfully"_qs);

    runTask(form.createPayrollPeriod());
    EXPECT_EQ(messages.last(), u"Payroll period created"_qs);
    EXPECT_EQ(host.savedCount, 1);
    // The values come back as text, so the flag is compared with "t" and the distance with
    // "1234.5".
    const nlohmann::json row = seed.rows(u"select pdf_file_name, requires_review, total_distance::float8 as km, "
                                         "calculation_snapshot ->> 'manual_reason' as reason from public.payroll_periods where worker_id = $1"_qs,
        nlohmann::json::array({workerId.toStdString()}))[0];
    EXPECT_EQ(row["pdf_file_name"], "payroll___20250301_20250331.pdf");
    // Typed kilometres are a manual change, so the period has to be reviewed before approval.
    EXPECT_EQ(row["requires_review"], "t");
    EXPECT_EQ(row["km"], "1234.5");
    EXPECT_EQ(row["reason"], "Odometer photo");
    EXPECT_EQ(payslipsOf(workerId), u"1"_qs);

    // Two days before the start. Passing false picks the end of the period, so this date must be
    // refused and the end must stay as it was.
    nextPick = QDate(2025, 2, 27);
    runTask(form.pickPayrollDate(false));
    EXPECT_EQ(messages.last(), u"Please enter a valid date"_qs);
    EXPECT_EQ(form.periodEnd(), QDate(2025, 3, 31));
    nextPick = QDate(2025, 4, 30);
    runTask(form.pickPayrollDate(false));
    EXPECT_EQ(form.periodEnd(), QDate(2025, 4, 30));
    // The figures were worked out for March, so moving the end blocks saving until they are
    // calculated again.
    EXPECT_TRUE(form.needsRecalculation());
    EXPECT_FALSE(form.canSavePayroll());
}

// One signed-in account "acc-r" (RangeGPS or AdvanceGPS), served by the local fakes on 127.0.0.1.
class OneSignedInAccount final : public GpsAccountRegistry {
public:
    // Refers to the client without owning it, so the client must outlive the registry. The id must
    // match the one that the links resolve to.
    explicit OneSignedInAccount(GpsProviderClient& client, QString id = u"acc-r"_qs) : m_client(client), m_id(std::move(id)) {}
    bool hasClientForAccount(const QString& id) const override { return id == m_id; }
    GpsProviderClient* clientForAccount(const QString& id) const override { return hasClientForAccount(id) ? &m_client : nullptr; }
    QList<GpsAccount> enabledAccounts() const override
    {
        GpsAccount account;
        account.id = m_id;
        account.provider = m_client.provider();
        account.isEnabled = true;
        return {account};
    }
    QCoro::Task<void> signInRememberedAccounts() override { co_return; }
    // Gives no points, so a distance found in these tests must have been read through the
    // provider's client.
    QCoro::Task<QList<GpsHistoryPoint>> history(QString, QString, Instant, Instant) override { co_return {}; }

private:
    GpsProviderClient& m_client;
    QString m_id;
};

TEST_F(PayrollCalculatorTest, GpsOdometersComeFromTheProvidersReadings)
{
    testing::FakeHttpServer server;
    testing::RangeGpsFake fake{server};
    RangeGpsClient range{makeGpsServiceClient(fake.host(), std::nullopt, testing::systemClock()), testing::systemClock()};
    // Bound under the same id as the registry's account, which is the one the links below name.
    range.bindAccount(u"acc-r"_qs, u"Range"_qs);
    ASSERT_TRUE(runTask(range.login(QString::fromLatin1(testing::RangeGpsFake::kUser), QString::fromLatin1(testing::RangeGpsFake::kPassword))));
    OneSignedInAccount accounts(range);
    PayrollCalculator gps(*owner->client, *owner->payroll, [this](QString w, QDate a, QDate b) { return givenTrips(w, a, b); }, links,
        accounts, testing::systemClock());

    const QString truck = newTruck("CA1234AB");
    assign(truck, "2025-02-01T00:00:00Z", nullptr);
    // Replaces the link for each call and changes nothing but the time at which it was made, so
    // differences in coverage come from that alone.
    const auto run = [&](std::optional<Instant> linkedAt) {
        links.links = {GpsTruckProviderLink{truck, u"acc-r"_qs, u"1001"_qs, true, linkedAt, std::nullopt}};
        return runTask(gps.calculate({worker(), PayrollKilometerSource::gpsOdometer, QDate(2025, 3, 1), QDate(2025, 3, 2), {}, {}}));
    };

    const PayrollCalculation linked = run(*Instant::parseIso(u"2025-01-10T00:00:00Z"));
    const Json segment = linked.snapshot["distance_segments"][0];
    // A reason is written only when a segment gives no distance, so its absence is the sign of
    // success.
    EXPECT_FALSE(segment.contains("reason")) << segment.dump();
    EXPECT_EQ(segment["source"], "RangeGPS odometer");
    EXPECT_EQ(segment["provider_account_id"], "acc-r");
    EXPECT_EQ(segment["provider_vehicle_id"], "1001");
    EXPECT_EQ(segment["coverage_basis"], "validated_period_odometer_endpoints");
    EXPECT_EQ(segment["daily_breakdown_available"], false);
    EXPECT_EQ(segment["coverage"], "complete") << "readings from the start to the end of the span";
    EXPECT_EQ(segment["start"], "2025-02-28T22:00:00.000000Z");
    // Midnight after 2 March in Sofia, which is still two hours ahead of UTC at this date.
    EXPECT_EQ(segment["end_exclusive"], "2025-03-02T22:00:00.000000Z");
    EXPECT_TRUE(linked.hasDistanceEvidence);
    EXPECT_EQ(linked.totalDistance, segment["distance_km"].get<double>());
    EXPECT_EQ(linked.sourceLabels, QStringList{u"RangeGPS odometer"_qs});
    EXPECT_EQ(linked.coveredDays, 2) << "the Sofia days of the first and the last reading";
    EXPECT_EQ(linked.snapshot["coverage_status"], "complete");
    // Proves that the provider was really asked and that the distance did not come from somewhere
    // else.
    EXPECT_FALSE(fake.historyWindows().isEmpty());

    // A link made during the span proves only the rest of it; one made after it proves nothing.
    const PayrollCalculation partly = run(*Instant::parseIso(u"2025-03-01T12:00:00Z"));
    EXPECT_EQ(partly.snapshot["distance_segments"][0]["coverage"], "partial");
    EXPECT_EQ(partly.snapshot["coverage_status"], "partial");
    const PayrollCalculation late = run(*Instant::parseIso(u"2025-03-05T00:00:00Z"));
    // The link dates from after the period, so the vehicle cannot be shown to have been on this
    // truck then, and no distance is credited.
    EXPECT_EQ(late.snapshot["distance_segments"][0]["reason"], "gps_link_not_historically_verified");
    EXPECT_EQ(late.snapshot["coverage_status"], "missing");

    // A link names the company's stored login, which the registry's account (of its own id) stands
    // for: the odometer is read through that account; a login no account stands for is not connected.
    const struct {
        // The registry knows the account as acc-r, whereas the link names login-r. The map
        // connects the two; with an empty map the login counts as not connected.
        const char* why;
        QHash<QString, QString> storedLogins;
        bool read;
    } logins[] = {
        {"the account stands for the login", {{u"acc-r"_qs, u"login-r"_qs}}, true},
        {"no account stands for it", {}, false},
    };
    for (const auto& c : logins) {
        links.storedLogins = c.storedLogins;
        links.links = {GpsTruckProviderLink{truck, u"login-r"_qs, u"1001"_qs, true, *Instant::parseIso(u"2025-01-10T00:00:00Z"), std::nullopt}};
        const PayrollCalculation stored
            = runTask(gps.calculate({worker(), PayrollKilometerSource::gpsOdometer, QDate(2025, 3, 1), QDate(2025, 3, 2), {}, {}}));
        const Json first = stored.snapshot["distance_segments"][0];
        EXPECT_EQ(stored.hasDistanceEvidence, c.read) << c.why << ": " << first.dump();
        if (c.read) {
            // The snapshot names the stored login that the link holds, not the registry's own id
            // for the account.
            EXPECT_EQ(first["provider_account_id"], "login-r") << c.why;
            EXPECT_EQ(stored.totalDistance, linked.totalDistance) << c.why;
        } else {
            EXPECT_EQ(first["reason"], "gps_account_not_connected") << c.why;
        }
    }
    // Back to no map given, where the base class decides again.
    links.storedLogins.reset();
}

// Movement days: the distinct Sofia days with a moving AdvanceGPS sample of the truck's one
// active link; every shortfall is a message and stores nothing.
TEST_F(PayrollCalculatorTest, VehicleMovementDaysCountTheDaysTheTruckMoved)
{
    testing::FakeHttpServer server;
    testing::AdvanceGpsFake advanceFake{server};
    testing::RangeGpsFake rangeFake{server};
    // Both clients are bound under the same account id, so one link fits either registry and the
    // provider is the only difference between them.
    AdvanceGpsClient advance{makeGpsServiceClient(advanceFake.host(), std::nullopt, testing::systemClock()), testing::systemClock()};
    advance.bindAccount(u"acc-r"_qs, u"Advance"_qs);
    ASSERT_TRUE(runTask(advance.login(QString::fromLatin1(testing::AdvanceGpsFake::kUser),
        QString::fromLatin1(testing::AdvanceGpsFake::kPassword))));
    RangeGpsClient range{makeGpsServiceClient(rangeFake.host(), std::nullopt, testing::systemClock()), testing::systemClock()};
    range.bindAccount(u"acc-r"_qs, u"Range"_qs);
    ASSERT_TRUE(runTask(range.login(QString::fromLatin1(testing::RangeGpsFake::kUser), QString::fromLatin1(testing::RangeGpsFake::kPassword))));
    OneSignedInAccount advanceAccount(advance);
    OneSignedInAccount rangeAccount(range);
    const auto calculatorWith = [&](GpsAccountRegistry& accounts) {
        return PayrollCalculator(*owner->client, *owner->payroll, [this](QString w, QDate a, QDate b) { return givenTrips(w, a, b); },
            links, accounts, testing::systemClock());
    };
    // Three calculators that differ just in the accounts they see: AdvanceGPS, RangeGPS and none
    // signed in.
    PayrollCalculator withAdvance = calculatorWith(advanceAccount);
    PayrollCalculator withRange = calculatorWith(rangeAccount);
    PayrollCalculator signedOut = calculatorWith(noAccounts);

    const QString truck = newTruck("CA1111AA");
    const GpsTruckProviderLink link{truck, u"acc-r"_qs, u"V-1"_qs, true, std::nullopt, std::nullopt};
    // Each case sets up one obstacle and leaves the rest in order. Two equal links are refused
    // with the same message as none, because neither leaves a single vehicle to ask.
    const struct {
        const char* why;
        PayrollCalculator* calculator;
        QString truck;
        QList<GpsTruckProviderLink> links;
        QString message;
    } refusals[] = {
        {"no truck row", &withAdvance, u"00000000-0000-0000-0000-000000000000"_qs, {link}, u"Truck not found"_qs},
        {"no link", &withAdvance, truck, {}, u"No GPS vehicle matches truck plate: CA1111AA"_qs},
        {"two links", &withAdvance, truck, {link, link}, u"No GPS vehicle matches truck plate: CA1111AA"_qs},
        {"signed out", &signedOut, truck, {link}, u"No GPS vehicles available. Please log in to GPS."_qs},
        {"a stored login no account stands for", &withAdvance, truck,
            {GpsTruckProviderLink{truck, u"login-other"_qs, u"V-1"_qs, true, std::nullopt, std::nullopt}},
            u"No GPS vehicles available. Please log in to GPS."_qs},
        {"not AdvanceGPS", &withRange, truck, {link}, u"GPS service does not support work days"_qs},
    };
    for (const auto& c : refusals) {
        links.links = c.links;
        const VehicleMovementDays counted = runTask(c.calculator->countVehicleMovementDays(c.truck, QDate(2025, 3, 1), QDate(2025, 3, 3)));
        // No number is given on failure, not even 0, so a shortfall cannot be taken for a truck
        // that stood still.
        EXPECT_FALSE(counted.days) << c.why;
        EXPECT_EQ(counted.failure.english() + counted.detail, c.message) << c.why;
    }

    // Through the form: the fake's vehicle moves every hour of every day.
    links.links = {link};
    PdfResources resources{PdfResourceSettings::defaults(), testing::systemClock()};
    PayslipDocumentService documents(resources, []() -> QCoro::Task<std::optional<CompanyProfile>> { co_return std::nullopt; },
        testing::systemClock());
    // Only the messages matter here; the other answers are empty because this path does not need
    // them.
    struct Host final : PayrollFormHost {
        QCoro::Task<std::optional<QDate>> pickDate(QDate, QDate, QDate) override { co_return std::nullopt; }
        QCoro::Task<std::optional<std::pair<QString, QString>>> reviewTruck() override { co_return std::nullopt; }
        bool openFile(const QString&) override { return false; }
        void showMessage(TextPair text, QString detail) override { messages << text.english() + detail; }
        void saved() override {}
        QString documentsFolder() const override { return {}; }
        QStringList messages;
    } host;
    PayrollPeriodForm form(withAdvance, documents, *owner->storage, *owner->payroll, testing::systemClock(), host, u"en"_qs);
    // Called before a worker is chosen, so this must end in a message and not in a request.
    runTask(form.loadVehicleMovementDays());
    EXPECT_EQ(host.messages, QStringList{u"Worker has no assigned truck"_qs}) << "no worker chosen";
    Worker driver = worker();
    driver.truckId = truck;
    form.selectWorker(driver);
    form.setDates(QDate(2025, 3, 1), QDate(2025, 3, 3));
    runTask(form.loadVehicleMovementDays());
    // Still the one message from before: the successful count adds none.
    EXPECT_EQ(host.messages.size(), 1) << host.messages.join(u'|').toStdString();
    EXPECT_EQ(form.inputs.vehicleMovementDays, 3);
    EXPECT_FALSE(form.loadingMovementDays());
    const QList<QUrlQuery> windows = advanceFake.requestsOf(u"api_get_detailed_history"_qs);
    ASSERT_FALSE(windows.isEmpty());
    // Midnight of 1 March in Sofia is 22:00 UTC on 28 February, which is 23:00 on a clock one hour
    // ahead of UTC.
    EXPECT_EQ(windows.first().queryItemValue(u"start_date"_qs, QUrl::FullyDecoded), u"2025-02-28 23:00:00"_qs)
        << "from the first Sofia midnight, on the provider's Central European clock";
    // Only the end moves, by one day, and that is enough: a count of three days must not be paid
    // for a period of four.
    form.setDates(QDate(2025, 3, 1), QDate(2025, 3, 4));
    EXPECT_FALSE(form.inputs.vehicleMovementDays) << "a new period forgets the count";
}

// The company's stored GPS login and truck link, read through the GPS area's own repository: a
// linked truck's month is paid from its provider's odometer, and an unlinked one says why not.
TEST_F(PayrollCalculatorTest, StoredGpsLinksGiveTheTrucksOdometerDistance)
{
    const QString login = seed.value(u"insert into public.gps_geofence_accounts (company_id, provider, label, username) "
                                     "values ($1, 'range_gps', 'Range main', 'fleet') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    const QString linked = newTruck("CA1234AB");
    const QString unlinked = newTruck("CA9999AB");
    // The link carries the login's id twice, as text and as a reference to the stored account. It
    // dates from before the period, so the whole span is proven.
    seed.exec(u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, geofence_account_id, "
              "provider_vehicle_id, created_at) values ($1, $2, $3, $4::uuid, '1001', '2025-01-10T00:00:00Z')"_qs,
        nlohmann::json::array({companyId.toStdString(), linked.toStdString(), login.toStdString(), login.toStdString()}));
    // The first truck's assignment ends at the instant the second's begins, so there are two
    // segments with neither a gap nor an overlap between them.
    assign(linked, "2025-02-01T00:00:00Z", "2025-03-02T10:00:00Z");
    assign(unlinked, "2025-03-02T10:00:00Z", nullptr);

    testing::FakeHttpServer server;
    testing::RangeGpsFake fake{server};
    RangeGpsClient range{makeGpsServiceClient(fake.host(), std::nullopt, testing::systemClock()), testing::systemClock()};
    // The client is bound under the id of the stored login, so link, registry and client all speak
    // of the same account.
    range.bindAccount(login, u"Range main"_qs);
    ASSERT_TRUE(runTask(range.login(QString::fromLatin1(testing::RangeGpsFake::kUser), QString::fromLatin1(testing::RangeGpsFake::kPassword))));
    OneSignedInAccount accounts(range, login);
    // The real repository takes the place of the given links used elsewhere, so the stored rows
    // themselves are read.
    BackendGpsFleetLinkRepository stored(*owner->client);
    PayrollCalculator gps(*owner->client, *owner->payroll, [this](QString w, QDate a, QDate b) { return givenTrips(w, a, b); }, stored,
        accounts, testing::systemClock());

    const PayrollCalculation result =
        runTask(gps.calculate({worker(), PayrollKilometerSource::gpsOdometer, QDate(2025, 3, 1), QDate(2025, 3, 3), {}, {}}));
    const Json segments = result.snapshot["distance_segments"];
    ASSERT_EQ(segments.size(), 2u) << segments.dump();
    EXPECT_EQ(segments[0]["truck_id"], linked.toStdString());
    EXPECT_FALSE(segments[0].contains("reason")) << segments[0].dump();
    EXPECT_EQ(segments[0]["source"], "RangeGPS odometer");
    EXPECT_EQ(segments[0]["provider_account_id"], login.toStdString());
    EXPECT_EQ(segments[0]["provider_vehicle_id"], "1001");
    EXPECT_EQ(segments[1]["truck_id"], unlinked.toStdString());
    EXPECT_EQ(segments[1]["reason"], "missing_or_ambiguous_gps_link");
    EXPECT_TRUE(result.hasDistanceEvidence);
    // The total is the first truck's distance alone; nothing is estimated for the second.
    EXPECT_EQ(result.totalDistance, segments[0]["distance_km"].get<double>());
    EXPECT_EQ(result.snapshot["coverage_status"], "partial") << "the second truck gives no distance";

    // The login signed out: the link's account is not connected.
    OneSignedInAccount elsewhere(range, u"another-login"_qs);
    // The same signed-in client under another id. The stored link does not change, so the
    // different result comes from the registry no longer knowing the link's account.
    PayrollCalculator signedOut(*owner->client, *owner->payroll, [this](QString w, QDate a, QDate b) { return givenTrips(w, a, b); },
        stored, elsewhere, testing::systemClock());
    const PayrollCalculation none =
        runTask(signedOut.calculate({worker(), PayrollKilometerSource::gpsOdometer, QDate(2025, 3, 1), QDate(2025, 3, 3), {}, {}}));
    EXPECT_EQ(none.snapshot["distance_segments"][0]["reason"], "gps_account_not_connected");
    // The first segment lost its account and the second had no link from the start, so no distance
    // is left and the coverage falls from partial to missing.
    EXPECT_EQ(none.snapshot["coverage_status"], "missing");
}

} // namespace
} // namespace quorvane

// The driver advances against the real local backend: the menu's gate, open only for the
// non-drivers of the configured company, and the advances with their encrypted notes, which a
// driver cannot read.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/LocalPreferences.h"
#include "core/util/PreferenceKeys.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/tests/data/CompanyDataFixture.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/AdvancesGate.h"
#include "domain/workers/WorkerProviders.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QUuid>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CompanyDataTest;
using testing::runTask;
using testing::waitUntil;

// Reads the gate for four pairs of reader and configured company. It opens for one: a reader who
// is no driver and whose own company is the configured one.
TEST_F(CompanyDataTest, TheAdvancesGateOpensForNonDriversOfTheConfiguredCompany)
{
    auto driver = testing::newBackendClient();
    const QString driverId = signIn(*driver, companyId, u"driver"_qs);
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    // Each closed case differs from the open one in a single point: another company configured,
    // none configured, or a driver as the reader.
    const struct {
        BackendClient* reader;
        QString readerId;
        QString configured;
        bool visible;
    } cases[] = {
        {client.get(), userId, companyId, true},
        {client.get(), userId, otherCompany, false},
        {client.get(), userId, QString(), false},
        {driver.get(), driverId, companyId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured.toStdString() + (c.reader == driver.get() ? " driver" : " owner"));
        // New containers for each case, so neither a membership nor a gate value is carried over
        // from the one before.
        ProviderContainer application({overrideBackendClient(*c.reader), overrideCustomersRepository(),
            localPreferenceStoreProvider.overrideWithValue(preferences.factory()),
            advancesCompanyIdProvider.overrideWithValue(c.configured)}, testing::systemClock());
        // The scope is given, so that no sign-in handling of the account runs beside the gate.
        ProviderContainer container(application, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(c.readerId),
                storageScopeKeyProvider.overrideWithValue(storageScopeKey(companyId, c.readerId))});
        // Held in a variable to the end of the case, so the gate stays listened to while the
        // membership loads.
        auto listener = container.listen(advancesMenuVisibleProvider);
        EXPECT_FALSE(container.read(advancesMenuVisibleProvider)); // closed while the membership loads
        // Waits for the membership and not for the gate. In three cases the gate is closed before
        // and after loading, so waiting on it could not tell a decision from a start value.
        ASSERT_TRUE(waitUntil([&] {
            const auto& member = container.read(currentCompanyMemberProvider);
            return member.hasValue() && member.value().has_value();
        }));
        // The membership is of the fixture's company whatever is configured, so a closed gate
        // comes from the comparison and not from a missing member.
        EXPECT_EQ(container.read(currentCompanyMemberProvider).value()->companyId, companyId);
        EXPECT_EQ(container.read(advancesMenuVisibleProvider), c.visible);
    }
}

TEST_F(CompanyDataTest, DriverAdvancesWithTheirEncryptedNotes)
{
    const Json worker = insert(u"workers"_qs, {{"name", "Advance Driver"}});
    // The row below is inserted by SQL, past the repository that would encrypt the note, so the
    // test encrypts it itself.
    const QString note = encryption.service.encryptNow(u"For the Plovdiv trip"_qs);
    // The setting is switched on first; the tests of this file do so before they work with
    // advances.
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.driver_advances (company_id, worker_id, issued_on, amount_cents, note) "
              "values ($1, $2, '2025-03-07', 125000, $3)"_qs,
        nlohmann::json::array({companyId.toStdString(), worker["id"], note.toStdString()}));
    // Cleared after the note is encrypted and before the account opens, so reading the note back
    // cannot lean on what the encryption above left in the service.
    encryption.service.clear();

    ProviderContainer& container = openAccount();
    const AdvanceWorkspace workspace = runTask(readFuture(container, advanceWorkspaceProvider));
    // Stops the test if the list is empty, as the first advance is read next.
    ASSERT_EQ(workspace.advances.size(), 1);
    EXPECT_EQ(workspace.advances[0].note, u"For the Plovdiv trip"_qs);
    // Amounts are whole cents: 125000 is 1250.00.
    EXPECT_EQ(workspace.advances[0].amountCents, 125000);
    EXPECT_TRUE(workspace.today.isValid());

    auto driver = testing::newBackendClient();
    signIn(*driver, companyId, u"driver"_qs);
    // The driver is refused with an error, not given an empty list. The repository shares the
    // fixture's encryption, so the refusal comes from the backend and not from a missing key.
    EXPECT_THROW(runTask(AdvancesRepository(*driver, encryption.fields).loadWorkspace()), BackendException);
}

// A new random id for each call. A test that repeats a request keeps the id in a variable; calling
// this in the argument list makes every request a new one.
QString newRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Runs the call and returns the code of the backend's refusal, or an empty string when it goes
// through. Other exceptions are not caught and fail the test.
QString failureCode(auto&& run)
{
    try {
        run();
    } catch (const BackendException& error) {
        return error.code();
    }
    return {};
}

// One instalment. The month is given by its first day, the form in which the loaded salary months
// are compared as well.
ScheduleEntry entry(int year, int month, qint64 cents)
{
    return ScheduleEntry{QDate(year, month, 1), cents};
}

// The five writing procedures through the repository: a repeated request id answers the first
// result, schedules and allocations are held to their limits, a stale revision is 40001, a void
// waits for the reversals, and repeating a reversal or a void changes nothing.
TEST_F(CompanyDataTest, AdvancesAreCreatedRescheduledDeductedReversedAndVoided)
{
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const QString workerId = QString::fromStdString(insert(u"workers"_qs, {{"name", "Advance Driver"}})["id"]);
    // A second worker of the same company, so the refusal of a deduction for the wrong worker is
    // not one for the wrong company.
    const QString otherWorker = QString::fromStdString(insert(u"workers"_qs, {{"name", "Other Driver"}})["id"]);
    AdvancesRepository repository(*client, encryption.fields);
    // Runs a query that returns one value, with the company's id as its only parameter. A null
    // result becomes an empty string.
    const auto count = [&](const char* sql) {
        return seed.value(QString::fromLatin1(sql), nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    };

    // Kept in a variable because both attempts must send the same id; that is what makes the
    // second a repeat and not another advance.
    const QString created = newRequestId();
    for (int attempt = 0; attempt < 2; ++attempt)
        runTask(repository.createAdvance(100000, QDate(2025, 3, 7), u"   "_qs, created,
            {entry(2025, 3, 50000), entry(2025, 4, 50000)}, workerId));
    EXPECT_EQ(count("select count(*) from public.driver_advances where company_id = $1"), u"1"_qs) << "the repeat answered the first";
    // The note was only spaces, and it is stored as null and not as an encrypted blank.
    EXPECT_EQ(count("select count(*) from public.driver_advances where company_id = $1 and note is null"), u"1"_qs);

    // Each schedule breaks one rule for an advance of 100000 paid out on 7 March 2025. The first
    // adds up to 99999; the third starts in February, while March itself, the month of the payout,
    // was accepted above.
    const struct {
        const char* why;
        QList<ScheduleEntry> schedule;
    } badSchedules[] = {
        {"short of the amount", {entry(2025, 3, 50000), entry(2025, 4, 49999)}},
        {"a month twice", {entry(2025, 3, 50000), entry(2025, 3, 50000)}},
        {"before the payout's month", {entry(2025, 2, 50000), entry(2025, 4, 50000)}},
        {"a zero instalment", {entry(2025, 3, 100000), entry(2025, 4, 0)}},
        {"no months", {}},
        {"more than 120 months", [] {
             QList<ScheduleEntry> months;
             // Makes 121 months that still add up to the advance: 99880 in the first and 1 in each
             // of the other 120. Only their number can be the reason for the refusal.
             for (int i = 0; i < 121; ++i)
                 months.append(ScheduleEntry{QDate(2025, 3, 1).addMonths(i), i == 0 ? 100000 - 120 : 1});
             return months;
         }()},
    };
    // Every attempt has a new request id. With the one used above, the stored result would answer
    // and the schedule would not be judged.
    for (const auto& c : badSchedules)
        EXPECT_EQ(failureCode([&] { runTask(repository.createAdvance(100000, QDate(2025, 3, 7), {}, newRequestId(), c.schedule, workerId)); }),
            u"P0001"_qs) << c.why;
    EXPECT_EQ(count("select count(*) from public.driver_advances where company_id = $1"), u"1"_qs);

    AdvanceWorkspace workspace = runTask(repository.loadWorkspace());
    ASSERT_EQ(workspace.advances.size(), 1);
    ASSERT_EQ(workspace.installments.size(), 2);
    // A copy, because workspace is loaded again below while this advance, with its revision at
    // this point, is still needed.
    const DriverAdvance advance = workspace.advances[0];
    // The instalments come by month, so the first is March; the check below confirms it.
    const QString march = workspace.installments[0].id;
    EXPECT_EQ(workspace.installments[0].salaryMonth, QDate(2025, 3, 1));

    // Deductions: only to the worker's open instalments, within what is left, not before the payout.
    const struct {
        const char* why;
        QString worker;
        qint64 cents;
        QDate on;
    } badDeductions[] = {
        {"more than the instalment holds", workerId, 50001, QDate(2025, 4, 1)},
        {"before the payout", workerId, 100, QDate(2025, 3, 6)},
        {"another worker's instalment", otherWorker, 100, QDate(2025, 4, 1)},
        {"nothing", workerId, 0, QDate(2025, 4, 1)},
    };
    for (const auto& c : badDeductions)
        EXPECT_EQ(failureCode([&] { runTask(repository.recordDeduction({{march, c.cents}}, c.on, newRequestId(), QDate(2025, 3, 1), c.worker)); }),
            u"P0001"_qs) << c.why;
    const QString deducted = newRequestId();
    // The same id is sent twice, and 20000 must be taken once. A second deduction would still fit
    // the instalment, so only the id holds it back.
    for (int attempt = 0; attempt < 2; ++attempt)
        runTask(repository.recordDeduction({{march, 20000}}, QDate(2025, 4, 1), deducted, QDate(2025, 3, 1), workerId));
    EXPECT_EQ(count("select count(*) || '/' || sum(amount_cents) from public.driver_advance_deductions where company_id = $1"),
        u"1/20000"_qs);
    // 50000 less the 20000 taken leaves 30000, so 30001 is one cent over. The limit counts earlier
    // deductions and not just the instalment's full amount.
    EXPECT_EQ(failureCode([&] { runTask(repository.recordDeduction({{march, 30001}}, QDate(2025, 4, 2), newRequestId(), QDate(2025, 3, 1), workerId)); }),
        u"P0001"_qs) << "30000 are left of the instalment";

    // Reschedule: the revision of the loaded advance; a stale one is refused.
    DriverAdvance stale = advance;
    // One below the loaded revision, as if the advance had been changed by someone else since it
    // was read.
    stale.revision = advance.revision - 1;
    // The schedule of 80000 is the right sum here, so the revision alone is the reason for this
    // refusal.
    EXPECT_EQ(failureCode([&] { runTask(repository.rescheduleAdvance(stale, newRequestId(), {entry(2025, 5, 80000)})); }), u"40001"_qs);
    // 100000 was the whole advance, but 20000 is deducted already, so only 80000 may be scheduled
    // again.
    EXPECT_EQ(failureCode([&] { runTask(repository.rescheduleAdvance(advance, newRequestId(), {entry(2025, 5, 100000)})); }), u"P0001"_qs)
        << "the new schedule must add up to what is left";
    const QString rescheduled = newRequestId();
    // The advance was loaded before the deduction and its revision is still accepted: a deduction
    // does not raise it.
    runTask(repository.rescheduleAdvance(advance, rescheduled, {entry(2025, 5, 40000), entry(2025, 6, 40000)}));
    // The repeat sends a revision that the call before has outdated. It succeeds because the known
    // request id is answered first, and the revision below has gone up by one and not by two.
    runTask(repository.rescheduleAdvance(advance, rescheduled, {entry(2025, 5, 40000), entry(2025, 6, 40000)}));
    workspace = runTask(repository.loadWorkspace());
    EXPECT_EQ(workspace.advances[0].revision, advance.revision + 1);
    // Old instalments are retired and keep their full 50000, so their deductions still have a row
    // to refer to. The new ones add up to the 80000 that was left.
    EXPECT_EQ(count("select string_agg(to_char(salary_month, 'YYYY-MM') || ':' || amount_cents || ':' || is_retired, ' ' "
                    "order by salary_month) from public.driver_advance_installments where company_id = $1"),
        u"2025-03:50000:true 2025-04:50000:true 2025-05:40000:false 2025-06:40000:false"_qs);
    // Creating and rescheduling are the two events; the deduction adds none to this list.
    ASSERT_EQ(workspace.events.size(), 2);
    EXPECT_EQ(workspace.events[1].kind, u"rescheduled"_qs);
    // The schedule before is given by what was still open: March as 50000 - 20000 = 30000, April
    // untouched. Both sides therefore add up to 80000.
    EXPECT_EQ(workspace.events[1].beforeSchedule, (QList<ScheduleEntry>{entry(2025, 3, 30000), entry(2025, 4, 50000)}));
    EXPECT_EQ(workspace.events[1].afterSchedule, (QList<ScheduleEntry>{entry(2025, 5, 40000), entry(2025, 6, 40000)}));

    // A void waits for the reversal; repeats of either change nothing.
    const QString deductionId = workspace.deductions[0].id;
    // While a deduction stands the advance cannot be voided, so the reversal has to come first.
    EXPECT_EQ(failureCode([&] { runTask(repository.voidAdvance(advance.id)); }), u"P0001"_qs);
    runTask(repository.reverseDeduction(deductionId));
    // The time of the first reversal is kept to compare with. A repeat that wrote again would move
    // it, even though the row would look voided either way.
    const QString reversedAt = count("select voided_at::text from public.driver_advance_deductions where company_id = $1");
    runTask(repository.reverseDeduction(deductionId));
    EXPECT_EQ(count("select voided_at::text from public.driver_advance_deductions where company_id = $1"), reversedAt);
    runTask(repository.voidAdvance(advance.id));
    const QString voidedAt = count("select voided_at::text from public.driver_advances where company_id = $1");
    EXPECT_FALSE(voidedAt.isEmpty());
    runTask(repository.voidAdvance(advance.id));
    EXPECT_EQ(count("select voided_at::text from public.driver_advances where company_id = $1"), voidedAt);
    // A reversal marks the deduction and does not delete it, so the count is still one.
    EXPECT_EQ(count("select count(*) from public.driver_advance_deductions where company_id = $1"), u"1"_qs) << "rows stay";
}

// Who may write: office members of the company whose settings enable advances; drivers and other
// companies are refused and change nothing.
TEST_F(CompanyDataTest, OnlyAdvanceManagersOfTheCompanyWriteAdvances)
{
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const QString workerId = QString::fromStdString(insert(u"workers"_qs, {{"name", "Advance Driver"}})["id"]);
    const QString otherCompany = seed.createCompany(u"Other Advances"_qs);
    // Enabled for the other company too, so its owner is refused for being an outsider and not for
    // the setting.
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({otherCompany.toStdString()}));
    auto member = testing::newBackendClient();
    signIn(*member, companyId, u"member"_qs);
    auto driver = testing::newBackendClient();
    signIn(*driver, companyId, u"driver"_qs);
    auto outsider = testing::newBackendClient();
    signIn(*outsider, otherCompany, u"owner"_qs);

    // The code expected for each caller; an empty one means the call goes through. The other
    // company's owner gets the code for a worker not found, not the one for a missing right.
    const struct {
        const char* who;
        BackendClient* caller;
        QString code;
    } cases[] = {{"driver", driver.get(), u"42501"_qs}, {"other company", outsider.get(), u"P0002"_qs}, {"member", member.get(), {}}};
    for (const auto& c : cases) {
        AdvancesRepository repository(*c.caller, encryption.fields);
        EXPECT_EQ(failureCode([&] { runTask(repository.createAdvance(5000, QDate(2025, 3, 7), {}, newRequestId(), {entry(2025, 3, 5000)}, workerId)); }),
            c.code) << c.who;
    }
    // Only the member's call went through, so there is one advance to find, and its id serves the
    // attempts to void it below.
    const QString advanceId = seed.value(u"select id::text from public.driver_advances where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    ASSERT_FALSE(advanceId.isEmpty()) << "the member created one";

    // A note goes encrypted and comes back readable.
    AdvancesRepository owner(*client, encryption.fields);
    // The spaces around the note are dropped before it is encrypted; the text read back below has
    // none.
    runTask(owner.createAdvance(7000, QDate(2025, 4, 2), u"  For the Plovdiv trip "_qs, newRequestId(), {entry(2025, 4, 7000)}, workerId));
    // The member's advance has no note, so this condition finds the owner's row alone.
    const QString stored = seed.value(u"select note from public.driver_advances where company_id = $1 and note is not null"_qs,
        nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(u"Plovdiv"_qs)) << "stored as an envelope";
    QStringList notes;
    for (const DriverAdvance& a : runTask(owner.loadWorkspace()).advances)
        notes << a.note.value_or(QString());
    EXPECT_TRUE(notes.contains(u"For the Plovdiv trip"_qs));
    // Any refusal will do here; the count after the loop shows that neither caller voided
    // anything.
    for (BackendClient* caller : {driver.get(), outsider.get()})
        EXPECT_FALSE(failureCode([&] { runTask(AdvancesRepository(*caller, encryption.fields).voidAdvance(advanceId)); }).isEmpty());
    // The member's advance and the owner's, both still open.
    EXPECT_EQ(seed.value(u"select count(*) from public.driver_advances where company_id = $1 and voided_at is null"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"2"_qs);
}

// Every writing procedure, called by a driver of the company and by another company's manager, is
// refused and changes nothing of the company's advances: the worker, advance and deduction are
// this company's, and the other company finds none of them (404, P0002). A stale revision of the
// company's own manager answers 409 with a retry hint.
TEST_F(CompanyDataTest, NoAdvanceProcedureLetsADriverOrAnotherCompanyChangeTheAdvances)
{
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const QString otherCompany = seed.createCompany(u"Other Advances"_qs);
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({otherCompany.toStdString()}));
    const QString workerId = QString::fromStdString(insert(u"workers"_qs, {{"name", "Advance Driver"}})["id"]);
    AdvancesRepository owner(*client, encryption.fields);
    // The owner sets up one advance with two instalments and, further down, a deduction, so each
    // of the five procedures has a real row to aim at.
    runTask(owner.createAdvance(100000, QDate(2025, 3, 7), {}, newRequestId(), {entry(2025, 3, 50000), entry(2025, 4, 50000)}, workerId));
    AdvanceWorkspace workspace = runTask(owner.loadWorkspace());
    ASSERT_EQ(workspace.advances.size(), 1);
    ASSERT_EQ(workspace.installments.size(), 2);
    const DriverAdvance advance = workspace.advances[0];
    const QString march = workspace.installments[0].id;
    runTask(owner.recordDeduction({{march, 20000}}, QDate(2025, 4, 1), newRequestId(), QDate(2025, 3, 1), workerId));
    workspace = runTask(owner.loadWorkspace());
    ASSERT_EQ(workspace.deductions.size(), 1);
    const QString deductionId = workspace.deductions[0].id;
    // Sums up the company's advances in one line of text: their number with each revision and
    // whether it is open, the number and sum of the instalments in force, and the deductions with
    // how many are reversed. With revision r the start reads 1:r:true 2:100000 1:0. Any of the
    // five procedures, had it worked, would alter some part of it.
    const auto state = [&] {
        return seed.value(u"select (select count(*) || ':' || coalesce(string_agg(revision::text || ':' || (voided_at is null)::text, ','), '') "
                          "from public.driver_advances where company_id = $1) || ' ' || "
                          "(select count(*) || ':' || coalesce(sum(amount_cents), 0) from public.driver_advance_installments "
                          "where company_id = $1 and not is_retired) || ' ' || "
                          "(select count(*) || ':' || count(voided_at) from public.driver_advance_deductions where company_id = $1)"_qs,
                   nlohmann::json::array({companyId.toStdString()}))
            .value_or(QString());
    };
    // Taken after the owner's last write, so every later difference comes from a call that should
    // have been refused.
    const QString before = state();

    auto driver = testing::newBackendClient();
    signIn(*driver, companyId, u"driver"_qs);
    auto outsider = testing::newBackendClient();
    signIn(*outsider, otherCompany, u"owner"_qs);
    // A procedure's name, used in the messages, with the repository call that reaches it. The
    // repository is passed in, so the same call can be run as each caller.
    struct Call {
        const char* procedure;
        std::function<void(AdvancesRepository&)> run;
    };
    const Call calls[] = {
        {"create_driver_advance", [&](AdvancesRepository& r) {
             runTask(r.createAdvance(5000, QDate(2025, 3, 7), {}, newRequestId(), {entry(2025, 3, 5000)}, workerId));
         }},
        {"reschedule_driver_advance", [&](AdvancesRepository& r) {
             // 80000 is what is left after the deduction of 20000 and the revision is the current
             // one, so the arguments hold and the refusal is due to the caller.
             runTask(r.rescheduleAdvance(advance, newRequestId(), {entry(2025, 5, 80000)}));
         }},
        {"record_driver_advance_deduction", [&](AdvancesRepository& r) {
             // 100 fits the 30000 left in March, and the day is after the payout.
             runTask(r.recordDeduction({{march, 100}}, QDate(2025, 4, 2), newRequestId(), QDate(2025, 3, 1), workerId));
         }},
        {"reverse_driver_advance_deduction", [&](AdvancesRepository& r) { runTask(r.reverseDeduction(deductionId)); }},
        {"void_driver_advance", [&](AdvancesRepository& r) { runTask(r.voidAdvance(advance.id)); }},
    };
    // A driver belongs to the company and lacks the right; an outsider is told that the row does
    // not exist, which does not confirm the id.
    const struct {
        const char* who;
        BackendClient* caller;
        const char* code;
        int status;
    } callers[] = {{"a driver", driver.get(), "42501", 403}, {"another company's manager", outsider.get(), "P0002", 404}};
    for (const auto& who : callers) {
        AdvancesRepository repository(*who.caller, encryption.fields);
        for (const Call& call : calls) {
            try {
                call.run(repository);
                // Reached only if the call was not refused. The failure is noted and the loop goes
                // on, so one run reports every procedure that let the caller in.
                ADD_FAILURE() << who.who << " ran " << call.procedure;
            } catch (const BackendException& error) {
                EXPECT_EQ(error.code(), QString::fromLatin1(who.code)) << who.who << ", " << call.procedure;
                EXPECT_EQ(error.httpStatus(), who.status) << who.who << ", " << call.procedure;
            }
            // Compared after each call and not once at the end, so the message names the procedure
            // that changed something.
            EXPECT_EQ(state(), before) << who.who << ", " << call.procedure << " changed the advances";
        }
    }

    DriverAdvance stale = advance;
    // The schedule sent with it adds up to the 80000 left, which leaves the outdated revision as
    // the only reason to refuse.
    stale.revision = advance.revision - 1;
    try {
        runTask(owner.rescheduleAdvance(stale, newRequestId(), {entry(2025, 5, 80000)}));
        ADD_FAILURE() << "a stale revision was taken";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), u"40001"_qs);
        EXPECT_EQ(error.httpStatus(), 409);
        // The hint is optional, so its presence is checked before its text.
        EXPECT_TRUE(error.hint() && error.hint()->contains(u"retry"_qs)) << error.hint().value_or(QString()).toStdString();
    }
    // The refused reschedule retired no instalment and raised no revision.
    EXPECT_EQ(state(), before);
}

} // namespace
} // namespace quorvane

// Overdue-invoice reminder settings and attempts against the real local backend: defaults, who may
// read and edit (owner and admin edit, members read, drivers and other companies neither), a save
// from a stale read refused (the account's saves one after another, each from the revision the one
// before left), switching on refused until the scheduler and a Gmail sender are ready,
// and the attempts confined to the company.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "settings/data/InvoiceReminderRepository.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;

class InvoiceReminderDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"Reminder Transport"_qs);
        signIn(*owner, companyId, u"owner"_qs);
    }

    QString signIn(BackendClient& c, const QString& company, const QString& role)
    {
        return seed.signInUser(c, company, u"reminders"_qs, role);
    }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> owner = testing::newBackendClient();
    QString companyId;
};

TEST_F(InvoiceReminderDataTest, DefaultsRevisionsAndWhoMayEdit)
{
    InvoiceReminderRepository repository(*owner);
    const InvoiceReminderSettings initial = runTask(repository.fetchSettings());
    EXPECT_EQ(initial.companyId, companyId);
    EXPECT_FALSE(initial.enabled);
    EXPECT_EQ(initial.overdueDays, 4);
    EXPECT_EQ(initial.language, u"en"_qs);
    EXPECT_TRUE(initial.canEdit);
    EXPECT_FALSE(initial.workerReady);
    EXPECT_FALSE(initial.gmailReady);

    const InvoiceReminderSettings saved = runTask(repository.saveSettings(initial, false, 10, true, u"bg"_qs));
    EXPECT_EQ(saved.overdueDays, 10);
    EXPECT_TRUE(saved.includeAttachments);
    EXPECT_NE(saved.revision, initial.revision);
    // A save from the earlier read is refused and changes nothing.
    EXPECT_THROW(runTask(repository.saveSettings(initial, false, 20, false, u"en"_qs)), BackendException);
    EXPECT_EQ(runTask(repository.fetchSettings()).overdueDays, 10);
    // Out of range and switching on without the scheduler and Gmail are refused.
    Json outOfRange = {{"p_enabled", false}, {"p_days", 366}, {"p_attachments", false}, {"p_language", "en"},
        {"p_revision", saved.revision->toStdString()}, {"p_company", companyId.toStdString()}};
    EXPECT_THROW(runTask(owner->rpc(u"save_invoice_reminder_settings"_qs, std::move(outOfRange)).execute()), BackendException);
    EXPECT_THROW(runTask(repository.saveSettings(saved, true, 10, false, u"en"_qs)), BackendException);

    auto adminClient = testing::newBackendClient();
    signIn(*adminClient, companyId, u"admin"_qs);
    InvoiceReminderRepository admin(*adminClient);
    const InvoiceReminderSettings adminRead = runTask(admin.fetchSettings());
    EXPECT_TRUE(adminRead.canEdit);
    EXPECT_EQ(runTask(admin.saveSettings(adminRead, false, 12, true, u"bg"_qs)).overdueDays, 12);

    auto memberClient = testing::newBackendClient();
    signIn(*memberClient, companyId, u"member"_qs);
    InvoiceReminderRepository member(*memberClient);
    const InvoiceReminderSettings memberRead = runTask(member.fetchSettings());
    EXPECT_FALSE(memberRead.canEdit);
    EXPECT_EQ(memberRead.overdueDays, 12);
    EXPECT_THROW(runTask(member.saveSettings(memberRead, false, 5, false, u"en"_qs)), BackendException);

    auto driverClient = testing::newBackendClient();
    signIn(*driverClient, companyId, u"driver"_qs);
    EXPECT_THROW(runTask(InvoiceReminderRepository(*driverClient).fetchSettings()), BackendException);

    // Another company's owner naming this company is refused.
    auto strangerClient = testing::newBackendClient();
    signIn(*strangerClient, seed.createCompany(u"Other Haulage"_qs), u"owner"_qs);
    InvoiceReminderSettings forged = memberRead;
    EXPECT_THROW(runTask(InvoiceReminderRepository(*strangerClient).saveSettings(forged, false, 30, false, u"en"_qs)),
        BackendException);
    EXPECT_EQ(runTask(repository.fetchSettings()).overdueDays, 12);
}

TEST_F(InvoiceReminderDataTest, DaysOutOfRangeAndSettingsWithoutACompanyAreRefusedBeforeTheyAreSent)
{
    InvoiceReminderRepository repository(*owner);
    InvoiceReminderSettings current = runTask(repository.fetchSettings());
    // Refused here, not by the server: the error is the client's own.
    for (const int days : {0, 366, -5})
        EXPECT_THROW(runTask(repository.saveSettings(current, false, days, false, u"en"_qs)), ArgumentError) << days;
    for (const int days : {1, 365}) {
        current = runTask(repository.saveSettings(current, false, days, false, u"en"_qs));
        EXPECT_EQ(current.overdueDays, days);
    }
    InvoiceReminderSettings companyless = current;
    companyless.companyId.reset();
    try {
        runTask(repository.saveSettings(companyless, false, 10, false, u"en"_qs));
        ADD_FAILURE() << "saved without a company";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Company is unavailable"_qs);
    }
    EXPECT_EQ(runTask(repository.fetchSettings()).overdueDays, 365);

    // Runs of the same moment are listed by ascending id.
    seed.exec(u"insert into public.invoice_reminder_runs (id, company_id, invoice_number, status, created_at) values "
              "('ffffffff-0000-0000-0000-000000000000', $1, '0000000009', 'sent', '2026-12-30T09:00:00Z'), "
              "('00000000-0000-0000-0000-00000000000a', $1, '0000000008', 'sent', '2026-12-30T09:00:00Z'), "
              "('80000000-0000-0000-0000-000000000000', $1, '0000000007', 'sent', '2026-12-30T09:00:00Z')"_qs,
        Json::array({companyId.toStdString()}));
    QStringList numbers;
    for (const InvoiceReminderAttempt& attempt : runTask(repository.fetchRecentAttempts()))
        numbers.append(attempt.invoiceNumber);
    EXPECT_EQ(numbers, (QStringList{u"0000000008"_qs, u"0000000007"_qs, u"0000000009"_qs}));
}

// The account's saves, each from what the one before answered: two started together from one read
// both go through, the second keeping the first's change; a save from a read older than this
// client's own last save too. A change by another client since is refused and changes nothing.
TEST_F(InvoiceReminderDataTest, SavesOneAfterAnotherRenewTheRevisionButAnotherClientsChangeIsRefused)
{
    const auto stored = [&] {
        const Json rows = seed.rows(u"select overdue_days::text || ' ' || include_attachments::text || ' ' || language || ' @' "
                                    "|| revision::text as row from public.invoice_reminder_settings where company_id = $1"_qs,
            Json::array({companyId.toStdString()}));
        return rows.size() == 1 ? QString::fromStdString(rows[0]["row"].get<std::string>()) : QString();
    };
    InvoiceReminderSaves saves(*owner);
    const InvoiceReminderSettings read = runTask(InvoiceReminderRepository(*owner).fetchSettings());
    EXPECT_EQ(saves.newest(read), read);

    // Both started before either answered.
    auto days = saves.save(read, {.overdueDays = 10, .interfaceLanguage = u"bg"_qs});
    auto attachments = saves.save(read, {.includeAttachments = true, .interfaceLanguage = u"bg"_qs});
    const InvoiceReminderSettings second = runTask(std::move(attachments));
    EXPECT_EQ(runTask(std::move(days)).overdueDays, 10);
    EXPECT_EQ(second.overdueDays, 10);
    EXPECT_TRUE(second.includeAttachments);
    // Reminders still off: each save takes the interface language of its moment.
    EXPECT_EQ(stored(), u"10 true bg @2"_qs);
    EXPECT_EQ(saves.newest(read), second);
    // Later than the read again, once there: from then on that read is the newest.
    EXPECT_EQ(runTask(saves.save(read, {.overdueDays = 11})).revision, u"3"_qs);
    const InvoiceReminderSettings reread = runTask(InvoiceReminderRepository(*owner).fetchSettings());
    EXPECT_EQ(saves.newest(reread), reread);
    EXPECT_EQ(stored(), u"11 true en @3"_qs);

    auto adminClient = testing::newBackendClient();
    signIn(*adminClient, companyId, u"admin"_qs);
    InvoiceReminderRepository admin(*adminClient);
    runTask(admin.saveSettings(runTask(admin.fetchSettings()), false, 30, false, u"en"_qs));
    for (const InvoiceReminderSettings& from : {read, reread}) {
        try {
            runTask(saves.save(from, {.overdueDays = 12}));
            ADD_FAILURE() << "saved over another client's change from revision " << from.revision.value_or(QString()).toStdString();
        } catch (const BackendException& refused) {
            EXPECT_EQ(refused.message(), u"Reminder settings changed meanwhile; refresh and try again"_qs);
        }
    }
    EXPECT_EQ(stored(), u"30 false en @4"_qs);
    // A refusal leaves the saves free: read again, the next one goes through.
    runTask(saves.save(runTask(InvoiceReminderRepository(*owner).fetchSettings()), {.overdueDays = 12}));
    EXPECT_EQ(stored(), u"12 false en @5"_qs);
}

TEST_F(InvoiceReminderDataTest, ReadinessFlagsAndAttemptsStayInTheCompany)
{
    InvoiceReminderRepository repository(*owner);
    seed.exec(u"insert into public.worker_heartbeats (name, last_seen) values ('invoice_reminders', now()) "
              "on conflict (name) do update set last_seen = now()"_qs);
    const InvoiceReminderSettings workerOnly = runTask(repository.fetchSettings());
    EXPECT_TRUE(workerOnly.workerReady);
    // Still no Gmail sender: switching on stays refused.
    EXPECT_FALSE(workerOnly.gmailReady);
    EXPECT_THROW(runTask(repository.saveSettings(workerOnly, true, 4, false, u"bg"_qs)), BackendException);
    seed.exec(u"update public.worker_heartbeats set last_seen = now() - interval '11 minutes'"_qs);
    EXPECT_FALSE(runTask(repository.fetchSettings()).workerReady);
    // Clients never touch the heartbeats.
    EXPECT_THROW(runTask(owner->from(u"worker_heartbeats"_qs).insert({{"name", "invoice_reminders"}, {"last_seen", "2026-12-17T10:00:00Z"}}).execute()),
        BackendException);

    seed.exec(u"insert into public.invoice_reminder_runs (company_id, invoice_number, status, created_at) values "
              "($1, '0000000001', 'sent', now() - interval '1 hour'), ($1, '0000000002', 'delivery_unknown', now())"_qs,
        Json::array({companyId.toStdString()}));
    const QList<InvoiceReminderAttempt> attempts = runTask(repository.fetchRecentAttempts());
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_EQ(attempts.first().invoiceNumber, u"0000000002"_qs);
    EXPECT_EQ(reminderAttemptStatusLabel(attempts.first().status, Language::english), u"Delivery uncertain — check Gmail"_qs);
    EXPECT_EQ(reminderAttemptStatusLabel(u"exploded"_qs, Language::bulgarian), u"Неуспешно — проверете фактурата и връзката с Gmail"_qs);

    auto strangerClient = testing::newBackendClient();
    signIn(*strangerClient, seed.createCompany(u"Other Haulage"_qs), u"owner"_qs);
    EXPECT_TRUE(runTask(InvoiceReminderRepository(*strangerClient).fetchRecentAttempts()).isEmpty());
}

} // namespace
} // namespace quorvane

// The recurring invoice repository on the real local backend: envelopes in and out, the saved
// schedule, its source snapshot, generated documents, the literal source search, the account
// fence and the template clean-up; and the backend's month rule against the application's.

#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/RecurringInvoiceRepository.h"
#include "finance/recurring/RecurringScheduleForm.h"
#include "finance/recurring/RecurringTexts.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "harness/TemplateStandIn.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

namespace quorvane {
namespace {

using testing::runTask;

// Base fixture: each test gets its own freshly signed-in company and works against the real
// backend. `seed` reads and changes the database directly, so a test can check what was stored
// without going through the repository it is testing.
class RecurringRepositoryTest : public ::testing::Test {
protected:
    // The order matters: the sign-in fills companyId and userId, the storage is opened for those
    // two, and both repositories are built on the storage. A failed ASSERT here leaves SetUp
    // early, and GoogleTest then skips the test body, so no test meets a null repository.
    void SetUp() override
    {
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Recurring Repository Transport"_qs, u"recurring-repo"_qs, companyId, userId));
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        invoices = std::make_unique<InvoiceRepository>(*client, encryption.fields, storage.get());
        repository = std::make_unique<RecurringInvoiceRepository>(*client, encryption.service, encryption.fields, *storage);
    }

    // Saves an invoice through the invoice repository and returns what that gave back, so the
    // result carries the id that later calls need. The arguments 2 and 500 lead to the total of
    // 1200 that the first test expects, and the client, e-mail and line texts are asserted in
    // several tests.
    Invoice savedInvoice(const QString& number, PaymentType type = PaymentType::debit)
    {
        Invoice invoice = testing::sampleInvoice(number, 2, 500);
        invoice.clientName = u"Acme Logistics"_qs;
        invoice.clientEmail = u"billing@acme.example"_qs;
        invoice.paymentType = type;
        invoice.items[0].description = u"Sofia - Berlin"_qs;
        invoice.items[0].notes = u"Pallets"_qs;
        return runTask(invoices->createInvoice(invoice));
    }

    // Builds a complete save request that tests then change in one or two places. The name and the
    // recipient are padded with spaces on purpose, so a test can see that they come back trimmed.
    // As built it describes a new schedule; for an edit the callers set `existing` and reset
    // `sourceInvoice`.
    RecurringScheduleSave input(const Invoice& source)
    {
        RecurringScheduleSave save;
        save.name = u"  Monthly Acme  "_qs;
        save.billingDay = 15;
        save.startDate = QDate(2025, 1, 1);
        save.autoEmail = true;
        save.language = u"bg"_qs;
        save.recipientEmail = u" billing@acme.example "_qs;
        save.emailSubject = u"Фактура {{number}}"_qs;
        save.emailBody = u"Здравейте"_qs;
        save.sourceInvoice = source;
        save.templatePdf = backend::testing::recurringTemplateStandIn("template");
        return save;
    }

    // Counts the template files under this company's folder, so templates of other companies don't
    // disturb the result. count(*) yields exactly one row even when nothing matches, which is why
    // the value can be dereferenced directly. The number is returned as text.
    QString templateCount()
    {
        return *seed.value(u"select count(*)::text from storage.objects where bucket_id = 'recurring_invoice_templates' "
                           "and name like $1 || '/%'"_qs,
            Json::array({companyId.toStdString()}));
    }

    // Members are destroyed in reverse order of declaration, so the repositories go before the
    // storage, session, client and encryption they were built on. Keep new members in that order
    // of dependence.
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<InvoiceRepository> invoices;
    std::unique_ptr<RecurringInvoiceRepository> repository;
    // Empty until the sign-in in SetUp fills them; the raw queries use them to address this test's
    // rows.
    QString companyId;
    QString userId;
};

TEST_F(RecurringRepositoryTest, SavedEncryptedListedAndReadBackFromItsSnapshot)
{
    const Invoice source = savedInvoice(u"2025030042"_qs);
    const RecurringInvoiceSchedule saved = runTask(repository->saveSchedule(input(source)));
    EXPECT_EQ(saved.name, u"Monthly Acme"_qs);
    EXPECT_EQ(saved.clientName, u"Acme Logistics"_qs);
    EXPECT_EQ(saved.recipientEmail, u"billing@acme.example"_qs) << "trimmed and read back in the clear";
    EXPECT_EQ(saved.emailSubject, u"Фактура {{number}}"_qs);
    EXPECT_DOUBLE_EQ(saved.totalAmount, 1200);
    EXPECT_EQ(saved.language, u"bg"_qs);

    // Reads the row around the repository, since the repository would decrypt it. The subquery
    // counts the sealed delivery copies in the same round trip.
    const Json stored = seed.rows(u"select recipient_email, invoice_snapshot->>'client_name' as client, pdf_template_path, "
                                  "(select count(*) from public.recurring_invoice_delivery_seals d where d.recurring_invoice_id = r.id) as seals "
                                  "from public.recurring_invoices r where id = $1"_qs,
        Json::array({saved.id.toStdString()}))[0];
    EXPECT_FALSE(QString::fromStdString(stored["recipient_email"]).contains(u"acme"_qs)) << "stored as an envelope";
    EXPECT_FALSE(QString::fromStdString(stored["client"]).contains(u"Acme"_qs));
    // The template path starts with the company id and then the user id; templateCount relies on
    // the company part coming first.
    EXPECT_TRUE(QString::fromStdString(stored["pdf_template_path"]).startsWith(companyId + u'/' + userId + u'/'));
    EXPECT_EQ(stored["seals"], "1") << "the delivery fields are sealed for the server's job";
    // Sealed for this company and user: the job refuses the copy anywhere else.
    const std::optional<Json> delivery = testing::openBackendSeal(*seed.value(
        u"select sealed from public.recurring_invoice_delivery_seals where recurring_invoice_id = $1"_qs,
        Json::array({saved.id.toStdString()})));
    ASSERT_TRUE(delivery.has_value());
    EXPECT_EQ((*delivery)["company_id"], companyId.toStdString());
    EXPECT_EQ((*delivery)["user_id"], userId.toStdString());
    EXPECT_EQ((*delivery)["recipient_email"], "billing@acme.example");

    const QList<RecurringInvoiceSchedule> listed = runTask(repository->listSchedules());
    ASSERT_EQ(listed.size(), 1);
    // Compares the whole schedule, so reading through the list must give exactly what the save
    // returned, decrypted fields included.
    EXPECT_EQ(listed[0], saved);

    // The invoice comes back from the copy kept with the schedule, and the line texts must survive
    // that round trip too.
    const Invoice snapshot = runTask(repository->fetchSourceInvoice(saved.id));
    EXPECT_EQ(snapshot.invoiceNumber, u"2025030042"_qs);
    EXPECT_EQ(snapshot.clientEmail, u"billing@acme.example"_qs);
    ASSERT_EQ(snapshot.items.size(), 1);
    EXPECT_EQ(snapshot.items[0].description, u"Sofia - Berlin"_qs);
    EXPECT_EQ(snapshot.items[0].notes, u"Pallets"_qs);

    EXPECT_TRUE(runTask(repository->fetchRuns(saved.id)).isEmpty());
    // Inserts 60 monthly runs, n = 0 to 59, from January 2020 (N0) to December 2024 (N59). That is
    // more than fetchRuns returns: the 50 newest are N59 down to N10, so N0 to N9 must be missing.
    seed.exec(u"insert into public.recurring_invoice_runs (company_id, recurring_invoice_id, period_month, occurrence_date, "
              "invoice_number, status) select $1, $2, (date '2020-01-01' + make_interval(months => n))::date, "
              "(date '2020-01-15' + make_interval(months => n))::date, 'N' || n, 'completed' from generate_series(0, 59) n"_qs,
        Json::array({companyId.toStdString(), saved.id.toStdString()}));
    const QList<RecurringInvoiceRun> runs = runTask(repository->fetchRuns(saved.id));
    ASSERT_EQ(runs.size(), 50);
    EXPECT_EQ(runs.front().invoiceNumber, u"N59"_qs) << "newest occurrence first";
    EXPECT_EQ(runs.back().invoiceNumber, u"N10"_qs);

    // Edited without a new source: the snapshot stays; pause and resume go through.
    RecurringScheduleSave edit = input(source);
    // Without a source invoice and with `existing` set, the save is an edit. The client name
    // expected below can then only come from what was stored earlier, as the request no longer
    // carries it.
    edit.sourceInvoice.reset();
    edit.existing = saved;
    edit.autoEmail = false;
    edit.name = u"Renamed"_qs;
    const RecurringInvoiceSchedule edited = runTask(repository->saveSchedule(edit));
    EXPECT_EQ(edited.name, u"Renamed"_qs);
    EXPECT_EQ(edited.clientName, u"Acme Logistics"_qs);
    runTask(repository->setActive(saved.id, false));
    // Reads the list again instead of trusting the call, so the pause has to have reached the
    // database.
    EXPECT_FALSE(runTask(repository->listSchedules())[0].isActive);
}

// Two refusals by the backend, told apart by their codes: 22023 for an invalid value and 40001 for
// a save based on an outdated version of the schedule.
TEST_F(RecurringRepositoryTest, ARejectedSaveRemovesItsTemplateAndAStaleOneGives40001)
{
    const Invoice source = savedInvoice(u"2025030043"_qs);
    const QString before = templateCount();
    RecurringScheduleSave blank = input(source);
    // Only spaces, so the name is empty once trimmed.
    blank.name = u"   "_qs;
    try {
        runTask(repository->saveSchedule(blank));
        ADD_FAILURE() << "a blank name was saved";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), u"22023"_qs);
    }
    // Compared with the count taken before the attempt: a template left behind by the refused save
    // would raise it by one.
    EXPECT_EQ(templateCount(), before) << "the refused save's template is gone";

    const RecurringInvoiceSchedule saved = runTask(repository->saveSchedule(input(source)));
    RecurringScheduleSave stale = input(source);
    stale.sourceInvoice.reset();
    stale.existing = saved;
    // Moves the version the edit claims to be based on back to 2020, so it can't match the row
    // just saved. This imitates a form opened before someone else's change.
    stale.existing->updatedAt = *Instant::parseIso(u"2020-01-01T00:00:00Z"_qs);
    try {
        runTask(repository->saveSchedule(stale));
        ADD_FAILURE() << "a stale schedule was saved";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), u"40001"_qs);
    }
}

// A schedule with automatic e-mail is saved with the sealed copy of its delivery or not at all:
// without the server's sealing key nothing is uploaded or stored and the user is told why. A
// schedule without automatic e-mail needs no copy and is saved all the same.
TEST_F(RecurringRepositoryTest, WithoutTheServersSealingKeyAnAutoEmailScheduleIsNotSaved)
{
    const Invoice source = savedInvoice(u"2025030077"_qs);
    // The key row is looked up by name alone, not by company, so its value is kept here to be put
    // back before the test ends.
    const QString key = *seed.value(u"select public_key from public.backend_sealing_keys where name = 'jobs'"_qs);
    seed.exec(u"delete from public.backend_sealing_keys where name = 'jobs'"_qs);
    // Only collected here and checked after the key is restored. It stays empty if the save goes
    // through, and the comparison below then fails.
    QString failure;
    try {
        runTask(repository->saveSchedule(input(source)));
    } catch (const StateError& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The same request with automatic e-mail off, saved while the key is still missing, which
    // shows that the key matters only for the delivery copy.
    RecurringScheduleSave plain = input(source);
    plain.autoEmail = false;
    const RecurringInvoiceSchedule saved = runTask(repository->saveSchedule(plain));
    // Restored before the checks, because the ASSERT below leaves the test at once when it fails
    // and would otherwise leave the key deleted.
    seed.exec(u"insert into public.backend_sealing_keys (name, public_key) values ('jobs', $1)"_qs, Json::array({key.toStdString()}));
    EXPECT_EQ(failure, QString::fromLatin1(kRecurringSealingUnavailable));
    const QList<RecurringInvoiceSchedule> listed = runTask(repository->listSchedules());
    ASSERT_EQ(listed.size(), 1) << "only the schedule without automatic e-mail";
    EXPECT_EQ(listed[0].id, saved.id);
    // The one template belongs to the schedule without automatic e-mail. A second would mean that
    // the refused save had uploaded before looking for the key.
    EXPECT_EQ(templateCount(), u"1"_qs) << "no template was uploaded for the refused one";
    EXPECT_EQ(*seed.value(u"select count(*)::text from public.recurring_invoice_delivery_seals where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"0"_qs);
}

TEST_F(RecurringRepositoryTest, TheSourceSearchMatchesLikeCharactersLiterallyAndSkipsCancelledInvoices)
{
    // The numbers come in pairs: A%1 beside AX1 and B_2 beside BX2. If % or _ worked as a
    // wildcard, the search would also find the neighbours, while a literal match finds one. The
    // backslash in C\3 is the escape character of LIKE and needs the same care.
    for (const QString& number : {u"A%1"_qs, u"AX1"_qs, u"B_2"_qs, u"BX2"_qs, u"C\\3"_qs, u"CANCEL-9"_qs})
        savedInvoice(number);
    // Cancelled after it was saved, by a direct update, so that one invoice matches the text
    // "cancel" but must still be left out.
    runTask(client->from(u"invoices"_qs).update(Json{{"status", "cancelled"}}).eq(u"invoice_number"_qs, u"CANCEL-9"_qs).execute());
    struct Case {
        QString text;
        QStringList numbers;
    };
    // " ax1 " shows that the text is trimmed and that case is ignored. The empty text lists all
    // invoices that aren't cancelled, in the reverse of the order they were saved above.
    const std::vector<Case> cases = {
        {u"%"_qs, {u"A%1"_qs}},
        {u"_"_qs, {u"B_2"_qs}},
        {u"\\"_qs, {u"C\\3"_qs}},
        {u" ax1 "_qs, {u"AX1"_qs}},
        {u"cancel"_qs, {}},
        {QString(), {u"C\\3"_qs, u"BX2"_qs, u"B_2"_qs, u"AX1"_qs, u"A%1"_qs}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const SourceInvoiceOption& option : runTask(repository->searchSourceInvoices(c.text))) {
            found << option.invoiceNumber;
            EXPECT_EQ(option.clientName, u"Acme Logistics"_qs) << "decrypted";
        }
        // QStringList comparison respects order, so this checks the sorting as well as the
        // matches.
        EXPECT_EQ(found, c.numbers) << c.text.toStdString();
    }
}

TEST_F(RecurringRepositoryTest, ADisposedRepositoryOrAnotherSignedInUserFailsWithAccountChanged)
{
    // Works once under the signed-in user, so the failures that follow come from dispose() and not
    // from the setup.
    runTask(repository->listSchedules());
    repository->dispose();
    // Runs the task and returns true only for a StateError with exactly this message. A task that
    // succeeds gives false, and an exception of another type escapes and fails the test.
    const auto accountChanged = [](auto task) {
        try {
            runTask(std::move(task));
        } catch (const StateError& error) {
            return error.message() == u"Account changed";
        }
        return false;
    };
    EXPECT_TRUE(accountChanged(repository->listSchedules()));
    // "x" is no real schedule id. Expecting the account error here means the fence has to answer
    // before the id plays a part.
    EXPECT_TRUE(accountChanged(repository->fetchRuns(u"x"_qs)));
    EXPECT_TRUE(accountChanged(repository->setActive(u"x"_qs, true)));

    // Built while the first user is still signed in; only then does the client change to another
    // member of the same company. The company stays the same, so the fence has to notice the
    // change of user.
    RecurringInvoiceRepository fresh(*client, encryption.service, encryption.fields, *storage);
    seed.signInMember(*client, companyId, u"recurring-other"_qs);
    EXPECT_TRUE(accountChanged(fresh.resolveRun(u"x"_qs, true)));
    EXPECT_TRUE(accountChanged(fresh.searchSourceInvoices(u"1"_qs)));
}

// The backend's month rule and the application's, over a table of billing days and dates.
TEST_F(RecurringRepositoryTest, TheBackendsNextDateRuleIsTheApplicationsRule)
{
    // 6 billing days, 6 dates and 4 newest months make 144 cases. Days 29 to 31 meet months that
    // are too short for them, the dates include the leap day of 2024, and an empty newest month
    // stands for a schedule without generated documents.
    Json cases = Json::array();
    for (int day : {1, 10, 28, 29, 30, 31}) {
        for (const char* today : {"2024-01-31", "2024-02-28", "2024-02-29", "2025-02-28", "2025-04-30", "2025-12-31"}) {
            for (const char* newest : {"", "2024-01-01", "2025-02-01", "2025-12-01"}) {
                cases.push_back(Json{{"day", day}, {"today", today}, {"newest", newest}});
            }
        }
    }
    // All cases go out as one JSON array and are answered by one query. Each row repeats its
    // inputs, so the comparison doesn't depend on the order of the rows. The start date is fixed
    // at 15 January 2024 here and in the loop below; the two must stay equal.
    const Json answers = seed.rows(
        u"select (c->>'day')::int as day, c->>'today' as today, c->>'newest' as newest, "
        "app.recurring_next_run_date((c->>'day')::int, date '2024-01-15', nullif(c->>'newest', '')::date, (c->>'today')::date)::text as next, "
        "app.recurring_occurrence_on_or_after((c->>'today')::date, (c->>'day')::int)::text as occurrence "
        "from jsonb_array_elements($1::jsonb) c"_qs,
        Json::array({cases.dump()}));
    // Without this check, an empty or short answer would let the loop pass with cases never
    // compared.
    ASSERT_EQ(answers.size(), cases.size());
    for (const Json& a : answers) {
        // The rows deliver numbers as text, hence the conversion even though the query casts to
        // int.
        const int day = std::stoi(a["day"].get<std::string>());
        const QDate today = QDate::fromString(QString::fromStdString(a["today"]), Qt::ISODate);
        const QString newestText = QString::fromStdString(a["newest"]);
        const std::optional<QDate> newest =
            newestText.isEmpty() ? std::nullopt : std::optional<QDate>(QDate::fromString(newestText, Qt::ISODate));
        EXPECT_EQ(QString::fromStdString(a["next"]),
            scheduleNextRunDate(day, QDate(2024, 1, 15), newest, today).toString(Qt::ISODate))
            << a.dump();
        EXPECT_EQ(QString::fromStdString(a["occurrence"]), monthlyOccurrenceOnOrAfter(today, day).toString(Qt::ISODate))
            << a.dump();
    }
}

// The schedule form's operations on the real repository, with a renderer that records what it drew.
class RecurringFormTest : public RecurringRepositoryTest, public RecurringFormServices {
protected:
    // The base setup has to run first, as it creates the client and the storage used here. The
    // form needs a repository it can share, while the base holds its own in a unique_ptr, so a
    // second one is made.
    void SetUp() override
    {
        RecurringRepositoryTest::SetUp();
        shared = std::make_shared<RecurringInvoiceRepository>(*client, encryption.service, encryption.fields, *storage);
    }

    // The form's services, owned by the test.
    std::shared_ptr<RecurringFormServices> services()
    {
        // The aliasing constructor with an empty owner: the pointer refers to the fixture but owns
        // nothing, so the last copy going away doesn't delete it. It is valid only as long as the
        // fixture, so forms must not outlive the test.
        return std::shared_ptr<RecurringFormServices>(std::shared_ptr<RecurringFormTest>(), this);
    }

    // This method hides the base member of the same name, so form tests reach the repository
    // through `shared`.
    std::shared_ptr<RecurringInvoiceRepository> repository() override { return shared; }
    QCoro::Task<std::optional<Invoice>> loadInvoice(QString id) override { return invoices->fetchInvoiceWithLines(id); }
    QCoro::Task<std::optional<CompanyProfile>> loadProfile() override
    {
        // With the default delay of 0 the profile is returned without waiting. Otherwise the
        // counter is raised before the wait and lowered after it, so it is above zero exactly
        // while a profile read is pending.
        if (profileDelay.count() > 0) {
            // A slow company profile: the read the form's other reads must not leave behind.
            ++profilesOnTheirWay;
            co_await QCoro::sleepFor(profileDelay);
            --profilesOnTheirWay;
        }
        if (!hasProfile)
            co_return std::nullopt;
        CompanyProfile profile;
        profile.companyName = u"Превоз ЕООД"_qs;
        co_return profile;
    }
    QCoro::Task<InvoiceNumberingMode> numberingMode() override { co_return InvoiceNumberingMode::consecutive; }
    QCoro::Task<std::optional<qint64>> lastUsedNumber() override { co_return 77; }
    QCoro::Task<QByteArray> renderPdf(Invoice invoice, CompanyProfile, QString language, bool recurringTemplate) override
    {
        rendered.append({invoice, language, recurringTemplate});
        co_return backend::testing::recurringTemplateStandIn(invoice.invoiceNumber.toUtf8());
    }
    QDate today() override { return todayInSofia; }
    void schedulesChanged() override { ++listInvalidations; }
    QString defaultLanguage() override { return u"bg"_qs; }

    struct Render {
        Invoice invoice;
        QString language;
        bool recurringTemplate;
    };
    std::shared_ptr<RecurringInvoiceRepository> shared;
    QList<Render> rendered;
    // A fixed day, so the dates expected in the form tests don't depend on when they run.
    QDate todayInSofia{2025, 3, 5};
    bool hasProfile = true;
    std::chrono::milliseconds profileDelay{0};
    int profilesOnTheirWay = 0;
    int listInvalidations = 0;
};

TEST_F(RecurringFormTest, ANewScheduleTakesItsSourceDefaultsAndSaves)
{
    RecurringScheduleForm form(services(), std::nullopt);
    EXPECT_EQ(form.startDate, todayInSofia);
    EXPECT_EQ(form.billingDay, 1);
    EXPECT_EQ(form.language, u"bg"_qs) << "the stored invoice language";
    // Day 1 of March has already passed on 5 March, so the first document falls on 1 April.
    EXPECT_EQ(form.nextDocumentDate(), QDate(2025, 4, 1));

    Invoice proforma = savedInvoice(u"PF-1"_qs);
    // Cancelled in the database after saving; the form must find this out when it loads the
    // invoice, and must take no source from it.
    runTask(client->from(u"invoices"_qs).update(Json{{"status", "cancelled"}}).eq(u"id"_qs, *proforma.id).execute());
    runTask(form.chooseSourceInvoice(*proforma.id));
    EXPECT_EQ(form.errorText()->english(), u"Could not load recurring invoices."_qs) << "a cancelled source";
    EXPECT_FALSE(form.sourceInvoice());

    const Invoice source = savedInvoice(u"2025030050"_qs);
    runTask(form.chooseSourceInvoice(*source.id));
    EXPECT_FALSE(form.errorText());
    EXPECT_TRUE(form.sourceReplaced());
    EXPECT_EQ(form.name, u"Acme Logistics"_qs);
    EXPECT_EQ(form.recipientEmail, u"billing@acme.example"_qs);
    EXPECT_EQ(form.emailSubject, u"Фактура {{number}}"_qs);
    EXPECT_TRUE(form.emailBody.endsWith(u"Поздрави,\nПревоз ЕООД"_qs)) << form.emailBody.toStdString();
    form.setLanguage(u"en"_qs);
    EXPECT_EQ(form.emailSubject, u"Invoice {{number}}"_qs) << "defaults follow the language until typed in";
    form.setProforma(true);
    EXPECT_EQ(form.emailSubject, u"Proforma {{number}}"_qs);
    form.emailSubject = u"Our {{number}}"_qs;
    // Assigning the field alone doesn't tell the form that the text was typed. This call does, and
    // from then on a change of language leaves the subject alone.
    form.markEmailTextEdited();
    form.setLanguage(u"bg"_qs);
    EXPECT_EQ(form.emailSubject, u"Our {{number}}"_qs);

    // The checks, in their order.
    form.autoEmail = true;
    // Two addresses are refused, as the form takes exactly one recipient.
    form.recipientEmail = u"a@b.bg, c@d.bg"_qs;
    EXPECT_FALSE(runTask(form.save(true)));
    EXPECT_EQ(form.recipientError->english(), u"Enter one valid email address."_qs);
    form.recipientEmail = u"billing@acme.example"_qs;
    form.billingDay = 10;
    // With billing day 10 and today 5 March, the next document is due on 10 March, one day after
    // this end date, so the schedule would never produce one.
    form.endDate = QDate(2025, 3, 9);
    EXPECT_FALSE(runTask(form.save(true)));
    EXPECT_EQ(form.errorText()->english(), u"Choose valid dates and a next document date within the schedule period."_qs);
    form.endDate = QDate(2025, 3, 10);
    // The argument tells the form whether Gmail is connected. The dates are valid now, so the
    // missing connection is the only thing left to object to.
    EXPECT_FALSE(runTask(form.save(false)));
    EXPECT_EQ(form.errorText()->english(), u"Connect Gmail in your company profile to enable automatic sending."_qs);
    EXPECT_TRUE(rendered.isEmpty()) << "nothing is rendered before the checks pass";

    const std::optional<RecurringInvoiceSchedule> saved = runTask(form.save(true));
    ASSERT_TRUE(saved) << (form.errorText() ? form.errorText()->english().toStdString() : "");
    // Exactly one: the three refused saves before it must not have announced a change.
    EXPECT_EQ(listInvalidations, 1);
    EXPECT_EQ(saved->numberingMode, InvoiceNumberingMode::consecutive) << "a new schedule takes the stored mode";
    EXPECT_EQ(saved->minimumNumber, 77);
    EXPECT_EQ(saved->endDate, QDate(2025, 3, 10)) << "an end date equal to the next document date is accepted";
    ASSERT_EQ(rendered.size(), 1);
    EXPECT_TRUE(rendered[0].recurringTemplate);
    // The template is drawn with ten zeros in place of a real number. Its issue date is the next
    // document date, 10 March, and its due date lies 30 days later, on 9 April.
    EXPECT_EQ(rendered[0].invoice.invoiceNumber, u"0000000000"_qs);
    EXPECT_EQ(rendered[0].invoice.issueDate.toDateTime().date(), QDate(2025, 3, 10));
    EXPECT_EQ(rendered[0].invoice.dueDate.toDateTime().date(), QDate(2025, 4, 9));
    EXPECT_FALSE(form.isSaving());
}

TEST_F(RecurringFormTest, AnEditedScheduleLoadsItsDataKeepsItsTextsAndReportsAStaleSave)
{
    const Invoice source = savedInvoice(u"R2025020001"_qs, PaymentType::credit);
    RecurringScheduleSave first = input(source);
    first.autoEmail = false;
    const RecurringInvoiceSchedule saved = runTask(shared->saveSchedule(first));
    // Records March 2025 as already generated by writing the run directly, since no job runs in
    // this test.
    seed.exec(u"insert into public.recurring_invoice_runs (company_id, recurring_invoice_id, period_month, occurrence_date, "
              "invoice_number, status) values ($1, $2, '2025-03-01', '2025-03-15', 'R2025030001', 'completed')"_qs,
        Json::array({companyId.toStdString(), saved.id.toStdString()}));

    RecurringScheduleForm form(services(), saved);
    EXPECT_TRUE(form.emailTextEdited());
    runTask(form.loadExisting());
    EXPECT_FALSE(form.errorText());
    EXPECT_EQ(form.newestGeneratedMonth(), QDate(2025, 3, 1));
    // From 5 March, billing day 15 would give 15 March, but the newest run covers March, so the
    // date moves on to 15 April.
    EXPECT_EQ(form.nextDocumentDate(), QDate(2025, 4, 15)) << "past the month already generated";
    EXPECT_EQ(form.sourceInvoice()->invoiceNumber, u"R2025020001"_qs);
    form.setLanguage(u"en"_qs);
    EXPECT_EQ(form.emailSubject, u"Фактура {{number}}"_qs) << "an edited schedule never gets default texts";

    const std::optional<QByteArray> preview = runTask(form.previewPdf());
    ASSERT_TRUE(preview);
    EXPECT_FALSE(rendered.back().recurringTemplate);
    // The source number R2025020001 appears with the month of the next document: 202502 becomes
    // 202504.
    EXPECT_EQ(rendered.back().invoice.invoiceNumber, u"R2025040001"_qs);
    EXPECT_EQ(rendered.back().invoice.status, InvoiceStatus::received);
    EXPECT_EQ(rendered.back().language, u"en"_qs);

    // Someone else saved the schedule meanwhile.
    RecurringScheduleSave other = input(source);
    other.sourceInvoice.reset();
    other.existing = saved;
    other.autoEmail = false;
    runTask(shared->saveSchedule(other));
    EXPECT_FALSE(runTask(form.save(true)));
    EXPECT_EQ(form.errorText()->english(),
        u"The invoice or schedule changed while this form was open. Reload it before saving."_qs);
    EXPECT_EQ(form.name, u"  Monthly Acme  "_qs.trimmed()) << "the values stay";

    // Affects only forms that load from here on. Without a company profile the preview yields no
    // PDF and reports an error, checked here in its Bulgarian wording.
    hasProfile = false;
    RecurringScheduleForm without(services(), saved);
    runTask(without.loadExisting());
    EXPECT_FALSE(runTask(without.previewPdf()));
    EXPECT_EQ(without.errorText()->bulgarian(),
        u"Периодичността не можа да се запази. Проверете фактурата източник, връзката с Gmail и датите и опитайте отново."_qs);
    EXPECT_EQ(without.firstSelectableDate(true), todayInSofia) << "the start lies before today";
    EXPECT_EQ(without.lastSelectableDate(), QDate(2045, 12, 31));
}

// An edited schedule's reads go out side by side; one that fails fails the form only once the
// others have ended, so that none runs on into the services of a form that may be gone by then.
TEST_F(RecurringFormTest, AFailedReadFailsTheFormOnlyOnceItsOtherReadsHaveEnded)
{
    const Invoice source = savedInvoice(u"R2025020001"_qs);
    RecurringScheduleSave first = input(source);
    first.autoEmail = false;
    const RecurringInvoiceSchedule saved = runTask(shared->saveSchedule(first));
    // Both the delay and the fault are set after the schedule is saved, so they hit only the reads
    // of the form.
    profileDelay = std::chrono::milliseconds(400);
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/recurring_invoices"}, {"status", 400},
        {"code", "22023"}, {"message", "unavailable"}, {"times", -1}});

    RecurringScheduleForm form(services(), saved);
    runTask(form.loadExisting());
    // The failing read ends long before the 400 ms are over. A form that gave up at once would
    // return while the profile read was still waiting, and the counter would be 1.
    EXPECT_EQ(profilesOnTheirWay, 0) << "the form failed while the company profile was on its way";
    ASSERT_TRUE(form.errorText());
    EXPECT_EQ(form.errorText()->english(), u"Could not load recurring invoices."_qs);
    EXPECT_FALSE(form.isBusy());
    seed.clearFaults();
}

} // namespace
} // namespace quorvane

// The invoice template repository and controller, and the invoice categories, as a real user on
// the local backend: list order, the default template, the company-column fallback, toggles that
// read the stored value, failures that stay failures, and the seeded category list.

#include "core/auth/AccountContext.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/auth/AuthProviders.h"
#include "core/models/RecordJson.h"
#include "finance/editor/InvoiceCategories.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/editor/InvoiceTemplateRepository.h"
#include "finance/editor/InvoiceTemplatesController.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// The members are built before SetUp runs, so the repository and controller already hold the
// client when the user signs in on it. Each test gets a new company and member, and so starts with
// no templates of its own.
class InvoiceTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"Template Transport"_qs);
        userId = seed.signInMember(*client, companyId, u"templates"_qs);
    }

    // Looks the row up in the database rather than through the repository under test. A name must
    // be unique among the user's templates to give a definite id; no match gives an empty string.
    QString idOf(const QString& name)
    {
        return seed.value(u"select id::text from public.invoice_templates where name = $1 and created_by = $2"_qs,
                   nlohmann::json::array({name.toStdString(), userId.toStdString()}))
            .value_or(QString());
    }

    QStringList names(const QList<InvoiceTemplate>& templates)
    {
        QStringList out;
        for (const InvoiceTemplate& t : templates)
            out << t.name;
        return out;
    }

    // Declaration order matters: the repository refers to the client and the controller to the
    // repository, so each must be built after, and destroyed before, what it uses. The callback
    // raises revision, which lets the tests count announced changes.
    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    InvoiceTemplateRepository repository{*client};
    int revision = 0;
    InvoiceTemplatesController controller{repository, [this] { ++revision; }};
    QString companyId, userId;
};

TEST_F(InvoiceTemplatesTest, TheListPutsFavouritesDefaultsAndUseFirstAndTheDefaultIsTheLastChanged)
{
    for (const char* name : {"old", "used", "favourite", "default", "newest"})
        ASSERT_TRUE(runTask(controller.createTemplate(QString::fromLatin1(name), u"Text"_qs, false)));
    EXPECT_EQ(revision, 5);
    EXPECT_EQ(repository.companyColumnInUse(), true);
    // The last two places are decided by creation time, newest first. Moving "old" back a whole
    // day makes that gap unmistakable, however quickly the five rows were inserted.
    seed.exec(u"update public.invoice_templates set created_at = now() - interval '1 day' where name = 'old'"_qs);
    ASSERT_TRUE(runTask(controller.toggleFavorite(idOf(u"favourite"_qs))));
    ASSERT_TRUE(runTask(controller.toggleDefault(idOf(u"default"_qs))));
    runTask(controller.recordUse(idOf(u"used"_qs)));
    // Five creations and two toggles make 7; the recorded use adds nothing.
    EXPECT_EQ(revision, 7) << "a use raises no revision";
    EXPECT_EQ(names(runTask(repository.fetchTemplates())),
        (QStringList{u"favourite"_qs, u"default"_qs, u"used"_qs, u"newest"_qs, u"old"_qs}));

    std::optional<InvoiceTemplate> chosen = runTask(repository.fetchDefaultTemplate());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, u"default"_qs);
    // The first flag makes "old" a default too, without clearing the one on "default". Both now
    // qualify, and the later change decides which is fetched.
    ASSERT_TRUE(runTask(controller.updateTemplate(idOf(u"old"_qs), u"old"_qs, u"Edited"_qs, true, false)));
    chosen = runTask(repository.fetchDefaultTemplate());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, u"old"_qs) << "of two defaults the one changed last";
    EXPECT_EQ(chosen->content, u"Edited"_qs);
    EXPECT_EQ(chosen->createdBy, userId);

    ASSERT_TRUE(runTask(controller.deleteTemplate(idOf(u"newest"_qs))));
    EXPECT_EQ(runTask(repository.fetchTemplates()).size(), 4);
}

TEST_F(InvoiceTemplatesTest, FailedWritesEndInTheFailedStateAndRaiseNoRevision)
{
    // A well-formed id that matches no row, so the write fails for want of a row and not because
    // the id cannot be parsed.
    const QString unknown = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_FALSE(runTask(controller.updateTemplate(unknown, u"x"_qs, u"y"_qs, false, false)));
    EXPECT_EQ(controller.state(), InvoiceTemplatesController::State::failed);
    EXPECT_FALSE(runTask(controller.toggleFavorite(unknown)));
    EXPECT_EQ(revision, 0);
    try {
        // The controller keeps the failure as an exception pointer, so rethrowing is the way to
        // read its code. An exception of another type escapes the catch and fails the test.
        std::rethrow_exception(controller.failure());
    } catch (const BackendException& e) {
        EXPECT_EQ(e.code(), u"P0002"_qs);
    }
    EXPECT_TRUE(runTask(controller.createTemplate(u"ok"_qs, u"y"_qs, false)));
    // A success after a failure brings the state back to idle; the failed state does not stick.
    EXPECT_EQ(controller.state(), InvoiceTemplatesController::State::idle);

    // Two toggles read the stored value each time, not a value held by the screen.
    const QString id = idOf(u"ok"_qs);
    // The flag goes from false to true and back to false. A toggle working from a remembered false
    // would write true both times, and the check below would find the template still a default.
    ASSERT_TRUE(runTask(controller.toggleDefault(id)));
    ASSERT_TRUE(runTask(controller.toggleDefault(id)));
    EXPECT_FALSE(runTask(repository.fetchTemplates()).at(0).isDefault);

    // A failing use counter is swallowed; a missing default is none.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/increment_invoice_template_usage"},
        {"status", 404}, {"code", "PGRST202"}, {"message", "Could not find the function"}, {"times", 1}});
    // The fault answers one call of the counting function with 404. recordUse must neither throw
    // nor lose the use: the count still goes from 0 to 1 by another route.
    runTask(controller.recordUse(id));
    EXPECT_EQ(runTask(repository.fetchTemplates()).at(0).usageCount, 1) << "the fallback still counts the use";
    EXPECT_FALSE(runTask(repository.fetchDefaultTemplate()));
}

TEST_F(InvoiceTemplatesTest, ABackendWithoutTheCompanyColumnIsAskedWithoutItFromThenOn)
{
    runTask(controller.createTemplate(u"one"_qs, u"y"_qs, false));
    // The fixture's repository has already settled that the column exists, so a new one, with that
    // question still open, is needed to see the fallback.
    InvoiceTemplateRepository fresh(*client);
    // The fault hits the first read and no other, so the second attempt reaches the real table and
    // finds the one template. Since the real table does have the column, it is the
    // companyColumnInUse check that proves the repository gave it up.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/invoice_templates"}, {"status", 400},
        {"code", "42703"}, {"message", "column invoice_templates.company_id does not exist"}, {"times", 1}});
    EXPECT_EQ(runTask(fresh.fetchTemplates()).size(), 1);
    EXPECT_EQ(fresh.companyColumnInUse(), false);

    InvoiceTemplateRepository strict(*client);
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/invoice_templates"}, {"status", 403},
        {"code", "42501"}, {"message", "permission denied"}, {"times", 1}});
    EXPECT_THROW(runTask(strict.fetchTemplates()), BackendException) << "another error is not retried";
    // A refused permission says nothing about the column, so the answer stays open: neither true
    // nor false is remembered.
    EXPECT_EQ(strict.companyColumnInUse(), std::nullopt);
}

TEST_F(InvoiceTemplatesTest, RowsReadLenientlyWhereTheRecordAllows)
{
    // Three lenient cases in one row: a null flag, a missing is_default and a fractional count,
    // where 2.7 is cut to 2.
    const Json row{{"id", "t"}, {"name", "n"}, {"content", "c"}, {"is_favorite", nullptr}, {"usage_count", 2.7},
        {"created_by", "u"}, {"created_at", "2025-01-01T00:00:00Z"}, {"updated_at", "2025-01-02T00:00:00Z"}};
    const InvoiceTemplate t = records::fromJson<InvoiceTemplate>(row);
    EXPECT_FALSE(t.isFavorite);
    EXPECT_FALSE(t.isDefault);
    EXPECT_EQ(t.usageCount, 2);
    // Each variation works on its own copy, so removing the count does not affect the row that
    // lacks a name.
    Json noCount = row;
    noCount.erase("usage_count");
    EXPECT_EQ(records::fromJson<InvoiceTemplate>(noCount).usageCount, 0);
    Json noName = row;
    noName.erase("name");
    EXPECT_THROW(records::fromJson<InvoiceTemplate>(noName), ArgumentError);
}

// A template row: its texts and times required (a text of another kind, a null or a time that
// does not read fail it with ArgumentError naming the column), its flags false and its count 0
// when missing, null or of another kind, a real count cut to its whole part.
TEST(InvoiceTemplateRows, EachColumnReadsWithItsDefaultOrFailsNamingIt)
{
    // Two edges sit in the plain row: an empty content is a valid text, and updated_at carries an
    // offset, so midnight at +02:00 on 2 January reads as 22:00 UTC on 1 January.
    const Json row{{"id", "t"}, {"name", "n"}, {"content", ""}, {"created_by", "u"},
        {"created_at", "2025-01-01T00:00:00Z"}, {"updated_at", "2025-01-02T00:00:00+02:00"}};
    // Lays the given columns over a copy of the valid row, replacing or adding keys. It cannot
    // remove one, so a missing column has to be tested with another row.
    const auto with = [&row](const Json& more) {
        Json out = row;
        for (auto it = more.begin(); it != more.end(); ++it)
            out[it.key()] = it.value();
        return out;
    };
    const auto read = [](const Json& r) { return records::fromJson<InvoiceTemplate>(r); };
    const InvoiceTemplate plain = read(row);
    EXPECT_EQ(plain, (InvoiceTemplate{u"t"_qs, u"n"_qs, u""_qs, false, false, 0, u"u"_qs,
        *Instant::parseIso(u"2025-01-01T00:00:00Z"), *Instant::parseIso(u"2025-01-01T22:00:00Z")}));
    // Nothing is coerced: "yes", 1 and "5" count as the wrong kind and give the defaults. The
    // count -2.9 becomes -2, cut towards zero and not rounded down to -3. An unknown column is
    // ignored.
    const struct {
        Json more;
        bool favorite;
        bool isDefault;
        qint64 count;
    } reads[] = {
        {{{"is_favorite", true}, {"is_default", true}, {"usage_count", 5}}, true, true, 5},
        {{{"is_favorite", "yes"}, {"is_default", 1}, {"usage_count", "5"}}, false, false, 0},
        {{{"is_favorite", nullptr}, {"is_default", nullptr}, {"usage_count", nullptr}}, false, false, 0},
        {{{"usage_count", -2.9}}, false, false, -2},
        {{{"usage_count", true}, {"extra", 1}}, false, false, 0},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.more.dump());
        const InvoiceTemplate t = read(with(item.more));
        EXPECT_EQ(t.isFavorite, item.favorite);
        EXPECT_EQ(t.isDefault, item.isDefault);
        EXPECT_EQ(t.usageCount, item.count);
    }
    // Something that is no object at all fails like an object without an id. The last case has two
    // bad columns and shows that the earlier one, name, is reported.
    const struct {
        Json row;
        const char* message;
    } failures[] = {
        {Json::object(), "Invoice template row lacks id"},
        {Json::array(), "Invoice template row lacks id"},
        {nullptr, "Invoice template row lacks id"},
        {with({{"id", 5}}), "Invoice template row lacks id"},
        {with({{"name", nullptr}}), "Invoice template row lacks name"},
        {with({{"content", Json::array()}}), "Invoice template row lacks content"},
        {with({{"created_by", false}}), "Invoice template row lacks created_by"},
        {with({{"created_at", "yesterday"}}), "Invoice template row lacks a valid created_at"},
        {with({{"created_at", 5}}), "Invoice template row lacks a valid created_at"},
        {with({{"updated_at", nullptr}}), "Invoice template row lacks a valid updated_at"},
        {with({{"name", nullptr}, {"updated_at", nullptr}}), "Invoice template row lacks name"},
    };
    for (const auto& item : failures) {
        SCOPED_TRACE(item.row.dump());
        try {
            read(item.row);
            // Reached when the row reads without an error; otherwise a bad row that was accepted
            // would pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(item.message));
        }
    }
}

TEST_F(InvoiceTemplatesTest, CategoriesAreSeededOnceAndTheUsersOwnFollowInCodeUnitOrder)
{
    InvoiceCategoriesRepository categories(*client);
    int changes = 0;
    InvoiceCategoriesController list(categories, [&] { ++changes; });
    runTask(list.load());
    ASSERT_TRUE(std::holds_alternative<InvoiceCategoriesController::Data>(list.state()));
    // The user has stored no categories yet, so the first load must itself supply the
    // preconfigured ones.
    EXPECT_EQ(std::get<InvoiceCategoriesController::Data>(list.state()).names, preconfiguredInvoiceCategories());

    // " toll " is stored trimmed, the second "Ferry" adds no row, and the blank name after the
    // loop is dropped without an error. Deleting "Fuel" does not last, because the reload puts it
    // back.
    for (const QString& name : {u"ферибот"_qs, u" toll "_qs, u"Ferry"_qs, u"Ferry"_qs})
        runTask(list.addAndReload(name));
    runTask(list.addAndReload(u"   "_qs));
    runTask(list.deleteAndReload(u"Fuel"_qs));
    QList<QString> expected = preconfiguredInvoiceCategories();
    // By code units F (0x46) comes before t (0x74), and both before the Cyrillic ф (0x444),
    // whatever the order of adding.
    expected << u"Ferry"_qs << u"toll"_qs << u"ферибот"_qs;
    EXPECT_EQ(std::get<InvoiceCategoriesController::Data>(list.state()).names, expected)
        << "a removed preconfigured name comes back with the next load";
    // 8 preconfigured names and the user's 3 make 11 rows, so neither the reloads nor the repeated
    // "Ferry" left duplicates behind.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.user_invoice_categories where user_id = $1"_qs,
                  nlohmann::json::array({userId.toStdString()})),
        u"11"_qs);
    // The repository throws on a blank name, whereas the controller's addAndReload above let one
    // pass quietly.
    EXPECT_THROW(runTask(categories.addCategory(u" "_qs)), ArgumentError);

    // With the user gone, load() ends in the Error state instead of throwing, while asking the
    // repository for the user id does throw.
    runTask(client->auth().signOut());
    runTask(list.load());
    EXPECT_TRUE(std::holds_alternative<InvoiceCategoriesController::Error>(list.state()));
    try {
        categories.currentUserId();
        ADD_FAILURE() << "no user, no id";
    } catch (const std::exception& e) {
        // Compares just the end of the text, so a prefix put before the message does not matter.
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(u"User not authenticated"_qs)) << e.what();
    }
}

TEST_F(InvoiceTemplatesTest, TheAccountProvidersReloadAfterAChangeAndLoadTheCategoriesAtOnce)
{
    testing::ManualClock clock;
    // The account container is a child of the app container, which supplies the fixture's
    // signed-in client. The providers therefore act as the same user as the other tests.
    ProviderContainer app({overrideBackendClient(*client)}, clock);
    ProviderContainer account(app, ProviderScope::account, {});
    ASSERT_TRUE(runTask(account.read(invoiceTemplatesControllerProvider).createTemplate(u"Bank"_qs, u"IBAN"_qs, true)));
    EXPECT_EQ(account.read(invoiceTemplatesRevisionProvider), 1);
    const QList<InvoiceTemplate> listed = runTask(readFuture(account, invoiceTemplatesProvider));
    ASSERT_EQ(listed.size(), 1);
    const std::optional<InvoiceTemplate> chosen = runTask(readFuture(account, defaultInvoiceTemplateProvider));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->content, u"IBAN"_qs);

    // Reading the provider is enough to start the load; the test never calls load(). A load ending
    // in Error would never satisfy the wait, and the assertion would fail.
    const InvoiceCategoriesController& categories = account.read(invoiceCategoriesProvider);
    ASSERT_TRUE(testing::waitUntil(
        [&] { return std::holds_alternative<InvoiceCategoriesController::Data>(categories.state()); }));
    EXPECT_EQ(std::get<InvoiceCategoriesController::Data>(categories.state()).names.size(), 8);
}

TEST(InvoiceCategoryOrderTest, PreconfiguredFirstThenByCodeUnits)
{
    // "Fuel" moves ahead of "Other" although it was given last, so known names follow the
    // preconfigured order, not the input's. Among the rest Z (0x5A) comes before a (0x61):
    // capitals sort before small letters.
    EXPECT_EQ(orderInvoiceCategories({u"Other"_qs, u"яхта"_qs, u"abc"_qs, u"Zed"_qs, u"Fuel"_qs}),
        (QList<QString>{u"Fuel"_qs, u"Other"_qs, u"Zed"_qs, u"abc"_qs, u"яхта"_qs}));
}

} // namespace
} // namespace quorvane

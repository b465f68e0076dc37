/*
 * Runs the comment template repository, store and controller against the test backend, with a
 * newly created company and user for each test. The store and repository tests call these
 * directly; the others reach the controller through an app container and an account container
 * nested in it. Expected states are read back through the fixture's own client or by SQL, so a
 * result does not rest on what the acting object reports. Faults and the hidden column live in the
 * backend and not in the fixture, so they must be undone or they reach the next test.
 */
#include "work_orders/comments/CommentTemplateController.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane {
using namespace std::chrono_literals;
using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

namespace {

// The members are built in the order they are declared: the repository and the store take a
// reference to the client, so the client has to stay above them. They are destroyed in reverse,
// which keeps those references valid to the end.
class CommentTemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the first request, so a fault left by an earlier run cannot break the
        // sign-in below.
        seed.clearFaults();
        companyId = seed.createCompany(u"Templates Transport"_qs);
        userId = signIn(*client, companyId);
    }
    void TearDown() override
    {
        seed.clearFaults();
        // Shows the column again even when a test stopped at a failed assertion while it was
        // hidden; showing a visible column changes nothing that the tests rely on.
        seed.hooks().service().post("/_standin/schema/hide", {{"column", "comment_templates.company_id"}, {"hidden", false}});
    }

    // Creates a new owner of the company and signs the given client in as that user. The address
    // is unique, so one test can call this several times. The membership and the profile row both
    // name the company and have to exist before the client asks for it.
    QString signIn(BackendClient& c, const QString& company)
    {
        const QString email = testing::uniqueEmail(u"templates"_qs);
        const QString id = seed.createUser(email, kTestPassword);
        seed.addMember(company, id, u"owner"_qs);
        seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Dispatcher', $2)"_qs,
            nlohmann::json::array({id.toStdString(), company.toStdString()}));
        runTask(c.auth().signInWithPassword(email, kTestPassword));
        return id;
    }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    CommentTemplateRepository repository{*client};
    CommentTemplateStore store{*client, repository};
    QString companyId;
    QString userId;
};

// Keeps the order of the list, so a comparison checks the sorting along with the content.
QStringList names(const QList<CommentTemplate>& templates)
{
    QStringList out;
    for (const CommentTemplate& t : templates)
        out.append(t.name);
    return out;
}

} // namespace

TEST_F(CommentTemplateStoreTest, WritesOrderingAndTheDefault)
{
    // The last argument marks the template as default. The author and the company are not passed
    // in: the store adds them from the signed-in user.
    const CommentTemplate terms = runTask(store.createTemplate(u"Terms"_qs, u"<p>Pay in 30 days</p>"_qs, u"general"_qs, true));
    EXPECT_EQ(terms.createdBy, userId);
    // Read by SQL, because the company is checked on the stored row and not on the returned
    // template.
    EXPECT_EQ(seed.value(u"select company_id::text from public.comment_templates where id = $1"_qs,
                  nlohmann::json::array({terms.id.toStdString()})),
        companyId);
    const CommentTemplate hazard = runTask(store.createTemplate(u"Hazard"_qs, u"ADR"_qs, std::nullopt, false));
    const CommentTemplate customs = runTask(store.createTemplate(u"Customs"_qs, u"T1"_qs, u"customs"_qs, true));
    // Two uses put "Terms" ahead of "Customs", which is newer and would otherwise come first.
    runTask(repository.incrementUsage(terms.id));
    runTask(repository.incrementUsage(terms.id));

    // A favourite with no uses before the most used; then the newest first.
    runTask(store.toggleFlag(hazard.id, u"is_favorite"_qs));
    EXPECT_EQ(names(runTask(repository.fetchTemplates())), (QStringList{u"Hazard"_qs, u"Terms"_qs, u"Customs"_qs}));

    // Two defaults: the one changed last counts; marking one never clears another.
    EXPECT_EQ(runTask(repository.fetchDefaultCommentTemplate())->id, customs.id);
    // This change makes "Terms" the default changed last, so it takes over from "Customs" although
    // both stay marked. The empty category clears the stored "general" instead of leaving it as it
    // was.
    const CommentTemplate updated = runTask(store.updateTemplate(terms.id, u"Terms 2"_qs, u"<p>45 days</p>"_qs,
        std::nullopt, false, true));
    EXPECT_EQ(updated.usageCount, 2) << "an update keeps the use count";
    EXPECT_EQ(updated.createdBy, userId);
    EXPECT_FALSE(updated.category);
    EXPECT_EQ(runTask(repository.fetchDefaultCommentTemplate())->id, terms.id);
    // Removes the mark from "Terms" only. "Customs" never lost its own, so it becomes the default
    // again without another write.
    runTask(store.toggleFlag(terms.id, u"is_default"_qs));
    EXPECT_EQ(runTask(repository.fetchDefaultCommentTemplate())->id, customs.id);

    runTask(store.deleteTemplate(hazard.id));
    EXPECT_EQ(names(runTask(repository.fetchTemplates())), (QStringList{u"Terms 2"_qs, u"Customs"_qs}));
    // Only flag columns can be toggled. Another column name is refused with ArgumentError, which
    // keeps a text column from being written as a flag.
    EXPECT_THROW(runTask(store.toggleFlag(terms.id, u"name"_qs)), ArgumentError);
}

TEST_F(CommentTemplateStoreTest, AnotherCompanysTemplateIdsReadChangeAndDeleteNothing)
{
    const CommentTemplate mine = runTask(store.createTemplate(u"Mine"_qs, u"x"_qs, std::nullopt, true));
    // A second client is needed because the session belongs to the client: signing in on the
    // fixture's client would replace the user who owns "Mine".
    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    CommentTemplateRepository otherRepository(*otherClient);
    CommentTemplateStore other(*otherClient, otherRepository);

    EXPECT_TRUE(runTask(otherRepository.fetchTemplates()).isEmpty());
    EXPECT_FALSE(runTask(otherRepository.fetchDefaultCommentTemplate()));
    // Update and toggle have to return the changed row, so finding none is an error. The delete
    // below returns nothing and ends without an exception, hence the check that the row is still
    // there.
    EXPECT_ANY_THROW(runTask(other.updateTemplate(mine.id, u"Taken"_qs, u"y"_qs, std::nullopt, true, false)));
    EXPECT_ANY_THROW(runTask(other.toggleFlag(mine.id, u"is_default"_qs)));
    runTask(other.deleteTemplate(mine.id));

    // Read as the owner. The name and both flags still have the values given at creation, so none
    // of the three calls reached the row.
    const QList<CommentTemplate> still = runTask(repository.fetchTemplates());
    ASSERT_EQ(still.size(), 1);
    EXPECT_EQ(still[0].name, u"Mine"_qs);
    EXPECT_TRUE(still[0].isDefault);
    EXPECT_FALSE(still[0].isFavorite);
}

TEST_F(CommentTemplateStoreTest, WithoutACompanyColumnTemplatesBelongToTheirAuthor)
{
    // Hidden before the first request for templates, so the create itself has to notice that the
    // column is missing and write the row without it.
    seed.hooks().service().post("/_standin/schema/hide", {{"column", "comment_templates.company_id"}});
    const CommentTemplate own = runTask(store.createTemplate(u"Own"_qs, u"x"_qs, std::nullopt, false));
    EXPECT_EQ(repository.companyColumnSupported(), false);
    // The column must be visible again before the query below can name it. coalesce turns the null
    // into "none", so a row without a company differs from a query that found no row.
    seed.hooks().service().post("/_standin/schema/hide", {{"column", "comment_templates.company_id"}, {"hidden", false}});
    EXPECT_EQ(seed.value(u"select coalesce(company_id::text, 'none') from public.comment_templates where id = $1"_qs,
                  nlohmann::json::array({own.id.toStdString()})),
        u"none"_qs);
    // The repository keeps filtering by author for its life.
    EXPECT_EQ(names(runTask(repository.fetchTemplates())), QStringList{u"Own"_qs});
    runTask(store.toggleFlag(own.id, u"is_favorite"_qs));
    EXPECT_TRUE(runTask(repository.fetchTemplates()).first().isFavorite);
}

TEST_F(CommentTemplateStoreTest, ActionsReportFailuresAndRaiseTheRevisionOnlyOnSuccess)
{
    // The fixture's unique_ptr owns the client, so the shared_ptr gets a deleter that does
    // nothing; with the default one the client would be deleted twice.
    ProviderContainer app({backendClientProvider.overrideWith(
        [this](Ref&) { return std::shared_ptr<BackendClient>(client.get(), [](BackendClient*) {}); })}, testing::systemClock());
    ProviderContainer account(app, ProviderScope::account);
    CommentTemplateController& actions = account.read(commentTemplateControllerProvider);

    EXPECT_TRUE(runTask(actions.create(u"urgent"_qs, u"Call first"_qs, false, u"Urgent"_qs)));
    // The revision starts at 0 and counts the successful changes; the list of templates reloads
    // when it moves.
    EXPECT_EQ(account.read(commentTemplatesRevisionProvider), 1);
    const QString id = runTask(repository.fetchTemplates()).first().id;

    // A fault without "times" is used up by one request. That is why the toggle and the second
    // removal below succeed without clearing the faults.
    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/comment_templates"}, {"status", 500},
        {"code", "XX000"}});
    EXPECT_FALSE(runTask(actions.update(std::nullopt, u"Lost"_qs, id, false, false, u"Lost"_qs)));
    EXPECT_EQ(actions.status(), CommentTemplateController::Status::failed);
    // Raising the revision after a failure would reload a list in which nothing changed.
    EXPECT_EQ(account.read(commentTemplatesRevisionProvider), 1);
    seed.fault({{"kind", "error"}, {"method", "DELETE"}, {"path", "/rest/v1/comment_templates"}, {"status", 500},
        {"code", "XX000"}});
    EXPECT_FALSE(runTask(actions.remove(id)));
    EXPECT_EQ(runTask(repository.fetchTemplates()).first().name, u"Urgent"_qs);

    EXPECT_TRUE(runTask(actions.toggleFavorite(id)));
    EXPECT_TRUE(runTask(actions.remove(id)));
    // One each for the create, the toggle and the removal; the failed update and the failed
    // removal added nothing.
    EXPECT_EQ(account.read(commentTemplatesRevisionProvider), 3);
    EXPECT_TRUE(runTask(repository.fetchTemplates()).isEmpty());
}

// The account ends while a template action waits for the user's company; then the answer comes.
// The write goes on through the client alone, as it was asked, and the action ends with
// OwnerGoneError instead of raising the ended account's revision.
TEST_F(CommentTemplateStoreTest, AnActionThatOutlivesItsAccountWritesThroughTheClientAlone)
{
    const QString kept = runTask(store.createTemplate(u"Kept"_qs, u"x"_qs, std::nullopt, false)).id;
    const QString removed = runTask(store.createTemplate(u"Removed"_qs, u"x"_qs, std::nullopt, false)).id;
    // Only the client built on held.http() can have its requests held back. The fixture's client
    // bypasses it, so the checks of what was written are not delayed.
    testing::HeldRequests held;
    const std::unique_ptr<BackendClient> own = testing::newBackendClient(held.http());
    // The same company as the fixture's user, otherwise this user could not change the templates
    // "Kept" and "Removed".
    signIn(*own, companyId);
    using Action = std::function<QCoro::Task<bool>(CommentTemplateController&)>;
    const struct {
        const char* what;
        Action action;
        std::function<bool()> written;
    } actions[] = {
        {"a new template",
            [](CommentTemplateController& c) { return c.create(std::nullopt, u"Call first"_qs, false, u"Urgent"_qs); },
            [&] { return names(runTask(repository.fetchTemplates())).contains(u"Urgent"_qs); }},
        {"a favourite", [&](CommentTemplateController& c) { return c.toggleFavorite(kept); },
            [&] {
                for (const CommentTemplate& t : runTask(repository.fetchTemplates()))
                    if (t.id == kept)
                        return t.isFavorite;
                return false;
            }},
        {"a removal", [&](CommentTemplateController& c) { return c.remove(removed); },
            [&] { return !names(runTask(repository.fetchTemplates())).contains(u"Removed"_qs); }},
    };
    for (const auto& c : actions) {
        SCOPED_TRACE(c.what);
        // The client is owned outside the containers and the deleter does nothing, so ending the
        // account leaves the client alive to finish the write.
        ProviderContainer app({backendClientProvider.overrideWith(
            [&](Ref&) { return std::shared_ptr<BackendClient>(own.get(), [](BackendClient*) {}); })}, testing::systemClock());
        // Held by pointer so that the test can end the account at a chosen moment, while the app
        // container around it stays.
        auto account = std::make_unique<ProviderContainer>(app, ProviderScope::account);
        // The request for the profile is the company lookup that comes before the write. The
        // account ends while this request is held, so the write has not been sent yet at that
        // point; "gone" stands for the OwnerGoneError of the action.
        EXPECT_EQ(held.endWhileHeld({{}, u"/rest/v1/profiles"_qs},
                      [&] { return testing::awaited(c.action(account->read(commentTemplateControllerProvider))); },
                      [&] { account.reset(); }),
            u"gone"_qs);
        // The ended account must not cost the user the change: the error concerns the account's
        // state, not the write.
        EXPECT_TRUE(c.written());
    }
}

TEST_F(CommentTemplateStoreTest, TheDefaultFollowsChangesAndUsesAreCountedQuietly)
{
    ProviderContainer app({backendClientProvider.overrideWith(
        [this](Ref&) { return std::shared_ptr<BackendClient>(client.get(), [](BackendClient*) {}); })}, testing::systemClock());
    ProviderContainer account(app, ProviderScope::account);
    CommentTemplateController& controller = account.read(commentTemplateControllerProvider);

    // With no template at all the default is empty, not an error.
    EXPECT_FALSE(runTask(loadDefaultWorkOrderComment(account)));
    ASSERT_TRUE(runTask(controller.create(u"general"_qs, u"Pay in 30 days"_qs, true, u"Terms"_qs)));
    // The default was loaded once before the template existed. The create raised the revision, so
    // the new template is found and not the earlier empty answer.
    const std::optional<CommentTemplate> chosen = runTask(loadDefaultWorkOrderComment(account));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->content, u"Pay in 30 days"_qs);

    // Counted through the backend procedure, as no fault is set yet; this is the single use
    // expected at the end.
    runTask(controller.recordCommentTemplateUsageQuietly(chosen->id));
    // Neither the procedure nor the read-and-write fallback goes through: the use is lost, quietly.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/increment_template_usage"}, {"status", 500},
        {"code", "XX000"}, {"times", -1}});
    // The fallback starts by reading the template, so failing the GET stops it before it writes.
    // With "times" at -1 the fault stays until it is cleared.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/comment_templates"}, {"status", 500},
        {"code", "XX000"}, {"times", -1}});
    EXPECT_NO_THROW(runTask(controller.recordCommentTemplateUsageQuietly(chosen->id)));
    // Needed before the next check, which reads the templates with the same GET that still fails.
    seed.clearFaults();
    EXPECT_EQ(runTask(repository.fetchTemplates()).first().usageCount, 1);

    // An unreadable default gives none.
    ASSERT_TRUE(runTask(controller.toggleFavorite(chosen->id)));
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/comment_templates"}, {"status", 500},
        {"code", "XX000"}, {"times", -1}});
    EXPECT_FALSE(runTask(loadDefaultWorkOrderComment(account)));
    seed.clearFaults();
}

TEST_F(CommentTemplateStoreTest, TheListFailsAfterFifteenSeconds)
{
    // The account runs on this clock, so the fifteen seconds pass without real waiting. The
    // fixture's store is not part of the container and works in real time.
    testing::ManualClock clock;
    ProviderContainer app({backendClientProvider.overrideWith(
                              [this](Ref&) { return std::shared_ptr<BackendClient>(client.get(), [](BackendClient*) {}); })},
        clock);
    ProviderContainer account(app, ProviderScope::account);
    runTask(store.createTemplate(u"Slow"_qs, u"x"_qs, std::nullopt, false));
    // The backend delays its answer in real time. That leaves the test 1500 ms to move the manual
    // clock past the limit before the list can arrive.
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/comment_templates"}, {"delay_ms", 1500}});
    // Kept in a variable so that the list has a listener until the test ends.
    auto subscription = account.listen(commentTemplatesProvider, [] {});
    EXPECT_TRUE(account.read(commentTemplatesProvider).isLoading());
    // One millisecond short of the limit the list is still loading; the next millisecond makes it
    // 15000 and the load fails.
    clock.advance(14999ms);
    EXPECT_TRUE(account.read(commentTemplatesProvider).isLoading());
    clock.advance(1ms);
    // Wait for the state to change instead of reading it at once, as the failure may reach the
    // provider only after advance returns.
    ASSERT_TRUE(waitUntil([&] { return !account.read(commentTemplatesProvider).isLoading(); }));
    EXPECT_TRUE(account.read(commentTemplatesProvider).hasError());

    // A change reloads it.
    account.set(commentTemplatesRevisionProvider, 1);
    ASSERT_TRUE(waitUntil([&] { return !account.read(commentTemplatesProvider).isLoading(); }));
    ASSERT_TRUE(account.read(commentTemplatesProvider).hasValue());
    EXPECT_EQ(account.read(commentTemplatesProvider).value().size(), 1);
}

} // namespace quorvane

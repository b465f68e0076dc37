// The signed-in account's context against the real local backend: the profile and company
// controllers, the company-id helpers, the verified account scope, the session guards, the
// invitation look-up, the account-scoped providers, and a profile load that outlives its
// repository.

#include "AccountTestBackend.h"
#include "EndedWhileWaiting.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/AuthenticationState.h"
#include "core/auth/CompanyController.h"
#include "core/auth/CompanyRepository.h"
#include "core/auth/CompanySessionScope.h"
#include "core/auth/EncryptionProviders.h"
#include "core/auth/ProfileController.h"
#include "core/auth/ProfileRepository.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/CompanyStates.h"
#include "core/models/StateUnion.h"
#include "core/runtime/AppErrors.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// GoogleTest builds this fixture anew for each test, so each test has its own client and therefore
// its own signed-in user. The backend behind them is one shared process-wide harness, so rows
// outlive a test, which is why users come from unique e-mail addresses.
class AccountContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fault rules live in the shared backend, not in the seed object, so one left by an
        // earlier test could otherwise answer the requests of this one.
        seed.clearFaults();
    }

    // A signed-in user; with a company, as its member with a profile naming it.
    QString signIn(BackendClient& c, const std::optional<QString>& companyId = std::nullopt,
        const QString& role = QStringLiteral("owner"))
    {
        // The address is kept in the fixture because a test may need it again to describe the
        // user; a second sign-in in the same test overwrites it.
        email = testing::uniqueEmail(u"context"_qs);
        const QString userId = seed.createUser(email, kTestPassword);
        // Without a company neither a membership nor a profile row is written, so code under test
        // that needs a profile has to create it. With one, both rows name the same company.
        if (companyId) {
            seed.addMember(*companyId, userId, role);
            seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Ana', $2)"_qs,
                nlohmann::json::array({userId.toStdString(), companyId->toStdString()}));
        }
        // The sign-in comes after the rows: a session that already follows this client starts
        // loading as soon as the user is known and must find the membership and profile in place.
        runTask(c.auth().signInWithPassword(email, kTestPassword));
        return userId;
    }

    // Works for the states of different controllers: the requires-expression picks the
    // alternatives that have a message member, and the others give none. The lambda's result is
    // itself optional, so value_or flattens the outer optional that matchOrNull adds.
    template<typename State>
    static std::optional<QString> errorOf(const State& state)
    {
        return matchOrNull(state, [](const auto& c) -> std::optional<QString> {
            if constexpr (requires { c.message; })
                return c.message;
            else
                return std::nullopt;
        }).value_or(std::nullopt);
    }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString email;
};

TEST_F(AccountContextTest, ControllersBeforeAnybodySignsIn)
{
    ProfileRepository profiles(*client);
    ProfileController profile(profiles);
    // Nothing here asks for a load; constructing the controller starts it. The test therefore
    // polls until the state leaves loading instead of reading it once.
    ASSERT_TRUE(waitUntil([&] { return !std::holds_alternative<ProfileStateLoading>(profile.state()); }));
    EXPECT_EQ(errorOf(profile.state()), u"User not authenticated"_qs);

    CompanyRepository companies(*client);
    CompanyController company(companies);
    ASSERT_TRUE(waitUntil([&] { return !std::holds_alternative<CompanyStateLoading>(company.state()); }));
    // The two controllers word the same condition differently: the company's text carries an
    // "Exception: " prefix and the profile's does not. Both are compared exactly, so a change to
    // the wrapping shows up here.
    EXPECT_EQ(errorOf(company.state()), u"Exception: User not authenticated"_qs);
    EXPECT_THROW(requireCurrentUserId(*client), AccountError);
}

TEST_F(AccountContextTest, AUserWithoutProfileGetsOneAndEditsIt)
{
    // No company is passed, so no profile row exists and loadOrCreate has to take its creating
    // path.
    signIn(*client);
    ProfileRepository repository(*client);
    const UserProfile created = runTask(repository.loadOrCreate());
    EXPECT_EQ(created.name, u"User"_qs);
    EXPECT_EQ(created.defaultCurrency, u"EUR"_qs);
    EXPECT_TRUE(created.updatedAt.isUtc());

    // Each pair sits on both sides of a limit: 50 characters of name pass and 51 fail, 20
    // characters of phone pass and 21 fail. A case without a failure text must succeed.
    const struct {
        std::optional<QString> name;
        std::optional<QString> phone;
        std::optional<QString> failure;
    } cases[] = {
        {QString(50, u'a'), std::nullopt, std::nullopt},
        {QString(51, u'a'), std::nullopt, u"Name cannot be longer than 50 characters"_qs},
        {u"   "_qs, std::nullopt, u"Name cannot be empty"_qs},
        {std::nullopt, QString(20, u'1'), std::nullopt},
        {std::nullopt, QString(21, u'1'), u"Phone number cannot be longer than 20 characters"_qs},
    };
    // Both kinds of mismatch are caught. An update that succeeds where a failure was expected
    // trips the check inside the try, and an unexpected AccountError is compared with an empty
    // optional and fails there.
    for (const auto& c : cases) {
        try {
            runTask(repository.updateProfile(std::nullopt, c.name, c.phone));
            EXPECT_FALSE(c.failure);
        } catch (const AccountError& error) {
            EXPECT_EQ(error.message(), c.failure);
        }
    }
    // Outer blanks are trimmed from the name, so " Ana Petrova " is stored as "Ana Petrova". A
    // blank phone number clears the field, whereas the blank name in the table above is refused.
    const UserProfile cleared = runTask(repository.updateProfile(u"BGN"_qs, u" Ana Petrova "_qs, u"  "_qs));
    EXPECT_EQ(cleared.name, u"Ana Petrova"_qs);
    EXPECT_EQ(cleared.defaultCurrency, u"BGN"_qs);
    EXPECT_EQ(cleared.phoneNumber, std::nullopt);

    try {
        // The row has an id and a time but no name, and the failure must say which column is
        // missing.
        ProfileRepository::parseProfile(Json{{"id", "x"}, {"updated_at", "2025-01-01T00:00:00Z"}});
        FAIL() << "no failure";
    } catch (const AccountError& error) {
        EXPECT_EQ(error.message(), u"Missing required field: name"_qs);
    }
}

TEST_F(AccountContextTest, ConcurrentReloadsReadTheProfileOnce)
{
    // The counter wraps the real request chain, so requests still reach the backend and are
    // tallied by method and path on the way.
    auto counting = std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    auto countingClient = testing::newBackendClient(counting);
    // A company is given so that the profile row already exists; one read is then enough and the
    // creating path does not blur the count.
    signIn(*countingClient, seed.createCompany(u"Reload Transport"_qs));
    ProfileRepository repository(*countingClient);
    ProfileController controller(repository);
    // The constructor has already started a load. This reload begins before the event loop has had
    // a turn to deliver that answer, so it has to join the load under way; a separate one would
    // make the count 2.
    auto second = controller.reload();
    runTask(std::move(second));
    ASSERT_TRUE(waitUntil([&] { return controller.profile().has_value(); }));
    EXPECT_EQ(counting->counts.value("GET /rest/v1/profiles"), 1);
    EXPECT_EQ(controller.profile()->name, u"Ana"_qs);

    // A token refresh of the same user reloads nothing; another user does.
    const AuthenticatedUser user{.id = controller.profile()->id, .email = email, .userMetadata = Json::object(), .appMetadata = Json::object()};
    controller.onAuthenticationChanged(AuthenticationStateAuthenticated{.user = user}, AuthenticationStateAuthenticated{.user = user});
    EXPECT_EQ(counting->counts.value("GET /rest/v1/profiles"), 1);
    // Here the two sides differ, one signed in and one not. The state must be loading as soon as
    // the call returns, hence no wait before the check.
    controller.onAuthenticationChanged(AuthenticationStateAuthenticated{.user = user}, AuthenticationStateUnauthenticated{});
    EXPECT_TRUE(std::holds_alternative<ProfileStateLoading>(controller.state()));
}

// The repository ends (a sign-out) while the profile row is read; then the answer comes. The load
// goes on through the client alone: a missing profile is still made, an existing one read.
TEST_F(AccountContextTest, AProfileLoadWhoseRepositoryEndsWhileItWaitsStillAnswers)
{
    // The name column is what both the load and the database must show afterwards: "User" is the
    // default of a newly made profile, "Ana" the name that signIn writes.
    const struct {
        const char* what;
        std::optional<QString> company;
        QString name;
    } users[] = {
        {"without a profile", std::nullopt, u"User"_qs},
        {"with a profile", seed.createCompany(u"Ended Transport"_qs), u"Ana"_qs},
    };
    for (const auto& user : users) {
        SCOPED_TRACE(user.what);
        // Each round has its own held requests and its own client built over them, so nothing held
        // for one user can affect the next.
        testing::HeldRequests held;
        const std::unique_ptr<BackendClient> own = testing::newBackendClient(held.http());
        const QString userId = signIn(*own, user.company);
        // Held by pointer so that it can be destroyed in the middle of the load, while the
        // coroutine is suspended.
        auto repository = std::make_unique<ProfileRepository>(*own);
        // The profile's id and name.
        const auto load = [](ProfileRepository& repository) -> QCoro::Task<QString> {
            const UserProfile profile = co_await repository.loadOrCreate();
            co_return profile.id + u' ' + profile.name;
        };
        // The first lambda starts the load and the second destroys the repository while the
        // matching profile read is held. The expected text is the user's id, a blank and the name,
        // as load joins them.
        EXPECT_EQ(held.endWhileHeld({"GET", u"/rest/v1/profiles"_qs}, [&] { return load(*repository); }, [&] { repository.reset(); }),
            userId + u' ' + user.name);
        // The returned value alone would not prove that a missing profile was stored, so the row
        // is also read back directly. In the first round it can only come from work done after the
        // repository was gone.
        EXPECT_EQ(seed.value(u"select name from public.profiles where id = $1"_qs, nlohmann::json::array({userId.toStdString()})),
            user.name);
    }
}

TEST_F(AccountContextTest, CompanyOfTheProfileAndTheHelpers)
{
    const QString companyId = seed.createCompany(u"Helper Transport"_qs);
    signIn(*client, companyId);
    CompanyRepository repository(*client);
    const Company company = runTask(repository.loadCurrentCompany());
    EXPECT_EQ(company.id, companyId);
    EXPECT_EQ(company.name, u"Helper Transport"_qs);
    EXPECT_FALSE(company.driverAppEnabled);
    EXPECT_EQ(runTask(resolveCurrentCompanyId(*client)), companyId);

    // The membership's company wins over the profile's.
    const QString other = seed.createCompany(u"Profile Only"_qs);
    // Only the profile is moved to the other company; the membership row still names the first
    // one. The two sources now disagree, which shows which of them resolveCurrentCompanyId
    // prefers.
    seed.exec(u"update public.profiles set company_id = $1 where id = $2"_qs,
        nlohmann::json::array({other.toStdString(), requireCurrentUserId(*client).toStdString()}));
    EXPECT_EQ(runTask(resolveCurrentCompanyId(*client)), companyId);

    auto lone = testing::newBackendClient();
    const QString loneUser = signIn(*lone);
    // This user has a profile row, but it names no company and there is no membership either, so
    // the failure concerns the assignment and not a missing profile.
    seed.exec(u"insert into public.profiles (id, name) values ($1, 'Lone')"_qs, nlohmann::json::array({loneUser.toStdString()}));
    CompanyRepository loneRepository(*lone);
    CompanyController controller(loneRepository);
    ASSERT_TRUE(waitUntil([&] { return !std::holds_alternative<CompanyStateLoading>(controller.state()); }));
    // The text shows two layers: the inner exception about the assignment is wrapped in "Failed to
    // fetch company", and the whole gets a prefix of its own.
    EXPECT_EQ(errorOf(controller.state()),
        u"Exception: Failed to fetch company: Exception: User is not assigned to a company"_qs);
}

TEST_F(AccountContextTest, VerifiedAccountScopeNeedsAMembershipWithAKnownRole)
{
    const QString companyId = seed.createCompany(u"Scope / Transport"_qs);
    const QString userId = signIn(*client, companyId, u"driver"_qs);
    const UserProfile profile = runTask(ProfileRepository(*client).loadOrCreate());
    // The key is compared with the one built from the plain ids, so the check against the backend
    // must add nothing to its form.
    EXPECT_EQ(runTask(loadVerifiedAccountScopeKey(*client, userId, profile)),
        verifiedAccountScopeKey(companyId, userId));
    // The profile and the membership are valid here, but the id passed is not that of the
    // signed-in user, so there is no key.
    EXPECT_EQ(runTask(loadVerifiedAccountScopeKey(*client, u"someone-else"_qs, profile)), std::nullopt);

    // Only the copy in memory names the new company. The user has no membership there, so a
    // profile's own claim must not be enough for a scope key.
    UserProfile elsewhere = profile;
    elsewhere.companyId = seed.createCompany(u"Not Mine"_qs);
    EXPECT_EQ(runTask(loadVerifiedAccountScopeKey(*client, userId, elsewhere)), std::nullopt);

    // Worked example: " a/b " is trimmed to "a/b" and its slash becomes %2F, while the inner blank
    // of "u 1" becomes %20. The parts are then joined as company_a%2Fb.user_u%201.
    EXPECT_EQ(verifiedAccountScopeKey(u" a/b "_qs, u"u 1"_qs), u"company_a%2Fb.user_u%201"_qs);
    // A missing company or a user id that is blank after trimming gives the guest key, not a key
    // with an empty part.
    EXPECT_EQ(verifiedAccountScopeKey(std::nullopt, u"u"_qs), u"guest"_qs);
    EXPECT_EQ(verifiedAccountScopeKey(u"c"_qs, u"  "_qs), u"guest"_qs);
}

TEST_F(AccountContextTest, GuardsNoticeAnAccountOrKeyChange)
{
    const QString userId = signIn(*client);
    // The scope remembers the account at construction, so it must be built while the user is
    // signed in; the assertion right after it passes because nothing has changed yet.
    AccountScope repositoryScope(*client);
    repositoryScope.assertSameAccount();
    EncryptionService service;
    service.initialize(QByteArray(32, 'k'), u"company"_qs, userId);
    // Captured after the service was initialized, because the scope is tied to that state of the
    // service as well as to the signed-in user.
    const CompanySessionScope scope = CompanySessionScope::capture(*client, service);
    EXPECT_TRUE(scope.isCurrent());
    // Key, company and user are all the same as before, yet the captured scope is no longer
    // current. It follows the act of initializing, not a comparison of the key bytes.
    service.initialize(QByteArray(32, 'k'), u"company"_qs, userId);
    EXPECT_THROW(scope.ensureCurrent(), SessionScopeChangedError);

    runTask(client->auth().signOut());
    try {
        repositoryScope.assertSameAccount();
        FAIL() << "no failure";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Account changed"_qs);
    }
    // Capturing without a signed-in user does not throw; the scope just has no user id.
    EXPECT_FALSE(CompanySessionScope::capture(*client, service).userId());
}

TEST_F(AccountContextTest, InvitationIsFoundOnlyByTheInvitedAddress)
{
    const QString companyId = seed.createCompany(u"Inviting Transport"_qs);
    const QString invited = testing::uniqueEmail(u"invited"_qs);
    // The code is stored in upper case and the expiry lies seven days ahead, so the invitation is
    // still open when it is looked up.
    seed.exec(u"insert into public.company_invitations (company_id, invited_email, invite_code, role, expires_at) "
              "values ($1, $2, 'AB12CD34', 'member', now() + interval '7 days')"_qs,
        nlohmann::json::array({companyId.toStdString(), invited.toStdString()}));
    seed.createUser(invited, kTestPassword);
    runTask(client->auth().signInWithPassword(invited, kTestPassword));
    CompanyMembershipRepository repository(*client);
    // The code is passed in lower case with blanks around it and must still match the stored
    // AB12CD34, so the look-up normalizes what the user typed.
    const auto invitation = runTask(repository.findPendingInvitationByCode(u" ab12cd34 "_qs));
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->companyId, companyId);
    EXPECT_EQ(invitation->companyName, u"Inviting Transport"_qs);

    auto stranger = testing::newBackendClient();
    signIn(*stranger);
    // The stranger gives the exact code, so only the address differs from the look-up that
    // succeeded.
    EXPECT_EQ(runTask(CompanyMembershipRepository(*stranger).findPendingInvitationByCode(u"AB12CD34"_qs)), std::nullopt);
    // This query has no filter at all. An empty answer shows that the backend itself hides the
    // row, and not merely the conditions of the repository's look-up.
    EXPECT_TRUE(runTask(stranger->from(u"company_invitations"_qs).select(u"*"_qs).execute()).empty());
}

// A user who signs in before their company exists (it is made from its VAT number during the
// onboarding): once the refreshed profile names the company, the company is read, so the screens
// that wait for it (the driver app card, the company details) stop waiting.
TEST_F(AccountContextTest, ACompanyMadeAfterTheSignInIsReadOnceTheProfileNamesIt)
{
    const QString userId = signIn(*client);
    ProviderContainer app({overrideBackendClient(*client)}, testing::systemClock());
    AccountSession session(app);
    session.followAuthentication(app.read(authControllerProvider));
    ASSERT_TRUE(waitUntil([&] { return session.userId() == userId; }));
    ProviderContainer* account = session.container();
    auto nameListener = account->listen(currentCompanyNameProvider);
    auto profileListener = account->listen(currentProfileProvider);
    CompanyController& company = account->read(companyControllerProvider);
    // With no company to read, the controller must first settle in its error state. That is the
    // state it has to leave later, without being replaced.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<CompanyStateError>(company.state()); }));
    // The profile must exist before the update below: the row is made by the account's own load,
    // and an update by id would otherwise match no row and silently change nothing.
    ASSERT_TRUE(waitUntil([&] { return account->read(currentProfileProvider).has_value(); }))
        << errorOf(account->read(profileControllerProvider).state()).value_or(u"(no error)"_qs).toStdString();

    const QString companyId = seed.createCompany(u"Late Transport"_qs);
    seed.addMember(companyId, userId, u"owner"_qs);
    seed.exec(u"update public.profiles set company_id = $1 where id = $2"_qs,
        nlohmann::json::array({companyId.toStdString(), userId.toStdString()}));
    // Only the profile is refreshed. The company controller is not asked for anything, so its new
    // read must follow from the profile now naming a company.
    runTask(account->read(profileControllerProvider).refresh());
    ASSERT_TRUE(waitUntil([&] { return account->read(currentCompanyNameProvider) == u"Late Transport"_qs; }));
    // Comparing addresses proves that the reference taken before the company existed is still the
    // live controller.
    EXPECT_EQ(&account->read(companyControllerProvider), &company) << "the same controller, read again";
    EXPECT_EQ(company.company()->id, companyId);
}

// The sign-in's checks end by naming the same user again: what follows the authentication state
// (the tariff reads of the account) hears of the sign-in once, and of a sign-out again.
TEST_F(AccountContextTest, TheAuthenticationStateIsToldOnlyWhenItChanges)
{
    const QString userId = signIn(*client, seed.createCompany(u"State Transport"_qs));
    ProviderContainer app({overrideBackendClient(*client)}, testing::systemClock());
    int told = 0;
    auto listener = app.listen(authStateProvider, [&] { ++told; });
    AuthController& auth = app.read(authControllerProvider);
    ASSERT_TRUE(waitUntil([&] { return authenticatedUserId(app.read(authStateProvider)) == userId; }));
    // How many notifications the sign-in itself causes is not fixed here, so the count reached by
    // now serves as the base for the comparisons below.
    const int named = told;
    const AuthenticationState same = auth.state();
    // Emitting the signal by hand, with one state as both arguments, stands for the sign-in check
    // that ends by naming the same user.
    emit auth.stateChanged(same, same);
    EXPECT_EQ(told, named) << "the same state again is not told";
    runTask(auth.signOut());
    EXPECT_TRUE(waitUntil([&] { return std::holds_alternative<AuthenticationStateUnauthenticated>(app.read(authStateProvider)); }));
    EXPECT_GT(told, named);
}

TEST_F(AccountContextTest, AccountContainersFollowTheSignedInUserAndRefreshOnRequest)
{
    const QString companyId = seed.createCompany(u"Provider Transport"_qs);
    const QString firstUser = signIn(*client, companyId);
    ProviderContainer app({overrideBackendClient(*client)}, testing::systemClock());
    AccountSession session(app);
    session.followAuthentication(app.read(authControllerProvider));
    ASSERT_TRUE(waitUntil([&] { return session.userId() == firstUser; }));
    ProviderContainer* account = session.container();
    ASSERT_TRUE(account);
    // The account-scoped provider refuses to be read from the application's container, so account
    // data cannot end up in something that outlives the sign-out.
    EXPECT_THROW(app.read(currentProfileProvider), std::logic_error) << "account data only in the account";
    auto nameListener = account->listen(currentCompanyNameProvider);
    auto profileListener = account->listen(currentProfileProvider);
    ASSERT_TRUE(waitUntil([&] { return account->read(currentCompanyNameProvider) == u"Provider Transport"_qs; }));
    ASSERT_TRUE(waitUntil([&] { return account->read(currentProfileProvider).has_value(); }));
    EXPECT_EQ(account->read(currentProfileProvider)->id, firstUser);

    // A refresh (the connection came back) reads the account's data again into the controllers
    // it has: none is replaced, nor the account, and what they showed stays.
    QPointer<ProfileController> before = &account->read(profileControllerProvider);
    QPointer<CompanyController> companyBefore = &account->read(companyControllerProvider);
    // The company-key loader for code outside the repositories: one per account, over the
    // process's one backend client.
    CompanyKeyLoader* loader = &account->read(companyKeyLoaderProvider);
    EXPECT_EQ(&loader->client(), client.get());
    EXPECT_EQ(&loader->client(), &app.read(backendClientProvider));
    session.refresh();
    EXPECT_EQ(session.container(), account);
    EXPECT_EQ(before.data(), &account->read(profileControllerProvider));
    EXPECT_EQ(companyBefore.data(), &account->read(companyControllerProvider));
    EXPECT_EQ(loader, &account->read(companyKeyLoaderProvider)) << "read again, and after a refresh, the same loader";
    EXPECT_EQ(account->read(currentCompanyNameProvider), u"Provider Transport"_qs);
    EXPECT_EQ(runTask(readFuture(*account, verifiedAccountScopeKeyProvider)), verifiedAccountScopeKey(companyId, firstUser));

    // Signing out ends the account; the next user gets an account of their own.
    before = &account->read(profileControllerProvider);
    int changes = 0;
    // Connected after the first account is in place, so that account's own arrival is not counted.
    // The two changes expected later are its end and the start of the second one.
    QObject::connect(&session, &AccountSession::accountChanged, [&] { ++changes; });
    runTask(client->auth().signOut());
    ASSERT_TRUE(waitUntil([&] { return !session.container(); }));
    // A null pointer here shows that the old controller was really destroyed with its account, not
    // just detached from it.
    EXPECT_TRUE(before.isNull());
    const QString secondCompany = seed.createCompany(u"Second Transport"_qs);
    const QString secondUser = signIn(*client, secondCompany);
    ASSERT_TRUE(waitUntil([&] { return session.userId() == secondUser; }));
    EXPECT_EQ(changes, 2);
    // The earlier pointer refers to the container that ended with the sign-out, so it must be
    // fetched again before any read, and new listeners are made on the new container.
    account = session.container();
    auto secondName = account->listen(currentCompanyNameProvider);
    auto secondProfile = account->listen(currentProfileProvider);
    ASSERT_TRUE(waitUntil([&] { return account->read(currentCompanyNameProvider) == u"Second Transport"_qs; }));
    ASSERT_TRUE(waitUntil([&] { return account->read(currentProfileProvider).has_value(); }));
    EXPECT_EQ(runTask(readFuture(*account, verifiedAccountScopeKeyProvider)), verifiedAccountScopeKey(secondCompany, secondUser));
    EXPECT_EQ(&account->read(companyKeyLoaderProvider).client(), client.get()) << "the next account's loader, the same client";
}

} // namespace
} // namespace quorvane

// The team's data against the real local backend: members with their profiles read in one
// request, pending invitations newest first with their inviters, the invitation look-up in a zone
// east of UTC, the onboarding flow's procedures through the repository, the access gate's states,
// a removal reaching the removed member over realtime, and the claim review service.

#include "core/auth/AccountRepository.h"
#include "core/auth/AuthErrorMapping.h"
#include "core/auth/CompanyRepository.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "team/api/CompanyVerificationService.h"
#include "team/data/MembershipWatch.h"
#include "team/api/TeamProviders.h"
#include "team/api/TeamRepository.h"
#include "team/logic/CompanyAccessGate.h"
#include "testing/LocalTimeZone.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <ctime>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// Every test starts from its own new company, writes its rows through the seed, signs users in
// over HTTP, and then reads or acts through repositories and services built on those users'
// clients. Rows the application would refuse to write, or gives no way to write, are made with
// SQL; what is being tested goes through a client. Calls return tasks, which runTask drives to
// their result or exception, while waitUntil covers what arrives by signal or state.
class TeamDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The gate test queues ten faulty answers and clears them only after some assertions. A
        // failed ASSERT leaves a test early, so the clearing is repeated before each test.
        seed.clearFaults();
        companyId = seed.createCompany(u"Data Transport"_qs);
    }

    // A signed-in client of a new user, a member of `company` with `role` and a profile named
    // `name` when given.
    std::unique_ptr<BackendClient> signIn(QString* userId, QString* email, const QString& company = {},
        const QString& role = u"owner"_qs, const char* name = nullptr, std::shared_ptr<BackendHttpClient> http = nullptr)
    {
        *email = testing::uniqueEmail(u"data"_qs);
        *userId = seed.createUser(*email, kTestPassword);
        // An empty company leaves the user without a membership row, whatever `role` says. The
        // onboarding tests rely on this to get a user who has still to join.
        if (!company.isEmpty())
            seed.addMember(company, *userId, role);
        // nullif turns an empty company into SQL null, because '' cannot be cast to uuid. Without
        // a name no profile row is written at all, which differs from a profile whose name is
        // empty.
        if (name)
            seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, $2, nullif($3, '')::uuid)"_qs,
                Json::array({userId->toStdString(), name, company.toStdString()}));
        auto client = testing::newBackendClient(std::move(http));
        // This request goes through the given HTTP client too, so a test that counts requests has
        // to leave the sign-in out.
        runTask(client->auth().signInWithPassword(*email, kTestPassword));
        return client;
    }

    testing::AccountSeed seed;
    QString companyId;
};

TEST_F(TeamDataTest, MembersEarliestFirstWithProfilesFromOneRequest)
{
    // The counter wraps the real HTTP chain: requests still reach the backend and are tallied by
    // method and path on the way.
    auto counting = std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    QString ownerId, ownerEmail, id, email;
    auto owner = signIn(&ownerId, &ownerEmail, companyId, u"owner"_qs, "Olga", counting);
    // The returned client is dropped at once; only the user, membership and profile rows are
    // needed. `id` and `email` are scratch variables that later sign-ins may overwrite.
    signIn(&id, &email, companyId, u"member"_qs, "Mila");
    QString noProfile;
    signIn(&noProfile, &email, companyId, u"driver"_qs);
    // The member added last is moved to the front by joining date. Insertion order and joining
    // order now differ, so a list that merely kept insertion order would fail below.
    seed.exec(u"update public.company_members set joined_at = now() - interval '1 day' where user_id = $1"_qs,
        Json::array({noProfile.toStdString()}));
    // Another company's member is not listed.
    const QString other = seed.createCompany(u"Elsewhere"_qs);
    QString outsider;
    signIn(&outsider, &email, other, u"member"_qs, "Outsider");

    TeamRepository repository(*owner);
    // Olga's sign-in used the same HTTP client. Clearing here leaves just the requests of the one
    // fetch in the counts.
    counting->counts.clear();
    const QList<CompanyMember> members = runTask(repository.fetchTeamMembers());
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members[0].userId, noProfile);
    // A missing profile must not drop the member: the row stays in its place and only the name is
    // absent.
    EXPECT_EQ(members[0].name, std::nullopt);
    EXPECT_EQ(members[1].name, u"Olga"_qs);
    EXPECT_EQ(members[2].name, u"Mila"_qs);
    // Three members, one profiles request: a look-up per member would count 3 here.
    EXPECT_EQ(counting->counts.value("GET /rest/v1/profiles"), 1);
    EXPECT_EQ(counting->counts.value("GET /rest/v1/company_members"), 1);

    // With no session the read has to throw; an empty list would look like a team without members.
    auto signedOut = testing::newBackendClient();
    EXPECT_ANY_THROW(runTask(TeamRepository(*signedOut).fetchTeamMembers()));
}

TEST_F(TeamDataTest, PendingInvitationsNewestFirstAfterTheCutOffWithInviterNames)
{
    QString ownerId, ownerEmail;
    auto owner = signIn(&ownerId, &ownerEmail, companyId, u"owner"_qs, "Olga");
    TeamRepository repository(*owner);
    const auto first = runTask(repository.createInvitation(u"first@example.com"_qs, u"member"_qs));
    const auto second = runTask(repository.createInvitation(u"second@example.com"_qs, u"admin"_qs));
    ASSERT_TRUE(std::holds_alternative<InvitationResultSuccess>(first));
    ASSERT_TRUE(std::holds_alternative<InvitationResultSuccess>(second));
    // The two invitations were created moments apart. Moving the first back a minute makes the
    // newest-first order certain: second, then first.
    seed.exec(u"update public.company_invitations set created_at = created_at - interval '1 minute' where invite_code = $1"_qs,
        Json::array({std::get<InvitationResultSuccess>(first).inviteCode.toStdString()}));
    // Revoked and accepted invitations are not pending.
    const QString revokedCode = std::get<InvitationResultSuccess>(runTask(repository.createInvitation(u"gone@example.com"_qs, u"member"_qs))).inviteCode;
    // Revoking takes the row's id, so it is looked up by the invite code.
    const QString revokedId = *seed.value(u"select id::text from public.company_invitations where invite_code = $1"_qs,
        Json::array({revokedCode.toStdString()}));
    runTask(repository.revokeInvitation(revokedId));

    // Taken after the invitations were made; both expire later than this, so only the revocation
    // can remove a row from the list.
    const Instant cutOff = testing::systemClock().now();
    const QList<CompanyInvitation> pending = runTask(repository.fetchPendingInvitations(companyId, cutOff));
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].invitedEmail, u"second@example.com"_qs);
    EXPECT_EQ(pending[1].invitedEmail, u"first@example.com"_qs);
    EXPECT_EQ(pending[0].inviterName, u"Olga"_qs);

    // An invitation expiring exactly at the cut-off is not listed; one a second later is.
    const Instant expiry = std::get<InvitationResultSuccess>(second).expiresAt;
    // Every call asks the backend again with another cut-off. Because the cut-off is an argument,
    // the expiry boundary can be tested without waiting for it or changing the row.
    const auto listsSecond = [&](Instant cut) {
        const QList<CompanyInvitation> listed = runTask(repository.fetchPendingInvitations(companyId, cut));
        return std::any_of(listed.begin(), listed.end(), [](const CompanyInvitation& i) { return i.invitedEmail == u"second@example.com"_qs; });
    };
    EXPECT_FALSE(listsSecond(expiry));
    // Instants count in microseconds, so 1'000'000 is the one second that brings the invitation
    // back.
    EXPECT_TRUE(listsSecond(Instant::fromUtcMicros(expiry.microsSinceEpoch() - 1'000'000)));
}

// The account ends while the first answer of a team read is held; then the answer comes. The read
// goes on through the client alone: it still asks for the profiles and gives the members with
// their names, and the invitations with their inviter's.
TEST_F(TeamDataTest, AReadThatOutlivesItsAccountGivesItsRowsThroughTheClientAlone)
{
    QString ownerId, ownerEmail;
    auto counted = std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    // The holder sits in front of the counter, so the counter's list of URLs shows which requests
    // went out before and after the account ended.
    testing::HeldRequests held(counted);
    auto owner = signIn(&ownerId, &ownerEmail, companyId, u"owner"_qs, "Olga", held.http());
    // Made before the cases run, so that the invitations read has a row. Olga is both the only
    // member and the inviter, which is why both reads are expected to give the same text.
    ASSERT_TRUE(std::holds_alternative<InvitationResultSuccess>(
        runTask(TeamRepository(*owner).createInvitation(u"later@example.com"_qs, u"member"_qs))));
    const Instant cutOff = testing::systemClock().now();
    const QString company = companyId;
    // Each case names the request whose answer is held and the read that sends it. A lambda
    // coroutine finds its captures in the closure object, not in its own frame, so the closures
    // must outlive the reads; this array does.
    const struct {
        const char* what;
        testing::HeldRequest held;
        // The names the rows carry.
        std::function<QCoro::Task<QString>(TeamRepository&)> read;
    } reads[] = {
        {"the members", {{}, u"/rest/v1/company_members"_qs},
            [](TeamRepository& repository) -> QCoro::Task<QString> {
                // The repository is used only to start the task. Nothing after the co_await may
                // touch it, because the account container it was read from is reset while the
                // answer is held.
                QCoro::Task<QList<CompanyMember>> reading = repository.fetchTeamMembers();
                const QList<CompanyMember> members = co_await std::move(reading);
                QStringList names;
                // A missing name adds an empty entry, so a member whose profile was not read
                // cannot pass for "Olga".
                for (const CompanyMember& member : members)
                    names.append(member.name.value_or(QString()));
                co_return names.join(u',');
            }},
        {"the invitations", {{}, u"/rest/v1/company_invitations"_qs},
            [company, cutOff](TeamRepository& repository) -> QCoro::Task<QString> {
                // The captures are read here, before the first suspension.
                QCoro::Task<QList<CompanyInvitation>> reading = repository.fetchPendingInvitations(company, cutOff);
                const QList<CompanyInvitation> invitations = co_await std::move(reading);
                QStringList names;
                for (const CompanyInvitation& invitation : invitations)
                    names.append(invitation.inviterName.value_or(QString()));
                co_return names.join(u',');
            }},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.what);
        // New containers for each case, since the account's is destroyed in it. The override hands
        // the test's own client to the app container, and `owner`, declared outside the loop,
        // outlives both.
        ProviderContainer app({overrideBackendClient(*owner)}, testing::systemClock());
        auto account = std::make_unique<ProviderContainer>(app, ProviderScope::account);
        qsizetype asked = 0;
        // The first function starts the read. The second runs while the answer is held: it ends
        // the account, then notes how many requests had gone out by then.
        EXPECT_EQ(held.endWhileHeld(read.held, [&] { return read.read(account->read(teamRepositoryProvider)); },
                      [&] {
                          account.reset();
                          asked = counted->urls.size();
                      }),
            u"Olga"_qs);
        QStringList askedAfter;
        // Looks only at requests sent after the account ended. The exact list shows two things:
        // the profiles were still asked for, and the first request was not sent again.
        for (qsizetype i = asked; i < counted->urls.size(); ++i)
            askedAfter.append(counted->urls.at(i).path());
        EXPECT_EQ(askedAfter, QStringList{u"/rest/v1/profiles"_qs});
    }
}

TEST_F(TeamDataTest, LookUpInSofiaFindsAnInvitationThatExpiresWithinTheHourAndJoins)
{
    // Sofia is two or three hours ahead of UTC. A look-up taking local time for UTC at 10:00 UTC
    // would compare 12:00 or 13:00 with an expiry of 11:00 and wrongly find the invitation
    // expired. The optional lets the zone be ended before the test does.
    std::optional<testing::LocalTimeZone> sofia(std::in_place, "Europe/Sofia");
    QString invitedId, invitedEmail;
    auto invited = signIn(&invitedId, &invitedEmail);
    // Written with SQL because createInvitation takes no expiry and no code. The code is stored in
    // upper case.
    seed.exec(u"insert into public.company_invitations (company_id, invited_email, invite_code, role, expires_at) "
              "values ($1, $2, 'SOFIA001', 'admin', now() + interval '1 hour')"_qs,
        Json::array({companyId.toStdString(), invitedEmail.toStdString()}));
    CompanyMembershipRepository memberships(*invited);
    // Blanks around the code and lower-case letters must not matter: " sofia001 " finds SOFIA001.
    const std::optional<CompanyInvitation> found = runTask(memberships.findPendingInvitationByCode(u" sofia001 "_qs));
    sofia.reset();
    ASSERT_TRUE(found);
    // The invited user belongs to no company yet, but still has to be told which one the
    // invitation is for.
    EXPECT_EQ(found->companyName, u"Data Transport"_qs);

    TeamRepository repository(*invited);
    // The first acceptance uses the invitation up. The second is then answered with an error
    // value, not an exception, so callers have to look at the result's kind.
    EXPECT_EQ(runTask(repository.acceptInvitation(u"sofia001"_qs)), AcceptInvitationResult(AcceptInvitationResultSuccess{companyId, u"admin"_qs}));
    EXPECT_EQ(runTask(repository.acceptInvitation(u"SOFIA001"_qs)),
        AcceptInvitationResult(AcceptInvitationResultError{u"This invitation is no longer valid"_qs}));
    // The role comes from the invitation; the user had no membership before.
    EXPECT_EQ(runTask(memberships.fetchCurrentCompanyMember())->role, u"admin"_qs);
}

TEST_F(TeamDataTest, CompanyFromVatThroughTheRepository)
{
    QString userId, email;
    auto client = signIn(&userId, &email);
    TeamRepository repository(*client);
    // Gives the exception's text, or an empty string when the call succeeds. An unexpected success
    // therefore fails the endsWith checks, which also allow for text in front of the message.
    const auto failure = [&](QString address, QString name, QString vat) {
        try {
            runTask(repository.createCompanyFromVat(address, name, vat));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    // " bg " is a country code with no number after it, so it counts as missing. The name is
    // filled in here, and the number in the next case, so each call has one thing wrong.
    EXPECT_TRUE(failure(u""_qs, u"Name"_qs, u" bg "_qs).endsWith(u"VAT number is required"_qs));
    EXPECT_TRUE(failure(u""_qs, u"  "_qs, u"BG123456789"_qs).endsWith(u"Company name could not be resolved from VAT"_qs));
    // The refused calls above must have left no membership behind, or this one would be refused as
    // well.
    const QString created = runTask(repository.createCompanyFromVat(u"Sofia"_qs, u"Own Ltd"_qs, u"bg123456789"_qs));
    EXPECT_EQ(runTask(CompanyMembershipRepository(*client).fetchCurrentCompanyMember())->companyId, created);
    // This depends on the company created just above. The same number is sent again, and the
    // expected answer is about the user's membership, not about the number.
    EXPECT_TRUE(failure(u""_qs, u"Again Ltd"_qs, u"BG123456789"_qs).endsWith(u"You already belong to a company"_qs));
}

TEST_F(TeamDataTest, GateStatesCheckingChoiceMemberAndFailedWithTryAgain)
{
    QString userId, email;
    auto client = signIn(&userId, &email);
    AccountRepository accounts(*client, nullptr);
    int refreshes = 0;
    // The gate gets functions in place of a repository. They capture `accounts` and `refreshes` by
    // reference, so both are declared before the gate and outlive it.
    CompanyAccessGate gate({[&]() { return accounts.hasCompanyMembership(); },
                               [&]() -> QCoro::Task<void> {
                                   ++refreshes;
                                   co_return;
                               }},
        [] { return Language::english; });
    // Connected before the first check, so that no signal is missed.
    QSignalSpy member(&gate, &CompanyAccessGate::memberFound);

    gate.check();
    // The state changes inside check() itself, before any answer can arrive, so a screen can show
    // progress at once.
    EXPECT_EQ(gate.state(), CompanyAccessGate::State::checking);
    ASSERT_TRUE(waitUntil([&] { return gate.state() == CompanyAccessGate::State::choice; }));
    EXPECT_EQ(member.count(), 0);

    // Ten faulty answers instead of one, so a request that is repeated meets the fault again. The
    // wait below is longer to leave time for that.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/company_members"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", 10}});
    gate.check();
    ASSERT_TRUE(waitUntil([&] { return gate.state() == CompanyAccessGate::State::failed; }, 30000));
    EXPECT_EQ(gate.errorMessage(), authErrorDisplayText(AuthErrorCategory::serviceUnavailable, Language::english));
    // Removes whatever is left of the ten, so the next check reaches the real data.
    seed.clearFaults();

    // Try Again after the user joined a company: the screen goes on.
    seed.addMember(companyId, userId, u"member"_qs);
    gate.check();
    // Trying again drops the failed state and its message at once, before the new answer is known.
    EXPECT_EQ(gate.state(), CompanyAccessGate::State::checking);
    EXPECT_EQ(gate.errorMessage(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return member.count() == 1; }));
    // Finding a membership has no state of its own: the gate stays in checking, and the signal
    // alone tells the screen to go on.
    EXPECT_EQ(gate.state(), CompanyAccessGate::State::checking);
    // One call over three checks: the choice and the failure did not run the second function.
    EXPECT_EQ(refreshes, 1);
}

TEST_F(TeamDataTest, RemovalReachesTheRemovedMemberAndRoleChangesTheTeam)
{
    QString ownerId, ownerEmail, memberId, memberEmail;
    auto owner = signIn(&ownerId, &ownerEmail, companyId, u"owner"_qs, "Olga");
    auto member = signIn(&memberId, &memberEmail, companyId, u"member"_qs, "Mila");
    RealtimeTokenKeeper keeper;
    keeper.start(*member);
    MembershipWatch watch(member->realtime(), memberId);
    QSignalSpy changes(&watch, &MembershipWatch::membershipChanged);
    // The change below must come after the subscription is up; one made earlier might not be
    // delivered.
    ASSERT_TRUE(waitUntil([&] { return watch.isSubscribed(); }, 10000));

    TeamRepository repository(*owner);
    const QList<CompanyMember> team = runTask(repository.fetchTeamMembers());
    // An iterator into `team`, which is const and lives to the end of the test, so it stays valid
    // after the member is removed.
    const auto row = std::find_if(team.begin(), team.end(), [&](const CompanyMember& m) { return m.userId == memberId; });
    ASSERT_NE(row, team.end());
    runTask(repository.updateMemberRole(row->id, u"admin"_qs));
    // Each change is awaited before the next is made, so the two signals cannot arrive together or
    // in the other order.
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }, 10000));
    // The signal's argument tells the cases apart: true while the user is still a member, as after
    // a role change, and false once the membership is gone.
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);

    runTask(repository.removeMember(row->id));
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 2; }, 10000));
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);
    // Asked with the removed user's own client, so the server's view is checked as well as the
    // signal.
    EXPECT_FALSE(runTask(AccountRepository(*member, nullptr).hasCompanyMembership()));

    // The owner's own row cannot be acted on: the server's refusal arrives as a failure.
    const auto own = std::find_if(team.begin(), team.end(), [&](const CompanyMember& m) { return m.userId == ownerId; });
    EXPECT_ANY_THROW(runTask(repository.removeMember(own->id)));
}

TEST_F(TeamDataTest, PlatformAdministratorApprovesAClaim)
{
    QString founderId, founderEmail, adminId, adminEmail;
    auto founder = signIn(&founderId, &founderEmail);
    const QString created = runTask(TeamRepository(*founder).createCompanyFromVat(u"Sofia"_qs, u"Claimed Ltd"_qs, u"BG200000001"_qs));
    auto admin = signIn(&adminId, &adminEmail);
    CompanyVerificationService notYet(*founder);
    // For an ordinary user the question has a plain answer, false, whereas listing the claims
    // throws.
    EXPECT_FALSE(runTask(notYet.isPlatformAdmin()));
    EXPECT_ANY_THROW(runTask(notYet.listPendingClaims()));

    // The administrator signed in before this row existed, so the right has to take effect without
    // a new sign-in.
    seed.exec(u"insert into public.platform_admins (user_id) values ($1)"_qs, Json::array({adminId.toStdString()}));
    CompanyVerificationService service(*admin);
    EXPECT_TRUE(runTask(service.isPlatformAdmin()));
    const QList<CompanyVerificationClaim> claims = runTask(service.listPendingClaims());
    // Searched by company because the list covers every company's pending claims, not just this
    // test's.
    const auto claim = std::find_if(claims.begin(), claims.end(), [&](const auto& c) { return c.companyId == created; });
    ASSERT_NE(claim, claims.end());
    EXPECT_EQ(claim->claimedVatNumber, u"BG200000001"_qs);
    EXPECT_EQ(claim->ownerEmail, founderEmail);
    runTask(service.approveClaim(created));
    // An approved claim is no longer pending, so rejecting it has to fail. The status read next
    // shows that the attempt did not undo the approval.
    EXPECT_ANY_THROW(runTask(service.rejectClaim(created, QString())));
    EXPECT_EQ(seed.value(u"select verification_status from public.companies where id = $1"_qs, Json::array({created.toStdString()})),
        u"verified"_qs);
}

} // namespace
} // namespace quorvane

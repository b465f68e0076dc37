// The team procedures against the real local backend, called by real users of two companies:
// who may and who may not invite, revoke, change roles and remove; which codes are accepted
// (expired, revoked, used, foreign e-mail, a user who already has a company); one company per
// user; two accepts of one code at once; and the platform administrators' claim review.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;

// One signed-in person. The unique_ptr makes it movable but not copyable, so the tests pass it by
// reference. A default User, or the "self" target built further down, has a null client and may be
// read for its id and email but not given to call().
struct User {
    QString id;
    QString email;
    std::unique_ptr<BackendClient> client;
};

// The seed prepares rows and reads results back directly, while the procedures under test are
// reached only through a user's own client, so each answer depends on who is signed in. GoogleTest
// builds a new fixture for each test, and with it two new companies.
class TeamProceduresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults injected through the seed make requests fail on purpose. None may be in force
        // here, or a refusal could come from a fault instead of the rule under test.
        seed.clearFaults();
        companyId = seed.createCompany(u"Team Transport"_qs);
        otherCompanyId = seed.createCompany(u"Other Transport"_qs);
    }

    // Makes an account with a unique address and signs it in on a client of its own, so several
    // users can be active side by side. An empty company means no membership, and the role is then
    // ignored: user(QString(), "none") gives an outsider.
    User user(const QString& company = {}, const QString& role = {})
    {
        User u;
        u.email = testing::uniqueEmail(u"team"_qs);
        u.id = seed.createUser(u.email, kTestPassword);
        // The membership is written by the seed and not by a procedure, so a test can start from
        // roles that no invitation gives, such as driver or a further owner of the same company.
        if (!company.isEmpty())
            seed.addMember(company, u.id, role);
        u.client = testing::newBackendClient();
        runTask(u.client->auth().signInWithPassword(u.email, kTestPassword));
        return u;
    }

    // Runs one procedure to its end and returns the decoded reply. The procedures refuse in two
    // ways: creating, inviting, accepting and reviewing answer with success false and an error
    // text, while role changes, removals and revocations raise. A raised refusal leaves here as a
    // BackendException; use refusal() for those.
    static Json call(User& u, const char* name, Json arguments)
    {
        return runTask(u.client->rpc(QString::fromUtf8(name), std::move(arguments)).execute());
    }

    // The error text of a call the server refuses by raising, or "" when it succeeded.
    static QString refusal(User& u, const char* name, Json arguments)
    {
        try {
            // The reply is dropped, so a procedure that answers success false without raising
            // would also come out as "". Use this helper only with procedures that raise.
            call(u, name, std::move(arguments));
            return QString();
        } catch (const BackendException& error) {
            // Tests look for the expected message inside this text with contains() and compare the
            // whole only with the empty string, which stands for success.
            return QString::fromUtf8(error.what());
        }
    }

    // A pending invitation seeded past row-level security.
    QString seedInvitation(const QString& company, const QString& email, const QString& code,
        const QString& status = u"pending"_qs, const QString& expires = u"now() + interval '7 days'"_qs)
    {
        // The expiry is spliced into the statement as SQL, while the other values travel as
        // parameters. As a parameter, "now() - interval '1 second'" would not be evaluated as an
        // expression; spliced in, it is worked out by the database's own clock. The role is fixed
        // to member.
        return *seed.value(u"insert into public.company_invitations (company_id, invited_email, invite_code, role, status, "
                           "expires_at) values ($1, $2, $3, 'member', $4, "_qs + expires + u") returning id"_qs,
            Json::array({company.toStdString(), email.toStdString(), code.toStdString(), status.toStdString()}));
    }

    // Gives the id of the membership row, which is what the role and removal procedures take as
    // p_member_id; it is not the user's id. An empty string means the user belongs to no company,
    // and the tests use that to prove a removal. It relies on a user having at most one
    // membership.
    QString memberRowOf(const QString& userId)
    {
        return seed.value(u"select id from public.company_members where user_id = $1"_qs, Json::array({userId.toStdString()}))
            .value_or(QString());
    }

    testing::AccountSeed seed;
    QString companyId;
    QString otherCompanyId;
};

// The input is deliberately untidy: " bg 123.456.789 " must be stored as BG123456789 and " Founder
// Ltd " without its outer spaces. One call has to leave three things behind: the company, an owner
// membership, and a profile that points to the company.
TEST_F(TeamProceduresTest, CompanyFromVatMakesTheCreatorOwnerPendingAndOnlyOnce)
{
    User founder = user();
    const Json created = call(founder, "create_company_with_owner_from_vat",
        {{"p_vat_number", " bg 123.456.789 "}, {"p_company_name", " Founder Ltd "}, {"p_address", "1 Main St\nSofia"}});
    // value() with a null default turns a missing success field into a failed comparison, not an
    // exception. The ASSERT has to come before company_id is read, since a refused call has none
    // to offer.
    ASSERT_EQ(created.value("success", Json()), Json(true)) << created.dump();
    const std::string newCompany = created["company_id"].get<std::string>();
    // The inner joins start from the new company and go through its member to that member's
    // profile, so the role and the profile's company are read for the same person in one row.
    const Json row = seed.rows(u"select c.name, c.claimed_vat_number, c.vat_number, c.verification_status, m.role, p.company_id::text "
                                "as profile_company from public.companies c join public.company_members m on m.company_id = c.id "
                                "join public.profiles p on p.id = m.user_id where c.id = $1"_qs,
        Json::array({newCompany}))[0];
    EXPECT_EQ(row["name"], "Founder Ltd");
    EXPECT_EQ(row["claimed_vat_number"], "BG123456789");
    // The number is only claimed at this point. vat_number stays null until a platform
    // administrator approves the claim, which the last test of the suite follows through.
    EXPECT_TRUE(row["vat_number"].is_null());
    EXPECT_EQ(row["verification_status"], "pending_vat_verification");
    EXPECT_EQ(row["role"], "owner");
    EXPECT_EQ(row["profile_company"], newCompany);

    // Each row breaks one rule. The founder sends a well-formed number and name, so only the
    // existing membership can be the reason; the newcomer has no company, so only the bad input
    // can be. "BG" is a country prefix without a number, and a name of three spaces counts as
    // empty.
    const struct {
        const char* vat;
        const char* name;
        const char* error;
        bool member;
    } refusals[] = {
        {"BG999999999", "Second Ltd", "You already belong to a company", true},
        {"BG", "Short Ltd", "VAT number is required", false},
        {"BG123456789", "   ", "Company name is required", false},
    };
    User newcomer = user();
    for (const auto& c : refusals) {
        const Json reply = call(c.member ? founder : newcomer, "create_company_with_owner_from_vat",
            {{"p_vat_number", c.vat}, {"p_company_name", c.name}, {"p_address", ""}});
        EXPECT_EQ(reply.value("success", Json()), Json(false)) << c.vat;
        EXPECT_EQ(reply.value("error", std::string()), c.error) << c.vat;
    }
    // The founder's refused second attempt must not have added a membership next to the first: the
    // count stays at 1. The seed returns it as text, hence the cast and the string comparison.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.company_members where user_id = $1"_qs,
                  Json::array({founder.id.toStdString()})),
        u"1"_qs);

    // Signed out: refused, nothing created.
    auto anonymous = testing::newBackendClient();
    const Json anon = runTask(anonymous->rpc(u"create_company_with_owner_from_vat"_qs,
        {{"p_vat_number", "BG1234"}, {"p_company_name", "Anon"}, {"p_address", ""}}).execute());
    // Anything except success true passes. If the refusal comes as an error object without a
    // success field, value() supplies null, which also differs from true.
    EXPECT_NE(anon.value("success", Json()), Json(true));
}

// The rows share one company and run in order. The last one repeats the address of the first in
// capitals and is refused because that first invitation is still pending, so moving or dropping
// the first row changes what the last one proves.
TEST_F(TeamProceduresTest, OnlyOwnersAndAdminsInviteAndCodesAreEightCharacters)
{
    User owner = user(companyId, u"owner"_qs);
    // The actor "none" is a user without a company. Role refusals are tried with usable addresses
    // and the address refusals with an owner, so each row has a single reason to fail.
    const struct {
        const char* actor;
        const char* role;
        const char* email;
        const char* error; // "" = allowed
    } cases[] = {
        {"owner", "member", "new.member@example.com", ""},
        {"owner", "admin", "new.admin@example.com", ""},
        {"admin", "admin", "second.admin@example.com", ""},
        {"admin", "owner", "would.be.owner@example.com", "Invitations can be sent only for the roles admin and member"},
        {"owner", "owner", "owner2@example.com", "Invitations can be sent only for the roles admin and member"},
        {"member", "member", "by.member@example.com", "Only owners and admins can invite team members"},
        {"driver", "member", "by.driver@example.com", "Only owners and admins can invite team members"},
        {"none", "member", "by.outsider@example.com", "Only owners and admins can invite team members"},
        {"owner", "member", "not-an-address", "Enter a valid email address"},
        {"owner", "member", "NEW.MEMBER@example.com", "A pending invitation for this email already exists"},
    };
    for (const auto& c : cases) {
        const QString actorRole = QString::fromUtf8(c.actor);
        // Owner rows reuse the one owner made above and leave this User empty; each other row gets
        // a new account with the actor's role. The object must live outside the conditional
        // because the reference on the next line may bind to it.
        User fresh = actorRole == u"owner"_qs ? User{} : user(actorRole == u"none"_qs ? QString() : companyId, actorRole);
        User& actor = actorRole == u"owner"_qs ? owner : fresh;
        const Json reply = call(actor, "create_company_invitation", {{"p_email", c.email}, {"p_role", c.role}});
        SCOPED_TRACE(std::string(c.actor) + " invites " + c.email + " as " + c.role);
        // Tests the first character: an empty string starts with its terminating zero, so "" means
        // the call is allowed and the checks below the branch apply.
        if (*c.error) {
            EXPECT_EQ(reply.value("success", Json()), Json(false));
            EXPECT_EQ(reply.value("error", std::string()), c.error);
            continue;
        }
        ASSERT_EQ(reply.value("success", Json()), Json(true)) << reply.dump();
        EXPECT_TRUE(QRegularExpression(u"^[A-Z0-9]{8}$"_qs).match(QString::fromStdString(reply["invite_code"])).hasMatch());
        // The trailing Z marks the time as UTC, so a client can read the moment without assuming a
        // time zone.
        EXPECT_TRUE(QString::fromStdString(reply["expires_at"]).endsWith(u'Z'));
        // The lifetime is worked out from the stored row: 604800 seconds divided by 86400 gives 7.
        // Rounding absorbs a small difference between the two timestamps, and the result is
        // compared as text because the seed returns it so.
        const Json row = seed.rows(u"select company_id::text, status, invited_by::text, "
                                    "round(extract(epoch from expires_at - created_at) / 86400)::int as days "
                                    "from public.company_invitations where id = $1"_qs,
            Json::array({reply["invitation_id"]}))[0];
        EXPECT_EQ(row["company_id"], companyId.toStdString());
        EXPECT_EQ(row["status"], "pending");
        EXPECT_EQ(row["days"], "7");
        EXPECT_EQ(row["invited_by"], actor.id.toStdString());
    }

    // A colleague is already a member: no invitation.
    User colleague = user(companyId, u"member"_qs);
    EXPECT_EQ(call(owner, "create_company_invitation", {{"p_email", colleague.email.toStdString()}, {"p_role", "member"}})
                  .value("error", std::string()),
        "This person is already a member of the company");
}

// Order matters in the table. The code is first tried by the wrong person, then used by the right
// one, then tried again. By that last row the invited user is already a member, yet the expected
// refusal is about the invitation, which shows that its status is checked before the caller's
// membership.
TEST_F(TeamProceduresTest, AcceptingRequiresTheInvitedAddressAPendingUnexpiredCodeAndNoCompany)
{
    User invited = user();
    User stranger = user();
    User alreadyMember = user(otherCompanyId, u"member"_qs);
    // The invitation is stored with the address in capitals while the account has it as generated,
    // so the successful row also proves that the comparison ignores case.
    seedInvitation(companyId, invited.email.toUpper(), u"GOODCODE"_qs);
    // This invitation is still marked pending and only its time has run out, by one second. The
    // refusal must therefore come from comparing the expiry with the present, not from the status.
    seedInvitation(companyId, invited.email, u"EXPIRED1"_qs, u"pending"_qs, u"now() - interval '1 second'"_qs);
    seedInvitation(companyId, invited.email, u"REVOKED1"_qs, u"revoked"_qs);
    seedInvitation(companyId, invited.email, u"ACCEPTD1"_qs, u"accepted"_qs);
    seedInvitation(companyId, alreadyMember.email, u"MEMBERS1"_qs);

    // The callers are held by pointer since a User cannot be copied; the three users above must
    // outlive the table. The row with " goodcode " is the only one that joins, so spaces and small
    // letters in a typed code must be tolerated.
    const struct {
        User* caller;
        const char* code;
        const char* error; // "" = joins
    } cases[] = {
        {&stranger, "GOODCODE", "This invitation was sent to a different email address"},
        {&invited, "NOSUCH00", "Invalid invitation code"},
        {&invited, "EXPIRED1", "This invitation has expired"},
        {&invited, "REVOKED1", "This invitation is no longer valid"},
        {&invited, "ACCEPTD1", "This invitation is no longer valid"},
        {&alreadyMember, "MEMBERS1", "You already belong to a company"},
        {&invited, " goodcode ", ""},
        {&invited, "GOODCODE", "This invitation is no longer valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Json reply = call(*c.caller, "accept_invitation", {{"p_invite_code", c.code}});
        if (*c.error) {
            EXPECT_EQ(reply.value("success", Json()), Json(false));
            EXPECT_EQ(reply.value("error", std::string()), c.error);
            continue;
        }
        ASSERT_EQ(reply.value("success", Json()), Json(true)) << reply.dump();
        EXPECT_EQ(reply["company_id"], companyId.toStdString());
        EXPECT_EQ(reply["role"], "member");
    }
    // Joining has to change three places together: the membership, the company in the profile, and
    // the invitation, which becomes accepted and names who accepted it. The one row read here
    // covers them all.
    const Json state = seed.rows(u"select m.company_id::text as company, m.role, p.company_id::text as profile_company, "
                                  "i.status, i.accepted_by::text from public.company_members m "
                                  "join public.profiles p on p.id = m.user_id "
                                  "join public.company_invitations i on i.invite_code = 'GOODCODE' where m.user_id = $1"_qs,
        Json::array({invited.id.toStdString()}))[0];
    EXPECT_EQ(state["company"], companyId.toStdString());
    EXPECT_EQ(state["profile_company"], companyId.toStdString());
    EXPECT_EQ(state["status"], "accepted");
    EXPECT_EQ(state["accepted_by"], invited.id.toStdString());
    // The member stays in their own company.
    EXPECT_EQ(memberRowOf(alreadyMember.id).isEmpty(), false);
    EXPECT_EQ(seed.value(u"select company_id::text from public.company_members where user_id = $1"_qs,
                  Json::array({alreadyMember.id.toStdString()})),
        otherCompanyId);
}

// Sends one accept without blocking the caller. The code is taken by value and so lives in the
// coroutine's frame; the client is only referenced and must outlive the task.
QCoro::Task<Json> acceptLater(BackendClient& client, QString code)
{
    Json arguments = Json::object();
    arguments["p_invite_code"] = code.toStdString();
    co_return co_await client.rpc(u"accept_invitation"_qs, std::move(arguments)).execute();
}

// A QCoro task starts running when its function is called, up to its first suspension. Both
// accepts were thus begun while the arguments were being built, and awaiting them one after the
// other only collects the answers.
QCoro::Task<std::pair<Json, Json>> bothAtOnce(QCoro::Task<Json> first, QCoro::Task<Json> second)
{
    // Both requests are on the wire before either answer is awaited.
    Json a = co_await std::move(first);
    Json b = co_await std::move(second);
    co_return std::pair{std::move(a), std::move(b)};
}

// Each round runs two races: one code accepted from two sessions of the same person, and two codes
// of different companies accepted by one person. Five rounds give different timings a chance to
// show up.
TEST_F(TeamProceduresTest, TwoAcceptsAtOnceExactlyOneWins)
{
    for (int round = 0; round < 5; ++round) {
        User invited = user();
        // A second session of the same person (only the invited address may accept).
        auto secondSession = testing::newBackendClient();
        runTask(secondSession->auth().signInWithPassword(invited.email, kTestPassword));
        // The round number goes into each code, giving RACE0AB, RACE1AB and so on, so a round
        // never meets an invitation used in an earlier one.
        const QString code = u"RACE%1AB"_qs.arg(round);
        seedInvitation(companyId, invited.email, code);
        // And two different codes of two companies for the same person at once.
        const QString ownCode = u"ONE%1ABCD"_qs.arg(round).left(8);
        const QString otherCode = u"TWO%1ABCD"_qs.arg(round).left(8);
        User twice = user();
        auto twiceSecond = testing::newBackendClient();
        runTask(twiceSecond->auth().signInWithPassword(twice.email, kTestPassword));
        seedInvitation(companyId, twice.email, ownCode);
        seedInvitation(otherCompanyId, twice.email, otherCode);

        const auto [first, second] = runTask(bothAtOnce(acceptLater(*invited.client, code), acceptLater(*secondSession, code)));
        // A missing success field counts as false. The sum must be exactly 1: 0 would mean that
        // the two calls blocked each other out, 2 that both got through.
        EXPECT_EQ(int(first.value("success", false)) + int(second.value("success", false)), 1) << first.dump() << second.dump();
        // These two accepts share no invitation, so the single use of a code cannot decide between
        // them. Only the rule of one company per user makes one of them lose.
        const auto [own, other] = runTask(bothAtOnce(acceptLater(*twice.client, ownCode), acceptLater(*twiceSecond, otherCode)));
        EXPECT_EQ(int(own.value("success", false)) + int(other.value("success", false)), 1) << own.dump() << other.dump();
        // Two people raced and each must end with one membership, so 2 is the expected total. This
        // catches a double membership even if the replies looked right.
        EXPECT_EQ(seed.value(u"select count(*)::text from public.company_members where user_id in ($1, $2)"_qs,
                      Json::array({invited.id.toStdString(), twice.id.toStdString()})),
            u"2"_qs);
    }
}

// Each row tries the role change and then the removal with the same pair of people, and both must
// be allowed or refused alike. In an allowed row the removal therefore meets a target who already
// has the new role.
TEST_F(TeamProceduresTest, RoleChangesAndRemovalsFollowWhoActsOnWhom)
{
    // actor → target: may the actor change the target's role and remove them?
    const struct {
        const char* actor;
        const char* target; // a role of the same company, "self", or "foreign" (another company's member)
        const char* newRole;
        const char* error; // "" = allowed
    } cases[] = {
        {"owner", "admin", "member", ""},
        {"owner", "member", "admin", ""},
        {"owner", "driver", "member", ""},
        {"admin", "admin", "member", ""},
        {"admin", "member", "admin", ""},
        {"owner", "self", "admin", "You cannot change your own membership"},
        {"admin", "self", "member", "You cannot change your own membership"},
        {"admin", "owner", "member", "The company owner cannot be changed or removed"},
        {"admin", "member", "owner", "The owner role cannot be given to a member"},
        {"owner", "member", "owner", "The owner role cannot be given to a member"},
        {"member", "member", "admin", "Only owners and admins can manage the team"},
        {"driver", "member", "admin", "Only owners and admins can manage the team"},
        {"owner", "foreign", "admin", "Team member not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.actor) + " on " + c.target + " to " + c.newRole);
        User actor = user(companyId, QString::fromUtf8(c.actor));
        const QString targetKind = QString::fromUtf8(c.target);
        // For "self" only the actor's id and email are copied, with no client, because the target
        // never makes a call. The other two kinds create a real account, in the other company or
        // in this one.
        User target = targetKind == u"self"_qs ? User{actor.id, actor.email, nullptr}
            : targetKind == u"foreign"_qs     ? user(otherCompanyId, u"member"_qs)
                                              : user(companyId, targetKind);
        // The row id is read before the calls, since an allowed removal deletes the row and the id
        // could not be found afterwards.
        const QString memberRow = memberRowOf(target.id);
        const QString roleBefore = *seed.value(u"select role from public.company_members where id = $1"_qs,
            Json::array({memberRow.toStdString()}));

        const QString roleRefusal = refusal(actor, "update_company_member_role",
            {{"p_member_id", memberRow.toStdString()}, {"p_role", c.newRole}});
        // Rows that offer the owner role test the role change only. An admin or owner may well
        // remove a plain member, so trying the removal there would succeed and contradict the
        // row's error.
        const QString removeRefusal = QString::fromUtf8(c.newRole) == u"owner"_qs
            ? QString()
            : refusal(actor, "remove_company_member", {{"p_member_id", memberRow.toStdString()}});
        if (*c.error) {
            EXPECT_TRUE(roleRefusal.contains(QString::fromUtf8(c.error))) << roleRefusal.toStdString();
            if (QString::fromUtf8(c.newRole) != u"owner"_qs) {
                EXPECT_TRUE(removeRefusal.contains(QString::fromUtf8(c.error))) << removeRefusal.toStdString();
            }
            // A refusal must leave no trace. If the row had been removed in spite of it, the query
            // would give no value and differ from roleBefore as well.
            EXPECT_EQ(seed.value(u"select role from public.company_members where id = $1"_qs, Json::array({memberRow.toStdString()})),
                roleBefore);
            continue;
        }
        EXPECT_EQ(roleRefusal, QString());
        EXPECT_EQ(removeRefusal, QString());
        EXPECT_EQ(memberRowOf(target.id), QString());
    }

    // The removed member's profile no longer names the company.
    User owner = user(companyId, u"owner"_qs);
    User leaving = user(companyId, u"member"_qs);
    // The profile is written with the company already set, so that the removal has something to
    // clear.
    seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Leaving', $2)"_qs,
        Json::array({leaving.id.toStdString(), companyId.toStdString()}));
    call(owner, "remove_company_member", {{"p_member_id", memberRowOf(leaving.id).toStdString()}});
    EXPECT_EQ(seed.value(u"select company_id::text from public.profiles where id = $1"_qs, Json::array({leaving.id.toStdString()})),
        std::nullopt);
}

// Two invitations are needed because a successful revocation uses one up: the owner revokes the
// first and the admin the second.
TEST_F(TeamProceduresTest, RevokingIsForOwnersAndAdminsOfTheInvitingCompany)
{
    User owner = user(companyId, u"owner"_qs);
    User admin = user(companyId, u"admin"_qs);
    User member = user(companyId, u"member"_qs);
    User foreignOwner = user(otherCompanyId, u"owner"_qs);
    const QString first = seedInvitation(companyId, u"a@example.com"_qs, u"REVOKEA1"_qs);
    const QString second = seedInvitation(companyId, u"b@example.com"_qs, u"REVOKEB1"_qs);

    EXPECT_TRUE(refusal(member, "revoke_company_invitation", {{"p_invitation_id", first.toStdString()}})
                    .contains(u"Only owners and admins can manage the team"_qs));
    // The other company's owner has a sufficient role, just not in the inviting company, and gets
    // the same text as for an invitation that is no longer pending.
    EXPECT_TRUE(refusal(foreignOwner, "revoke_company_invitation", {{"p_invitation_id", first.toStdString()}})
                    .contains(u"Invitation not found or no longer pending"_qs));
    EXPECT_EQ(refusal(owner, "revoke_company_invitation", {{"p_invitation_id", first.toStdString()}}), QString());
    EXPECT_EQ(refusal(admin, "revoke_company_invitation", {{"p_invitation_id", second.toStdString()}}), QString());
    EXPECT_TRUE(refusal(owner, "revoke_company_invitation", {{"p_invitation_id", first.toStdString()}})
                    .contains(u"Invitation not found or no longer pending"_qs));
    // The statuses are joined in the order of the codes, so one comparison covers both rows and
    // fails if either was left pending.
    EXPECT_EQ(seed.value(u"select string_agg(status, ',' order by invite_code) from public.company_invitations "
                         "where invite_code in ('REVOKEA1', 'REVOKEB1')"_qs),
        u"revoked,revoked"_qs);

    // Nobody writes the invitations or memberships directly.
    EXPECT_THROW(runTask(owner.client->from(u"company_invitations"_qs)
                             .update({{"status", "pending"}})
                             .eq(u"id"_qs, first)
                             .select(u"id"_qs)
                             .single()
                             .execute()),
        BackendException);
    // The caller is an owner here, so the refusal shows that even the highest company role cannot
    // add a membership around the procedures.
    EXPECT_THROW(runTask(owner.client->from(u"company_members"_qs)
                             .insert({{"company_id", companyId.toStdString()}, {"user_id", member.id.toStdString()}, {"role", "owner"}})
                             .execute()),
        BackendException);
}

// Two claims are made so that one can be approved and the other rejected, since a claim can be
// decided only once. The reviewer's right comes from a row in platform_admins and not from a role
// in a company.
TEST_F(TeamProceduresTest, OnlyPlatformAdministratorsReviewClaims)
{
    User founder = user();
    const Json created = call(founder, "create_company_with_owner_from_vat",
        {{"p_vat_number", "BG175074752"}, {"p_company_name", "Claim Ltd"}, {"p_address", "Sofia"}});
    const std::string claimed = created["company_id"].get<std::string>();
    User rejectedFounder = user();
    const std::string toReject = call(rejectedFounder, "create_company_with_owner_from_vat",
        {{"p_vat_number", "DE123456789"}, {"p_company_name", "Reject GmbH"}, {"p_address", "Berlin"}})["company_id"];

    User reviewer = user();
    // An owner of a company is used on purpose: the strongest company role must still give no
    // access to the review.
    User ordinary = user(companyId, u"owner"_qs);
    EXPECT_EQ(call(ordinary, "is_platform_admin", Json::object()), Json(false));
    EXPECT_EQ(call(ordinary, "list_pending_company_verifications", Json::object()).value("error", std::string()),
        "Only platform administrators can review company claims");
    EXPECT_EQ(call(ordinary, "approve_company_vat_claim", {{"p_company_id", claimed}}).value("success", Json()), Json(false));
    // The list of administrators is not the users' to write.
    EXPECT_THROW(runTask(ordinary.client->from(u"platform_admins"_qs).insert({{"user_id", ordinary.id.toStdString()}}).execute()),
        BackendException);

    // The reviewer signed in before this row existed, and the next call must already answer true,
    // so the right may not depend on signing in again.
    seed.exec(u"insert into public.platform_admins (user_id) values ($1)"_qs, Json::array({reviewer.id.toStdString()}));
    EXPECT_EQ(call(reviewer, "is_platform_admin", Json::object()), Json(true));
    const Json list = call(reviewer, "list_pending_company_verifications", Json::object());
    ASSERT_EQ(list.value("success", Json()), Json(true)) << list.dump();
    // Other claims may be pending in the same database, so the list is searched for this company
    // and not read by position. The pointer refers into list, which has to stay alive and
    // unchanged while it is used.
    const Json* claim = nullptr;
    for (const Json& c : list["claims"])
        if (c["company_id"] == claimed)
            claim = &c;
    ASSERT_TRUE(claim) << list.dump();
    EXPECT_EQ((*claim)["company_name"], "Claim Ltd");
    EXPECT_EQ((*claim)["claimed_vat_number"], "BG175074752");
    EXPECT_EQ((*claim)["verification_status"], "pending_vat_verification");
    EXPECT_EQ((*claim)["owner_email"], founder.email.toStdString());

    // The whole reply is compared, so an additional field would fail the test too.
    EXPECT_EQ(call(reviewer, "approve_company_vat_claim", {{"p_company_id", claimed}}), Json({{"success", true}}));
    // An empty reason is allowed. It is stored as an empty string and not as null, as the check on
    // the second row below shows.
    EXPECT_EQ(call(reviewer, "reject_company_vat_claim", {{"p_company_id", toReject}, {"p_reason", ""}}), Json({{"success", true}}));
    EXPECT_EQ(call(reviewer, "approve_company_vat_claim", {{"p_company_id", claimed}}).value("error", std::string()),
        "No pending claim for this company");
    // Sorting by name fixes the positions: "Claim Ltd" comes first as after[0], "Reject GmbH"
    // second as after[1].
    const Json after = seed.rows(u"select id::text, verification_status, vat_number, verification_rejection_reason "
                                  "from public.companies where id in ($1, $2) order by name"_qs,
        Json::array({claimed, toReject}));
    EXPECT_EQ(after[0]["verification_status"], "verified");
    // Approval is the step that turns the claimed number into the company's vat_number, which was
    // null after creation.
    EXPECT_EQ(after[0]["vat_number"], "BG175074752");
    EXPECT_EQ(after[1]["verification_status"], "rejected");
    EXPECT_EQ(after[1]["verification_rejection_reason"], "");
    for (const Json& c : call(reviewer, "list_pending_company_verifications", Json::object())["claims"])
        EXPECT_NE(c["company_id"], claimed);
}

} // namespace
} // namespace quorvane

// Driver-app invitations between two companies, against a running server: an invitation link
// links the worker it was mailed for and no other, and neither the invitation columns over REST
// nor another company's invite or revoke can redirect or cancel it.
#include "SampleBackend.h"
#include "db/PgResult.h"
#include "standin/StandinHooks.h"

#include <gtest/gtest.h>

using namespace quorvane::backend::testing;
using quorvane::backend::PgResult;
using Json = nlohmann::json;

namespace {

// Sends invite, revoke and link requests over HTTP and then reads the rows straight from the
// database as superuser, so a test compares what the caller was told with what was stored. A
// fixture object is built for each test, with two new workers, one per company, and one new
// invitee address that both companies invite. Inviting mails a link, the hooks hand it back by
// address, and following it ties the invitee's account to a worker. lastLink gives the latest link
// for an address, so a test that needs an earlier one must keep it before inviting again.
class DriverInvitations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks.relaxAuth();
        Sample::sql("UPDATE public.companies SET driver_app_enabled = true WHERE id IN (" + Sample::quotedId(Sample::companyA) +
                    ", " + Sample::quotedId(Sample::companyB) + ")");
        // The ids come from the field initialisers, which run before SetUp, so each test inserts
        // its own pair and does not collide with rows an earlier test left behind.
        Sample::sql("INSERT INTO public.workers (id, company_id, name) VALUES (" + Sample::quotedId(workerA) + ", " +
                    Sample::quotedId(Sample::companyA) + ", 'Asen'), (" + Sample::quotedId(workerB) + ", " +
                    Sample::quotedId(Sample::companyB) + ", 'Boyan')");
    }

    // GoogleTest also runs this after a failed ASSERT, so the auth defaults are asked for again
    // even when a test stops halfway.
    void TearDown() override { hooks.authSettings(Json{{"defaults", true}}); }

    TestResponse inviteDriver(const QString &owner, const Json &body)
    {
        return Sample::user(owner)->request("POST", "/functions/v1/invite-driver", {{"Content-Type", "application/json"}},
                                            QByteArray::fromStdString(body.dump()));
    }

    TestResponse invite(const QString &owner, const QString &worker)
    {
        return inviteDriver(owner, {{"action", "invite"}, {"worker_id", worker.toStdString()}, {"email", invitee.toStdString()}});
    }

    TestResponse revoke(const QString &owner, const QString &worker)
    {
        return inviteDriver(owner, {{"action", "revoke"}, {"worker_id", worker.toStdString()}});
    }

    // Gives only the status. In these tests 200 means the link did its work and 403 that the
    // invitation behind it no longer counts.
    int follow(const QString &link) { return hooks.client()->get(StandinHooks::targetOf(link)).status; }

    // No row and an SQL null both come out as "none". The row count is tested first, so cell 0,0
    // is only looked at when it exists. Just that one cell is read, so the query must put its
    // answer there.
    std::string stored(const QByteArray &query)
    {
        const PgResult r = Sample::backend().superuser()->exec(query);
        return r.rows() == 0 || r.isNull(0, 0) ? "none" : r.text(0, 0).toStdString();
    }

    std::string linkedAccount(const QString &worker)
    {
        return stored("SELECT user_id::text FROM public.workers WHERE id = " + Sample::quotedId(worker));
    }

    std::string inviteeAccount() { return stored("SELECT id::text FROM auth.users WHERE email = '" + invitee.toUtf8() + "'"); }

    // Goes from the address through the account to the membership, so "none" means either that
    // there is no such account or that it belongs to no company.
    std::string inviteeCompany()
    {
        return stored("SELECT m.company_id::text FROM public.company_members m JOIN auth.users u ON u.id = m.user_id "
                      "WHERE u.email = '" + invitee.toUtf8() + "'");
    }

    StandinHooks hooks{Sample::backend()};
    QString workerA = Sample::newId();
    QString workerB = Sample::newId();
    QString invitee = StandinHooks::uniqueEmail(QStringLiteral("invitee"));
};

// User B writes to a worker of its own company, so the 403 comes from the invitation columns and
// not from the row. The later patch of the name alone, on the same row, is answered with 204.
TEST_F(DriverInvitations, MembersCannotWriteTheInvitationColumns)
{
    auto ownerB = Sample::user(Sample::userB);
    const Json invitation = {{"driver_account_email", invitee.toStdString()},
                             {"driver_invited_at", "2099-01-01T00:00:00Z"},
                             {"driver_invite_expires_at", "2099-12-31T00:00:00Z"}};
    struct Case
    {
        const char *name;
        Json update;
    };
    // Some columns are also sent alone, because a guard that only knew the address or the full set
    // would let a single date or the inviter through.
    const Case cases[] = {
        {"the whole invitation", invitation},
        {"the address alone", {{"driver_account_email", invitee.toStdString()}}},
        {"the expiry alone", {{"driver_invite_expires_at", "2099-12-31T00:00:00Z"}}},
        {"who invited", {{"driver_invited_by", Sample::userB.toStdString()}}},
        {"when linked", {{"driver_linked_at", "2026-01-01T00:00:00Z"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ownerB->patch("/rest/v1/workers?id=eq." + workerB.toLatin1(), c.update).status, 403);
    }
    // An insert is the second way in: a new row could arrive with the invitation already filled.
    Json planted = invitation;
    planted["name"] = "Planted";
    EXPECT_EQ(ownerB->post("/rest/v1/workers", planted).status, 403);
    // The address is unique to this test, so a count of 0 shows that neither the patches nor the
    // insert stored it.
    EXPECT_EQ(stored("SELECT count(*)::text FROM public.workers WHERE driver_account_email = '" + invitee.toUtf8() + "'"),
              "0");

    // The worker's own fields stay writable, and so does a row that repeats the invitation
    // unchanged (a client sending back what it read).
    EXPECT_EQ(ownerB->patch("/rest/v1/workers?id=eq." + workerB.toLatin1(), Json{{"name", "Boyan B."}}).status, 204);
    ASSERT_EQ(invite(Sample::userB, workerB).status, 200);
    const Json unchanged = {{"name", "Boyan"},
                            {"driver_account_email", stored("SELECT driver_account_email FROM public.workers WHERE id = " +
                                                            Sample::quotedId(workerB))}};
    EXPECT_EQ(ownerB->patch("/rest/v1/workers?id=eq." + workerB.toLatin1(), unchanged).status, 204);
}

// Two workers wait for the same address when the link is followed, B's dated 2099 and A's dated
// now. A choice by address or by latest date could end at B, so the expected result needs a link
// that is bound to its own worker.
TEST_F(DriverInvitations, ALinkLinksTheWorkerItWasMailedForAndNoOther)
{
    // What another company's member could leave behind before: its own worker waiting for the
    // invitee, invited "later" than anyone and valid for ever.
    Sample::sql("UPDATE public.workers SET driver_account_email = '" + invitee.toUtf8() +
                "', driver_invited_at = '2099-01-01T00:00:00Z', driver_invite_expires_at = '2099-12-31T00:00:00Z' WHERE id = " +
                Sample::quotedId(workerB));
    ASSERT_EQ(invite(Sample::userA, workerA).status, 200);
    EXPECT_EQ(follow(hooks.lastLink(invitee)), 200);

    EXPECT_EQ(linkedAccount(workerA), inviteeAccount());
    EXPECT_EQ(linkedAccount(workerB), "none");
    EXPECT_EQ(inviteeCompany(), Sample::companyA.toStdString());
}

TEST_F(DriverInvitations, AnotherCompanysInvitationAndRevocationLeaveTheLinkAlone)
{
    ASSERT_EQ(invite(Sample::userA, workerA).status, 200);
    const QString linkOfA = hooks.lastLink(invitee);
    // Company B invites the same address to one of its workers and revokes it again.
    ASSERT_EQ(invite(Sample::userB, workerB).status, 200);
    const QString linkOfB = hooks.lastLink(invitee);
    ASSERT_NE(linkOfA, linkOfB);
    ASSERT_EQ(revoke(Sample::userB, workerB).status, 200);
    // B's link is followed while the address is still unlinked, so the 403 is due to the
    // revocation and not to an account that A's link had already tied.
    EXPECT_EQ(follow(linkOfB), 403) << "a revoked invitation's link still worked";

    EXPECT_EQ(follow(linkOfA), 200);
    EXPECT_EQ(linkedAccount(workerA), inviteeAccount());
    EXPECT_EQ(inviteeCompany(), Sample::companyA.toStdString());

    // Revoking company A's own worker ends the link, the membership and the invitation.
    ASSERT_EQ(revoke(Sample::userA, workerA).status, 200);
    EXPECT_EQ(linkedAccount(workerA), "none");
    EXPECT_EQ(inviteeCompany(), "none");
}

TEST_F(DriverInvitations, ALinkOfAnInvitationSentAgainOrRevokedLinksNothing)
{
    ASSERT_EQ(invite(Sample::userA, workerA).status, 200);
    const QString first = hooks.lastLink(invitee);
    ASSERT_EQ(invite(Sample::userA, workerA).status, 200);
    const QString resent = hooks.lastLink(invitee);
    // Followed before anything is revoked, so only the second invitation can be the cause of the
    // refusal.
    EXPECT_EQ(follow(first), 403) << "a resent invitation replaces the earlier link";

    ASSERT_EQ(revoke(Sample::userA, workerA).status, 200);
    EXPECT_EQ(follow(resent), 403);
    EXPECT_EQ(linkedAccount(workerA), "none");
    EXPECT_EQ(inviteeCompany(), "none");
}

} // namespace

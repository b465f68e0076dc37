// The members' notifications on the real backend: the source triggers raise one row per office
// member (a driver none, another company nothing), each member reads only their own rows, the
// read marks are kept per user and company on the server, the feed procedure orders and caps the
// items, and the pruning job removes cleared and old rows by the server's clock.

#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "db/PgConnection.h"
#include "db/PgError.h"
#include "db/PgResult.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace quorvane::backend::testing;
using quorvane::backend::PgResult;
using Json = nlohmann::json;

// Starts one backend for the whole suite, seeds two companies and their users, then writes source
// rows by SQL as superuser and reads the outcome as each user over REST. Findings, sync runs and
// geofence states become notifications inside the database; some tests call app.notify_company
// instead, to get many items with chosen times. Read marks live in a table of their own and are
// tied to an item by its id, so rows and marks can come and go separately. Notifications, marks,
// findings and runs are emptied before each test, which lets tests count from zero.
const QByteArray companyA = "a1100000-0000-4000-8000-000000000001";
const QByteArray companyB = "b1100000-0000-4000-8000-000000000002";
// User ids are QString because as() passes them on to userToken; they are turned into bytes where
// they go into SQL.
const QString owner = QStringLiteral("a1100000-0000-4000-8000-0000000000a1");
const QString member = QStringLiteral("a1100000-0000-4000-8000-0000000000a2");
const QString driver = QStringLiteral("a1100000-0000-4000-8000-0000000000d1");
const QString ownerB = QStringLiteral("b1100000-0000-4000-8000-0000000000b1");
// Has an account but no membership, for the cases where a signed-in caller belongs to no company.
const QString nobody = QStringLiteral("c1100000-0000-4000-8000-000000000000");
const QByteArray subjectA = "a1100000-0000-4000-8000-000000000051";
const QByteArray subjectB = "b1100000-0000-4000-8000-000000000052";

// PostgreSQL prints a uuid without braces, while QUuid adds them by default. The tests compare ids
// as text, for example "tacho:" followed by the id, so the two forms must agree.
QByteArray fresh()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
}

class Notifications : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The pointer is given up by its smart pointer here and deleted in TearDownTestSuite, so
        // the backend lives exactly as long as the suite.
        backend = BackendHarness::start({}).release();
        sql("insert into auth.users (id, email) values ('" + owner.toLatin1() + "', 'owner@a.test'), ('" + member.toLatin1() +
            "', 'member@a.test'), ('" + driver.toLatin1() + "', 'driver@a.test'), ('" + ownerB.toLatin1() +
            "', 'owner@b.test'), ('" + nobody.toLatin1() + "', 'nobody@c.test')");
        sql("insert into public.companies (id, name) values ('" + companyA + "', 'Alpha Freight'), ('" + companyB + "', 'Beta Haulage')");
        // The roles decide who is told: company A's owner and member are its office, its driver is
        // not. Users and companies are inserted first because these rows name both.
        sql("insert into public.company_members (company_id, user_id, role) values ('" + companyA + "', '" + owner.toLatin1() +
            "', 'owner'), ('" + companyA + "', '" + member.toLatin1() + "', 'member'), ('" + companyA + "', '" + driver.toLatin1() +
            "', 'driver'), ('" + companyB + "', '" + ownerB.toLatin1() + "', 'owner')");
        sql("insert into public.tacho_subjects (id, company_id, subject_type, display_name, driver_card_number) values ('" + subjectA + "', '" + companyA +
            "', 'driver', 'Ivan Petrov', 'CARD-A'), ('" + subjectB + "', '" + companyB + "', 'driver', 'Georgi', 'CARD-B')");
    }
    static void TearDownTestSuite() { delete backend; }

    // The sources are emptied along with the notifications, since a run left over from another
    // test could still take part in the feed. Trucks and geofences stay, so tests that need them
    // create new ids.
    void SetUp() override
    {
        sql("delete from public.notifications; delete from public.notification_reads; "
            "delete from public.tacho_compliance_findings; delete from public.tacho_sync_runs");
    }

    static void sql(const QByteArray &statement) { backend->superuser()->execScript(statement); }
    // Qt turns text that is not a number into 0, so the query must really yield a number in its
    // first cell, or an expected 0 would prove nothing.
    static qint64 count(const QByteArray &query) { return backend->superuser()->exec(query).text(0, 0).toLongLong(); }

    // Each call makes a new client and asks for the token again, so nothing is carried over on the
    // client side and a mark that shows up later was kept by the server.
    static std::unique_ptr<BackendClient> as(const QString &user)
    {
        auto client = std::make_unique<BackendClient>(*backend);
        client->setBearer(backend->userToken(user));
        return client;
    }
    static std::unique_ptr<BackendClient> service()
    {
        auto client = std::make_unique<BackendClient>(*backend);
        client->setApiKey(backend->serviceKey());
        client->setBearer(backend->serviceKey());
        return client;
    }

    // Hands back the raw answer, so that refusals can be examined; feedOf is the variant for calls
    // that must succeed. The empty object leaves the procedure's own defaults in force, which give
    // a page of 50.
    static TestResponse feed(const QString &user, Json arguments = Json::object())
    {
        return as(user)->post("/rest/v1/rpc/get_notification_feed", arguments);
    }
    static Json feedOf(const QString &user, Json arguments = Json::object())
    {
        const TestResponse answer = feed(user, std::move(arguments));
        // A non-fatal check, because GoogleTest's ASSERT macros only work in functions that return
        // void.
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
    // Keeps the feed's order, so comparing the result checks the order as well as the content.
    static std::vector<std::string> idsOf(const Json &feed)
    {
        std::vector<std::string> ids;
        for (const Json &item : feed.at("items"))
            ids.push_back(item.at("id").get<std::string>());
        return ids;
    }
    // The JSON answer is the number of ids newly marked, not the number sent, which is why marking
    // the same ids twice gives 0.
    static TestResponse markRead(const QString &user, const Json &ids)
    {
        return as(user)->post("/rest/v1/rpc/mark_notifications_read", Json{{"p_item_ids", ids}});
    }

    // A finding of company A (or B) as the server's check writes it.
    static QByteArray finding(const QByteArray &company, const QByteArray &subject, const char *severity = "warning",
                              const char *createdAgo = "1 hour")
    {
        // The id is chosen here and not by the database, so a test knows the item's id beforehand.
        const QByteArray id = fresh();
        // Times are counted back from the database's now(), so createdAgo is interval text such as
        // "5 minutes" and sets the finding's place among the others.
        sql("insert into public.tacho_compliance_findings (id, company_id, subject_id, rule_code, severity, title, "
            "period_start, period_end, created_at) values ('" + id + "', '" + company + "', '" + subject + "', "
            "'EU561_DAILY_DRIVING_10H', '" + severity + "', 'Daily driving', now() - interval '2 days', now() - interval '1 day', "
            "now() - interval '" + createdAgo + "')");
        return id;
    }
    static QByteArray syncRun(const QByteArray &account, const char *status, const char *finishedAgo = "1 minute",
                              const char *error = "GPS provider unreachable")
    {
        const QByteArray id = fresh();
        // Null has to go in without quotes, since a quoted 'null' would be read as a malformed
        // uuid. An empty account thus means a run that belongs to no account.
        const QByteArray accountValue = account.isEmpty() ? QByteArray("null") : "'" + account + "'";
        sql("insert into public.tacho_sync_runs (id, company_id, provider_account_id, provider, status, started_at, finished_at, "
            "error_message) values ('" + id + "', '" + companyA + "', " + accountValue + ", 'range_gps', '" + status +
            "', now() - interval '" + finishedAgo + "' - interval '1 minute', now() - interval '" + finishedAgo + "', '" + error + "')");
        return id;
    }

    static BackendHarness *backend;
};

BackendHarness *Notifications::backend = nullptr;

// Follows one finding through three views: the stored rows as superuser, the table over REST, and
// the feed. The counts as superuser matter because they also show rows that a user's own view
// would hide.
TEST_F(Notifications, aSourceEventRaisesOneRowPerOfficeMemberAndEachReadsOnlyTheirOwn)
{
    const QByteArray id = finding(companyA, subjectA);
    // Ends inside an open quote; each use adds a user id and closes it.
    const QByteArray itemRows = "select count(*) from public.notifications where item_id = 'tacho:" + id + "' and recipient_user_id = '";
    EXPECT_EQ(count(itemRows + owner.toLatin1() + "'"), 1);
    EXPECT_EQ(count(itemRows + member.toLatin1() + "'"), 1);
    EXPECT_EQ(count(itemRows + driver.toLatin1() + "'"), 0) << "drivers get no notifications";
    EXPECT_EQ(count("select count(*) from public.notifications where company_id = '" + companyB + "'"), 0);

    // REST: each member sees their one row; the driver and another company see nothing.
    struct Case {
        QString user;
        size_t rows;
    };
    for (const Case &c : {Case{owner, 1}, Case{member, 1}, Case{driver, 0}, Case{ownerB, 0}, Case{nobody, 0}}) {
        // The request has no filter on the recipient, so the narrowing to the caller's rows must
        // come from the server.
        const TestResponse rows = as(c.user)->get("/rest/v1/notifications?select=item_id,recipient_user_id");
        ASSERT_EQ(rows.status, 200) << rows.body.toStdString();
        ASSERT_EQ(rows.json().size(), c.rows) << c.user.toStdString() << rows.body.toStdString();
        if (c.rows == 1) {
            EXPECT_EQ(rows.json()[0].at("recipient_user_id"), c.user.toStdString());
        }
    }
    EXPECT_EQ(idsOf(feedOf(ownerB)), std::vector<std::string>{});

    // The item carries the finding's plain columns and its subject's name.
    const Json item = feedOf(owner).at("items").at(0);
    EXPECT_EQ(item.at("id"), "tacho:" + id.toStdString());
    EXPECT_EQ(item.at("kind"), "tacho_compliance");
    EXPECT_EQ(item.at("read"), false);
    EXPECT_EQ(item.at("data").at("subject_name"), "Ivan Petrov");
    EXPECT_EQ(item.at("data").at("finding_id"), id.toStdString());
    EXPECT_EQ(item.at("data").at("rule_code"), "EU561_DAILY_DRIVING_10H");

    // Clients write neither table.
    EXPECT_GE(as(owner)->post("/rest/v1/notifications", Json{{"company_id", companyA.toStdString()}, {"recipient_user_id", owner.toStdString()},
                                                             {"kind", "tacho_sync"}, {"item_id", "x"}, {"occurred_at", "2026-12-01T00:00:00Z"}}).status, 400);
    EXPECT_GE(as(owner)->post("/rest/v1/notification_reads", Json{{"company_id", companyA.toStdString()}, {"user_id", owner.toStdString()},
                                                                  {"item_id", "x"}}).status, 400);
    EXPECT_GE(as(owner)->del("/rest/v1/notifications?item_id=eq.tacho:" + id).status, 400);
    // The refused delete is checked by its effect too: the owner's row is still there.
    EXPECT_EQ(count(itemRows + owner.toLatin1() + "'"), 1);
}

// The state row holds the set of geofences a truck is in, and a change raises events for the
// difference between the old and the new set. The tests write that set directly, so the
// coordinates and the radius play no part here.
TEST_F(Notifications, aGeofenceStateChangeRaisesItsEntriesInOrderThenItsExitsAndNothingElse)
{
    const QByteArray truck = fresh();
    sql("insert into public.trucks (id, company_id, plate_number) values ('" + truck + "', '" + companyA + "', 'CB 1234 AB')");
    const auto geofence = [](const char *name, const char *alerts = "{}") {
        const QByteArray id = fresh();
        sql("insert into public.geofences (id, company_id, name, type, coordinates, radius, alert_settings) values ('" + id +
            "', '" + companyA + "', '" + name + "', 'circle', '[{\"lat\": 42, \"lng\": 23}]', 500, '" + alerts + "')");
        return id;
    };
    const QByteArray a = geofence("Depot A"), b = geofence("Depot B"), c = geofence("Depot C");
    // Only the exit alert is switched off, so this geofence still raises its entry when the first
    // row is inserted, but nothing when the truck leaves.
    const QByteArray quiet = geofence("Quiet exit", R"({"alertOnExit": false})");
    sql("insert into public.truck_geofence_state (truck_id, company_id, inside_geofence_ids) values ('" + truck + "', '" +
        companyA + "', array['" + c + "', '" + quiet + "']::uuid[])");
    EXPECT_EQ(idsOf(feedOf(owner)).size(), 2u) << "the first row enters both";
    // Clears the two entries from the insert, so that the final count covers the change alone.
    sql("delete from public.notifications");

    // In one change the truck enters A, then B (in the new row's order), and leaves C and the quiet one.
    sql("update public.truck_geofence_state set inside_geofence_ids = array['" + a + "', '" + b + "']::uuid[] "
        "where truck_id = '" + truck + "'");
    // Item ids end with the row's updated_at in whole microseconds since the epoch, so 1.5 seconds
    // would be 1500000. Letting the database do the arithmetic gives the same digits as in the
    // ids.
    const std::string at = backend->superuser()
                               ->exec("select (extract(epoch from updated_at) * 1000000)::bigint::text from "
                                      "public.truck_geofence_state where truck_id = '" + truck + "'")
                               .text(0, 0)
                               .toStdString();
    const std::string prefix = truck.toStdString() + ":";
    // All three ids carry the same time, so the time cannot order them and the order of recording
    // must. The quiet geofence is missing although the truck left it.
    const std::vector<std::string> newestFirst{prefix + c.toStdString() + ":exit:" + at, prefix + b.toStdString() + ":enter:" + at,
        prefix + a.toStdString() + ":enter:" + at};
    const Json shown = feedOf(owner);
    EXPECT_EQ(idsOf(shown), newestFirst) << "recorded A, B, then C: the feed shows the last first";
    EXPECT_EQ(idsOf(feedOf(member)), newestFirst);
    EXPECT_EQ(count("select count(*) from public.notifications where recipient_user_id = '" + driver.toLatin1() + "'"), 0);
    EXPECT_EQ(count("select count(*) from public.notifications where company_id = '" + companyB + "'"), 0);
    // Compares the whole object, so a field too many fails just like a missing one.
    EXPECT_EQ(shown.at("items").at(0).at("data"), (Json{{"event_type", "exit"}, {"geofence_id", c.toStdString()},
                                                        {"geofence_name", "Depot C"}, {"truck_id", truck.toStdString()},
                                                        {"plate_number", "CB 1234 AB"}}));

    // The same set written again, and the row removed: no event.
    sql("update public.truck_geofence_state set inside_geofence_ids = array['" + a + "', '" + b + "']::uuid[] "
        "where truck_id = '" + truck + "'");
    sql("delete from public.truck_geofence_state where truck_id = '" + truck + "'");
    // Still the two entries and the one exit. Removing the state row does not count as leaving A
    // and B.
    EXPECT_EQ(count("select count(*) from public.notifications where recipient_user_id = '" + owner.toLatin1() + "'"), 3);
}

// Takes a finding through its life: marked by one user, changed, reviewed, and a second one
// deleted. The mark belongs to the item's id, so it has to survive changes to the item's data.
TEST_F(Notifications, aFindingLeavesTheFeedOnceReviewedAndARaisedAgainItemKeepsItsReadMark)
{
    const QByteArray id = finding(companyA, subjectA, "critical");
    const std::string item = "tacho:" + id.toStdString();
    ASSERT_EQ(markRead(owner, Json::array({item})).json(), 1);
    EXPECT_EQ(feedOf(owner).at("unread_count"), 0);
    EXPECT_EQ(feedOf(member).at("unread_count"), 1) << "read marks are per user";

    // New data raises the same item again: still one row, the read mark kept.
    sql("update public.tacho_compliance_findings set assessment = 'confirmed' where id = '" + id + "'");
    Json own = feedOf(owner);
    ASSERT_EQ(idsOf(own), std::vector<std::string>{item});
    // The new assessment next to the old read mark shows that the row was refreshed and not
    // replaced by an unread one.
    EXPECT_EQ(own.at("items")[0].at("data").at("assessment"), "confirmed");
    EXPECT_EQ(own.at("items")[0].at("read"), true);

    sql("update public.tacho_compliance_findings set status = 'reviewed' where id = '" + id + "'");
    EXPECT_EQ(idsOf(feedOf(owner)), std::vector<std::string>{});
    // The member had not marked the item, so the count drops from 1 to 0 because the item was
    // cleared.
    EXPECT_EQ(feedOf(member).at("unread_count"), 0) << "a cleared item is not counted";

    // Deleting the source row clears its item just as a review does.
    const QByteArray gone = finding(companyA, subjectA);
    sql("delete from public.tacho_compliance_findings where id = '" + gone + "'");
    EXPECT_EQ(idsOf(feedOf(owner)), std::vector<std::string>{});
}

// Runs of one account replace each other: the partial run pushes out the earlier failed one. The
// run still in progress neither appears nor replaces anything until it finishes.
TEST_F(Notifications, onlyTheNewestRunOfAnAccountOfTheLastDayIsAnItem)
{
    const QByteArray account = fresh();
    const QByteArray first = syncRun(account, "failed", "3 hours");
    const QByteArray second = syncRun(account, "partial", "2 hours", "duplicate key value violates unique constraint \"x\"");
    // Without an account there is no later run that could replace it, so it stays an item of its
    // own to the end of the test.
    const QByteArray lone = syncRun({}, "failed", "1 hour");
    // Uses another account, so that age is the only thing that keeps it out of the feed.
    const QByteArray old = syncRun(fresh(), "failed", "25 hours");
    const QByteArray running = fresh();
    sql("insert into public.tacho_sync_runs (id, company_id, provider_account_id, status) values ('" + running + "', '" + companyA +
        "', '" + account + "', 'running')");

    Json own = feedOf(owner);
    // Newest first: the run without an account finished one hour ago, the partial one two hours
    // ago.
    EXPECT_EQ(idsOf(own), (std::vector<std::string>{"tacho-sync:" + lone.toStdString(), "tacho-sync:" + second.toStdString()}))
        << own.dump();
    EXPECT_EQ(own.at("unread_count"), 2) << "the run older than 24 hours is not counted";
    EXPECT_TRUE(own.at("items")[1].at("data").at("error_message").is_null()) << "a database error text is not passed on";
    EXPECT_EQ(own.at("items")[0].at("data").at("error_message"), "GPS provider unreachable");
    EXPECT_EQ(own.at("items")[1].at("data").at("status"), "partial");

    // The account's run succeeding clears its items; the run without an account stays.
    sql("update public.tacho_sync_runs set status = 'success', finished_at = now() where id = '" + running + "'");
    EXPECT_EQ(idsOf(feedOf(owner)), std::vector<std::string>{"tacho-sync:" + lone.toStdString()});
    (void)first;
    (void)old;
}

// The feed is ordered by source first and by time only within a source. The late-arrival items are
// hours old and still lead, and the sync run of 30 seconds ago stands behind findings that are
// minutes old.
TEST_F(Notifications, theFeedOrdersAndCapsEachSourceAndCountsWhatItMerged)
{
    // Two more than the 20 findings the feed takes, aged 1 to 22 minutes.
    for (int i = 0; i < 22; ++i)
        finding(companyA, subjectA, "warning", QByteArray::number(i + 1).append(" minutes").constData());
    const QByteArray run = syncRun(fresh(), "failed", "30 seconds");
    sql("select app.notify_company('" + companyA + "', 'geofence_alert', 'g:' || n, null, '{}'::jsonb, now() - n * interval '1 second') "
        "from generate_series(1, 40) n");
    sql("select app.notify_company('" + companyA + "', 'predictive_eta_late', 'predictive-eta:' || n, n::text, '{}'::jsonb, "
        "now() - n * interval '1 hour') from generate_series(1, 3) n");

    const Json own = feedOf(owner);
    const std::vector<std::string> ids = idsOf(own);
    // Positions 0 to 2 are the late arrivals, 3 to 22 the findings, 23 the run, and 24 to 49 the
    // first 26 geofence alerts, so the last one shown is g:26.
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids[0], "predictive-eta:1");
    EXPECT_EQ(ids[2], "predictive-eta:3");
    EXPECT_EQ(ids[3].rfind("tacho:", 0), 0u);
    EXPECT_EQ(ids[22].rfind("tacho:", 0), 0u);
    EXPECT_EQ(ids[23], "tacho-sync:" + run.toStdString()) << "at most 20 findings";
    EXPECT_EQ(ids[24], "g:1");
    EXPECT_EQ(ids[49], "g:26");
    // That makes 64. The two findings over the cap are not counted, while the 14 alerts beyond the
    // page are.
    EXPECT_EQ(own.at("unread_count"), 3 + 20 + 1 + 40) << "unread of the whole merged list, beyond the first 50";

    EXPECT_EQ(idsOf(feedOf(owner, {{"p_limit", 2}})), (std::vector<std::string>{"predictive-eta:1", "predictive-eta:2"}));
}

// Of 60 items the page shows 50; marking those must leave the other 10 unread. The marks are sent
// in two requests, which have to add up.
TEST_F(Notifications, markingAllShownLeavesTheRestUnreadAndASecondDeviceSeesTheMarks)
{
    sql("select app.notify_company('" + companyA + "', 'geofence_alert', 'g:' || n, null, '{}'::jsonb, now() - n * interval '1 second') "
        "from generate_series(1, 60) n");
    const Json before = feedOf(owner);
    ASSERT_EQ(before.at("items").size(), 50u);
    ASSERT_EQ(before.at("unread_count"), 60);
    Json shown = Json::array();
    for (const std::string &id : idsOf(before))
        shown.push_back(id);
    // This id has no notification row on the server. It is marked like the rest, which makes 51
    // ids in all.
    shown.push_back("tb:trip-1:AT:2026-12-31");
    Json half = Json::array();
    Json rest = Json::array();
    // The first 40 ids go into one request; the other holds 11, the last ten notifications and the
    // local id.
    for (size_t i = 0; i < shown.size(); ++i)
        (i < 40 ? half : rest).push_back(shown[i]);
    EXPECT_EQ(markRead(owner, half).json(), 40);
    EXPECT_EQ(markRead(owner, rest).json(), 11);
    EXPECT_EQ(markRead(owner, rest).json(), 0) << "marking again marks nothing new";

    // Another token of the same user (another device) sees the marks, and which of its own ids are read.
    const Json after = feedOf(owner, {{"p_local_item_ids", Json::array({"tb:trip-1:AT:2026-12-31", "tb:trip-2:DE:2026-12-31"})}});
    // 60 less the 50 marked notifications. The mark on the local id does not lower the count.
    EXPECT_EQ(after.at("unread_count"), 10);
    EXPECT_EQ(after.at("read_local_ids"), Json::array({"tb:trip-1:AT:2026-12-31"}));
    EXPECT_EQ(feedOf(member).at("unread_count"), 60);
    EXPECT_EQ(count("select count(*) from public.notification_reads where user_id = '" + owner.toLatin1() + "' and company_id = '" +
                    companyA + "'"), 51);
}

// The unread ones are counted up to 100 (the bell shows "99+" from there), exactly below it,
// read marks skipped wherever they stand; the page stays the merged order's first items.
TEST_F(Notifications, theUnreadCountStopsAtTheHundredTheBellShowsAsNinetyNinePlus)
{
    sql("select app.notify_company('" + companyA + "', 'geofence_alert', 'g:' || n, null, '{}'::jsonb, now() - n * interval '1 second') "
        "from generate_series(1, 250) n");
    // The marks add up from case to case. Of 250 items 250, 150, 50 and 0 are unread in turn,
    // shown as 100, 100, 50 and 0. The range 0 to -1 is empty and stands for no marks yet, and no
    // range exceeds the 100 ids that one call accepts.
    const struct {
        int readFrom;
        int readTo;
        int unread;
    } cases[] = {{0, -1, 100}, {1, 100, 100}, {101, 200, 50}, {201, 250, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.readTo);
        Json ids = Json::array();
        for (int n = c.readFrom; n <= c.readTo; ++n)
            ids.push_back("g:" + std::to_string(n));
        if (!ids.empty())
            markRead(owner, ids);
        const Json feed = feedOf(owner);
        EXPECT_EQ(feed.at("unread_count"), c.unread);
        const std::vector<std::string> shown = idsOf(feed);
        ASSERT_EQ(shown.size(), 50u);
        // Read items keep their place, so the page is the same whether none or all of it has been
        // read.
        EXPECT_EQ(shown.front(), "g:1");
        EXPECT_EQ(shown.back(), "g:50");
    }
    EXPECT_EQ(feedOf(member).at("unread_count"), 100) << "another user's marks count for nothing";
}

// A row's read state follows its mark wherever the row or the mark comes from: an item raised
// anew after its row went keeps its mark, and a mark that goes leaves its row unread again.
TEST_F(Notifications, anItemsReadStateFollowsItsMarkWhenTheRowIsRaisedAnewOrTheMarkGoes)
{
    const auto raise = [](const char *item) {
        sql("select app.notify_company('" + companyA + "', 'geofence_alert', '" + item + "', null, '{}'::jsonb, now())");
    };
    // Gives the unread count and the read flag of the first item. It needs a feed with at least
    // one item, because indexing an empty constant JSON array is undefined.
    const auto stateOf = [](const QString &user) {
        const Json own = feedOf(user);
        return std::make_pair(own.at("unread_count").get<int>(), own.at("items")[0].at("read").get<bool>());
    };
    raise("g:again");
    ASSERT_EQ(markRead(owner, Json::array({"g:again"})).json(), 1);
    ASSERT_EQ(stateOf(owner), std::make_pair(0, true));

    // Removes the rows of all recipients but leaves the marks, so after raising it again the
    // owner's row must pick its mark up from the other table.
    sql("delete from public.notifications where item_id = 'g:again'");
    raise("g:again");
    EXPECT_EQ(stateOf(owner), std::make_pair(0, true)) << "raised anew after its row went";
    EXPECT_EQ(stateOf(member), std::make_pair(1, false)) << "the mark is the owner's alone";

    // Only the mark is deleted and the notification row is not written by the test, yet the row
    // has to turn unread.
    sql("delete from public.notification_reads where item_id = 'g:again'");
    EXPECT_EQ(stateOf(owner), std::make_pair(1, false)) << "its mark gone";

    // A mark of an item that has no row yet (raised later) counts once it is raised.
    ASSERT_EQ(markRead(owner, Json::array({"g:later"})).json(), 1);
    raise("g:later");
    // The one unread item is g:again, whose mark was deleted. Had the early mark on g:later been
    // ignored, the count would be 2.
    EXPECT_EQ(stateOf(owner).first, 1);
}

TEST_F(Notifications, badArgumentsAndCallersOutsideACompanyAreRefused)
{
    // One id more than a call may carry; the same list is used for marking and for the feed's
    // local ids.
    Json many = Json::array();
    for (int i = 0; i < 101; ++i)
        many.push_back("g:" + std::to_string(i));
    struct Case {
        const char *name;
        // Holds the finished answer, so all requests run while the table is being built and the
        // loop only examines the results.
        TestResponse answer;
        const char *code;
    };
    // 22023 is PostgreSQL's code for an invalid parameter value and 42501 the one for insufficient
    // privilege, so bad arguments and callers without a company stay distinguishable.
    const Case cases[] = {
        {"101 ids", markRead(owner, many), "22023"},
        {"a 201-character id", markRead(owner, Json::array({std::string(201, 'x')})), "22023"},
        {"an empty id", markRead(owner, Json::array({""})), "22023"},
        {"no ids", markRead(owner, nullptr), "22023"},
        {"101 local ids", feed(owner, {{"p_local_item_ids", many}}), "22023"},
        {"a limit of 0", feed(owner, {{"p_limit", 0}}), "22023"},
        {"a limit of 201", feed(owner, {{"p_limit", 201}}), "22023"},
        {"a user of no company reading", feed(nobody), "42501"},
        {"a user of no company marking", markRead(nobody, Json::array({"g:1"})), "42501"},
    };
    for (const Case &c : cases) {
        EXPECT_GE(c.answer.status, 400) << c.name;
        // A missing code reads as empty text, so the comparison fails with the body in the message
        // instead of throwing.
        EXPECT_EQ(c.answer.json().value("code", ""), c.code) << c.name << c.answer.body.toStdString();
    }
    Json hundred = Json::array();
    for (int i = 0; i < 100; ++i) {
        std::string id = std::to_string(i);
        // Padding after the number keeps the ids distinct, so 7 becomes a 7 followed by 199 times
        // x. Both limits, 100 ids and 200 characters, are met exactly in one request.
        id.resize(200, 'x');
        hundred.push_back(id);
    }
    EXPECT_EQ(markRead(owner, hundred).status, 200) << "100 ids of 200 characters are taken";
    // No bearer is set on this client, so it calls without a user.
    BackendClient anonymous(*backend);
    EXPECT_GE(anonymous.post("/rest/v1/rpc/get_notification_feed", Json::object()).status, 400);
}

// Moves the server's clock instead of ageing the rows. Two findings with two office recipients
// each give four rows: the reviewed pair goes after a week, the open pair and its read mark after
// ninety days.
TEST_F(Notifications, thePruningJobRemovesClearedRowsAfterAWeekAndEverythingAfterNinetyDays)
{
    const QByteArray reviewed = finding(companyA, subjectA);
    const QByteArray open = finding(companyA, subjectA);
    sql("update public.tacho_compliance_findings set status = 'reviewed' where id = '" + reviewed + "'");
    // Leaves one mark behind, the one that the last stage counts under reads.
    ASSERT_EQ(markRead(owner, Json::array({"tacho:" + open.toStdString()})).status, 200);

    // The offset counts from real time and does not add up, so 8 after 6 means eight days, and 0
    // restores the clock. The 64-bit type is needed: 91 days are 7,862,400,000 ms, more than 32
    // bits hold.
    const auto shift = [](qint64 days) {
        const TestResponse answer = service()->post("/_standin/clock", Json{{"offset_ms", days * 24 * 3600 * 1000}});
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    };
    const auto prune = [] {
        const TestResponse answer = service()->post("/_standin/jobs/notification-prune", Json::object());
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json()["result"];
    };
    shift(6);
    // At six days the reviewed rows are still within their week, so the job must leave them alone.
    EXPECT_EQ(prune(), (Json{{"cleared", 0}, {"aged", 0}, {"reads", 0}}));
    shift(8);
    // The two are the reviewed finding's rows, one for the owner and one for the member.
    EXPECT_EQ(prune(), (Json{{"cleared", 2}, {"aged", 0}, {"reads", 0}}));
    EXPECT_EQ(count("select count(*) from public.notifications"), 2) << "the open finding's rows stay";
    shift(91);
    EXPECT_EQ(prune(), (Json{{"cleared", 0}, {"aged", 2}, {"reads", 1}}));
    EXPECT_EQ(prune(), (Json{{"cleared", 0}, {"aged", 0}, {"reads", 0}})) << "running again removes nothing more";
    // The backend is shared by the suite, so a clock left 91 days ahead would reach the tests that
    // run after this one.
    shift(0);
}

} // namespace

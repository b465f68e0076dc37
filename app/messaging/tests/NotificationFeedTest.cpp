// The notification feed against the real local backend: the server's items of the signed-in user
// with their read marks, a new row over realtime, the 60 s re-read by the manual clock (only in
// the foreground), refreshes asked for during one folded into one more, "mark all" marking the
// items shown, and a feed ended mid-refresh leaving nothing behind.

#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "messaging/NotificationFeed.h"
#include "messaging/NotificationTargets.h"
#include "messaging/api/TrafficBanWarnings.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using quorvane::testing::runTask;
using quorvane::testing::waitUntil;

// Counts the refreshes that ended.
struct LoadCounter {
    // Counts the true-to-false steps of isLoading and not the signals, because stateChanged also
    // comes for other changes of the state. An end is counted only if an earlier signal showed the
    // feed loading, so a refresh already running when the counter is attached may be missed. Tests
    // therefore compare with a baseline taken later and not with an absolute number.
    explicit LoadCounter(NotificationFeed& feed)
    {
        QObject::connect(&feed, &NotificationFeed::stateChanged, &feed, [this, &feed] {
            if (wasLoading && !feed.state().isLoading)
                ++loads;
            wasLoading = feed.state().isLoading;
        });
    }
    int loads = 0;
    bool wasLoading = false;
};

// The condition is never true, so this waits out the whole time and its result means nothing. It
// is used before checks that something did not happen, since a late answer or change needs time to
// show itself.
void settle(int ms = 300)
{
    waitUntil([] { return false; }, ms);
}

// Each test gets a fresh fixture from gtest, so its companies, users and clock are its own. The
// waits run in real time, while the feed's 60 s interval and the look-up limit run on the manual
// clock. A test that does not advance that clock sees no timed re-read.
class NotificationFeedTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the token keeper goes before the client it was
    // started on. The client sits behind a pointer, so its address stays the same when the account
    // is returned or moved, and the keeper and the feeds can go on referring to it.
    struct Account {
        QString company;
        QString userId;
        QString subject;
        std::unique_ptr<BackendClient> client;
        // The socket joins with the session's token, as the running application's keeper does:
        // with the anonymous key, row-level security lets no notification through.
        std::unique_ptr<RealtimeTokenKeeper> tokens;
    };

    // Makes a new company with one signed-in owner and one driver for findings to hang on. The
    // driver's name is the same in every account, and the expected bodies start with it. The card
    // number is random, so several accounts can live in one database.
    Account account(const QString& name)
    {
        Account a;
        a.company = seed.createCompany(name);
        a.client = quorvane::testing::newBackendClient();
        a.userId = seed.signInMember(*a.client, a.company, u"bell"_qs, u"Office"_qs, u"owner"_qs);
        a.tokens = std::make_unique<RealtimeTokenKeeper>();
        a.tokens->start(*a.client);
        a.subject = *seed.value(u"insert into public.tacho_subjects (company_id, subject_type, display_name, driver_card_number) "
                                "values ($1, 'driver', 'Ivan Petrov', 'CARD-' || gen_random_uuid()) returning id::text"_qs,
            nlohmann::json::array({a.company.toStdString()}));
        return a;
    }

    // Writes only the compliance finding. The notification row that the feed reads is made from it
    // on the server, so these tests cover that step too. The period start is random within a day,
    // which keeps two findings of the same rule from sharing one.
    void finding(const Account& a, const char* rule = "EU561_DAILY_DRIVING_10H")
    {
        seed.exec(u"insert into public.tacho_compliance_findings (company_id, subject_id, rule_code, severity, title, "
                  "period_start, period_end) values ($1, $2, $3, 'warning', 'Driving', now() - interval '1 day' - "
                  "random() * interval '1 day', now())"_qs,
            nlohmann::json::array({a.company.toStdString(), a.subject.toStdString(), rule}));
    }

    // The language is copied into the callback and stays fixed for the life of the feed. A test
    // that changes the language, or that needs traffic-ban warnings, builds its feed directly. The
    // account and the clock must outlive the feed, which is why tests declare the account first.
    std::unique_ptr<NotificationFeed> feedOf(Account& a, Language language = Language::english)
    {
        return std::make_unique<NotificationFeed>(*a.client, clock, a.userId, [language] { return language; });
    }

    quorvane::testing::AccountSeed seed;
    // Moves only when a test calls advance. Feeds and target sources take this same clock, so one
    // call moves the time of both.
    quorvane::testing::ManualClock clock;
};

TEST_F(NotificationFeedTest, showsTheUsersItemsAndANewRowOverRealtime)
{
    Account alpha = account(u"Bell Alpha"_qs);
    Account beta = account(u"Bell Beta"_qs);
    finding(alpha);
    // The other company's finding is there to be absent: the wait for exactly one item below would
    // fail if it reached this feed.
    finding(beta, "EU561_WEEKLY_DRIVING_56H");

    auto feed = feedOf(alpha, Language::bulgarian);
    // Listening is awaited together with the first item, because a row inserted before the channel
    // has joined would not come as a realtime change.
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 1 && feed->isListening(); }));
    EXPECT_EQ(feed->state().unreadCount, 1);
    const NotificationItem& item = feed->state().items[0];
    EXPECT_EQ(item.type, u"tacho_compliance"_qs);
    EXPECT_EQ(item.body, u"Ivan Petrov: Дневното шофиране надхвърля 10 часа."_qs) << "texts in the feed's language";
    EXPECT_FALSE(item.read);

    // The clock never moves and the refreshes of the start are over: only the realtime change
    // brings the second row in.
    ASSERT_TRUE(waitUntil([&] { return !feed->state().isLoading; }));
    settle(1000);
    finding(alpha, "EU561_WEEKLY_DRIVING_56H");
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 2; }));
    EXPECT_EQ(feed->state().unreadCount, 2);
    // The order of the two rows is not checked, only that both carry the id prefix of compliance
    // findings.
    for (const NotificationItem& shown : feed->state().items)
        EXPECT_TRUE(shown.id.startsWith(u"tacho:"_qs));
    EXPECT_FALSE(feed->state().error.has_value());
}

// The server's check writes the rule's code and the driver's name; the reader's language writes the
// text, again when it changes, without asking the server.
TEST_F(NotificationFeedTest, aFindingReadsInTheLanguageOfTheMomentFromItsStoredRuleCode)
{
    Account alpha = account(u"Bell Language"_qs);
    finding(alpha, "EU561_WEEKLY_REST");
    Language language = Language::english;
    // The language is captured by reference, so the feed sees the new value the next time it asks.
    // With a copy, as feedOf makes, the switch below would have no effect.
    auto feed = std::make_unique<NotificationFeed>(*alpha.client, clock, alpha.userId, [&language] { return language; });
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 1 && !feed->state().isLoading; }));
    EXPECT_EQ(feed->state().items[0].body, u"Ivan Petrov: Weekly rest is insufficient."_qs);
    language = Language::bulgarian;
    feed->showInCurrentLanguage();
    // Checked right after the call with no wait in between. No server answer is awaited here, so
    // the new text has to come from the rule code and name the feed already holds.
    ASSERT_EQ(feed->state().items.size(), 1);
    EXPECT_EQ(feed->state().items[0].body, QString::fromUtf8("Ivan Petrov: Седмичната почивка е недостатъчна."));
    EXPECT_EQ(feed->state().unreadCount, 1);
}

// Goes past the feed and listens on the channels directly, because the feed's own filter would
// hide rows that the server should not have sent in the first place.
TEST_F(NotificationFeedTest, overRealtimeAMemberHearsOnlyTheirOwnRowsAndAnotherCompanyNoneOfThem)
{
    Account alpha = account(u"Bell Channel A"_qs);
    Account beta = account(u"Bell Channel B"_qs);
    QStringList heardA, heardB;
    int joined = 0;
    // Adds one handler per filter to the same channel before subscribing, and an empty filter asks
    // for every row of the table. The whole change is kept as text, so the checks below can look
    // for a foreign id in any column.
    auto listen = [&](Account& a, QStringList& heard, const QStringList& filters) {
        RealtimeChannel* channel = a.client->realtime().channel(u"notification-bell:"_qs + a.userId);
        for (const QString& filter : filters)
            channel->onPostgresChanges(u"*"_qs, u"notifications"_qs,
                [&heard](const Json& change) { heard.append(QString::fromStdString(change.dump())); }, filter);
        channel->subscribe([&joined](RealtimeSubscribeStatus status, const QString&) {
            if (status == RealtimeSubscribeStatus::subscribed)
                ++joined;
        });
    };
    listen(alpha, heardA, {u"recipient_user_id=eq."_qs + alpha.userId});
    // The other company's member asks for every row, and for alpha's by name.
    listen(beta, heardB, {QString(), u"recipient_user_id=eq."_qs + alpha.userId});
    // Both channels must have joined before the first insert. If beta's had not, its silence would
    // prove nothing about what the server lets through.
    ASSERT_TRUE(waitUntil([&] { return joined == 2; }));

    finding(alpha);
    ASSERT_TRUE(waitUntil([&] { return !heardA.isEmpty(); })) << "the member's own new row";
    EXPECT_TRUE(heardA.first().contains(alpha.userId));
    // Alpha's change has already arrived, so a copy leaked to beta should be close behind. The
    // extra second gives it time to appear before the list is checked for being empty.
    settle(1000);
    EXPECT_TRUE(heardB.isEmpty()) << heardB.join(u'\n').toStdString();

    // The other member's channel is live: their own row comes, and only it.
    finding(beta);
    ASSERT_TRUE(waitUntil([&] { return !heardB.isEmpty(); }));
    settle(500);
    // Beta also subscribed with alpha's user id as the filter, so these checks cover both the open
    // and the targeted subscription. User and company ids are both searched for, since a row could
    // give away either.
    for (const QString& change : heardB) {
        EXPECT_TRUE(change.contains(beta.userId));
        EXPECT_FALSE(change.contains(alpha.userId) || change.contains(alpha.company));
    }
    // The same rule the other way round: beta's finding was inserted while alpha's channel was
    // still open, and nothing of it may have arrived there.
    for (const QString& change : heardA)
        EXPECT_FALSE(change.contains(beta.userId) || change.contains(beta.company));
}

// Warnings the routing area would give: `count` ban days, or a failure.
class StandInTrafficBans final : public TrafficBanWarnings {
public:
    // The co_return makes this a coroutine, so the exception does not leave the call itself. It is
    // kept in the task and thrown where the task is awaited, as a failing asynchronous source
    // would behave.
    QCoro::Task<QList<TrafficBanWarning>> warnings() override
    {
        if (fails)
            throw std::runtime_error("Traffic Ban cache is empty");
        QList<TrafficBanWarning> out;
        // Gives each warning its own trip and spreads the dates over five days: index 0 falls on
        // 24 December, index 4 on the 28th, index 5 on the 24th again and index 9 on the 28th.
        for (int i = 0; i < count; ++i)
            out.append(TrafficBanWarning{u"trip-%1:AT:2026-12-%2"_qs.arg(i).arg(24 + i % 5), u"trip-%1"_qs.arg(i),
                u"WO-%1"_qs.arg(i), u"CB 1234 AB"_qs, u"Austria"_qs, u"AT"_qs, QDate(2026, 12, 24 + i % 5)});
        co_return out;
    }
    // Two more than the ten warnings the feed shows, so the cut can be seen. Both fields are read
    // anew at each call, so a test can change them between refreshes.
    int count = 12;
    bool fails = false;
};

TEST_F(NotificationFeedTest, aLateStopRaisedByTheServerIsShownInTheLanguageAndLeavesWhenResolved)
{
    Account alpha = account(u"Bell Late"_qs);
    const std::string company = alpha.company.toStdString();
    const QString truck = *seed.value(
        u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 7 AA') returning id::text"_qs,
        nlohmann::json::array({company}));
    const QString trip = *seed.value(
        u"insert into public.trips (company_id, trip_number, truck_id) values ($1, '202612-0042', $2::uuid) returning id::text"_qs,
        nlohmann::json::array({company, truck.toStdString()}));
    // Deadline 10:15 and arrival 10:30 UTC are 900 s apart, which the margin holds as -900 and the
    // text gives as 15 min. In Sofia's winter time they read 12:15 and 12:30. The plate and the
    // trip number in the text come from the details, not from the truck and trip rows.
    const QString alert = *seed.value(u"insert into public.gps_eta_late_alerts (company_id, trip_id, truck_id, "
                                      "target_activity_index, target_address, target_deadline_at, predicted_arrival_at, "
                                      "margin_seconds, last_notified_at, details) values ($1, $2::uuid, $3::uuid, 1, 'Plovdiv', "
                                      "'2026-12-30T10:15:00Z', '2026-12-30T10:30:00Z', -900, now(), "
                                      "'{\"tripNumber\": \"202612-0042\", \"truckPlate\": \"CB 7 AA\", "
                                      "\"targetTimeZone\": \"Europe/Sofia\"}') returning id::text"_qs,
        nlohmann::json::array({company, trip.toStdString(), truck.toStdString()}));

    auto feed = feedOf(alpha, Language::bulgarian);
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 1 && feed->isListening(); }));
    // Copied and not referenced, because the feed's state is replaced several times below while
    // the item's id is still needed.
    const NotificationItem item = feed->state().items[0];
    EXPECT_EQ(item.id, u"predictive-eta:"_qs + alert);
    EXPECT_EQ(item.type, u"predictive_eta_late"_qs);
    EXPECT_EQ(item.title, u"Прогнозирано закъснение на ETA"_qs);
    EXPECT_EQ(item.body, u"CB 7 AA по РЗ 202612-0042 се очаква да закъснее с 15 мин за Plovdiv. ETA час на пристигане: "
                         "30.12 12:30 EET (UTC+2), краен срок 30.12 12:15 EET (UTC+2)"_qs);
    EXPECT_EQ(item.data.value("trip_id", ""), trip.toStdString());
    // The server's row holds the alert's plain columns, nothing else.
    EXPECT_EQ(seed.value(u"select string_agg(k, ',' order by k) from public.notifications n, jsonb_object_keys(n.data) k "
                         "where n.recipient_user_id = $1::uuid and n.item_id = $2"_qs,
                  nlohmann::json::array({alpha.userId.toStdString(), item.id.toStdString()})),
        u"alert_id,created_at,details,last_notified_at,margin_seconds,notification_count,predicted_arrival_at,status,"
        "target_activity_index,target_address,target_deadline_at,trip_id,truck_id"_qs);
    EXPECT_EQ(feed->state().unreadCount, 1);
    EXPECT_FALSE(item.read);

    // Read here, then raised again later: the new margin is shown and the read mark stays.
    ASSERT_TRUE(waitUntil([&] { return !feed->state().isLoading; }));
    runTask(feed->markRead(item.id));
    ASSERT_TRUE(waitUntil([&] { return feed->state().unreadCount == 0 && !feed->state().isLoading; }));
    // The new margin of -1500 s reads as 25 min. The alert keeps its id and with it the item's id,
    // which is what the read mark hangs on, so the same item changes its text and no second one
    // appears.
    seed.exec(u"update public.gps_eta_late_alerts set margin_seconds = -1500, notification_count = 2, "
              "last_notified_at = now() where id = $1::uuid"_qs,
        nlohmann::json::array({alert.toStdString()}));
    // The size is tested first, so items[0] is not touched if the list is empty for a moment
    // between refreshes.
    ASSERT_TRUE(waitUntil([&] {
        return feed->state().items.size() == 1 && feed->state().items[0].body.contains(u"25 мин"_qs);
    }));
    EXPECT_TRUE(feed->state().items[0].read);
    EXPECT_EQ(feed->state().unreadCount, 0);

    // Resolving the alert removes the item from the feed even though it was already read, so
    // leaving does not depend on the read mark.
    seed.exec(u"update public.gps_eta_late_alerts set status = 'resolved', resolved_at = now() where id = $1::uuid"_qs,
        nlohmann::json::array({alert.toStdString()}));
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.isEmpty(); })) << "the realtime change of the cleared row";
    EXPECT_EQ(feed->state().unreadCount, 0);
}

TEST_F(NotificationFeedTest, trafficBanWarningsComeFirstAtMostTenAndKeepTheirReadMarkOnTheServer)
{
    Account alpha = account(u"Bell Bans"_qs);
    finding(alpha);
    auto bans = std::make_shared<StandInTrafficBans>();
    auto feed = std::make_unique<NotificationFeed>(*alpha.client, clock, alpha.userId, [] { return Language::bulgarian; }, bans);
    // Twelve warnings are cut to ten, and the one finding makes eleven. The cut applies to the
    // warnings alone, so they do not push the server's items out.
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 11 && !feed->state().isLoading; }));
    const NotificationItem& first = feed->state().items[0];
    EXPECT_EQ(first.id, u"traffic-ban:trip-0:AT:2026-12-24"_qs);
    EXPECT_EQ(first.type, u"traffic_ban_alert"_qs);
    EXPECT_EQ(first.title, u"Предупреждение за забрана на движението"_qs);
    EXPECT_EQ(first.body, u"CB 1234 AB / РЗ WO-0 преминава през Austria по време на забрана на движението."_qs);
    // The item is dated by the ban day's start on Sofia's clock. Midnight of 24 December at UTC+2
    // is 22:00 UTC on the 23rd.
    EXPECT_EQ(first.createdAt, Instant::parseIso(u"2026-12-23T22:00:00Z"_qs)) << "midnight of the ban day in Sofia";
    EXPECT_EQ(first.data["country_code"], "AT");
    // The last warning that passes the cut is index 9, dated 24 + 9 % 5 = 28. The order is the one
    // the source gave: sorted by date, index 5 would stand second and not sixth.
    EXPECT_EQ(feed->state().items[9].id, u"traffic-ban:trip-9:AT:2026-12-28"_qs);
    EXPECT_EQ(feed->state().items[10].type, u"tacho_compliance"_qs) << "the server's items after the warnings";
    EXPECT_EQ(feed->state().unreadCount, 11);

    // A warning marked read is read at the next refresh, by the server's mark.
    runTask(feed->markRead(first.id));
    // value(0) gives a default item for an empty list where indexing would not be allowed, so the
    // condition can be tested at any moment of the refresh.
    ASSERT_TRUE(waitUntil([&] { return !feed->state().isLoading && feed->state().items.value(0).read; }));
    EXPECT_EQ(feed->state().unreadCount, 10);

    // A failing calendar leaves the server's items.
    bans->fails = true;
    feed->refresh();
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 1 && !feed->state().isLoading; }));
    EXPECT_EQ(feed->state().items[0].type, u"tacho_compliance"_qs);
    // The failure of the warnings is not reported as the feed's error either. The ten warnings
    // drop out, and the finding stays as the only item.
    EXPECT_FALSE(feed->state().error.has_value());
}

TEST_F(NotificationFeedTest, reReadsEverySixtySecondsInTheForegroundOnlyAndFoldsRefreshes)
{
    Account alpha = account(u"Bell Timer"_qs);
    auto feed = feedOf(alpha);
    LoadCounter counter(*feed);
    ASSERT_TRUE(waitUntil([&] { return feed->isListening() && counter.loads >= 1 && !feed->state().isLoading; }));
    settle();
    // The start may take more than one refresh, for example a first load and another once the
    // channel has joined. The baseline is taken after things have settled, and the numbers below
    // are relative to it.
    const int start = counter.loads;

    // Stops one second short of the interval, so an early timer would show. The next second
    // completes the 60 and brings exactly one refresh.
    clock.advance(std::chrono::seconds(59));
    settle();
    EXPECT_EQ(counter.loads, start);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return counter.loads == start + 1; }));

    feed->setAppActive(false);
    // Three whole intervals pass in the background. They are neither run nor saved up, as the
    // single refresh on coming back shows.
    clock.advance(std::chrono::seconds(180));
    settle();
    EXPECT_EQ(counter.loads, start + 1) << "no re-read in the background";
    feed->setAppActive(true);
    ASSERT_TRUE(waitUntil([&] { return counter.loads == start + 2; })) << "coming back refreshes at once";
    // The interval starts anew on coming back: a full 60 s from here brings the next refresh.
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(waitUntil([&] { return counter.loads == start + 3; }));

    // Three requests while idle: the first runs, the two asked for during it fold into one more.
    feed->refresh();
    feed->refresh();
    feed->refresh();
    ASSERT_TRUE(waitUntil([&] { return counter.loads == start + 5; }));
    // The wait above ends as soon as the fifth refresh is over. A refresh that was not folded
    // would come only after that, so the count is checked again later.
    settle();
    EXPECT_EQ(counter.loads, start + 5);
}

TEST_F(NotificationFeedTest, markAllMarksTheItemsShownAndLeavesTheRest)
{
    Account alpha = account(u"Bell Marks"_qs);
    // Calls the server's own function to write 60 entries with distinct item ids, each one second
    // older than the one before. Number 1 is the newest, so "Depot 1" stands first. The data names
    // no vehicle, hence the plain "truck" in the text.
    seed.exec(u"select app.notify_company($1::uuid, 'geofence_alert', 'geo:' || n, null, "
              "jsonb_build_object('event_type', 'enter', 'geofence_name', 'Depot ' || n), now() - n * interval '1 second') "
              "from generate_series(1, 60) n"_qs,
        nlohmann::json::array({alpha.company.toStdString()}));
    auto feed = feedOf(alpha);
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 50; }));
    // The list stops at 50 items while the unread count covers all 60 on the server, so the count
    // must not be worked out from the list.
    EXPECT_EQ(feed->state().unreadCount, 60);
    EXPECT_EQ(feed->state().items[0].body, u"truck entered Depot 1"_qs);

    runTask(feed->markAllRead());
    // 50 of the 60 entries are marked, which leaves 10 unread. Those are entries the user has not
    // been shown.
    ASSERT_TRUE(waitUntil([&] { return feed->state().unreadCount == 10 && !feed->state().isLoading; }));
    EXPECT_FALSE(feed->state().isSavingReadState);
    EXPECT_TRUE(feed->state().items[0].read);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.notification_reads where user_id = $1"_qs,
                  nlohmann::json::array({alpha.userId.toStdString()})),
        u"50"_qs);
}

TEST_F(NotificationFeedTest, anItemLeadsToItsFindingOrRunInItsOwnCompanyOnlyAndOpeningMarksItRead)
{
    Account alpha = account(u"Bell Targets A"_qs);
    Account beta = account(u"Bell Targets B"_qs);
    finding(alpha);
    const QString run = *seed.value(u"insert into public.tacho_sync_runs (company_id, status, finished_at, error_message) "
                                    "values ($1, 'failed', now(), 'boom') returning id::text"_qs,
        nlohmann::json::array({alpha.company.toStdString()}));
    auto feed = feedOf(alpha);
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 2; }));
    BackendNotificationTargetSource source(*alpha.client, clock);
    NotificationTargetResolver resolver(source);

    std::optional<NotificationItem> findingItem;
    std::optional<NotificationItem> runItem;
    // The conditional chooses which of the two variables is assigned to. Anything that is not a
    // sync run lands in findingItem, which suits this test because its data makes one item of each
    // kind.
    for (const NotificationItem& item : feed->state().items)
        (item.type == u"tacho_sync"_qs ? runItem : findingItem) = item;
    ASSERT_TRUE(findingItem && runItem);
    const QString findingId = QString::fromStdString(findingItem->data.value("finding_id", std::string()));
    EXPECT_EQ(runTask(resolver.resolve(*findingItem, alpha.company)),
        (NotificationTarget{NotificationDestinationKind::finding, findingId, std::nullopt}));
    EXPECT_EQ(runTask(resolver.resolve(*runItem, alpha.company)),
        (NotificationTarget{NotificationDestinationKind::syncRun, run, std::nullopt}));
    // The item is genuine and the client is still alpha's. Only the company passed in differs, and
    // that alone must be enough to lead nowhere.
    EXPECT_EQ(runTask(resolver.resolve(*findingItem, beta.company)), std::nullopt) << "another company";

    // Two copies with one thing changed in each: an id that is not a UUID, and a type without a
    // target whose finding_id is still valid. Neither may throw, both must give no target.
    NotificationItem notUuid = *findingItem;
    notUuid.data["finding_id"] = "tacho:1";
    NotificationItem generic = *findingItem;
    generic.type = u"generic"_qs;
    EXPECT_EQ(runTask(resolver.resolve(notUuid, alpha.company)), std::nullopt);
    EXPECT_EQ(runTask(resolver.resolve(generic, alpha.company)), std::nullopt);

    runTask(feed->markRead(findingItem->id));
    ASSERT_TRUE(waitUntil([&] { return feed->state().unreadCount == 1 && !feed->state().isLoading; }));
    // string_agg would join several marks with a comma, so equality with the one id also shows
    // that no other item was marked.
    EXPECT_EQ(seed.value(u"select string_agg(item_id, ',') from public.notification_reads where user_id = $1"_qs,
                  nlohmann::json::array({alpha.userId.toStdString()})),
        findingItem->id);

    // A finding removed since: the item held from before leads nowhere.
    seed.exec(u"delete from public.tacho_compliance_findings where id = $1"_qs,
        nlohmann::json::array({findingId.toStdString()}));
    EXPECT_EQ(runTask(resolver.resolve(*findingItem, alpha.company)), std::nullopt);
}

TEST_F(NotificationFeedTest, eachKindLeadsOnlyToWhatStillExistsInTheCompany)
{
    Account alpha = account(u"Bell Leads A"_qs);
    Account beta = account(u"Bell Leads B"_qs);
    const std::string company = alpha.company.toStdString();
    // Puts the company in front of the arguments, so in each statement $1 is the company and the
    // passed values start at $2. The result is dereferenced, so a statement must return a row.
    auto one = [&](const QString& sql, nlohmann::json args = nlohmann::json::array()) {
        args.insert(args.begin(), company);
        return *seed.value(sql, args);
    };
    const QString truck = one(u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 1 AA') returning id::text"_qs);
    auto trip = [&](const char* number) {
        return one(u"insert into public.trips (company_id, trip_number, truck_id) values ($1, $2, $3::uuid) returning id::text"_qs,
            nlohmann::json::array({number, truck.toStdString()}));
    };
    auto geofence = [&](const char* name) {
        return one(u"insert into public.geofences (company_id, name, type, coordinates, radius) values "
                   "($1, $2, 'circle', '[{\"lat\": 42, \"lng\": 23}]', 500) returning id::text"_qs,
            nlohmann::json::array({name}));
    };
    // Inserts the given number of link rows in one statement, with the activity index telling them
    // apart. The constant in the returning clause is there because the helper needs a value back.
    auto link = [&](const QString& tripId, const QString& geofenceId, int times = 1) {
        one(u"insert into public.trip_geofence_links (company_id, trip_id, geofence_id, truck_id, activity_type, "
            "activity_index) select $1, $2::uuid, $3::uuid, $4::uuid, 'loading', n % 1000 from generate_series(1, $5) n "
            "returning 'x'"_qs,
            nlohmann::json::array({tripId.toStdString(), geofenceId.toStdString(), truck.toStdString(), times}));
    };
    const QString single = geofence("Single"), pair = geofence("Pair"), crowded = geofence("Crowded"),
                  orphaned = geofence("Orphaned"), unlinked = geofence("Unlinked");
    const QString first = trip("202612-0001"), second = trip("202612-0002"), gone = trip("202612-0003");
    link(first, single);
    link(first, pair);
    link(second, pair);
    // All 101 rows lead to the same work order, yet the expected target is the map. Above 100 rows
    // the resolver does not settle on a single work order, even where there is only one.
    link(first, crowded, 101);
    link(gone, orphaned);
    // Deleted after it was linked, so the geofence had a work order once but no longer leads to
    // one.
    seed.exec(u"delete from public.trips where id = $1"_qs, nlohmann::json::array({gone.toStdString()}));
    const QString alert = one(u"insert into public.gps_eta_late_alerts (company_id, trip_id, truck_id, "
                              "target_activity_index, last_notified_at) values ($1, $2::uuid, $3::uuid, 1, now()) "
                              "returning id::text"_qs,
        nlohmann::json::array({second.toStdString(), truck.toStdString()}));
    // Same trip as the alert above but another activity index. Its trip still exists after the
    // alert is deleted, so a missing target can only come from the missing alert.
    const QString removedAlert = one(u"insert into public.gps_eta_late_alerts (company_id, trip_id, truck_id, "
                                     "target_activity_index, last_notified_at) values ($1, $2::uuid, $3::uuid, 2, now()) "
                                     "returning id::text"_qs,
        nlohmann::json::array({second.toStdString(), truck.toStdString()}));
    seed.exec(u"delete from public.gps_eta_late_alerts where id = $1"_qs, nlohmann::json::array({removedAlert.toStdString()}));

    // The id defaults to a meaningless value, since most kinds find their target through the data.
    // Late arrivals pass a real id, because they are found by the alert id after the prefix.
    auto item = [](const char* type, nlohmann::json data, QString id = u"x"_qs) {
        NotificationItem out;
        out.id = std::move(id);
        out.type = QString::fromLatin1(type);
        out.data = std::move(data);
        return out;
    };
    auto fence = [&](const QString& geofenceId, const QString& truckId) {
        return item("geofence_alert", {{"truck_id", truckId.toStdString()}, {"geofence_id", geofenceId.toStdString()}});
    };
    using Kind = NotificationDestinationKind;
    auto gps = [&](const QString& geofenceId) { return NotificationTarget{Kind::gps, truck, geofenceId}; };
    const NotificationTarget toFirst{Kind::trip, first, std::nullopt};
    const NotificationTarget toSecond{Kind::trip, second, std::nullopt};
    // An empty expectation means the item leads nowhere. The live late arrival has no data and
    // still reaches its trip, while the removed one carries a valid trip id and does not, so the
    // alert row decides and not the data. Blanks around a trip id are trimmed. For geofence alerts
    // exactly one linked work order opens that order, and other counts open the map at the truck.
    const struct {
        const char* name;
        NotificationItem item;
        QString company;
        std::optional<NotificationTarget> expected;
    } cases[] = {
        {"one linked work order", fence(single, truck), alpha.company, toFirst},
        {"two linked work orders", fence(pair, truck), alpha.company, gps(pair)},
        {"more than 100 link rows", fence(crowded, truck), alpha.company, gps(crowded)},
        {"its one work order deleted", fence(orphaned, truck), alpha.company, gps(orphaned)},
        {"no link", fence(unlinked, truck), alpha.company, gps(unlinked)},
        {"geofence of another company", fence(single, truck), beta.company, std::nullopt},
        {"truck id not a UUID", fence(single, u"CB 1 AA"_qs), alpha.company, std::nullopt},
        {"geofence deleted", fence(QUuid::createUuid().toString(QUuid::WithoutBraces), truck), alpha.company, std::nullopt},
        {"late arrival", item("predictive_eta_late", {}, u"predictive-eta:"_qs + alert), alpha.company, toSecond},
        {"late arrival whose alert was removed",
            item("predictive_eta_late", {{"trip_id", second.toStdString()}}, u"predictive-eta:"_qs + removedAlert),
            alpha.company, std::nullopt},
        {"late arrival with the prefix inside", item("predictive_eta_late", {}, u"x-predictive-eta:"_qs + alert),
            alpha.company, std::nullopt},
        {"traffic ban", item("traffic_ban_alert", {{"trip_id", " " + first.toStdString() + " "}}), alpha.company, toFirst},
        {"traffic ban in another company", item("traffic_ban_alert", {{"trip_id", first.toStdString()}}), beta.company,
            std::nullopt},
        {"traffic ban with a number for an id", item("traffic_ban_alert", {{"trip_id", 7}}), alpha.company, std::nullopt},
        {"generic", item("generic", {{"trip_id", first.toStdString()}}), alpha.company, std::nullopt},
    };
    BackendNotificationTargetSource source(*alpha.client, clock);
    NotificationTargetResolver resolver(source);
    for (const auto& c : cases)
        EXPECT_EQ(runTask(resolver.resolve(c.item, c.company)), c.expected) << c.name;

    // A look-up still unanswered after 10 s fails the resolution.
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/trucks"}, {"delay_ms", 3000}});
    // A QCoro task runs at once up to its first wait, so the look-up and its limit have begun
    // before the clock is advanced.
    auto slow = resolver.resolve(fence(single, truck), alpha.company);
    clock.advance(std::chrono::seconds(9));
    // Far shorter than the 3 s delay, so the answer cannot have come yet. What is checked is that
    // 9 s on the clock do not end the look-up.
    settle(100);
    EXPECT_FALSE(slow.isReady());
    clock.advance(std::chrono::seconds(1));
    EXPECT_THROW(runTask(std::move(slow)), TimeoutError);
    // Ends the delay before the look-ups below, which expect answers.
    seed.clearFaults();

    // A run names its account's provider and label; a blank label or no account leaves the provider.
    auto login = [&](const char* provider, const char* label) {
        return one(u"insert into public.gps_geofence_accounts (company_id, provider, label, username) values "
                   "($1, $2, $3, 'user-' || gen_random_uuid()) returning id::text"_qs,
            nlohmann::json::array({provider, label}));
    };
    // Without an account a JSON null is passed, which is stored as an SQL null, the run with no
    // account at all.
    auto runOf = [&](std::optional<QString> account) {
        return one(u"insert into public.tacho_sync_runs (company_id, provider_account_id, status, started_at, "
                   "error_message) values ($1, $2::uuid, 'partial', '2026-12-30T08:00:00Z', 'late') returning id::text"_qs,
            nlohmann::json::array({account ? nlohmann::json(account->toStdString()) : nlohmann::json()}));
    };
    const struct {
        std::optional<QString> account;
        QString label;
    } runs[] = {
        {login("eurowag", " Fleet 2 "), u"Eurowag · Fleet 2"_qs},
        {login("eurowag", "   "), u"Eurowag"_qs},
        {login("range_gps", "North"), u"RangeGPS · North"_qs},
        {login("advance_gps", "South"), u"AdvanceGPS · South"_qs},
        {std::nullopt, u"GPS"_qs},
    };
    for (const auto& r : runs) {
        const QString id = runOf(r.account);
        const std::optional<TachoSyncRunSummary> run = runTask(source.loadSyncRun(alpha.company, id));
        ASSERT_TRUE(run) << r.label.toStdString();
        EXPECT_EQ(run->providerLabel, r.label);
        EXPECT_EQ(run->status, u"partial"_qs);
        EXPECT_EQ(run->startedAt, Instant::parseIso(u"2026-12-30T08:00:00Z"_qs));
        // The insert sets no finish time, and that must stay absent and not turn into some default
        // instant.
        EXPECT_EQ(run->finishedAt, std::nullopt);
        EXPECT_EQ(run->errorMessage, u"late"_qs);
        EXPECT_EQ(runTask(source.loadSyncRun(beta.company, id)), std::nullopt) << "another company's run";
    }
}

TEST_F(NotificationFeedTest, aFeedEndedMidRefreshLeavesNothingForTheNextUser)
{
    Account alpha = account(u"Bell Switch A"_qs);
    Account beta = account(u"Bell Switch B"_qs);
    finding(alpha);
    auto old = feedOf(alpha);
    // No wait comes between asking and destroying, so the feed goes while its refresh is still
    // under way.
    old->refresh();
    old.reset();
    // Gives the answer to the ended refresh time to arrive while no feed exists. Code that still
    // reached for the destroyed feed would run here.
    settle();

    auto next = feedOf(beta);
    // Waits until the new feed listens and has finished loading, so the empty list is an answer
    // from the server and not just the state before the first load.
    ASSERT_TRUE(waitUntil([&] { return next->isListening() && !next->state().isLoading; }));
    settle();
    EXPECT_TRUE(next->state().items.isEmpty());
    EXPECT_EQ(next->state().unreadCount, 0);
}

} // namespace
} // namespace quorvane

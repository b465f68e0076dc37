// The notification bell over the real feed of the local backend: the badge and its pulse by the
// unread count, the panel's newest eight with the mark-all entry only while something is unread,
// an item opened through the tap router and marked read, "Mark all as read" with its progress,
// and the relative times. Pictures of the bell, the panel and the banner go to the screenshots.

#include "core/backend/BackendClient.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/runtime/InProcessMessenger.h"
#include "core/shell/DesktopNotifier.h"
#include "core/shell/DesktopRuntime.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationWidgets.h"
#include "messaging/NotificationAnnouncements.h"
#include "messaging/NotificationFeed.h"
#include "messaging/NotificationTapRouter.h"
#include "messaging/ui/NotificationBanner.h"
#include "messaging/ui/NotificationBell.h"
#include "testing/ManualClock.h"
#include "testing/RecordingNotificationSink.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using quorvane::testing::runTask;
using quorvane::testing::waitUntil;

// Both functions are called without a window or a backend: the instants are passed in, so each age
// is exact and a boundary can be hit to the second.
TEST(NotificationBellTexts, relativeTimesAndTheBadgeCount)
{
    const Instant now = Instant::fromUtcMicros(1'767'000'000LL * 1'000'000);
    // Builds the instant that lies `seconds` before `now`. A negative age gives an instant in the
    // future: -300 is five minutes ahead and must still read as "Just now".
    const auto ago = [&](std::int64_t seconds) { return Instant::fromUtcMicros(now.microsSinceEpoch() - seconds * 1'000'000); };
    // Each unit is rounded down and kept until the next larger one is full: 90 s is 1m, 23 h 59
    // min is still 23h, 24 h becomes 1d and 49 h is 2d. Past a thousand days English groups the
    // digits ("1,200d") while Bulgarian leaves them together.
    const struct {
        std::int64_t seconds;
        const char* english;
        const char* bulgarian;
    } times[] = {
        {-300, "Just now", "Току-що"},
        {59, "Just now", "Току-що"},
        {90, "1m", "1 мин"},
        {59 * 60, "59m", "59 мин"},
        {60 * 60, "1h", "1 ч"},
        {23 * 3600 + 59 * 60, "23h", "23 ч"},
        {24 * 3600, "1d", "1 д"},
        {49 * 3600, "2d", "2 д"},
        {1200 * 86400, "1,200d", "1200 д"},
    };
    for (const auto& t : times) {
        EXPECT_EQ(relativeTimeLabel(ago(t.seconds), now, Language::english), QString::fromUtf8(t.english)) << t.seconds;
        EXPECT_EQ(relativeTimeLabel(ago(t.seconds), now, Language::bulgarian), QString::fromUtf8(t.bulgarian)) << t.seconds;
    }
    // 99 is the last count written out; from 100 on the text stays "99+", however large the count.
    const std::pair<int, const char*> badges[] = {{1, "1"}, {7, "7"}, {99, "99"}, {100, "99+"}, {2500, "99+"}};
    for (const auto& [count, text] : badges)
        EXPECT_EQ(notificationBadgeText(count), QString::fromLatin1(text)) << count;
}

// An import's findings arrive together, one notification each. At the least window width the
// banner stands over the bottom of the page, so it has to be a passing one: the burst leaves a
// single banner, the last item's, with no queue behind it, and after its 5 s the page beneath
// takes clicks again.
TEST(NotificationBanner, aBurstOfItemsLeavesOneBannerThatGoesAfterFiveSecondsAtTheLeastWidth)
{
    quorvane::testing::ensureFonts();
    const struct {
        Language language;
        const char* open;
        const char* title;
        const char* bodies[4];
    } cases[] = {
        {Language::english, "Open", "Tachograph finding needs review",
            {"Ivan Petrov: Continuous driving exceeded 4h 30m.", "Ivan Petrov: Daily driving exceeded 10 hours.",
                "Ivan Petrov: More than six hours worked without a break.", "Ivan Petrov: Continuous driving exceeded 4h 30m."}},
        {Language::bulgarian, "Отвори", "Констатация от тахографа изисква преглед",
            {"Ivan Petrov: Непрекъснатото шофиране надхвърля 4 ч. и 30 мин.", "Ivan Petrov: Дневното шофиране надхвърля 10 часа.",
                "Ivan Petrov: Повече от шест часа работа без почивка.", "Ivan Petrov: Непрекъснатото шофиране надхвърля 4 ч. и 30 мин."}},
    };
    // Each language gets its own clock, window and message host, so no timer or banner of one
    // round reaches the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        quorvane::testing::ManualClock clock;
        const std::unique_ptr<QWidget> window = quorvane::testing::makeWindow(QSize(1024, 768), c.language);
        // The bottom row of a page: cards across the window's whole width.
        auto* cards = new QPushButton(u"cards"_qs, window.get());
        // The button fills y 528 to 768 over the full width, so whatever point the banner's action
        // takes in that strip, the button is the widget beneath it.
        cards->setGeometry(0, 768 - 240, 1024, 240);
        auto* messages = new MessageHost(window.get(), clock);
        // The announcer is not given this host, so it has to be registered as the application's
        // host before the first banner is shown.
        MessageHost::setAppHost(messages);
        window->show();
        // With no desktop runtime the announcer has only the banner to work with. The language is
        // read through a callback and decides the action's label, while title and body arrive
        // already worded.
        AppNotificationAnnouncer announcer(nullptr, [&c] { return c.language; });
        int opened = -1;
        // All four banners are raised before events are processed, as in a real burst. Each
        // callback captures its own index, so `opened` would tell which banner's action had run.
        for (int i = 0; i < 4; ++i)
            announcer.showBanner(QString::fromUtf8(c.title), QString::fromUtf8(c.bodies[i]), [&opened, i] { opened = i; });
        QCoreApplication::processEvents();

        // The host holds its text as markup, so the body is looked for in its escaped form.
        EXPECT_TRUE(messages->currentText().contains(QString::fromUtf8(c.bodies[3]).toHtmlEscaped()));
        EXPECT_EQ(messages->queuedCount(), 0) << "a banner replaces the one before it, never waits behind it";
        // One timer for four banners shows that the replaced ones took theirs with them. A
        // leftover timer could end the last banner early.
        EXPECT_EQ(clock.pendingTimers(), 1);
        auto* action = quorvane::testing::child<QPushButton>(messages, "snackMessageAction");
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.open));
        // The point is computed while the banner is still up, because the same spot is probed
        // again after it has gone.
        const QPoint actionAt = action->mapTo(window.get(), action->rect().center());
        EXPECT_TRUE(messages->isAncestorOf(window->childAt(actionAt))) << "the banner stands over the page's bottom";

        // 4999 ms and then 1 ms more make exactly 5000, which pins the limit from both sides:
        // still visible just before it, hidden on it.
        clock.advance(std::chrono::milliseconds(4999));
        EXPECT_TRUE(messages->isVisible());
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_FALSE(messages->isVisible());
        EXPECT_TRUE(messages->currentText().isEmpty());
        // `childAt` passes over hidden widgets, so finding the button here means that nothing
        // visible covers it any longer.
        EXPECT_EQ(window->childAt(actionAt), cards) << "the page takes clicks again where the banner stood";
        // Running out of time is not a choice: none of the four callbacks may have run.
        EXPECT_EQ(opened, -1);
        // The window owns the host and is destroyed at the end of this round, so the global
        // registration is cleared first.
        MessageHost::setAppHost(nullptr);
    }
}

// Opens what it is asked to at the finding's route, marking the item read in the real feed.
class RecordingServices final : public NotificationTapRouter::Services {
public:
    // The feed and the list are held by reference and must outlive the router that owns this
    // object. `activations` may be null, in which case window activations are not counted.
    RecordingServices(NotificationFeed& feed, QStringList& navigated, int* activations = nullptr)
        : m_feed(feed), m_navigated(navigated), m_activations(activations)
    {
    }
    // A fixed account and permission to navigate let every tap go straight on to resolving, with
    // no waiting for a sign-in.
    std::optional<NotificationAccount> account() const override { return NotificationAccount{u"u"_qs, u"c"_qs}; }
    bool canNavigate() const override { return true; }
    QCoro::Task<std::optional<NotificationTarget>> resolve(NotificationItem item, QString) override
    {
        // Every item resolves to a finding with the item's own id, whatever its real kind and
        // without a look-up. The route therefore shows which item was opened: geo:3 leads to
        // /tacho?findingId=geo:3.
        co_return NotificationTarget{NotificationDestinationKind::finding, item.id, std::nullopt};
    }
    // Runs the navigation at once, with nothing that could hold it back or refuse it.
    QCoro::Task<bool> guarded(NavigationContinuation action) override { return action(); }
    void navigate(const QString& location) override { m_navigated.append(location); }
    // Goes to the real feed, so opening an item changes the unread count that the bell displays.
    QCoro::Task<> markRead(QString itemId) override { return m_feed.markRead(std::move(itemId)); }
    QCoro::Task<> activateWindow() override
    {
        if (m_activations)
            ++*m_activations;
        co_return;
    }
    void showMessage(const QString&) override {}
    Language language() const override { return Language::english; }

private:
    NotificationFeed& m_feed;
    QStringList& m_navigated;
    int* m_activations;
};


// Every test works in a company created for it, with one signed-in owner, so the unread counts
// depend only on what that test raises. Tests usually raise their items first and call start()
// afterwards, which puts those items in the feed's first load.
class NotificationBellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorvane::testing::ensureFonts();
        company = seed.createCompany(u"Bell Panel"_qs);
        client = quorvane::testing::newBackendClient();
        userId = seed.signInMember(*client, company, u"bellpanel"_qs, u"Office"_qs, u"owner"_qs);
    }

    // `count` geofence items, the newest first (90 s old), each a minute older than the one before.
    void raise(int count, int from = 1)
    {
        // The number n sets both the id and the age, so `from` continues a series: raise(5, 8)
        // adds geo:8 to geo:12, all older than geo:1 to geo:7. The extra 30 s keep an age away
        // from the minute boundary. The times come from the database's clock, not from the manual
        // one.
        seed.exec(u"select app.notify_company($1::uuid, 'geofence_alert', 'geo:' || n, null, "
                  "jsonb_build_object('event_type', 'enter', 'geofence_name', 'Depot ' || n, 'truck_plate', 'CA 10' || n || ' AB'), "
                  "now() - n * interval '1 minute' - interval '30 seconds') from generate_series($2::int, $3::int) n"_qs,
            nlohmann::json::array({company.toStdString(), from, from + count - 1}));
    }

    void start()
    {
        // The order matters: the router's services refer to the feed, and the bell refers to both
        // the feed and the router.
        feed = std::make_unique<NotificationFeed>(*client, clock, userId, [] { return Language::english; });
        router = std::make_unique<NotificationTapRouter>(std::make_unique<RecordingServices>(*feed, navigated));
        window = quorvane::testing::makeWindow(QSize(360, 120));
        window->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(window.get());
        bell = new NotificationBellButton(*feed, *router, clock, true, window.get());
        row->addWidget(bell);
        row->addStretch(1);
        window->show();
    }

    bool loaded(int unread)
    {
        // Both conditions are needed, since the count alone could match while a load that will
        // change it is still running.
        return waitUntil([&] { return feed->state().unreadCount == unread && !feed->state().isLoading; });
    }

    QLabel* badge() const { return bell->findChild<QLabel*>(u"notificationBellBadge"_qs); }
    // The cast relies on the badge carrying an opacity effect; with another effect or none this
    // call would be invalid.
    double badgeOpacity() const { return static_cast<QGraphicsOpacityEffect*>(badge()->graphicsEffect())->opacity(); }

    QList<QWidget*> panelItems() const
    {
        // Without a panel the list is empty, so callers can ask before the first opening or after
        // the panel has gone.
        return bell->panel() ? bell->panel()->findChildren<QWidget*>(u"notificationPanelItem"_qs) : QList<QWidget*>{};
    }

    void picture(QWidget* widget, const QString& name)
    {
        // The panel is opened anew for every theme and language, so its contents are built in the
        // one being pictured. `widget` is only compared with the bell and never used itself, which
        // is why callers may pass a panel they have just closed.
        quorvane::testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            bell->openPanel();
            QCoreApplication::processEvents();
            QWidget* shot = widget == bell ? window.get() : static_cast<QWidget*>(bell->panel());
            shot->grab().save(QDir(quorvane::testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs));
            bell->panel()->close();
        });
        QCoreApplication::processEvents();
    }

    quorvane::testing::AccountSeed seed;
    // Starts at the real time because the items are dated by the database, then stands still. An
    // item raised d seconds later as 90 s old has an age of 90 - d, which still reads "1m" for a
    // setup of up to 30 s.
    quorvane::testing::ManualClock clock{Instant::nowUtc()};
    QString company;
    QString userId;
    std::unique_ptr<BackendClient> client;
    // Members are destroyed from the last to the first: the window with its bell, then the router,
    // the list of routes, the feed and the client. Each goes before what it refers to, so this
    // order of declaration has to stay.
    std::unique_ptr<NotificationFeed> feed;
    QStringList navigated;
    std::unique_ptr<NotificationTapRouter> router;
    std::unique_ptr<QWidget> window;
    // Owned by the window and null until start() runs.
    NotificationBellButton* bell = nullptr;
};

TEST_F(NotificationBellTest, withoutUnreadItemsThePlainBellHasNoBadgePulseOrMarkAllEntry)
{
    start();
    ASSERT_TRUE(loaded(0));
    // Lets the bell's pending updates run, so that the checks see the widget as it is after the
    // load.
    QCoreApplication::processEvents();
    auto* button = quorvane::testing::child<QToolButton>(bell, "notificationBell");
    EXPECT_EQ(button->size(), QSize(40, 40));
    EXPECT_EQ(button->iconSize(), QSize(20, 20));
    EXPECT_EQ(button->toolTip(), u"Notifications"_qs);
    EXPECT_FALSE(badge()->isVisible());
    EXPECT_FALSE(bell->property("pulsing").toBool());
    // The bell of the folded navigation is the larger one, 48 with a 22 icon against 40 with a 20
    // icon; it is unfolded again for the picture.
    bell->setExpanded(false);
    EXPECT_EQ(button->size(), QSize(48, 48));
    EXPECT_EQ(button->iconSize(), QSize(22, 22));
    bell->setExpanded(true);
    picture(bell, u"notification-bell-0"_qs);

    quorvane::testing::click(button);
    ASSERT_NE(bell->panel(), nullptr);
    EXPECT_NE(bell->panel()->findChild<QWidget*>(u"notificationPanelHeader"_qs), nullptr);
    auto* empty = bell->panel()->findChild<QWidget*>(u"notificationPanelEmpty"_qs);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->findChild<QLabel*>()->text(), u"No notifications yet"_qs);
    EXPECT_EQ(bell->panel()->findChild<QWidget*>(u"notificationPanelMarkAllRead"_qs), nullptr);
    // Closed first, because picture() opens and closes a panel of its own for each variant.
    bell->panel()->close();
    picture(bell->panel(), u"notification-panel-empty"_qs);

    // Items that are all read: listed, but no divider and no "Mark all as read".
    raise(3);
    feed->refresh();
    // Waits for the items and not for a count, since the unread count is about to be brought back
    // to zero anyway.
    ASSERT_TRUE(waitUntil([&] { return feed->state().items.size() == 3; }));
    runTask(feed->markAllRead());
    ASSERT_TRUE(loaded(0));
    bell->openPanel();
    EXPECT_EQ(panelItems().size(), 3);
    EXPECT_EQ(bell->panel()->findChild<QWidget*>(u"notificationPanelMarkAllRead"_qs), nullptr);
    bell->panel()->close();
}

TEST_F(NotificationBellTest, theBadgeCountsAndPulsesThePanelListsTheNewestEightAndOpeningCountsDown)
{
    raise(7);
    start();
    ASSERT_TRUE(loaded(7));
    QCoreApplication::processEvents();
    EXPECT_TRUE(badge()->isVisible());
    EXPECT_EQ(badge()->text(), u"7"_qs);
    EXPECT_TRUE(bell->property("pulsing").toBool());
    // The manual clock is not advanced here, so the pulse runs in real time and the wait is
    // limited to 2 s. Any value below 0.9 proves movement; 0.35 is the lowest the badge may fade
    // to.
    ASSERT_TRUE(waitUntil([&] { return badgeOpacity() < 0.9; }, 2000)) << "the badge's opacity follows the pulse";
    EXPECT_GE(badgeOpacity(), 0.35);
    picture(bell, u"notification-bell-7"_qs);

    raise(5, 8);
    feed->refresh();
    ASSERT_TRUE(loaded(12));
    bell->openPanel();
    const QList<QWidget*> items = panelItems();
    ASSERT_EQ(items.size(), 8) << "the newest eight of twelve";
    // The five items added last are the oldest, so they must not push geo:1 from the top although
    // they were written after it.
    EXPECT_EQ(items.first()->property("notificationId").toString(), u"geo:1"_qs);
    EXPECT_EQ(items.first()->findChild<QLabel*>(u"notificationPanelItemTime"_qs)->text(), u"1m"_qs);
    EXPECT_NE(bell->panel()->findChild<QWidget*>(u"notificationPanelMarkAllRead"_qs), nullptr);
    bell->panel()->close();
    picture(bell->panel(), u"notification-panel-12"_qs);

    // Choosing an item opens it through the router, which marks it read: the badge counts down.
    bell->openPanel();
    QWidget* second = panelItems().at(1);
    // Read before the click, so that the expected route does not depend on the widget still
    // existing afterwards.
    const QString chosen = second->property("notificationId").toString();
    quorvane::testing::click(second);
    ASSERT_TRUE(loaded(11));
    EXPECT_EQ(navigated, QStringList{u"/tacho?findingId="_qs + chosen + u"&notificationRequest=1"_qs});
    EXPECT_EQ(badge()->text(), u"11"_qs);

    // "Mark all as read": while it saves, the panel opened again shows the progress in its entry.
    bell->openPanel();
    quorvane::testing::click(bell->panel()->findChild<QWidget*>(u"notificationPanelMarkAllRead"_qs));
    // Checked straight after the click without waiting: the saving state has to be set within the
    // click itself, and running events here could let the save finish first.
    ASSERT_TRUE(feed->state().isSavingReadState);
    bell->openPanel();
    EXPECT_NE(bell->panel()->findChild<QProgressBar*>(u"notificationPanelSaving"_qs), nullptr);
    bell->panel()->close();
    picture(bell->panel(), u"notification-panel-saving"_qs);
    // The 50 items shown are marked; nothing of the twelve is left unread.
    ASSERT_TRUE(loaded(0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(bell->property("pulsing").toBool());
    EXPECT_FALSE(badge()->isVisible());
    // The pulse must end at full opacity; stopping halfway would leave the badge faint when the
    // next unread item arrives.
    EXPECT_DOUBLE_EQ(badgeOpacity(), 1.0);
}

TEST_F(NotificationBellTest, theOpenPanelKeepsItsItemsThroughARefreshAndDoesNothingOnceTheBellIsGone)
{
    raise(3);
    start();
    ASSERT_TRUE(loaded(3));
    bell->openPanel();
    // A QPointer turns null when its widget is deleted, so the later comparison notices a panel
    // that was replaced as well as one that was destroyed.
    QPointer<QWidget> panel = bell->panel();

    // A new item while the panel is open rebuilds the bell, not the panel.
    raise(1, 4);
    feed->refresh();
    ASSERT_TRUE(loaded(4));
    QCoreApplication::processEvents();
    EXPECT_EQ(badge()->text(), u"4"_qs);
    // The same panel must still be there. With four items there is room for all under the limit of
    // eight, so a rebuilt panel would list geo:4 too and fail the check of the ids.
    ASSERT_EQ(bell->panel(), panel.data());
    QStringList ids;
    for (QWidget* item : panelItems())
        ids.append(item->property("notificationId").toString());
    EXPECT_EQ(ids, (QStringList{u"geo:1"_qs, u"geo:2"_qs, u"geo:3"_qs}));
    // Its items still open what they show.
    quorvane::testing::click(panelItems().at(2));
    ASSERT_TRUE(loaded(3));
    EXPECT_EQ(navigated, QStringList{u"/tacho?findingId=geo:3&notificationRequest=1"_qs});

    // The navigation is rebuilt without the bell while its panel is open: a choice then does nothing.
    bell->openPanel();
    panel = bell->panel();
    // The first entry is geo:1, still unread, so a choice that wrongly went through would show
    // both as a second route and as a lower count.
    QPointer<QWidget> entry = panelItems().at(0);
    delete bell;
    // The fixture's helpers go through this pointer, so none of them may be called from here on.
    bell = nullptr;
    // The entry must outlive the bell for a moment, otherwise there would be nothing to click.
    ASSERT_TRUE(entry);
    quorvane::testing::click(entry.data());
    // The condition never holds, so this simply runs the event loop for 300 ms and gives an
    // unwanted navigation or read mark the time to appear.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(navigated.size(), 1);
    EXPECT_EQ(feed->state().unreadCount, 3);
    // The panel may have gone along with the bell by now, so it is closed only if it still exists.
    if (panel)
        panel->close();
}

TEST_F(NotificationBellTest, aHundredUnreadShowNinetyNinePlus)
{
    // One hundred is the smallest count that is shortened, and its text is the widest a badge can
    // have.
    raise(100);
    start();
    ASSERT_TRUE(loaded(100));
    QCoreApplication::processEvents();
    EXPECT_EQ(badge()->text(), u"99+"_qs);
    // The widest count stays whole beside the open and the folded navigation's bell.
    for (const bool expanded : {false, true}) {
        bell->setExpanded(expanded);
        // A child widget is clipped to its parent, so a badge reaching past the bell's edge would
        // lose part of its text.
        EXPECT_TRUE(bell->rect().contains(badge()->geometry())) << expanded << " badge " << badge()->geometry().right()
                                                                << " of " << bell->width();
    }
    picture(bell, u"notification-bell-100"_qs);
}

TEST_F(NotificationBellTest, anItemWrittenWhileRunningShowsABannerAndADesktopNotificationThatOpensOnce)
{
    raise(2);
    // Built by hand instead of through start(), because this test needs the activation counter and
    // has no bell.
    feed = std::make_unique<NotificationFeed>(*client, clock, userId, [] { return Language::english; });
    int activations = 0;
    router = std::make_unique<NotificationTapRouter>(std::make_unique<RecordingServices>(*feed, navigated, &activations));
    window = quorvane::testing::makeWindow(QSize(640, 240));
    window->setAutoFillBackground(true);
    auto* messages = new MessageHost(window.get(), clock);
    MessageHost::setAppHost(messages);
    window->show();
    // The messenger joins both ends within the process: the runtime sends on the app side, and the
    // handler on the host side passes each notification to the recording sink, which keeps its
    // click callback for later.
    InProcessMessenger messenger;
    quorvane::testing::RecordingNotificationSink sink;
    DesktopNotifierChannelHandler handler(messenger.hostSide(), sink);
    DesktopRuntime desktop(messenger.appSide(), clock);
    runTask(desktop.setUpDesktopNotifications());
    // The feed speaks English and the announcer Bulgarian, which shows where each text comes from:
    // the title is the feed's, the action's label the announcer's.
    AppNotificationAnnouncer announcer(&desktop, [] { return Language::bulgarian; });
    DesktopNotificationHost host(*feed, *router, clock, announcer);

    // The items from before the start are the silent baseline.
    ASSERT_TRUE(loaded(2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.shown.isEmpty());
    EXPECT_TRUE(messages->currentText().isEmpty());

    // Dated a second ahead so that it counts as created after the start even if the two clocks
    // differ slightly. The angle brackets in the name test the escaping in the banner.
    seed.exec(u"select app.notify_company($1::uuid, 'geofence_alert', 'geo:new', null, "
              "jsonb_build_object('event_type', 'exit', 'geofence_name', 'Sofia <Depot>'), now() + interval '1 second')"_qs,
        nlohmann::json::array({company.toStdString()}));
    // Over realtime, or at the latest with the 60 s re-read (the feed's own tests cover both).
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(loaded(3));
    // The manual clock stands still from here on, so the banner's 5 s cannot run out before its
    // action is clicked further down.
    ASSERT_TRUE(waitUntil([&] { return sink.shown.size() == 1; }));
    EXPECT_EQ(sink.shown[0].id, u"geo:new"_qs) << "the desktop notification carries only its item's id";
    EXPECT_EQ(sink.shown[0].title, u"Geofence exited"_qs);
    EXPECT_EQ(sink.shown[0].actionLabel, u"Отвори"_qs);
    EXPECT_TRUE(messages->currentText().contains(u"Sofia &lt;Depot&gt;"_qs)) << "the body as plain text";
    auto* action = quorvane::testing::child<QPushButton>(messages, "snackMessageAction");
    EXPECT_EQ(action->text(), u"Отвори"_qs);
    quorvane::testing::saveThemedPictures(window.get(), u"notification-banner"_qs);

    // Two clicks on the desktop notification open it once, bringing the window forward.
    sink.clicks[0]();
    sink.clicks[0]();
    ASSERT_TRUE(waitUntil([&] { return navigated.size() == 1; }));
    // Leaves 200 ms for the second click to show an effect, as the wait before it ends with the
    // first navigation.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(navigated.size(), 1);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(navigated[0], u"/tacho?findingId=geo:new&notificationRequest=1"_qs);
    ASSERT_TRUE(loaded(2)) << "opened, it is read";

    // The banner's Open opens it through the router as well, without the window step.
    quorvane::testing::click(action);
    // Only the desktop notification is limited to one opening: the same item, already read, is
    // opened again from the banner.
    ASSERT_TRUE(waitUntil([&] { return navigated.size() == 2; }));
    EXPECT_EQ(activations, 1);
    MessageHost::setAppHost(nullptr);
}

} // namespace
} // namespace quorvane

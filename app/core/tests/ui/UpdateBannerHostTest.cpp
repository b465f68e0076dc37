/*
 * Shows UpdateBannerHost in a real window over a page label and checks what the user sees while an
 * update check runs and after it ends. A real AppUpdateController does the checking, but its feed
 * is a coroutine that stays parked until a test lets it answer, so the state in between can be
 * inspected. Each test sets the feed's release and hold before showing the host, because showing
 * it is what starts the check. The cases are an optional release, a required one, and self-update
 * switched off.
 */
#include "core/ui/UpdateBannerHost.h"

#include "UiTestSupport.h"
#include "core/shell/AppUpdateController.h"
#include "core/shell/InstallerLauncher.h"
#include "core/shell/InstallerService.h"
#include "core/shell/ReleaseFeedClient.h"
#include "core/shell/ReleaseHost.h"
#include "testing/ManualClock.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// A feed whose answer the test releases when it wants.
class HeldFeed : public ReleaseFeed {
public:
    // Counts the read before it can park, so once a test sees reads at 1 on this thread, the fetch
    // is already waiting and releaseAnswer() has a handle to resume. The release is copied only
    // after the wait, so it may be set until then.
    QCoro::Task<std::optional<ReleaseInfo>> fetchLatest() override
    {
        ++reads;
        if (hold) {
            Waiter waiter(*this);
            co_await waiter;
        }
        co_return release;
    }
    // Clearing hold first lets later fetches answer without parking. The handle is taken out
    // before it is resumed, so it cannot be resumed twice; with nothing parked, only hold changes.
    void releaseAnswer()
    {
        hold = false;
        if (auto w = std::exchange(waiting, {}))
            w.resume();
    }
    // Suspends unconditionally and leaves its handle in the feed, which has room for one parked
    // fetch at a time.
    struct Waiter {
        explicit Waiter(HeldFeed& feed) : feed(feed) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { feed.waiting = h; }
        void await_resume() const noexcept {}
        HeldFeed& feed;
    };
    std::optional<ReleaseInfo> release;
    bool hold = true;
    int reads = 0;
    std::coroutine_handle<> waiting;
};

// Starts no process, whatever the installer service asks for.
class NoLauncher : public InstallerLauncher {
public:
    void startDetached(const QString&, const QStringList&) override {}
};

// "9.0.0" gives the path /releases/windows/9.0.0/setup.exe on the loopback address; the digest is
// filler of the length of a SHA-256 in hex.
ReleaseInfo releaseOf(const char* version, bool required)
{
    ReleaseInfo r;
    r.version = QString::fromLatin1(version);
    r.downloadUrl = QStringLiteral("http://127.0.0.1:9/releases/windows/%1/setup.exe").arg(r.version);
    r.sha256 = QString(64, u'a');
    r.size = 10;
    r.installerName = QStringLiteral("setup.exe");
    r.required = required;
    return r;
}

// The clock and feed are declared before the controller built on them, so they outlive it;
// dispose() runs while all three still exist.
struct Fixture {
    ManualClock clock;
    std::shared_ptr<HeldFeed> feed = std::make_shared<HeldFeed>();
    AppUpdateController controller{
        feed,
        std::make_shared<InstallerService>(ReleaseHost(QStringLiteral("http://127.0.0.1:9")), clock,
                                           std::make_shared<NoLauncher>()),
        clock, QStringLiteral("windows")};
    ~Fixture() { controller.dispose(); }
};

// The host over a page in a shown window, as the shell places it; `selfUpdate` as the build says.
struct ShownHost {
    std::unique_ptr<QWidget> window;
    QLabel* page = nullptr;
    UpdateBannerHost* host = nullptr;
};

// The window owns the host through its layout, and the host points into the fixture, so callers
// declare the Fixture first to have it destroyed last.
ShownHost showHost(Fixture& f, bool selfUpdate)
{
    ShownHost shown{.window = makeWindow()};
    auto* layout = new QVBoxLayout(shown.window.get());
    shown.page = new QLabel(QStringLiteral("page"));
    shown.host = new UpdateBannerHost(&f.controller, selfUpdate, shown.page, f.clock);
    layout->addWidget(shown.host);
    shown.window->show();
    return shown;
}

} // namespace

TEST(UpdateBannerHost, HoldsTheAppUntilTheFirstCheckThenShowsTheBanner)
{
    Fixture f;
    f.feed->release = releaseOf("9.0.0", false);
    const auto [window, page, host] = showHost(f, true);
    EXPECT_TRUE(host->isStartupCheckRunning());
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(eventually([&] { return f.feed->reads == 1; }));
    host->onResumed(); // no second check while the first runs
    EXPECT_EQ(f.feed->reads, 1);
    f.feed->releaseAnswer();
    ASSERT_TRUE(eventually([&] { return !host->isStartupCheckRunning(); }));
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(host->isUpdateRequired());
    EXPECT_EQ(child<QLabel>(host, "updateBannerText")->text(), QStringLiteral("Version 9.0.0 is now available."));

    click(child<QPushButton>(host, "updateBannerReview"));
    EXPECT_TRUE(host->isDialogOpen());
    host->openUpdateDialog(); // a second press opens no second dialog
    EXPECT_EQ(window->findChildren<QDialog*>(QStringLiteral("updateDialog")).size(), 1);
    window->findChild<QDialog*>(QStringLiteral("updateDialog"))->reject();
    EXPECT_FALSE(host->isDialogOpen());

    click(child<QPushButton>(host, "updateBannerLater"));
    EXPECT_FALSE(child(host, "updateBanner")->isVisible());
}

TEST(UpdateBannerHost, RequiredReleaseReplacesTheApplication)
{
    Fixture f;
    f.feed->release = releaseOf("9.0.0", true);
    f.feed->hold = false;
    const auto [window, page, host] = showHost(f, true);
    ASSERT_TRUE(eventually([&] { return !host->isStartupCheckRunning(); }));
    EXPECT_TRUE(host->isUpdateRequired());
    // Unlike after an optional release, the page stays hidden once the check has ended.
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(child(host, "updateRequiredPage")->isVisible());
    EXPECT_EQ(child<QLabel>(host, "updateDialogTitle")->text(), QStringLiteral("Update required"));
}

TEST(UpdateBannerHost, WithoutSelfUpdateThePageAloneAndNoCheck)
{
    Fixture f;
    const auto [window, page, host] = showHost(f, false);
    EXPECT_FALSE(host->isStartupCheckRunning());
    EXPECT_TRUE(page->isVisible());
    // A check the first show would start is posted: none may read the feed.
    QTest::qWait(0);
    // The feed still holds here, but a fetch is counted before it parks, so a started check would
    // show.
    EXPECT_EQ(f.feed->reads, 0);
}

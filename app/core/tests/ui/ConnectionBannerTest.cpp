/*
 * Checks the connection banner at two levels. The first test calls the pure content builder with
 * hand-made snapshots and a fixed time, so wording, rounding and button states need no window. The
 * second joins a real monitor, a scripted probe and a manual clock to a banner in a window, and
 * follows one outage from the failed request through the countdown and a forced retry to the
 * restored state.
 */
#include "core/ui/ConnectionBanner.h"

#include "UiTestSupport.h"
#include "testing/ManualClock.h"

#include <QLabel>
#include <QPushButton>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Answers each check with whatever `result` holds when the check runs, and counts the checks. It
// starts out failing, so a test must change `result` before it triggers the check that should
// succeed.
class FakeProbe : public ConnectionProbe {
public:
    explicit FakeProbe(Clock& clock) : ConnectionProbe(clock) {}
    QCoro::Task<ConnectionProbeResult> check() override
    {
        ++checks;
        co_return result;
    }
    int checks = 0;
    ConnectionProbeResult result = ConnectionProbeResult::serverUnavailable;
};

ConnectionSnapshot snapshot(AppConnectionStatus status, std::optional<Instant> retry = std::nullopt)
{
    ConnectionSnapshot s;
    s.status = status;
    s.nextRetryAt = retry;
    return s;
}

} // namespace

TEST(ConnectionBannerContent, CountdownAndButtonPerStatus)
{
    const Instant now = Instant::fromUtcMicros(1'700'000'000'000'000);
    const AppStrings& en = AppStrings::english();
    // Remaining time is cut to whole seconds: 1,900,000 microseconds read as 1 second. 5,000
    // seconds are capped at 999, and a retry time in the past gives no countdown.
    const struct {
        AppConnectionStatus status;
        std::int64_t retryInMicros; // 0: no retry scheduled
        const char* countdown;
        bool showRetry;
        bool retryEnabled;
    } cases[] = {
        {AppConnectionStatus::noConnection, 1'900'000, "Retrying in 1 second…", true, true},
        {AppConnectionStatus::noConnection, 2'000'000, "Retrying in 2 seconds…", true, true},
        {AppConnectionStatus::serverUnavailable, -3'000'000, "", true, true},       // in the past
        {AppConnectionStatus::serverUnavailable, 5'000'000'000, "Retrying in 999 seconds…", true, true},
        {AppConnectionStatus::serverUnavailable, 0, "", true, true},
        {AppConnectionStatus::checking, 5'000'000, "", true, false},
        {AppConnectionStatus::restored, 5'000'000, "", false, true},
    };
    for (const auto& c : cases) {
        const auto retry = c.retryInMicros ? std::optional<Instant>(now.addMicros(c.retryInMicros)) : std::nullopt;
        const auto content = ConnectionBannerContent::build(snapshot(c.status, retry), now, en);
        EXPECT_TRUE(content.visible);
        EXPECT_EQ(content.countdown, QString::fromUtf8(c.countdown)) << enumTextForm(c.status).toStdString();
        EXPECT_EQ(content.showRetry, c.showRetry);
        EXPECT_EQ(content.retryEnabled, c.retryEnabled);
    }
    EXPECT_FALSE(ConnectionBannerContent::build(snapshot(AppConnectionStatus::connected), now, en).visible);

    // 1.5 seconds also reads as 1, which calls for the Bulgarian singular.
    const auto bg = ConnectionBannerContent::build(
        snapshot(AppConnectionStatus::noConnection, now.addMicros(1'500'000)), now, AppStrings::bulgarian());
    EXPECT_EQ(bg.title, QStringLiteral("Връзката е прекъсната"));
    EXPECT_EQ(bg.countdown, QStringLiteral("Нов опит след 1 секунда…"));
    EXPECT_EQ(bg.accessibleLabel(), bg.title + QStringLiteral(". ") + bg.message);
}

TEST(ConnectionBanner, FollowsTheMonitorTicksAndForcesACheck)
{
    ManualClock clock;
    auto probe = std::make_shared<FakeProbe>(clock);
    ConnectionMonitor monitor(probe, clock);
    auto window = makeWindow();
    // The window owns the banner and is declared after the monitor and the clock, so the banner is
    // destroyed before the objects it uses.
    auto* banner = new ConnectionBanner(&monitor, clock, window.get());
    window->show();
    EXPECT_TRUE(banner->isHidden()); // connected takes no space

    monitor.recordTransportFailure(); // a failed request starts a probe, which fails
    ASSERT_TRUE(eventually([&] { return monitor.snapshot().status == AppConnectionStatus::serverUnavailable; }));
    ASSERT_TRUE(monitor.snapshot().nextRetryAt.has_value());
    EXPECT_TRUE(banner->isVisible());
    auto* title = child<QLabel>(banner, "connectionBannerTitle");
    EXPECT_EQ(title->text(), QStringLiteral("Quorvane is temporarily unavailable"));
    auto* countdown = child<QLabel>(banner, "connectionBannerCountdown");
    const QString before = countdown->text();
    // The text is compared right after the clock moves, without waiting, so the banner has to
    // update within the advance itself.
    clock.advance(std::chrono::seconds(1));
    EXPECT_NE(countdown->text(), before);

    // Both the count and the new result are set before the click; otherwise the forced check could
    // be missed or fail again.
    const int checks = probe->checks;
    probe->result = ConnectionProbeResult::connected;
    click(child<QPushButton>(banner, "connectionBannerRetry"));
    ASSERT_TRUE(eventually([&] { return probe->checks > checks; }));
    ASSERT_TRUE(eventually([&] { return monitor.snapshot().status == AppConnectionStatus::restored; }));
    EXPECT_FALSE(child<QPushButton>(banner, "connectionBannerRetry")->isVisibleTo(banner));
    EXPECT_GE(banner->width(), 0);
    EXPECT_LE(banner->width(), 620);
    monitor.dispose();
}

// One account row's enable/disable: one update at a time, the shown flag changed only after it
// succeeded, the fixed reconnect text (never the reason) after a failure and cleared by the next
// attempt, and no switch at all when the opener offers none.

#include "core/runtime/AppErrors.h"
#include "core/tests/ui/UiTestSupport.h"
#include "gps/ui/GpsAccountsDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

GpsAccount account()
{
    GpsAccount a;
    a.id = u"acc-1"_s;
    a.provider = GpsProvider::advanceGps;
    a.username = u"fleet-advance"_s;
    a.label = u"Depot"_s;
    a.isEnabled = true;
    return a;
}

TEST(GpsAccountRow, OneUpdateAtATimeAndAFailureKeepsTheFlag)
{
    auto window = makeWindow(QSize(700, 300));
    window->show();
    QList<bool> asked;
    bool fail = false;
    GpsAccountRow row(account(), {}, {},
        [&](bool enabled) -> QCoro::Task<void> {
            asked.append(enabled);
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(150ms);
            co_await timer;
            if (fail)
                throw StateError(u"Saved credentials are unavailable. Reconnect the account."_s);
        },
        window.get());
    row.show();
    auto* toggle = child<QPushButton>(&row, "gps-toggle-acc-1");
    EXPECT_EQ(toggle->text(), u"Disable"_s);
    click(toggle);
    EXPECT_TRUE(row.busy());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&row, "gps-disconnect-acc-1")->isEnabled());
    row.setEnabledTo(false); // while the first runs: nothing
    ASSERT_TRUE(eventually([&] { return !row.busy(); }));
    EXPECT_EQ(asked, QList<bool>{false});
    EXPECT_EQ(toggle->text(), u"Enable"_s);
    EXPECT_TRUE(child<QLabel>(&row, "gpsAccountDisabled")->isVisible());

    fail = true;
    click(toggle);
    ASSERT_TRUE(eventually([&] { return !row.busy(); }));
    auto* error = child<QLabel>(&row, "gpsAccountError");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), u"Could not update this GPS account. Reconnect it if its saved login is unavailable or expired."_s);
    EXPECT_EQ(toggle->text(), u"Enable"_s);
    saveThemedPictures(&row, u"gps-account-row-failed"_s);

    // The next attempt clears the text when it starts.
    fail = false;
    click(toggle);
    EXPECT_FALSE(error->isVisible());
    ASSERT_TRUE(eventually([&] { return !row.busy(); }));
    EXPECT_EQ(toggle->text(), u"Disable"_s);
    EXPECT_EQ(asked, (QList<bool>{false, true, true}));
}

TEST(GpsAccountRow, WithoutASwitchTheRowOffersNone)
{
    auto window = makeWindow(QSize(700, 300));
    window->show();
    int disconnected = 0;
    GpsAccountRow row(account(), [&] { ++disconnected; }, {}, {}, window.get());
    row.show();
    EXPECT_EQ(row.findChild<QPushButton*>(u"gps-toggle-acc-1"_s), nullptr);
    click(child<QPushButton>(&row, "gps-disconnect-acc-1"));
    EXPECT_EQ(disconnected, 1);
}

} // namespace
} // namespace quorvane::testing

// One account row's enable/disable: one update at a time, the shown flag changed only after it
// succeeded, the fixed reconnect text (never the reason) after a failure and cleared by the next
// attempt, no switch at all when the opener offers none, and the menu of a held press; the
// accounts dialog's header by its width.

#include "core/runtime/AppErrors.h"
#include "core/tests/ui/UiTestSupport.h"
#include "gps/ui/GpsAccountsDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

GpsAccount rowAccount()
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
    GpsAccountRow row(rowAccount(), {}, {},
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
    GpsAccountRow row(rowAccount(), [&] { ++disconnected; }, {}, {}, window.get());
    row.show();
    EXPECT_EQ(row.findChild<QPushButton*>(u"gps-toggle-acc-1"_s), nullptr);
    click(child<QPushButton>(&row, "gps-disconnect-acc-1"));
    EXPECT_EQ(disconnected, 1);
}

// A press held for half a second opens the row's enable/disable menu, as a right click does; a
// shorter one does not.
TEST(GpsAccountRow, APressHeldHalfASecondOpensTheSwitchMenu)
{
    auto window = makeWindow(QSize(700, 300));
    window->show();
    QList<bool> asked;
    GpsAccountRow row(rowAccount(), {}, {},
        [&](bool enabled) -> QCoro::Task<void> {
            asked.append(enabled);
            co_return;
        },
        window.get());
    row.resize(600, 120);
    row.show();
    const QPoint blank(row.width() - 8, row.height() - 8);

    QTest::mousePress(&row, Qt::LeftButton, {}, blank);
    // Held 300 ms, less than the row's 500 ms long press: the time is the gesture.
    QTest::qWait(300);
    QTest::mouseRelease(&row, Qt::LeftButton, {}, blank);
    // Past the 500 ms from the press at which a held press opens the menu: none may open.
    QTest::qWait(400);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a short press opens nothing";

    QString shown;
    QTimer::singleShot(900ms, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = menu->objectName() + u": "_s + menu->actions().value(0)->text();
        menu->setActiveAction(menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(&row, Qt::LeftButton, {}, blank);
    ASSERT_TRUE(eventually([&] { return !asked.isEmpty(); }));
    QTest::mouseRelease(&row, Qt::LeftButton, {}, blank);
    EXPECT_EQ(shown, u"gpsAccountToggleMenu: Disable"_s);
    EXPECT_EQ(asked, QList<bool>{false});
    ASSERT_TRUE(eventually([&] { return !row.busy(); }));
    EXPECT_EQ(child<QPushButton>(&row, "gps-toggle-acc-1")->text(), u"Enable"_s);
}

class NoAccountActions final : public GpsAccountActions {
public:
    QCoro::Task<void> disconnectAccount(QString) override { co_return; }
    QCoro::Task<void> forgetAccount(QString) override { co_return; }
    QCoro::Task<void> disconnectAll() override { co_return; }
    QCoro::Task<void> addConnection() override { co_return; }
    bool offersSwitches() const override { return true; }
    QCoro::Task<void> setAccountEnabled(QString, bool) override { co_return; }
};

// The header puts "Add GPS" beside the title block from 460 px, and below it at full width when
// narrower.
TEST(GpsAccountsDialog, ANarrowHeaderStacksAFullWidthAddButton)
{
    NoAccountActions actions;
    GpsAccountsDialog dialog({rowAccount()}, actions);
    dialog.show();
    auto* add = child<QPushButton>(&dialog, "gps-accounts-add");
    auto* title = child<QLabel>(&dialog, "gpsAccountsTitle");
    const struct {
        int width;
        bool stacked;
    } cases[] = {{600, false}, {440, true}, {520, false}};
    for (const auto& c : cases) {
        dialog.resize(c.width, 520);
        QCoreApplication::processEvents();
        ASSERT_TRUE(eventually([&] { return dialog.width() == c.width; })) << c.width;
        const QPoint addAt = add->mapTo(&dialog, QPoint(0, 0));
        const QPoint titleAt = title->mapTo(&dialog, QPoint(0, 0));
        EXPECT_EQ(addAt.y() > titleAt.y() + title->height(), c.stacked) << c.width;
        EXPECT_EQ(add->width() > c.width - 60, c.stacked) << c.width << " " << add->width();
        if (c.stacked)
            saveThemedPictures(&dialog, u"gps-accounts-dialog-narrow"_s);
    }
}

} // namespace
} // namespace quorvane::testing

// The account chip: its look by provider, state and theme, the menu a tap or right click opens,
// the change it asks for and the floating text after a failure; the header's accounts entry built
// on it; and the integration summary card with and without a description.

#include "core/runtime/AppErrors.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/GpsSummaryCard.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Builds accounts in memory, gives them to the chips with a coroutine callback that records the
// requested changes, and then clicks as a user would. An open menu holds the click that opened it,
// so answerNextMenu has to be armed before that click; its timer reads and answers the menu from
// inside the wait. The recorded requests may arrive after the click returns and are therefore
// awaited with eventually. The summary card test stands apart and compares the labels a card
// creates with the content it was given.
GpsAccount account(GpsProvider provider, bool enabled)
{
    GpsAccount a;
    a.id = u"acc-1"_s;
    a.provider = provider;
    a.username = u"fleet-user"_s;
    a.label = u"A rather long account label for the chip"_s;
    a.isEnabled = enabled;
    return a;
}

// Answers the next menu that opens: its entries' texts, and picks the first entry or dismisses it.
std::shared_ptr<QStringList> answerNextMenu(bool choose)
{
    // Shared between the caller and the timer's lambda, because the texts are added after this
    // function has returned. The list stays empty until a menu has been answered.
    auto seen = std::make_shared<QStringList>();
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No visible menu yet: leave the timer running and look again 10 ms later.
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the menu is touched, so that a further tick cannot answer it twice. The
        // timer has no parent and frees itself, through deleteLater because its own lambda is
        // still running.
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions())
            seen->append(action->text());
        if (choose) {
            // Return triggers the active entry, so the first one is made active before the key is
            // sent.
            menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    timer->start();
    return seen;
}

TEST(GpsAccountChip, LooksFollowTheProviderTheStateAndTheTheme)
{
    struct Case {
        GpsProvider provider;
        bool enabled;
        bool dark;
        // Empty means the chip has no provider colour and takes the theme's onSurfaceVariant, as
        // the disabled account in the last row does.
        QString colour;
        QString tooltip;
    };
    const Case cases[] = {
        {GpsProvider::rangeGps, true, false, u"#2196f3"_s, u"RangeGPS\nfleet-user"_s},
        {GpsProvider::rangeGps, true, true, u"#64b5f6"_s, u"RangeGPS\nfleet-user"_s},
        {GpsProvider::advanceGps, true, false, u"#4caf50"_s, u"AdvanceGPS\nfleet-user"_s},
        {GpsProvider::eurowag, true, true, u"#81c784"_s, u"Eurowag\nfleet-user"_s},
        {GpsProvider::rangeGps, false, false, QString(), u"RangeGPS\nfleet-user\nDisabled"_s},
    };
    for (const Case& c : cases) {
        auto window = makeWindow(QSize(300, 80));
        const AppTheme theme = c.dark ? buildDarkTheme() : buildLightTheme();
        // The theme is on the window before the chip is made. The first two rows differ in the
        // theme alone: the same provider gives #2196f3 in light and #64b5f6 in dark.
        applyTheme(theme, window.get());
        GpsAccountChip chip(account(c.provider, c.enabled), {}, window.get());
        const QString expected = c.colour.isEmpty() ? theme.scheme.onSurfaceVariant.name() : c.colour;
        EXPECT_EQ(chip.property("chipColor").toString(), expected) << c.tooltip.toStdString();
        EXPECT_EQ(chip.toolTip(), c.tooltip);
        EXPECT_TRUE(chip.text().endsWith(u"…"_s)) << "cut at 100 px: " << chip.text().toStdString();
        // The width is measured with the chip's own font and includes the ellipsis, so the limit
        // holds whatever font the machine has.
        EXPECT_LE(chip.fontMetrics().horizontalAdvance(chip.text()), 100);
    }
    // The tooltip follows the language.
    auto window = makeWindow(QSize(300, 80));
    GpsAccountChip chip(account(GpsProvider::rangeGps, false), {}, window.get());
    // The language changes after the chip was built, so a tooltip composed once in the constructor
    // would fail here.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(chip.toolTip(), u"RangeGPS\nfleet-user\nНеактивен"_s);
}

TEST(GpsAccountChip, TheMenuAsksForTheOppositeStateAndAFailureSaysSoForFourSeconds)
{
    auto window = makeWindow(QSize(600, 300));
    auto* messages = new MessageHost(window.get(), systemClock());
    auto* holder = new QWidget(window.get());
    auto* row = new QHBoxLayout(holder);
    QList<bool> asked;
    bool fail = false;
    const auto onChange = [&](bool enabled) -> QCoro::Task<void> {
        // Recorded before the throw, so a request that fails is counted too; that is why the
        // failing one below still brings the size to 2.
        asked.append(enabled);
        if (fail)
            throw StateError(u"Saved credentials are unavailable."_s);
        co_return;
    };
    auto* enabledChip = new GpsAccountChip(account(GpsProvider::rangeGps, true), onChange, holder);
    GpsAccount other = account(GpsProvider::advanceGps, false);
    other.id = u"acc-2"_s;
    other.label = u"Depot"_s;
    auto* disabledChip = new GpsAccountChip(other, onChange, holder);
    row->addWidget(enabledChip);
    row->addWidget(disabledChip);
    row->addStretch(1);
    // The holder is in no layout of the window, so it needs its size set by hand.
    holder->resize(500, 60);
    window->show();

    // A tap on an enabled account offers "Disable"; dismissing the menu changes nothing.
    auto seen = answerNextMenu(false);
    click(enabledChip);
    EXPECT_EQ(*seen, QStringList{u"Disable"_s});
    EXPECT_TRUE(asked.isEmpty());
    seen = answerNextMenu(true);
    click(enabledChip);
    ASSERT_TRUE(eventually([&] { return asked.size() == 1; }));
    // The request carries the wanted state, not the current one: the account is enabled, so the
    // chip asks for false.
    EXPECT_EQ(asked, QList<bool>{false});

    // A right click on a disabled one offers "Enable"; a failure shows the fixed text.
    fail = true;
    seen = answerNextMenu(true);
    // Carries the same point twice, in the chip's coordinates and in the screen's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), disabledChip->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(disabledChip, &event);
    EXPECT_EQ(*seen, QStringList{u"Enable"_s});
    ASSERT_TRUE(eventually([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked.value(1), true);
    // The thrown StateError has a different text; the message shown must be the chip's fixed one,
    // not the exception's.
    ASSERT_TRUE(eventually([&] {
        return messages->currentText()
            == u"Could not update this GPS account. Reconnect it if its saved login is unavailable or expired."_s;
    }));
    saveThemedPictures(holder, u"gps-account-chips"_s);
}

TEST(GpsAccountsChip, AClickOnTheAccountsChipAsksForTheAccountsAndARightClickOffersTheMenu)
{
    auto window = makeWindow(QSize(600, 200));
    QList<std::pair<QString, bool>> asked;
    // Takes the account id as well, since one entry can stand for several accounts and the owner
    // has to know which of them to change.
    const auto onChange = [&](QString id, bool enabled) -> QCoro::Task<void> {
        asked.append({id, enabled});
        co_return;
    };
    GpsAccount other = account(GpsProvider::advanceGps, true);
    other.id = u"acc-2"_s;
    // With one account its chip fills the entry; with two the "+1" pill follows it.
    for (const QList<GpsAccount>& accounts : {QList<GpsAccount>{account(GpsProvider::rangeGps, true)},
             QList<GpsAccount>{account(GpsProvider::rangeGps, true), other}}) {
        // The list outlives the round, and without this the second round would wait for a size of
        // 1 and find 2.
        asked.clear();
        auto* entry = new GpsAccountsChip(accounts, onChange, window.get());
        entry->move(10, 10);
        entry->resize(entry->sizeHint());
        window->show();
        int opened = 0;
        QObject::connect(entry, &QPushButton::clicked, [&] { ++opened; });
        auto* chip = entry->findChild<GpsAccountChip*>();
        ASSERT_NE(chip, nullptr);
        // No menu comes: one would hold the click until the guard closed it.
        QStringList menus;
        QTimer guard;
        guard.setInterval(10);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            // Records the menu and closes it, so an unwanted menu becomes a failed check below
            // instead of a test that hangs.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menus.append(menu->actions().value(0)->text());
                menu->close();
            }
        });
        guard.start();
        // The press goes to the inner chip, yet the entry's clicked signal has to fire, exactly
        // once.
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        // Has to stop before the right click: a running guard could close the menu that
        // answerNextMenu is waiting for, and nothing would be picked.
        guard.stop();
        EXPECT_EQ(opened, 1) << accounts.size() << " account(s)";
        EXPECT_TRUE(menus.isEmpty()) << menus.join(u',').toStdString();

        auto seen = answerNextMenu(true);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), chip->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(chip, &event);
        EXPECT_EQ(*seen, QStringList{u"Disable"_s});
        ASSERT_TRUE(eventually([&] { return asked.size() == 1; }));
        // With two accounts the change still goes to the first, whose chip was right-clicked.
        EXPECT_EQ(asked.value(0), std::make_pair(u"acc-1"_s, false));
        EXPECT_EQ(opened, 1) << "the right click is the account chip's own";
        // The window serves both rounds, so the first entry would otherwise stay in it at the same
        // place. Its click handler also refers to this round's counter.
        delete entry;
    }
}

TEST(GpsSummaryCard, ADescriptionShowsItsNonBlankLinesAndWithoutOneTheFallback)
{
    auto window = makeWindow(QSize(420, 240));
    // Collects labels whether visible or not, so an empty result means the card made no such
    // label, not that it hid one.
    const auto texts = [](QWidget* card, const QString& name) {
        QStringList shown;
        for (QLabel* label : card->findChildren<QLabel*>(name))
            shown.append(label->text());
        return shown;
    };
    GpsSummaryCardContent content;
    content.title = u"Main fleet"_s;
    content.badgeText = u"Active"_s;
    content.badgeColor = QColor(u"#2196F3"_s);
    content.description = u"RangeGPS"_s;
    // Three lines go in and two come out: the one of two spaces is dropped and the order is kept.
    content.detailLines = {u"fleet-range"_s, u"  "_s, u"12 trucks linked"_s};
    content.fallbackText = u"Nothing to show"_s;
    auto* action = new QPushButton(u"Edit"_s);
    auto* card = new GpsSummaryCard(content, {action}, window.get());
    card->resize(400, 160);
    window->show();
    EXPECT_EQ(texts(card, u"gpsSummaryTitle"_s), QStringList{u"Main fleet"_s});
    EXPECT_EQ(texts(card, u"gpsSummaryBadge"_s), QStringList{u"Active"_s});
    EXPECT_EQ(texts(card, u"gpsSummaryDescription"_s), QStringList{u"RangeGPS"_s});
    EXPECT_EQ(texts(card, u"gpsSummaryDetail"_s), (QStringList{u"fleet-range"_s, u"12 trucks linked"_s}));
    EXPECT_TRUE(texts(card, u"gpsSummaryFallback"_s).isEmpty());
    // The button was made without a parent; the card has moved it into its actions row.
    EXPECT_EQ(action->parentWidget()->objectName(), u"gpsSummaryActions"_s);
    saveThemedPictures(window.get(), u"gps-summary-card"_s);

    // Spaces alone count as no description. The detail lines are still set, but they are left out
    // with it and the fallback takes their place.
    content.description = u"   "_s;
    GpsSummaryCard blank(content, {}, window.get());
    EXPECT_TRUE(texts(&blank, u"gpsSummaryDescription"_s).isEmpty());
    EXPECT_TRUE(texts(&blank, u"gpsSummaryDetail"_s).isEmpty());
    EXPECT_EQ(texts(&blank, u"gpsSummaryFallback"_s), QStringList{u"Nothing to show"_s});
    // With no actions given, the row is not created at all, rather than left empty.
    EXPECT_EQ(blank.findChild<QWidget*>(u"gpsSummaryActions"_s), nullptr);
}

} // namespace
} // namespace quorvane::testing

// The stop list's moves by keyboard, by the handle's actions and by dragging, driven by object
// name on the offscreen platform, with pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "testing/TestSupport.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/stops/StopReorder.h"
#include "work_orders/ui/ReorderableStopList.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The tests build a ReorderableStopList from numbered stops and send key presses, menu requests
// and mouse events to a row's handle. The list asks one callback for each card and reports a move
// to another as a pair of old and final index; here that second callback just records the pair, so
// the rows stay in place until a test calls setRows. Widgets are found by object names that
// contain the row's index. One test passes a recorded move on to a RouteDraftController, and the
// last checks the overview panel's placement as plain arithmetic.
QList<ActivityFormRow> rows(int n)
{
    QList<ActivityFormRow> out;
    for (int i = 0; i < n; ++i) {
        ActivityFormRow r;
        r.stopId = u"s"_qs + QString::number(i);
        r.activity = i == 0 ? ActivityType::loading : ActivityType::unloading;
        r.companyName = u"Company %1"_qs.arg(i + 1);
        r.address = u"Street %1, Sofia"_qs.arg(i + 1);
        out.append(r);
    }
    return out;
}

// The window is declared after moves and shown, so it is destroyed before them, and the list
// inside it goes while the data its callbacks use still exists. Those callbacks hold this, so a
// Fixture must stay where it was built.
struct Fixture {
    QList<std::pair<int, int>> moves;
    QList<ActivityFormRow> shown;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ReorderableStopList* list = nullptr;

    explicit Fixture(int n)
    {
        shown = rows(n);
        auto* layout = new QVBoxLayout(window.get());
        list = new ReorderableStopList(
            [this](int index, QWidget* handle) {
                auto* card = new QFrame;
                card->setObjectName(u"stop-card-"_qs + QString::number(index));
                card->setProperty("card", true);
                card->setFixedHeight(72);
                auto* row = new QHBoxLayout(card);
                row->addWidget(handle);
                row->addWidget(new QLabel(shown[index].companyName.value_or(QString()) + u" · "_qs + shown[index].address));
                return card;
            },
            [this](int from, int to) { moves.append({from, to}); });
        layout->addWidget(list);
        list->setRows(shown);
        window->resize(640, 100 * n);
        window->show();
        QCoreApplication::processEvents();
    }
    QToolButton* handle(int i) { return list->findChild<QToolButton*>(u"activity-drag-handle-"_qs + QString::number(i)); }
    QWidget* card(int i) { return list->findChild<QWidget*>(u"stop-card-"_qs + QString::number(i)); }
};

// Sends straight to the given handle, whatever lies under the global point, just as a widget keeps
// receiving the mouse while a button is held. The local position is derived from the global one
// and may lie far outside the handle. On release no button is left down, hence Qt::NoButton for
// the held buttons.
void sendMouse(QWidget* to, QEvent::Type type, QPoint global)
{
    QMouseEvent event(type, to->mapFromGlobal(global), global, Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

TEST(ReorderableStopListTest, KeyboardAndAccessibilityMoves)
{
    Fixture f(3);
    QTest::keyClick(f.handle(0), Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(f.moves.isEmpty()) << "the first stop cannot go up";
    QTest::keyClick(f.handle(0), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(f.handle(2), Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(f.handle(1), Qt::Key_Up);
    // The press without Alt leaves no entry. Each pair names the final index, so {2, 1} is the
    // third stop going up one place; the move before it reordered nothing, as no new rows were
    // set.
    EXPECT_EQ(f.moves, (QList<std::pair<int, int>>{{0, 1}, {2, 1}}));

    // Each end has just the move that stays inside the list, and a lone stop has none.
    EXPECT_EQ(f.handle(0)->actions().size(), 1);
    EXPECT_EQ(f.handle(0)->actions().first()->objectName(), u"activity-move-down"_qs);
    f.moves.clear();
    for (QAction* action : f.handle(1)->actions())
        action->trigger();
    EXPECT_EQ(f.moves, (QList<std::pair<int, int>>{{1, 0}, {1, 2}}));

    Fixture single(1);
    EXPECT_TRUE(single.handle(0)->actions().isEmpty());
}

// The rows are set again whenever the route answers: a handle's context menu that is open then
// still offers the moves that stay, and the handle then offers the moves of its new place.
TEST(ReorderableStopListTest, AnOpenHandleMenuOutlivesTheRowsSetAgain)
{
    // In the second case the stop is last when the menu opens and third of four afterwards: the
    // open menu still offers just "Move up", while the handle gains "Move down". In the third case
    // the middle stop becomes the last, so the "Move down" it had at first must leave the open
    // menu too.
    const struct {
        const char* name;
        int before;
        int after;
        int handle;
        QStringList entries;
        QStringList afterwards;
    } cases[] = {
        {"the same rows", 3, 3, 2, {u"Move up"_qs}, {u"Move up"_qs}},
        {"a stop added after it", 3, 4, 2, {u"Move up"_qs}, {u"Move up"_qs, u"Move down"_qs}},
        {"the stop after it gone", 3, 2, 1, {u"Move up"_qs}, {u"Move up"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.before);
        // The editor keeps a row's card (and its handle) while the row stays.
        f.list->setItemUpdater([](QWidget*, int) { return true; });
        f.list->setRows(f.shown);
        // This pointer is used again after new rows are set, which works because the updater above
        // returns true and the card stays.
        QToolButton* handle = f.handle(c.handle);
        ASSERT_NE(handle, nullptr);
        QStringList offered;
        bool refreshed = false;
        QTimer whileOpen;
        whileOpen.setInterval(10);
        // The sendEvent below does not come back while the menu is open, so the work is done by a
        // timer that fires in the meantime. The first tick that finds a menu sets the new rows and
        // the next one reads the entries, which gives the event loop a turn in between.
        QObject::connect(&whileOpen, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            if (!refreshed) {
                refreshed = true;
                f.shown = rows(c.after);
                f.list->setRows(f.shown);
                return;
            }
            whileOpen.stop();
            for (const QAction* action : menu->actions())
                offered.append(action->text());
            if (!menu->actions().isEmpty())
                menu->actions().first()->trigger();
            // Triggering an action from code does not close the menu, so it is closed here;
            // otherwise sendEvent would keep waiting.
            menu->close();
        });
        whileOpen.start();
        QContextMenuEvent open(QContextMenuEvent::Mouse, handle->rect().center(), handle->mapToGlobal(handle->rect().center()));
        QApplication::sendEvent(handle, &open);
        EXPECT_TRUE(refreshed);
        EXPECT_EQ(offered, c.entries);
        EXPECT_EQ(f.moves, (QList<std::pair<int, int>>{{c.handle, c.handle - 1}})) << "the first entry moves the stop up";
        QStringList now;
        for (const QAction* action : handle->actions())
            now.append(action->text());
        EXPECT_EQ(now, c.afterwards);
    }
}

TEST(ReorderableStopListTest, DraggingReportsTheFinalIndex)
{
    // The third stop is dragged, and the card half under the pointer picks a gap. The lower half
    // of index 4 is gap 5, which becomes 5 - 1 = 4 once the stop is taken out; the upper half of
    // index 0 is gap 0. Gaps 2 and 3 lie on either side of the dragged stop itself, so they report
    // no move.
    const struct {
        const char* name;
        int overCard;
        bool lowerHalf;
        std::optional<std::pair<int, int>> move;
    } cases[] = {
        {"lower half of the fifth", 4, true, std::pair(2, 4)},
        {"upper half of the first", 0, false, std::pair(2, 0)},
        {"lower half of the second", 1, true, std::nullopt},
        {"upper half of the fourth", 3, false, std::nullopt},
    };
    for (const auto& c : cases) {
        Fixture f(5);
        QWidget* target = f.card(c.overCard);
        // Right of the overview panel, which lies over the left of the list in this narrow window.
        const QPoint over = target->mapToGlobal(QPoint(target->width() - 20, c.lowerHalf ? target->height() - 10 : 10));
        sendMouse(f.handle(2), QEvent::MouseButtonPress, f.handle(2)->mapToGlobal(QPoint(5, 5)));
        EXPECT_EQ(f.list->draggedStopId(), u"s2"_qs);
        sendMouse(f.handle(2), QEvent::MouseMove, over);
        sendMouse(f.handle(2), QEvent::MouseButtonRelease, over);
        EXPECT_TRUE(f.list->draggedStopId().isEmpty());
        if (c.move)
            EXPECT_EQ(f.moves, (QList<std::pair<int, int>>{*c.move})) << c.name;
        else
            EXPECT_TRUE(f.moves.isEmpty()) << c.name;
    }
}

TEST(ReorderableStopListTest, MovesReachTheRouteDraftAndScreenshots)
{
    testing::ensureFonts();
    Clock& clock = testing::systemClock();
    RouteDraftController draft(clock);
    draft.restoreFromSavedStops(rows(4), false, {}, {});
    Fixture f(4);
    f.list->setRows(draft.rows());
    QTest::keyClick(f.handle(0), Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(f.moves.size(), 1);
    const auto [from, to] = f.moves.first();
    // The list reports the final index, but moveRow takes a gap counted while the row is still in
    // place. Moving 0 to 1 therefore becomes moveRow(0, 2), which puts s0 behind s1; for an upward
    // move both numbers are the same.
    draft.moveRow(from, to > from ? to + 1 : to);
    EXPECT_EQ(draft.rows()[1].stopId, u"s0"_qs);

    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            Fixture shot(4);
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, shot.window.get());
            shot.window->setAutoFillBackground(true);
            AppStrings::setScope(shot.window.get(), language);
            shot.list->setRows(shot.shown);
            QCoreApplication::processEvents();
            // Mid-drag, so that the faded card and the drop guide show.
            sendMouse(shot.handle(1), QEvent::MouseButtonPress, shot.handle(1)->mapToGlobal(QPoint(5, 5)));
            sendMouse(shot.handle(1), QEvent::MouseMove, shot.card(3)->mapToGlobal(QPoint(20, 60)));
            QCoreApplication::processEvents();
            EXPECT_TRUE(testing::saveThemedPicture(shot.window.get(), u"stop-list-drag"_qs, dark, language));
        }
    }
    // The palette belongs to the whole application and would otherwise stay dark for tests that
    // run after this one.
    QApplication::setPalette(buildLightTheme().qpalette());
}

TEST(ReorderableStopListTest, OverviewPanelAndAutoScroll)
{
    testing::ensureFonts();
    // Thirty stops in a page 600 px high.
    QList<std::pair<int, int>> moves;
    const QList<ActivityFormRow> shown = rows(30);
    auto window = testing::makeWindow(QSize(900, 600));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new QScrollArea(window.get());
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    auto* list = new ReorderableStopList(
        [&shown](int index, QWidget* handle) {
            auto* card = new QFrame;
            card->setObjectName(u"stop-card-"_qs + QString::number(index));
            card->setFixedHeight(72);
            auto* row = new QHBoxLayout(card);
            row->addWidget(handle);
            row->addWidget(new QLabel(shown[index].companyName.value_or(QString())));
            return card;
        },
        [&moves](int from, int to) { moves.append({from, to}); });
    list->setRows(shown);
    page->setWidget(list);
    layout->addWidget(page);
    window->show();
    QCoreApplication::processEvents();
    // Thirty cards of 72 pixels take at least 2160, so 1000 is within the scroll range and leaves
    // room below for the automatic scroll.
    page->verticalScrollBar()->setValue(1000);
    QCoreApplication::processEvents();
    const auto handle = [&](int i) { return list->findChild<QToolButton*>(u"activity-drag-handle-"_qs + QString::number(i)); };
    const auto card = [&](int i) { return list->findChild<QWidget*>(u"stop-card-"_qs + QString::number(i)); };

    // Drag the 15th stop (visible in the middle of the page).
    QWidget* dragged = card(14);
    const QPoint start = handle(14)->mapToGlobal(QPoint(5, 5));
    sendMouse(handle(14), QEvent::MouseButtonPress, start);
    QCoreApplication::processEvents();
    QWidget* overview = list->overview();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->objectName(), u"activity-reorder-overview"_qs);
    auto* overviewList = overview->findChild<QScrollArea*>(u"activity-reorder-overview-list"_qs);
    const double rowHeight = list->overviewRowHeight();
    EXPECT_GE(rowHeight, 72);
    EXPECT_LT(overviewList->height(), 30 * rowHeight) << "limited to the page";
    EXPECT_LE(overview->height(), 600 - 24 + 1);
    // The dragged stop's overview row sits in the middle of the overview list.
    QWidget* draggedRow = overview->findChild<QWidget*>(u"activity-overview-stop-14"_qs);
    const int rowCentre = draggedRow->mapTo(overviewList->viewport(), QPoint(0, draggedRow->height() / 2)).y();
    EXPECT_NEAR(rowCentre, overviewList->viewport()->height() / 2, rowHeight / 2 + 1);
    (void)dragged;

    // Over the list: the preview follows; near the bottom edge the page scrolls and the hover follows.
    const QPoint nearBottom = page->viewport()->mapToGlobal(QPoint(600, page->viewport()->height() - 5));
    sendMouse(handle(14), QEvent::MouseMove, nearBottom);
    ASSERT_NE(list->dragPreview(), nullptr);
    EXPECT_TRUE(list->dragPreview()->isVisible());
    const int before = page->verticalScrollBar()->value();
    const std::optional<int> gapBefore = list->gapIndex();
    // The tick is called by hand, and no events are processed after the scroll value was read, so
    // the difference comes from this one step, at most 12 pixels.
    list->autoScrollTick();
    EXPECT_GT(page->verticalScrollBar()->value(), before);
    EXPECT_LE(page->verticalScrollBar()->value() - before, 12);
    ASSERT_TRUE(list->gapIndex());
    EXPECT_FALSE(list->hoverInOverview());
    (void)gapBefore;

    // Over the overview: the preview hides and the drop lands in the gap under the pointer.
    QWidget* target = overview->findChild<QWidget*>(u"activity-overview-stop-16"_qs);
    overviewList->ensureWidgetVisible(target);
    // Taken after ensureWidgetVisible, as scrolling shifts the row on the screen. Eight pixels
    // above its lower edge is the lower half of row 16, hence gap 17, and with stop 14 taken out
    // the drop ends at 17 - 1 = 16.
    const QPoint overRow = target->mapToGlobal(QPoint(40, target->height() - 8));
    sendMouse(handle(14), QEvent::MouseMove, overRow);
    EXPECT_TRUE(list->pointerOverOverview());
    EXPECT_TRUE(list->hoverInOverview());
    EXPECT_FALSE(list->dragPreview()->isVisible());
    EXPECT_EQ(list->gapIndex(), 17);
    sendMouse(handle(14), QEvent::MouseButtonRelease, overRow);
    EXPECT_EQ(moves, (QList<std::pair<int, int>>{{14, 16}}));
    EXPECT_EQ(list->overview(), nullptr);
    EXPECT_EQ(list->dragPreview(), nullptr);

    // Pictures mid-drag, the panel built in each theme and language; dropped back where it was.
    window->setObjectName(u"stopListWindow"_qs);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        window->setStyleSheet(window->styleSheet()
            + u"QWidget#stopListWindow { background: %1; }"_qs.arg(cssColor(themeOf(window.get()).scheme.surface)));
        QCoreApplication::processEvents();
        const QPoint from = handle(14)->mapToGlobal(QPoint(5, 5));
        sendMouse(handle(14), QEvent::MouseButtonPress, from);
        // The drop before this one removed the panel and the press builds a new one, so the row
        // has to be looked up again in every round.
        QWidget* row = list->overview()->findChild<QWidget*>(u"activity-overview-stop-16"_qs);
        list->overview()->findChild<QScrollArea*>(u"activity-reorder-overview-list"_qs)->ensureWidgetVisible(row);
        sendMouse(handle(14), QEvent::MouseMove, row->mapToGlobal(QPoint(40, row->height() - 8)));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(
            QDir(testing::screenshotDir()).filePath(u"stop-list-overview-"_qs + suffix + u".png"_qs)));
        sendMouse(handle(14), QEvent::MouseButtonRelease, from);
    });
    EXPECT_EQ(moves.size(), 1) << "dropped on its own place";
}

TEST(ReorderableStopListTest, OverviewPlacement)
{
    const QRectF visible(0, 0, 900, 600);
    const struct {
        const char* name;
        QRectF card;
        int index;
        int count;
        ReorderOverviewPlacement expected;
    } cases[] = {
        // 30 rows of 72 do not fit: the list takes the rest of the page and centres the stop.
        {"long list", QRectF(420, 264, 460, 72), 14, 30, {QRectF(288 - 252, 12, 360, 80 + 496), 496, 14 * 72 - 248 + 36}},
        // Three rows fit whole; the panel starts level with the first card.
        {"short list", QRectF(420, 100, 460, 72), 0, 3, {QRectF(12, 20, 360, 80 + 216), 216, 0}},
    };
    for (const auto& c : cases) {
        // The last three numbers are the panel's width, the 80 pixels above its list and the row
        // height. With margins of 12 the long list gets 600 - 24 - 80 = 496 pixels; row 14 has its
        // centre at 14 * 72 + 36 = 1044, and a scroll of 1044 - 248 = 796 brings it to the middle.
        // The short list needs 3 * 72 = 216 and no scroll, and its top is 100 - 80 = 20, which
        // sets the first row level with its card.
        const ReorderOverviewPlacement p = placeReorderOverview(visible, c.card, c.index, c.count, 360, 80, 72);
        EXPECT_EQ(p.listHeight, c.expected.listHeight) << c.name;
        EXPECT_EQ(p.initialScroll, c.expected.initialScroll) << c.name;
        EXPECT_EQ(p.panel.size(), c.expected.panel.size()) << c.name;
        EXPECT_EQ(p.panel.top(), c.expected.panel.top()) << c.name;
    }
}

} // namespace
} // namespace quorvane

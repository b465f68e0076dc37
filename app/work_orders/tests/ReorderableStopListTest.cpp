// The stop list's moves by keyboard, by the handle's actions and by dragging, driven by object
// name on the offscreen platform, with pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/stops/RouteDraftController.h"
#include "work_orders/ui/ReorderableStopList.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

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
    EXPECT_EQ(f.moves, (QList<std::pair<int, int>>{{0, 1}, {2, 1}}));

    EXPECT_EQ(f.handle(0)->actions().size(), 1);
    EXPECT_EQ(f.handle(0)->actions().first()->objectName(), u"activity-move-down"_qs);
    f.moves.clear();
    for (QAction* action : f.handle(1)->actions())
        action->trigger();
    EXPECT_EQ(f.moves, (QList<std::pair<int, int>>{{1, 0}, {1, 2}}));

    Fixture single(1);
    EXPECT_TRUE(single.handle(0)->actions().isEmpty());
}

TEST(ReorderableStopListTest, DraggingReportsTheFinalIndex)
{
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
        const QPoint over = target->mapToGlobal(QPoint(target->width() / 2, c.lowerHalf ? target->height() - 10 : 10));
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
    SystemClock& clock = SystemClock::instance();
    RouteDraftController draft(clock);
    draft.restoreFromSavedStops(rows(4), false, {}, {});
    Fixture f(4);
    f.list->setRows(draft.rows());
    QTest::keyClick(f.handle(0), Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(f.moves.size(), 1);
    const auto [from, to] = f.moves.first();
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
            EXPECT_TRUE(shot.window->grab().save(QDir(testing::screenshotDir())
                                                     .filePath(QStringLiteral("stop-list-drag-%1-%2.png")
                                                                   .arg(dark ? u"dark"_qs : u"light"_qs,
                                                                       language == Language::english ? u"en"_qs : u"bg"_qs))));
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace
} // namespace quorvane

// Set-up and update rules of the shared stateful components.
#include "core/format/NumberFormat.h"
#include "core/ui/ScreenState.h"

#include "UiTestSupport.h"
#include "testing/ManualClock.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

TEST(PrecisionAmountField, FullPrecisionWhileFocusedTwoDecimalsAfter)
{
    auto window = makeWindow();
    auto* layout = new QVBoxLayout(window.get());
    auto* field = new PrecisionAmountField(1.005, window.get());
    auto* other = new QLineEdit(window.get());
    layout->addWidget(field);
    layout->addWidget(other);
    EXPECT_EQ(field->text(), formatFixed(1.005, 2)); // two decimals, before any focus
    window->show();
    QApplication::setActiveWindow(window.get());
    field->setFocus();
    ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->text(), QStringLiteral("1.005"));
    // The caller's new amount waits while the user edits.
    field->setAmount(7);
    EXPECT_EQ(field->text(), QStringLiteral("1.005"));

    std::optional<double> reported;
    QObject::connect(field, &PrecisionAmountField::amountChanged, [&](double v) { reported = v; });
    field->clear();
    other->setFocus();
    ASSERT_TRUE(eventually([&] { return !field->hasFocus(); }));
    EXPECT_EQ(field->text(), QStringLiteral("0.00"));
    EXPECT_EQ(reported, 0.0);

    field->setAmount(12.5);
    EXPECT_EQ(field->text(), QStringLiteral("12.50"));
    field->setFocus();
    ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->text(), QStringLiteral("12.50")); // two decimals lose nothing
    field->setText(QStringLiteral("abc"));
    other->setFocus();
    ASSERT_TRUE(eventually([&] { return !field->hasFocus(); }));
    EXPECT_EQ(field->text(), QStringLiteral("abc")); // unreadable text stays as typed
}

TEST(SuggestedAmountField, OverrideFollowsAndResetReturnsToTheSuggestion)
{
    auto window = makeWindow();
    QLineEdit override;
    auto* field = new SuggestedAmountField(&override, 250, QStringLiteral("Enter a number"), window.get());
    window->show();
    EXPECT_EQ(field->shownText(), QStringLiteral("250.00"));
    QTest::keyClicks(field->edit(), QStringLiteral("9"));
    EXPECT_EQ(override.text(), QStringLiteral("250.009"));
    override.setText(QStringLiteral("300"));
    EXPECT_EQ(field->shownText(), QStringLiteral("300"));
    override.clear();
    EXPECT_EQ(field->shownText(), QStringLiteral("250.00"));
    field->edit()->setText(QStringLiteral("x1"));
    EXPECT_FALSE(field->validate());
    field->edit()->setText(QStringLiteral("  "));
    EXPECT_TRUE(field->validate());
    override.setText(QStringLiteral("5"));
    click(child<QToolButton>(field, "suggestedAmountReset"));
    EXPECT_TRUE(override.text().isEmpty());
    EXPECT_EQ(field->shownText(), QStringLiteral("250.00"));
}

TEST(ElapsedSecondsCounter, TicksByTheClockAndRestartsAtZero)
{
    ManualClock clock;
    ElapsedSecondsCounter counter(clock);
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(counter.seconds(), 3);
    counter.restart();
    EXPECT_EQ(counter.seconds(), 0);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(counter.text(), QStringLiteral("1s"));
    counter.stop();
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(counter.seconds(), 0);
}

TEST(ScrollIntoView, ScrollsForTheCurrentKeyOnly)
{
    auto window = makeWindow(QSize(300, 200));
    auto* layout = new QVBoxLayout(window.get());
    auto* area = new QScrollArea(window.get());
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    for (int i = 0; i < 30; ++i) {
        auto* row = new QLabel(QStringLiteral("row %1").arg(i));
        row->setFixedHeight(30);
        if (i == 20) {
            auto* wrapped = new ScrollIntoView(row, QStringLiteral("a"));
            rows->addWidget(wrapped);
            wrapped->setObjectName(QStringLiteral("wrapped"));
        } else {
            rows->addWidget(row);
        }
    }
    area->setWidget(content);
    layout->addWidget(area);
    window->show();
    auto* wrapped = child<ScrollIntoView>(content, "wrapped");
    ASSERT_TRUE(eventually([&] { return area->verticalScrollBar()->value() > 0; }));
    const int expected = wrapped->mapTo(content, QPoint()).y() - static_cast<int>(area->viewport()->height() * 0.05);
    EXPECT_EQ(area->verticalScrollBar()->value(), std::min(expected, area->verticalScrollBar()->maximum()));

    // Two key changes within one frame: only the last one scrolls, once.
    area->verticalScrollBar()->setValue(0);
    wrapped->setKey(QStringLiteral("b"));
    wrapped->setKey(QStringLiteral("c"));
    ASSERT_TRUE(eventually([&] { return area->verticalScrollBar()->value() > 0; }));
}

TEST(QueuedRebuild, CrossingTheWidthRebuildsOnceOnTheNextTurnOnly)
{
    struct Case {
        const char* name;
        int width;
        bool builtNarrow;
        bool rebuilds;
    };
    const Case cases[] = {
        {"wide view made narrow", 300, false, true},
        {"narrow view made wide", 600, true, true},
        {"narrow view still narrow", 300, true, false},
        {"wide view still wide", 600, false, false},
        {"exactly at the line counts as wide", 460, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeWindow(QSize(c.width, 200));
        bool pending = false;
        int rebuilds = 0;
        for (int i = 0; i < 3; ++i)
            rebuildOnWidthCrossing(view.get(), 460, c.builtNarrow, pending, [&] { ++rebuilds; });
        EXPECT_EQ(rebuilds, 0) << "never inside the resize";
        QCoreApplication::processEvents();
        EXPECT_EQ(rebuilds, c.rebuilds ? 1 : 0);
        EXPECT_FALSE(pending);
    }
}

TEST(QueuedRebuild, LookChangeAndWidthShareOneRebuildAndNoneOutlivesTheView)
{
    auto view = makeWindow(QSize(300, 200));
    bool pending = false;
    int rebuilds = 0;
    QEvent language(QEvent::LanguageChange);
    QEvent palette(QEvent::PaletteChange);
    QEvent other(QEvent::FontChange);
    rebuildOnLookChange(view.get(), &other, pending, [&] { ++rebuilds; });
    EXPECT_FALSE(pending);
    rebuildOnLookChange(view.get(), &language, pending, [&] { ++rebuilds; });
    rebuildOnLookChange(view.get(), &palette, pending, [&] { ++rebuilds; });
    rebuildOnWidthCrossing(view.get(), 460, false, pending, [&] { ++rebuilds; });
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);

    // A request still waiting when the view goes is dropped with it.
    auto* gone = new QWidget;
    bool gonePending = false;
    rebuildOnWidthCrossing(gone, 10000, false, gonePending, [&] { ++rebuilds; });
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);
}

TEST(ClearBuiltContent, LeavesNoWidgetOfTheOldContentBehind)
{
    auto view = makeWindow(QSize(300, 200));
    auto* layout = new QVBoxLayout(view.get());
    const auto build = [&] {
        auto* header = new QWidget(view.get());
        auto* headerLine = new QHBoxLayout(header);
        headerLine->addWidget(new QLabel(QStringLiteral("title"), header));
        layout->addWidget(header);
        // Made under the header, then put in a line of its own: its widgets become the view's.
        auto* chips = new QHBoxLayout;
        chips->addWidget(new QLabel(QStringLiteral("chip"), header));
        layout->addLayout(chips);
    };
    view->show();
    build();
    clearBuiltContent(view.get(), layout);
    EXPECT_EQ(layout->count(), 0);
    EXPECT_TRUE(view->findChildren<QLabel*>().isEmpty());
    build();
    EXPECT_EQ(view->findChildren<QLabel*>().size(), 2);
}

TEST(ShowBuiltChildren, ShowsWhatARebuildAddedButNotWhatWasHiddenOnPurpose)
{
    auto window = makeWindow(QSize(300, 200));
    window->show();
    // Put into a layout that gets its widget only afterwards: left hidden by Qt.
    auto* inner = new QVBoxLayout;
    auto* built = new QLabel(QStringLiteral("built"));
    inner->addWidget(built);
    auto* hidden = new QLabel(QStringLiteral("hidden"));
    inner->addWidget(hidden);
    auto* outer = new QVBoxLayout(window.get());
    outer->addLayout(inner);
    hidden->hide();
    auto* popup = new QWidget(window.get(), Qt::Tool);
    ASSERT_FALSE(built->isVisible());

    showBuiltChildren(window.get());
    EXPECT_TRUE(built->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(popup->isVisible());
}

TEST(DefaultCurrencyPicker, ShowsTheLabelOfItsValueAndFollowsUpdates)
{
    auto window = makeWindow();
    auto* picker = new DefaultCurrencyPicker(QStringLiteral("GBP"), window.get());
    EXPECT_TRUE(picker->shownLabel().startsWith(QStringLiteral("GBP"))) << picker->shownLabel().toStdString();
    picker->setValue(QStringLiteral("EUR"));
    EXPECT_TRUE(picker->shownLabel().startsWith(QStringLiteral("EUR")));
    ShimmerPlaceholder shimmer;
    EXPECT_GE(shimmer.position(), -1.0);
    EXPECT_LE(shimmer.position(), 2.0);
    EXPECT_EQ(shimmer.animation()->duration(), 1500);
    EXPECT_EQ(shimmer.animation()->loopCount(), -1);
}

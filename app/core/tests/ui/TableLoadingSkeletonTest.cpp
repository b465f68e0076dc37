/*
 * Checks the loading placeholder of a table in three ways: its gradient arithmetic on plain
 * numbers, its widgets and sizes through object names and geometry, and its colours against the
 * light palette. Skeletons are built as children of a test window, which owns them, and their
 * animation is tied to visibility, so showing or hiding the window is what starts or stops it. The
 * last test asserts no appearance; it saves pictures for a person to look at.
 */
#include "core/shell/AppPalette.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/TableLoadingSkeleton.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(TableLoadingSkeleton, GradientStopsFollowTheSweepClampedToTheBar)
{
    struct Case {
        double v;
        std::array<double, 3> stops;
    };
    const Case cases[] = {
        {-1.0, {0.0, 0.0, 0.0}},
        {-0.25, {0.0, 0.0, 0.75}},
        {0.0, {0.0, 0.0, 1.0}},
        {0.5, {0.0, 0.5, 1.0}},
        {1.0, {0.0, 1.0, 1.0}},
        {1.6, {0.6, 1.0, 1.0}},
        {2.0, {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        const auto stops = skeletonGradientStops(c.v);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(stops[i], c.stops[i], 1e-9) << "v " << c.v << " stop " << i;
    }
}

TEST(TableLoadingSkeleton, BuildsHeaderAndRowsAndRunsOnlyWhileShown)
{
    struct Case {
        int rows;
        int columns;
    };
    for (const Case c : {Case{0, 6}, Case{10, 6}, Case{15, 8}}) {
        auto window = testing::makeWindow(QSize(900, 700));
        auto* skeleton = new TableLoadingSkeleton(c.rows, c.columns, window.get());
        // The window has no layout here, so the skeleton gets its size by hand.
        skeleton->resize(900, 700);
        auto* header = testing::child(skeleton, "skeletonHeader");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->height(), 48);
        EXPECT_EQ(header->findChildren<SkeletonBar*>().size(), c.columns);
        for (int r = 0; r < c.rows; ++r) {
            auto* row = skeleton->findChild<QWidget*>(QStringLiteral("skeletonRow%1").arg(r));
            ASSERT_NE(row, nullptr) << r;
            EXPECT_EQ(row->property("oddRow").toBool(), r % 2 == 1);
            const auto bars = row->findChildren<SkeletonBar*>();
            ASSERT_EQ(bars.size(), c.columns);
        }
        // Rows are numbered from 0, so the name with the row count is one past the last. With 0
        // rows the loop above checks nothing, and this line alone shows that no row was built.
        EXPECT_EQ(skeleton->findChild<QWidget*>(QStringLiteral("skeletonRow%1").arg(c.rows)), nullptr);
        EXPECT_NE(skeleton->animation()->state(), QAbstractAnimation::Running);
        window->show();
        EXPECT_EQ(skeleton->animation()->state(), QAbstractAnimation::Running);
        if (c.rows > 0) {
            // The first cell's bar is 80 px; the others share the row.
            auto* row = testing::child(skeleton, "skeletonRow0");
            const auto bars = row->findChildren<SkeletonBar*>();
            EXPECT_EQ(bars.first()->width(), 80);
            EXPECT_GT(bars.last()->width(), 80);
            EXPECT_EQ(bars.last()->height(), 16);
        }
        window->hide();
        EXPECT_NE(skeleton->animation()->state(), QAbstractAnimation::Running);
    }
}

// A skeleton of more rows than its page has room for holds the page to its header's height only:
// its rows keep their height and those past its bottom are cut, where laid out they would hold a
// window on a short screen taller than the screen.
TEST(TableLoadingSkeleton, InLessRoomThanItsRowsItShowsTheRowsThatFitAndHoldsNoWindowTaller)
{
    constexpr int kRowHeight = 32;
    auto window = testing::makeWindow(QSize(900, 700));
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* skeleton = new TableLoadingSkeleton(15, 8, window.get());
    column->addWidget(skeleton);
    window->show();
    // It asks for every row, and needs its header alone.
    EXPECT_EQ(skeleton->sizeHint().height(), 48 + 15 * kRowHeight);
    EXPECT_EQ(skeleton->minimumSizeHint().height(), 48);
    // All rows need 48 + 15 * 32 = 528 px. So 700 shows them all, 300 shows seven and 28 px of the
    // eighth, 100 shows one and 20 px of the second, and 48 leaves only the header.
    for (const int height : {700, 300, 100, 48}) {
        SCOPED_TRACE(height);
        window->resize(900, height);
        // Lays the column out at once; otherwise the new geometry could wait for a layout event,
        // and the checks below would read the previous height.
        column->activate();
        EXPECT_EQ(window->height(), height);
        EXPECT_EQ(skeleton->height(), height);
        for (int r = 0; r < 15; ++r) {
            auto* row = skeleton->findChild<QWidget*>(QStringLiteral("skeletonRow%1").arg(r));
            ASSERT_NE(row, nullptr) << r;
            EXPECT_EQ(row->height(), kRowHeight) << r;
            const int top = row->mapTo(skeleton, QPoint(0, 0)).y();
            EXPECT_EQ(top, 48 + r * kRowHeight) << r;
            // Shown where it is within the skeleton, cut where it is not.
            EXPECT_EQ(row->visibleRegion().isEmpty(), top >= height) << r;
            // At height 100, row 1 starts at 80 and shows 20 px; row 2 starts at 112, where 100 -
            // 112 is negative and clamps to 0.
            EXPECT_EQ(row->visibleRegion().boundingRect().height(), std::clamp(height - top, 0, kRowHeight)) << r;
        }
    }
}

TEST(TableLoadingSkeleton, LightPaletteColours)
{
    auto window = testing::makeWindow();
    const SkeletonColors colors = skeletonColors(window.get());
    EXPECT_EQ(colors.base, QColor(u"#E2E8F0"));
    EXPECT_EQ(colors.band, QColor(u"#CBD5E1"));
    EXPECT_EQ(colors.header, QColor(u"#E2E8F0"));
    EXPECT_EQ(colors.headerLine, QColor(u"#CBD5E1"));
    EXPECT_EQ(colors.oddRow, QColor(u"#F8FAFC"));
    EXPECT_EQ(colors.separator, QColor(u"#E2E8F0"));
}

TEST(TableLoadingSkeleton, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 420));
    auto* skeleton = new TableLoadingSkeleton(6, 6, window.get());
    skeleton->resize(window->size());
    window->show();
    // Set after the window is shown, because starting a stopped animation takes it back to its
    // beginning.
    skeleton->animation()->setCurrentTime(600);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(QStringLiteral("table-loading-skeleton-%1.png").arg(suffix))));
    });
}

} // namespace
} // namespace quorvane

#include "core/shell/AppPalette.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/TableLoadingSkeleton.h"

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
    skeleton->animation()->setCurrentTime(600);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(QStringLiteral("table-loading-skeleton-%1.png").arg(suffix))));
    });
}

} // namespace
} // namespace quorvane

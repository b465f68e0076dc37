// The sign-in form's provider tiles: side by side from 400 px, stacked below, where the selected
// tile alone carries the check mark.

#include "core/tests/ui/UiTestSupport.h"
#include "gps/ui/GpsSignInForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// The window is only the tiles' parent and no layout manages them, so each width set by hand is
// the one the expectations meet.
TEST(GpsProviderTiles, StackedBelow400TheSelectedTileCarriesTheCheck)
{
    auto window = makeWindow(QSize(900, 400));
    window->show();
    QList<GpsProvider> picked;
    // The callback records the pick and nothing more, so a click on its own cannot pass for a
    // change of selection made by this test.
    GpsProviderTiles tiles({GpsProvider::rangeGps, GpsProvider::advanceGps, GpsProvider::eurowag}, GpsProvider::eurowag,
        [&](GpsProvider provider) { picked.append(provider); }, window.get());
    tiles.show();
    // isVisible() needs the whole chain of parents on screen, hence the show() calls before it. A
    // tile without a check label counts as unmarked.
    const auto checked = [&] {
        QStringList shown;
        for (const char* name : {"gps-provider-rangeGps", "gps-provider-advanceGps", "gps-provider-eurowag"}) {
            auto* check = child<QPushButton>(&tiles, name)->findChild<QLabel*>(u"gps-provider-check"_s);
            if (check && check->isVisible())
                shown << QString::fromLatin1(name);
        }
        return shown;
    };
    // 399 and 400 stand on the two sides of the switch; 320 after 800 proves that wide tiles go
    // back to the stack.
    const struct {
        int width;
        QStringList marked;
    } cases[] = {{399, {u"gps-provider-eurowag"_s}}, {400, {}}, {800, {}}, {320, {u"gps-provider-eurowag"_s}}};
    for (const auto& c : cases) {
        tiles.resize(c.width, 220);
        QCoreApplication::processEvents();
        EXPECT_EQ(checked(), c.marked) << c.width;
        const QPushButton* first = child<QPushButton>(&tiles, "gps-provider-rangeGps");
        const QPushButton* last = child<QPushButton>(&tiles, "gps-provider-eurowag");
        EXPECT_EQ(last->y() > first->y(), c.width < 400) << c.width;
    }
    // The loop ended at 320 px, so the tiles are stacked here; at 400 px the mark expected below
    // would be hidden.
    click(child<QPushButton>(&tiles, "gps-provider-rangeGps"));
    EXPECT_EQ(picked, QList<GpsProvider>{GpsProvider::rangeGps});
    tiles.setSelected(GpsProvider::rangeGps);
    EXPECT_EQ(checked(), QStringList{u"gps-provider-rangeGps"_s});
}

} // namespace
} // namespace quorvane::testing

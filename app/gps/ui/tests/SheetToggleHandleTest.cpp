// The sheet toggle strip: the arrow and hint follow the expanded flag, a tap is one click, the
// accessible name is the shown hint, and the texts follow the language.

#include "core/tests/ui/UiTestSupport.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Walks one handle through collapsed, tapped, expanded and translated states in that order; each
// block starts from the state the one before it left.
TEST(SheetToggleHandle, HintFollowsTheFlagAndTheLanguageAndATapIsOneClick)
{
    auto window = makeWindow(QSize(360, 60));
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    // It starts without a parent; addWidget() hands it to the window, which then owns and deletes
    // it.
    auto* handle = new SheetToggleHandle(u"gps-history-sheet-toggle"_s, kSheetSwipeUpHint, kSheetSwipeDownHint);
    column->addWidget(handle);
    // The stretch takes the rest of the 60 px, so the column does not pull the handle beyond its
    // own height.
    column->addStretch();
    window->show();

    ASSERT_EQ(child<SheetToggleHandle>(window.get(), "gps-history-sheet-toggle"), handle);
    EXPECT_EQ(handle->height(), 42);
    EXPECT_FALSE(handle->isExpanded());
    EXPECT_EQ(handle->shownHint(), u"Swipe up or tap to see more"_s);
    EXPECT_EQ(handle->accessibleName(), handle->shownHint());

    QSignalSpy taps(handle, &QAbstractButton::clicked);
    click(handle);
    EXPECT_EQ(taps.count(), 1);
    EXPECT_FALSE(handle->isExpanded()); // the owner decides what a tap does

    handle->setExpanded(true);
    EXPECT_EQ(handle->shownHint(), u"Swipe down or tap to collapse"_s);
    EXPECT_EQ(handle->accessibleName(), u"Swipe down or tap to collapse"_s);

    // The language is set on the window, not on the handle, so this also covers the handle hearing
    // of a change made above it, with no new setExpanded() call.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(handle->accessibleName(), u"Плъзнете надолу или докоснете за свиване"_s);
    handle->setExpanded(false);
    EXPECT_EQ(handle->accessibleName(), u"Плъзнете нагоре или докоснете за още"_s);
    // English comes back before the pictures are saved, so they show the English hints.
    AppStrings::setScope(window.get(), Language::english);

    saveThemedPictures(window.get(), u"gps-sheet-toggle-collapsed"_s);
    handle->setExpanded(true);
    saveThemedPictures(window.get(), u"gps-sheet-toggle-expanded"_s);
}

// The language is Bulgarian from the start here, so the hint is right at construction and not only
// after a change.
TEST(SheetToggleHandle, ALongHintStaysOnTwoLinesInANarrowStrip)
{
    auto window = makeWindow(QSize(120, 60), Language::bulgarian);
    auto* handle = new SheetToggleHandle(u"gps-geofence-sheet-toggle"_s, kSheetSwipeUpHint, kSheetSwipeDownHint,
        window.get());
    // No layout holds this handle, so its geometry is set by hand: 120 px is too narrow for the
    // hint on one line, yet the height stays 42 and the accessible name stays whole.
    handle->setGeometry(0, 0, 120, SheetToggleHandle::kHeight);
    window->show();
    EXPECT_EQ(handle->height(), 42);
    EXPECT_EQ(handle->accessibleName(), u"Плъзнете нагоре или докоснете за още"_s);
    saveThemedPictures(window.get(), u"gps-sheet-toggle-narrow"_s);
}

} // namespace
} // namespace quorvane::testing

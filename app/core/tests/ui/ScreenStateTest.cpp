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

#include <functional>

using namespace quorvane;
using namespace quorvane::testing;

TEST(QueuedRebuild, CrossingTheWidthRebuildsOnceOnTheNextTurnOnly)
{
    // A rebuild is due when the way the view was built no longer matches its width. At 300 with a
    // line of 460 the view is narrow, so one built wide is rebuilt and one built narrow is left
    // alone. At exactly 460 it counts as wide.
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
        // Three requests in a row, as a drag of the window edge would make. The shared `pending`
        // flag has to fold them into one.
        for (int i = 0; i < 3; ++i)
            rebuildOnWidthCrossing(view.get(), 460, c.builtNarrow, pending, [&] { ++rebuilds; });
        EXPECT_EQ(rebuilds, 0) << "never inside the resize";
        QCoreApplication::processEvents();
        EXPECT_EQ(rebuilds, c.rebuilds ? 1 : 0);
        // The flag must be down again after the run, or later crossings would be ignored. Where no
        // rebuild was due it must not have been raised at all.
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
    // A font change is not a change of look for this helper, so it must not even raise the flag.
    rebuildOnLookChange(view.get(), &other, pending, [&] { ++rebuilds; });
    EXPECT_FALSE(pending);
    rebuildOnLookChange(view.get(), &language, pending, [&] { ++rebuilds; });
    rebuildOnLookChange(view.get(), &palette, pending, [&] { ++rebuilds; });
    // Due in its own right, as 300 is below 460 and the view counts as built wide. It adds no
    // second run because the language change has already raised the same flag.
    rebuildOnWidthCrossing(view.get(), 460, false, pending, [&] { ++rebuilds; });
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);

    // A request still waiting when the view goes is dropped with it.
    auto* gone = new QWidget;
    bool gonePending = false;
    // The line at 10000 is far beyond the width of a new widget, so a request is certain to be
    // waiting when the view is deleted. The flag and the counter are locals of the test and
    // outlive it.
    rebuildOnWidthCrossing(gone, 10000, false, gonePending, [&] { ++rebuilds; });
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);
}

TEST(QueuedRebuild, ARequestMadeWhileTheWorkRunsIsServedOnTheTurnAfter)
{
    // The screens that coalesce through it ask again from inside their own build (a rebuilt list
    // asks for its rows to be placed): that request must not be swallowed by the running one.
    QObject owner;
    bool pending = false;
    int runs = 0;
    // Declared before it is assigned because the lambda passes `work` on by name. It is captured
    // by reference, so it has to stay alive until the last queued run is over.
    std::function<void()> work;
    work = [&] {
        EXPECT_FALSE(pending) << "the request is cleared before the work runs";
        // Only the first run asks again; without this condition each run would queue another one.
        if (++runs == 1) {
            runOnceNextTurn(&owner, pending, work);
            runOnceNextTurn(&owner, pending, work);
        }
    };
    runOnceNextTurn(&owner, pending, work);
    EXPECT_TRUE(pending);
    EXPECT_EQ(runs, 0) << "never inside the call that asks";
    // Five turns are more than the two runs need, so a surplus run would show up in the count.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "the inner requests are one run, neither lost nor doubled";
    EXPECT_FALSE(pending);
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
    // Checked without processing events, so the old labels must have left the view when the call
    // returns. With deleteLater() alone they would still be found here.
    EXPECT_TRUE(view->findChildren<QLabel*>().isEmpty());
    build();
    // One title and one chip. Labels left over from the first build would raise the number.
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
    // A tool window is a child of the window but a top-level window itself. Nobody hid it on
    // purpose, so it must be passed over for being a window, not for having been hidden.
    auto* popup = new QWidget(window.get(), Qt::Tool);
    // Makes sure the label really starts out hidden; otherwise the test would pass even if
    // showBuiltChildren did nothing.
    ASSERT_FALSE(built->isVisible());

    showBuiltChildren(window.get());
    EXPECT_TRUE(built->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(popup->isVisible());
}

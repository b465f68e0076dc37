// The compact and wide page frames (back button rules, the one-line title, pull-to-refresh, the floating
// button and the bottom bar), the detail page built on it, the no-results view and opening a place
// in a maps application, with pictures of the frames in both themes and languages.
#include "core/tests/ui/StillPicture.h"
#include "core/ui/CompactPageScaffold.h"

#include "UiTestSupport.h"
#include "core/shell/AppRouter.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/SideNavigation.h"
#include "core/ui/NoSearchResultsView.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/WidePageScaffold.h"
#include "testing/AppComposition.h"
#include "testing/RouterAuthStub.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <qcoro/qcorofuture.h>

#include <QApplication>
#include <QFuture>
#include <QPromise>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// The members are built in the order they are declared and destroyed in reverse, so auth exists
// before router is built from it and is still there when router goes. Keep auth above router. Each
// test makes its own fixture, so no history passes from one test to the next.
struct ScaffoldFixture {
    RouterAuthStub auth{QStringLiteral("u1")};
    AppRouter router{quorvane::testing::appRouteTable(), auth};
    quorvane::testing::AppNavigationState state;
};

// Places the scaffold as the only content of a window of `size`.
CompactPageScaffold* show(QWidget* window, CompactPageScaffold* page)
{
    // A layout built on the window hands it ownership of the widgets added to it, so the page dies
    // with the window and callers must not delete it.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window->show();
    // Geometry settles only once the window's layout has run, so the wait covers the width too. It
    // is an EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(eventually([&] { return page->isVisible() && page->width() == window->width(); }));
    return page;
}

// The options of a page; the other fields are set by the caller.
CompactPageScaffold::Options options(QWidget* body, const QString& title,
                                     const std::function<void(CompactPageScaffold::Options&)>& more = {})
{
    CompactPageScaffold::Options o;
    o.body = body;
    o.title = title;
    // The default argument is an empty std::function, and calling one throws
    // std::bad_function_call, so it is tested first. It runs last, so a caller can also override
    // the body and title set above.
    if (more)
        more(o);
    return o;
}

// Stands in for the system in the openInMaps test. canOpenUrl answers from a set of schemes the
// test chooses, and openUrl writes down what it was given and reports success. An entry in opened
// therefore means that the code under test went as far as opening that URL.
class RecordingOpener final : public SystemOpener {
public:
    QStringList opened;
    QSet<QString> openableSchemes{QStringLiteral("geo"), QStringLiteral("https")};
    bool throws = false;
    bool canOpenUrl(const QUrl& url) override
    {
        // The throw comes before the scheme is looked at, so with the flag on even an openable URL
        // fails. The text of the exception ends up in the message the test expects.
        if (throws)
            throw std::runtime_error("launcher broken");
        return openableSchemes.contains(url.scheme());
    }
    bool openUrl(const QUrl& url) override
    {
        // The fully encoded form keeps the escapes, so the test can compare them letter by letter:
        // a space stays %20 and an ampersand inside an address stays %26. The default form of
        // toString would decode some of them.
        opened << url.toString(QUrl::FullyEncoded);
        return true;
    }
    Result openFile(const QString&) override { return {}; }
    // The co_return is what makes this body a coroutine. Without it the function would be an
    // ordinary one that returns no Task.
    QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
};

} // namespace

TEST(CompactPageScaffold, BackButtonOnlyWhenAskedForAndSomethingToGoBackTo)
{
    ScaffoldFixture f;
    f.router.go(QStringLiteral("/people"));
    // Declared after the fixture, so the window and the page in it are destroyed first, while the
    // router and the state the page was given still exist.
    auto window = makeWindow(QSize(420, 700));
    int backs = 0;

    // showBackButton off wins over onBack.
    CompactPageScaffold noBack(options(new QLabel, QStringLiteral("A"),
                                       [&](auto& o) {
                                           // The two options contradict each other here on
                                           // purpose: a callback is there to be called, yet no
                                           // button may appear.
                                           o.showBackButton = false;
                                           o.onBack = [&] { ++backs; };
                                       }),
                               &f.router, &f.state);
    EXPECT_EQ(noBack.backButton(), nullptr);

    // The first page of the history cannot be left backwards.
    CompactPageScaffold first(options(new QLabel, QStringLiteral("A")), &f.router, &f.state);
    // go() left a single page in the history, and without an onBack callback there is nothing for
    // a button to do.
    EXPECT_EQ(first.backButton(), nullptr);

    // onBack replaces the default, whether or not the router could pop.
    auto* custom = show(window.get(), new CompactPageScaffold(options(new QLabel, QStringLiteral("A"),
                                                                      [&](auto& o) { o.onBack = [&] { ++backs; }; }),
                                                              &f.router, &f.state));
    // An ASSERT, since the next lines use the pointer and a null one would crash the whole test
    // program instead of failing this test.
    ASSERT_NE(custom->backButton(), nullptr);
    EXPECT_EQ(custom->backButton()->toolTip(), QStringLiteral("Back"));
    click(custom->backButton());
    EXPECT_EQ(backs, 1);
    // The counter went up and the location stayed, so the click ran the callback alone and did not
    // touch the router.
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/people"));

    // A pushed page: the default back button pops it.
    f.router.push(QStringLiteral("/people/addresses"));
    // Built after the push: the history now holds two pages, so the same options that gave no
    // button for the first page give one here.
    CompactPageScaffold pushed(options(new QLabel, QStringLiteral("Addresses")), &f.router, &f.state);
    ASSERT_NE(pushed.backButton(), nullptr);
    // This page has no parent, so it is shown as a window of its own before its button is clicked.
    pushed.show();
    click(pushed.backButton());
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/people"));
}

TEST(WidePageScaffold, SideNavigationBackButtonTitleActionsAndBody)
{
    ScaffoldFixture f;
    f.router.go(QStringLiteral("/people"));
    auto window = makeWindow(QSize(1000, 600));
    // Each call makes a new list and a new action, because a widget has one parent at a time and
    // the two pages cannot share them. The title carries markup so that the check of its text
    // format means something.
    const auto make = [&](AppRouter* router, NavigationState* navigation, QWidget* parent) {
        auto* action = new QToolButton;
        action->setObjectName(QStringLiteral("someAction"));
        return new WidePageScaffold({new QListWidget, QStringLiteral("<b>Customers</b>"), QStringLiteral("pageTitle"), {action}},
                                    router, navigation, parent);
    };

    // The first page of the history: the side navigation, no back button, the title as plain text.
    WidePageScaffold* first = make(&f.router, &f.state, window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    window->show();
    // Positions and sizes are compared below, so the first layout pass has to be over. Before it
    // the widgets still have their default geometry.
    ASSERT_TRUE(eventually([&] { return first->body()->isVisible() && first->width() == window->width(); }));
    EXPECT_NE(first->findChild<SideNavigation*>(), nullptr);
    EXPECT_EQ(first->backButton(), nullptr);
    EXPECT_EQ(first->titleLabel(), first->findChild<QLabel*>(QStringLiteral("pageTitle")));
    // With QLabel's default automatic format the tags in this title would be taken as rich text
    // and the word drawn bold without them.
    EXPECT_EQ(first->titleLabel()->textFormat(), Qt::PlainText);
    auto* action = first->findChild<QToolButton*>(QStringLiteral("someAction"));
    ASSERT_NE(action, nullptr);
    // Both points are mapped to the page, since the two widgets need not share a parent. The point
    // at the title's full width is its right edge, and an action that starts exactly there passes.
    EXPECT_GE(action->mapTo(first, QPoint()).x(), first->titleLabel()->mapTo(first, QPoint(first->titleLabel()->width(), 0)).x())
        << "actions follow the title";
    EXPECT_GT(first->body()->geometry().top(), first->titleLabel()->geometry().bottom());
    // The window is 600 high, so the body must get more than 300 of it.
    EXPECT_GT(first->body()->height(), window->height() / 2) << "the body takes the rest";

    // A pushed page: its back button pops the router. Without a navigation state there is no side
    // navigation.
    f.router.push(QStringLiteral("/people/addresses"));
    // Made without a parent, so no window owns this page and the unique_ptr deletes it. The first
    // page belongs to the window.
    std::unique_ptr<WidePageScaffold> pushed(make(&f.router, nullptr, nullptr));
    EXPECT_EQ(pushed->findChild<SideNavigation*>(), nullptr);
    ASSERT_NE(pushed->backButton(), nullptr);
    pushed->show();
    click(pushed->backButton());
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/people"));
}

// The title stays whole at every width of the wide layout: beside the expanded side navigation at
// the narrowest wide window the actions leave the title's line and wrap under it, every one of
// them whole and inside the page; with room again they go back beside the title.
TEST(WidePageScaffold, TheTitleStaysWholeAndTheActionsWrapUnderItWhenTheLineIsShort)
{
    ScaffoldFixture f;
    f.router.go(QStringLiteral("/people"));
    auto window = makeWindow(QSize(1200, 600));
    QList<QWidget*> actions;
    // Six captions, drawn as text only, make a row too long to stay beside the title at the narrow
    // width.
    for (const char* text : {"Table View", "Grid View", "Add", "Recurring", "Refresh", "More"}) {
        auto* action = new QToolButton;
        action->setText(QString::fromLatin1(text));
        action->setToolButtonStyle(Qt::ToolButtonTextOnly);
        actions.append(action);
    }
    auto* page = new WidePageScaffold({new QListWidget, QStringLiteral("Invoicing"), QStringLiteral("pageTitle"), actions},
                                      &f.router, &f.state, window.get());
    // As the screens place it: the window, not the page's content, sets the width.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window->show();
    // One page goes through the widths in turn. The last case repeats the first so that it starts
    // from the wrapped state and shows that the wrapping is undone, not merely that it is absent
    // in a new page.
    const struct {
        int width;
        bool under;
    } cases[] = {{1200, false}, {navigationMetrics::compactBreakpoint, true}, {1200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 600);
        // The page takes its width from the window's layout some time after the resize. Measuring
        // earlier would check the previous case's geometry.
        ASSERT_TRUE(eventually([&] { return page->width() == c.width; }));
        // Moving the actions to another line can post a further layout request, so a few rounds of
        // events run before anything is measured.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QLabel* title = page->titleLabel();
        // A label narrower than its size hint cannot draw its whole text on the line, so the hint
        // is the least width allowed.
        EXPECT_GE(title->width(), title->sizeHint().width()) << "the title is cut";
        for (QWidget* action : std::as_const(actions)) {
            // The action's rectangle in the page's coordinates, because geometry() would be
            // relative to whatever widget holds the action.
            const QRect place(action->mapTo(page, QPoint()), action->size());
            EXPECT_TRUE(page->rect().contains(place)) << action->property("text").toString().toStdString() << " outside";
            EXPECT_GE(action->width(), action->sizeHint().width()) << "squeezed";
            const int titleBottom = title->mapTo(page, QPoint(0, title->height())).y();
            // An equality, so it checks both ways and for each action: at 1200 an action must
            // start above the title's bottom edge, and at the breakpoint at or below it. One
            // action left behind on the title's line fails the case.
            EXPECT_EQ(place.top() >= titleBottom, c.under) << "under the title";
        }
        // Subtracting one lets the body touch the actions. If the last action starts at 40 and is
        // 30 high, its bottom edge is 70: a body at 70 passes since 70 > 69, and a body at 69
        // overlaps it and fails.
        EXPECT_GT(page->body()->mapTo(page, QPoint()).y(), actions.last()->mapTo(page, QPoint(0, actions.last()->height())).y() - 1)
            << "the body starts below the app bar";
    }
}

TEST(CompactWideSwitcher, KeepsWidePageMakesCompactAnewAndRebuildsWideOncePerLookChange)
{
    // The page is never shown, so no resize events come from a window system. The test sends its
    // own, and the counters show how often each callback ran.
    QWidget page;
    int wideMade = 0;
    int compactMade = 0;
    int refreshed = 0;
    auto* switcher = new CompactWideSwitcher(&page, {[&] {
                                                         ++wideMade;
                                                         return new QWidget(&page);
                                                     },
                                                     [&] {
                                                         ++compactMade;
                                                         return new QWidget(&page);
                                                     },
                                                     [&] { ++refreshed; }});
    // sendEvent delivers the event before it returns, so the checks can follow directly. It does
    // not change the page's own geometry: the width being tested is the one the event carries.
    const auto resize = [&](int width) {
        QResizeEvent event(QSize(width, 700), page.size());
        QApplication::sendEvent(&page, &event);
    };
    const auto shown = [&] { return page.findChild<QStackedLayout*>()->currentWidget(); };
    QWidget* wide = switcher->widePage();
    ASSERT_NE(wide, nullptr);
    // The layout reported before any resize event has arrived.
    EXPECT_EQ(switcher->layout(), PageLayout::masterDetail);

    // Narrowing twice in a row keeps the compact page; widening drops it, narrowing makes a new one.
    resize(599);
    EXPECT_EQ(switcher->layout(), PageLayout::compact);
    // A QPointer turns null when its widget is destroyed, which is how the test sees below that
    // the dropped page is really deleted.
    QPointer<QWidget> firstCompact = switcher->compactPage();
    ASSERT_NE(firstCompact, nullptr);
    EXPECT_EQ(shown(), firstCompact.data());
    resize(400);
    EXPECT_EQ(switcher->compactPage(), firstCompact.data());
    resize(600);
    EXPECT_EQ(switcher->layout(), PageLayout::list);
    // The switcher forgets the compact page at once, but the widget itself may live until a later
    // turn of the event loop. That is why its deletion is waited for below and not checked here.
    EXPECT_EQ(switcher->compactPage(), nullptr);
    EXPECT_EQ(shown(), wide);
    // Coming back from compact refreshed the kept wide page once. The two narrow widths before it
    // refreshed nothing.
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(eventually([&] { return firstCompact.isNull(); }));
    resize(901);
    EXPECT_EQ(switcher->layout(), PageLayout::masterDetail);
    EXPECT_EQ(refreshed, 2) << "the wide page is filled anew for its other layout";
    resize(1200);
    // From 901 to 1200 the layout stays master-detail, so the count stays at 2.
    EXPECT_EQ(refreshed, 2);
    resize(300);
    // The first compact page was made at 599 and kept at 400. This one, at 300, is the second.
    EXPECT_EQ(compactMade, 2);
    EXPECT_EQ(switcher->widePage(), wide) << "the wide page outlives the switches";

    // A burst of language and theme changes builds the wide page once; the compact page stays shown.
    QPointer<QWidget> oldWide = wide;
    // The three events are sent without a turn of the event loop between them, so a rebuild left
    // for a later turn can serve them all.
    for (QEvent::Type type : {QEvent::LanguageChange, QEvent::PaletteChange, QEvent::LanguageChange}) {
        QEvent change(type);
        QApplication::sendEvent(&page, &change);
    }
    // Waits for both effects: the refresh count goes from 2 to 3 for the new page, and the old one
    // is destroyed.
    ASSERT_TRUE(eventually([&] { return refreshed == 3 && oldWide.isNull(); }));
    EXPECT_EQ(wideMade, 2);
    ASSERT_NE(switcher->compactPage(), nullptr);
    // The last width was 300, so the rebuild of the wide page must leave the compact one in front.
    EXPECT_EQ(shown(), switcher->compactPage());
    resize(800);
    EXPECT_EQ(shown(), switcher->widePage());
}

TEST(CompactWideSwitcher, WideMadeAnewLivesAloneAndIsNotRebuiltForLookChanges)
{
    QWidget page;
    // The raw pointers in placed are only compared and counted, never followed, since the forms
    // behind them may be gone. The forms themselves are reached through the QPointers in made.
    QList<QWidget*> placed;
    QList<QPointer<QWidget>> made;
    const auto make = [&](const char* name) {
        auto* form = new QWidget(&page);
        form->setObjectName(QLatin1String(name));
        made.append(form);
        return form;
    };
    // Members not named here keep their defaults, and the named ones must stay in the order in
    // which the struct declares them.
    auto* switcher = new CompactWideSwitcher(&page, {.makeWide = [&] { return make("wide"); },
                                                        .makeCompact = [&] { return make("compact"); },
                                                        .placed = [&](QWidget* form) { placed.append(form); },
                                                        .wide = CompactWideSwitcher::WideForm::madeAnew});
    const auto resize = [&](int width) {
        QResizeEvent event(QSize(width, 700), page.size());
        QApplication::sendEvent(&page, &event);
    };
    // The constructor already makes the wide form, before any resize event.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(switcher->shownPage(), made[0].data());
    EXPECT_EQ(placed, QList<QWidget*>{made[0].data()}) << "the first form is placed like every later one";

    // Each crossing of the line drops the shown form and makes the other afresh; the list and
    // master-detail widths share one wide form.
    resize(599);
    ASSERT_EQ(made.size(), 2);
    // In this mode the wide form is not kept behind the compact one, so there is no wide page to
    // return while compact is shown.
    EXPECT_EQ(switcher->widePage(), nullptr);
    EXPECT_EQ(switcher->shownPage(), switcher->compactPage());
    resize(700);
    resize(1200);
    // One wide form at the start, one compact at 599 and one wide at 700 make three. Going on to
    // 1200 changes the layout but makes no further form.
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[2]->objectName(), QStringLiteral("wide"));
    EXPECT_EQ(switcher->shownPage(), made[2].data());
    EXPECT_EQ(switcher->compactPage(), nullptr);
    EXPECT_EQ(placed.size(), 3);
    // The first two forms are deleted, perhaps on a later turn. The third is the one on show and
    // is checked again below.
    EXPECT_TRUE(eventually([&] { return made[0].isNull() && made[1].isNull(); }));

    // The forms follow the look by themselves: a burst of changes builds nothing.
    for (QEvent::Type type : {QEvent::LanguageChange, QEvent::PaletteChange}) {
        QEvent change(type);
        QApplication::sendEvent(&page, &change);
    }
    // Gives a rebuild posted for a later turn the chance to run. Without this the count below
    // would hold even if one were waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(made.size(), 3);
    EXPECT_EQ(switcher->shownPage(), made[2].data());
}

// A form whose making or placing resizes the page (its own size, a refresh that lays the page out)
// must not make a second compact form: the page's new width is applied once the form is in place.
TEST(CompactWideSwitcher, AResizeWhileAFormIsMadeOrPlacedMakesOneCompactForm)
{
    // Both ways of treating the wide form are crossed with both moments of the resize, so the body
    // runs for four combinations.
    for (const auto wideForm : {CompactWideSwitcher::WideForm::kept, CompactWideSwitcher::WideForm::madeAnew}) {
        for (const bool whilePlaced : {false, true}) {
            SCOPED_TRACE(std::string(wideForm == CompactWideSwitcher::WideForm::kept ? "kept" : "made anew")
                + (whilePlaced ? ", resized while placed" : ", resized while made"));
            QWidget page;
            QList<QPointer<QWidget>> compacts;
            // The event is handled inside this call. When a callback calls it, the switcher is
            // entered again while it is still busy with the first switch.
            const auto resize = [&](int width) {
                QResizeEvent event(QSize(width, 700), page.size());
                QApplication::sendEvent(&page, &event);
            };
            // At most one of the two callbacks resizes in a given run: makeCompact before it has
            // returned its form, so that the switcher cannot know the form yet, or placed once it
            // has.
            auto* switcher = new CompactWideSwitcher(&page, {.makeWide = [&] { return new QWidget(&page); },
                                                                .makeCompact = [&] {
                                                                    auto* form = new QWidget(&page);
                                                                    compacts.append(form);
                                                                    // Only the first form resizes the page. If the inner
                                                                    // resize made another form, that one would otherwise
                                                                    // resize again, and so on without end; with the
                                                                    // limit the test ends and the count shows 2.
                                                                    if (!whilePlaced && compacts.size() == 1)
                                                                        resize(560);
                                                                    return form;
                                                                },
                                                                .placed = [&](QWidget* form) {
                                                                    // The wide form can be placed before any compact one
                                                                    // exists. value(0) then gives a null pointer, which
                                                                    // matches no form, where indexing the empty list
                                                                    // would be out of range.
                                                                    if (whilePlaced && compacts.value(0) == form)
                                                                        resize(560);
                                                                },
                                                                .wide = wideForm});
            // Starts the switch at 599, and the callback sends 560 in the middle of it. Both
            // widths are compact, so one form must serve both.
            resize(599);
            EXPECT_EQ(compacts.size(), 1);
            EXPECT_EQ(switcher->layout(), PageLayout::compact);
            EXPECT_EQ(switcher->shownPage(), compacts.value(0).data());
            resize(800);
            EXPECT_EQ(switcher->compactPage(), nullptr);
            // Going back to the wide layout drops the compact form and makes no new one.
            EXPECT_EQ(compacts.size(), 1);
        }
    }
}

// The page's width chooses the form: a form whose contents are wider than the narrow width never
// holds the page (and its window) that wide, so that the window can narrow to the compact form.
TEST(CompactWideSwitcher, NoFormHoldsThePageWiderThanItsWidth)
{
    for (const auto wideForm : {CompactWideSwitcher::WideForm::kept, CompactWideSwitcher::WideForm::madeAnew}) {
        SCOPED_TRACE(wideForm == CompactWideSwitcher::WideForm::kept ? "kept" : "made anew");
        QWidget page;
        // A fixed field of 790 in a layout makes the form's minimum at least that wide, far above
        // the 560 the page is to reach. The same maker serves for both forms.
        const auto form = [&] {
            auto* made = new QWidget(&page);
            auto* row = new QHBoxLayout(made);
            auto* field = new QWidget(made);
            field->setFixedWidth(790);
            row->addWidget(field);
            return made;
        };
        auto* switcher = new CompactWideSwitcher(&page, {.makeWide = form, .makeCompact = form, .wide = wideForm});
        // A widget's minimum size hint comes from its layout. If the layout passed on the minimum
        // of the form in it, the value here would be 790 or more.
        EXPECT_LT(page.minimumSizeHint().width(), 560) << "the wide form";
        QResizeEvent narrow(QSize(560, 700), page.size());
        QApplication::sendEvent(&page, &narrow);
        // An ASSERT, because the check after it is about the compact form and would say nothing if
        // the wide one were still shown.
        ASSERT_EQ(switcher->layout(), PageLayout::compact);
        EXPECT_LT(page.minimumSizeHint().width(), 560) << "the compact form";
    }
}

TEST(CompactPageScaffold, LongTitleIsCutOnOneLineAndFrameCarriesBarsAndFloatingButton)
{
    ScaffoldFixture f;
    auto window = makeWindow(QSize(360, 640));
    const QString title = QStringLiteral("A very long page title that cannot possibly fit in the app bar");
    auto* action = new QToolButton;
    action->setObjectName(QStringLiteral("someAction"));
    auto* fab = new QPushButton(QStringLiteral("+"));
    fab->setObjectName(QStringLiteral("addFab"));
    auto* page = show(window.get(), new CompactPageScaffold(options(new QListWidget, title,
                                                                    [&](auto& o) {
                                                                        o.showNavigation = true;
                                                                        o.floatingButton = fab;
                                                                        o.actions = {action};
                                                                    }),
                                                            &f.router, &f.state));
    auto* label = child<QLabel>(page, "compactPageTitle");
    EXPECT_FALSE(label->wordWrap());
    // QLabel does not shorten its text by itself, so the ellipsis must be in the text it holds.
    // The next check measures that shortened text against the label's width.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    // The tooltip keeps the whole title, so what the cut hides can still be read.
    EXPECT_EQ(label->toolTip(), title);
    EXPECT_TRUE(action->isVisible());
    ASSERT_NE(page->navigationBar(), nullptr);
    EXPECT_TRUE(page->navigationBar()->isVisible());
    // The floating button sits in the bottom-right corner of the body, above the bottom bar.
    EXPECT_TRUE(fab->isVisible());
    EXPECT_LE(fab->geometry().bottom(), page->navigationBar()->geometry().top());
    // The window is 360 wide, so the button's left edge has to lie beyond 180.
    EXPECT_GT(fab->geometry().left(), page->width() / 2);

    // Neither option is set here: the bottom bar appears only on request.
    CompactPageScaffold bare(options(new QLabel, QStringLiteral("Short")), &f.router, &f.state);
    EXPECT_EQ(bare.navigationBar(), nullptr);
}

TEST(CompactPageScaffold, PullingDownAtTheTopRefreshesOnceAtATime)
{
    ScaffoldFixture f;
    auto window = makeWindow(QSize(420, 700));
    int refreshes = 0;
    // Each refresh waits on this promise, so the test decides how long the first one runs. Once it
    // is finished, waiting on it no longer holds anything up, and later refreshes end by
    // themselves.
    QPromise<void> gate;
    gate.start();
    const QFuture<void> released = gate.future();
    auto* list = new QListWidget;
    // Enough rows to overflow the window, so that the list can really be scrolled away from its
    // top.
    for (int i = 0; i < 100; ++i)
        list->addItem(QStringLiteral("row %1").arg(i));
    auto* page = show(window.get(), new CompactPageScaffold(options(list, QStringLiteral("List"),
                                                                    [&](auto& o) {
                                                                        o.onRefresh = [&]() -> QCoro::Task<> {
                                                                            ++refreshes;
                                                                            co_await released;
                                                                        };
                                                                    }),
                                                            &f.router, &f.state));
    // In a scroll area the viewport receives the mouse events, so the pull is played there and not
    // on the list itself.
    QWidget* viewport = list->viewport();
    // One whole gesture: press, a single move by the distance with the button held, release. It
    // starts from the same point each time.
    const auto pull = [&](int distance) {
        const QPoint start(50, 20);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
        // A move event names no button that caused it. The held one is given in the set of
        // buttons, and that is what marks this move as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, distance)),
                         QPointF(viewport->mapToGlobal(start + QPoint(0, distance))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, distance));
    };

    // Ten pixels short of the threshold, so letting go must start nothing. The later pulls go
    // twenty beyond it.
    pull(pullToRefreshDistance - 10);
    EXPECT_EQ(refreshes, 0);
    // Scrolled away from the top, a pull scrolls the list and does not refresh.
    list->verticalScrollBar()->setValue(10);
    pull(pullToRefreshDistance + 20);
    EXPECT_EQ(refreshes, 0);
    list->verticalScrollBar()->setValue(0);
    pull(pullToRefreshDistance + 20);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(page->isRefreshing());
    EXPECT_TRUE(child(page, "pullToRefreshIndicator")->isVisible());
    // The first refresh is still waiting at the gate, so this full pull must be dropped and not
    // queued: the total is 2 after the next refresh, not 3.
    pull(pullToRefreshDistance + 20);
    EXPECT_EQ(refreshes, 1);
    gate.finish();
    // The page learns of the end of the refresh through the event loop, so its state is waited
    // for.
    ASSERT_TRUE(eventually([&] { return !page->isRefreshing(); }));
    EXPECT_FALSE(child(page, "pullToRefreshIndicator")->isVisible());
    // Returns true because a refresh was started. The gate is already open, so this one needs no
    // further help to end.
    EXPECT_TRUE(page->triggerRefresh());
    ASSERT_TRUE(eventually([&] { return !page->isRefreshing(); }));
    EXPECT_EQ(refreshes, 2);

    CompactPageScaffold withoutRefresh(options(new QLabel, QStringLiteral("A")), &f.router, &f.state);
    // Without an onRefresh callback there is nothing to start, and the return value says so.
    EXPECT_FALSE(withoutRefresh.triggerRefresh());
}

TEST(NoSearchResultsView, FollowsTheLanguage)
{
    auto window = makeWindow(QSize(400, 300));
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(buildNoSearchResultsView());
    // The window is never shown in this test, so the texts are brought up to date by this call
    // before they are read.
    refreshFromScope(window.get());
    EXPECT_EQ(child<QLabel>(window.get(), "noSearchResultsTitle")->text(), QStringLiteral("No results found"));
    EXPECT_EQ(child<QLabel>(window.get(), "noSearchResultsHint")->text(), QStringLiteral("Try a different search term"));
    // No refresh call and no turn of the event loop follows, so the labels must take the new
    // language within this call.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(child<QLabel>(window.get(), "noSearchResultsTitle")->text(), QStringLiteral("Няма намерени резултати"));
    EXPECT_EQ(child<QLabel>(window.get(), "noSearchResultsHint")->text(), QStringLiteral("Опитайте с различна заявка"));
}

TEST(OpenInMaps, CoordinatesFirstThenAddressThenWebMapThenMessages)
{
    auto window = makeWindow(QSize(600, 400));
    // openInMaps is given the window and not this host, so its messages have to find their way
    // here through the window.
    auto* host = new MessageHost(window.get(), quorvane::testing::systemClock());
    window->show();
    // One call and what it must lead to. An empty opened means that no URL was opened, and an
    // empty message that none was shown.
    struct Case {
        const char* name;
        std::optional<QString> address;
        std::optional<double> lat, lng;
        QSet<QString> schemes;
        bool result;
        QString opened;
        QString message;
    };
    const QSet<QString> both{QStringLiteral("geo"), QStringLiteral("https")};
    // Without the geo scheme canOpenUrl refuses the first choice, which forces the step to the web
    // map.
    const QSet<QString> webOnly{QStringLiteral("https")};
    const std::vector<Case> cases{
        {"coordinates win over the address", QStringLiteral("Sofia"), 42.6977, 23.3219, both, true,
         QStringLiteral("geo:42.6977,23.3219?q=42.6977,23.3219"), {}},
        {"a whole number keeps its decimal", std::nullopt, 42.0, -8.5, both, true,
         QStringLiteral("geo:42.0,-8.5?q=42.0,-8.5"), {}},
        {"one coordinate missing falls back to the text", QStringLiteral("ул. Витоша 1, София & Co"), 42.6977,
         std::nullopt, both, true,
         QStringLiteral("geo:0,0?q=%D1%83%D0%BB.%20%D0%92%D0%B8%D1%82%D0%BE%D1%88%D0%B0%201%2C%20%D0%A1%D0%BE%D1%84%D0%B8%D1%8F%20%26%20Co"),
         {}},
        {"no geo handler: the web map with coordinates", std::nullopt, 42.5, 23.25, webOnly, true,
         QStringLiteral("https://www.google.com/maps/search/?api=1&query=42.5%2C23.25"), {}},
        {"no geo handler: the web map with the encoded text", QStringLiteral("A&B #1?x=y"), std::nullopt,
         std::nullopt, webOnly, true, QStringLiteral("https://www.google.com/maps/search/?api=1&query=A%26B%20%231%3Fx%3Dy"),
         {}},
        {"nothing to show", QString(), std::nullopt, 23.0, both, false, {},
         QStringLiteral("No address or coordinates provided")},
        {"nothing opens", QStringLiteral("Sofia"), std::nullopt, std::nullopt, {}, false, {},
         QStringLiteral("Could not open the maps app")},
    };
    for (const Case& c : cases) {
        // A new opener for each case, so the first entry in opened belongs to this call.
        RecordingOpener opener;
        opener.openableSchemes = c.schemes;
        // Messages from an earlier case must not be read as this one's, so they are dismissed
        // until the host shows none.
        while (!host->currentText().isEmpty())
            host->dismissCurrent();
        EXPECT_EQ(openInMaps(window.get(), opener, c.address, c.lat, c.lng), c.result) << c.name;
        // value(0) gives an empty string when nothing was opened, which matches the empty
        // expectation of the failing cases.
        EXPECT_EQ(opener.opened.value(0), c.opened) << c.name;
        EXPECT_EQ(host->currentText(), c.message) << c.name;
    }
    // The exception must not leave openInMaps: it becomes a false result and a message that ends
    // with the exception's own text.
    RecordingOpener broken;
    broken.throws = true;
    host->dismissCurrent();
    EXPECT_FALSE(openInMaps(window.get(), broken, QStringLiteral("Sofia"), std::nullopt, std::nullopt));
    EXPECT_EQ(host->currentText(), QStringLiteral("Failed to open maps: launcher broken"));

    // Bulgarian, and no message once the screen is gone.
    AppStrings::setScope(window.get(), Language::bulgarian);
    host->dismissCurrent();
    RecordingOpener none;
    none.openableSchemes.clear();
    // No scheme can be opened here either, yet the message is about the missing address: the input
    // is judged before the handlers.
    EXPECT_FALSE(openInMaps(window.get(), none, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(host->currentText(), QStringLiteral("Не са предоставени адрес или координати"));
    // With no window there is nowhere to show a message. The call must still return false and must
    // not touch the null pointer.
    EXPECT_FALSE(openInMaps(nullptr, none, QStringLiteral("Sofia"), std::nullopt, std::nullopt));
}

TEST(Screenshots, CompactPageScaffoldWithNoResultsInBothThemesAndLanguages)
{
    ensureFonts();
    ScaffoldFixture f;
    f.router.go(QStringLiteral("/people"));
    // The pushed page gives the frame a back button, so the pictures show it. Nothing navigates
    // afterwards, so one history serves all four.
    f.router.push(QStringLiteral("/people/addresses"));
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            // A new window for each combination, destroyed with its page at the end of the round
            // and before the fixture.
            auto window = std::make_unique<QWidget>();
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            // The palette belongs to the whole application, while applyTheme below works on this
            // window. Both are set so that they agree in the picture.
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, window.get());
            AppStrings::setScope(window.get(), language);
            window->resize(400, 720);
            auto* fab = new QPushButton(QStringLiteral("+"));
            fab->setProperty("variant", "filled");
            fab->setFixedSize(56, 56);
            auto* page = show(window.get(), new CompactPageScaffold(options(buildNoSearchResultsView(),
                                                                            language == Language::english
                                                                                ? QStringLiteral("Addresses")
                                                                                : QStringLiteral("Адреси"),
                                                                            [&](auto& o) {
                                                                                o.showNavigation = true;
                                                                                o.floatingButton = fab;
                                                                                o.onRefresh = []() -> QCoro::Task<> {
                                                                                    co_return;
                                                                                };
                                                                            }),
                                                                    &f.router, &f.state));
            refreshFromScope(window.get());
            // The posted layouts are done before the picture.
            EXPECT_TRUE(untilStill(page));
            // The names differ by theme and language, for example
            // compact-page-scaffold-dark-bg.png, so no picture overwrites another in the same run.
            const QString file = QStringLiteral("compact-page-scaffold-%1-%2.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                          language == Language::english ? QStringLiteral("en") : QStringLiteral("bg"));
            // save() reports failure only through its result, so a picture that could not be
            // written fails the test here.
            EXPECT_TRUE(page->grab().save(QDir(screenshotDir()).filePath(file)));
        }
    }
    // The last round leaves the dark palette on the application, and tests that run later in the
    // same process would inherit it.
    QApplication::setPalette(buildLightTheme().qpalette());
}

namespace {

QKeyEvent f5(QEvent::Type type, bool repeat)
{
    // The event is returned as an unnamed temporary and so is built directly in the caller's
    // variable. Putting it in a local first would need a copy, which Qt events do not offer to
    // outside code.
    return QKeyEvent(type, Qt::Key_F5, Qt::NoModifier, QString(), repeat);
}

} // namespace

TEST(RefreshablePage, PullAndF5RefreshOnceAtATime)
{
    auto window = makeWindow(QSize(420, 700));
    int refreshes = 0;
    // Holds the first refresh open as in the scaffold's test, so that the repeated keys arrive
    // while it is still running.
    QPromise<void> gate;
    gate.start();
    const QFuture<void> released = gate.future();
    auto* list = new QListWidget;
    for (int i = 0; i < 50; ++i)
        list->addItem(QStringLiteral("row %1").arg(i));
    auto* page = new RefreshablePage([&]() -> QCoro::Task<> {
        ++refreshes;
        co_await released;
    }, list, window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(page);
    window->show();
    // The app bar is still among the page's children and is only hidden, so it can be looked up
    // here.
    EXPECT_FALSE(child(page, "compactPageAppBar")->isVisible()) << "no header of its own";

    // F5 inside the page starts one refresh; its repeats while held start none, nor does F5 again
    // while the first runs. Other keys pass on.
    list->setFocus();
    // The key goes to the focused list and not to the page, so this also checks that F5 is taken
    // when it is pressed in the content. An accepted event tells Qt that it has been dealt with.
    QKeyEvent down = f5(QEvent::KeyPress, false);
    QApplication::sendEvent(list, &down);
    EXPECT_TRUE(down.isAccepted());
    EXPECT_EQ(refreshes, 1);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat = f5(QEvent::KeyPress, true);
        QApplication::sendEvent(list, &repeat);
    }
    // A new press and not a repeat, so what stops it is the refresh still running, not the repeat
    // flag.
    QApplication::sendEvent(list, &down);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(child(page, "pullToRefreshIndicator")->isVisible());
    gate.finish();
    ASSERT_TRUE(eventually([&] { return !page->isRefreshing(); }));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1) << "other keys reach the content";

    // A pull down at the top refreshes as the scaffold's does.
    QWidget* viewport = list->viewport();
    const QPoint start(50, 20);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, pullToRefreshDistance + 20)),
        QPointF(viewport->mapToGlobal(start + QPoint(0, pullToRefreshDistance + 20))), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, pullToRefreshDistance + 20));
    // Both conditions are needed: the page is also not refreshing before the pull has taken
    // effect, so the count shows that the second refresh has begun. The gate is open, so it ends
    // by itself.
    ASSERT_TRUE(eventually([&] { return refreshes == 2 && !page->isRefreshing(); }));

    auto* card = new PanelCard(new QLabel(QStringLiteral("Section")), window.get());
    layout->addWidget(card);
    // Lets the window lay out the new card, so that the picture taken below has its final size.
    QCoreApplication::processEvents();
    EXPECT_EQ(card->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    EXPECT_EQ(card->borderColor(), buildLightTheme().scheme.outlineVariant);
    // Samples the leftmost column halfway down, where the side border runs clear of the corners.
    // Comparing rgb() values leaves the alpha out.
    EXPECT_EQ(card->grab().toImage().pixelColor(0, card->height() / 2).rgb(), buildLightTheme().scheme.outlineVariant.rgb());
    // The theme is set on the window, not on the card, and no events are processed before the
    // check: the new border colour must reach the card within this call.
    applyTheme(buildDarkTheme(), window.get());
    EXPECT_EQ(card->borderColor(), buildDarkTheme().scheme.outlineVariant) << "follows the theme";
}

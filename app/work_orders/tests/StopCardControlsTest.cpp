// The stop card header's breakpoints and its completion box: the state's word as tooltip, beside
// the box only on wide headers.

#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/StopCardParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

TEST(StopCardHeaderModeTest, Breakpoints)
{
    // The mode's three flags, in order: the second row in use (below 480), more controls moved
    // down to it (compact and below 300), and the completion word allowed (from 640). The scale
    // stretches the limits: at 1.3, 300 becomes 390, so a compact header of 350 counts as narrower
    // than 300.
    const struct {
        int width;
        bool compact;
        double scale;
        StopCardHeaderMode mode;
    } cases[] = {
        {299, true, 1.0, {true, true, false}},
        {300, true, 1.0, {true, false, false}},
        {299, false, 1.0, {true, false, false}},
        {350, true, 1.3, {true, true, false}},
        {479, false, 1.0, {true, false, false}},
        {480, false, 1.0, {false, false, false}},
        {639, false, 1.0, {false, false, false}},
        {640, false, 1.0, {false, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stopCardHeaderMode(c.width, c.compact, c.scale), c.mode) << c.width << " " << c.compact << " " << c.scale;
}

TEST(StopCardHeaderModeTest, TheCompletionWordShowsBesideTheBoxWhenWide)
{
    auto window = testing::makeWindow(QSize(800, 200));
    auto* layout = new QVBoxLayout(window.get());
    auto* header = new StopCardHeader(nullptr, {.completion = true, .addNote = false},
        window.get());
    layout->addWidget(header);
    // The first argument is the stop's index from zero, so 2 is shown as "3" below; the third says
    // whether the stop is completed, which picks between "Mark Complete" and "Completed".
    header->setState(2, ActivityType::loading, false, true, true, true);
    window->show();
    auto* box = child<QCheckBox>(header, "activity-completed");
    // The layout sets the header's width some time after show(), so the width is awaited before
    // anything that depends on it is checked.
    ASSERT_TRUE(testing::eventually([&] { return header->width() >= 640; }));
    EXPECT_TRUE(testing::eventually([&] { return box->text() == u"Mark Complete"_s; }));
    EXPECT_EQ(box->toolTip(), u"Mark Complete"_s);
    header->setState(2, ActivityType::loading, true, true, true, true);
    EXPECT_EQ(box->text(), u"Completed"_s);
    // The header fills the window through the layout, so a 500 px window takes it below 640; the
    // tooltip then carries the state's word alone.
    window->resize(500, 200);
    ASSERT_TRUE(testing::eventually([&] { return box->text().isEmpty(); })) << "only the box below 640 px";
    EXPECT_EQ(box->toolTip(), u"Completed"_s);
    // No setState follows, so the header has to pick up the new language by itself; the badge's
    // accessible name below depends on this too.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_TRUE(testing::eventually([&] { return box->toolTip() == QString::fromUtf8("Завършени"); }));

    // On a compact screen the third stop's number stands in the header, under its key.
    auto* badge = header->findChild<QLabel*>(u"activity-header-number-2"_s);
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisible()) << "the window is 500 px wide";
    EXPECT_EQ(badge->text(), u"3"_s);
    EXPECT_EQ(badge->accessibleName(), QString::fromUtf8("Дейност 3"));
    window->resize(800, 200);
    EXPECT_TRUE(testing::eventually([&] { return !badge->isVisible(); })) << "wider screens show it beside the card";
}

// A word too long for the row (Bulgarian's "Маркирай като завършено" beside the note, the handle
// and Delete at 700 px) stays off, so the row never grows past its header; wider, it shows.
TEST(StopCardHeaderModeTest, TheCompletionWordStaysOffWhenTheRowWouldNotHoldIt)
{
    auto window = testing::makeWindow(QSize(700, 200));
    AppStrings::setScope(window.get(), Language::bulgarian);
    auto* layout = new QVBoxLayout(window.get());
    auto* handle = new QWidget;
    handle->setFixedSize(24, 24);
    auto* header = new StopCardHeader(handle, {.completion = true, .addNote = true}, window.get());
    layout->addWidget(header);
    header->setState(1, ActivityType::unloading, false, true, true, true);
    window->show();
    auto* box = child<QCheckBox>(header, "activity-completed");
    // At 640 or more the breakpoint would allow the word, so the empty text checked below comes
    // from the lack of room.
    ASSERT_TRUE(testing::eventually([&] { return header->width() >= 640; }));
    const QString word = QString::fromUtf8("Маркирай като завършено");
    // The size hint is that of the row without the word, and the word's advance in the box's own
    // font is added to it.
    const int needed = header->sizeHint().width() + QFontMetrics(box->font()).horizontalAdvance(word);
    // Font widths differ between machines; where the word would fit, the test stops here instead
    // of checking the wrong case.
    ASSERT_GT(needed, header->width()) << "the case needs a row that cannot hold the word";
    EXPECT_TRUE(testing::eventually([&] { return box->text().isEmpty(); }));
    EXPECT_EQ(box->toolTip(), word);
    EXPECT_LE(header->minimumSizeHint().width(), header->width());
    // The header is narrower than the window by the layout's margins, so the extra 60 px leave
    // room for those and for spacing around the word.
    window->resize(needed + 60, 200);
    EXPECT_TRUE(testing::eventually([&] { return box->text() == word; }));
}

// Where the header's controls stand at each width: one row when wide enough, "Add note" alone on
// a second row below 480 px, and on a compact screen below 300 px the completion box, drag handle
// and Delete behind it.
TEST(StopCardHeaderModeTest, ControlsMoveToASecondRowAsTheHeaderNarrows)
{
    // The window's width decides whether the screen is compact, the header's own width which
    // breakpoint applies, so the two are set apart.
    struct Case {
        int window;
        int header;
        bool secondRow;
        bool removeBelow;
        bool noteBelow;
    };
    // The widths sit on either side of the limits: 479 is one short of 480, and 290 in a 599 px
    // window is compact and below 300, the one case that also moves Delete and the handle.
    const Case cases[] = {
        {1000, 700, false, false, false},
        {1000, 479, true, false, true},
        {599, 320, true, false, true},
        {599, 290, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        auto window = testing::makeWindow(QSize(c.window, 200));
        auto* handle = new QLabel(u"::"_s, window.get());
        handle->setObjectName(u"activity-drag-handle"_s);
        auto* header = new StopCardHeader(handle,
            {.completion = true, .addNote = true},
            window.get());
        // No layout manages the header here, so the width given stays as it is, whatever the
        // window's size.
        header->setGeometry(0, 0, c.header, 90);
        header->setState(0, ActivityType::unloading, false, true, true, true);
        window->show();
        auto* second = child<QWidget>(header, "activity-card-header-second-row");
        // Placement happens after show(), so both the placed mode and the final width are awaited
        // before asking which row holds a control.
        ASSERT_TRUE(testing::eventually([&] { return header->placedMode() && header->width() == c.header; }));
        EXPECT_EQ(second->isVisible(), c.secondRow);
        auto* remove = child<QWidget>(header, "activity-remove");
        // The rows are told apart by parentage: a control that moves down becomes a descendant of
        // the second row's widget.
        EXPECT_EQ(second->isAncestorOf(remove), c.removeBelow);
        EXPECT_EQ(second->isAncestorOf(handle), c.removeBelow);
        EXPECT_EQ(second->isAncestorOf(child<QWidget>(header, "activity-add-note")), c.noteBelow);
        if (c.removeBelow) {
            // The two controls have different parents here, so their positions are mapped to the
            // header before they are compared.
            EXPECT_GT(remove->mapTo(header, QPoint()).y(), child<QWidget>(header, "activity-type")->mapTo(header, QPoint()).y());
        }
    }

    // Without a note to add, a narrow header keeps to one row.
    auto window = testing::makeWindow(QSize(1000, 200));
    auto* header = new StopCardHeader(nullptr, {.completion = false, .addNote = true}, window.get());
    // 470 is below 480, so the width alone would call for a second row; the flags passed to
    // setState leave no note to put there, although addNote is true.
    header->setGeometry(0, 0, 470, 90);
    header->setState(0, ActivityType::loading, false, false, false, false);
    window->show();
    ASSERT_TRUE(testing::eventually([&] { return header->placedMode().has_value(); }));
    EXPECT_FALSE(child<QWidget>(header, "activity-card-header-second-row")->isVisible());
}

// Each control says what the user did; choosing the type the stop already has says nothing, and
// a header without the completion box or "Add note" shows neither.
TEST(StopCardHeaderModeTest, TheControlsSignalWhatTheUserDid)
{
    auto window = testing::makeWindow(QSize(800, 200));
    auto* header = new StopCardHeader(nullptr, {.completion = true, .addNote = true}, window.get());
    header->setGeometry(0, 0, 700, 90);
    header->setState(0, ActivityType::loading, false, true, true, true);
    window->show();
    QList<ActivityType> types;
    QList<bool> completions;
    int removals = 0;
    int notes = 0;
    QObject::connect(header, &StopCardHeader::typeChanged, [&](ActivityType t) { types.append(t); });
    QObject::connect(header, &StopCardHeader::completedChanged, [&](bool on) { completions.append(on); });
    QObject::connect(header, &StopCardHeader::removeRequested, [&] { ++removals; });
    QObject::connect(header, &StopCardHeader::addNoteRequested, [&] { ++notes; });

    auto* type = child<QComboBox>(header, "activity-type");
    // Qt emits activated for a user's choice even when the index stays the same. The header
    // started as loading, so this repeats the current type.
    Q_EMIT type->activated(type->findData(int(ActivityType::loading)));
    EXPECT_TRUE(types.isEmpty());
    const int unloading = type->findData(int(ActivityType::unloading));
    // setCurrentIndex does not emit activated, so a user's choice takes both steps: move the
    // index, then emit the signal.
    type->setCurrentIndex(unloading);
    Q_EMIT type->activated(unloading);
    testing::click(child<QCheckBox>(header, "activity-completed"));
    testing::click(child<QPushButton>(header, "activity-add-note"));
    testing::click(child<QToolButton>(header, "activity-remove"));
    EXPECT_EQ(types, QList<ActivityType>{ActivityType::unloading});
    // The stop started as not completed, so one click reports true.
    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(removals, 1);

    auto* plain = new StopCardHeader(nullptr, {.completion = false, .addNote = false}, window.get());
    // The state flags are all true here, so what hides the two controls is the options given to
    // the constructor.
    plain->setState(1, ActivityType::unloading, false, true, true, true);
    // A child added to a window already on screen stays hidden until shown; without this,
    // isVisible() would be false for any control and the checks below would prove nothing.
    plain->show();
    EXPECT_FALSE(child<QCheckBox>(plain, "activity-completed")->isVisible());
    EXPECT_FALSE(child<QPushButton>(plain, "activity-add-note")->isVisible());
}

} // namespace
} // namespace quorvane

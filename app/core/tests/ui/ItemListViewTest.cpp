// The list models with keyed rows and the item list view: a new list becomes removals, insertions
// and changes (a reset only for a new order), and the view's taps on items and their areas, long
// presses, swipes, room below the items and height of its items.

#include "UiTestSupport.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Drives a keyed list model and the view over it with small rows made of an id and a name. The
// model tests pass a change to recorded(), which logs the signals it causes as text to compare
// with the expected log. The view tests share ListFixture, which shows a small window of 40 px
// items and sends mouse events to the view's viewport. Tests that set margins or gaps call
// doItemsLayout() before they read any geometry.
struct Stop {
    QString id;
    QString name;
    // Compares the name as well as the id, so a renamed stop keeps its key and yet differs as a
    // row. Comparing whole lists with EXPECT_EQ relies on it too.
    bool operator==(const Stop&) const = default;
};

class StopModel : public KeyedListModel<Stop> {
public:
    using KeyedListModel::KeyedListModel;
    using KeyedListModel::setSelectedKey;
    // Gives text for the display role and an empty value for other roles, so the tests read the
    // selection through isSelected() and not through data().
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(at(index.row()).name) : QVariant();
    }

protected:
    // The id alone is the key: "b" and "b*" share the key "b", which makes a rename a change and
    // not a removal with an insertion.
    QString keyOf(const Stop& stop) const override { return stop.id; }
};

// "a" is the stop a named "a"; "a*" the same stop renamed.
QList<Stop> stops(const QStringList& names)
{
    QList<Stop> out;
    for (const QString& name : names)
        out.append({name.left(1), name});
    return out;
}

// What the model told its views, in order.
QStringList recorded(StopModel& model, const std::function<void()>& change)
{
    QStringList log;
    // Context object of the connections: they end with it on return, so no lambda keeps a
    // reference to the finished log and a later recording on the same model starts with its own
    // connections.
    QObject scope;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &scope,
                     [&](const QModelIndex&, int first, int last) { log << u"insert %1-%2"_qs.arg(first).arg(last); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &scope,
                     [&](const QModelIndex&, int first, int last) { log << u"remove %1-%2"_qs.arg(first).arg(last); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &scope,
                     [&](const QModelIndex& first, const QModelIndex& last) {
                         // Both ends of a range are inclusive: "change 1-1" is one row.
                         log << u"change %1-%2"_qs.arg(first.row()).arg(last.row());
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &scope, [&] { log << u"reset"_qs; });
    change();
    return log;
}

TEST(KeyedListModel, ANewListBecomesTheSmallestChangesAViewCanFollow)
{
    struct Case {
        const char* what;
        QStringList before;
        QStringList after;
        QStringList log;
    };
    // Removals run from the end, so the row numbers before them stay valid: from a, b, c to b, d*
    // row 2 goes, then row 0, and d* enters at 1 after b. Insertions run from the front and carry
    // the numbers of the final list: b, e takes a at 0, then c and d at 2-3.
    const Case cases[] = {
        {"the same rows", {"a", "b"}, {"a", "b"}, {}},
        {"a renamed row", {"a", "b", "c"}, {"a", "b*", "c"}, {"change 1-1"}},
        {"two runs removed, the last first", {"a", "b", "c", "d", "e"}, {"a", "c"}, {"remove 3-4", "remove 1-1"}},
        {"rows added before and between", {"b", "e"}, {"a", "b", "c", "d", "e"}, {"insert 0-0", "insert 2-3"}},
        {"a search that narrows and widens", {"a", "b", "c"}, {"b", "d*"}, {"remove 2-2", "remove 0-0", "insert 1-1"}},
        {"kept rows in a new order", {"a", "b", "c"}, {"c", "a", "b"}, {"reset"}},
        {"a key twice", {"a"}, {"a", "a*"}, {"reset"}},
        {"from none", {}, {"a", "b"}, {"insert 0-1"}},
        {"to none", {"a", "b"}, {}, {"remove 0-1"}},
    };
    for (const Case& c : cases) {
        StopModel model;
        // Attached while the model is empty, so it watches the first fill as well as the change
        // under test, and aborts on a broken model rule.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(stops(c.before));
        EXPECT_EQ(recorded(model, [&] { model.setRows(stops(c.after)); }), c.log) << c.what;
        // A right log does not prove right contents, so the rows are compared too.
        EXPECT_EQ(model.rows(), stops(c.after)) << c.what;
    }
}

TEST(KeyedListModel, RemovesOneRowByItsKey)
{
    StopModel model;
    model.setRows(stops({"a", "b", "c"}));
    EXPECT_EQ(recorded(model, [&] { EXPECT_TRUE(model.removeKey(u"b"_qs)); }), QStringList{u"remove 1-1"_qs});
    EXPECT_FALSE(model.removeKey(u"b"_qs));
    // With b gone, c has moved up from row 2 to row 1.
    EXPECT_EQ(model.rowOfKey(u"c"_qs), 1);
    EXPECT_EQ(model.rowOfKey(u"b"_qs), -1);
}

TEST(KeyedListModel, TheSelectionStaysWithItsKey)
{
    StopModel model;
    model.setRows(stops({"a", "b", "c"}));
    // Nothing was selected before, so a single row changes.
    EXPECT_EQ(recorded(model, [&] { model.setSelectedKey(u"b"_qs, Qt::CheckStateRole); }), QStringList{u"change 1-1"_qs});
    EXPECT_EQ(recorded(model, [&] { model.setSelectedKey(u"c"_qs, Qt::CheckStateRole); }),
              (QStringList{u"change 1-1"_qs, u"change 2-2"_qs}))
        << "the row it leaves and the row it reaches";
    EXPECT_EQ(recorded(model, [&] { model.setSelectedKey(u"c"_qs, Qt::CheckStateRole); }), QStringList());
    model.setRows(stops({"c", "d"}));
    // The selected c has moved from row 2 to row 0 and is still the selected one, as the selection
    // follows the key and not the row number.
    EXPECT_TRUE(model.isSelected(0));
    EXPECT_FALSE(model.isSelected(1));
    EXPECT_EQ(StopModel::rowAt(model.index(1))->name, u"d"_qs);
    EXPECT_EQ(StopModel::rowAt(QModelIndex()), nullptr);
}

// Items 40 px tall with a button in their last 30 px.
class ButtonDelegate : public ItemDelegate {
public:
    using ItemDelegate::ItemDelegate;
    // Has to differ from ItemDelegate::body, since taps and long presses report the area as a
    // plain number.
    static constexpr int button = 1;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return itemSize(option, index, 40);
    }
    QList<Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect frame = itemFrame(option, index);
        // right() is the last pixel inside the frame, so starting 29 px before it makes a 30 px
        // wide area end exactly on the edge. Vertically 5 + 30 + 5 fills the 40 px item.
        return {{button, QRect(frame.right() - 29, frame.top() + 5, 30, 30), u"Press"_qs}};
    }
};

// The window owns the view, and the view owns the model and the delegate, so the raw pointers are
// valid for as long as the fixture holds its window.
struct ListFixture {
    ListFixture(int rows = 3)
    {
        window = testing::makeWindow(QSize(300, 200));
        view = new ItemListView(window.get());
        view->resize(300, 200);
        model = new StopModel(view);
        QStringList names;
        for (int i = 0; i < rows; ++i)
            names << QString(QChar(u'a' + i));
        model->setRows(stops(names));
        view->setModel(model);
        view->setItemDelegate(new ButtonDelegate(view));
        window->show();
        // An ASSERT_ macro returns from its function and cannot be used in a constructor, hence
        // EXPECT_ here.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QModelIndex row(int r) const { return model->index(r); }
    void click(QPoint at) const { QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at); }
    void drag(int row, int dx) const
    {
        const QRect rect = view->visualRect(model->index(row));
        // Starts 40 px in from the right edge, just left of the 30 px button, so that the press
        // lands on the item's body.
        const QPoint from(rect.right() - 40, rect.center().y());
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(view->viewport(), from + QPoint(dx * step / 4, 0));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    }

    std::unique_ptr<QWidget> window;
    ItemListView* view;
    StopModel* model;
};

TEST(ItemListView, TapsReachTheItemOrItsAreaNotTheMargins)
{
    ListFixture f;
    f.view->setItemMargins(QMargins(12, 8, 12, 20));
    f.view->doItemsLayout();
    QSignalSpy taps(f.view, &ItemListView::tapped);
    const QRect second = f.view->visualRect(f.row(1));
    f.click(second.center());
    f.click(f.view->areaRect(f.row(1), ButtonDelegate::button).center());
    // visualRect() includes the margins, so 4 px from its left lies within the 12 px left margin.
    f.click(QPoint(second.left() + 4, second.center().y()));
    ASSERT_EQ(taps.size(), 2) << "the margin takes no tap";
    EXPECT_EQ(taps[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(taps[0][1].toInt(), ItemDelegate::body);
    EXPECT_EQ(taps[1][1].toInt(), ButtonDelegate::button);
    EXPECT_EQ(f.view->areaAt(f.row(1), QPoint(second.left() + 4, second.center().y())), std::nullopt);
    EXPECT_TRUE(f.view->areaRect(f.row(1), 7).isEmpty()) << "an area the item does not have";
}

TEST(ItemListView, MarginsAroundTheItemsAndGapsBetweenScrollWithThem)
{
    ListFixture f;
    f.view->setItemMargins(QMargins(12, 8, 12, 100));
    f.view->setItemGap(6);
    f.view->doItemsLayout();
    const int width = f.view->viewport()->width();
    EXPECT_EQ(f.view->itemWidth(), width - 24);
    EXPECT_EQ(f.view->areaRect(f.row(0), ItemDelegate::body), QRect(12, 8, width - 24, 40));
    EXPECT_EQ(f.view->areaRect(f.row(1), ItemDelegate::body), QRect(12, 8 + 40 + 6, width - 24, 40));
    // The last row's rectangle takes in the bottom margin: 8 + 120 + 12 + 100 = 240, with 1 added
    // because bottom() is inclusive.
    EXPECT_EQ(f.view->visualRect(f.row(2)).bottom() + 1, 8 + 3 * 40 + 2 * 6 + 100) << "the room below the last";
    EXPECT_EQ(f.view->verticalScrollBar()->maximum(), 8 + 3 * 40 + 2 * 6 + 100 - f.view->viewport()->height());
}

TEST(ItemListView, ContextMenuIsALongPressOnlyWhenAsked)
{
    ListFixture f;
    QSignalSpy presses(f.view, &ItemListView::longPressed);
    const QPoint at = f.view->areaRect(f.row(2), ButtonDelegate::button).center();
    const auto menu = [&] {
        // Sent straight to the viewport and handled before sendEvent() returns, so the spy can be
        // read at once.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(f.view->viewport(), &event);
    };
    menu();
    EXPECT_EQ(presses.size(), 0);
    f.view->setLongPress(ItemListView::LongPress::contextMenu);
    menu();
    ASSERT_EQ(presses.size(), 1);
    EXPECT_EQ(presses[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(presses[0][1].toInt(), ButtonDelegate::button);
}

TEST(ItemListView, ASwipeBeyondItsShareIsHeldUntilItSpringsBack)
{
    ListFixture f;
    QSignalSpy swipes(f.view, &ItemListView::swiped);
    QSignalSpy taps(f.view, &ItemListView::tapped);
    f.drag(0, -200);
    EXPECT_EQ(swipes.size(), 0) << "swiping is off";
    EXPECT_EQ(taps.size(), 0) << "a drag is no tap";

    // Half of a view about 300 px wide is about 150 px: the drag of 100 falls short and the one of
    // 200 passes.
    f.view->setSwipeFraction(0.5);
    f.drag(0, -100);
    EXPECT_EQ(swipes.size(), 0) << "short of half the width";
    EXPECT_EQ(f.view->swipeOffset(), 0);
    f.drag(1, -200);
    ASSERT_EQ(swipes.size(), 1);
    EXPECT_EQ(swipes[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(f.view->swipedIndex(), f.row(1));
    EXPECT_EQ(f.view->swipeOffset(), -200) << "held where it was let go";
    f.view->springBack();
    EXPECT_EQ(f.view->swipeOffset(), 0);

    // Row 2, which holds the key c, is still held at its offset when it is removed.
    f.drag(2, -200);
    EXPECT_TRUE(f.model->removeKey(u"c"_qs));
    EXPECT_FALSE(f.view->swipedIndex().isValid()) << "a swiped row that left the model is let go";
    EXPECT_EQ(f.view->swipeOffset(), 0);
}

TEST(ItemListView, AHeightThatFitsItsItems)
{
    ListFixture f(5);
    f.view->setFitsContents(true);
    f.view->setItemGap(8);
    f.view->doItemsLayout();
    // 5 * 40 + 4 * 8 = 232, more than the 200 px the view was given: the hint follows the items,
    // with gaps between them but none after the last.
    EXPECT_EQ(f.view->sizeHint().height(), 5 * 40 + 4 * 8);
    f.model->removeKey(u"e"_qs);
    f.view->doItemsLayout();
    EXPECT_EQ(f.view->sizeHint().height(), 4 * 40 + 3 * 8);
}

} // namespace
} // namespace quorvane

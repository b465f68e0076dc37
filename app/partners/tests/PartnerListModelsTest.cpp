// The customer and address lists without a window: the models' rows, roles, selection and changes,
// and the delegates' heights, areas and what they paint.

#include "core/tests/ui/DelegateBench.h"
#include "core/ui/PlainToolTip.h"
#include "partners/ui/AddressCardDelegate.h"
#include "partners/ui/AddressListModel.h"
#include "partners/ui/AddressRowDelegate.h"
#include "partners/ui/CustomerCardDelegate.h"
#include "partners/ui/CustomerRowDelegate.h"
#include "partners/ui/CustomerRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QToolTip>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Leaves phone and address absent, not empty, unless given: the models and delegates below treat a
// missing value in its own way. Only the name is read as UTF-8, so the other texts must stay
// within Latin-1.
Customer customer(const char* id, const char* name, const char* email = "", std::optional<QString> phone = {},
                  std::optional<QString> address = {})
{
    Customer c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromUtf8(name);
    c.email = QString::fromLatin1(email);
    c.phoneNumber = std::move(phone);
    c.address = std::move(address);
    return c;
}

// The bench of a delegate over `Model`, its rows found by number.
template<typename Model>
struct Lists {
    int height(ItemDelegate& delegate, int row) { return bench.height(delegate, model.index(row)); }
    QHash<int, QRect> areas(ItemDelegate& delegate, int row) { return bench.areas(delegate, model.index(row)); }
    QImage painted(ItemDelegate& delegate, int row) { return bench.painted(delegate, model.index(row)); }

    // Must stay above bench, which takes its address: members are built in this order and
    // destroyed in reverse, so the model outlives the bench.
    Model model;
    testing::DelegateBench bench{&model};
};

TEST(CustomerRowsModel, RolesSelectionAndChangedRows)
{
    CustomerRowsModel model;
    // Watches the model through the whole test and aborts at the first signal or index that breaks
    // the rules of QAbstractItemModel. It is attached while the model is still empty, so the first
    // fill is checked as well.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setCustomers({customer("c1", "Acme", "office@acme.bg", u"+359 88"_qs), customer("c2", "Beta", "", std::nullopt, u"Ruse"_qs)},
                       u"c2"_qs);
    const QModelIndex acme = model.index(0);
    EXPECT_EQ(acme.data().toString(), u"Acme"_qs);
    EXPECT_EQ(acme.data(Qt::ToolTipRole).toString(), u"office@acme.bg"_qs);
    EXPECT_EQ(acme.data(CustomerRowsModel::idRole).toString(), u"c1"_qs);
    EXPECT_EQ(acme.data(CustomerRowsModel::phoneRole).toString(), u"+359 88"_qs);
    // A missing address gives an invalid QVariant, not an empty string.
    EXPECT_FALSE(acme.data(CustomerRowsModel::addressRole).isValid());
    EXPECT_FALSE(acme.data(CustomerRowsModel::selectedRole).toBool());
    EXPECT_TRUE(model.index(1).data(CustomerRowsModel::selectedRole).toBool());

    // Another selection and a renamed customer report their rows only.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Both spies start after the first fill, so they count the second call alone.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The same ids in the same order, so the model can report changed rows. A reset would make an
    // attached view lose its current item and selection.
    model.setCustomers({customer("c1", "Acme Ltd", "office@acme.bg", u"+359 88"_qs), customer("c2", "Beta", "", std::nullopt, u"Ruse"_qs)},
                       u"c1"_qs);
    EXPECT_EQ(reset.size(), 0);
    QList<int> rows;
    // Argument 0 of dataChanged is the top left index; the bottom right one is not looked at.
    for (const QList<QVariant>& signal : changed)
        rows << signal[0].value<QModelIndex>().row();
    EXPECT_EQ(rows, (QList<int>{0, 0, 1})) << "the rename, then the selection coming to it from the other row";
    EXPECT_TRUE(model.isSelected(0));

    // Removes the selected customer, after which Beta moves up from row 1 to row 0.
    EXPECT_TRUE(model.removeKey(u"c1"_qs));
    EXPECT_EQ(model.rowOfCustomer(u"c2"_qs), 0);
    EXPECT_EQ(CustomerRowsModel::rowAt(model.index(0))->name, u"Beta"_qs);
    QStandardItemModel other(1, 1);
    // An index of another model gives null instead of a row read through the wrong type.
    EXPECT_EQ(CustomerRowsModel::rowAt(other.index(0, 0)), nullptr);
}

TEST(CustomerCardDelegate, ActionsOnlyForValuesThatCanBeOpened)
{
    Lists<CustomerRowsModel> lists;
    CustomerCardDelegate links(true);
    CustomerCardDelegate plain(false);
    // Row 0 has nothing to open, row 1 has phone, e-mail and address, and row 2 has the e-mail
    // alone. The address of row 1 adds no area: on this card it is text, not a link. A phone or an
    // e-mail brings two areas each, the button and the link.
    lists.model.setCustomers({customer("c1", "Zeta"), customer("c2", "Alpha", "office@acme.bg", u"+359 (88) 123"_qs, u"Sofia"_qs),
                              customer("c3", "Mail only", "mail@beta.bg")});
    EXPECT_TRUE(lists.areas(links, 0).isEmpty());
    EXPECT_EQ(lists.height(links, 0), 40 + 20) << "the avatar and the card's margins";
    EXPECT_EQ(QSet<int>(lists.areas(links, 1).keyBegin(), lists.areas(links, 1).keyEnd()),
              (QSet<int>{CustomerCardDelegate::call, CustomerCardDelegate::email, CustomerCardDelegate::phoneLink,
                         CustomerCardDelegate::emailLink}));
    EXPECT_EQ(QSet<int>(lists.areas(links, 2).keyBegin(), lists.areas(links, 2).keyEnd()),
              (QSet<int>{CustomerCardDelegate::email, CustomerCardDelegate::emailLink}));
    // The same full row as above, so the empty result comes from the constructor's flag and not
    // from missing values.
    EXPECT_TRUE(lists.areas(plain, 1).isEmpty()) << "without an opener nothing is a link";
    EXPECT_GT(lists.height(links, 1), lists.height(links, 0));

    const QRect call = lists.areas(links, 1).value(CustomerCardDelegate::call);
    const QRect email = lists.areas(links, 1).value(CustomerCardDelegate::email);
    EXPECT_LT(call.right(), email.left()) << "the e-mail button last";
    const QImage image = lists.painted(links, 1);
    // The sampled point is worked out from the click area, 8 px inside its left edge, so a button
    // painted somewhere else than it is clicked fails here.
    EXPECT_EQ(image.pixelColor(call.left() + 8, call.center().y()), QColor(0x4C, 0xAF, 0x50));
}

TEST(CustomerCardDelegate, TheAddressTakesFourLinesAtMost)
{
    Lists<CustomerRowsModel> lists;
    // Narrow enough for the long address to wrap over several lines.
    lists.bench.setWidth(240);
    CustomerCardDelegate delegate(false);
    const QString longAddress = u"Industrial zone North, warehouse 14, gate 3, ramp 7, Ruse 7000, Bulgaria, "
                                "beside the old river port and the grain terminal of the Danube"_qs;
    lists.model.setCustomers({customer("c1", "A", "", std::nullopt, u"Ruse"_qs), customer("c2", "B", "", std::nullopt, longAddress),
                              customer("c3", "C", "", std::nullopt, longAddress + longAddress)});
    // Measured with the theme's own font, so the test holds whichever font the machine provides.
    const int line = QFontMetrics(buildLightTheme().font(TextStyleRole::bodySmall)).lineSpacing();
    // Row 0 has a one-line address, so two lines more mean at least three lines in row 1. Without
    // this check, a delegate that cut each address to one line would pass the next one.
    EXPECT_GE(lists.height(delegate, 1) - lists.height(delegate, 0), 2 * line);
    // Twice the text would need more lines if there were room, so equal heights show that row 1
    // has already reached the limit.
    EXPECT_EQ(lists.height(delegate, 2), lists.height(delegate, 1)) << "twice as long, as tall";
}

TEST(CustomerRowDelegate, TheBinOnlyWhenAskedAndTheSelectedRowTinted)
{
    Lists<CustomerRowsModel> lists;
    CustomerRowDelegate withDelete(true);
    CustomerRowDelegate editOnly(false);
    lists.model.setCustomers({customer("c1", "Acme"), customer("c2", "Beta")}, u"c2"_qs);
    EXPECT_EQ(lists.height(withDelete, 0), 64);
    EXPECT_EQ(lists.areas(withDelete, 0).keys().size(), 2);
    EXPECT_EQ(lists.areas(editOnly, 0).keys(), QList<int>{CustomerRowDelegate::edit});
    // Places are given out from the right end: with a bin the pencil stands before it, without one
    // it moves into the bin's place.
    EXPECT_EQ(lists.areas(editOnly, 0).value(CustomerRowDelegate::edit), lists.areas(withDelete, 0).value(CustomerRowDelegate::remove))
        << "alone the pencil takes the last place";
    // The point lies 1 px from the left edge at half the 64 px height. It has the primary colour
    // in the selected row, and the next check shows that the other row doesn't.
    EXPECT_EQ(lists.painted(withDelete, 1).pixelColor(1, 32), buildLightTheme().scheme.primary);
    EXPECT_NE(lists.painted(withDelete, 0).pixelColor(1, 32), buildLightTheme().scheme.primary);
}

// The list at its least width (the wide layouts give it 30 % of the window, 240 px at least) cuts
// a long name with an ellipsis: pointed at, the name shows whole; elsewhere in the row, and over a
// name that fits, the row's tooltip stays the e-mail.
TEST(CustomerRowDelegate, ANameCutWithAnEllipsisShowsWholeAsItsTooltip)
{
    Lists<CustomerRowsModel> lists;
    CustomerRowDelegate delegate(true);
    // Must be the same text as the name of c1 below, since the first case compares the tooltip
    // with it.
    const QString longName = u"Petrol Services and Fuel Logistics Bulgaria EOOD"_qs;
    lists.model.setCustomers({customer("c1", "Petrol Services and Fuel Logistics Bulgaria EOOD", "office@petrol.bg"),
                              customer("c2", "Acme", "office@acme.bg")});
    struct Case {
        const char* what;
        int width;
        int row;
        int y; // in the row: the name's line is at the top, the e-mail's at the bottom
        QString tooltip;
    };
    // The row is 64 px high, so y 16 and y 48 are the middles of its upper and lower halves. The
    // first two cases differ in y alone, and the first and last in width alone. QToolTip reads
    // text that looks like markup as rich text, which is why the name is expected in the form
    // plainToolTip gives it.
    const Case cases[] = {
        {"the cut name, as plain text", 240, 0, 16, plainToolTip(longName)},
        {"the e-mail line under the cut name", 240, 0, 48, u"office@petrol.bg"_qs},
        {"a name that fits", 240, 1, 16, u"office@acme.bg"_qs},
        {"the long name in a wide list", 1200, 0, 16, u"office@petrol.bg"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the option is made, because the option's rectangle depends on the width.
        lists.bench.setWidth(c.width);
        const QModelIndex index = lists.model.index(c.row);
        const QStyleOptionViewItem option = lists.bench.option(delegate, index);
        // Over the start of the text, past the 40 px avatar.
        const QPoint at(option.rect.left() + 80, option.rect.top() + c.y);
        // A help event carries the point twice: in the viewport's coordinates, which the option's
        // rectangle uses, and on the screen, where a tip is placed.
        QHelpEvent hover(QEvent::ToolTip, at, lists.bench.view().viewport()->mapToGlobal(at));
        // Dismisses the tip of the case before, so that it isn't taken for the answer to this
        // hover.
        QToolTip::hideText();
        // True means that the delegate handled the event, also when the tip is the plain e-mail.
        EXPECT_TRUE(delegate.helpEvent(&hover, &lists.bench.view(), option, index));
        EXPECT_EQ(QToolTip::text(), c.tooltip);
    }
    // The tooltip belongs to the whole application, so the last one is not left to the tests that
    // follow.
    QToolTip::hideText();
}

// The use count defaults to 1, so a test can change it alone and leave the rest of the entry
// equal.
Address entry(const char* id, const char* company, const char* address, qint64 uses = 1)
{
    Address a;
    a.id = QString::fromLatin1(id);
    a.companyName = QString::fromUtf8(company);
    a.address = QString::fromUtf8(address);
    a.usageCount = uses;
    return a;
}

TEST(AddressListModel, AChangeTheEntrysEqualityIgnoresStillReachesTheView)
{
    AddressListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setAddresses({entry("a1", "Acme Depot", "Sofia 1"), entry("a2", "Beta Port", "Varna 2")});
    EXPECT_EQ(model.index(1).data().toString(), u"Beta Port"_qs);
    EXPECT_EQ(model.index(1).data(AddressListModel::addressRole).toString(), u"Varna 2"_qs);
    // The condition this test rests on: the two entries differ in use count, 5 against 1, and
    // still compare equal. If equality began to count the uses, the checks below would pass
    // without proving anything.
    ASSERT_TRUE(entry("a2", "Beta Port", "Varna 2", 5) == entry("a2", "Beta Port", "Varna 2")) << "the record's own equality";

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setAddresses({entry("a1", "Acme Depot", "Sofia 1"), entry("a2", "Beta Port", "Varna 2", 5)});
    // A model that looked for changes with == would find none here and leave the old count on
    // screen. One signal, for row 1, also shows that the untouched row is not reported.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.index(1).data(AddressListModel::usageCountRole).toLongLong(), 5);

    // Hands the model its own rows back, so the selection is the one thing that changes. The count
    // of 5 has to survive it.
    model.setAddresses(model.rows(), u"a1"_qs);
    EXPECT_TRUE(model.index(0).data(AddressListModel::selectedRole).toBool());
    EXPECT_EQ(AddressListModel::rowAt(model.index(1))->usageCount, 5);
}

TEST(AddressRowDelegate, ButtonsWhileHoveredOrSelectedAndTheSelectedRowTaller)
{
    Lists<AddressListModel> lists;
    AddressRowDelegate delegate;
    lists.model.setAddresses({entry("a1", "Acme Depot", "Sofia 1"), entry("a2", "Beta Port", "Varna 2")}, u"a2"_qs);
    const QModelIndex plain = lists.model.index(0);
    QStyleOptionViewItem option = lists.bench.option(delegate, plain);
    EXPECT_TRUE(delegate.areas(option, plain).isEmpty());
    // The bench's option has no mouse over it, as the empty result above shows, so the hover is
    // set by hand.
    option.state |= QStyle::State_MouseOver;
    EXPECT_EQ(delegate.areas(option, plain).size(), 2);
    // Taken through the bench without the hover flag: selection alone is enough for the buttons.
    EXPECT_EQ(lists.areas(delegate, 1).keys().size(), 2) << "the selected row's buttons stay";
    EXPECT_EQ(lists.height(delegate, 0), 36 + 16);
    // Selection adds 20 px, 72 against 52, so the height of a row depends on the model's selected
    // row and not on its texts alone.
    EXPECT_EQ(lists.height(delegate, 1), 56 + 16);
    EXPECT_EQ(lists.painted(delegate, 1).pixelColor(1, 30), buildLightTheme().scheme.primary);
}

TEST(AddressCardDelegate, TheAddressIsALinkOfTwoLinesAtMost)
{
    Lists<AddressListModel> lists;
    // Narrow enough for both long addresses to need more than one line, while "Sofia 1" fits on
    // one.
    lists.bench.setWidth(260);
    AddressCardDelegate delegate;
    const char* longAddress = "Industrial zone North, warehouse 14, gate 3, ramp 7, Ruse 7000, beside the old river port";
    lists.model.setAddresses({entry("a1", "A", "Sofia 1"), entry("a2", "B", longAddress), entry("a3", "C", "Sofia 1, an even longer way past "
                                                                                                   "the river port, warehouse 14, gate 3, ramp 7")});
    // Unlike on the customer card, the address itself is a link here, next to the maps button.
    EXPECT_EQ(QSet<int>(lists.areas(delegate, 0).keyBegin(), lists.areas(delegate, 0).keyEnd()),
              (QSet<int>{AddressCardDelegate::addressLink, AddressCardDelegate::maps}));
    EXPECT_GT(lists.height(delegate, 1), lists.height(delegate, 0));
    // Two different long texts with the same height: the second line is the last, and the rest of
    // the text adds nothing.
    EXPECT_EQ(lists.height(delegate, 2), lists.height(delegate, 1));
    const QRect link = lists.areas(delegate, 1).value(AddressCardDelegate::addressLink);
    const QRect maps = lists.areas(delegate, 1).value(AddressCardDelegate::maps);
    // Checked on a long address, where the text would run under the button if it weren't held
    // back; overlapping areas would make a click there ambiguous.
    EXPECT_LT(link.right(), maps.left()) << "the link stops before the button";
}

} // namespace
} // namespace quorvane

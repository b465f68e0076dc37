// The customer and address lists without a window: the models' rows, roles, selection and changes,
// and the delegates' heights, areas and what they paint.

#include "core/tests/ui/DelegateBench.h"
#include "partners/ui/CustomerCardDelegate.h"
#include "partners/ui/CustomerRowDelegate.h"
#include "partners/ui/CustomerRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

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

    Model model;
    testing::DelegateBench bench{&model};
};

TEST(CustomerRowsModel, RolesSelectionAndChangedRows)
{
    CustomerRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setCustomers({customer("c1", "Acme", "office@acme.bg", u"+359 88"_qs), customer("c2", "Beta", "", std::nullopt, u"Ruse"_qs)},
                       u"c2"_qs);
    const QModelIndex acme = model.index(0);
    EXPECT_EQ(acme.data().toString(), u"Acme"_qs);
    EXPECT_EQ(acme.data(Qt::ToolTipRole).toString(), u"office@acme.bg"_qs);
    EXPECT_EQ(acme.data(CustomerRowsModel::idRole).toString(), u"c1"_qs);
    EXPECT_EQ(acme.data(CustomerRowsModel::phoneRole).toString(), u"+359 88"_qs);
    EXPECT_FALSE(acme.data(CustomerRowsModel::addressRole).isValid());
    EXPECT_FALSE(acme.data(CustomerRowsModel::selectedRole).toBool());
    EXPECT_TRUE(model.index(1).data(CustomerRowsModel::selectedRole).toBool());

    // Another selection and a renamed customer report their rows only.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setCustomers({customer("c1", "Acme Ltd", "office@acme.bg", u"+359 88"_qs), customer("c2", "Beta", "", std::nullopt, u"Ruse"_qs)},
                       u"c1"_qs);
    EXPECT_EQ(reset.size(), 0);
    QList<int> rows;
    for (const QList<QVariant>& signal : changed)
        rows << signal[0].value<QModelIndex>().row();
    EXPECT_EQ(rows, (QList<int>{0, 0, 1})) << "the rename, then the selection coming to it from the other row";
    EXPECT_TRUE(model.isSelected(0));

    EXPECT_TRUE(model.removeCustomer(u"c1"_qs));
    EXPECT_EQ(model.rowOfCustomer(u"c2"_qs), 0);
    EXPECT_EQ(CustomerRowsModel::customerOf(model.index(0))->name, u"Beta"_qs);
    QStandardItemModel other(1, 1);
    EXPECT_EQ(CustomerRowsModel::customerOf(other.index(0, 0)), nullptr);
}

TEST(CustomerCardDelegate, ActionsOnlyForValuesThatCanBeOpened)
{
    Lists<CustomerRowsModel> lists;
    CustomerCardDelegate links(true);
    CustomerCardDelegate plain(false);
    lists.model.setCustomers({customer("c1", "Zeta"), customer("c2", "Alpha", "office@acme.bg", u"+359 (88) 123"_qs, u"Sofia"_qs),
                              customer("c3", "Mail only", "mail@beta.bg")});
    EXPECT_TRUE(lists.areas(links, 0).isEmpty());
    EXPECT_EQ(lists.height(links, 0), 40 + 20) << "the avatar and the card's margins";
    EXPECT_EQ(QSet<int>(lists.areas(links, 1).keyBegin(), lists.areas(links, 1).keyEnd()),
              (QSet<int>{CustomerCardDelegate::call, CustomerCardDelegate::email, CustomerCardDelegate::phoneLink,
                         CustomerCardDelegate::emailLink}));
    EXPECT_EQ(QSet<int>(lists.areas(links, 2).keyBegin(), lists.areas(links, 2).keyEnd()),
              (QSet<int>{CustomerCardDelegate::email, CustomerCardDelegate::emailLink}));
    EXPECT_TRUE(lists.areas(plain, 1).isEmpty()) << "without an opener nothing is a link";
    EXPECT_GT(lists.height(links, 1), lists.height(links, 0));

    const QRect call = lists.areas(links, 1).value(CustomerCardDelegate::call);
    const QRect email = lists.areas(links, 1).value(CustomerCardDelegate::email);
    EXPECT_LT(call.right(), email.left()) << "the e-mail button last";
    const QImage image = lists.painted(links, 1);
    EXPECT_EQ(image.pixelColor(call.left() + 8, call.center().y()), QColor(0x4C, 0xAF, 0x50));
}

TEST(CustomerCardDelegate, TheAddressTakesFourLinesAtMost)
{
    Lists<CustomerRowsModel> lists;
    lists.bench.setWidth(240);
    CustomerCardDelegate delegate(false);
    const QString longAddress = u"Industrial zone North, warehouse 14, gate 3, ramp 7, Ruse 7000, Bulgaria, "
                                "beside the old river port and the grain terminal of the Danube"_qs;
    lists.model.setCustomers({customer("c1", "A", "", std::nullopt, u"Ruse"_qs), customer("c2", "B", "", std::nullopt, longAddress),
                              customer("c3", "C", "", std::nullopt, longAddress + longAddress)});
    const int line = QFontMetrics(buildLightTheme().font(TextStyleRole::bodySmall)).lineSpacing();
    EXPECT_GE(lists.height(delegate, 1) - lists.height(delegate, 0), 2 * line);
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
    EXPECT_EQ(lists.areas(editOnly, 0).value(CustomerRowDelegate::edit), lists.areas(withDelete, 0).value(CustomerRowDelegate::remove))
        << "alone the pencil takes the last place";
    EXPECT_EQ(lists.painted(withDelete, 1).pixelColor(1, 32), buildLightTheme().scheme.primary);
    EXPECT_NE(lists.painted(withDelete, 0).pixelColor(1, 32), buildLightTheme().scheme.primary);
}

} // namespace
} // namespace quorvane

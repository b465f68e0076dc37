/*
 * Checks the truck filter's label in two languages and the round trip through its picker dialog.
 * The second test is one sequence on one button: cancel, apply one truck, then reopen and select
 * all. Each step relies on the selection the step before it left behind. The callback's sets are
 * collected in a list, so its size tells how many times a selection was handed on.
 */
#include "domain/ui/TruckFilterButton.h"

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ThemeAccess.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

using namespace quorvane;
using namespace quorvane::testing;
using namespace Qt::Literals::StringLiterals;

TEST(TruckFilterButton, TheLabelCountsTheTrucksInBothLanguages)
{
    // Zero selects a phrase of its own and one selects the singular. Eleven ends in the digit 1
    // yet takes the plural, so a rule that looked only at the last digit would fail here.
    const struct {
        qsizetype count;
        const char* english;
        const char* bulgarian;
    } cases[] = {{0, "All Trucks", "Всички камиони"}, {1, "1 Truck", "1 камион"}, {2, "2 Trucks", "2 камиона"},
        {5, "5 Trucks", "5 камиона"}, {11, "11 Trucks", "11 камиона"}};
    for (const auto& c : cases) {
        EXPECT_EQ(truckFilterLabel(c.count, Language::english), QString::fromUtf8(c.english)) << c.count;
        EXPECT_EQ(truckFilterLabel(c.count, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.count;
    }
}

TEST(TruckFilterButton, APickedSetIsHandedOnAndACancelledPickerChangesNothing)
{
    const auto truck = [](const char* id, const char* plate) {
        Truck t;
        t.id = QString::fromLatin1(id);
        t.plateNumber = QString::fromLatin1(plate);
        return t;
    };
    auto window = makeWindow();
    QList<QSet<QString>> handed;
    // The empty second argument is the starting selection, which is why the first label is the one
    // for zero trucks.
    auto* button = new TruckFilterButton({truck("t1", "CA 1111 AB"), truck("t2", "PB 2222 CC")}, {},
        [&](QSet<QString> ids) { handed.append(ids); }, window.get());
    window->show();
    const AppTheme& theme = themeOf(button);
    EXPECT_EQ(button->text(), u"All Trucks"_s);
    EXPECT_TRUE(button->styleSheet().contains(cssColor(theme.palette.neutral300)));
    EXPECT_TRUE(button->styleSheet().contains(u"border-radius: 6px"_s));
    EXPECT_TRUE(button->styleSheet().contains(u"padding: 8px 12px"_s));
    EXPECT_EQ(button->iconSize(), QSize(18, 18));

    // Cancel: nothing is handed on and the label stays.
    click(button);
    QDialog* dialog = eventuallyShown<QDialog>(u"truckMultiPickerDialog"_s);
    ASSERT_NE(dialog, nullptr);
    // Row 1 is the second truck, t2, which is the id expected once the same row is applied further
    // down.
    child<QListWidget>(dialog, "truckPickerList")->item(1)->setCheckState(Qt::Checked);
    click(child<QPushButton>(dialog, "truckPickerCancel"));
    // Waiting for the dialog to go keeps the next lookup by name from finding the cancelled one.
    ASSERT_TRUE(eventually([&] { return !visibleDialog(window.get(), "truckMultiPickerDialog"); }));
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(button->text(), u"All Trucks"_s);

    // Apply: the picked set goes to the panel and the button takes the primary colour, semi-bold.
    click(button);
    dialog = eventuallyShown<QDialog>(u"truckMultiPickerDialog"_s);
    ASSERT_NE(dialog, nullptr);
    auto* list = child<QListWidget>(dialog, "truckPickerList");
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked) << "the cancelled tick was not kept";
    list->item(1)->setCheckState(Qt::Checked);
    click(child<QPushButton>(dialog, "truckPickerApply"));
    // Asserting the size first also protects the index below: handed[0] is read only once a set
    // has arrived.
    ASSERT_TRUE(eventually([&] { return handed.size() == 1; }));
    EXPECT_EQ(handed[0], QSet<QString>{u"t2"_s});
    EXPECT_EQ(button->selected(), QSet<QString>{u"t2"_s});
    EXPECT_EQ(button->text(), u"1 Truck"_s);
    EXPECT_TRUE(button->styleSheet().contains(cssColor(theme.scheme.primary)));
    EXPECT_TRUE(button->styleSheet().contains(u"font-weight: 600"_s));

    // The picker opens on the current selection.
    click(button);
    dialog = eventuallyShown<QDialog>(u"truckMultiPickerDialog"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(child<QListWidget>(dialog, "truckPickerList")->item(1)->checkState(), Qt::Checked);
    // t2 is already ticked, so selecting all adds t1 and the set handed on holds two ids.
    click(child<QPushButton>(dialog, "truckPickerSelectAll"));
    click(child<QPushButton>(dialog, "truckPickerApply"));
    ASSERT_TRUE(eventually([&] { return handed.size() == 2; }));
    EXPECT_EQ(button->text(), u"2 Trucks"_s);
}

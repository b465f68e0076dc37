// The fleet filter panel behind the list's filter button: it opens on the applied filters, Clear
// All touches nothing until Apply, the exact values come from the company's vehicles through the
// multi-value picker, and Apply narrows the list.

#include "core/auth/AccountProviders.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/MultiValueFilterField.h"
#include "core/util/PreferenceKeys.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/tests/FleetScreensFixture.h"

#include <QButtonGroup>
#include <QListWidget>

namespace quorvane {
namespace fleettest {
namespace {

using testing::visibleDialog;

// Ticks `values` in the picker of `row`, after searching for `search`, and applies.
void pickValues(QWidget* window, MultiValueFilterField* row, const QString& search, const QStringList& values)
{
    // The ASSERT checks in this helper return from the helper alone, so after a failure here the
    // calling test still runs on. An empty search types nothing and leaves the whole list to tick
    // from.
    QTest::mouseClick(row, Qt::LeftButton);
    QDialog* picker = eventuallyShown<QDialog>(u"multiValuePicker"_qs, 10000);
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(child<QLineEdit>(picker, "multiValuePickerSearch"), search);
    auto* list = child<QListWidget>(picker, "multiValuePickerList");
    for (const QString& value : values) {
        // Only what the search left in the list can be found, so each value has to match the
        // search text. Exactly one hit also proves that the value is not listed twice.
        const QList<QListWidgetItem*> found = list->findItems(value, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << value.toStdString();
        found.first()->setCheckState(Qt::Checked);
    }
    QTest::mouseClick(child<QAbstractButton>(picker, "multiValuePickerApply"), Qt::LeftButton);
    // Waiting for the picker to go keeps the next call, which looks a picker up by the same object
    // name, from finding this one.
    ASSERT_TRUE(eventually([&] { return visibleDialog(window, "multiValuePicker") == nullptr; }));
}

// Reads the texts in list order. QListWidget counts hidden rows too, so the checks after a search
// hold only if the picker takes the rows that do not match out of the list instead of hiding them.
QStringList pickerItems(QDialog* picker)
{
    QStringList items;
    auto* list = child<QListWidget>(picker, "multiValuePickerList");
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

TEST_F(FleetScreensTest, TheFilterPanelEditsACopyAndAppliesExactValues)
{
    // Make, model and year are set only on this vehicle. The other two keep the fixture's values,
    // which supply the Volvo and the 2020 picked further down.
    VehicleValues daf = vehicle(u"CB 2000 KX"_qs);
    daf.make = u"DAF"_qs;
    daf.model = u"XF"_qs;
    daf.year = 2018;
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    runTask(trucks().createTruck(daf));
    runTask(trucks().createTruck(vehicle(u"PB 3000 AA"_qs, u"trailer"_qs)));
    FleetFiltersController& controller = account().read(fleetFiltersProvider);
    FleetFilters applied;
    applied.vehicleType = FleetVehicleFilter::trucks;
    applied.gpsLink = FleetGpsLinkFilter::unlinked; // no vehicle has a GPS link yet
    // The filters are saved before a screen exists, so each screen below starts from them and not
    // from the defaults.
    runTask(controller.save(applied));

    // Pictures of the panel in its dialog, on the applied filters.
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto* screen = show(new FleetManagementScreen(context()), dark, language);
            // Two rows out of three vehicles show that the truck filter is in force, so the panel
            // is not opened before the filters and the list have arrived.
            ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 2; }));
            QTest::mouseClick(child<QAbstractButton>(screen, "fleetFilterButton"), Qt::LeftButton);
            QDialog* dialog = eventuallyShown<QDialog>(u"fleetFilterDialog"_qs, 10000);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(untilStill(dialog));
            const QString file = QStringLiteral("fleet-filter-panel-%1-%2.png")
                                     .arg(dark ? u"dark"_qs : u"light"_qs, language == Language::english ? u"en"_qs : u"bg"_qs);
            EXPECT_TRUE(dialog->grab().save(QDir(screenshotDir()).filePath(file)));
            // Rejecting applies nothing, so all four rounds picture the same filters.
            dialog->reject();
        }
    }

    auto* screen = show(new FleetManagementScreen(context()));
    ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 2; }));
    // A fatal gtest assertion cannot be used in a lambda that returns a value, so this one only
    // records the failure and callers assert the pointer before they use it.
    const auto openPanel = [&]() -> QDialog* {
        QTest::mouseClick(child<QAbstractButton>(screen, "fleetFilterButton"), Qt::LeftButton);
        QDialog* shown = eventuallyShown<QDialog>(u"fleetFilterDialog"_qs, 10000);
        EXPECT_NE(shown, nullptr);
        return shown;
    };

    // It opens on what is applied; Clear All and closing without Apply leave that as it was.
    QDialog* dialog = openPanel();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(child<QAbstractButton>(dialog, "fleetFilterType_trucks")->isChecked());
    EXPECT_EQ(child<QComboBox>(dialog, "fleetFilterGpsLink")->currentText(), u"Not linked"_qs);
    // Clear All resets the widgets at once; the controller is compared only after the dialog is
    // rejected, which shows that neither step wrote to it.
    QTest::mouseClick(child<QAbstractButton>(dialog, "fleetFilterClear"), Qt::LeftButton);
    EXPECT_TRUE(child<QAbstractButton>(dialog, "fleetFilterType_all")->isChecked());
    EXPECT_EQ(child<QComboBox>(dialog, "fleetFilterGpsLink")->currentText(), u"Any GPS state"_qs);
    dialog->reject();
    EXPECT_EQ(controller.filters(), applied);

    // Exact values: the picker lists the company's values and searches them; closing it without
    // Apply keeps what was chosen.
    dialog = openPanel();
    ASSERT_NE(dialog, nullptr);
    auto* makes = child<MultiValueFilterField>(dialog, "fleetFilterMakes");
    EXPECT_EQ(makes->valuesText(), u"Any value"_qs);
    QTest::mouseClick(makes, Qt::LeftButton);
    QDialog* picker = eventuallyShown<QDialog>(u"multiValuePicker"_qs, 10000);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(pickerItems(picker), (QStringList{u"DAF"_qs, u"Volvo"_qs}));
    // The spaces and capitals check that the search trims its text and ignores case: " VOL " still
    // finds Volvo.
    QTest::keyClicks(child<QLineEdit>(picker, "multiValuePickerSearch"), u" VOL "_qs);
    EXPECT_EQ(pickerItems(picker), QStringList{u"Volvo"_qs});
    // Row 0 is Volvo because the search has left only that row. The tick is then dropped by Close,
    // so the field's set stays empty.
    child<QListWidget>(picker, "multiValuePickerList")->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(child<QAbstractButton>(picker, "multiValuePickerClose"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return visibleDialog(window.get(), "multiValuePicker") == nullptr; }));
    EXPECT_TRUE(makes->chosen().isEmpty());

    pickValues(window.get(), makes, u"vol"_qs, {u"Volvo"_qs});
    EXPECT_EQ(makes->valuesText(), u"Volvo"_qs);
    EXPECT_TRUE(child(makes, "fleetFilterMakesClear")->isVisible());
    // The value is the plate of the trailer vehicle itself, since no truck here was given a
    // trailer plate.
    pickValues(window.get(), child<MultiValueFilterField>(dialog, "fleetFilterTrailers"), {}, {u"PB 3000 AA"_qs});
    pickValues(window.get(), child<MultiValueFilterField>(dialog, "fleetFilterYears"), {}, {u"2020"_qs, u"2018"_qs});
    auto* availability = child<QComboBox>(dialog, "fleetFilterAvailability");
    // findText gives -1 for a missing label, which would leave the box without a choice; the
    // comparison after Apply would then fail.
    availability->setCurrentIndex(availability->findText(u"Unavailable vehicles"_qs));
    // The applied type was trucks, which would keep the chosen trailer out of the list later on.
    QTest::mouseClick(child<QAbstractButton>(dialog, "fleetFilterType_all"), Qt::LeftButton);
    EXPECT_EQ(controller.filters(), applied) << "nothing reaches the list before Apply";

    QTest::mouseClick(child<QAbstractButton>(dialog, "fleetFilterApply"), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return visibleDialog(window.get(), "fleetFilterDialog") == nullptr; }));
    // Built from defaults, so the vehicle type is not set here: it has to equal what the click on
    // the "all" button gave.
    FleetFilters expected;
    expected.makes = {u"Volvo"_qs};
    expected.trailers = {u"PB 3000 AA"_qs};
    expected.years = {2020, 2018};
    expected.availability = FleetAvailabilityFilter::unavailable;
    expected.gpsLink = FleetGpsLinkFilter::unlinked; // kept from what was applied
    EXPECT_EQ(controller.filters(), expected);

    // No vehicle has an availability row, so none is unavailable; without that, the trailer's
    // own plate is its trailer value, and it is the one Volvo of those years left.
    EXPECT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 0; }));
    // Saved through the controller, not the panel, so this also checks that an open screen follows
    // a change made elsewhere.
    expected.availability = FleetAvailabilityFilter::all;
    runTask(controller.save(expected));
    // Of the three vehicles, the make drops the DAF and the trailer plate drops CB 1000 KX, which
    // leaves PB 3000 AA.
    EXPECT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 1; }));
    EXPECT_EQ(screen->findChild<GenericTable*>(u"truck_table"_qs)->shownIds().size(), 1);

    // The clear button of a row empties its set.
    dialog = openPanel();
    ASSERT_NE(dialog, nullptr);
    // Like the other edits, this changes only the panel's copy, so the emptied set reaches the
    // controller with Apply. The years are checked afterwards to show that clearing one row leaves
    // the others alone.
    QTest::mouseClick(child<QAbstractButton>(dialog, "fleetFilterMakesClear"), Qt::LeftButton);
    EXPECT_EQ(child<MultiValueFilterField>(dialog, "fleetFilterMakes")->valuesText(), u"Any value"_qs);
    QTest::mouseClick(child<QAbstractButton>(dialog, "fleetFilterApply"), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return controller.filters().makes.isEmpty(); }));
    EXPECT_EQ(controller.filters().years, (QSet<qint64>{2020, 2018}));
}

TEST_F(FleetScreensTest, TheTableFiltersByColumnValuesAndKeepsItsZoomPerAccount)
{
    // One truck and one trailer give the type column two different values, so ticking one of them
    // must hide exactly one row.
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    runTask(trucks().createTruck(vehicle(u"PB 3000 AA"_qs, u"trailer"_qs)));
    auto* screen = show(new FleetManagementScreen(context()));
    ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 2; }));
    auto* table = screen->findChild<GenericTable*>(u"truck_table"_qs);
    ColumnFilterMenu* menu = table->openColumnMenu(u"vehicle_type"_qs);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->findChild<QWidget*>(u"sortAscending"_qs), nullptr) << "the list query orders the rows";
    auto* list = child<QListWidget>(menu, "columnFilterList");
    // The menu lists the text shown in the cells, "Trailer", not the stored type "trailer", so
    // this lookup depends on the English screen.
    const QList<QListWidgetItem*> trailer = list->findItems(u"Trailer"_qs, Qt::MatchExactly);
    ASSERT_EQ(trailer.size(), 1);
    trailer.first()->setCheckState(Qt::Checked);
    QTest::mouseClick(child<QAbstractButton>(menu, "columnFilterApply"), Qt::LeftButton);
    // Checked without waiting: the column filter has to work at once on the rows the table already
    // holds. The label's total therefore stays at 2 while 1 is shown.
    EXPECT_EQ(shownRows(screen, "truck_table"), 1);
    EXPECT_EQ(child<QLabel>(screen, "truck_tableFilterCount")->text(), u"Filtered: showing 1 of 2 items"_qs);

    table->setZoom(0.8);
    // The key is built from the account's storage scope, so another account's zoom is kept under a
    // different key.
    const QString key = scopedPreferenceKey(u"truck_table_zoom", account().read(storageScopeKeyProvider));
    // The zoom is stored as text with two decimals, so 0.8 reads back as "0.80". The write may
    // come after setZoom returns, hence the wait.
    EXPECT_TRUE(eventually([&] { return preferences.readString(key) == u"0.80"_qs; }));
}

} // namespace
} // namespace fleettest
} // namespace quorvane

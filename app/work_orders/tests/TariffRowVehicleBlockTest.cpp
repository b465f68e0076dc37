// The vehicle block of an imported tariff order. Read-only: four disabled fields with the row's
// values under their labels, two columns from 700 px and one column below, in the order truck
// plate, trailer plate, driver name, driver phone. Editable: seeded from the row (the carrier's
// saved driver only for a forwarded row of that carrier), seeded anew when the row's key changes.
// Pictured in both themes and languages.

#include "core/shell/AppTheme.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/TariffRowCarrierVehicleBlock.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Builds the block from hand-made rows, finds its inputs by object name, and checks positions,
// texts and the inputs it collects before saving pictures. The read-only test shares one constant
// row, while the editable test changes its own row between calls to setRow. A test without widgets
// pins down the row key and the carrier rules that the editable test depends on. Both picture
// loops replace the application-wide palette and put the light one back at the end.
TariffRowVehicle readOnlyRow()
{
    TariffRowVehicle row;
    row.id = u"row-1"_qs;
    row.truckPlate = u"CB 1234 AB"_qs;
    row.driverName = u"Ivan Petrov"_qs;
    row.driverPhone = u"+359 888 123 456"_qs;
    return row;
}
const TariffRowVehicle kRow = readOnlyRow();

// Searches the whole child tree. It fits the read-only form, where the driver name is a line edit
// too; in the editable form that same object name belongs to a combo box.
QLineEdit* field(QWidget& block, const char* name)
{
    auto* found = block.findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(TariffRowVehicleBlockTest, ReadOnlyFieldsInTwoColumnsFrom700AndOneBelow)
{
    testing::ensureFonts();
    TariffRowCarrierVehicleBlock block(kRow, false, Language::english);
    // 699 is the last width with one column and 700 the first with two. The block must be shown
    // and its events processed before positions are read, since the layout runs only then.
    block.resize(699, 400);
    block.show();
    QCoreApplication::processEvents();
    // Listed in the expected top-to-bottom order; the loop further down compares each field with
    // the one before it.
    const char* order[] = {"tariff-row-truck-plate", "tariff-row-trailer-plate", "tariff-row-driver-name", "tariff-row-driver-phone"};
    for (const char* name : order)
        EXPECT_FALSE(field(block, name)->isEnabled()) << name;
    EXPECT_EQ(field(block, "tariff-row-truck-plate")->text(), u"CB 1234 AB"_qs);
    EXPECT_EQ(field(block, "tariff-row-trailer-plate")->text(), QString()) << "no trailer: the empty field";
    // The comparison is exact, including case: the trailer label ends in "(optional)", the phone
    // label in "(Optional)".
    EXPECT_EQ(block.findChild<QLabel*>(u"tariff-row-trailer-plate-label"_qs)->text(), u"Trailer plate number (optional)"_qs);
    EXPECT_EQ(block.findChild<QLabel*>(u"tariff-row-driver-phone-label"_qs)->text(), u"Driver Phone Number (Optional)"_qs);

    // Positions are mapped into the block's own coordinates, so fields inside different nested
    // containers can still be compared.
    const auto top = [&](const char* name) { return field(block, name)->mapTo(&block, QPoint()).y(); };
    const auto left = [&](const char* name) { return field(block, name)->mapTo(&block, QPoint()).x(); };
    EXPECT_FALSE(block.sideBySide());
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(top(order[i - 1]), top(order[i])) << order[i];
    EXPECT_EQ(left("tariff-row-truck-plate"), left("tariff-row-driver-phone"));

    // The same visible block is widened, so this covers the switch on a live widget and not just
    // the choice made at construction.
    block.resize(700, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(block.sideBySide());
    // The columns fill downwards: truck and trailer plates on the left, driver name and phone on
    // the right. Truck therefore shares a row with driver, and trailer with phone.
    EXPECT_EQ(top("tariff-row-truck-plate"), top("tariff-row-driver-name"));
    EXPECT_EQ(top("tariff-row-trailer-plate"), top("tariff-row-driver-phone"));
    // The right column has to start beyond the right edge of the left one, so the two cannot
    // overlap.
    EXPECT_GT(left("tariff-row-driver-name"), left("tariff-row-truck-plate") + field(block, "tariff-row-truck-plate")->width());

    TariffRowCarrierVehicleBlock bulgarian(kRow, false, Language::bulgarian);
    EXPECT_EQ(bulgarian.findChild<QLabel*>(u"tariff-row-truck-plate-label"_qs)->text(), u"Регистрационен номер на камиона"_qs);
    EXPECT_EQ(bulgarian.findChild<QLabel*>(u"tariff-row-driver-name-label"_qs)->text(), u"Име на шофьора (незадължително)"_qs);

    for (Language language : {Language::english, Language::bulgarian}) {
        for (bool dark : {false, true}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            for (int width : {760, 420}) {
                TariffRowCarrierVehicleBlock shown(kRow, false, language);
                applyTheme(theme, &shown);
                shown.setAutoFillBackground(true);
                // heightForWidth is not positive when the layout has no width-dependent height;
                // the size hint stands in then.
                shown.resize(width, shown.heightForWidth(width) > 0 ? shown.heightForWidth(width) : shown.sizeHint().height());
                shown.show();
                QCoreApplication::processEvents();
                // Sized again after the first layout pass, because the height needed depends on
                // the column count that the width has just selected: two columns at 760, one at
                // 420.
                shown.resize(width, shown.sizeHint().height());
                QCoreApplication::processEvents();
                // Gives names such as tariff-row-vehicle-en-dark-420.png, eight pictures over the
                // three loops.
                const QString name = u"tariff-row-vehicle-%1-%2-%3.png"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs,
                    dark ? u"dark"_qs : u"light"_qs, QString::number(width));
                EXPECT_TRUE(shown.grab().save(QDir(testing::screenshotDir()).filePath(name)));
            }
        }
    }
    // The palette belongs to the whole application and would otherwise stay dark for tests that
    // run later in this process.
    QApplication::setPalette(buildLightTheme().qpalette());
}

TEST(TariffRowVehicleRules, KeyCarrierAndSavedDriver)
{
    TariffRowVehicle row;
    row.id = u"row-7"_qs;
    row.version = 3;
    row.carrierCustomerId = u"carrier-1"_qs;
    // isDefault is set on purpose, so that the check below can show it is cleared in the returned
    // driver.
    row.savedCarrierDriver = CustomerDriver{.id = u"d-1"_qs, .customerId = u"carrier-1"_qs, .name = u"Dimo"_qs, .isDefault = true};
    // The key joins version, id, forwarded flag and carrier id with colons. The carrier is part of
    // it even while the row is not forwarded.
    EXPECT_EQ(tariffRowVehicleKey(row), u"3:row-7:false:carrier-1"_qs);
    EXPECT_FALSE(tariffRowCarrierCustomerId(row)) << "not forwarded: no carrier, although the row names one";
    EXPECT_FALSE(tariffRowSavedCarrierDriver(row));
    row.forwarded = true;
    EXPECT_EQ(tariffRowVehicleKey(row), u"3:row-7:true:carrier-1"_qs);
    EXPECT_EQ(tariffRowCarrierCustomerId(row), u"carrier-1"_qs);
    ASSERT_TRUE(tariffRowSavedCarrierDriver(row));
    EXPECT_FALSE(tariffRowSavedCarrierDriver(row)->isDefault) << "a selection, not the default";
    // Only the owner changes; the row stays forwarded to carrier-1, so the mismatch of the two ids
    // alone drops the driver.
    row.savedCarrierDriver->customerId = u"carrier-2"_qs;
    EXPECT_FALSE(tariffRowSavedCarrierDriver(row)) << "another customer's driver";
}

TEST(TariffRowVehicleBlockTest, EditableFieldsAreSeededFromTheRowAndAgainWhenItsKeyChanges)
{
    testing::ensureFonts();
    TariffRowVehicle row;
    row.id = u"row-7"_qs;
    row.truckPlate = u"CB 1234 AB"_qs;
    row.driverName = u"Dimo Dimov"_qs;
    row.driverPhone = u"+359 700"_qs;
    row.forwarded = true;
    row.carrierCustomerId = u"carrier-1"_qs;
    // This driver, d-1, is not among the choices given below, so finding it in the inputs proves
    // that it came from the row.
    row.savedCarrierDriver = CustomerDriver{.id = u"d-1"_qs, .customerId = u"carrier-1"_qs, .name = u"Dimo Dimov"_qs, .phone = u"+359 700"_qs};
    row.fleetTruck = Truck{.id = u"truck-1"_qs, .plateNumber = u"CB 1234 AB"_qs};

    TariffRowCarrierVehicleBlock block(row, true, Language::english);
    block.setChoices({Truck{.id = u"truck-1"_qs, .plateNumber = u"CB 1234 AB"_qs}, Truck{.id = u"truck-2"_qs, .plateNumber = u"PB 0002 AA"_qs}}, {},
        {Worker{.id = u"worker-1"_qs, .name = u"Petar"_qs, .phone = u"+359 111"_qs, .isActive = true}},
        {CustomerDriver{.id = u"d-2"_qs, .customerId = u"carrier-1"_qs, .name = u"Nikola"_qs, .phone = u"+359 222"_qs}});
    block.show();
    auto* driver = block.findChild<QComboBox*>(u"tariff-row-driver-name"_qs);
    auto* phone = block.findChild<QLineEdit*>(u"tariff-row-driver-phone"_qs);
    ASSERT_TRUE(driver && phone);
    EXPECT_TRUE(phone->isEnabled());
    // Index 0 is only the first entry of the list. The text shown is still the row's own driver,
    // as the inputs read next confirm.
    EXPECT_EQ(driver->itemText(0), u"Nikola"_qs) << "the carrier's saved drivers first";
    QuickEditVehicleInputs start = block.inputs();
    EXPECT_EQ(start.selectedTruck->id, u"truck-1"_qs);
    ASSERT_TRUE(start.carrierDriver);
    EXPECT_EQ(start.carrierDriver->id, u"d-1"_qs) << "the row's saved driver of its carrier";

    // A changed name is no longer the saved driver; another version of the same row keeps the edit.
    driver->setEditText(u"Someone Else"_qs);
    EXPECT_FALSE(block.inputs().carrierDriver);
    // The row is equal to the one the block was built with, so its key is equal and the typed name
    // survives.
    block.setRow(row);
    EXPECT_EQ(driver->currentText(), u"Someone Else"_qs);
    // Picking a saved driver of the carrier brings the phone saved with it.
    driver->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself.
    emit driver->activated(0);
    EXPECT_EQ(phone->text(), u"+359 222"_qs);
    EXPECT_EQ(block.inputs().carrierDriver->id, u"d-2"_qs);

    // The row carried by the company itself: seeded anew, without a carrier or its saved driver.
    row.forwarded = false;
    // The forwarded part of the key turns from true to false, which makes the block build new
    // fields.
    block.setRow(row);
    // The replaced combo box may still be a child of the block, so a search by name can return it.
    // The loop picks the box that is not the old one; if there is none, the assertion after it
    // fails.
    auto* reseeded = block.findChild<QComboBox*>(u"tariff-row-driver-name"_qs);
    for (QComboBox* box : block.findChildren<QComboBox*>(u"tariff-row-driver-name"_qs)) {
        if (box != driver)
            reseeded = box;
    }
    ASSERT_NE(reseeded, driver);
    // The row's name is back, replacing the driver picked before.
    EXPECT_EQ(reseeded->currentText(), u"Dimo Dimov"_qs);
    EXPECT_FALSE(block.inputs().carrierDriver);
    // setChoices is not called again: the choices given earlier carry over to the new fields.
    EXPECT_EQ(reseeded->itemText(0), u"Petar"_qs) << "no carrier: the workers first";

    for (Language language : {Language::english, Language::bulgarian}) {
        for (bool dark : {false, true}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            // The row is no longer forwarded here and no choices are given, so the pictures show
            // the form as seeded from the row alone.
            TariffRowCarrierVehicleBlock shown(row, true, language);
            applyTheme(theme, &shown);
            shown.setAutoFillBackground(true);
            shown.resize(760, 200);
            shown.show();
            QCoreApplication::processEvents();
            shown.resize(760, shown.sizeHint().height());
            QCoreApplication::processEvents();
            const QString name = u"tariff-row-vehicle-editable-%1-%2.png"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs,
                dark ? u"dark"_qs : u"light"_qs);
            EXPECT_TRUE(shown.grab().save(QDir(testing::screenshotDir()).filePath(name)));
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace
} // namespace quorvane

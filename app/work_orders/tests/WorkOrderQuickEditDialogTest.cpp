// The quick-edit dialog by object name, offscreen, with a stand-in write: the money inputs' filter
// and rounding, Save of no change, a colleague's save leaving only Close, the carrier choice; and
// its pictures in both themes and languages.

#include "core/backend/RevisionCheckedWrite.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/DocumentEditDialog.h"
#include "work_orders/ui/WorkOrderQuickEditDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::child;

// Builds the order most of these tests start from. It is returned by value, so a test can change
// its copy without touching the others'.
Trip forwardedOrder()
{
    Trip trip;
    trip.id = u"t-1"_qs;
    trip.tripNumber = u"202612-00042"_qs;
    trip.isForwarder = true;
    trip.customerId = u"c-old"_qs;
    trip.customerName = u"Old Carrier OOD"_qs;
    // Four decimals on purpose: the field shows 1234.57 while the order holds 1234.5678, which is
    // what the test of an unchanged price depends on.
    trip.supplierPrice = 1234.5678;
    trip.clientPrice = 900;
    // The distance field shows a thousandth of this: 512300 is displayed as 512.3, and a typed 600
    // is stored as 600000.
    trip.totalDistance = 512300;
    // The configuration repeats the forwarder flag and both prices set above, so change them
    // together. The profit is their difference: 1234.5678 - 900 = 334.5678.
    trip.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::rateBased, .currency = u"EUR"_qs,
        .isForwarder = true, .supplierPrice = 1234.5678, .clientPrice = 900, .profit = 334.5678};
    return trip;
}

// The first entry is the carrier forwardedOrder() already has, so two of the three remain to
// choose from. The order counts too: the carrier test clicks the first remaining row and expects
// c-1.
const QList<Customer> kCustomers{
    Customer{.id = u"c-old"_qs, .name = u"Old Carrier OOD"_qs},
    Customer{.id = u"c-1"_qs, .name = QString::fromUtf8("АВС Транс ЕООД"), .email = u"office@abc.bg"_qs, .vatNumber = u"BG123456789"_qs},
    Customer{.id = u"c-2"_qs, .name = u"Express Carriers"_qs},
};

// Saves the dialog as name-light.png and name-dark.png. The dialog is left open in the dark theme,
// and a caller may go on using it.
void picture(QDialog& dialog, const QString& name)
{
    for (bool dark : {false, true}) {
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        // The palette belongs to the whole application, not to this dialog, which is why it has to
        // be put back after the loop.
        QApplication::setPalette(theme.qpalette());
        applyTheme(theme, &dialog);
        // The size hint is read after the theme is applied, since a style can change the height
        // the contents need. The width stays the same for each picture.
        dialog.resize(460, dialog.sizeHint().height());
        dialog.show();
        // Delivers the pending show and layout events, so that the grab sees the finished dialog.
        QCoreApplication::processEvents();
        // save() returns false when the picture cannot be written, for example into a folder that
        // does not exist, and that fails the test.
        EXPECT_TRUE(dialog.grab().save(QDir(testing::screenshotDir()).filePath(name + (dark ? u"-dark.png"_qs : u"-light.png"_qs))));
    }
    // Without this the dark palette of the last pass would stay set for the tests that run later
    // in the same process.
    QApplication::setPalette(buildLightTheme().qpalette());
}

TEST(WorkOrderQuickEditDialogTest, PriceInputsFilterRoundAndSaveOnlyAChange)
{
    testing::ensureFonts();
    // The write captures these locals by reference. They are declared before the dialogs and so
    // are destroyed after them.
    int writes = 0;
    bool conflict = false;
    const QuickEditState::Save write = [&](Trip, Trip edited, std::optional<CustomerDriver>, std::optional<int>) -> QCoro::Task<Trip> {
        // Counted before the throw, so a refused write would count as well.
        ++writes;
        // The flag is read at each call, so flipping it changes the outcome of the next save. The
        // exception travels in the task and is rethrown where the task is awaited.
        if (conflict)
            throw RevisionConflictError();
        co_return edited;
    };
    WorkOrderQuickEditDialog unchanged(forwardedOrder(), WorkOrderQuickEditSection::price, std::nullopt, write, {}, Language::english);
    unchanged.show();
    EXPECT_EQ(child<QLabel>(&unchanged, "quick-edit-title")->text(), u"Edit price"_qs);
    EXPECT_EQ(child<QLabel>(&unchanged, "quick-edit-price-label")->text(), u"Supplier price (EUR)"_qs);
    EXPECT_EQ(child<QLineEdit>(&unchanged, "quick-edit-price")->text(), u"1234.57"_qs);
    // The spy is attached before the click, because the signal may already be sent while click()
    // runs.
    QSignalSpy rejected(&unchanged, &QDialog::rejected);
    child<QPushButton>(&unchanged, "quick-edit-save")->click();
    // qWaitFor runs the event loop until the condition holds and returns false when its time runs
    // out, so a dialog that stays open fails here instead of hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rejected.count() == 1; }));
    EXPECT_EQ(writes, 0) << "the shown rounding is no change";
    // This result() gives an optional work order, not the integer code of QDialog::result(). It is
    // empty when nothing was saved.
    EXPECT_FALSE(unchanged.result());

    WorkOrderQuickEditDialog dialog(forwardedOrder(), WorkOrderQuickEditSection::price, std::nullopt, write, {}, Language::english);
    dialog.show();
    auto* price = child<QLineEdit>(&dialog, "quick-edit-price");
    price->setFocus();
    // The old text is removed by a key press, so the typing below starts from an empty field.
    price->selectAll();
    QTest::keyClick(price, Qt::Key_Backspace);
    // Each character arrives as its own key press. The minus is dropped, the comma is accepted as
    // the decimal separator, and four decimals remain.
    QTest::keyClicks(price, u"-7,1299"_qs);
    EXPECT_EQ(price->text(), u"7,1299"_qs) << "the minus cannot be typed";
    QTest::keyClicks(price, u"9"_qs);
    EXPECT_EQ(price->text(), u"7,1299"_qs) << "no fifth decimal";
    // Offscreen windows are never active, so the focus change is delivered by hand.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent delivers at once, so the text can be checked on the next line: 7,1299 becomes
    // 7.13, with a point for the comma.
    QApplication::sendEvent(price, &focusOut);
    EXPECT_EQ(price->text(), u"7.13"_qs) << "rounded when the focus leaves";

    conflict = true;
    child<QPushButton>(&dialog, "quick-edit-save")->click();
    // The conflict thrown by the write shows up as the stale state. From then on Save is hidden
    // and Cancel reads Close, while the dialog stays open so that the message can be read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.state().stale(); }));
    EXPECT_FALSE(child<QPushButton>(&dialog, "quick-edit-save")->isVisible());
    EXPECT_EQ(child<QPushButton>(&dialog, "quick-edit-cancel")->text(), u"Close"_qs);
    EXPECT_TRUE(child<QLabel>(&dialog, "quick-edit-error")->text().startsWith(u"This work order changed while you were editing."_qs));
    EXPECT_TRUE(dialog.isVisible());

    // Must be reset before the next dialog saves, as the same write would otherwise throw again.
    conflict = false;
    WorkOrderQuickEditDialog saving(forwardedOrder(), WorkOrderQuickEditSection::priceAndDistance, std::nullopt, write, {},
        Language::english);
    saving.show();
    auto* distance = child<QLineEdit>(&saving, "quick-edit-distance");
    EXPECT_EQ(distance->text(), u"512.3"_qs);
    // setText sends no key presses, so this step is about the stored value and not about what can
    // be typed.
    distance->setText(u"600"_qs);
    QSignalSpy accepted(&saving, &QDialog::accepted);
    child<QPushButton>(&saving, "quick-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }));
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(saving.result());
    // 600 as shown times 1000 gives 600000.
    EXPECT_EQ(saving.result()->totalDistance, 600000.0);

    // The language is given to the constructor, so each language needs a dialog of its own.
    for (Language language : {Language::english, Language::bulgarian}) {
        WorkOrderQuickEditDialog shown(forwardedOrder(), WorkOrderQuickEditSection::priceAndDistance, std::nullopt, write, {}, language);
        picture(shown, u"quick-edit-price-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
    }
}

// Enter in a field presses Save, never Cancel: what was typed is saved, not thrown away.
TEST(WorkOrderQuickEditDialogTest, EnterInAFieldSavesWhatWasTyped)
{
    testing::ensureFonts();
    // Optional, so that a write that did not happen can be told from one that stored an order.
    std::optional<Trip> written;
    const QuickEditState::Save write = [&](Trip, Trip edited, std::optional<CustomerDriver>, std::optional<int>) -> QCoro::Task<Trip> {
        written = edited;
        co_return edited;
    };
    WorkOrderQuickEditDialog dialog(forwardedOrder(), WorkOrderQuickEditSection::price, std::nullopt, write, {}, Language::english);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    auto* price = child<QLineEdit>(&dialog, "quick-edit-price");
    price->setFocus();
    price->selectAll();
    QTest::keyClick(price, Qt::Key_Backspace);
    QTest::keyClicks(price, u"2000"_qs);
    // QDialog answers Return by pressing its default button, so this checks which button has that
    // role.
    QTest::keyClick(price, Qt::Key_Return);
    // Waits for either outcome. A press of Cancel then ends the wait at once and is reported by
    // the next check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return written.has_value() || rejected.count() > 0; }));
    EXPECT_EQ(rejected.count(), 0) << "Enter pressed Cancel";
    ASSERT_TRUE(written);
    EXPECT_EQ(written->supplierPrice, std::optional<double>(2000));
}

TEST(WorkOrderQuickEditDialogTest, TheCarrierIsChosenFromTheOtherCustomers)
{
    testing::ensureFonts();
    Trip written;
    const QuickEditState::Save write = [&](Trip, Trip edited, std::optional<CustomerDriver>, std::optional<int>) -> QCoro::Task<Trip> {
        written = edited;
        co_return edited;
    };
    WorkOrderQuickEditDialog dialog(forwardedOrder(), WorkOrderQuickEditSection::carrier, std::nullopt, write, kCustomers,
        Language::english);
    dialog.show();
    auto* list = child<QListWidget>(&dialog, "quick-edit-carriers");
    // Three customers less the order's own carrier, c-old, leaves two.
    EXPECT_EQ(list->count(), 2) << "not the current carrier";
    // Opening the section selects no carrier, so there is nothing to save until a row is picked.
    EXPECT_FALSE(child<QPushButton>(&dialog, "quick-edit-save")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(&dialog, "quick-edit-carrier-search"), u"abc"_qs);
    ASSERT_EQ(list->count(), 1) << "a Latin query finds the Cyrillic name";
    // These keys are added to the text already there, so the query is now abczzz.
    QTest::keyClicks(child<QLineEdit>(&dialog, "quick-edit-carrier-search"), u"zzz"_qs);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(child<QLabel>(&dialog, "quick-edit-no-carriers")->isVisible());
    // Clearing the search brings the rows back. With the list still empty, item(0) below would be
    // null.
    child<QLineEdit>(&dialog, "quick-edit-carrier-search")->clear();
    // visualItemRect answers in the viewport's coordinates, so the click has to be sent to the
    // viewport and not to the list.
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(child<QPushButton>(&dialog, "quick-edit-save")->isEnabled());
    EXPECT_EQ(child<QLabel>(&dialog, "quick-edit-selected-carrier")->text(), QString::fromUtf8("Carrier · АВС Транс ЕООД"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QPushButton>(&dialog, "quick-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }));
    // c-1 is the first row once the current carrier is left out.
    EXPECT_EQ(written.customerId, u"c-1"_qs);
    EXPECT_EQ(written.truckPlateNumber, QString());

    for (Language language : {Language::english, Language::bulgarian}) {
        WorkOrderQuickEditDialog shown(forwardedOrder(), WorkOrderQuickEditSection::carrier, std::nullopt, write, kCustomers, language);
        picture(shown, u"quick-edit-carrier-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
    }
}

// One dialog saves twice: the first update throws, the second succeeds with the inputs left as
// they were.
TEST(DocumentEditDialogTest, SavesTheNameOrTheFileNameWithTheTypeAndKeepsItsInputsOnFailure)
{
    testing::ensureFonts();
    TripCustomAttachment attachment;
    attachment.id = u"a-1"_qs;
    attachment.fileName = u"scan-0042.pdf"_qs;
    attachment.label = u"Delivery note"_qs;
    // The key selects the type, while the label is the name in the text field. In a Bulgarian
    // dialog the type is therefore translated and the name stays as stored.
    attachment.labelKey = u"delivery_note"_qs;
    QList<std::tuple<QString, QString, std::optional<QString>>> calls;
    bool fails = true;
    const DocumentEditDialog::Update update = [&](QString id, QString label, std::optional<QString> key) -> QCoro::Task<void> {
        // Recorded before the throw, so the failed attempt can be inspected too.
        calls.append({id, label, key});
        if (fails)
            throw std::runtime_error("Missing work order");
        // The keyword makes this lambda a coroutine. Without it the body would have to return a
        // task itself.
        co_return;
    };
    DocumentEditDialog dialog(attachment, update, Language::bulgarian);
    dialog.show();
    EXPECT_EQ(child<QLineEdit>(&dialog, "document-edit-name")->text(), u"Delivery note"_qs);
    auto* type = child<QComboBox>(&dialog, "document-edit-type");
    // The item's data is the key, the same in any language; its text is the translation.
    EXPECT_EQ(type->currentData().toString(), u"delivery_note"_qs);
    EXPECT_EQ(type->currentText(), QString::fromUtf8("Доставна бележка"));
    EXPECT_EQ(type->itemText(type->count() - 1), QString::fromUtf8("Друго"));

    // Spaces alone count as no name, so the save below falls back to scan-0042.pdf.
    child<QLineEdit>(&dialog, "document-edit-name")->setText(u"   "_qs);
    type->setCurrentIndex(0);
    child<QPushButton>(&dialog, "document-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.saving(); }));
    EXPECT_TRUE(dialog.isVisible());
    // The message is a translated prefix followed by the text of the exception.
    EXPECT_EQ(child<QLabel>(&dialog, "document-edit-error")->text(), QString::fromUtf8("Грешка при запазване: Missing work order"));
    // Guards calls[0] below and shows that one click made one call.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], std::make_tuple(u"a-1"_qs, u"scan-0042.pdf"_qs, std::optional<QString>(u"cmr_consignment_note"_qs)))
        << "a blank name stores the file name";

    // No input is touched between the two saves, so the second click retries with what the dialog
    // kept.
    fails = false;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QPushButton>(&dialog, "document-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }));

    for (Language language : {Language::english, Language::bulgarian}) {
        DocumentEditDialog shown(attachment, update, language);
        picture(shown, u"document-edit-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
    }
}


// Takes one open dialog from loading to failure to data and checks that each state replaces the
// widgets of the one before.
TEST(WorkOrderQuickEditDialogTest, TheCustomersListLoadsFailsWithRetryAndArrives)
{
    testing::ensureFonts();
    const QuickEditState::Save write = [](Trip, Trip edited, std::optional<CustomerDriver>, std::optional<int>) -> QCoro::Task<Trip> {
        co_return edited;
    };
    // Counted across both languages, so the click below is compared with the count just before it.
    int retries = 0;
    const auto retry = [&] { ++retries; };
    for (Language language : {Language::english, Language::bulgarian}) {
        WorkOrderQuickEditDialog dialog(forwardedOrder(), WorkOrderQuickEditSection::carrier, std::nullopt, write, {}, language);
        dialog.show();
        // Looked up once and used in all three states, so setCustomerList has to keep these
        // widgets and may not build new ones.
        auto* bar = child<QWidget>(&dialog, "quick-edit-customers-loading");
        auto* again = child<QPushButton>(&dialog, "quick-edit-customers-retry");
        auto* list = child<QListWidget>(&dialog, "quick-edit-carriers");

        dialog.setCustomerList(AsyncValue<QList<Customer>>::loading(), retry);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_FALSE(again->isVisible());
        EXPECT_FALSE(list->isVisible());
        EXPECT_FALSE(child<QLabel>(&dialog, "quick-edit-no-carriers")->isVisible()) << "no \"No results\" before the list is there";

        // The error's own text, offline, is not part of what the button shows.
        dialog.setCustomerList(AsyncValue<QList<Customer>>::failure(std::make_exception_ptr(std::runtime_error("offline"))), retry);
        EXPECT_FALSE(bar->isVisible());
        ASSERT_TRUE(again->isVisible());
        EXPECT_EQ(again->text(), language == Language::english ? u"Failed to load customers · Retry"_qs
                                                               : QString::fromUtf8("Неуспешно зареждане на клиенти · Опитай отново"));
        EXPECT_FALSE(child<QPushButton>(&dialog, "quick-edit-save")->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(&dialog, "quick-edit-carrier-search")->isEnabled()) << "the rest stays usable";
        // Taken before the click, while the failure is on screen. It leaves the dialog open, so
        // the visibility checks after it still mean something.
        picture(dialog, u"quick-edit-customers-failed-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
        const int before = retries;
        again->click();
        EXPECT_EQ(retries, before + 1);

        // The click only raised the counter; it is this call that replaces the failure with the
        // list.
        dialog.setCustomerList(AsyncValue<QList<Customer>>::data(kCustomers), retry);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_FALSE(again->isVisible());
        EXPECT_EQ(list->count(), 2);
    }
}

TEST(WorkOrderQuickEditDialogTest, TheVehicleSectionStartsFromTheWorkOrderAndSavesWhatWasChosen)
{
    testing::ensureFonts();
    // Shared by both blocks below: the first must leave it empty, the second must fill it.
    std::optional<Trip> written;
    const QuickEditState::Save write = [&](Trip, Trip edited, std::optional<CustomerDriver>, std::optional<int>) -> QCoro::Task<Trip> {
        written = edited;
        co_return edited;
    };
    Trip own;
    own.id = u"t-2"_qs;
    own.tripNumber = u"202612-00043"_qs;
    // No truck in the lists has this id, so only the plate text can be shown.
    own.truckId = u"truck-gone"_qs;
    own.truckPlateNumber = u"CB1234AB"_qs;
    own.driverId = u"worker-1"_qs;
    own.driverName = u"Petar Petrov"_qs;
    const QList<Truck> trucks{Truck{.id = u"truck-2"_qs, .plateNumber = u"PB0001AA"_qs}};
    const QList<Truck> trailers{Truck{.id = u"trailer-2"_qs, .plateNumber = u"PB0002EE"_qs}};
    // worker-1 is not marked active: as the order's current driver the dialog still resolves him,
    // but he is not offered as a new choice.
    const QList<Worker> workers{Worker{.id = u"worker-1"_qs, .name = u"Petar Petrov"_qs},
        Worker{.id = u"worker-2"_qs, .name = u"Georgi Georgiev"_qs, .phone = u"+359888123"_qs, .isActive = true}};

    {
        // A truck that is not in the list: the plate is there, nothing is chosen, and an untouched
        // section saves nothing.
        WorkOrderQuickEditDialog dialog(own, WorkOrderQuickEditSection::vehicle, std::nullopt, write, {}, Language::english);
        dialog.setVehicleLists(trucks, trailers, workers);
        dialog.show();
        EXPECT_EQ(child<QLabel>(&dialog, "quick-edit-title")->text(), u"Edit vehicle details"_qs);
        EXPECT_EQ(child<QComboBox>(&dialog, "quick-edit-truck-plate")->currentText(), u"CB1234AB"_qs);
        EXPECT_FALSE(dialog.state().vehicle.selectedTruck);
        // Found by id among all the workers given, including those not active, so opening the
        // section does not lose the present driver.
        EXPECT_EQ(dialog.state().vehicle.selectedDriver->id, u"worker-1"_qs);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        child<QPushButton>(&dialog, "quick-edit-save")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return rejected.count() == 1; }));
        EXPECT_FALSE(written);
    }
    {
        WorkOrderQuickEditDialog dialog(own, WorkOrderQuickEditSection::vehicle, std::nullopt, write, {}, Language::english);
        dialog.setVehicleLists(trucks, trailers, workers);
        dialog.show();
        auto* truck = child<QComboBox>(&dialog, "quick-edit-truck-plate");
        // Lower case and spaces do not prevent the match with PB0001AA: the order gets the id
        // truck-2, while the plate is stored as it was typed.
        truck->setEditText(u"pb 0001 aa"_qs);
        auto* trailer = child<QComboBox>(&dialog, "quick-edit-trailer-plate");
        ASSERT_EQ(trailer->count(), 1);
        trailer->setCurrentIndex(0);
        auto* driver = child<QComboBox>(&dialog, "quick-edit-driver-name");
        ASSERT_EQ(driver->count(), 1) << "only active workers are offered";
        driver->setCurrentIndex(0);
        // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user,
        // so the test sends it to have the phone filled in.
        emit driver->activated(0);
        EXPECT_EQ(child<QLineEdit>(&dialog, "quick-edit-driver-phone")->text(), u"+359888123"_qs) << "the picked worker's phone";
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        child<QPushButton>(&dialog, "quick-edit-save")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }));
        ASSERT_TRUE(written);
        EXPECT_EQ(written->truckId, u"truck-2"_qs);
        EXPECT_EQ(written->truckPlateNumber, u"pb 0001 aa"_qs);
        EXPECT_EQ(written->trailerId, u"trailer-2"_qs);
        EXPECT_EQ(written->driverId, u"worker-2"_qs);
        EXPECT_EQ(written->driverName, u"Georgi Georgiev"_qs);
        EXPECT_EQ(written->driverPhone, u"+359888123"_qs);
    }
    for (Language language : {Language::english, Language::bulgarian}) {
        WorkOrderQuickEditDialog shown(own, WorkOrderQuickEditSection::vehicle, std::nullopt, write, {}, language);
        shown.setVehicleLists(trucks, trailers, workers);
        picture(shown, u"quick-edit-vehicle-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
    }
}

TEST(WorkOrderQuickEditDialogTest, AForwardedOrdersVehicleSectionOffersTheCarriersSavedDrivers)
{
    testing::ensureFonts();
    std::optional<Trip> written;
    std::optional<CustomerDriver> writtenDriver;
    const QuickEditState::Save write = [&](Trip, Trip edited, std::optional<CustomerDriver> driver, std::optional<int>) -> QCoro::Task<Trip> {
        written = edited;
        writtenDriver = driver;
        co_return edited;
    };
    Trip trip = forwardedOrder();
    // Makes c-1 the carrier: of the saved drivers below, d-1 belongs to it and d-9 to another
    // customer.
    trip.customerId = u"c-1"_qs;
    trip.truckPlateNumber = u"CA1111AA"_qs;
    trip.driverId = u"worker-1"_qs;
    trip.driverName = u"Petar Petrov"_qs;
    const QList<Worker> workers{Worker{.id = u"worker-1"_qs, .name = u"Petar Petrov"_qs, .phone = u"+359700"_qs, .isActive = true}};
    // The other customer's driver stands first here, so finding d-1 at the top of the combo box
    // shows that the dialog orders them itself.
    const QList<CustomerDriver> saved{
        CustomerDriver{.id = u"d-9"_qs, .customerId = u"c-2"_qs, .name = u"Someone Else"_qs, .phone = u"+359900"_qs},
        CustomerDriver{.id = u"d-1"_qs, .customerId = u"c-1"_qs, .name = u"Dimitar Dimov"_qs, .phone = u"+359888111"_qs}};

    WorkOrderQuickEditDialog dialog(trip, WorkOrderQuickEditSection::vehicle, std::nullopt, write, {}, Language::english);
    dialog.setVehicleLists({}, {}, workers, saved);
    dialog.show();
    auto* driver = child<QComboBox>(&dialog, "quick-edit-driver-name");
    // Two saved drivers and one worker make three entries.
    ASSERT_EQ(driver->count(), 3);
    EXPECT_EQ(driver->itemText(0), u"Dimitar Dimov"_qs) << "the carrier's saved driver first";
    EXPECT_EQ(driver->currentText(), u"Petar Petrov"_qs) << "the work order's driver stays shown";
    auto* phone = child<QLineEdit>(&dialog, "quick-edit-driver-phone");
    // A number typed by hand comes first, to show that picking a driver replaces it.
    phone->setText(u"+359000"_qs);
    driver->setCurrentIndex(0);
    emit driver->activated(0);
    EXPECT_EQ(phone->text(), u"+359888111"_qs) << "a saved driver brings the phone saved with them";
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QPushButton>(&dialog, "quick-edit-save")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }));
    // Both optionals are dereferenced below.
    ASSERT_TRUE(written && writtenDriver);
    EXPECT_EQ(writtenDriver->id, u"d-1"_qs) << "the carrier's row goes to the carrier history";
    // The order came in with worker-1. Keeping that id would tie it to one person while the name
    // and phone are another's.
    EXPECT_FALSE(written->driverId) << "a saved driver is not a worker";
    EXPECT_EQ(written->driverName, u"Dimitar Dimov"_qs);
    EXPECT_EQ(written->driverPhone, u"+359888111"_qs);

    for (Language language : {Language::english, Language::bulgarian}) {
        WorkOrderQuickEditDialog shown(trip, WorkOrderQuickEditSection::vehicle, std::nullopt, write, {}, language);
        shown.setVehicleLists({}, {}, workers, saved);
        picture(shown, u"quick-edit-vehicle-carrier-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
    }
}

} // namespace
} // namespace quorvane

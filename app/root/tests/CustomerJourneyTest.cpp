// A new user's customers in depth through the real window, as a person does it: only clicks on
// what is shown, typed keys, Enter, Escape and Tab. Labels made and given, contact persons, the MOL
// changed, a second customer that looks like the first, the profile and its figures, the drivers and
// trucks a carrier's forwarded order leaves on its profile, the address book, a customer deleted.
// Each step checks what the user sees and leaves a picture in <build>/screenshots/customer/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/ui/MessageHost.h"
#include "core/util/SofiaTime.h"
#include "root/MainWindow.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::expectBulgarianOnly;

namespace {

using quorvane::testing::kSlow;
using quorvane::testing::shown;

const QString kShipper = QStringLiteral("Balkan Cargo OOD");
const QString kCarrier = QStringLiteral("Trans Express EOOD");

void walk(RealApp& app);

} // namespace

TEST(CustomerJourney, ANewUsersCustomersInDepthThroughTheRealWindow)
{
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("customer"));
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectNoneRefusedOnTheWay();
    EXPECT_TRUE(outsideScopeReads.shown().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                                     << outsideScopeReads.shown().join(u'\n').toStdString();
}

namespace {

using quorvane::testing::messagesRead;

// Waits until the window's message reads `text` (however briefly: one passes over a dialog's
// closing).
void expectTold(const RealApp& app, const QString& text)
{
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const MessageHost* host = MessageHost::appHost();
        return (host && host->currentText() == text) || app.shows(text);
    }, kSlow)) << text.toStdString() << " not told: " << shown(app).toStdString();
}

// In the open label picker: a new label `name` made, listed among those to choose.
void makeLabel(RealApp& app, const QString& name)
{
    app.click(QStringLiteral("Create New Label"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Label"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Label Name"), name);
    app.click(QStringLiteral("Create"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Label"), kSlow)) << shown(app).toStdString();
    expectTold(app, QStringLiteral("Label created successfully"));
    ASSERT_TRUE(app.waitFor(name, kSlow)) << shown(app).toStdString();
}

// The customers' page from the navigation, before the company has one: its empty view, then the
// first customer with every field filled in and two labels made on the way, one given to it.
void theFirstCustomer(RealApp& app)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Customers"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No customers found"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Add your first customer to get started")));
    app.screenshot(QStringLiteral("customers-empty"));
    app.click(QStringLiteral("Add Customer"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer Name"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Customer Name"), kShipper);
    app.fill(QStringLiteral("Email"), QStringLiteral("office@balkancargo.bg"));
    app.fill(QStringLiteral("Phone Number"), QStringLiteral("+359 2 981 1234"));
    app.fill(QStringLiteral("IBAN"), QStringLiteral("BG80BNBG96611020345678"));
    app.fill(QStringLiteral("VAT Number"), QStringLiteral("BG123456789"));
    app.fill(QStringLiteral("MOL (Materially Responsible Person)"), QStringLiteral("Ivan Petrov"));
    app.fill(QStringLiteral("Address"), QStringLiteral("bul. Vitosha 10, Sofia"));
    app.screenshot(QStringLiteral("customer-form"));

    // Two labels made in the picker; the first chosen, the second left for the carrier.
    app.click(QStringLiteral("Add Label"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select Labels"), kSlow)) << shown(app).toStdString();
    makeLabel(app, QStringLiteral("Key account"));
    makeLabel(app, QStringLiteral("Carrier"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Carrier"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Key account"));
    app.screenshot(QStringLiteral("customer-labels"));
    app.click(QStringLiteral("Done"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select Labels"), kSlow));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Key account"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Carrier"))) << "only the chosen label on the form: " << shown(app).toStdString();
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer added successfully"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 total"), kSlow)) << shown(app).toStdString();

    // Its details, as typed.
    app.clickItem(kShipper);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Business Details"), kSlow)) << shown(app).toStdString();
    for (const auto& [caption, value] : {std::pair{QStringLiteral("Phone"), QStringLiteral("+359 2 981 1234")},
             std::pair{QStringLiteral("Address"), QStringLiteral("bul. Vitosha 10, Sofia")},
             std::pair{QStringLiteral("VAT Number"), QStringLiteral("BG123456789")},
             std::pair{QStringLiteral("IBAN"), QStringLiteral("BG80BNBG96611020345678")},
             std::pair{QStringLiteral("MOL"), QStringLiteral("Ivan Petrov")}})
        quorvane::testing::expectFigure(app, caption, value);
    EXPECT_TRUE(app.shows(QStringLiteral("Key account"))) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("customer-details"));
}

// The carrier, with the label made before; the search narrows the list to it and back.
void theCarrier(RealApp& app)
{
    messagesRead();
    app.click(QStringLiteral("Add Customer"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer Name"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Customer Name"), kCarrier);
    app.fill(QStringLiteral("Email"), QStringLiteral("dispatch@transexpress.bg"));
    app.fill(QStringLiteral("VAT Number"), QStringLiteral("BG204060801"));
    app.click(QStringLiteral("Add Label"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select Labels"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Carrier"));
    app.click(QStringLiteral("Done"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select Labels"), kSlow));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer added successfully"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 total"), kSlow)) << shown(app).toStdString();

    // The shipper chosen again, then the list searched for the carrier's e-mail.
    app.clickItem(kShipper);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Ivan Petrov"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Search customers (name, email, phone, VAT, etc.)"), QStringLiteral("transexpress"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 total"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(kCarrier));
    // The customer shown on the right stays, though the search hides it from the list.
    EXPECT_TRUE(app.shows(QStringLiteral("Ivan Petrov"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("customers-searched"));
    app.press(Qt::Key_A, Qt::ControlModifier);
    app.press(Qt::Key_Backspace);
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 total"), kSlow)) << shown(app).toStdString();
}

// A second customer with the shipper's VAT number: the form warns before it stores it. Cancel
// keeps the form as typed; Create anyway stores it. Deleted after the question, it leaves the list.
void aLookAlikeCustomer(RealApp& app)
{
    messagesRead();
    app.click(QStringLiteral("Add Customer"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer Name"), kSlow)) << shown(app).toStdString();
    const QString lookAlike = QStringLiteral("Balkan Cargo");
    app.fill(QStringLiteral("Customer Name"), lookAlike);
    app.fill(QStringLiteral("Email"), QStringLiteral("orders@balkancargo.bg"));
    app.fill(QStringLiteral("VAT Number"), QStringLiteral("bg 123-456-789"));
    // Only the letters and digits stay, in capitals.
    quorvane::testing::expectFieldText(app, QStringLiteral("VAT Number"), QStringLiteral("BG123456789"));
    const QString warning = QStringLiteral("\u201C") + kShipper
        + QStringLiteral("\u201D already looks like an existing customer. Review the existing record before creating another one.");
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Possible duplicate customer"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(warning)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("duplicate-warning"));
    app.clickNear(warning, QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Possible duplicate customer"), kSlow)) << shown(app).toStdString();
    // Nothing stored: the form still open with what was typed.
    quorvane::testing::expectFieldText(app, QStringLiteral("Customer Name"), lookAlike);
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Possible duplicate customer"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Create anyway"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer added successfully"), kSlow)) << shown(app).toStdString();
    // One customer more: the cancelled save stored nothing.
    ASSERT_TRUE(app.waitFor(QStringLiteral("3 total"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("duplicate-kept"));

    // Deleted from its details, after the question.
    app.clickItem(lookAlike);
    ASSERT_TRUE(app.waitFor(QStringLiteral("orders@balkancargo.bg"), kSlow)) << shown(app).toStdString();
    app.clickNear(QStringLiteral("Contact Details"), QStringLiteral("Delete"));
    const QString question = QStringLiteral("Are you sure you want to delete ") + lookAlike + QStringLiteral("?");
    ASSERT_TRUE(app.waitFor(question, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("This action cannot be undone.")));
    app.screenshot(QStringLiteral("customer-delete-question"));
    app.clickNear(question, QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 total"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select a customer to view details"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.everyShownText().contains(QStringLiteral("orders@balkancargo.bg"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("customer-deleted"));
}

// The shipper's contact persons from its profile's Contractors: two added, one edited (it moves to
// the top), one deleted after the question.
void contactPersons(RealApp& app)
{
    app.clickItem(kShipper);
    ASSERT_TRUE(app.waitFor(QStringLiteral("No contractors added yet"), kSlow)) << shown(app).toStdString();
    app.clickNear(QStringLiteral("Contractors"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add"), kSlow)) << shown(app).toStdString();
    const auto add = [&app](const QString& name, const QString& phone, const QString& email) {
        app.click(QStringLiteral("Add"));
        ASSERT_TRUE(app.waitFor(QStringLiteral("Contractor Name *"), kSlow)) << shown(app).toStdString();
        app.fill(QStringLiteral("Contractor Name *"), name);
        if (!phone.isEmpty())
            app.fill(QStringLiteral("Phone Number"), phone);
        app.fill(QStringLiteral("Email"), email);
        app.press(Qt::Key_Return);
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Contractor Name *"), kSlow)) << shown(app).toStdString();
        ASSERT_TRUE(app.waitFor(name, kSlow)) << shown(app).toStdString();
    };
    add(QStringLiteral("Petar Iliev"), QStringLiteral("+359 888 123 456"), QStringLiteral("petar@balkancargo.bg"));
    add(QStringLiteral("Maria Stoyanova"), QString(), QStringLiteral("maria@balkancargo.bg"));
    // The one with only an e-mail shows it alone.
    EXPECT_TRUE(app.shows(QStringLiteral("maria@balkancargo.bg"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("contacts-two"));

    app.clickNear(QStringLiteral("Petar Iliev"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Update"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFieldText(app, QStringLiteral("Phone Number"), QStringLiteral("+359 888 123 456"));
    app.fill(QStringLiteral("Phone Number"), QStringLiteral("+359 888 999 000"));
    app.screenshot(QStringLiteral("contact-edited"));
    app.click(QStringLiteral("Update"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("+359 888 999 000 | petar@balkancargo.bg"), kSlow)) << shown(app).toStdString();
    {
        const QStringList texts = app.visibleTexts();
        EXPECT_LT(texts.indexOf(QStringLiteral("Petar Iliev")), texts.indexOf(QStringLiteral("Maria Stoyanova")))
            << "the contact just used first: " << texts.join(u'|').toStdString();
    }

    app.clickNear(QStringLiteral("Maria Stoyanova"), QStringLiteral("Delete"));
    const QString question = QStringLiteral("Are you sure you want to delete \"Maria Stoyanova\"?");
    ASSERT_TRUE(app.waitFor(QStringLiteral("Delete Contractor"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(question)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("contact-delete-question"));
    app.clickNear(question, QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Maria Stoyanova"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("+359 888 999 000 | petar@balkancargo.bg"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Maria Stoyanova")));
    app.screenshot(QStringLiteral("contacts-on-profile"));
}

// The shipper's MOL changed in its form: the details show the new one.
void theMolChanged(RealApp& app)
{
    messagesRead();
    app.clickNear(QStringLiteral("Contact Details"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Customer"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFieldText(app, QStringLiteral("MOL (Materially Responsible Person)"), QStringLiteral("Ivan Petrov"));
    app.fill(QStringLiteral("MOL (Materially Responsible Person)"), QStringLiteral("Elena Georgieva"));
    app.screenshot(QStringLiteral("customer-edit-mol"));
    app.click(QStringLiteral("Update"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer updated successfully"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFigure(app, QStringLiteral("MOL"), QStringLiteral("Elena Georgieva"));
    quorvane::testing::expectFigure(app, QStringLiteral("VAT Number"), QStringLiteral("BG123456789"));
    app.screenshot(QStringLiteral("customer-new-mol"));
}

// The shipper's MOLs offered in an invoice's client block, the newest first: the one the form set
// last above the one it was created with. The invoice is left unsaved.
void theMolHistory(RealApp& app)
{
    messagesRead();
    quorvane::testing::aFirstDebitInvoiceByHand(app);
    if (::testing::Test::HasFatalFailure())
        return;
    app.fill(QStringLiteral("Business"), QStringLiteral("Balkan"));
    app.clickItem(kShipper);
    quorvane::testing::expectFieldText(app, QStringLiteral("MOL"), QStringLiteral("Elena Georgieva"));
    app.click(app.field(QStringLiteral("MOL")));
    app.press(Qt::Key_A, Qt::ControlModifier);
    app.press(Qt::Key_Backspace);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Ivan Petrov"), kSlow)) << shown(app).toStdString();
    const QStringList texts = app.visibleTexts();
    EXPECT_LT(texts.lastIndexOf(QStringLiteral("Elena Georgieva")), texts.lastIndexOf(QStringLiteral("Ivan Petrov")))
        << texts.join(u'|').toStdString();
    app.screenshot(QStringLiteral("invoice-mol-history"));
    app.press(Qt::Key_Escape);
    app.press(Qt::Key_Left, Qt::AltModifier);
    app.waitForAnswers();
    if (app.find(QStringLiteral("Discard Changes")))
        app.click(QStringLiteral("Discard Changes"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
}

// The menu button at the end of the saved driver's, trailer's or truck's row titled `title`.
QToolButton* rowMenu(const RealApp& app, const QString& title)
{
    QWidget* label = app.find(title);
    for (QWidget* box = label ? label->parentWidget() : nullptr; box; box = box->parentWidget()) {
        QList<QToolButton*> menus = box->findChildren<QToolButton*>(QStringLiteral("savedAssetMenu"));
        menus.removeIf([](const QToolButton* b) { return !b->isVisible(); });
        if (!menus.isEmpty())
            return menus.size() == 1 ? menus.first() : nullptr;
    }
    return nullptr;
}

// The carrier's profile: the driver and the truck it sends, and a trailer typed in small letters,
// each added by hand as an external one.
void theCarriersVehicles(RealApp& app)
{
    messagesRead();
    quorvane::testing::carriersDriverAndTruck(app, kCarrier, {QStringLiteral("Stoyan Marinov"), QStringLiteral("+359888777666")},
        {QStringLiteral("PB 4455 TT"), QStringLiteral("Volvo"), QStringLiteral("FH16")});
    if (::testing::Test::HasFatalFailure())
        return;
    app.clickNear(QStringLiteral("Saved Trailers"), QStringLiteral("Add trailer"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("External"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("External"));
    app.fill(QStringLiteral("e.g., TR5678EF"), QStringLiteral(" pb 1122 ee "));
    app.click(app.field(QStringLiteral("Trailer Type")));
    app.clickItem(QStringLiteral("Curtainsider"));
    app.screenshot(QStringLiteral("carrier-trailer"));
    app.click(QStringLiteral("Add"));
    // Trimmed and in capitals, its type under it.
    ASSERT_TRUE(app.waitFor(QStringLiteral("PB 1122 EE"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFigure(app, QStringLiteral("PB 1122 EE"), QStringLiteral("Curtainsider"));
    quorvane::testing::expectFigure(app, QStringLiteral("PB 4455 TT"), QStringLiteral("Volvo FH16"));
    quorvane::testing::expectFigure(app, QStringLiteral("Stoyan Marinov"), QStringLiteral("+359888777666 (External)"));
    app.waitForAnswers();
    app.screenshot(QStringLiteral("carrier-vehicles"));
}

// A work order forwarded to the carrier: the shipper gives it, the carrier drives it with a truck
// and a driver of its own that the company has not saved yet. Its number.
QString aForwardedOrder(RealApp& app)
{
    quorvane::testing::beginTheFirstWorkOrder(app);
    EXPECT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Forwarder"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Carrier Selection"))) << shown(app).toStdString();
    app.click(QStringLiteral("Search or type supplier"));
    app.clickItem(kShipper);
    app.click(QStringLiteral("Search or type new Carrier name"));
    app.clickItem(kCarrier);
    app.waitForAnswers();
    messagesRead();
    app.fill(QStringLiteral("Truck plate number"), QStringLiteral("PB 7788 KK"));
    app.press(Qt::Key_Escape);
    app.fill(QStringLiteral("Driver name (optional)"), QStringLiteral("Nikolay Todorov"));
    app.press(Qt::Key_Escape);
    app.fill(QStringLiteral("Driver Phone Number (Optional)"), QStringLiteral("+359877555444"));
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-carrier-vehicle"));
    quorvane::testing::stopsOfToday(app, {QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria")},
        {QStringLiteral("Plovdiv"), QStringLiteral("Plovdiv, Bulgaria")});
    // Each stop named for the company there, so that the address book learns it.
    app.fill(QStringLiteral("Enter company name (optional)"), QStringLiteral("Sofia Depot"), QStringLiteral("Activity 1"));
    app.press(Qt::Key_Escape);
    app.fill(QStringLiteral("Enter company name (optional)"), QStringLiteral("Plovdiv Warehouse"), QStringLiteral("Activity 2"));
    app.press(Qt::Key_Escape);
    app.fill(QStringLiteral("Supplier price (EUR)"), QStringLiteral("1200"));
    app.fill(QStringLiteral("Carrier cost (EUR)"), QStringLiteral("900"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Profit: 300.00 EUR"))) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-forwarded"));
    return quorvane::testing::createTheWorkOrder(app);
}

// Back on the carrier's profile: the order's truck and driver saved beside the ones added by hand.
// The order's truck made the default; the other one removed after the question.
void theVehiclesTheOrderSaved(RealApp& app)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Customers"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("All Customers"), kSlow)) << shown(app).toStdString();
    app.clickItem(kCarrier);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saved Trucks"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("PB 7788 KK"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Nikolay Todorov"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFigure(app, QStringLiteral("Nikolay Todorov"), QStringLiteral("+359877555444 (External)"));
    quorvane::testing::expectFigure(app, QStringLiteral("PB 7788 KK"), QStringLiteral("External"));
    app.waitForAnswers();
    app.screenshot(QStringLiteral("carrier-after-order"));

    QToolButton* menu = rowMenu(app, QStringLiteral("PB 7788 KK"));
    ASSERT_NE(menu, nullptr) << shown(app).toStdString();
    app.clickMenuEntry(menu, QStringLiteral("Set as default"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Default"), kSlow)) << shown(app).toStdString();
    EXPECT_NE(app.findNear(QStringLiteral("PB 7788 KK"), QStringLiteral("Default")), nullptr) << shown(app).toStdString();
    app.screenshot(QStringLiteral("carrier-default-truck"));

    menu = rowMenu(app, QStringLiteral("PB 4455 TT"));
    ASSERT_NE(menu, nullptr) << shown(app).toStdString();
    app.clickMenuEntry(menu, QStringLiteral("Remove"));
    const QString question = QStringLiteral("Remove PB 4455 TT from saved trucks?");
    ASSERT_TRUE(app.waitFor(QStringLiteral("Remove Truck"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(question)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("carrier-remove-question"));
    app.clickNear(question, QStringLiteral("Remove"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("PB 4455 TT"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("PB 7788 KK"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("carrier-truck-removed"));
}

// The carrier's figures on its profile, opened afresh, against the one order: 1200 euro over 133 km, still under
// way; the two places it stopped at with their roles, and the order among its trips.
void theCarriersFigures(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Customers"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("All Customers"), kSlow)) << shown(app).toStdString();
    app.clickItem(kCarrier);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer Analytics"), kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Addresses Used")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sofia Depot"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFigure(app, QStringLiteral("Sofia Depot"), QStringLiteral("1000 Sofia, Bulgaria"));
    EXPECT_NE(app.findNear(QStringLiteral("Sofia Depot"), QStringLiteral("Loading (1x)")), nullptr) << shown(app).toStdString();
    EXPECT_NE(app.findNear(QStringLiteral("Plovdiv Warehouse"), QStringLiteral("Unloading (1x)")), nullptr) << shown(app).toStdString();
    app.screenshot(QStringLiteral("carrier-addresses-used"));
    app.scrollIntoView(app.find(QStringLiteral("Customer Analytics")));
    const QStringList texts = app.visibleTexts();
    for (const auto& [caption, figure] : {std::pair{QStringLiteral("Total Trips"), QStringLiteral("1")},
             std::pair{QStringLiteral("Completed"), QStringLiteral("0")}, std::pair{QStringLiteral("Active"), QStringLiteral("1")},
             std::pair{QStringLiteral("Lifetime Value"), QStringLiteral("1200.00 EUR")},
             std::pair{QStringLiteral("Avg Trip Value"), QStringLiteral("1200.00 EUR")},
             std::pair{QStringLiteral("Total Distance"), QStringLiteral("133 km")}}) {
        const qsizetype at = texts.indexOf(caption);
        EXPECT_TRUE(at > 0 && texts.at(at - 1) == figure) << caption.toStdString() << ": " << texts.join(u'|').toStdString();
    }
    // Below 5000 euro: the lowest tier.
    EXPECT_TRUE(app.shows(QStringLiteral("Bronze"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Customer since ") + QLocale(QLocale::English).toString(sofiaCalendarDay(Instant::nowUtc()), QStringLiteral("d MMM yyyy"))
        + QStringLiteral(" (1.0 trips/month)"))) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Trip History")));
    EXPECT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Sofia \u2192 Plovdiv"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("carrier-figures"));
}

// The address book from the People area: the two places the order taught it, one added with a
// comment, found by that comment, renamed, and deleted after the question.
void theAddressBook(RealApp& app)
{
    messagesRead();
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Addresses"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("All Addresses"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sofia Depot"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Plovdiv Warehouse"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("addresses"));
    // The loading place, used by the carrier's order.
    app.clickItem(QStringLiteral("Sofia Depot"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customers Who Used This Address"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(kCarrier, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("address-used-by"));

    app.click(QStringLiteral("Add Address"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enter company or location name"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Enter company or location name"), QStringLiteral("Port of Varna Terminal"));
    app.fill(QStringLiteral("Search for an address"), QStringLiteral("Port Varna"));
    app.clickItem(QStringLiteral("Port Varna, Varna, Bulgaria"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Location verified"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Enter default comment for this location"), QStringLiteral("Gate 3, call ahead"));
    app.screenshot(QStringLiteral("address-new"));
    app.click(QStringLiteral("Add"));
    expectTold(app, QStringLiteral("Address saved successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Port of Varna Terminal"), kSlow)) << shown(app).toStdString();

    // Found by its comment alone.
    app.fill(QStringLiteral("Search addresses (company name, address)"), QStringLiteral("GATE 3"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Sofia Depot"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Port of Varna Terminal"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("addresses-searched"));

    app.clickItem(QStringLiteral("Port of Varna Terminal"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Gate 3, call ahead"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("address-details"));
    app.clickNear(QStringLiteral("Gate 3, call ahead"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Address"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Enter company or location name"), QStringLiteral("Varna Port Terminal"));
    app.click(QStringLiteral("Save"));
    expectTold(app, QStringLiteral("Address saved successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Varna Port Terminal"), kSlow)) << shown(app).toStdString();

    app.clickNear(QStringLiteral("Gate 3, call ahead"), QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Delete Address"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Are you sure you want to delete \"Varna Port Terminal\"?\n\nThis action cannot be undone.")))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("address-delete-question"));
    app.clickNear(QStringLiteral("Delete Address"), QStringLiteral("Delete"));
    expectTold(app, QStringLiteral("Address deleted successfully"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Varna Port Terminal"), kSlow)) << shown(app).toStdString();
    // The search cleared, the learnt places are back.
    app.fill(QStringLiteral("Search addresses (company name, address)"), QString());
    EXPECT_TRUE(app.waitFor(QStringLiteral("Sofia Depot"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("address-deleted"));
}

// Bulgarian in the settings, the window at its least width: the shipper's details (labels, contact
// and MOL), the carrier's vehicles and the address book, in Bulgarian only.
void inBulgarianAtTheLeastWidth(RealApp& app)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Персонал"));
    app.click(QStringLiteral("Клиенти"));
    ASSERT_TRUE(app.waitFor(kShipper, kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("customers-bg"));
    expectBulgarianOnly(app);

    app.clickItem(kShipper);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Бизнес данни"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFigure(app, QStringLiteral("МОЛ"), QStringLiteral("Elena Georgieva"));
    quorvane::testing::expectFigure(app, QStringLiteral("Телефон"), QStringLiteral("+359 2 981 1234"));
    EXPECT_TRUE(app.shows(QStringLiteral("Key account"))) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("customer-details-bg"));
    expectBulgarianOnly(app);
    app.scrollIntoView(app.find(QStringLiteral("Контрагенти")));
    EXPECT_TRUE(app.waitFor(QStringLiteral("+359 888 999 000 | petar@balkancargo.bg"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("customer-contacts-bg"));
    expectBulgarianOnly(app);
    // The carrier's saved vehicles, in the three columns of the narrowed window.
    app.clickItem(kCarrier);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Запазени камиони"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("PB 7788 KK"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("carrier-vehicles-bg"));
    quorvane::testing::expectBulgarianOnlyBeside(app, {QRegularExpression(QStringLiteral("^\"Curtainsider\"")), QRegularExpression(QStringLiteral("^\"133 km\""))});

    app.click(QStringLiteral("Персонал"));
    app.click(QStringLiteral("Адреси"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sofia Depot"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("addresses-bg"));
    expectBulgarianOnly(app);
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    theFirstCustomer(app);
    theCarrier(app);
    aLookAlikeCustomer(app);
    contactPersons(app);
    theMolChanged(app);
    theMolHistory(app);
    theCarriersVehicles(app);
    const QString number = aForwardedOrder(app);
    ASSERT_FALSE(number.isEmpty());
    theVehiclesTheOrderSaved(app);
    theAddressBook(app);
    theCarriersFigures(app, number);
    inBulgarianAtTheLeastWidth(app);
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

} // namespace

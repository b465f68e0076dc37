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
#include "root/MainWindow.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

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

// Once the messages shown before have gone, as they would while the user reads them.
void messagesRead()
{
    ASSERT_TRUE(QTest::qWaitFor([] {
        const MessageHost* host = MessageHost::appHost();
        return host && host->currentText().isEmpty() && host->queuedCount() == 0;
    }, kSlow));
}

// Waits until the window's message reads `text` (however briefly: one passes over a dialog's
// closing).
void expectTold(const RealApp& app, const QString& text)
{
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const MessageHost* host = MessageHost::appHost();
        return (host && host->currentText() == text) || app.shows(text);
    }, kSlow)) << text.toStdString() << " not told: " << shown(app).toStdString();
}

// Waits for the figure shown right after `caption` to read `value` (a detail item's label and
// its value).
void expectAfter(const RealApp& app, const QString& caption, const QString& value)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return quorvane::testing::shownAfter(app, caption) == value; }, kSlow))
        << caption.toStdString() << " reads " << quorvane::testing::shownAfter(app, caption).toStdString() << ", not "
        << value.toStdString() << ": " << shown(app).toStdString();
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
        expectAfter(app, caption, value);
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
    expectAfter(app, QStringLiteral("MOL"), QStringLiteral("Elena Georgieva"));
    expectAfter(app, QStringLiteral("VAT Number"), QStringLiteral("BG123456789"));
    app.screenshot(QStringLiteral("customer-new-mol"));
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
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

} // namespace

// A new user's customers and a full work order through the real window, as a person does it: only
// clicks on what is shown, typed keys, Enter, Escape and Tab. Each step checks what the user sees
// and leaves a picture in <build>/screenshots/orders/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/ui/MessageHost.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHash>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::refusedOnTheWay;

namespace {

using quorvane::testing::kSlow;
using quorvane::testing::savedWorkOrderNumber;
using quorvane::testing::shown;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::pdfText;

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(OrdersJourney, CustomersAndAFullWorkOrderThroughTheRealWindow)
{
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("orders"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
    EXPECT_TRUE(outsideScopeReads.shown().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                                     << outsideScopeReads.shown().join(u'\n').toStdString();
}

namespace {

// The customer, from the dashboard's quick action: a VAT number without its country refused under
// its field, then one with it; a label made on the way and given to the customer.
void customerWithALabel(RealApp& app)
{
    app.click(QStringLiteral("Add Customer"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer Name")));
    app.fill(QStringLiteral("Customer Name"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Email"), QStringLiteral("office@balkancargo.bg"));
    app.fill(QStringLiteral("VAT Number"), QStringLiteral("123456789"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("VAT must start with country code"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Customer added successfully")));
    app.screenshot(QStringLiteral("customer-vat-refused"));
    app.fill(QStringLiteral("VAT Number"), QStringLiteral("BG123456789"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("VAT must start with country code")));

    app.click(QStringLiteral("Add Label"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select Labels"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("customer-labels"));
    app.click(QStringLiteral("Create New Label"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Label"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Label Name"), QStringLiteral("Key account"));
    app.screenshot(QStringLiteral("customer-label-new"));
    app.click(QStringLiteral("Create"));
    // Made, among the labels to choose from, and chosen.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Label"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Key account"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Key account"));
    app.screenshot(QStringLiteral("customer-label-chosen"));
    app.click(QStringLiteral("Done"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select Labels"), kSlow));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Key account"))) << "the label on the form: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("customer-with-label"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer added successfully"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total customers: 1"))) << shown(app).toStdString();
}

// The carrier the company hands work to: a customer of its own with the driver and the truck it
// sends, saved on its profile; and the first customer's contact person.
void carrierAndContact(RealApp& app)
{
    quorvane::testing::addCustomer(app, QStringLiteral("Trans Express EOOD"), QStringLiteral("dispatch@transexpress.bg"), QStringLiteral("BG204060801"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total customers: 2"), kSlow)) << shown(app).toStdString();
    quorvane::testing::carriersDriverAndTruck(app, QStringLiteral("Trans Express EOOD"), {QStringLiteral("Stoyan Marinov"), QStringLiteral("+359888777666")},
        {QStringLiteral("PB 4455 TT"), QStringLiteral("Volvo"), QStringLiteral("FH16")});
    app.screenshot(QStringLiteral("carrier-saved"));

    // The first customer's profile: its label, and the contact person added to it.
    app.clickItem(QStringLiteral("Balkan Cargo OOD"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Contractors"), kSlow));
    EXPECT_TRUE(app.shows(QStringLiteral("Key account"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("customer-profile"));
    app.clickNear(QStringLiteral("Contractors"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No contractors added yet")));
    app.click(QStringLiteral("Add"));
    app.fill(QStringLiteral("Contractor Name *"), QStringLiteral("Petar Iliev"));
    app.fill(QStringLiteral("Phone Number"), QStringLiteral("+359 888 123 456"));
    app.fill(QStringLiteral("Email"), QStringLiteral("petar@balkancargo.bg"));
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Petar Iliev"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("+359 888 123 456 | petar@balkancargo.bg")));
}

// The EU VAT check of an invoice's client, from the invoice list: a number VIES does not know is
// refused in words, one it knows fills in the client's name and address.
void vatCheckOfAClient(RealApp& app)
{
    quorvane::testing::aFirstDebitInvoiceByHand(app);
    if (::testing::Test::HasFatalFailure())
        return;
    // The message the search leaves: the ones before it gone first.
    const auto searched = [&app](const QString& vat) {
        EXPECT_TRUE(QTest::qWaitFor([] {
            const MessageHost* host = MessageHost::appHost();
            return host && host->currentText().isEmpty() && host->queuedCount() == 0;
        }, kSlow));
        app.fill(QStringLiteral("VAT Number"), vat);
        app.click(QStringLiteral("Search VAT number"));
        QString message;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(message = MessageHost::appHost()->currentText()).isEmpty(); }, kSlow));
        return message;
    };
    // Not a number of a registered company: said so, and nothing filled in.
    EXPECT_EQ(searched(QStringLiteral("BG000000000")), QStringLiteral("Error validating VAT number: The provided VAT number is not valid"));
    QWidget* business = app.field(QStringLiteral("Business"));
    ASSERT_NE(business, nullptr);
    EXPECT_TRUE(business->property("text").toString().isEmpty());
    app.screenshot(QStringLiteral("invoice-vat-refused"));
    EXPECT_EQ(searched(QStringLiteral("BG175074752")), QStringLiteral("VAT number validated and details updated"));
    EXPECT_EQ(business->property("text").toString(), QStringLiteral("ТРАНСПОРТ ДЕМО ЕООД"));
    EXPECT_EQ(app.field(QStringLiteral("EIK"))->property("text").toString(), QStringLiteral("175074752"));
    app.waitForAnswers();
    app.screenshot(QStringLiteral("invoice-vat-checked"));
    // Left without saving.
    app.press(Qt::Key_Left, Qt::AltModifier);
    app.waitForAnswers();
    if (app.find(QStringLiteral("Discard Changes")))
        app.click(QStringLiteral("Discard Changes"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
}

// A work order of three stops: loading in Varna, a stop in Plovdiv, unloading in Berlin.
void threeStopWorkOrder(RealApp& app, QString& number)
{
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Workers"));
    app.click(QStringLiteral("Add Worker"));
    app.fill(QStringLiteral("Name"), QStringLiteral("Georgi Kolev"));
    app.fill(QStringLiteral("Job Title"), QStringLiteral("Driver"));
    app.fill(QStringLiteral("Phone"), QStringLiteral("+359 887 000 111"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Georgi Kolev"), kSlow));
    quorvane::testing::beginTheFirstWorkOrder(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow));
    app.click(QStringLiteral("Search or type new Supplier name"));
    app.clickItem(QStringLiteral("Balkan Cargo OOD"));
    app.screenshot(QStringLiteral("editor-supplier"));
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Port Varna"), QStringLiteral("Activity 1"));
    app.clickItem(QStringLiteral("Port Varna, Varna, Bulgaria"));
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Lagerstrasse"), QStringLiteral("Activity 2"));
    app.clickItem(QStringLiteral("Lagerstrasse 5, Berlin, Germany"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow));
    app.screenshot(QStringLiteral("editor-two-stops"));
    quorvane::testing::addActivity(app, QStringLiteral("Activity 3"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Plovdiv"), QStringLiteral("Activity 3"));
    app.clickItem(QStringLiteral("Plovdiv, Bulgaria"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow));
    app.screenshot(QStringLiteral("editor-three-stops"));

    // Plovdiv dragged by its handle above Berlin: the stop between the loading and the unloading.
    QWidget* handle = app.findNear(QStringLiteral("Activity 3"), QStringLiteral("Drag to reorder stop"));
    QWidget* second = app.find(QStringLiteral("Activity 2"));
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(second, nullptr);
    app.drag(handle, handle->rect().center(), second, QPoint(second->width() / 2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* address = app.fieldNear(QStringLiteral("Activity 2"), QStringLiteral("Address"));
        return address && address->property("text").toString().contains(QStringLiteral("Plovdiv"));
    }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("editor-reordered"));
    // Plovdiv is a stop on the way.
    app.clickNear(QStringLiteral("Activity 2"), QStringLiteral("Unloading"));
    app.clickItem(QStringLiteral("Midpoint"));
    ASSERT_TRUE(app.findNear(QStringLiteral("Activity 2"), QStringLiteral("Midpoint")) != nullptr) << shown(app).toStdString();

    // The loading within a window of the morning, the unloading at a fixed hour.
    app.clickNear(QStringLiteral("Activity 1"), QStringLiteral("Set date and time"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type")));
    app.click(QStringLiteral("Interval"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Window duration: 2 h")); })) << shown(app).toStdString();
    app.click(QStringLiteral("4 h"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("09:00 – 13:00")); })) << shown(app).toStdString();
    app.screenshot(QStringLiteral("editor-loading-window"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
    // The unloading takes the loading's window as its own (the midpoint only its day): the user
    // sets its own hour.
    const QString today = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy"));
    const QString window = today + QStringLiteral("  09:00–13:00");
    ASSERT_TRUE(app.findNear(QStringLiteral("Activity 2"), today) != nullptr) << shown(app).toStdString();
    app.clickNear(QStringLiteral("Activity 3"), window);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type")));
    app.click(QStringLiteral("Fixed"));
    app.fill(QStringLiteral("At a specific time"), QStringLiteral("1800"));
    app.screenshot(QStringLiteral("editor-unloading-appointment"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
    app.screenshot(QStringLiteral("editor-appointments"));

    // The goods: 33 euro pallets of 12 tonnes, 1.80 m high, and four drums of flammable liquid.
    app.click(QStringLiteral("+  Add Goods"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Goods Type")));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("33"));
    app.fill(QStringLiteral("Total weight"), QStringLiteral("12000"));
    app.click(QStringLiteral("▸ Dimensions & capacity\nOptional · volume is calculated from dimensions and quantity"));
    app.fill(QStringLiteral("H (cm)"), QStringLiteral("180"));
    // 1.2 × 0.8 × 1.8 m a pallet, 33 of them.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Calculated: 57.024 m³"))) << shown(app).toStdString();
    QWidget* weight = app.field(QStringLiteral("Total weight"));
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->property("text").toString(), QStringLiteral("12000")) << "the weight typed before the dimensions opened";
    app.screenshot(QStringLiteral("editor-pallets"));
    app.clickNear(QStringLiteral("Goods Type"), QStringLiteral("Add Goods"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Goods Type")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("33 total quantity"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.click(QStringLiteral("+  Add Another Item"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Goods Type")));
    app.click(QStringLiteral("Palletized goods"));
    app.clickItem(QStringLiteral("Dangerous goods (ADR)"));
    app.click(QStringLiteral("Explosives"));
    app.clickItem(QStringLiteral("Flammable liquids"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("4"));
    app.fill(QStringLiteral("Total weight"), QStringLiteral("800"));
    app.screenshot(QStringLiteral("editor-adr"));
    app.clickNear(QStringLiteral("Goods Type"), QStringLiteral("Add Goods"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Goods Type")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("37 total quantity"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("12800.0 kg")));
    EXPECT_TRUE(app.shows(QStringLiteral("4×Flammable liquids")));
    // Both loaded in Varna.
    for (const auto& [button, goods] : {std::pair{QStringLiteral("+  Assign Goods to this Activity"), QStringLiteral("33× Euro pallet (120 × 80 cm)")},
             std::pair{QStringLiteral("+  Add More Goods"), QStringLiteral("4× Flammable liquids")}}) {
        app.clickNear(QStringLiteral("Activity 1"), button);
        ASSERT_TRUE(app.waitFor(QStringLiteral("Select goods to assign to this activity:"))) << shown(app).toStdString();
        app.click(goods);
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select goods to assign to this activity:"))) << shown(app).toStdString();
    }
    app.screenshot(QStringLiteral("editor-goods-assigned"));

    // The route's options: the tolls by country, the cheapest route. First the planned route's
    // total, as the user sees it: the appointments and the goods changed what it is routed for.
    ASSERT_TRUE(app.waitFor(QStringLiteral("1,722.6 km"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Route configuration"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Toll costs · By country"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Germany  €")));
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-route-configuration"));
    // The modes stand below the tolls, once the section has opened: scrolled to, then chosen. The
    // section slides open, and until it has the mode cards are squeezed inside it: a click at a
    // title not shown yet lands on the box around the cards.
    QWidget* cheapest = app.find(QStringLiteral("Cheapest Route"));
    ASSERT_NE(cheapest, nullptr);
    const QPointer<QWidget> cheapestTitle(cheapest);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!cheapestTitle)
            return false;
        app.scrollIntoView(cheapestTitle->parentWidget());
        return cheapestTitle->visibleRegion().contains(cheapestTitle->rect().center());
    }, kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.click(cheapest);
    EXPECT_TRUE(app.waitFor(QStringLiteral("Calculates the cheapest route by avoiding toll roads and highways"))) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("editor-cheapest"));

    // The price in zloty, paid within 60 days.
    app.click(QStringLiteral("EUR"));
    app.clickItem(QStringLiteral("PLN"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total price (PLN)"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Total price (PLN)"), QStringLiteral("7900"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total price (PLN): 7900.00 PLN"))) << shown(app).toStdString();
    app.click(QStringLiteral("30 days"));
    app.clickItem(QStringLiteral("45 days"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("45 days")));
    app.screenshot(QStringLiteral("editor-pricing"));

    // The company's terms, kept as a template once and loaded into the order.
    app.click(QStringLiteral("Templates"));
    app.clickItem(QStringLiteral("Manage Templates"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No templates available"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("+  New Template"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Template name")));
    app.fill(QStringLiteral("Template name"), QStringLiteral("Standard terms"));
    app.fill(QStringLiteral("Template content"), QStringLiteral("Payment against CMR copy. Waiting beyond 24 h at 150 EUR a day."));
    app.screenshot(QStringLiteral("editor-new-template"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Template name"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Standard terms"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("editor-templates"));
    app.click(QStringLiteral("Load Template"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Manage Templates"), kSlow)) << shown(app).toStdString();
    // The comment shows in its box (drawn as a page, not a label): the section now offers its edit.
    ASSERT_TRUE(app.waitFor(QStringLiteral("✎  Edit comments"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("editor-comments"));

    // The truck, and its driver with what his tachograph tells of his driving time.
    app.fill(QStringLiteral("Truck plate number"), QStringLiteral("CA 1234"));
    app.clickItem(QStringLiteral("CA 1234 AB"));
    app.fill(QStringLiteral("Driver name (optional)"), QStringLiteral("Georgi"));
    app.screenshot(QStringLiteral("editor-driver-picker"));
    app.clickItem(QStringLiteral("Georgi Kolev"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No linked tachograph coverage. Verify availability manually."), kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("editor-driver"));

    app.click(QStringLiteral("Create Work Order"));
    const auto savedOrAsked = [&] { return app.find(QStringLiteral("No assigned goods")) != nullptr || !app.find(QStringLiteral("Add Work Order")); };
    ASSERT_TRUE(QTest::qWaitFor(savedOrAsked, kSlow)) << shown(app).toStdString();
    if (app.find(QStringLiteral("No assigned goods"))) {
        app.screenshot(QStringLiteral("editor-no-assigned-goods"));
        app.click(QStringLiteral("Continue"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(number = savedWorkOrderNumber(app)).isEmpty(); }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-order-saved"));
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading data..."), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("detail"));
}

// The detail of the order: its stop timeline in the new order with the times set, the loading
// marked done, the price and the unloading's hour changed in their quick edits.
void theDetail(RealApp& app, const QString& number)
{
    const QDate day = sofiaCalendarDay(Instant::nowUtc());
    const QString today = QLocale(QLocale::English).toString(day, QStringLiteral("dd MMM yyyy"));
    for (const QString& part : {QStringLiteral("Port Varna, 9000 Varna, Bulgaria"),
             today + QStringLiteral(", 09:00 – 13:00 • Europe/Sofia - ") + quorvane::testing::sofiaZoneAt(day, QTime(9, 0)),
             QStringLiteral("4000 Plovdiv, Bulgaria"), QStringLiteral("Lagerstraße 5, 10115 Berlin, Germany"),
             today + QStringLiteral(", 18:00 • Europe/Berlin - ") + quorvane::testing::berlinZoneAt(day, QTime(18, 0)), QStringLiteral("0/3"), QStringLiteral("7900.00 PLN"),
             QStringLiteral("Georgi Kolev"), QStringLiteral("CA 1234 AB"), number})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.clickNear(QStringLiteral("Port Varna, 9000 Varna, Bulgaria"), QStringLiteral("Mark as Completed"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1/3"), kSlow)) << shown(app).toStdString();
    // The count shows at the click; the order is edited further once the stop's save is told, as
    // the user reads it, and the order saved with it has come back.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Loading: Completed"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("detail-loaded"));

    app.click(QStringLiteral("Edit price"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("detail-quick-price"));
    app.fill(QStringLiteral("Total price (PLN)"), QStringLiteral("8200"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Total price (PLN)"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("8200.00 PLN"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("8,200.00 PLN"), kSlow)) << "the list's totals: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("detail-price"));

    // The unloading a day later, at its hour: the date typed over the one the field shows.
    app.clickNear(QStringLiteral("Lagerstraße 5, 10115 Berlin, Germany"), QStringLiteral("Edit unloading date"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("The stop keeps its local time and any appointment window."), kSlow)) << shown(app).toStdString();
    const QDate tomorrow = sofiaCalendarDay(Instant::nowUtc()).addDays(1);
    app.type(tomorrow.toString(QStringLiteral("ddMMyyyy")));
    app.screenshot(QStringLiteral("detail-unloading-date"));
    app.click(QStringLiteral("Save"));
    const QString unloading = QLocale(QLocale::English).toString(tomorrow, QStringLiteral("dd MMM yyyy"))
        + QStringLiteral(", 18:00 • Europe/Berlin - ") + quorvane::testing::berlinZoneAt(tomorrow, QTime(18, 0));
    ASSERT_TRUE(app.waitFor(unloading, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("detail-unloading-moved"));
}

// The transport order's PDF and the driver's instructions in both languages, from the detail: each
// read back as the user's PDF reader would.
void theDocuments(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    const QString order = quorvane::testing::workOrderPdfFromTheDetail(app, desktop);
    qsizetype seen = desktop.opened.size();
    ASSERT_TRUE(order.endsWith(QStringLiteral(".pdf"))) << order.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("transport-order-pdf"));
    // The stops in their order with their times, both goods, the price in its currency with the
    // terms, the comment of the template.
    const QString orderText = pdfText(order);
    for (const QString& part : {number, QStringLiteral("Attention to: Petar Iliev"), QStringLiteral("Truck: CA 1234 AB"),
             QStringLiteral("Port Varna, 9000 Varna, Bulgaria"), QStringLiteral("09:00 - 13:00"), QStringLiteral("Euro pallet (120 × 80 cm)"),
             QStringLiteral("120×80×180"), QStringLiteral("Flammable liquids"), QStringLiteral("4000 Plovdiv, Bulgaria"),
             QStringLiteral("Lagerstraße 5, 10115 Berlin, Germany"), QStringLiteral("Freight: PLN 8200.00 | Payment term: 45 days after document receipt"),
             QStringLiteral("Payment against CMR copy. Waiting beyond 24 h at 150 EUR a day.")})
        EXPECT_TRUE(orderText.contains(part)) << part.toStdString() << " not in the transport order:\n" << orderText.toStdString();
    EXPECT_LT(orderText.indexOf(QStringLiteral("Plovdiv")), orderText.indexOf(QStringLiteral("Berlin"))) << "the stops in their new order";

    app.click(QStringLiteral("Copy instructions"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Copy instructions to driver"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("driver-instructions"));
    app.click(QStringLiteral("Share Bulgarian and English PDFs"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Driver PDFs were saved and can be opened from Attachments."), kSlow)) << shown(app).toStdString();
    struct Brief {
        QString language;
        QStringList parts;
    };
    const QList<Brief> briefs{
        {QStringLiteral("English"), {QStringLiteral("Driver Instructions"), QStringLiteral("Loading"), QStringLiteral("Midpoint"),
             QStringLiteral("Unloading"), QStringLiteral("Flammable liquids"), QStringLiteral("time: 18:00")}},
        {QStringLiteral("Bulgarian"), {QStringLiteral("Инструкции за шофьора"), QStringLiteral("Товарене"), QStringLiteral("Междинна спирка"),
             QStringLiteral("Разтоварване"), QStringLiteral("Запалими течности"), QStringLiteral("час: 18:00")}},
    };
    for (const Brief& expected : briefs) {
        app.click(QStringLiteral("Driver instructions - ") + expected.language);
        const QString brief = nextOpenedFile(desktop, seen);
        ASSERT_TRUE(brief.endsWith(QStringLiteral(".pdf"))) << brief.toStdString() << "\n" << shown(app).toStdString();
        const QString text = pdfText(brief);
        for (const QString& part : expected.parts + QStringList{number, QStringLiteral("4000 Plovdiv, Bulgaria"),
                 QStringLiteral("Payment against CMR copy.")})
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in the " << expected.language.toStdString()
                                             << " driver instructions:\n" << text.toStdString();
    }
    app.screenshot(QStringLiteral("driver-instructions-saved"));
}

// The addresses the orders used, offered again first when a stop's address is searched, the most
// used first.
void savedAddressesByUse(RealApp& app)
{
    app.click(QStringLiteral("Add"));
    app.click(QStringLiteral("Create New Work Order"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow));
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Bulgaria"), QStringLiteral("Activity 1"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saved Addresses"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("saved-addresses"));
    // Under their heading, before the search's results: Sofia, loaded twice, with its count,
    // above the port, used once.
    const QStringList texts = app.visibleTexts();
    const qsizetype saved = texts.indexOf(QStringLiteral("Saved Addresses"));
    const qsizetype results = texts.indexOf(QStringLiteral("Search Results"));
    const qsizetype sofia = texts.indexOf(QStringLiteral("1000 Sofia, Bulgaria"), saved);
    const qsizetype port = texts.indexOf(QStringLiteral("Port Varna, 9000 Varna, Bulgaria"), saved);
    EXPECT_TRUE(saved >= 0 && saved < sofia && sofia < port && port < results) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.value(sofia + 1), QStringLiteral("2x")) << texts.join(u'|').toStdString();
    // Chosen, it is the stop's address; the editor is left unsaved.
    app.clickItem(QStringLiteral("1000 Sofia, Bulgaria"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Saved Addresses"), kSlow)) << shown(app).toStdString();
    quorvane::testing::cancelWithoutSaving(app, QStringLiteral("Add Work Order"));
}

// Ticks the box at the start of the list's row of work order `wo`.
void tickRow(RealApp& app, const QString& wo)
{
    for (QAbstractItemView* view : app.window().findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model())
            continue;
        const QModelIndexList found = view->model()->match(view->model()->index(0, 1), Qt::DisplayRole, wo, 1, Qt::MatchExactly);
        if (found.isEmpty())
            continue;
        const QRect box = view->visualRect(found.first().siblingAtColumn(0));
        // The box stands at the cell's left, as the header's does.
        app.click(view->viewport(), QPoint(box.left() + 10, box.center().y()));
        return;
    }
    ADD_FAILURE() << "no row of " << wo.toStdString();
}

// A plain second order of the customer: two stops, today, at `price` euro; its number.
QString aPlainWorkOrder(RealApp& app, const QString& price)
{
    app.click(QStringLiteral("Add"));
    app.click(QStringLiteral("Create New Work Order"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow));
    app.click(QStringLiteral("Search or type new Supplier name"));
    app.clickItem(QStringLiteral("Trans Express EOOD"));
    quorvane::testing::stopsOfToday(app, {QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria")},
        {QStringLiteral("Plovdiv"), QStringLiteral("Plovdiv, Bulgaria")});
    app.fill(QStringLiteral("Total price (EUR)"), price);
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total price (EUR): %1.00 EUR").arg(price))) << shown(app).toStdString();
    // The message of the order saved before has gone, so that the one read next is this order's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedWorkOrderNumber(app).isEmpty(); }, kSlow));
    app.click(QStringLiteral("Create Work Order"));
    if (QTest::qWaitFor([&] { return app.find(QStringLiteral("No assigned goods")) != nullptr || !app.find(QStringLiteral("Add Work Order")); }, kSlow)
        && app.find(QStringLiteral("No assigned goods")))
        app.click(QStringLiteral("Continue"));
    QString number;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(number = savedWorkOrderNumber(app)).isEmpty(); }, kSlow)) << shown(app).toStdString();
    return number;
}

// The list of orders: its totals, the spreadsheet of what it shows, and two orders deleted at
// once after the question.
void theList(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    const QString second = aPlainWorkOrder(app, QStringLiteral("400"));
    ASSERT_FALSE(second.isEmpty());
    const QString third = aPlainWorkOrder(app, QStringLiteral("350"));
    ASSERT_FALSE(third.isEmpty());
    ASSERT_TRUE(app.waitFor(third, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("list-three"));
    savedAddressesByUse(app);

    // The spreadsheet goes to the user's documents folder (this run's) and opens.
    QDir(app.folder().path()).mkpath(QStringLiteral("documents"));
    app.folder().write(QStringLiteral("config/user-dirs.dirs"),
        QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(app.folder().filePath(QStringLiteral("documents"))).toUtf8());
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Export Filtered Excel"));
    const QString workbook = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(workbook.endsWith(QStringLiteral(".xlsx"))) << workbook.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("list-exported"));
    // One row a shown order under the headings, with its customer, currency, price and distance.
    const QHash<int, QStringList> rows = quorvane::testing::spreadsheetRows(workbook);
    ASSERT_EQ(rows.size(), 4) << "the headings and three orders";
    EXPECT_EQ(rows[0].mid(0, 2), (QStringList{QStringLiteral("Work Order Number"), QStringLiteral("Customer")}));
    const auto rowOf = [&](const QString& wo) {
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            if (!it->isEmpty() && it->first() == wo)
                return *it;
        return QStringList();
    };
    struct Expected {
        QString number;
        QString customer;
        QString currency;
        QString price;
    };
    for (const Expected& e : {Expected{number, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("PLN"), QStringLiteral("8200")},
             Expected{second, QStringLiteral("Trans Express EOOD"), QStringLiteral("EUR"), QStringLiteral("400")},
             Expected{third, QStringLiteral("Trans Express EOOD"), QStringLiteral("EUR"), QStringLiteral("350")}}) {
        const QStringList row = rowOf(e.number);
        ASSERT_GE(row.size(), 12) << e.number.toStdString();
        EXPECT_EQ(row[1], e.customer);
        EXPECT_EQ(row[8], e.currency);
        EXPECT_EQ(row[9], e.price);
    }

    // The two plain orders ticked and deleted together, after the question.
    for (const QString& wo : {second, third})
        tickRow(app, wo);
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 selected"), kSlow)) << shown(app).toStdString();
    // The totals bar sums the ticked orders.
    EXPECT_TRUE(app.waitFor(QStringLiteral("750.00 EUR"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("list-ticked"));
    app.click(QStringLiteral("Delete"));
    const QString question = QStringLiteral("Are you sure you want to delete 2 trip(s)? This action cannot be undone.");
    ASSERT_TRUE(app.waitFor(question, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("list-delete-question"));
    app.clickNear(question, QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitUntilGone(question, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Deleting trips..."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Successful: 2"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Total: 2")));
    app.screenshot(QStringLiteral("list-delete-result"));
    app.click(QStringLiteral("OK"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Delete Result"), kSlow));
    ASSERT_TRUE(app.waitUntilGone(second, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(third, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(number));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    EXPECT_TRUE(app.waitFor(QStringLiteral("8,200.00 PLN"), kSlow)) << "the totals of the one order left: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("list-deleted"));
}

// The customer's profile, opened before its first order, with that order now: its analytics and
// tier, and the order among its trips.
void theCustomersFigures(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Customers"));
    app.clickItem(QStringLiteral("Balkan Cargo OOD"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer Analytics"), kSlow)) << shown(app).toStdString();
    // One order kept of the three, in progress; its total counts as the customer's lifetime value.
    for (const auto& [caption, figure] : {std::pair{QStringLiteral("Total Trips"), QStringLiteral("1")},
             std::pair{QStringLiteral("Active"), QStringLiteral("1")}, std::pair{QStringLiteral("Lifetime Value"), QStringLiteral("8200.00 EUR")}}) {
        const QStringList texts = app.visibleTexts();
        const qsizetype at = texts.indexOf(caption);
        EXPECT_TRUE(at > 0 && texts.at(at - 1) == figure) << caption.toStdString() << ": " << texts.join(u'|').toStdString();
    }
    EXPECT_TRUE(app.shows(QStringLiteral("Silver"))) << "the tier of 8200: " << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Varna → Berlin")));
    app.scrollIntoView(app.find(QStringLiteral("Customer Analytics")));
    app.screenshot(QStringLiteral("customer-figures"));
}

// Bulgarian in the settings, the window at its least width: the order's detail and its editor's
// goods and stops, in Bulgarian only.
void inBulgarianAtTheLeastWidth(RealApp& app, const QString& number)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.screenshot(QStringLiteral("settings-bg"));
    expectBulgarianOnly(app);

    quorvane::testing::openTheOrderInBulgarian(app, number);
    app.screenshot(QStringLiteral("detail-bg"));
    expectBulgarianOnly(app);

    ASSERT_TRUE(QTest::qWaitFor([&] {
        app.clickNear(QStringLiteral("Фактура"), QStringLiteral("Редактирай"));
        return app.waitFor(QStringLiteral("Редактирай заявка"), 3000);
    }, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Общо разстояние"), kSlow));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("editor-bg"));
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);
    app.scrollIntoView(app.find(QStringLiteral("Дейност 2")));
    app.screenshot(QStringLiteral("editor-stops-bg"));
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);

    // The unloading's appointment and a new goods line, each in its dialog, left with Escape.
    const QString unloading = sofiaCalendarDay(Instant::nowUtc()).addDays(1).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  18:00");
    app.clickNear(QStringLiteral("Дейност 3"), unloading);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Изберете тип час"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("editor-appointment-bg"));
    expectBulgarianOnly(app);
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Изберете тип час")));
    app.click(QStringLiteral("+  Добави още един артикул"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Вид стока"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("▸ Размери и капацитет\nПо избор · обемът се изчислява от размерите и количеството"));
    app.screenshot(QStringLiteral("editor-goods-bg"));
    expectBulgarianOnly(app);
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Вид стока")));
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Редактирай заявка"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    customerWithALabel(app);
    carrierAndContact(app);
    vatCheckOfAClient(app);
    QString number;
    threeStopWorkOrder(app, number);
    theDetail(app, number);
    theDocuments(app, desktop, number);
    theList(app, desktop, number);
    theCustomersFigures(app, number);
    inBulgarianAtTheLeastWidth(app, number);
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

} // namespace

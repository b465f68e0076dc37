// A work order forwarded to a carrier through the real window, as a new user of a small company
// does it the first time: only clicks on what is shown, typed keys, Enter, Escape and Tab. Each step
// checks what the user sees and leaves a picture in <build>/screenshots/forward/. The window is a
// laptop's, 1024 x 768, as the office's is.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"

#include "core/ui/MessageHost.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"

#include "root/MainWindow.h"

#include <QAbstractItemView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>


using quorvane::testing::RealApp;

namespace {

using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

// The order a customer gives the company, handed on to a carrier: what the supplier pays, what the
// carrier costs, and what is left between them.
const QString kSupplier = QStringLiteral("Balkan Cargo OOD");
const QString kCarrier = QStringLiteral("Trans Express EOOD");
const QString kDriver = QStringLiteral("Stoyan Marinov");
const QString kDriverPhone = QStringLiteral("+359888777666");
const QString kTruck = QStringLiteral("PB 4455 TT");
const QString kOwnTruck = QStringLiteral("CA 1234 AB");

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(ForwardJourney, AWorkOrderForwardedToACarrierThroughTheRealWindow)
{
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("forward"), 1024, 768);
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}

namespace {

using quorvane::testing::messagesRead;

// The scroll areas whose content is wider than they show, with no scroll bar to reach the rest:
// what stands past their right edge is cut for the user.
QStringList cutOnTheRight(const RealApp& app)
{
    QStringList cut;
    for (const QScrollArea* area : app.window().findChildren<QScrollArea*>()) {
        if (area->isVisible() && area->widget() && !area->horizontalScrollBar()->isVisible()
            && area->widget()->width() > area->viewport()->width())
            cut << QStringLiteral("%1: %2 px in %3").arg(area->objectName()).arg(area->widget()->width()).arg(area->viewport()->width());
    }
    return cut;
}

// The field `label` scrolled up far enough that the list it opens below it shows whole, as a user
// turns the wheel before clicking a field at the window's bottom edge; then clicked.
void clickWithRoomBelow(RealApp& app, const QString& label)
{
    QWidget* field = app.field(label);
    ASSERT_NE(field, nullptr) << label.toStdString() << ": " << shown(app).toStdString();
    app.scrollIntoView(field, QRect(0, 0, field->width(), field->height() + 160));
    app.click(field);
}

// The two companies, from the dashboard: the customer who gives the order (the supplier of the
// load) and the carrier who drives it, with the driver and the truck the carrier sends; and the
// company's own truck in the fleet.
void theSupplierAndTheCarrier(RealApp& app)
{
    quorvane::testing::addTruck(app, kOwnTruck);
    app.click(QStringLiteral("Dashboard"));
    quorvane::testing::addCustomer(app, kSupplier, QStringLiteral("office@balkancargo.bg"), QStringLiteral("BG123456789"));
    quorvane::testing::addCustomer(app, kCarrier, QStringLiteral("dispatch@transexpress.bg"), QStringLiteral("BG204060801"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total customers: 2"), kSlow)) << shown(app).toStdString();
    quorvane::testing::carriersDriverAndTruck(app, kCarrier, {kDriver, kDriverPhone}, {kTruck, QStringLiteral("Volvo"), QStringLiteral("FH16")});
    app.screenshot(QStringLiteral("carrier-saved"));
}

// A new work order in forwarder mode: the supplier and the carrier chosen, the carrier's own truck
// and driver offered first, the stops, both prices and the profit between them; saved. Its number.
QString aForwardedOrder(RealApp& app)
{
    quorvane::testing::beginTheFirstWorkOrder(app);
    EXPECT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Forwarder"));
    // Both parties of a forwarded order, and its two prices in place of the one.
    EXPECT_TRUE(app.waitFor(QStringLiteral("Carrier Selection"))) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Supplier Reference"), QStringLiteral("Carrier Reference"),
             QStringLiteral("Company that gives you the transport order."), QStringLiteral("Party receiving the final work order from you."),
             QStringLiteral("Supplier price (EUR)"), QStringLiteral("Carrier cost (EUR)"), QStringLiteral("Profit: 0.00 EUR")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Total price (EUR)")));
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-forwarder"));

    app.click(QStringLiteral("Search or type supplier"));
    app.clickItem(kSupplier);
    app.click(QStringLiteral("Search or type new Carrier name"));
    app.clickItem(kCarrier);
    // Each side's e-mail taken from its company.
    EXPECT_TRUE(app.waitFor(QStringLiteral("No contacts saved for this carrier. Fill in the fields below or add contacts in settings.")))
        << shown(app).toStdString();
    EXPECT_TRUE(app.everyShownText().contains(QStringLiteral("dispatch@transexpress.bg"))) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-parties"));

    // The truck: the carrier's own at the top of what the field offers, above the company's fleet.
    // The field stands at the window's bottom edge; the user scrolls it up to see the list.
    messagesRead();
    clickWithRoomBelow(app, QStringLiteral("Truck plate number"));
    EXPECT_TRUE(app.waitFor(kOwnTruck)) << shown(app).toStdString();
    const QStringList offered = app.visibleTexts();
    const qsizetype carriers = offered.indexOf(kTruck);
    EXPECT_TRUE(carriers >= 0 && offered.value(carriers + 1) == QStringLiteral("Volvo FH16") && carriers < offered.indexOf(kOwnTruck))
        << offered.join(u'|').toStdString();
    app.screenshot(QStringLiteral("editor-truck-offer"));
    app.clickItem(kTruck);
    quorvane::testing::expectFieldText(app, QStringLiteral("Truck plate number"), kTruck);
    // The driver the carrier sends, with his phone.
    clickWithRoomBelow(app, QStringLiteral("Driver name (optional)"));
    EXPECT_TRUE(app.waitFor(kDriverPhone + QStringLiteral(" · Customer saved"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("editor-driver-offer"));
    app.clickItem(kDriver);
    quorvane::testing::expectFieldText(app, QStringLiteral("Driver Phone Number (Optional)"), kDriverPhone);
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-vehicle"));

    // Loaded in Sofia today, unloaded in Berlin.
    quorvane::testing::stopsOfToday(app, {QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria")},
        {QStringLiteral("Lagerstrasse"), QStringLiteral("Lagerstrasse 5, Berlin, Germany")});
    EXPECT_TRUE(app.waitFor(QStringLiteral("1,322.6 km"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-route"));

    // What the supplier pays and what the carrier costs: the profit between them follows each.
    app.fill(QStringLiteral("Supplier price (EUR)"), QStringLiteral("2400"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Profit: 2400.00 EUR"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Carrier cost (EUR)"), QStringLiteral("1850"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Profit: 550.00 EUR"))) << shown(app).toStdString();
    // The supplier pays within 45 days; the carrier is paid within the 30 offered to it.
    app.clickNear(QStringLiteral("Terms from the company giving you the order."), QStringLiteral("30 days"));
    app.clickItem(QStringLiteral("45 days"));
    EXPECT_TRUE(app.findNear(QStringLiteral("Terms from the company giving you the order."), QStringLiteral("45 days")) != nullptr)
        << shown(app).toStdString();
    EXPECT_TRUE(app.findNear(QStringLiteral("Terms you offer to the shipper."), QStringLiteral("30 days")) != nullptr) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-prices"));
    EXPECT_EQ(cutOnTheRight(app), QStringList());

    return quorvane::testing::createTheWorkOrder(app);
}

// The order's row in the list and the list's totals, then its detail: the carrier first, the
// supplier beside it, the carrier's vehicle and driver, both prices and the profit.
void theRowAndTheDetail(RealApp& app, const QString& number)
{
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    // The row names both parties under their headings.
    const QStringList texts = app.visibleTexts();
    const qsizetype row = texts.indexOf(number);
    const QStringList headings{QStringLiteral("Supplier"), QStringLiteral("Carrier"), QStringLiteral("Truck")};
    const qsizetype heading = texts.indexOf(QStringLiteral("WO #"));
    ASSERT_TRUE(row >= 0 && heading >= 0) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.mid(heading + 2, 3), headings) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.mid(row + 2, 3), (QStringList{kSupplier, kCarrier, kTruck})) << texts.join(u'|').toStdString();
    // The totals: what the supplier pays, what the carrier costs, and the difference as revenue.
    for (const auto& [label, figure] : {std::pair{QStringLiteral("Supplier price"), QStringLiteral("2,400.00 EUR")},
             std::pair{QStringLiteral("Carrier price"), QStringLiteral("1,850.00 EUR")},
             std::pair{QStringLiteral("Total Revenue"), QStringLiteral("550.00 EUR")},
             std::pair{QStringLiteral("Total Distance"), QStringLiteral("1322.58 km")}})
        quorvane::testing::expectFigure(app, label, figure);
    app.screenshot(QStringLiteral("list"));
    // The prices stand at the table's right, the supplier's over the profit: the user clicks the
    // scroll bar's arrows to see them (the picture), and back.
    QAbstractItemView* table = nullptr;
    for (QAbstractItemView* view : app.window().findChildren<QAbstractItemView*>())
        if (view->isVisible() && view->model() && view->horizontalScrollBar()->maximum() > 0)
            table = view;
    ASSERT_NE(table, nullptr) << "the table is narrower than its columns at 1024 px";
    QScrollBar* across = table->horizontalScrollBar();
    const auto scrollTo = [&](bool right) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            app.click(across, QPoint(right ? across->width() - 6 : 6, across->height() / 2));
            return across->value() == (right ? across->maximum() : across->minimum());
        }, kSlow));
    };
    scrollTo(true);
    messagesRead();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("list-prices"));
    scrollTo(false);

    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading data..."), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Carrier")), kCarrier) << shown(app).toStdString();
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Shipper order:")), number) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Supplier: ") + kSupplier, kTruck, kDriver, kDriverPhone})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("detail"));
    app.scrollIntoView(app.find(QStringLiteral("Profit")));
    for (const auto& [label, figure] : {std::pair{QStringLiteral("Supplier price"), QStringLiteral("2400.00 EUR")},
             std::pair{QStringLiteral("Carrier cost"), QStringLiteral("1850.00 EUR")}, std::pair{QStringLiteral("Profit"), QStringLiteral("550.00 EUR")},
             std::pair{QStringLiteral("Distance"), QStringLiteral("1,322.59 km")}})
        quorvane::testing::expectFigure(app, label, figure);
    app.screenshot(QStringLiteral("detail-prices"));
}

// The transport order for the carrier, from the detail's menu: addressed to the carrier, with its
// driver and truck, at the carrier's price and on the carrier's terms.
void theTransportOrder(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    const QString order = quorvane::testing::workOrderPdfFromTheDetail(app, desktop);
    ASSERT_TRUE(order.endsWith(QStringLiteral(".pdf"))) << order.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("transport-order-pdf"));
    quorvane::testing::expectInPdf(order, {QStringLiteral("Company: ") + kCarrier, QStringLiteral("VAT: BG204060801"),
        QStringLiteral("Email: dispatch@transexpress.bg"), QStringLiteral("Transport Work Order"), number,
        QStringLiteral("Driver: ") + kDriver, QStringLiteral("Phone: ") + kDriverPhone, QStringLiteral("Truck: ") + kTruck,
        QStringLiteral("1000 Sofia, Bulgaria"), QStringLiteral("Lagerstraße 5, 10115 Berlin, Germany"),
        QStringLiteral("Freight: EUR 1850.00 | Payment term: 30 days after document receipt")});
    const QString text = quorvane::testing::pdfText(order);
    EXPECT_FALSE(text.contains(kSupplier)) << "the supplier is not the carrier's business:\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2400"))) << text.toStdString();
}

// The invoice made from the order, from the detail: to the supplier, who pays for the load, at the
// supplier's price and on the supplier's terms; left without saving.
void theSuppliersInvoice(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked work orders (1)"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    QWidget* business = app.field(QStringLiteral("Business"));
    ASSERT_NE(business, nullptr) << shown(app).toStdString();
    EXPECT_EQ(business->property("text").toString(), kSupplier);
    EXPECT_EQ(app.field(QStringLiteral("VAT Number"))->property("text").toString(), QStringLiteral("BG123456789"));
    EXPECT_EQ(app.field(QStringLiteral("Payment Terms"))->property("text").toString(), QStringLiteral("45"));
    const QString due = quorvane::sofiaCalendarDay(quorvane::Instant::nowUtc()).addDays(45).toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_TRUE(app.find(due) != nullptr) << "due " << due.toStdString() << ": " << shown(app).toStdString();
    const QStringList every = app.everyShownText();
    const QString line = QStringLiteral("Transport service: %1 | Sofia - Berlin | %2 | %3")
                             .arg(number, quorvane::sofiaCalendarDay(quorvane::Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy")), kTruck);
    EXPECT_TRUE(every.contains(line)) << line.toStdString() << " not in " << every.join(u'|').toStdString();
    EXPECT_TRUE(every.contains(QStringLiteral("2400.00"))) << every.join(u'|').toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("EUR 2880.00"))) << "with 20 % VAT: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice"));
    quorvane::testing::cancelWithoutSaving(app, QStringLiteral("Create Debit Invoice"));
}

// The dispatch board of the transport hub: the forwarded order runs on the carrier's truck, not one
// of the fleet's, and waits among the unassigned orders under its carrier's name.
void theDispatchBoard(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("Transport"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Dispatch Board"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 unassigned work order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(number)) << shown(app).toStdString();
    QWidget* card = app.find(number);
    app.scrollIntoView(card, QRect(0, 0, card->width(), card->height() + 100));
    messagesRead();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("dispatch-board"));
}

// Bulgarian at the window's least width: the order's detail and the editor's forwarder section.
void inBulgarian(RealApp& app, const QString& number)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    quorvane::testing::openTheOrderInBulgarian(app, number);
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Превозвач")), kCarrier) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Доставчик: ") + kSupplier)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("detail-bg"));
    expectBulgarianOnly(app);
    app.scrollIntoView(app.find(QStringLiteral("Печалба")));
    quorvane::testing::expectFigure(app, QStringLiteral("Печалба"), QStringLiteral("550.00 EUR"));
    app.screenshot(QStringLiteral("detail-prices-bg"));
    expectBulgarianOnly(app);

    ASSERT_TRUE(QTest::qWaitFor([&] {
        app.clickNear(QStringLiteral("Фактура"), QStringLiteral("Редактирай"));
        return app.waitFor(QStringLiteral("Редактирай заявка"), 3000);
    }, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Избор на превозвач"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("editor-bg"));
    EXPECT_EQ(cutOnTheRight(app), QStringList());
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);
    // The saved order as it was entered: both parties, the carrier's truck and driver, both prices.
    quorvane::testing::expectFieldText(app, QStringLiteral("Цена на доставчика (EUR)"), QStringLiteral("2400.00"));
    for (const QString& typed : {kSupplier, kCarrier, kTruck, kDriver})
        EXPECT_TRUE(app.everyShownText().contains(typed)) << typed.toStdString() << " not in " << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Разход на превозвача (EUR)")));
    EXPECT_TRUE(app.shows(QStringLiteral("Печалба: 550.00 EUR"))) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("editor-prices-bg"));
    EXPECT_EQ(cutOnTheRight(app), QStringList());
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);

    // The carrier asks 50 euro more: the profit shrinks, in the editor and once saved.
    app.fill(QStringLiteral("Разход на превозвача (EUR)"), QStringLiteral("1900"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Печалба: 500.00 EUR"))) << shown(app).toStdString();
    app.click(QStringLiteral("Запази промените"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Заявка %1 е запазена успешно").arg(number), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Редактирай заявка"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    quorvane::testing::expectFigure(app, QStringLiteral("Общи приходи"), QStringLiteral("500.00 EUR"));
    app.screenshot(QStringLiteral("saved-again-bg"));
    expectBulgarianOnly(app);
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    theSupplierAndTheCarrier(app);
    const QString number = aForwardedOrder(app);
    ASSERT_FALSE(number.isEmpty());
    theRowAndTheDetail(app, number);
    theTransportOrder(app, desktop, number);
    theSuppliersInvoice(app, number);
    theDispatchBoard(app, number);
    inBulgarian(app, number);
}

} // namespace

// The whole job through the real window, as a person does it: only clicks on what is shown, typed
// keys, Enter, Escape and Tab. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/journey/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/OutsideScopeReads.h"

#include "partners/tests/UrlCapture.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/SideNavigation.h"
#include "root/MainWindow.h"
#include "testing/SamplePdf.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

using namespace quorvane;
using quorvane::testing::RealApp;

namespace {

using quorvane::testing::kSlow;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::pdfText;
using quorvane::testing::savedWorkOrderNumber;
using quorvane::testing::bulgarianMessages;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::shownAfter;
using quorvane::testing::shownStartingWith;
using quorvane::testing::watchMessages;

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);
void bulgarianDarkAndNarrow(RealApp& app, const QString& number);
void createWorkOrder(RealApp& app, QString& number);
void planRoute(RealApp& app);
void workOrderDocuments(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number);
void invoiceTheWorkOrder(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number);
void signOutAndBackIn(RealApp& app, const QString& email, const QString& password);
void dispatchASecondWorkOrder(RealApp& app, QString& second);
void invoiceFromTheEditorThenItsPdf(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number);
void importATachographDownload(RealApp& app);
void emailTheInvoice(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& invoiceNumber);

} // namespace

TEST(Journey, TheWholeJobThroughTheRealWindow)
{
    // What the application hands to the desktop: the files it opens (PDFs, a folder) and the pages
    // it opens in the browser.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    // Before the window: every widget it shows, in English, in Bulgarian and dark, read its texts
    // and colours from the window, not from no scope.
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("journey"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
    EXPECT_TRUE(outsideScopeReads.shown().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                                     << outsideScopeReads.shown().join(u'\n').toStdString();
}

namespace {

// What each paint of the dashboard's cards drew: how many quick actions stood in the first row and
// whether the pairs of cards stood side by side. Paints are what reach the screen, whatever the
// test's own turns of the loop see later.
class DashboardFrames : public QObject {
public:
    struct Frame {
        int actionsInFirstRow;
        bool pairsSideBySide;
    };
    QList<Frame> frames;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const QString name = watched->objectName();
        if (name != u"homeQuickActionsCard"_qs && name != u"homeQueueDrafts"_qs)
            return false;
        QWidget* body = static_cast<QWidget*>(watched)->parentWidget();
        const auto at = [body](const char* child) {
            auto* widget = body->findChild<QWidget*>(QString::fromLatin1(child));
            return widget ? widget->mapTo(body, QPoint(0, 0)) : QPoint(-1, -1);
        };
        const QPoint first = at("homeActionInvoicing");
        int inFirstRow = 0;
        for (const char* action : {"homeActionInvoicing", "homeActionWorkOrder", "homeActionNotes"})
            inFirstRow += at(action).y() == first.y() ? 1 : 0;
        frames.append({inFirstRow, at("homeQueueDrafts").y() == at("homeQueueMissingPaperwork").y()});
        return false;
    }
};

} // namespace

TEST(Journey, ANewCompanysFirstDashboardIsDrawnInItsColumnsFromItsFirstFrame)
{
    struct Case {
        int width;
        int actionsARow;
        bool pairsSideBySide;
    };
    // Beside the side navigation the body is 998 px wide at 1280 and 728 px at 1024.
    for (const Case& c : {Case{1280, 3, true}, Case{1024, 2, false}}) {
        SCOPED_TRACE(c.width);
        RealApp app(QStringLiteral("first-dashboard-%1").arg(c.width), c.width, 900);
        DashboardFrames probe;
        qApp->installEventFilter(&probe);
        quorvane::testing::JourneyAccount account;
        quorvane::testing::startCompany(app, account);
        qApp->removeEventFilter(&probe);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_FALSE(probe.frames.isEmpty());
        for (qsizetype i = 0; i < probe.frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(probe.frames[i].actionsInFirstRow, c.actionsARow);
            EXPECT_EQ(probe.frames[i].pairsSideBySide, c.pairsSideBySide);
        }
    }
}

namespace {

// What each paint inside the Finance tab drew: how many link cards, key figures and grid cards
// stood in their first rows, beside the widths that decide them (the window's for the links and the
// figures, the grid's own for its cards). Paints are what reach the screen.
class FinanceFrames : public QObject {
public:
    struct Frame {
        int windowWidth;
        int linksInRow;
        int figuresInRow;
        int gridWidth;
        int cardsInRow;
    };
    QList<Frame> frames;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        QWidget* body = static_cast<QWidget*>(watched);
        while (body && body->objectName() != u"financeDashboardBody"_qs)
            body = body->parentWidget();
        if (!body || !body->isVisible())
            return false;
        const auto inFirstRow = [body](const QList<QWidget*>& widgets) {
            int count = 0;
            for (QWidget* widget : widgets)
                count += widget && widget->mapTo(body, QPoint(0, 0)).y() == widgets.first()->mapTo(body, QPoint(0, 0)).y() ? 1 : 0;
            return count;
        };
        const auto named = [body](std::initializer_list<const char*> names) {
            QList<QWidget*> widgets;
            for (const char* name : names)
                if (auto* widget = body->findChild<QWidget*>(QString::fromLatin1(name)); widget && widget->isVisible())
                    widgets.append(widget);
            return widgets;
        };
        const QList<QWidget*> links = named({"financeLinkInvoicing", "financeLinkCustomers", "financeLinkReports"});
        const QList<QWidget*> figures = named({"financeRevenueBreakdown", "financeExpenseBreakdown", "financeNetProfit"});
        QList<QWidget*> cards;
        for (QWidget* widget : body->findChildren<QWidget*>())
            if (widget->objectName().startsWith(u"financeCardFrame_"_qs) && widget->isVisible() && cards.size() < 2)
                cards.append(widget);
        const QWidget* grid = body->findChild<QWidget*>(QStringLiteral("financeCardGrid"));
        if (links.size() != 3 || figures.size() != 3 || cards.size() != 2 || !grid)
            return false;
        frames.append({body->window()->width(), inFirstRow(links), inFirstRow(figures), grid->width(), inFirstRow(cards)});
        return false;
    }
};

} // namespace

TEST(Journey, TheFinanceTabIsDrawnInItsColumnsFromItsFirstFrame)
{
    // Beside the side navigation the grid of cards is two columns wide at 1280 and one at 1024.
    for (const auto& [width, cardsARow] : {std::pair{1280, 2}, std::pair{1024, 1}}) {
        SCOPED_TRACE(width);
        RealApp app(QStringLiteral("finance-frames-%1").arg(width), width, 900);
        quorvane::testing::JourneyAccount account;
        quorvane::testing::startCompany(app, account);
        if (::testing::Test::HasFatalFailure())
            return;
        FinanceFrames probe;
        qApp->installEventFilter(&probe);
        const auto settle = [&app] { EXPECT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow))); };
        app.click(QStringLiteral("Finance"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.frames.isEmpty(); }, kSlow));
        settle();
        const FinanceFrames::Frame opened = probe.frames.last();
        // Across the grid's own threshold to the other width (the links and the figures, in rows
        // of three above 900 px of window, stay so at both).
        const int other = width == 1280 ? 1024 : 1280;
        app.window().resize(other, 900);
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.frames.last().windowWidth == other; }, kSlow));
        settle();
        const FinanceFrames::Frame resized = probe.frames.last();
        // Across it again at 1100 px as the navigation collapses, and back as it expands.
        app.window().resize(1100, 900);
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.frames.last().windowWidth == 1100; }, kSlow));
        settle();
        const FinanceFrames::Frame expanded = probe.frames.last();
        const auto navigation = [&app] {
            for (SideNavigation* side : app.window().findChildren<SideNavigation*>())
                if (side->isVisible())
                    return side;
            return static_cast<SideNavigation*>(nullptr);
        };
        ASSERT_NE(navigation(), nullptr);
        for (const auto& [toggle, panel] : {std::pair{"sideNavToggle", navigationMetrics::sideCollapsedWidth},
                 std::pair{"sideNavToggleCompact", navigationMetrics::sideExpandedWidth}}) {
            QWidget* button = nullptr;
            for (QWidget* each : navigation()->findChildren<QWidget*>(QString::fromLatin1(toggle)))
                button = each->isVisible() ? each : button;
            ASSERT_NE(button, nullptr) << toggle;
            app.click(button);
            ASSERT_TRUE(QTest::qWaitFor([&] { return navigation()->panelWidth() == panel; }, kSlow)) << toggle;
            settle();
        }
        qApp->removeEventFilter(&probe);
        app.screenshot(QStringLiteral("finance"));

        EXPECT_EQ(opened.windowWidth, width);
        EXPECT_EQ(opened.linksInRow, 3);
        EXPECT_EQ(opened.figuresInRow, 3);
        EXPECT_EQ(opened.cardsInRow, cardsARow);
        EXPECT_EQ(resized.cardsInRow, 3 - cardsARow);
        EXPECT_EQ(expanded.cardsInRow, 1);
        EXPECT_TRUE(std::any_of(probe.frames.begin(), probe.frames.end(),
            [](const FinanceFrames::Frame& f) { return f.windowWidth == 1100 && f.cardsInRow == 2; }));
        EXPECT_EQ(probe.frames.last().cardsInRow, 1);
        for (qsizetype i = 0; i < probe.frames.size(); ++i) {
            const FinanceFrames::Frame& f = probe.frames[i];
            SCOPED_TRACE(::testing::Message() << "paint " << i << " of a " << f.windowWidth << " px window, grid " << f.gridWidth);
            EXPECT_EQ(f.linksInRow, f.windowWidth > 900 ? 3 : 1);
            EXPECT_EQ(f.figuresInRow, f.windowWidth > 900 ? 3 : 1);
            EXPECT_EQ(f.cardsInRow, f.gridWidth >= 920 ? 2 : 1);
        }
    }
}

namespace {
void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);

    // A customer, from the dashboard's quick action.
    app.click(QStringLiteral("Add Customer"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer Name")));
    app.screenshot(QStringLiteral("customer-form"));
    app.fill(QStringLiteral("Customer Name"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Email"), QStringLiteral("office@balkancargo.bg"));
    app.fill(QStringLiteral("Phone Number"), QStringLiteral("+359 2 555 0101"));
    app.screenshot(QStringLiteral("customer-filled"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer added successfully"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The dashboard's totals follow what its quick action added.
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total customers: 1"))) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("customer-added"));

    // Its contact person, on the customer's profile.
    app.click(QStringLiteral("People"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("People Management")));
    app.screenshot(QStringLiteral("people-hub"));
    app.click(QStringLiteral("Customers"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("All Customers")));
    app.clickItem(QStringLiteral("Balkan Cargo OOD"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Contractors")));
    app.screenshot(QStringLiteral("customer-profile"));
    app.clickNear(QStringLiteral("Contractors"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No contractors added yet")));
    app.click(QStringLiteral("Add"));
    app.fill(QStringLiteral("Contractor Name *"), QStringLiteral("Petar Iliev"));
    app.fill(QStringLiteral("Phone Number"), QStringLiteral("+359 888 123 456"));
    app.fill(QStringLiteral("Email"), QStringLiteral("petar@balkancargo.bg"));
    app.screenshot(QStringLiteral("contact-form"));
    // Enter in the last field saves the contact, as its Add button would.
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Petar Iliev"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("contact-added"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("+359 888 123 456 | petar@balkancargo.bg")));

    // Two addresses of the address book, each found through the place search.
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Addresses"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No addresses yet")));
    const auto addAddress = [&](const QString& company, const QString& search, const QString& suggestion) {
        app.click(QStringLiteral("Add Address"));
        ASSERT_TRUE(app.waitFor(QStringLiteral("Search for an address")));
        app.fill(QStringLiteral("Company Name"), company);
        app.fill(QStringLiteral("Address"), search);
        app.clickItem(suggestion);
        ASSERT_TRUE(app.waitFor(QStringLiteral("Location verified"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
        app.screenshot(QStringLiteral("address-") + search.section(u' ', 0, 0).toLower());
        app.click(QStringLiteral("Add"));
        ASSERT_TRUE(app.waitFor(QStringLiteral("Address saved successfully"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
        ASSERT_TRUE(app.waitFor(company));
    };
    addAddress(QStringLiteral("Varna Port Terminal"), QStringLiteral("Port Varna"), QStringLiteral("Port Varna, Varna, Bulgaria"));
    addAddress(QStringLiteral("Berlin Depot GmbH"), QStringLiteral("Lagerstrasse"), QStringLiteral("Lagerstrasse 5, Berlin, Germany"));
    app.screenshot(QStringLiteral("address-book"));

    // A truck and a trailer in the fleet.
    using quorvane::testing::addVehicle;
    addVehicle(app, QStringLiteral("CA 1234 KX"), QStringLiteral("Truck"), QStringLiteral("Iveco"),
        {{QStringLiteral("Select the vehicle's model"), QStringLiteral("Daily")}, {QStringLiteral("Select year"), QStringLiteral("2021")}},
        QStringLiteral("add-truck"));
    if (::testing::Test::HasFatalFailure())
        return;
    addVehicle(app, QStringLiteral("CA 5678 EE"), QStringLiteral("Trailer"), QStringLiteral("Krone"),
        {{QStringLiteral("Select year"), QStringLiteral("2019")}}, QStringLiteral("add-trailer"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("CA 1234 KX")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("CA 5678 EE")));
    app.screenshot(QStringLiteral("fleet"));

    // A driver with his driving licence.
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Workers"));
    app.click(QStringLiteral("Add Worker"));
    app.fill(QStringLiteral("Name"), QStringLiteral("Georgi Kolev"));
    app.fill(QStringLiteral("Job Title"), QStringLiteral("Driver"));
    app.fill(QStringLiteral("Phone"), QStringLiteral("+359 887 000 111"));
    app.screenshot(QStringLiteral("worker-form"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Georgi Kolev"), kSlow));
    app.clickItem(QStringLiteral("Georgi Kolev"));
    app.click(QStringLiteral("Upload Document"));
    app.screenshot(QStringLiteral("worker-document"));
    // The file through the file dialog: its name typed where the dialog has put the focus.
    const QString licence = app.folder().write(QStringLiteral("driving-licence.pdf"),
                                               quorvane::testing::samplePdf(1, QStringLiteral("Driving licence")));
    // The form's Choose Files opens the Attach Files dialog, whose own Choose Files opens the system's.
    app.click(QStringLiteral("Choose Files"));
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String("workOrderAttachDialog");
    }, kSlow));
    app.screenshot(QStringLiteral("attach-files"));
    app.click(QStringLiteral("Choose Files"));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, kSlow));
    app.screenshot(QStringLiteral("file-dialog"));
    app.type(licence);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Document uploaded successfully"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Driving License")));
    app.screenshot(QStringLiteral("worker-with-document"));

    QString number;
    createWorkOrder(app, number);
    planRoute(app);
    workOrderDocuments(app, desktop, number);
    invoiceTheWorkOrder(app, desktop, number);
    QString second;
    dispatchASecondWorkOrder(app, second);
    importATachographDownload(app);
    bulgarianDarkAndNarrow(app, number);
    invoiceFromTheEditorThenItsPdf(app, desktop, second);
    signOutAndBackIn(app, account.email, account.password);
}

// Add, Create New Work Order on the work-order list: the editor of a new order, the customer
// picked as its supplier.
void newWorkOrderFromTheCustomer(RealApp& app)
{
    app.click(QStringLiteral("Add"));
    app.click(QStringLiteral("Create New Work Order"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add Work Order"), kSlow));
    // The magnifier beside the supplier field shows once the list of customers has loaded.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow));
    app.click(QStringLiteral("Search or type new Supplier name"));
    app.clickItem(QStringLiteral("Balkan Cargo OOD"));
}

// Unassigned goods are said before a save; the user saves anyway. The editor titled `editor` is
// left once it saved.
void continueWithoutAssignedGoods(RealApp& app, const QString& editor)
{
    const auto savedOrAsked = [&] {
        return app.find(QStringLiteral("No assigned goods")) != nullptr || !app.find(editor);
    };
    ASSERT_TRUE(QTest::qWaitFor(savedOrAsked, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    if (app.find(QStringLiteral("No assigned goods"))) {
        app.screenshot(QStringLiteral("work-order-no-assigned-goods"));
        app.click(QStringLiteral("Continue"));
    }
}

// A work order through Transport, Work Orders, Add: the customer as supplier, truck, trailer and
// driver, goods, two stops at the saved addresses, a price; saved, then found by search by the
// `number` it was saved under.
void createWorkOrder(RealApp& app, QString& number)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No trips yet"), kSlow));
    newWorkOrderFromTheCustomer(app);
    app.screenshot(QStringLiteral("work-order-supplier"));
    app.fill(QStringLiteral("Truck plate number"), QStringLiteral("CA 1234"));
    app.clickItem(QStringLiteral("CA 1234 KX"));
    app.fill(QStringLiteral("Trailer plate number (optional)"), QStringLiteral("CA 5678"));
    app.clickItem(QStringLiteral("CA 5678 EE"));
    app.fill(QStringLiteral("Driver name (optional)"), QStringLiteral("Georgi"));
    app.clickItem(QStringLiteral("Georgi Kolev"));
    app.screenshot(QStringLiteral("work-order-vehicle"));

    // The two stops, loading in Varna and unloading in Berlin, picked from what the search offers.
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Port Varna"), QStringLiteral("Activity 1"));
    app.clickItem(QStringLiteral("Port Varna, Varna, Bulgaria"));
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Lagerstrasse"), QStringLiteral("Activity 2"));
    app.clickItem(QStringLiteral("Lagerstrasse 5, Berlin, Germany"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow));
    // The loading day, today, as a date without a time; the unloading takes the same day.
    app.clickNear(QStringLiteral("Activity 1"), QStringLiteral("Set date and time"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type")));
    app.click(QStringLiteral("Date only"));
    app.screenshot(QStringLiteral("work-order-appointment"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Set date and time")));
    app.screenshot(QStringLiteral("work-order-stops"));
    // The goods: 33 euro pallets, 12 tonnes.
    app.click(QStringLiteral("+  Add Goods"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Goods Type")));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("33"));
    app.fill(QStringLiteral("Total weight"), QStringLiteral("12000"));
    app.screenshot(QStringLiteral("work-order-goods"));
    app.clickNear(QStringLiteral("Goods Type"), QStringLiteral("Add Goods"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Goods Type")));
    // The editor may ask at once which activity loads them (it does when the route is ready by
    // then): the first. Unasked, they stay unassigned and the save asks about that instead.
    ASSERT_TRUE(app.waitFor(QStringLiteral("33 total quantity"), kSlow));
    app.waitForAnswers();
    if (app.find(QStringLiteral("Assign goods to activity"))) {
        app.screenshot(QStringLiteral("work-order-assign-goods"));
        app.click(QStringLiteral("33× Euro pallet (120 × 80 cm)"));
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Assign goods to activity")));
    }
    // The agreed price.
    app.fill(QStringLiteral("Total price (EUR)"), QStringLiteral("1850"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total price (EUR): 1850.00 EUR"))) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("work-order-filled"));
    app.click(QStringLiteral("Create Work Order"));
    continueWithoutAssignedGoods(app, QStringLiteral("Add Work Order"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Saving changes..."), kSlow));
    // Saved under the next number of the month, back on the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(number = savedWorkOrderNumber(app)).isEmpty(); }, kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("work-order-saved"));

    // Found by its number in the search, and opened.
    app.fill(QStringLiteral("Search work orders (number, route, driver, truck, etc.)"), number);
    ASSERT_TRUE(app.waitFor(number, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("work-order-found"));
    app.clickItem(number);
    // The preview of the row ("Route Info") shows while the detail loads, which may be at once.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading data..."), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("CA 1234 KX")); }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The route the editor calculated on the routing fakes, saved with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("1,500.16 km")); }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("work-order-detail"));
}

// The route, planned on the routing fakes: the editor of the saved order calculates the truck
// routes between its stops and offers alternatives; the user picks the second one and saves.
void planRoute(RealApp& app)
{
    // The detail builds its action bar again as its parts load: a click on the bar it just
    // replaced goes nowhere, and the user clicks again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        app.clickNear(QStringLiteral("Invoice"), QStringLiteral("Edit"));
        return app.waitFor(QStringLiteral("Edit Work Order"), 3000);
    }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The second alternative, as its chip shows it when clicked (the chips are made again as the
    // alternatives come in).
    QString alternative;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        alternative = shownStartingWith(app, QStringLiteral("Leg 1 · B · "));
        const QPointer<QWidget> chip = alternative.isEmpty() ? nullptr : app.find(alternative);
        if (!chip)
            return false;
        // The picture lets the editor run: a chip made again meanwhile is looked for again.
        app.screenshot(QStringLiteral("route-alternatives"));
        return chip && app.tryClick(chip, QPoint(-1, -1));
    }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The editor sums up the chosen route: another total than the first one's.
    const auto totalDistance = [&] {
        const QStringList texts = app.visibleTexts();
        const qsizetype at = texts.indexOf(QStringLiteral("Total Distance"));
        return at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QString();
    };
    QString km;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        km = totalDistance();
        return km.endsWith(QStringLiteral(" km")) && km != QStringLiteral("1,500.2 km");
    }, kSlow)) << km.toStdString() << "\n" << app.visibleTexts().join(u'|').toStdString();
    km.chop(3);
    app.screenshot(QStringLiteral("route-picked"));
    app.click(QStringLiteral("Save Changes"));
    continueWithoutAssignedGoods(app, QStringLiteral("Edit Work Order"));
    // Back on the list, the detail shows the saved route.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Work Order"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(km); }, kSlow)) << km.toStdString() << "\n" << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("route-saved"));
}

// A second work order, without a truck yet: loading today in Varna, unloading in Berlin, both
// picked from the saved addresses, and a third stop typed and not picked. The dispatch board of
// the Transport hub shows it among the unassigned orders.
void dispatchASecondWorkOrder(RealApp& app, QString& second)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    newWorkOrderFromTheCustomer(app);
    // The stops of the first order are among the saved addresses now, shown first.
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Port Varna"), QStringLiteral("Activity 1"));
    app.clickItem(QStringLiteral("Port Varna, 9000 Varna, Bulgaria"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Lagerstra"), QStringLiteral("Activity 2"));
    app.screenshot(QStringLiteral("second-work-order-saved-addresses"));
    app.clickItem(QStringLiteral("Lagerstraße 5, 10115 Berlin, Germany"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.clickNear(QStringLiteral("Activity 1"), QStringLiteral("Set date and time"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type")));
    app.click(QStringLiteral("Date only"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Set date and time"))) << app.visibleTexts().join(u'|').toStdString();
    // A third stop, its address typed and not picked (the list opens below the window's edge):
    // checked once the typing pauses, it is placed without a pick.
    quorvane::testing::addActivity(app, QStringLiteral("Activity 3"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.fill(QStringLiteral("Search for address"), QStringLiteral("Sofia"), QStringLiteral("Activity 3"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Details conflict"))) << app.visibleTexts().join(u'|').toStdString();
    app.fill(QStringLiteral("Total price (EUR)"), QStringLiteral("900"));
    app.screenshot(QStringLiteral("second-work-order"));
    app.click(QStringLiteral("Create Work Order"));
    continueWithoutAssignedGoods(app, QStringLiteral("Add Work Order"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(second = savedWorkOrderNumber(app)).isEmpty(); }, kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("second-work-order-saved"));

    // The dispatch board: the order among the unassigned.
    app.click(QStringLiteral("Transport"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Dispatch Board"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The board's days are Sofia's: late in the evening (UTC) its window starts on the day after
    // the one the appointment was set to, and the user moves it back.
    if (!app.waitFor(second, 5000))
        app.click(QStringLiteral("Previous"));
    ASSERT_TRUE(app.waitFor(second, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The revenue per truck counts the first order on the truck added earlier; the second has no
    // truck yet.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total: 1,850.00 EUR"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("dispatch-board"));

    // Dragged onto the truck's row, which the board shows though nothing is booked on it: the
    // order is assigned to the truck and leaves the unassigned ones.
    const auto inside = [](QWidget* w, const char* type) {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (p->inherits(type))
                return p;
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* card = nullptr;
    for (QWidget* w : app.findAll(second))
        if (!card)
            card = inside(w, "quorvane::DispatchBookingCard");
    ASSERT_NE(card, nullptr) << app.visibleTexts().join(u'|').toStdString();
    QWidget* truckRow = nullptr;
    for (QWidget* w : app.findAll(QStringLiteral("CA 1234 KX")))
        if (!truckRow && inside(w, "quorvane::DispatchResourceHeaderCell"))
            truckRow = w;
    ASSERT_NE(truckRow, nullptr) << "no row of the truck: " << app.visibleTexts().join(u'|').toStdString();
    app.scrollIntoView(truckRow);
    // The row's first day: the day cell level with the truck's label, furthest left.
    const int rowY = truckRow->mapToGlobal(truckRow->rect().center()).y();
    QWidget* day = nullptr;
    for (QWidget* w : truckRow->window()->findChildren<QWidget*>())
        if (w->isVisible() && w->inherits("quorvane::DispatchDayCellView")) {
            const QRect cell(w->mapToGlobal(QPoint()), w->size());
            if (cell.top() <= rowY && rowY <= cell.bottom() && (!day || cell.left() < day->mapToGlobal(QPoint()).x()))
                day = w;
        }
    ASSERT_NE(day, nullptr) << "no day of the truck's row";
    app.scrollIntoView(card);
    // The board starts a drag once the card is held a moment.
    app.drag(card, card->rect().center(), day, day->rect().center(), 400);
    const QString assigned = QStringLiteral("Assigned %1 to CA 1234 KX").arg(second);
    ASSERT_TRUE(app.waitFor(assigned, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("dispatch-dropped"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<QWidget*> shown = app.findAll(second);
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](QWidget* w) {
            return !inside(w, "quorvane::DispatchBookingCard") || inside(w, "quorvane::DispatchDayCellView");
        });
    }, kSlow)) << "the order stays among the unassigned";
    ASSERT_TRUE(app.waitUntilGone(assigned, kSlow));
}

// A vehicle unit's download imported on the tachograph page through the file dialog: the import's
// detail page shows it; Back returns to the page.
void importATachographDownload(RealApp& app)
{
    using namespace quorvane::tacho::testing;
    const QList<Change> day{{Act::availability, 0}, {Act::driving, 360}, {Act::work, 600}, {Act::rest, 1000}};
    const QString download = app.folder().write(QStringLiteral("vehicle-unit.ddd"),
        vuGen1Overview("YS2R4X20005399401", "CB1234AB") + vuGen1Activities({QDate(2026, 12, 1), 5000, day}));
    app.click(QStringLiteral("Tachograph Data"));
    app.click(QStringLiteral("Import DDD File"));
    quorvane::testing::chooseFile(app, download);
    // Titled by the vehicle's registration, with what the download says of it and its day (the
    // list's card names the registration too: the page is known by its timeline).
    ASSERT_TRUE(app.waitFor(QStringLiteral("24-Hour Activity Timeline"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The link panel shows its truck once the page's list of imports has loaded, which may be after
    // the timeline.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked truck"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    for (const QString& part : {QStringLiteral("CB1234AB"), QStringLiteral("VEHICLE UNIT"), QStringLiteral("YS2R4X20005399401"),
             QStringLiteral("4 activities recorded"), QStringLiteral("Linked truck")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("tachograph-import-detail"));
    app.press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Import DDD File"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
}

// The work order's PDF from the detail's menu: rendered, stored and opened on the desktop.
void workOrderDocuments(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    const QString order = quorvane::testing::workOrderPdfFromTheDetail(app, desktop);
    qsizetype seen = desktop.opened.size();
    ASSERT_TRUE(order.endsWith(QStringLiteral(".pdf"))) << order.toStdString() << "\nopened: "
        << QUrl::toStringList(desktop.opened).join(u' ').toStdString() << "\n" << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("work-order-pdf"));
    const QString orderText = pdfText(order);
    for (const QString& part : {number, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("Port Varna"), QStringLiteral("CA 1234 KX")})
        EXPECT_TRUE(orderText.contains(part)) << part.toStdString() << " not in the work-order PDF " << order.toStdString() << " ("
                                              << QFileInfo(order).size() << " bytes):\n" << orderText.toStdString();

    // The driver's instructions in both languages, from the detail's action bar: stored with the
    // work order and opened from its attachments.
    app.click(QStringLiteral("Copy instructions"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Copy instructions to driver"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("driver-instructions"));
    app.click(QStringLiteral("Share Bulgarian and English PDFs"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Driver PDFs were saved and can be opened from Attachments."), kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Bulgarian")}) {
        app.click(QStringLiteral("Driver instructions - ") + language);
        const QString brief = nextOpenedFile(desktop, seen);
        ASSERT_TRUE(brief.endsWith(QStringLiteral(".pdf"))) << brief.toStdString() << "\n" << app.visibleTexts().join(u'|').toStdString();
        const QString briefText = pdfText(brief);
        for (const QString& part : {number, QStringLiteral("Port Varna"), QStringLiteral("CA 1234 KX")})
            EXPECT_TRUE(briefText.contains(part)) << part.toStdString() << " not in the " << language.toStdString()
                                                  << " driver instructions:\n" << briefText.toStdString();
    }
    app.screenshot(QStringLiteral("driver-instructions-saved"));
}

const QString kExpensesGross = QStringLiteral("Expenses (gross)");

// The finance tab, from its `entry` in the navigation: each figure of `figures` (caption, amount)
// reads as expected there once its documents have loaded.
using Figures = QList<std::pair<QString, QString>>;
void expectOnTheFinanceTab(RealApp& app, const Figures& figures, const QString& shot, const QString& entry = QStringLiteral("Finance"))
{
    app.click(entry);
    for (const auto& [caption, amount] : figures) {
        QString shown;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = shownAfter(app, caption)) == amount; }, kSlow))
            << caption.toStdString() << ": " << shown.toStdString() << " where " << amount.toStdString()
            << " is expected\n" << app.visibleTexts().join(u'|').toStdString();
    }
    app.screenshot(shot);
}

// The invoice opened from the list, and 1,000.00 of it paid through its payments panel.
void payPartOfTheInvoice(RealApp& app, const QString& invoiceNumber)
{
    app.click(QStringLiteral("Dashboard"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(invoiceNumber, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.doubleClickItem(invoiceNumber);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Choose an action:"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.click(QStringLiteral("Edit Invoice Details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Invoice"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The panel opens from its header, once it has read what the invoice was paid so far.
    app.click(QStringLiteral("Payments"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Record payment"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.click(QStringLiteral("Record payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save payment"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.fill(QStringLiteral("Amount"), QStringLiteral("1000"), QStringLiteral("Save payment"));
    app.screenshot(QStringLiteral("invoice-payment"));
    app.click(QStringLiteral("Save payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Partially paid"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("invoice-paid-in-part"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
}

// A supplier's invoice of 500.00 + 20 % VAT, entered by hand from the invoice list.
void enterASupplierInvoice(RealApp& app)
{
    app.click(QStringLiteral("Dashboard"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Credit Note"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    QTimer::singleShot(0, &app.window(), [&app] { app.clickItem(QStringLiteral("Invoice")); });
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("What type of invoice do you want to create?"), kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    app.click(QStringLiteral("Credit Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("How do you want to create the credit invoice?"), kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    app.click(QStringLiteral("Manual Entry"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Credit Invoice"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Preparing invoice..."), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The supplier's own number, its name, and the one line of the purchase.
    app.fill(QStringLiteral("Invoice Number"), QStringLiteral("S-7781"));
    app.fill(QStringLiteral("Business"), QStringLiteral("Petrol Supply EOOD"));
    app.fill(QStringLiteral("Description"), QStringLiteral("Diesel"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("500"));
    app.fill(QStringLiteral("Tax Rate:"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 600.00"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("supplier-invoice"));
    app.click(QStringLiteral("Save Invoice"));
    // Saved, the new document leaves its editor for the list, where it shows as received.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Credit Invoice"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("S-7781"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Received"))) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("supplier-invoice-saved"));
}

// The invoice of the work order, from its detail: saved under the next number, its PDF rendered,
// stored and opened; then a credit note against it, entered by hand with the invoice's lines.
void invoiceTheWorkOrder(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    app.clickNear(QStringLiteral("Edit"), QStringLiteral("Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Debit Invoice"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked work orders (1)"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("invoice-editor"));
    // Scrolling the form with the wheel over its quantity unit leaves the unit as it was.
    auto* unit = qobject_cast<QComboBox*>(app.field(QStringLiteral("Quantity unit")));
    ASSERT_TRUE(unit) << app.visibleTexts().join(u'|').toStdString();
    const QString unitBefore = unit->currentText();
    app.turnWheelOver(unit, 3);
    EXPECT_EQ(unit->currentText(), unitBefore);
    // Saved under the number the save gave it, the editor goes back to the work order's detail.
    const QString invoiceNumber = quorvane::testing::saveTheInvoiceAndGoBack(app, QStringLiteral("Create Debit Invoice"));
    ASSERT_FALSE(invoiceNumber.isEmpty());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("invoice-saved"));

    // Its PDF, generated from its editor (opened again from the invoicing), stored and opened.
    app.click(QStringLiteral("Dashboard"));
    app.click(QStringLiteral("Invoicing"));
    quorvane::testing::openFromTheInvoiceList(app, invoiceNumber);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Generate & Save as PDF"));
    // The customer has no address or VAT number: the user is told, and generates it anyway.
    ASSERT_TRUE(app.waitFor(QStringLiteral("The PDF will contain missing company details. Review the fields below before continuing."), kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("invoice-pdf-incomplete"));
    app.click(QStringLiteral("Generate anyway"));
    const QString pdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("invoice-pdf"));
    const QString invoiceText = pdfText(pdf);
    // A euro company's invoice of a 1,850 EUR work order: in euros, with 20 % VAT.
    for (const QString& part : {invoiceNumber, QStringLiteral("INVOICE"), QStringLiteral("Balkan Cargo OOD"), number,
             QStringLiteral("EUR 370.00"), QStringLiteral("EUR 2,220.00")})
        EXPECT_TRUE(invoiceText.contains(part)) << part.toStdString() << " not in the invoice PDF:\n" << invoiceText.toStdString();
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The whole invoice is owed, and not yet due.
    expectOnTheFinanceTab(app, {{QStringLiteral("Outstanding"), QStringLiteral("2,220.00 EUR")}}, QStringLiteral("finance-invoiced"));

    // A payment of a part of it, recorded on the invoice.
    payPartOfTheInvoice(app, invoiceNumber);
    expectOnTheFinanceTab(app, {{QStringLiteral("Outstanding"), QStringLiteral("1,220.00 EUR")}}, QStringLiteral("finance-paid-in-part"));

    // A credit note against it, from the invoice list.
    app.click(QStringLiteral("Dashboard"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(invoiceNumber, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("invoices"));
    // The Add button's menu runs its own event loop while it is open: the pick is made from there.
    QTimer::singleShot(0, &app.window(), [&app] { app.clickItem(QStringLiteral("Note")); });
    app.click(QStringLiteral("Add"));
    app.click(QStringLiteral("Credit Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("How do you want to create the credit note?")));
    app.click(QStringLiteral("Manual Entry"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Credit Note Details"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // A client name typed first: the look-up typing starts fills only empty fields, the button
    // takes the invoice's client.
    app.fill(QStringLiteral("Client Name"), QStringLiteral("Someone Else"));
    app.fill(QStringLiteral("Original Invoice Number"), invoiceNumber);
    app.click(QStringLiteral("Look up invoice"));
    // The invoice's client fills the note's client fields.
    const auto fieldText = [&](const QString& label) {
        auto* field = qobject_cast<QLineEdit*>(app.field(label));
        return field ? field->text() : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return fieldText(QStringLiteral("Client Name")) == QStringLiteral("Balkan Cargo OOD"); }, kSlow))
        << fieldText(QStringLiteral("Client Name")).toStdString() << "\n" << app.visibleTexts().join(u'|').toStdString();
    // Its lines taken from the invoice: the transport of the work order, in the invoice's currency.
    app.click(QStringLiteral("Load from invoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownStartingWith(app, QStringLiteral("Transport service: ") + number).isEmpty(); }, kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    const auto* currency = qobject_cast<QComboBox*>(app.field(QStringLiteral("Currency (from invoice)")));
    ASSERT_NE(currency, nullptr) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_EQ(currency->currentText(), QStringLiteral("EUR"));
    EXPECT_TRUE(app.shows(QStringLiteral("2220.00 EUR"))) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("credit-note"));
    // The note takes back 100.00 of the transport: its line's price changed to that.
    app.clickNear(shownStartingWith(app, QStringLiteral("Transport service: ") + number), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit line item"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("100"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit line item"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("120.00 EUR"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("credit-note-of-a-part"));
    app.click(QStringLiteral("Save"));
    // Back on the list, the credit note stands above the invoice.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Credit Note"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Credit Note"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(invoiceNumber));
    app.screenshot(QStringLiteral("credit-note-saved"));
    // What is owed: the invoice less the payment less the note.
    expectOnTheFinanceTab(app, {{QStringLiteral("Outstanding"), QStringLiteral("1,100.00 EUR")}}, QStringLiteral("finance-credited"));

    // A supplier's invoice is an expense: what the customers owe stays as it was.
    enterASupplierInvoice(app);
    expectOnTheFinanceTab(app, {{QStringLiteral("Outstanding"), QStringLiteral("1,100.00 EUR")}, {kExpensesGross, QStringLiteral("600.00 EUR")}},
        QStringLiteral("finance-supplier-invoice"));
    app.click(QStringLiteral("Dashboard"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(invoiceNumber, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    emailTheInvoice(app, desktop, invoiceNumber);
    // Back to the dashboard.
    app.press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
}

// Gmail connected in the personal settings, then the invoice, opened from the list, e-mailed with
// its PDF through the Gmail fake.
void emailTheInvoice(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& invoiceNumber)
{
    // From the invoices back to the dashboard, where the navigation shows.
    app.press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    quorvane::testing::connectGmail(app, desktop);

    app.click(QStringLiteral("Dashboard"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(invoiceNumber, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.doubleClickItem(invoiceNumber);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Choose an action:"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.click(QStringLiteral("Edit Invoice Details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Invoice"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The customer's address for the e-mail: the invoice is sent to the address it names.
    app.fill(QStringLiteral("Email"), QStringLiteral("office@balkancargo.bg"));
    app.click(QStringLiteral("Email Invoice"));
    // Its PDF is made again for the e-mail: the missing customer details are told again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find(QStringLiteral("Generate anyway")) || app.find(QStringLiteral("Review email")); }, kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    if (app.find(QStringLiteral("Generate anyway")))
        app.click(QStringLiteral("Generate anyway"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Review email"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.fill(QStringLiteral("To"), QStringLiteral("office@balkancargo.bg"));
    app.screenshot(QStringLiteral("invoice-email"));
    const qsizetype sent = app.fakes().google().receivedMails().size();
    app.click(QStringLiteral("Send Email"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.fakes().google().receivedMails().size() > sent; }, kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    const auto mail = app.fakes().google().receivedMails().constLast();
    EXPECT_EQ(mail.to, QStringLiteral("office@balkancargo.bg"));
    EXPECT_TRUE(mail.subject.contains(invoiceNumber)) << mail.subject.toStdString();
    ASSERT_FALSE(mail.attachments.isEmpty());
    EXPECT_TRUE(std::any_of(mail.attachments.begin(), mail.attachments.end(), [&](const auto& a) {
        return a.contentType == QStringLiteral("application/pdf") && a.bytes.startsWith("%PDF");
    }));
    app.screenshot(QStringLiteral("invoice-emailed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.find(QStringLiteral("Review email")); }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // Back on the invoice, told so; once the message goes, left without its change.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invoice sent successfully to office@balkancargo.bg"), kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Invoice sent successfully to office@balkancargo.bg"), kSlow));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Invoice"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    quorvane::testing::cancelWithoutSaving(app, QStringLiteral("Edit Invoice"));
}

// The detail of the work order `number`, clicked on the Bulgarian work-order list, once it has loaded.
void openTheDetailInBulgarian(RealApp& app, const QString& number)
{
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Хронология на дейности"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Зареждане на данни..."), kSlow));
}

// The editor of the work order whose Bulgarian detail shows, with its planned route. The detail
// builds its action bar again as its parts load: a click on the bar it just replaced goes nowhere,
// and the user clicks again.
void editFromTheDetailInBulgarian(RealApp& app)
{
    ASSERT_TRUE(QTest::qWaitFor([&] {
        app.clickNear(QStringLiteral("Фактура"), QStringLiteral("Редактирай"));
        return app.waitFor(QStringLiteral("Редактирай заявка"), 3000);
    }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Общо разстояние"), kSlow));
}

// Switches to Bulgarian and the dark theme in the settings, narrows the window to 700 pixels and
// opens the work-order and invoice lists: every screen on the way speaks Bulgarian only.
void bulgarianDarkAndNarrow(RealApp& app, const QString& number)
{
    // A message shown in English goes before the switch, as it would while the user reads it.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Document uploaded successfully"), kSlow));
    // The invoice PDF's message may still wait behind the saved one: it is let come and go.
    // (A draft's message says on a second line that the invoice went out as sent.)
    const QString generated = QStringLiteral("PDF generated and saved to the database.");
    (void)QTest::qWaitFor([&] { return app.shows(generated); }, 10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.shows(generated); }, kSlow));
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("General"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("App appearance and interface language")));
    app.click(QStringLiteral("Dark"));
    app.click(QStringLiteral("English"));
    app.clickItem(QStringLiteral("Български"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Настройки"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    bulgarianMessages().clear();
    watchMessages(&app.window());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().property("quorvaneDarkTheme").toBool(); }, kSlow));
    ASSERT_TRUE(app.waitForThemeSettled());
    app.screenshot(QStringLiteral("settings-bg-dark"));
    expectBulgarianOnly(app);

    // The work orders, in a window narrowed to 700 pixels as the user drags its edge.
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Balkan Cargo OOD"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The window keeps the minimum size the start-up gives it (1024 x 768): narrowing stops there.
    app.window().resize(700, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == std::max(700, app.window().minimumWidth()); }, kSlow))
        << app.window().width();
    app.screenshot(QStringLiteral("work-orders-narrow-bg-dark"));
    expectBulgarianOnly(app);

    // The work order's detail, with its route, and its editor with the planned route.
    openTheDetailInBulgarian(app, number);
    app.screenshot(QStringLiteral("work-order-detail-bg-dark"));
    expectBulgarianOnly(app);
    editFromTheDetailInBulgarian(app);
    app.screenshot(QStringLiteral("work-order-editor-bg-dark"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Редактирай заявка"), kSlow)) << app.visibleTexts().join(u'|').toStdString();

    // The invoices, from the dashboard's quick action.
    app.click(QStringLiteral("Табло"));
    app.click(QStringLiteral("Фактуриране"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.shows(QStringLiteral("Бързи действия")); }, kSlow));
    app.screenshot(QStringLiteral("invoices-narrow-bg-dark"));
    expectBulgarianOnly(app);

    // Screens first built after the switch, from their hubs: what each sets up as it is made
    // speaks Bulgarian too. Back from the invoices to the dashboard, where the navigation shows.
    app.press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Бързи действия"), kSlow)) << app.visibleTexts().join(u'|').toStdString();

    // The finance tab in Bulgarian: what the customers still owe, as it read in English.
    expectOnTheFinanceTab(app, {{QStringLiteral("Неплатени"), QStringLiteral("1,100.00 EUR")}}, QStringLiteral("finance-bg-dark"),
        QStringLiteral("Финанси"));
    expectBulgarianOnly(app);
    struct Visit {
        QString entry; // in the navigation
        QString card;  // on the hub
        QString shown; // once the screen has loaded
        QString shot;
    };
    const QList<Visit> screens{
        {QStringLiteral("Персонал"), QStringLiteral("Клиенти"), QStringLiteral("Balkan Cargo OOD"), QStringLiteral("customers-bg-dark")},
        {QStringLiteral("Персонал"), QStringLiteral("Адреси"), QStringLiteral("Varna Port Terminal"), QStringLiteral("addresses-bg-dark")},
        {QStringLiteral("Персонал"), QStringLiteral("Служители"), QStringLiteral("Georgi Kolev"), QStringLiteral("workers-bg-dark")},
        {QStringLiteral("Транспорт"), QStringLiteral("Автопарк"), QStringLiteral("Управление на автопарка"), QStringLiteral("fleet-bg-dark")},
    };
    for (const Visit& visit : screens) {
        app.click(visit.entry);
        app.click(visit.card);
        ASSERT_TRUE(app.waitFor(visit.shown, kSlow)) << app.visibleTexts().join(u'|').toStdString();
        app.screenshot(visit.shot);
        expectBulgarianOnly(app);
    }
}

// The second work order invoiced from its editor, in Bulgarian: the invoice saved, its editor
// closes back to the work order's, whose "Generate PDF" saves the work order and opens its PDF at
// the first click.
void invoiceFromTheEditorThenItsPdf(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    // The list keeps the search of the first order: cleared, it shows every order.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Изчисти всички филтри"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.click(QStringLiteral("Изчисти всички филтри"));
    ASSERT_TRUE(app.waitFor(number, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    openTheDetailInBulgarian(app, number);
    editFromTheDetailInBulgarian(app);
    app.screenshot(QStringLiteral("second-work-order-editor-bg-dark"));
    app.click(QStringLiteral("Генерирай фактура"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Свързани заявки (1)"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("invoice-from-the-editor-bg-dark"));
    app.click(QStringLiteral("Запази фактура"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Свързани заявки (1)"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Редактирай заявка"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("editor-after-invoicing-bg-dark"));

    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Генерирай PDF"));
    const QString pdf = nextOpenedFile(desktop, seen);
    app.screenshot(QStringLiteral("editor-pdf-after-invoicing-bg-dark"));
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(number));
    EXPECT_FALSE(app.shows(QStringLiteral("Заявката е променена от друг потребител"))) << app.visibleTexts().join(u'|').toStdString();
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Редактирай заявка"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
}

// Signs out from the settings, signs in again and opens Transport at once: the hub shows as soon as
// the account has opened (not "Page Not Found" for a click in the moment before), then signs out.
void signOutAndBackIn(RealApp& app, const QString& email, const QString& password)
{
    app.press(Qt::Key_Left, Qt::AltModifier); // Back
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::bulgarian());
    app.screenshot(QStringLiteral("signed-out"));
    expectBulgarianOnly(app);
    app.fill(QStringLiteral("Имейл"), email);
    app.fill(QStringLiteral("Парола"), password);
    app.press(Qt::Key_Return);
    app.click(QStringLiteral("Транспорт"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Управление и проследяване на транспортни поръчки"), kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("signed-in-again-transport"));
    expectBulgarianOnly(app);
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::bulgarian());
}
} // namespace


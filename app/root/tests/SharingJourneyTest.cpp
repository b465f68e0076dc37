// A truck's live location shared with a customer through the real window, as a dispatcher and the
// customer meet it: the link made for the work order under way and e-mailed, opened by the customer
// as a browser does, following the truck, its settings changed, copied, stopped and run out. Only
// clicks on what is shown and typed keys; the customer's side is a plain HTTP client on our
// server's public page. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/sharing/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/util/SofiaTime.h"
#include "harness/BackendHarness.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

namespace {

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(SharingJourney, ATrackingLinkFromItsMakingToItsEndThroughTheRealWindow)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    // The pages the application opens in the browser: Google's consent page.
    quorvane::testing::UrlCapture desktop({QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("sharing"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}

namespace {

using quorvane::testing::kSofiaLat;
using quorvane::testing::kSofiaLng;
// Pernik, west of Sofia: far off the planned route, where the truck turns up before its loading.
constexpr double kOffRouteLat = 42.6052;
constexpr double kOffRouteLng = 23.0378;

const QString kCustomer = QStringLiteral("Balkan Cargo OOD");
const QString kCustomerEmail = QStringLiteral("office@balkancargo.bg");

// What the customer's browser gets for an address: the status and the body.
struct Answer {
    int status = 0;
    QByteArray body;
};

Answer customerOpens(const QString& address)
{
    QNetworkAccessManager browser;
    QNetworkRequest request{QUrl(address)};
    std::unique_ptr<QNetworkReply> reply(browser.get(request));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kSlow)) << address.toStdString();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// What the page of the link shows, as its script asks our server for it: the state, empty when
// the server refuses the link.
QJsonObject pageState(const QString& link, int* status = nullptr)
{
    const QUrl url(link);
    QUrl state(url);
    state.setPath(url.path() + QStringLiteral("/v1/state"));
    const Answer answer = customerOpens(state.toString());
    if (status)
        *status = answer.status;
    return answer.status == 200 ? QJsonDocument::fromJson(answer.body).object() : QJsonObject();
}

// Whether the page's position is the truck's at `lat`, `lng`.
bool showsTheTruckAt(const QJsonObject& page, double lat, double lng)
{
    const QJsonObject position = page.value(QStringLiteral("position")).toObject();
    return std::abs(position.value(QStringLiteral("latitude")).toDouble() - lat) < 1e-4
        && std::abs(position.value(QStringLiteral("longitude")).toDouble() - lng) < 1e-4;
}

// The server's clock moved by `seconds` (0: back to the real time), as time passes for it.
void serverClockMoves(RealApp& app, qint64 seconds)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(app.backend().baseUrl() + QStringLiteral("/_standin/clock")));
    request.setRawHeader("apikey", app.backend().serviceKey());
    request.setRawHeader("Authorization", "Bearer " + app.backend().serviceKey());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body = seconds == 0 ? QByteArray(R"({"reset":true})") : QByteArray(R"({"advance_seconds":)") + QByteArray::number(seconds) + '}';
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kSlow));
    ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << reply->readAll().toStdString();
}

// The share dialog's public link, as it shows under the created link.
QString shownLink(const RealApp& app)
{
    for (QWidget* top : app.reachableWindows())
        for (auto* label : top->findChildren<QLabel*>(QStringLiteral("shareLinkUrl")))
            if (label->isVisible())
                return label->text();
    return {};
}

// The open modal dialog, null when none.
QDialog* openDialog()
{
    return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}

// "Share Location" of the truck from its row's menu in the GPS vehicle list (a right click on the
// row), as the dispatcher reaches it beside the map: ends in the dialog, its links loaded.
void shareFromTheVehicleList(RealApp& app, const QString& shareLocation, const QString& title)
{
    QWidget* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* candidate : app.window().findChildren<QWidget*>(QStringLiteral("gpsVehicleRow")))
            if (candidate->isVisible())
                for (auto* label : candidate->findChildren<QLabel*>())
                    if (label->text() == QStringLiteral("CA1234AB"))
                        row = candidate;
        return row != nullptr;
    }, kSlow)) << shown(app).toStdString();
    app.scrollIntoView(row);
    QWidget* top = row->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, row->mapTo(top, QPoint(24, row->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, kSlow))
        << "no menu on the truck's row\n" << shown(app).toStdString();
    app.clickItem(shareLocation);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() && openDialog()->windowTitle() == title; }, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
}

// The truck's panel beside the map follows the work order: its loading, due today with no hour
// given, has no deadline to be late for, and the truck stands at it.
void theTrucksPanelFollowsTheOrder(RealApp& app, const QString& number)
{
    quorvane::testing::wideLiveMap(app);
    if (!app.find(QStringLiteral("Share Location")))
        app.click(QStringLiteral("CA1234AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Work Order ") + number, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Predictive ETA"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("No deadline"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Late"))) << shown(app).toStdString();
    // The truck stands at its loading: nothing left to drive to it.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QStringList texts = app.visibleTexts();
        const qsizetype at = texts.indexOf(QStringLiteral("Km left"));
        return at > 0 && texts[at - 1] == QStringLiteral("0 km");
    }, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("tracking"));
}

// A work order of today from Sofia to Plovdiv for the linked truck, the customer as its supplier
// (whose e-mail is its contact's); saved, it is under way.
QString workOrderUnderWay(RealApp& app)
{
    quorvane::testing::beginTheFirstWorkOrder(app);
    quorvane::testing::customersOrderOfToday(app, kCustomer);
    if (::testing::Test::HasFatalFailure())
        return {};
    const QString number = quorvane::testing::createTheWorkOrder(app);
    app.screenshot(QStringLiteral("work-order-saved"));
    return number;
}

// The link made for the work order: the customer sees the delivery's details, and it is sent to
// the work order's client contact by e-mail. Ends on the created link, its address in `link`.
void shareForTheWorkOrder(RealApp& app, const QString& number, QString& link)
{
    theTrucksPanelFollowsTheOrder(app, number);
    shareFromTheVehicleList(app, QStringLiteral("Share Location"), QStringLiteral("Share Location"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer view"), kSlow)) << shown(app).toStdString();
    // The running work order is offered once the vehicle's match is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find(QStringLiteral("Attach active work order")) && app.find(QStringLiteral("Attach active work order"))->isEnabled(); }, kSlow))
        << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("No active work orders for this truck"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("share-dialog"));

    // The delivery's details tie the link to the work order: no expiry of its own.
    app.click(QStringLiteral("Delivery details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Share delivery"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(number + QStringLiteral(" - ") + kCustomer)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Link Expiration"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("✓ Work order ") + number + QStringLiteral(", stops and cargo"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Audience name"), QStringLiteral("Balkan Cargo dispatch"));
    app.click(QStringLiteral("Send by email"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Client contact email"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Document notifications will be sent via dispatch.sofia@gmail.com"))) << shown(app).toStdString();
    app.click(QStringLiteral("Client contact email"));
    quorvane::testing::expectFieldText(app, QStringLiteral("Recipient Email"), kCustomerEmail);
    app.screenshot(QStringLiteral("share-for-the-work-order"));

    app.click(QStringLiteral("Create Share Link"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Share link created!"), kSlow)) << shown(app).toStdString();
    link = shownLink(app);
    ASSERT_TRUE(link.startsWith(app.backend().baseUrl() + QStringLiteral("/track?token="))) << link.toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("⏱ GPS stops when the work order completes. Selected documents remain available for 7 days. "
                                         "Cancellation or vehicle reassignment revokes the link.")))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("share-created"));
}

// The created link sent by e-mail from the user's Gmail: the customer's mailbox has it, to the
// client's contact, with the work order in its subject and the link as its button.
void theLinkEmailed(RealApp& app, const QString& number, const QString& link)
{
    quorvane::testing::expectFieldText(app, QStringLiteral("Recipient Email"), kCustomerEmail);
    const qsizetype before = app.fakes().google().receivedMails().size();
    app.click(QStringLiteral("Send by email"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Tracking link emailed to ") + kCustomerEmail + u'.', kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.find(QStringLiteral("Send by email"))) << "sent once, the button goes";
    app.screenshot(QStringLiteral("share-emailed"));

    const auto mails = app.fakes().google().receivedMails();
    ASSERT_EQ(mails.size(), before + 1);
    const auto& mail = mails.last();
    EXPECT_EQ(mail.to, kCustomerEmail);
    EXPECT_EQ(mail.subject, QStringLiteral("Live location for CA1234AB – work order ") + number);
    EXPECT_TRUE(mail.attachments.isEmpty());
    QString html = mail.html;
    html.replace(QStringLiteral("&#47;"), QStringLiteral("/")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"") + link + u'"')) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">Open live tracking<"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Hello Balkan Cargo dispatch,"))) << html.toStdString();
}

// The customer opens the link as a browser does: the page, and what its script reads, shows the
// truck where it stands and the delivery's details the link allows.
void theCustomerOpensIt(const QString& link, const QString& number)
{
    const Answer page = customerOpens(link);
    ASSERT_EQ(page.status, 200) << page.body.toStdString();
    EXPECT_TRUE(page.body.contains("<script src=\"/track/v1/page.js\">")) << page.body.toStdString();
    const QJsonObject state = pageState(link);
    EXPECT_TRUE(showsTheTruckAt(state, kSofiaLat, kSofiaLng)) << QJsonDocument(state).toJson().toStdString();
    EXPECT_EQ(state.value(QStringLiteral("vehicleName")).toString(), QStringLiteral("CA1234AB"));
    EXPECT_EQ(state.value(QStringLiteral("preset")).toString(), QStringLiteral("delivery_details"));
    EXPECT_EQ(state.value(QStringLiteral("workOrder")).toObject().value(QStringLiteral("number")).toString(), number)
        << QJsonDocument(state).toJson().toStdString();
    // The arrival the truck's panel predicts.
    EXPECT_FALSE(state.value(QStringLiteral("eta")).toObject().value(QStringLiteral("arrivalText")).toString().isEmpty())
        << QJsonDocument(state).toJson().toStdString();
}

// The link's settings changed from its actions: the customer now sees the location and the
// arrival only, under a new audience name; the page drops the work order's details.
void theSettingsChanged(RealApp& app, const QString& link)
{
    app.click(QStringLiteral("Link settings"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() && openDialog()->windowTitle() == QStringLiteral("Link settings"); }, kSlow))
        << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    quorvane::testing::expectFieldText(app, QStringLiteral("Audience name"), QStringLiteral("Balkan Cargo dispatch"));
    app.screenshot(QStringLiteral("link-settings"));
    app.click(QStringLiteral("Location + ETA"));
    app.fill(QStringLiteral("Audience name"), QStringLiteral("Balkan Cargo receiving"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Share selected documents"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("link-settings-changed"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() && openDialog()->windowTitle() == QStringLiteral("Share Location"); }, kSlow));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Balkan Cargo receiving"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("✓ Next drop-off ETA when a fresh estimate is available"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral(", stops and cargo"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("share-settings-saved"));

    const QJsonObject state = pageState(link);
    EXPECT_EQ(state.value(QStringLiteral("preset")).toString(), QStringLiteral("location_eta")) << QJsonDocument(state).toJson().toStdString();
    EXPECT_FALSE(state.contains(QStringLiteral("workOrder"))) << QJsonDocument(state).toJson().toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("eta"))) << QJsonDocument(state).toJson().toStdString();
    EXPECT_TRUE(showsTheTruckAt(state, kSofiaLat, kSofiaLng)) << QJsonDocument(state).toJson().toStdString();
    app.click(QStringLiteral("Done"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !openDialog(); }, kSlow)) << shown(app).toStdString();
}

// The truck turns up far off its planned route: the customer's page follows it, once the
// application publishes the truck's next position (at most once a minute for a link), as the
// truck's panel does.
void theCustomerFollowsTheTruck(RealApp& app, const QString& link)
{
    quorvane::testing::truckAt(app, kOffRouteLat, kOffRouteLng);
    QJsonObject state;
    const bool followed = QTest::qWaitFor([&] {
        state = pageState(link);
        return showsTheTruckAt(state, kOffRouteLat, kOffRouteLng);
    }, 150000);
    ASSERT_TRUE(followed) << QJsonDocument(state).toJson().toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Near Pernik, BG"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("truck-off-route"));
}

// A second link, of the location alone, for the warehouse the truck unloads at: a week long.
void aWeeksLinkForTheWarehouse(RealApp& app, QString& link)
{
    shareFromTheVehicleList(app, QStringLiteral("Share Location"), QStringLiteral("Share Location"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Active links (1)"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Balkan Cargo receiving"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Email sent"))) << shown(app).toStdString();
    app.click(QStringLiteral("1 Week"));
    app.fill(QStringLiteral("Audience name"), QStringLiteral("Plovdiv warehouse"));
    app.screenshot(QStringLiteral("share-a-week"));
    app.click(QStringLiteral("Create Share Link"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Share link created!"), kSlow)) << shown(app).toStdString();
    link = shownLink(app);
    const QString inAWeek = sofiaCalendarDay(Instant::nowUtc()).addDays(7).toString(QStringLiteral("d/M/yyyy"));
    EXPECT_TRUE(std::ranges::any_of(app.visibleTexts(), [&](const QString& t) { return t.startsWith(QStringLiteral("⏱ Expires: ") + inAWeek); }))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("share-a-week-created"));
    app.click(QStringLiteral("Done"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !openDialog(); }, kSlow)) << shown(app).toStdString();
    // Published at once: the truck where it is now, and nothing of the work order.
    const QJsonObject state = pageState(link);
    EXPECT_TRUE(showsTheTruckAt(state, kOffRouteLat, kOffRouteLng)) << QJsonDocument(state).toJson().toStdString();
    EXPECT_EQ(state.value(QStringLiteral("preset")).toString(), QStringLiteral("location"));
    EXPECT_FALSE(state.contains(QStringLiteral("eta")) || state.contains(QStringLiteral("workOrder")))
        << QJsonDocument(state).toJson().toStdString();
}

// The active links list: the work order's link copied and then stopped; the customer's page of it
// is refused from then on, the warehouse's stays.
void copyAndStop(RealApp& app, const QString& orderLink, const QString& weekLink)
{
    shareFromTheVehicleList(app, QStringLiteral("Share Location"), QStringLiteral("Share Location"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Active links (2)"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("active-links"));
    QGuiApplication::clipboard()->clear();
    app.clickNear(QStringLiteral("Balkan Cargo receiving"), QStringLiteral("Copy Link"));
    quorvane::testing::expectMessage(app, QStringLiteral("Link copied to clipboard"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), orderLink);

    app.clickNear(QStringLiteral("Balkan Cargo receiving"), QStringLiteral("Stop Sharing"));
    quorvane::testing::expectMessage(app, QStringLiteral("Location sharing stopped"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Active links (1)"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Balkan Cargo receiving"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Plovdiv warehouse"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("active-links-stopped"));

    // The stopped link: one refusal, the page and its state alike.
    const Answer page = customerOpens(orderLink);
    EXPECT_EQ(page.status, 404) << page.body.toStdString();
    int status = 0;
    EXPECT_TRUE(pageState(orderLink, &status).isEmpty());
    EXPECT_EQ(status, 404);
    EXPECT_TRUE(showsTheTruckAt(pageState(weekLink), kOffRouteLat, kOffRouteLng));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !openDialog(); }, kSlow)) << shown(app).toStdString();
}

// A week and a day later for the server: the warehouse's link has run out and is refused as the
// stopped one is; back on today's time it answers again.
void theWeekRunsOut(RealApp& app, const QString& weekLink)
{
    serverClockMoves(app, 8 * 24 * 3600);
    int status = 0;
    const QJsonObject late = pageState(weekLink, &status);
    const Answer page = customerOpens(weekLink);
    serverClockMoves(app, 0);
    EXPECT_EQ(status, 404) << QJsonDocument(late).toJson().toStdString();
    EXPECT_EQ(page.status, 404) << page.body.toStdString();
    EXPECT_TRUE(showsTheTruckAt(pageState(weekLink), kOffRouteLat, kOffRouteLng));
}

// Bulgarian in the settings, the window at its least width: the truck's links, and the settings of
// the one left.
void theLinksInBulgarian(RealApp& app)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    // At this width the truck's panel stands under the map, with its sharing.
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Сподели локация"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Сподели локация"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() && openDialog()->windowTitle() == QStringLiteral("Сподели локация"); }, kSlow))
        << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Активни връзки (1)"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Plovdiv warehouse"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("share-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    app.clickNear(QStringLiteral("Plovdiv warehouse"), QStringLiteral("Настройки на връзката"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() && openDialog()->windowTitle() == QStringLiteral("Настройки на връзката"); }, kSlow))
        << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("link-settings-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() && openDialog()->windowTitle() == QStringLiteral("Сподели локация"); }, kSlow));
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !openDialog(); }, kSlow)) << shown(app).toStdString();
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    // The dialog's messages pass in a moment: each is caught as it shows.
    quorvane::testing::watchMessages(&app.window());
    quorvane::testing::addCustomer(app, kCustomer, kCustomerEmail);
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    quorvane::testing::truckAt(app, kSofiaLat, kSofiaLng);
    quorvane::testing::connectGps(app);
    quorvane::testing::connectGmail(app, desktop);
    const QString number = workOrderUnderWay(app);
    ASSERT_FALSE(number.isEmpty()) << shown(app).toStdString();
    QString orderLink;
    shareForTheWorkOrder(app, number, orderLink);
    theLinkEmailed(app, number, orderLink);
    theCustomerOpensIt(orderLink, number);
    theSettingsChanged(app, orderLink);
    theCustomerFollowsTheTruck(app, orderLink);
    QString weekLink;
    aWeeksLinkForTheWarehouse(app, weekLink);
    copyAndStop(app, orderLink, weekLink);
    theWeekRunsOut(app, weekLink);
    theLinksInBulgarian(app);
}

} // namespace

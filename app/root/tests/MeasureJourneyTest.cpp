// A new user's work order followed on the road, through the real window, as a person does it:
// only clicks on what is shown, typed keys, Enter, Escape and Tab. The truck's
// positions are the GPS provider's fake's; the server's timed checks run when the walk says the
// time for them has come. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/measure/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "root/MainWindow.h"
#include "harness/BackendHarness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QDateTime>
#include <QTest>
#include <QToolButton>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::shown;

namespace {

using quorvane::testing::kSlow;

void walk(RealApp& app);

} // namespace

TEST(MeasureJourney, AWorkOrderFollowedOnTheRoadThroughItsArrivalsAndALateEta)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("measure"));
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectNoneRefusedOnTheWay();
    EXPECT_TRUE(outsideScopeReads.shown().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                                     << outsideScopeReads.shown().join(u'\n').toStdString();
}

namespace {

constexpr double kSofiaLat = 42.6977082;
constexpr double kSofiaLng = 23.3218675;
constexpr double kPlovdivLat = 42.1354;
constexpr double kPlovdivLng = 24.7453;

// The truck (RangeGPS vehicle 1001) stands at `lat`, `lng` now, as the provider answers every
// position request from here on, the server's and the window's; the account's other vehicle
// stands in Varna.
void truckAt(RealApp& app, double lat, double lng)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    app.fakes().rangeGps().answerPositionsOf(QString::fromLatin1(quorvane::testing::RangeGpsFake::kUser),
        quorvane::testing::RangeGpsFake::positionsAnswer(
            {{QStringLiteral("1001"), lat, lng, now}, {QStringLiteral("1003"), 43.2141, 27.9147, now}}));
}

// The server's timed check `job` ("geofence-monitor", "eta-monitor") as its interval ends: run
// now. Asked without blocking: the check reaches the GPS provider's fake, which answers from this
// thread's event loop.
void serverCheckRuns(RealApp& app, const char* job)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(app.backend().baseUrl() + QStringLiteral("/_standin/jobs/") + QString::fromLatin1(job)));
    request.setRawHeader("apikey", app.backend().serviceKey());
    request.setRawHeader("Authorization", "Bearer " + app.backend().serviceKey());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray("{}")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kSlow)) << job;
    const QByteArray body = reply->readAll();
    ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << body.toStdString();
}

// The one shown button of kind `Button` in the smallest box around the shown text `title` that
// holds some: the switch at the end of the row it heads, the chevron of the card it names.
template <typename Button>
QAbstractButton* buttonBeside(const RealApp& app, const QString& title)
{
    QWidget* label = app.find(title);
    for (QWidget* box = label ? label->parentWidget() : nullptr; box; box = box->parentWidget()) {
        QList<Button*> buttons = box->template findChildren<Button*>();
        buttons.removeIf([](const Button* b) { return !b->isVisible() || !b->isCheckable(); });
        if (buttons.size() == 1)
            return buttons.first();
        if (buttons.size() > 1)
            return nullptr;
    }
    return nullptr;
}

QAbstractButton* switchOf(const RealApp& app, const QString& title)
{
    return buttonBeside<QCheckBox>(app, title);
}

// Sofia's wall clock `seconds` from now (within today), as the editor's time field takes it.
QString inSofiaFromNow(int seconds)
{
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Sofia"));
    const QDateTime then = now.addSecs(seconds);
    const QTime at = then.date() == now.date() ? then.time() : seconds < 0 ? QTime(0, 0) : QTime(23, 59);
    return at.toString(QStringLiteral("HHmm"));
}

// A work order from Sofia to Plovdiv for the linked truck, already behind its times (the loading
// was due two hours ago, the unloading half an hour ago), with its arrival geofences and the
// predictive ETA's late alerts switched on; saved.
void workOrderForTheTruck(RealApp& app, QString& number)
{
    quorvane::testing::beginTheFirstWorkOrder(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow));
    app.fill(QStringLiteral("Search or type new Supplier name"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Truck plate number"), QStringLiteral("CA 1234"));
    app.clickItem(QStringLiteral("CA 1234 AB"));
    quorvane::testing::stopsAddressed(app, {QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria")},
        {QStringLiteral("Plovdiv"), QStringLiteral("Plovdiv, Bulgaria")});
    app.clickNear(QStringLiteral("Activity 1"), QStringLiteral("Set date and time"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type")));
    app.click(QStringLiteral("Fixed"));
    const QString loadingAt = inSofiaFromNow(-7200);
    app.fill(QStringLiteral("At a specific time"), loadingAt);
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The unloading took the loading's day and hour; it gets its own.
    const QString loadingShown = today + QStringLiteral("  ") + QString(loadingAt).insert(2, u':');
    ASSERT_NE(app.findNear(QStringLiteral("Activity 2"), loadingShown), nullptr) << shown(app).toStdString();
    app.clickNear(QStringLiteral("Activity 2"), loadingShown);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type")));
    app.click(QStringLiteral("Fixed"));
    app.fill(QStringLiteral("At a specific time"), inSofiaFromNow(-1800));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
    app.screenshot(QStringLiteral("editor-stops"));

    // The arrival geofences and the predictive ETA's late alerts, as the editor offers them.
    QAbstractButton* chevron = buttonBeside<QToolButton>(app, QStringLiteral("Arrival Notifications"));
    ASSERT_NE(chevron, nullptr);
    app.click(chevron);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enable GPS arrival geofences for this work order"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("editor-notifications"));
    for (const QString& title : {QStringLiteral("Enable GPS arrival geofences for this work order"),
             QStringLiteral("Notify when predictive ETA is late")}) {
        QAbstractButton* toggle = switchOf(app, title);
        ASSERT_NE(toggle, nullptr) << title.toStdString();
        ASSERT_TRUE(toggle->isEnabled()) << title.toStdString() << " on " << shown(app).toStdString();
        app.click(toggle);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QAbstractButton* now = switchOf(app, title);
            return now && now->isChecked();
        }, kSlow)) << title.toStdString();
    }
    app.screenshot(QStringLiteral("editor-notifications-on"));
    app.click(QStringLiteral("Create Work Order"));
    const auto savedOrAsked = [&] { return app.find(QStringLiteral("No assigned goods")) != nullptr || !app.find(QStringLiteral("Add Work Order")); };
    ASSERT_TRUE(QTest::qWaitFor(savedOrAsked, kSlow)) << shown(app).toStdString();
    if (app.find(QStringLiteral("No assigned goods")))
        app.click(QStringLiteral("Continue"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(number = quorvane::testing::savedWorkOrderNumber(app)).isEmpty(); }, kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-order-saved"));
}

// The truck's panel on the live map, from the GPS entry's vehicle list beside it (the wide
// layout): its active work order, the stop it heads for and the predicted arrival there.
void theTrucksPanel(RealApp& app)
{
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add GPS"), kSlow)) << shown(app).toStdString();
    if (!app.find(QStringLiteral("Share Location")))
        app.click(QStringLiteral("CA1234AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Share Location"), kSlow)) << shown(app).toStdString();
}

// The live tracking of the work order: the panel names it and its next stop, and predicts the
// arrival.
void followTheWorkOrder(RealApp& app, const QString& number)
{
    // The window made wider on the dispatcher's full-HD screen: the live map's wide layout, whose
    // vehicle panel shows the predicted arrival.
    app.window().resize(1600, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == 1600; }, kSlow)) << app.window().width();
    theTrucksPanel(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Work Order ") + number, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Heading to Loading"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Predictive ETA"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Km left"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("tracking"));

    // The server's check of the arrival geofences: the truck is inside the loading's.
    serverCheckRuns(app, "geofence-monitor");
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("tracking-at-loading"));
}

// The work order's detail from the list.
void openTheDetail(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading data..."), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

// The loading reached: the bell tells of the geofence's entry; the detail's loading is marked
// done.
void theLoadingReached(RealApp& app, const QString& number)
{
    quorvane::testing::expectBadge(app, QStringLiteral("1"));
    quorvane::testing::withTheBellsPanel(app, [&] {
        EXPECT_TRUE(app.waitFor(QStringLiteral("Geofence entered"))) << shown(app).toStdString();
        EXPECT_TRUE(app.shows(QStringLiteral("CA 1234 AB entered WO ") + number + QStringLiteral(" • Loading 1 • 1000 Sofia")))
            << shown(app).toStdString();
        app.screenshot(QStringLiteral("bell-arrival"));
    });
    openTheDetail(app, number);
    app.screenshot(QStringLiteral("detail-at-loading"));
    app.click(QStringLiteral("Mark as Completed"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1/2"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("detail-loaded"));
}

// Half-way to Plovdiv, the unloading due half an hour ago: the panel predicts it late, and the
// bell tells of that.
void lateOnTheWay(RealApp& app, const QString& number)
{
    truckAt(app, (kSofiaLat + kPlovdivLat) / 2, (kSofiaLng + kPlovdivLng) / 2);
    theTrucksPanel(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Heading to Unloading"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("4000 Plovdiv, Bulgaria"), kSlow)) << shown(app).toStdString();
    // The prediction for the unloading, the truck 66 km from it.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Late"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("66 km"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("tracking-late"));
    serverCheckRuns(app, "eta-monitor");
    quorvane::testing::expectBadge(app, QStringLiteral("2"));
    quorvane::testing::withTheBellsPanel(app, [&] {
        EXPECT_TRUE(app.waitFor(QStringLiteral("Predictive ETA late"))) << shown(app).toStdString();
        const QStringList texts = app.visibleTexts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
            return t.startsWith(QStringLiteral("CA 1234 AB on WO ") + number + QStringLiteral(" is predicted "))
                && t.contains(QStringLiteral(" min late for 4000 Plovdiv, Bulgaria."));
        })) << shown(app).toStdString();
        app.screenshot(QStringLiteral("bell-late"));
    });
}

// Bulgarian in the settings, the window at its least width: the truck's panel follows the work
// order on the way to the unloading.
void bulgarianOnTheWay(RealApp& app, const QString& number)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Сподели локация"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Активна заявка"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {number, QStringLiteral("Пътува към Разтоварване"), QStringLiteral("1/2"), QStringLiteral("4000 Plovdiv, Bulgaria")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("tracking-bg"));
    quorvane::testing::expectBulgarianOnly(app);
}

// At Plovdiv: the server's check sees the truck in the unloading's geofence and the bell tells of
// it.
void theUnloadingReached(RealApp& app, const QString& number)
{
    truckAt(app, kPlovdivLat, kPlovdivLng);
    serverCheckRuns(app, "geofence-monitor");
    quorvane::testing::expectBadge(app, QStringLiteral("3"));
    quorvane::testing::withTheBellsPanel(app, [&] {
        EXPECT_TRUE(app.waitFor(QStringLiteral("CA 1234 AB влезе WO ") + number + QStringLiteral(" • Unloading 1 • 4000 Plovdiv")))
            << shown(app).toStdString();
        app.screenshot(QStringLiteral("bell-unloading-bg"));
        quorvane::testing::expectBulgarianOnly(app);
    });
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    truckAt(app, kSofiaLat, kSofiaLng);
    quorvane::testing::connectGps(app);
    QString number;
    workOrderForTheTruck(app, number);
    followTheWorkOrder(app, number);
    theLoadingReached(app, number);
    lateOnTheWay(app, number);
    bulgarianOnTheWay(app, number);
    theUnloadingReached(app, number);
}

} // namespace

// A new user's work order followed on the road, through the real window, as a person does it:
// only clicks on what is shown, typed keys, Enter, Escape and Tab. The truck's
// positions are the GPS provider's fake's; the server's timed checks run when the walk says the
// time for them has come. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/measure/. Once the order is driven and completed, its distance read from
// the truck's positions shows on its detail, and the truck's day on the GPS history screen.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/util/SofiaTime.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "root/MainWindow.h"
#include "harness/BackendHarness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QDateTime>
#include <QTest>
#include <QToolButton>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::shown;
using quorvane::testing::shownStartingWith;
using quorvane::testing::truckAt;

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
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}

namespace {

using quorvane::testing::kSofiaLat;
using quorvane::testing::kSofiaLng;
constexpr double kPlovdivLat = 42.1354;
constexpr double kPlovdivLng = 24.7453;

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
    const QString today = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy"));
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
    number = quorvane::testing::createTheWorkOrder(app);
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
    quorvane::testing::openTheWorkOrderFromTheList(app, number);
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

// A figure as the screen shows it ("101.21 км", "1074,36 км", "888745.60 km"): its number, none
// when the text holds no number.
std::optional<double> shownNumber(QString text)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(?:[.,]\\d+)?"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured().replace(u',', u'.').toDouble();
}

// The unloading done on the order's detail: the order is completed, and the distance read from
// the truck's GPS positions over the order's time shows beside the planned one, its window,
// odometer range and fuel in the GPS details.
void theActualsOnTheDetail(RealApp& app, const QString& number)
{
    using quorvane::testing::shownAfter;
    quorvane::testing::openTheOrderInBulgarian(app, number);
    app.click(QStringLiteral("Маркирай като завършен"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2/2"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Завършена"), kSlow)) << shown(app).toStdString();
    // The actual kilometres, once the truck's positions over the order's time are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNumber(shownAfter(app, QStringLiteral("Реални км"))).has_value(); }, kSlow))
        << shown(app).toStdString();
    app.click(QStringLiteral("GPS данни"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Диапазон километраж:"), kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Диапазон километраж:")));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("detail-actuals-bg"));

    // Read once the detail shows all four: the completion measures the order again, and a loaded
    // machine may draw the detail's lines a moment after the answers are in.
    std::optional<double> planned;
    std::optional<double> actual;
    std::optional<double> variance;
    QStringList odometers;
    const auto read = [&] {
        planned = shownNumber(shownAfter(app, QStringLiteral("Планирани км")));
        actual = shownNumber(shownAfter(app, QStringLiteral("Реални км")));
        variance = shownNumber(shownAfter(app, QStringLiteral("Отклонение")));
        odometers = shownAfter(app, QStringLiteral("Диапазон километраж:")).split(QStringLiteral(" -> "));
        return planned && actual && variance && odometers.size() == 2;
    };
    ASSERT_TRUE(QTest::qWaitFor(read, kSlow)) << shown(app).toStdString();
    const std::optional<double> from = shownNumber(odometers[0]);
    const std::optional<double> to = shownNumber(odometers[1]);
    ASSERT_TRUE(from && to) << odometers.join(u'|').toStdString();
    // The truck drove between the loading and now: the distance is the odometer's, the variance
    // the distance less the planned one.
    EXPECT_NEAR(*actual, *to - *from, 0.011) << shown(app).toStdString();
    EXPECT_GT(*actual, 0.0);
    EXPECT_NEAR(*variance, *actual - *planned, 0.011) << shown(app).toStdString();
    EXPECT_TRUE(shownAfter(app, QStringLiteral("Свързан камион:")) == QStringLiteral("CA 1234 AB")) << shown(app).toStdString();
    EXPECT_TRUE(shownAfter(app, QStringLiteral("GPS превозно средство:")) == QStringLiteral("CA1234AB")) << shown(app).toStdString();
    EXPECT_TRUE(shownAfter(app, QStringLiteral("Прозорец за реалните км:")).contains(QStringLiteral(" BG (%1) -> ").arg(sofiaZoneAbbreviation(Instant::nowUtc()))))
        << shown(app).toStdString();
    // The odometer range and the consumption keep their units as laid down, in both languages.
    quorvane::testing::expectBulgarianOnlyBeside(app, {QRegularExpression(QStringLiteral("^\"\\d+\\.\\d{2} km -> \\d+\\.\\d{2} km\"")),
        QRegularExpression(QStringLiteral("^\"\\d+\\.\\d L/100 km\""))});
}

// Back on the Transport dashboard, the completed order is compared on the distance card: the
// period's line and the truck's show planned and actual kilometres, their difference and the
// order counted as compared; the order's detail, opened again, shows the same figures.
void theDistanceCardCompares(RealApp& app, const QString& number)
{
    using quorvane::testing::shownAfter;
    app.click(QStringLiteral("Транспорт"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Планирано и изминато разстояние"), kSlow)) << shown(app).toStdString();
    const QString total = QStringLiteral("Общо за периода");
    app.scrollIntoView(app.find(total));
    const bool compared = QTest::qWaitFor([&] { return quorvane::testing::shownAfterLabel(app, total, 4).contains(QStringLiteral("1/1")); }, kSlow);
    app.screenshot(QStringLiteral("distance-card-bg"));
    ASSERT_TRUE(compared) << shown(app).toStdString();
    quorvane::testing::expectBulgarianOnly(app);
    const QStringList line = quorvane::testing::shownAfterLabel(app, total, 4);
    ASSERT_EQ(line.size(), 4) << shown(app).toStdString();
    EXPECT_EQ(line[3], QStringLiteral("1/1")) << line.join(u'|').toStdString();
    const std::optional<double> planned = shownNumber(line[0]);
    const std::optional<double> actual = shownNumber(line[1]);
    const std::optional<double> difference = shownNumber(line[2]);
    ASSERT_TRUE(planned && actual && difference) << line.join(u'|').toStdString();
    EXPECT_GT(*actual, 0.0);
    EXPECT_NEAR(*difference, *actual - *planned, 0.011) << line.join(u'|').toStdString();
    // The truck's line holds the one order: the same figures.
    EXPECT_EQ(quorvane::testing::shownAfterLabel(app, QStringLiteral("CA 1234 AB"), 4), line) << shown(app).toStdString();

    quorvane::testing::openTheOrderInBulgarian(app, number);
    const auto detailShows = [&](const QString& label, double figure) {
        const std::optional<double> shownFigure = shownNumber(shownAfter(app, label));
        return shownFigure && std::abs(*shownFigure - figure) < 0.011;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return detailShows(QStringLiteral("Реални км"), *actual); }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(detailShows(QStringLiteral("Планирани км"), *planned)) << shown(app).toStdString();
    EXPECT_TRUE(detailShows(QStringLiteral("Отклонение"), *difference)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("detail-compared-bg"));
}

// The history's period sheet, from the card over the narrow screen: `preset` chosen in the period's
// box, which shows `before`, and applied.
void historyOf(RealApp& app, const QString& before, const QString& preset, const QString& shot = {})
{
    const QString hint = QStringLiteral("Избрани камион и дата. Докоснете, за да промените търсенето в историята.");
    ASSERT_TRUE(app.waitFor(hint, kSlow)) << shown(app).toStdString();
    app.click(app.find(hint));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Приложи"), kSlow)) << shown(app).toStdString();
    if (!shot.isEmpty()) {
        app.screenshot(shot);
        quorvane::testing::expectBulgarianOnly(app);
    }
    // The period's box beside the truck's (under the sheet's title "от календар").
    QList<QWidget*> periodBoxes = app.findAll(before);
    periodBoxes.removeIf([](const QWidget* w) { return !qobject_cast<const QComboBox*>(w); });
    ASSERT_EQ(periodBoxes.size(), 1) << shown(app).toStdString();
    app.click(periodBoxes.first());
    app.clickItem(preset);
    app.click(QStringLiteral("Приложи"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Приложи"), kSlow)) << shown(app).toStdString();
}

// The truck's day on the GPS history screen, from the live map's History: the route drawn, the
// day's summary, its driving range and its stops; yesterday chosen and today again before that
// shows, as a hurried user does, leaves today's day on the screen and nothing else.
void theTrucksDayInHistory(RealApp& app)
{
    using quorvane::testing::shownAfter;
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Сподели локация"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("История"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Преглед на история"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("CA1234AB"), kSlow)) << shown(app).toStdString();
    historyOf(app, QStringLiteral("от календар"), QStringLiteral("днес"), QStringLiteral("history-period-bg"));
    const auto theDayShows = [&] {
        ASSERT_TRUE(app.waitFor(QStringLiteral("Детайли за историята · 1 период"), kSlow)) << shown(app).toStdString();
        ASSERT_TRUE(app.waitFor(QStringLiteral("Обобщение на периода"), kSlow)) << shown(app).toStdString();
        app.waitForAnswers(std::chrono::milliseconds(kSlow));
        ASSERT_NE(app.window().findChild<GpsHistoryMap*>(), nullptr);
        // The route is drawn once the map has laid the day's positions out, which a loaded machine
        // may do a moment after the answers are in; it is the shown map's route (a map the screen
        // has just replaced may not be deleted yet).
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QList<GpsHistoryMap*> maps = app.window().findChildren<GpsHistoryMap*>();
            return std::any_of(maps.begin(), maps.end(), [](const GpsHistoryMap* m) { return m->isVisible() && m->journeyCount() >= 1; });
        }, kSlow)) << "no route drawn";
        EXPECT_FALSE(app.shows(QStringLiteral("Грешка при зареждане на историята"))) << shown(app).toStdString();
        const QString today = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd-MM-yyyy"));
        EXPECT_TRUE(app.shows(QStringLiteral("Детайлни периоди - ") + today + QStringLiteral(" (1 период)"))) << shown(app).toStdString();
        EXPECT_TRUE(app.shows(QStringLiteral("Движение")) && app.shows(QStringLiteral("Престои (0)"))) << shown(app).toStdString();
    };
    theDayShows();
    if (::testing::Test::HasFatalFailure())
        return;
    app.screenshot(QStringLiteral("history-day-bg"));
    quorvane::testing::expectBulgarianOnly(app);

    // The day's summary: the distance is the odometer's, from the day's first position to its
    // last.
    const std::optional<double> start = shownNumber(shownAfter(app, QStringLiteral("Начален километраж:")));
    const std::optional<double> end = shownNumber(shownAfter(app, QStringLiteral("Краен километраж:")));
    const QString summary = shownStartingWith(app, QStringLiteral("Продължителност: "));
    const qsizetype at = summary.indexOf(QStringLiteral("Разстояние: "));
    ASSERT_TRUE(start && end && at > 0) << shown(app).toStdString();
    const std::optional<double> distance = shownNumber(summary.mid(at + 12));
    ASSERT_TRUE(distance) << summary.toStdString();
    EXPECT_NEAR(*distance, *end - *start, 0.011) << summary.toStdString();
    EXPECT_GT(*distance, 0.0);

    historyOf(app, QStringLiteral("днес"), QStringLiteral("вчера"));
    historyOf(app, QStringLiteral("вчера"), QStringLiteral("днес"));
    theDayShows();
    app.screenshot(QStringLiteral("history-day-again-bg"));
    quorvane::testing::expectBulgarianOnly(app);
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    // Waiting at the loading for some minutes before the work order is written: the drive that
    // follows is measured from its arrival there.
    truckAt(app, kSofiaLat, kSofiaLng, 7 * 60);
    quorvane::testing::connectGps(app);
    QString number;
    workOrderForTheTruck(app, number);
    followTheWorkOrder(app, number);
    theLoadingReached(app, number);
    lateOnTheWay(app, number);
    bulgarianOnTheWay(app, number);
    theUnloadingReached(app, number);
    theActualsOnTheDetail(app, number);
    theDistanceCardCompares(app, number);
    theTrucksDayInHistory(app);
}

} // namespace

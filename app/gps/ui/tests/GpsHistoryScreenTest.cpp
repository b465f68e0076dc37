// The GPS history screen as the application builds it for an account: the vehicle chosen first,
// a preset loading through the provider client into the map and the driving ranges by day, the
// progress banner, the error view without the provider's text and its retry, the narrow layout's
// sheet and its toggle, the range sheet's checks, the too-long card, and the selection kept per
// account. Pictures of each in both themes and languages.

#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/SofiaTime.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/PageContext.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/history/screen/GpsHistoryScreenState.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/tests/ScriptedHistoryClient.h"
#include "gps/planner/HistoryTolls.h"
#include "gps/planner/HistoryTrackMatcher.h"
#include "gps/ui/SheetToggleHandle.h"
#include "gps/ui/history/GpsHistoryScreen.h"
#include "gps/ui/history/GpsHistoryViews.h"
#include "testing/FakeHttpServer.h"
#include "testing/Latch.h"
#include "testing/TestSupport.h"
#include "testing/UrlRecorder.h"
#include "testing/fakes/TileFake.h"

#include <QApplication>
#include <QRegularExpression>
#include <QCalendarWidget>
#include <QClipboard>
#include <QMenu>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

Instant sofia(int y, int mo, int d, int h, int mi) { return sofiaDateTimeToUtc(QDate(y, mo, d), h, mi); }

GpsVehicle vehicle(const QString& id, GpsProvider provider = GpsProvider::rangeGps)
{
    GpsVehicle v;
    v.id = id;
    v.name = u"CB "_s + id + u" KT"_s;
    v.provider = provider;
    v.accountId = u"acc-1"_s;
    return v;
}

// A day of driving: three ranges on the 14th, the last one running past midnight.
QList<GpsHistoryPoint> drivenDay()
{
    QList<GpsHistoryPoint> out;
    auto add = [&](Instant at, double lat, double lng, bool ignition, double km) {
        GpsHistoryPoint p;
        p.happens = at;
        p.position = LatLng{lat, lng};
        p.ignition = ignition;
        p.engine = ignition;
        p.cbKmmeter = km;
        p.speed = ignition ? 70 : 0;
        out.append(p);
    };
    const Instant d = sofia(2026, 3, 14, 6, 0);
    add(d, 42.69, 23.32, true, 1000);
    add(d.addSecs(1800), 42.55, 23.8, true, 1040);
    add(d.addSecs(3600), 42.42, 24.6, true, 1100);
    add(d.addSecs(4000), 42.42, 24.61, false, 1100);
    add(d.addSecs(20000), 42.42, 24.61, true, 1100.2);
    add(d.addSecs(24000), 42.15, 24.75, true, 1160);
    add(d.addSecs(25000), 42.15, 24.75, false, 1160);
    add(sofia(2026, 3, 14, 23, 50), 42.15, 24.75, true, 1160.5);
    add(sofia(2026, 3, 15, 0, 40), 42.5, 25.9, true, 1240);
    add(sofia(2026, 3, 15, 0, 45), 42.5, 25.9, false, 1240);
    return out;
}

constexpr LatLng kStopA{42.42, 24.61};
constexpr LatLng kStopB{42.15, 24.75};

// A day with three stops of the 14th: an hour at A from 07:00, 40 minutes at B from 09:00 and
// half an hour at A again from 12:00, driving in between every 5 minutes.
QList<GpsHistoryPoint> dayWithStops()
{
    QList<GpsHistoryPoint> out;
    double km = 5000;
    auto add = [&](Instant at, LatLng where, double speed) {
        GpsHistoryPoint p;
        p.happens = at;
        p.position = where;
        p.speed = speed;
        p.hasSpeed = true;
        p.ignition = speed > 0;
        p.engine = speed > 0;
        p.direction = 90;
        if (speed > 0)
            km += 6;
        p.cbKmmeter = km;
        out.append(p);
    };
    auto drive = [&](Instant from, Instant to, LatLng a, LatLng b) {
        const qint64 steps = (to.toUtc().microsSinceEpoch() - from.toUtc().microsSinceEpoch()) / 300'000'000;
        for (qint64 i = 0; i <= steps; ++i) {
            const double f = double(i) / double(steps);
            add(from.addSecs(i * 300), LatLng{a.latitude + (b.latitude - a.latitude) * f, a.longitude + (b.longitude - a.longitude) * f + 0.05 * std::sin(f * 3.14)}, 70);
        }
    };
    auto stand = [&](Instant from, Instant to, LatLng where) {
        for (Instant t = from; t <= to; t = t.addSecs(120))
            add(t, where, 0);
    };
    const LatLng home{42.69, 23.32};
    drive(sofia(2026, 3, 14, 6, 0), sofia(2026, 3, 14, 6, 55), home, kStopA);
    stand(sofia(2026, 3, 14, 7, 0), sofia(2026, 3, 14, 8, 0), kStopA);
    drive(sofia(2026, 3, 14, 8, 5), sofia(2026, 3, 14, 8, 55), kStopA, kStopB);
    stand(sofia(2026, 3, 14, 9, 0), sofia(2026, 3, 14, 9, 40), kStopB);
    drive(sofia(2026, 3, 14, 9, 45), sofia(2026, 3, 14, 11, 55), kStopB, kStopA);
    stand(sofia(2026, 3, 14, 12, 0), sofia(2026, 3, 14, 12, 30), kStopA);
    drive(sofia(2026, 3, 14, 12, 35), sofia(2026, 3, 14, 13, 30), kStopA, LatLng{42.7, 25.4});
    return out;
}

// A click on the map at a position.
void clickMapAt(TileMapWidget* map, LatLng where)
{
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, map->toScreen({where.latitude, where.longitude}).toPoint());
}

// The vehicles' history is read by the scripted client; the Eurowag account is signed out.
class ScriptedClients final : public GpsHistoryClients {
public:
    explicit ScriptedClients(GpsProviderClient& client) : m_client(client) {}
    GpsProviderClient* clientFor(const GpsVehicle& v) override
    {
        return v.provider == GpsProvider::eurowag ? nullptr : &m_client;
    }

private:
    GpsProviderClient& m_client;
};

struct Host {
    FakeHttpServer server;
    TileFake tileFake{server};
    ManualClock clock{sofia(2026, 3, 15, 10, 20)};
    ScriptedHistoryClient client{clock};
    std::shared_ptr<MapTileSource> tiles;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    MessageHost* messages = nullptr;
    int tollMatches = 0;
    // Every matched path costs 12.5 EUR in Bulgaria and 2 in Romania.
    std::shared_ptr<HistoryTollService> tollService = std::make_shared<HistoryTollService>(
        HistoryTollMatching{
            .match = [this](QList<TrackPosition>, PtvRequestBudget*) -> QCoro::Task<QList<HistoryMatchedPath>> {
                ++tollMatches;
                co_return QList<HistoryMatchedPath>{{u"r1"_s, 0}};
            },
            .priceRouteId = [](QString, Instant, TruckVehicleProfile, PtvRequestBudget*) -> QCoro::Task<RouteResult> {
                RouteResult r;
                r.tollTotal = 14.5;
                r.tollsByCountry = {{u"BG"_s, 12.5}, {u"RO"_s, 2}};
                co_return r;
            },
            .priceWaypoints = [](Instant, TruckVehicleProfile, QList<LatLng>, PtvRequestBudget*) -> QCoro::Task<RouteResult> {
                co_return RouteResult{};
            }},
        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    UrlRecorder opener;
    QStringList visited;

    explicit Host(QSize size = QSize(1300, 820))
    {
        MapTileSettings settings;
        settings.host = tileFake.host();
        tiles = std::make_shared<MapTileSource>(std::make_shared<NetworkHttpClient>(), clock, settings, 256);
        MapLayerTileSettings layers;
        layers.satelliteHost = QUrl(tileFake.host().toString() + u"/satellite"_s);
        app = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{mapTileSettingsProvider.overrideWithValue(settings),
                mapLayerTileSettingsProvider.overrideWithValue(layers), mapTileSourceProvider.overrideWithValue(tiles)},
            clock);
        GpsLiveState live;
        live.vehicles = {vehicle(u"1"_s), vehicle(u"2"_s, GpsProvider::advanceGps), vehicle(u"3"_s, GpsProvider::eurowag)};
        live.providers = {GpsProvider::rangeGps, GpsProvider::advanceGps};
        newAccount(live);
        ensureFonts();
        window = makeWindow(size);
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
        messages = new MessageHost(window.get(), clock);
        window->show();
    }
    void newAccount(GpsLiveState live)
    {
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{gpsLiveStateProvider.overrideWithValue(std::move(live)),
                gpsHistoryClientsProvider.overrideWith([this](Ref&) { return std::make_unique<ScriptedClients>(client); }),
                historyTollServiceProvider.overrideWithValue(tollService)});
    }
    GpsHistoryScreen* open(std::optional<QString> preferred = std::nullopt)
    {
        auto* screen = new GpsHistoryScreen(PageContext{.account = account.get(), .opener = &opener,
                .navigate = [this](const QString& location, bool push) {
                    if (!push)
                        visited.append(location);
                }},
            std::move(preferred), window.get());
        window->layout()->addWidget(screen);
        QCoreApplication::processEvents();
        return screen;
    }
    // The range sheet the screen has open, if any.
    static GpsDateRangeSheet* openSheet(const QWidget* screen)
    {
        for (GpsDateRangeSheet* sheet : childrenOfType<GpsDateRangeSheet>(screen))
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
};

// The view the workspace shows, by its key.
bool showing(const QWidget* screen, const QString& key)
{
    const QWidget* view = screen->findChild<QWidget*>(key);
    return view && view->isVisible();
}

GpsHistoryProgress event(QList<GpsHistoryPoint> points, int done, int total, bool last, QList<GpsHistoryInterval> failed = {})
{
    return GpsHistoryProgress{std::move(points), done, total, std::move(failed), last};
}

// The history screen of vehicle 1 with `points` loaded for yesterday.
GpsHistoryScreen* openYesterday(Host& host, const QList<GpsHistoryPoint>& points)
{
    host.client.events = {event(points, 1, 1, true)};
    GpsHistoryScreen* screen = host.open(vehicle(u"1"_s).key());
    EXPECT_TRUE(eventually([&] { return screen->state().selection().vehicleKey.has_value(); }));
    auto* preset = child<QComboBox>(screen, "gps-history-preset");
    preset->setCurrentIndex(preset->findData(int(DateRange::yesterday)));
    emit preset->activated(preset->currentIndex());
    host.clock.advance(1s);
    return screen;
}

// Every shown copy and expand button of the location lines under `root` stands at its 24 px.
void expectCopyButtonsAt24(const QWidget* root, const QString& where)
{
    int seen = 0;
    for (const QToolButton* button : root->findChildren<QToolButton*>()) {
        if (!button->objectName().startsWith(u"gps-location-"_s) || !button->isVisibleTo(root->window()))
            continue;
        ++seen;
        EXPECT_EQ(button->size(), QSize(24, 24))
            << qPrintable(button->objectName()) << ' ' << button->width() << 'x' << button->height() << ' ' << qPrintable(where);
    }
    EXPECT_GT(seen, 0) << qPrintable(where);
}

TEST(GpsHistoryScreen, APresetLoadsTheTrackIntoTheMapAndTheRangesByDay)
{
    Host host;
    const QList<GpsHistoryPoint> points = drivenDay();
    host.client.events = {event(points.mid(0, 4), 1, 2, false), event(points, 2, 2, true)};
    GpsHistoryScreen* screen = host.open(vehicle(u"2"_s, GpsProvider::advanceGps).key());

    // The preferred vehicle is chosen; no period yet, so the prompt shows and nothing loads.
    ASSERT_TRUE(eventually([&] { return screen->state().selection().vehicleKey.has_value(); }));
    EXPECT_EQ(screen->state().selection().vehicleKey, vehicle(u"2"_s, GpsProvider::advanceGps).key());
    EXPECT_TRUE(showing(screen, u"gps-history-prompt"_s));
    EXPECT_EQ(child<QComboBox>(screen, "gps-history-vehicle")->count(), 2); // the Eurowag account is signed out
    // The prompt's text is as tall as its wrapped lines in either language, none cut through.
    for (Language language : {Language::bulgarian, Language::english}) {
        AppStrings::setScope(host.window.get(), language);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        auto* text = child<QLabel>(screen, "gps-history-prompt-text");
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
    }
    saveThemedPictures(host.window.get(), u"gps-history-prompt"_s);

    auto* preset = child<QComboBox>(screen, "gps-history-preset");
    preset->setCurrentIndex(preset->findData(int(DateRange::yesterday)));
    emit preset->activated(preset->currentIndex());
    EXPECT_TRUE(showing(screen, u"gps-history-loading"_s));
    EXPECT_EQ(host.client.streams, 1);
    EXPECT_EQ(child<QPushButton>(screen, "gps-history-range-button")->text(),
        u"14-03-2026 00:00 BG (EET)  →  14-03-2026 23:59 BG (EET)"_s);

    host.clock.advance(1s);
    EXPECT_TRUE(showing(screen, u"gps-history-content"_s));
    EXPECT_TRUE(child<QFrame>(screen, "gps-history-progress-banner")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "gps-history-progress-text")->text(), u"Loaded 1 of 2 intervals"_s);
    host.clock.advance(1s);
    EXPECT_FALSE(child<QFrame>(screen, "gps-history-progress-banner")->isVisible());
    EXPECT_EQ(screen->workspace()->historyMap()->journeyCount(), 3);
    // Looked for by its type among the window's widgets, the screen's one map is found and no other
    // widget is taken for it.
    EXPECT_EQ(host.window->findChildren<GpsHistoryMap*>(), QList<GpsHistoryMap*>{screen->workspace()->historyMap()});
    EXPECT_TRUE(child<QWidget>(screen, "gps-history-desktop-details-surface")->isVisible());
    // The range that runs over midnight belongs to the day it started.
    EXPECT_EQ(child<QLabel>(screen, "gps-history-date-header-14-03-2026")->text(),
        u"Detailed Ranges - 14-03-2026 (3 ranges)"_s);
    EXPECT_EQ(screen->findChild<QLabel*>(u"gps-history-date-header-15-03-2026"_s), nullptr);
    EXPECT_EQ(child<QLabel>(screen, "gps-history-details-header")->text(), u"History Details · 3 ranges"_s);
    // Beside the map the details keep to their half in either language: no sideways scrolling,
    // and the summary's times and figures all inside it.
    for (Language language : {Language::bulgarian, Language::english}) {
        AppStrings::setScope(host.window.get(), language);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        auto* details = child<QScrollArea>(screen, "gps-history-details-scroll");
        EXPECT_EQ(details->horizontalScrollBar()->maximum(), 0) << int(language);
        for (const char* name : {"gps-history-summary-times", "gps-history-summary-stats"}) {
            auto* label = child<QLabel>(screen, name);
            const int right = label->mapTo(details->viewport(), QPoint(label->width(), 0)).x();
            EXPECT_LE(right, details->viewport()->width()) << name << ' ' << int(language);
            EXPECT_GE(label->width(), label->sizeHint().width()) << name << ' ' << int(language);
        }
    }
    saveThemedPictures(host.window.get(), u"gps-history-wide"_s);

    // The same preset again loads nothing; a picked range limits the map and shows the chip.
    emit preset->activated(preset->currentIndex());
    EXPECT_EQ(host.client.streams, 1);
    const QString rangeKey = u"gps-history-range-"_s + QString::number(points.first().happens.toUtc().microsSinceEpoch() / 1000);
    click(child<QWidget>(screen, rangeKey.toLatin1().constData()));
    ASSERT_TRUE(screen->state().viewingRange().has_value());
    EXPECT_EQ(screen->workspace()->historyMap()->journeyCount(), 1);
    EXPECT_TRUE(child<QFrame>(screen, "gps-history-viewing-range-chip")->isVisible());
    saveThemedPictures(host.window.get(), u"gps-history-viewing-range"_s);
    // Small inside the chip under the app's style sheet too, whose tool buttons are larger.
    EXPECT_EQ(child<QWidget>(screen, "gps-history-viewing-range-clear")->size(), QSize(24, 24));
    // The chip lies on the primary colour, light in the dark theme: its text stays readable on it.
    inEveryThemeAndLanguage(host.window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_GE(strongestContrastOnGround(child<QFrame>(screen, "gps-history-viewing-range-chip")), 4.5) << qPrintable(suffix);
    });
    click(child<QWidget>(screen, "gps-history-viewing-range-clear"));
    EXPECT_FALSE(screen->state().viewingRange().has_value());
    EXPECT_EQ(screen->workspace()->historyMap()->journeyCount(), 3);

    // "Live Location" goes back to the live map, in place of this page.
    click(child<QPushButton>(screen, "gps-history-live-location"));
    EXPECT_EQ(host.visited, QStringList{u"/gps/dashboard"_s});
}

TEST(GpsHistoryScreen, AFailedLoadShowsTheFixedTextAndRetriesTheWholePeriod)
{
    Host host;
    host.client.failure = u"upstream said: <b>secret-token</b>"_s;
    GpsHistoryScreen* screen = host.open();
    ASSERT_TRUE(eventually([&] { return screen->state().selection().vehicleKey.has_value(); }));
    screen->state().selectPreset(DateRange::yesterday);
    host.clock.advance(1s);
    EXPECT_TRUE(showing(screen, u"gps-history-error"_s));
    EXPECT_EQ(child<QLabel>(screen, "gps-history-error-text")->text(), u"GPS history could not be loaded. Please try again."_s);
    saveThemedPictures(host.window.get(), u"gps-history-error"_s);

    // The retry loads the whole period again; a failure after points keeps them under the banner.
    host.client.failure = u"timeout"_s;
    host.client.events = {event(drivenDay(), 1, 2, false)};
    click(child<QPushButton>(screen, "gps-history-error-retry"));
    EXPECT_EQ(host.client.streams, 2);
    EXPECT_TRUE(showing(screen, u"gps-history-loading"_s));
    host.clock.advance(2s);
    EXPECT_TRUE(showing(screen, u"gps-history-content"_s));
    EXPECT_EQ(child<QLabel>(screen, "gps-history-progress-text")->text(), u"History update failed"_s);
    EXPECT_TRUE(child<QPushButton>(screen, "gps-history-progress-retry")->isVisible());
}

TEST(GpsHistoryScreen, TheNarrowLayoutPutsTheDetailsInASheetThatTheToggleOpens)
{
    Host host(QSize(720, 860));
    host.client.events = {event(drivenDay(), 1, 1, true)};
    GpsHistoryScreen* screen = host.open();
    ASSERT_TRUE(eventually([&] { return screen->state().selection().vehicleKey.has_value(); }));
    EXPECT_TRUE(child<QFrame>(screen, "gps-history-mobile-query-summary")->isVisible());
    screen->state().selectPreset(DateRange::yesterday);
    host.clock.advance(1s);
    GpsHistoryDetailsSheet* sheet = screen->workspace()->sheet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_FALSE(child<QWidget>(screen, "gps-history-desktop-details-surface")->isVisible());
    EXPECT_TRUE(sheet->isAncestorOf(child<QScrollArea>(screen, "gps-history-mobile-details-scroll")));
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.32);
    auto* toggle = child<SheetToggleHandle>(screen, "gps-history-sheet-toggle");
    EXPECT_EQ(toggle->shownHint(), u"Swipe up or tap to see more"_s);
    EXPECT_EQ(sheet->accessibleName(), u"Drag to review trip totals, movement ranges, and toll tools."_s);
    saveThemedPictures(host.window.get(), u"gps-history-compact"_s);

    click(toggle);
    ASSERT_TRUE(eventually([&] { return sheet->fraction() == 0.86; }));
    EXPECT_TRUE(sheet->isSheetExpanded());
    EXPECT_EQ(toggle->shownHint(), u"Swipe down or tap to collapse"_s);
    saveThemedPictures(host.window.get(), u"gps-history-compact-expanded"_s);
    // A track without speeds has no stops, and the Stops tab says why.
    click(child<QPushButton>(screen, "gps-history-stops-tab"));
    EXPECT_NE(screen->findChild<QLabel*>(u"gps-stops-invalid-points"_s), nullptr);
    EXPECT_EQ(child<QLabel>(screen, "gps-stops-none")->text(),
        u"No stops of 15 minutes or more could be detected from the available GPS data."_s);
    EXPECT_EQ(child<QLabel>(screen, "gps-stops-total")->text(), u"Observed stopped time: 0 min"_s);
    saveThemedPictures(host.window.get(), u"gps-history-compact-no-stops"_s);
    click(child<QPushButton>(screen, "gps-history-movement-tab"));

    // At 0.6 exactly the sheet counts as expanded, and a tap goes down to 0.16, never to 0.48.
    sheet->setFraction(0.6);
    EXPECT_TRUE(toggle->isExpanded());
    click(toggle);
    ASSERT_TRUE(eventually([&] { return sheet->fraction() == 0.16; })) << sheet->fraction();

    // A drag released between sizes settles on the nearest snap size, without a tap.
    const QPoint middle = toggle->rect().center();
    QTest::mousePress(toggle, Qt::LeftButton, {}, middle);
    for (int step = 0; step < 12; ++step) {
        // The strip follows the sheet up: each move is 10 px above where the strip now is.
        const QPointF at(middle.x(), middle.y() - 10);
        QMouseEvent move(QEvent::MouseMove, at, toggle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(toggle, &move);
    }
    EXPECT_GT(sheet->fraction(), 0.16);
    const double dragged = sheet->fraction();
    QTest::mouseRelease(toggle, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(eventually([&] { return sheet->fraction() == 0.16 || sheet->fraction() == 0.48 || sheet->fraction() == 0.86; }))
        << sheet->fraction();
    EXPECT_DOUBLE_EQ(sheet->fraction(), dragged > 0.32 ? 0.48 : 0.16) << dragged;

    // The summary card opens the range sheet.
    auto* card = child<QFrame>(screen, "gps-history-mobile-query-summary");
    QTest::mouseClick(childOfType<GpsHistorySearchBar>(screen), Qt::LeftButton, {}, card->geometry().center());
    GpsDateRangeSheet* rangeSheet = Host::openSheet(screen);
    ASSERT_NE(rangeSheet, nullptr);
    EXPECT_EQ(childrenOfType<GpsDateRangeSheet>(screen).size(), 1);
    // Closed without a choice, it changes nothing.
    const GpsHistorySelection before = screen->state().selection();
    rangeSheet->reject();
    EXPECT_TRUE(eventually([&] { return !Host::openSheet(screen); }));
    EXPECT_EQ(screen->state().selection(), before);
}

TEST(GpsHistoryScreen, TheRangeSheetChecksItsChoiceAndATooLongPeriodShowsOnlyTheCard)
{
    Host host;
    GpsHistoryScreen* screen = host.open();
    ASSERT_TRUE(eventually([&] { return screen->state().selection().vehicleKey.has_value(); }));
    QStringList errors;
    const auto answer = [&](GpsDateRangeSheet& sheet) {
        sheet.clear();
        sheet.apply();
        errors.append(sheet.errorText());
        sheet.pickDay(QDate(2026, 1, 1));
        sheet.pickDay(QDate(2026, 2, 2)); // 33 calendar days
        // Weeks start on Monday; both ends are filled, the days between tinted, others plain.
        auto* calendar = child<QCalendarWidget>(&sheet, "gps-history-range-calendar");
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
        // Weekday heads "Mon" … "Sun" in either language; the month's title between its arrows.
        EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), u"Mon"_s);
        calendar->setCurrentPage(2026, 1);
        EXPECT_EQ(child<QLabel>(&sheet, "gps-history-range-month-title")->text(), u"January 2026"_s);
        click(child<QToolButton>(&sheet, "gps-history-range-next-month"));
        EXPECT_EQ(child<QLabel>(&sheet, "gps-history-range-month-title")->text(), u"February 2026"_s);
        const QColor primary = themeOf(&sheet).scheme.primary;
        for (const QDate end : {QDate(2026, 1, 1), QDate(2026, 2, 2)}) {
            EXPECT_EQ(calendar->dateTextFormat(end).background().color(), primary);
            EXPECT_EQ(calendar->dateTextFormat(end).fontWeight(), QFont::ExtraBold);
        }
        EXPECT_EQ(calendar->dateTextFormat(QDate(2026, 1, 15)).background().color(), withAlpha(primary, 0.12));
        EXPECT_EQ(calendar->dateTextFormat(QDate(2026, 2, 3)).background().style(), Qt::NoBrush);
        sheet.apply();
        errors.append(sheet.errorText());
        saveThemedPictures(&sheet, u"gps-history-range-sheet-refused"_s);
        // The open sheet follows a switch of theme: its error line and the picked days' fill.
        testing::inEveryThemeAndLanguage(&sheet, [&](const QString& suffix) {
            QCoreApplication::processEvents();
            const ColorScheme& scheme = themeOf(&sheet).scheme;
            EXPECT_TRUE(child<QLabel>(&sheet, "gps-history-range-error")->styleSheet().contains(cssColor(scheme.error)))
                << qPrintable(suffix);
            EXPECT_EQ(calendar->dateTextFormat(QDate(2026, 2, 2)).background().color(), scheme.primary) << qPrintable(suffix);
        });
        sheet.pickDay(QDate(2026, 1, 1));
        sheet.pickDay(QDate(2026, 2, 1)); // 32
        child<QLineEdit>(&sheet, "gps-history-range-to-time")->setText(u"7:5"_s);
        sheet.apply();
        errors.append(sheet.errorText());
        child<QLineEdit>(&sheet, "gps-history-range-from-time")->setText(u"08:00"_s);
        child<QLineEdit>(&sheet, "gps-history-range-to-time")->setText(u"18:30"_s);
        sheet.apply();
    };
    screen->openRangePicker();
    // The sheet is open while the screen goes on; its answer applies when it closes.
    GpsDateRangeSheet* sheet = Host::openSheet(screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->choice().has_value());
    answer(*sheet);
    EXPECT_EQ(errors, (QStringList{u"Select date/time"_s,
                          u"Total range number of days cannot exceed 32 (selected: 33 days)"_s, u"Select date/time"_s}));
    EXPECT_EQ(screen->state().selection().from, sofia(2026, 1, 1, 8, 0));
    EXPECT_EQ(screen->state().selection().to, sofia(2026, 2, 1, 18, 30));
    EXPECT_EQ(screen->state().selection().preset, DateRange::rangeFromCalendar);
    EXPECT_EQ(host.client.streams, 1);

    // A preset over the cap from the bar is refused with the 4-second message.
    screen->state().applyRange({sofia(2026, 1, 1, 0, 0), sofia(2026, 2, 2, 0, 0), vehicle(u"1"_s).key(),
        DateRange::rangeFromCalendar});
    EXPECT_EQ(host.client.streams, 1);

    // A stored period over the cap (another account's memory) shows only the card.
    host.account->read(gpsHistorySelectionProvider).selection.to = sofia(2026, 2, 3, 0, 0);
    GpsHistoryScreen* reopened = host.open();
    EXPECT_TRUE(child<QWidget>(reopened, "gps-history-range-too-large")->isVisible());
    EXPECT_EQ(child<QLabel>(reopened, "gps-history-too-large-days")->text(), u"Selected: 34 days"_s);
    EXPECT_FALSE(reopened->workspace()->isVisible());
    delete screen;
    saveThemedPictures(host.window.get(), u"gps-history-too-long"_s);
    // The card follows a switch of theme and language: its warning icon kept the light theme's
    // dark red on the dark ground, and its texts the language it was made in.
    testing::inEveryThemeAndLanguage(host.window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        QWidget* card = child<QWidget>(reopened, "gpsHistoryTooLargeCard");
        auto* icon = card->findChild<MaterialIconLabel*>();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(testing::iconInk(QIcon(icon->grab()), icon->width()), themeOf(card).scheme.error.rgb()) << qPrintable(suffix);
        EXPECT_EQ(child<QLabel>(card, "gps-history-too-large-days")->text(),
            suffix.endsWith(u"bg"_s) ? u"Избрани: 34 дни"_s : u"Selected: 34 days"_s)
            << qPrintable(suffix);
    });
}

TEST(GpsHistoryScreen, TheSelectionIsKeptPerAccount)
{
    Host host;
    GpsHistoryScreen* screen = host.open();
    ASSERT_TRUE(eventually([&] { return screen->state().selection().vehicleKey.has_value(); }));
    screen->state().selectVehicleKey(vehicle(u"2"_s, GpsProvider::advanceGps).key());
    screen->state().selectPreset(DateRange::currentWeek);
    const GpsHistorySelection chosen = screen->state().selection();
    delete screen;

    GpsHistoryScreen* again = host.open();
    EXPECT_EQ(again->state().selection(), chosen);
    delete again;

    // The next account starts empty and picks its own first vehicle.
    GpsLiveState live;
    live.vehicles = {vehicle(u"9"_s)};
    live.providers = {GpsProvider::rangeGps};
    host.newAccount(live);
    GpsHistoryScreen* other = host.open();
    ASSERT_TRUE(eventually([&] { return other->state().selection().vehicleKey.has_value(); }));
    EXPECT_EQ(other->state().selection().vehicleKey, vehicle(u"9"_s).key());
    EXPECT_FALSE(other->state().selection().from.has_value());
}

TEST(GpsHistoryScreen, TheTollsOfTheDrivenTrackAreEstimatedPricedAndResumedFromTheCache)
{
    Host host;
    host.client.events = {event(drivenDay(), 1, 1, true)};
    GpsHistoryScreen* screen = host.open();
    ASSERT_TRUE(eventually([&] { return screen->state().selection().vehicleKey.has_value(); }));
    auto* summary = child<QLabel>(screen, "gps-history-toll-summary");
    screen->state().selectPreset(DateRange::yesterday);
    host.clock.advance(1s);
    // The estimate follows the loaded track: 2 ranges, 3 calls each. The stop at B and the night
    // there repeat one position, which counts once: the drive to B and the one after the night are
    // one range.
    ASSERT_TRUE(eventually([&] { return summary->text().endsWith(u"Estimated API calls: 6 / 250"_s); }));
    EXPECT_TRUE(summary->text().startsWith(u"Total toll: --"_s));
    auto* calculate = child<QPushButton>(screen, "gps-history-toll-calculate");
    ASSERT_TRUE(calculate->isEnabled());
    click(calculate);
    ASSERT_TRUE(eventually([&] { return summary->text().startsWith(u"Total toll: 29.00 EUR"_s); }));
    EXPECT_EQ(host.tollMatches, 2);
    click(child<QWidget>(screen, "gps-history-toll-details"));
    EXPECT_EQ(child<QLabel>(screen, "gps-history-toll-country-BG")->text(), u"BG: 25.00 EUR"_s);
    EXPECT_EQ(child<QLabel>(screen, "gps-history-toll-ranges")->text(), u"Ranges: 2"_s);
    saveThemedPictures(host.window.get(), u"gps-history-tolls"_s);
    // In Bulgarian the priced details keep to the panel's width: nothing asks it to scroll sideways.
    AppStrings::setScope(host.window.get(), Language::bulgarian);
    ASSERT_TRUE(eventually([&] {
        auto* ranges = screen->findChild<QLabel*>(u"gps-history-toll-ranges"_s);
        return ranges && ranges->text() == u"Диапазони: 2"_s;
    }));
    auto* details = child<QScrollArea>(screen, "gps-history-details-scroll");
    EXPECT_TRUE(untilLaidOut(details));
    EXPECT_LE(details->widget()->minimumSizeHint().width(), details->viewport()->width());
    AppStrings::setScope(host.window.get(), Language::english);

    // Another load clears the result; pricing the same track again asks nothing new.
    screen->state().reload(true);
    host.clock.advance(1s);
    ASSERT_TRUE(eventually([&] { return summary->text().startsWith(u"Total toll: --"_s); }));
    ASSERT_TRUE(eventually([&] { return child<QPushButton>(screen, "gps-history-toll-calculate")->isEnabled(); }));
    click(child<QPushButton>(screen, "gps-history-toll-calculate"));
    ASSERT_TRUE(eventually([&] { return summary->text().startsWith(u"Total toll: 29.00 EUR"_s); }));
    EXPECT_EQ(host.tollMatches, 2);
    EXPECT_EQ(child<QLabel>(screen, "gps-history-toll-cache")->text(), u"Cache hits: 2"_s);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

TEST(GpsHistoryScreen, TheStopsAreListedByDayAndSelectedBothWaysWithTheMap)
{
    Host host;
    const QList<GpsHistoryPoint> points = dayWithStops();
    GpsHistoryScreen* screen = openYesterday(host, points);
    ASSERT_TRUE(showing(screen, u"gps-history-content"_s));
    ASSERT_EQ(screen->stops().scan().stops.size(), 3);
    const HistoryStop a1 = screen->stops().scan().stops[0];
    const HistoryStop b = screen->stops().scan().stops[1];
    const HistoryStop a2 = screen->stops().scan().stops[2];

    // The tab counts the stops; the list gives the observed total and a day of three.
    auto* stopsTab = child<QPushButton>(screen, "gps-history-stops-tab");
    EXPECT_EQ(stopsTab->text(), u"Stops (3)"_s);
    click(stopsTab);
    EXPECT_EQ(child<QLabel>(screen, "gps-stops-total")->text(), u"Observed stopped time: 2 h 10 min"_s);
    EXPECT_EQ(screen->findChild<QLabel*>(u"gps-stops-gaps"_s), nullptr);
    EXPECT_EQ(child<QToolButton>(screen, "gps-stops-day-title-14-03-2026")->text(), u"14-03-2026\n3 stops · 2 h 10 min"_s);
    EXPECT_NE(screen->findChild<QWidget*>(u"gps-stops-day-14-03-2026-false"_s), nullptr);

    // A lone stop clicked on the map is selected where the map is: its card there, its card in the list.
    TileMapWidget* map = screen->workspace()->historyMap()->map();
    map->setCamera({kStopB.latitude, kStopB.longitude}, 12);
    clickMapAt(map, kStopB);
    ASSERT_TRUE(screen->stops().selected());
    EXPECT_EQ(screen->stops().selected()->key(), b.key());
    EXPECT_EQ(map->zoom(), 12);
    EXPECT_TRUE(child<QLabel>(screen, "gps-history-stop-card")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "gps-history-stop-card")->text(),
        u"40 min\nObserved arrival: 14-03-2026 09:00\nObserved departure: 14-03-2026 09:40\nEurope/Sofia"_s);
    EXPECT_TRUE(child<QFrame>(screen, ("gps-history-stop-" + b.key()).toLatin1().constData())->property("selectedStop").toBool());
    EXPECT_NE(screen->findChild<QWidget*>(u"gps-stops-day-14-03-2026-true"_s), nullptr);

    // The two visits to A gather into one badge: its list picks the later one, which the map
    // brings into view, and the Stops tab opens again for it.
    click(child<QPushButton>(screen, "gps-history-movement-tab"));
    EXPECT_EQ(screen->findChild<QWidget*>(u"gps-stops-by-day"_s), nullptr);
    map->setCamera({kStopA.latitude + 0.3, kStopA.longitude}, 10);
    clickMapAt(map, kStopA);
    QMenu* menu = testing::visibleWidget<QMenu>(u"gps-history-stop-cluster-menu"_s);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), u"14-03-2026 07:00 · 1 h 0 min"_s);
    menu->actions()[1]->trigger();
    menu->close();
    ASSERT_TRUE(screen->stops().selected());
    EXPECT_EQ(screen->stops().selected()->key(), a2.key());
    EXPECT_EQ(map->zoom(), GpsHistoryMap::kStopFocusZoom);
    EXPECT_NEAR(map->center().lat, kStopA.latitude, 1e-6);
    EXPECT_NE(screen->findChild<QWidget*>(u"gps-stops-by-day"_s), nullptr);

    // A card tapped in the list selects its stop and shows where it is, to copy.
    auto* a1Card = child<QFrame>(screen, ("gps-history-stop-" + a1.key()).toLatin1().constData());
    click(a1Card);
    ASSERT_TRUE(screen->stops().selected());
    EXPECT_EQ(screen->stops().selected()->key(), a1.key());
    EXPECT_EQ(screen->stops().focusCount(), 2);
    EXPECT_EQ(child<QLabel>(screen, "gps-location-coordinates-text")->text(), u"42.420000, 24.610000"_s);
    click(child<QToolButton>(screen, "gps-location-coordinates-copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"42.420000, 24.610000"_s);
    EXPECT_EQ(host.messages->currentText(), u"Coordinates copied to clipboard"_s);
    // The place name arrives from the offline names.
    ASSERT_TRUE(eventually([&] { return screen->findChild<QLabel*>(u"gps-location-address-text"_s) != nullptr; }, 10000));
    EXPECT_TRUE(child<QLabel>(screen, "gps-location-address-text")->text().startsWith(u"Near "_s));
    saveThemedPictures(host.window.get(), u"gps-history-stops"_s);
    // The copy buttons keep their 24 px beside the texts: a least size of none let the rows squeeze them.
    for (const char* name : {"gps-location-address-copy", "gps-location-coordinates-copy"})
        EXPECT_EQ(child<QToolButton>(screen, name)->size(), QSize(24, 24)) << name;

    // From zoom 12 every point opens its card; below, a click there opens nothing.
    const GpsHistoryPoint& driving = points[3];
    map->setCamera({driving.position.latitude, driving.position.longitude}, 11);
    clickMapAt(map, driving.position);
    EXPECT_FALSE(child<QLabel>(screen, "gps-history-stop-card")->isVisible());
    EXPECT_EQ(screen->findChild<QLabel*>(u"gps-history-point-card"_s), nullptr);
    map->setCamera({driving.position.latitude, driving.position.longitude}, 13);
    clickMapAt(map, driving.position);
    auto* card = child<QLabel>(screen, "gps-history-point-card");
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->text().startsWith(u"Point 4\nMoving\nTime: 14-03-2026 06:15:00 BG (EET)\nSpeed: 70.0 km/h\nDirection: 90°"_s))
        << card->text().toStdString();
    // The driving range that holds the point is tinted in the Movement tab.
    click(child<QPushButton>(screen, "gps-history-movement-tab"));
    const QString firstRange = u"gps-history-range-"_s + QString::number(points.first().happens.toUtc().microsSinceEpoch() / 1000);
    EXPECT_TRUE(child<QWidget>(screen, firstRange.toLatin1().constData())->property("holdsMapPoint").toBool());
    saveThemedPictures(host.window.get(), u"gps-history-point-card"_s);

    // Street View: armed, a click on a stop selects nothing and the next click on the map offers
    // Street View there, which opens the https address of the two numbers and disarms.
    auto* streetView = child<QToolButton>(screen, "gps-history-street-view");
    click(streetView);
    EXPECT_TRUE(streetView->isChecked());
    map->setCamera({kStopB.latitude, kStopB.longitude}, 12);
    clickMapAt(map, kStopB);
    EXPECT_EQ(screen->stops().selected()->key(), a1.key());
    const LatLng pick{kStopB.latitude, kStopB.longitude + 0.05};
    clickMapAt(map, pick);
    auto* streetViewText = child<QLabel>(screen, "gps-history-street-view-text");
    const QStringList pickLines = streetViewText->text().split(u'\n');
    ASSERT_EQ(pickLines.size(), 2);
    EXPECT_EQ(pickLines[0], u"Street View"_s);
    const QStringList numbers = pickLines[1].split(u", "_s);
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_NEAR(numbers[0].toDouble(), pick.latitude, 0.001); // where the click fell, to the pixel
    EXPECT_NEAR(numbers[1].toDouble(), pick.longitude, 0.001);
    // The card stays at most 200 wide and its link reads whole in both languages: what the link
    // needs (a word a line at the least) fits, and it is as tall as its lines at that width.
    inEveryThemeAndLanguage(host.window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        settleWindow(host.window.get());
        auto* card = child<QFrame>(screen, "gps-history-street-view-card");
        auto* link = child<QPushButton>(card, "gps-history-open-street-view");
        EXPECT_LE(card->width(), 200);
        EXPECT_LE(link->minimumSizeHint().width(), link->width()) << link->text().toStdString();
        EXPECT_GE(link->height(), link->heightForWidth(link->width()));
        EXPECT_TRUE(card->rect().contains(link->geometry()));
        expectLabelsWhole(card);
    });
    saveThemedPictures(host.window.get(), u"gps-history-street-view"_s);
    click(child<QPushButton>(screen, "gps-history-open-street-view"));
    ASSERT_EQ(host.opener.opened.size(), 1);
    EXPECT_EQ(host.opener.opened[0].scheme(), u"https"_s);
    EXPECT_FALSE(child<QToolButton>(screen, "gps-history-street-view")->isChecked());
    // Satellite switches on and off; imagery the server refuses switches it off by itself.
    auto* satellite = child<QToolButton>(screen, "gps-history-satellite");
    click(satellite);
    EXPECT_TRUE(satellite->isChecked());
    click(satellite);
    EXPECT_FALSE(satellite->isChecked());
    host.tileFake.setScenario(TileFake::Scenario::satelliteRefused);
    map->setCamera({kStopA.latitude, kStopA.longitude}, 9);
    click(satellite);
    EXPECT_TRUE(satellite->isChecked());
    EXPECT_TRUE(eventually([&] { return !satellite->isChecked(); }));
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

TEST(GpsHistoryScreen, TheDayHeaderStaysPinnedOverTheScrolledRangesAndTheNextDayPushesItUp)
{
    Host host(QSize(1300, 560));
    // Three days of the driven day: the 12th, the 13th and the 14th.
    QList<GpsHistoryPoint> points;
    for (int back = 2; back >= 0; --back)
        for (GpsHistoryPoint p : drivenDay()) {
            p.happens = p.happens.addSecs(-back * 86400);
            points.append(p);
        }
    GpsHistoryScreen* screen = openYesterday(host, points);
    ASSERT_TRUE(showing(screen, u"gps-history-content"_s));
    QCoreApplication::processEvents();

    auto* scroll = child<QScrollArea>(screen, "gps-history-details-scroll");
    auto* pinned = child<QLabel>(screen, "gps-history-pinned-date-header");
    // The headers by name each time: the pictures build the list again in each theme and language.
    const char* first = "gps-history-date-header-12-03-2026";
    const char* second = "gps-history-date-header-13-03-2026";
    const auto scrollTo = [&](const char* name, int top) {
        QCoreApplication::processEvents();
        const QLabel* header = child<QLabel>(screen, name);
        scroll->verticalScrollBar()->setValue(header->mapTo(scroll->widget(), QPoint(0, 0)).y() - top);
        QCoreApplication::processEvents();
    };
    // At the top of the list the first day's own header shows; nothing is pinned over it.
    ASSERT_TRUE(eventually([&] { return scroll->verticalScrollBar()->maximum() > 600; }));
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(pinned->isVisible());

    // Scrolled past the first day's header: it stays at the top of the list.
    scrollTo(first, -60);
    ASSERT_TRUE(pinned->isVisible());
    EXPECT_EQ(pinned->text(), u"Detailed Ranges - 12-03-2026 (3 ranges)"_s);
    EXPECT_EQ(pinned->y(), 0);
    EXPECT_TRUE(pinned->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The next day's header 25 px below the edge pushes it 15 px up; at the edge it takes over.
    // (The header follows the scroll once the list's layout settled: on a loaded machine that can
    // take more than one turn of the event loop.)
    EXPECT_TRUE(eventually([&] {
        scrollTo(second, 25);
        return pinned->y() == -15;
    })) << pinned->y();
    EXPECT_EQ(pinned->text(), u"Detailed Ranges - 12-03-2026 (3 ranges)"_s);
    // Each theme and language builds the list again: scrolled to the same place for its picture.
    inEveryThemeAndLanguage(host.window.get(), [&](const QString& suffix) {
        EXPECT_TRUE(eventually([&] {
            scrollTo(second, 25);
            return pinned->isVisible() && pinned->y() == -15;
        })) << suffix.toStdString();
        host.window->grab().save(QDir(screenshotDir()).filePath(u"gps-history-pinned-day-header-"_s + suffix + u".png"_s));
    });
    // The last language's list is built again too, laid out over more than one turn of the loop.
    EXPECT_TRUE(eventually([&] {
        scrollTo(second, 25);
        return pinned->y() == -15;
    })) << pinned->y();
    scrollTo(second, 0);
    EXPECT_EQ(pinned->property("dayKey").toString(), u"13-03-2026"_s);
    EXPECT_EQ(pinned->y(), 0);

    // The Stops tab pins nothing; back at the list's top neither does the Movement tab.
    click(child<QPushButton>(screen, "gps-history-stops-tab"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pinned->isVisible());
    click(child<QPushButton>(screen, "gps-history-movement-tab"));
    scroll->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pinned->isVisible());
}

TEST(GpsHistoryScreen, APointsCardFollowsThePointerAndAClickPinsIt)
{
    Host host;
    const QList<GpsHistoryPoint> points = dayWithStops();
    GpsHistoryScreen* screen = openYesterday(host, points);
    ASSERT_TRUE(showing(screen, u"gps-history-content"_s));
    TileMapWidget* map = screen->workspace()->historyMap()->map();
    const GpsHistoryPoint& driving = points[3];
    map->setCamera({driving.position.latitude, driving.position.longitude}, 13);
    QCoreApplication::processEvents();
    const QPoint onPoint = map->toScreen({driving.position.latitude, driving.position.longitude}).toPoint();
    const QPoint aside = onPoint + QPoint(0, 70);
    const auto card = [&] { return screen->findChild<QLabel*>(u"gps-history-point-card"_s); };

    // Below zoom 12 the points are not drawn, and hovering their place shows nothing.
    map->setCamera({driving.position.latitude, driving.position.longitude}, 11);
    QTest::mouseMove(map, onPoint);
    // Time for a hover card to open: none may below zoom 12.
    QTest::qWait(20);
    EXPECT_EQ(card(), nullptr);
    map->setCamera({driving.position.latitude, driving.position.longitude}, 13);
    QTest::mouseMove(map, aside);

    // Resting on the point shows its card; leaving the points closes it shortly after.
    QTest::mouseMove(map, onPoint);
    ASSERT_TRUE(eventually([&] { return card() && card()->isVisible(); }));
    EXPECT_TRUE(card()->text().startsWith(u"Point 4\nMoving\n"_s)) << card()->text().toStdString();
    QTest::mouseMove(map, aside);
    EXPECT_TRUE(card()->isVisible()) << "not at once";
    EXPECT_TRUE(eventually([&] { return !card()->isVisible(); }, 2000));

    // A click pins it: leaving the points no longer closes it; a click on the map does.
    QTest::mouseMove(map, onPoint);
    ASSERT_TRUE(eventually([&] { return card()->isVisible(); }));
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, onPoint);
    QTest::mouseMove(map, aside);
    // Past the time a card closes once the pointer leaves: a pinned card stays.
    QTest::qWait(GpsHistoryMap::kHoverCloseMs * 3);
    EXPECT_TRUE(card()->isVisible());
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, aside);
    EXPECT_FALSE(card()->isVisible());
    // Once unpinned it follows the pointer again.
    QTest::mouseMove(map, onPoint);
    EXPECT_TRUE(eventually([&] { return card()->isVisible(); }));
}

TEST(GpsHistoryScreen, TheSummaryOpensIntoItsFullCardAndEveryRangeShowsItsFigures)
{
    Host host;
    QList<GpsHistoryPoint> points = dayWithStops();
    for (GpsHistoryPoint& p : points)
        p.totalFuelLiters = 200 + (*p.cbKmmeter - 5000) * 0.3;
    const QString longAddress = u"Industrial zone Sever, Boulevard of the Liberators 145, Sofia"_s;
    points[0].address = longAddress;
    GpsHistoryScreen* screen = openYesterday(host, points);
    ASSERT_TRUE(showing(screen, u"gps-history-content"_s));

    // Folded: one line from the first to the last point of the ranges, on one day, so no dates.
    auto* summary = child<QWidget>(screen, "gps-history-summary");
    EXPECT_EQ(child<QLabel>(summary, "gps-history-summary-times")->text(),
        u"<b>06:00 BG (EET)</b>&nbsp;&nbsp;<span style='color:%1'>-&gt;</span>&nbsp;&nbsp;<b>13:30 BG (EET)</b>"_s.arg(
            cssColor(themeOf(screen).scheme.onSurfaceVariant)));
    EXPECT_TRUE(child<QLabel>(summary, "gps-history-summary-stats")->text().contains(u"07:30:00"_s));
    EXPECT_TRUE(child<QLabel>(summary, "gps-history-summary-stats")->text().contains(u"366,00 km"_s));

    // Open: both ends with their places, the odometers, fuel used and the average.
    click(child<QWidget>(summary, "gps-history-total-summary"));
    summary = child<QWidget>(screen, "gps-history-summary");
    ASSERT_NE(summary->findChild<QWidget*>(u"gps-history-range-card"_s), nullptr);
    EXPECT_EQ(child<QLabel>(summary, "gps-history-duration")->text(), u"07:30:00"_s);
    EXPECT_EQ(child<QLabel>(summary, "gps-history-distance")->text(), u"366,00 km"_s);
    EXPECT_EQ(child<QLabel>(summary, "gps-history-odometer-start")->text(), u"5006,00 km"_s);
    EXPECT_EQ(child<QLabel>(summary, "gps-history-fuel-used")->text(), u"109.80 L"_s);
    EXPECT_EQ(child<QLabel>(summary, "gps-history-average")->text(), u"30.0 L/100km"_s);
    // The long address of the first point is cut until it is opened in full.
    QWidget* firstEnd = child<QWidget>(summary, "gps-history-end-day_summary_first");
    EXPECT_NE(child<QLabel>(firstEnd, "gps-location-address-text")->text(), longAddress);
    click(child<QToolButton>(firstEnd, "gps-location-expand"));
    firstEnd = child<QWidget>(child<QWidget>(screen, "gps-history-summary"), "gps-history-end-day_summary_first");
    EXPECT_EQ(child<QLabel>(firstEnd, "gps-location-address-text")->text(), longAddress);
    // The last point has no address of its own: its place name is looked up.
    ASSERT_TRUE(eventually([&] {
        QWidget* lastEnd = child<QWidget>(screen, "gps-history-end-day_summary_last");
        return lastEnd->findChild<QLabel*>(u"gps-location-address-text"_s) != nullptr;
    }, 10000));

    // Each driving range is a card of its own figures; a tap picks it.
    const QString rangeKey = u"gps-history-range-"_s + QString::number(points.first().happens.toUtc().microsSinceEpoch() / 1000);
    QWidget* row = child<QWidget>(screen, rangeKey.toLatin1().constData());
    EXPECT_EQ(child<QLabel>(row, "gps-history-duration")->text(), u"55:00"_s);
    EXPECT_EQ(child<QLabel>(row, "gps-history-distance")->text(), u"66,00 km"_s);
    EXPECT_EQ(child<QLabel>(row, "gps-history-fuel-used")->text(), u"19.80 L"_s);
    EXPECT_EQ(child<QLabel>(row, "gps-history-end-time")->text(), u"06:00 BG (EET)"_s);
    saveThemedPictures(host.window.get(), u"gps-history-summary-open"_s);
    inEveryThemeAndLanguage(host.window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        expectCopyButtonsAt24(screen, suffix);
    });
    click(child<QWidget>(screen, rangeKey.toLatin1().constData()));
    ASSERT_TRUE(screen->state().viewingRange().has_value());
    EXPECT_EQ(screen->state().viewingRange()->startTime, points.first().happens);
}

// Outside the app's sheet too (a window of its own, or a page before it joins the window), the
// range cards' copy and expand buttons keep to 24 px: a least size of 24 in the button's own sheet
// left Qt's own frame around it, 26 px in all.
TEST(GpsHistoryRangesPanelTest, TheCardsButtonsKeepTheir24PxOutsideTheAppsSheet)
{
    ensureFonts();
    QList<GpsHistoryPoint> points = dayWithStops();
    points[0].address = u"Industrial zone Sever, Boulevard of the Liberators 145, Sofia"_s;
    QWidget window;
    window.resize(480, 900);
    new QVBoxLayout(&window);
    auto* panel = new GpsHistoryRangesPanel([](std::optional<GpsDrivingRange>) {}, {}, &window);
    window.layout()->addWidget(panel);
    window.show();
    panel->setInputs(points, std::nullopt);
    ASSERT_TRUE(eventually([&] {
        const auto* expand = panel->findChild<QToolButton*>(u"gps-location-expand"_s);
        return expand && expand->isVisible();
    }));
    expectCopyButtonsAt24(panel, u"outside the app's sheet"_s);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

TEST(GpsStopsByDayList, ALongRangeFoldsItsDaysButTheSelectedStopsDayAndAStopOverMidnightStaysOnItsArrivalDay)
{
    ensureFonts();
    auto window = makeWindow(QSize(480, 600));
    new QVBoxLayout(window.get());
    HistoryStopScan scan;
    scan.stops = {HistoryStop{sofia(2026, 3, 10, 23, 50), sofia(2026, 3, 11, 0, 40), kStopA, u"   "_s, true, false},
        HistoryStop{sofia(2026, 3, 12, 9, 0), sofia(2026, 3, 12, 9, 30), kStopB, std::nullopt, false, false}};
    scan.dataBreaks = 1;
    const auto build = [&](std::optional<HistoryStop> selected) {
        auto* list = new GpsStopsByDayList(scan, selected, true, {}, nullptr, window.get());
        window->layout()->addWidget(list);
        return list;
    };
    GpsStopsByDayList* folded = build(std::nullopt);
    EXPECT_EQ(child<QLabel>(folded, "gps-stops-gaps")->text(), u"1 GPS gap excluded; stopped time may be incomplete."_s);
    EXPECT_EQ(child<QToolButton>(folded, "gps-stops-day-title-10-03-2026")->text(), u"10-03-2026\n1 stop · 50 min"_s);
    EXPECT_TRUE(child<QWidget>(folded, "gps-stops-day-content-10-03-2026")->isHidden());
    EXPECT_TRUE(child<QWidget>(folded, "gps-stops-day-content-12-03-2026")->isHidden());
    delete folded;

    GpsStopsByDayList* opened = build(scan.stops[1]);
    EXPECT_TRUE(child<QWidget>(opened, "gps-stops-day-content-10-03-2026")->isHidden());
    EXPECT_FALSE(child<QWidget>(opened, "gps-stops-day-content-12-03-2026")->isHidden());
    EXPECT_NE(opened->findChild<QWidget*>(u"gps-stops-day-12-03-2026-true"_s), nullptr);
    // Blank addresses show the coordinates; an unobserved arrival says the duration is partial.
    QWidget* first = child<QWidget>(opened, ("gps-history-stop-" + scan.stops[0].key()).toLatin1().constData());
    EXPECT_EQ(child<QLabel>(first, "gps-history-stop-place")->text(), u"42.420000, 24.610000"_s);
    EXPECT_NE(first->findChild<QLabel*>(u"gps-history-stop-partial"_s), nullptr);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Two positions a few centimetres apart are two places, each asked once; a second ask while the
// first runs waits for the same answer instead of being dropped.
TEST(GpsHistoryPlaceNamesTest, EachPositionIsAskedOnceAndEveryAskerIsTold)
{
    QList<LatLng> asked;
    // The place names come once every ask is in.
    Latch answers;
    GpsHistoryPlaceNames names([&](double latitude, double longitude) -> QCoro::Task<std::optional<QString>> {
        asked.append(LatLng{latitude, longitude});
        co_await passLatch(answers);
        co_return latitude < 42.69771215 ? u" Sofia, Vitosha Blvd "_s : u"Sofia, Graf Ignatiev"_s;
    });
    const LatLng here{42.6977121, 23.3219};
    const LatLng beside{42.6977122, 23.3219};
    int told = 0;
    EXPECT_FALSE(names.placeName(here, [&] { ++told; }).has_value());
    EXPECT_FALSE(names.placeName(here, [&] { ++told; }).has_value());
    EXPECT_FALSE(names.placeName(beside, [&] { ++told; }).has_value());
    answers.open();
    ASSERT_TRUE(eventually([&] { return told == 3; }));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(names.placeName(here, {}), u"Sofia, Vitosha Blvd"_s);
    EXPECT_EQ(names.placeName(beside, {}), u"Sofia, Graf Ignatiev"_s);
    EXPECT_EQ(asked.size(), 2) << "answers are kept";
}

// A look-up that answers without waiting (the offline place list) gives its name at once, and a
// point's lines show that name once above one coordinates line.
TEST(GpsHistoryPlaceNamesTest, AnAnswerGivenAtOnceIsShownOnce)
{
    GpsHistoryPlaceNames names([](double, double) -> QCoro::Task<std::optional<QString>> { co_return u"Near Botevgrad, BG"_s; });
    int told = 0;
    EXPECT_EQ(names.placeName(LatLng{42.9, 23.9}, [&] { ++told; }), u"Near Botevgrad, BG"_s);
    EXPECT_EQ(told, 0) << "nothing is left to tell";

    auto window = testing::makeWindow(QSize(480, 200));
    window->show();
    auto* lines = new GpsLocationLines(LatLng{42.916667, 23.916667}, std::nullopt, &names, false, {}, window.get());
    const auto rows = [&](const QString& name) { return lines->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly).size(); };
    EXPECT_EQ(rows(u"gps-location-address"_s), 1);
    EXPECT_EQ(rows(u"gps-location-coordinates"_s), 1);
    EXPECT_EQ(lines->findChild<QLabel*>(u"gps-location-address-text"_s)->text(), u"Near Botevgrad, BG"_s);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// With no track to price, Calculate Tolls is off and its icon fades with its label in either theme.
TEST(GpsHistoryTollPanelTest, TheIconOfTheCalculateButtonFadesWhileItIsOff)
{
    auto window = testing::makeWindow(QSize(480, 200));
    auto* panel = new GpsHistoryTollPanel(nullptr, window.get());
    panel->setInputs({}, false);
    window->show();
    auto* calculate = testing::child<QPushButton>(panel, "gps-history-toll-calculate");
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(calculate->isEnabled());
        EXPECT_LE(testing::disabledIconOffOnSurface(calculate), 9) << qPrintable(suffix);
    });
}

// A long history's ranges are built as they come into view: the last one is not there at first,
// scrolling to the end builds it, and a tap on it picks it.
TEST(GpsHistoryRangesPanelTest, RowsOfALongHistoryAreBuiltAsTheyComeIntoView)
{
    ensureFonts();
    QList<GpsHistoryPoint> points;
    double km = 1000;
    for (int range = 0; range < 300; ++range)
        for (int i = 0; i <= 3; ++i) {
            GpsHistoryPoint p;
            p.happens = sofia(2026, 3, 10 + range / 40, 5, 0).addSecs((range % 40) * 900 + i * 60);
            p.position = LatLng{42.0 + range * 0.001, 23.0 + i * 0.002};
            p.ignition = i < 3;
            p.engine = i < 3;
            km += i < 3 ? 0.5 : 0;
            p.cbKmmeter = km;
            points.append(p);
        }
    std::optional<GpsDrivingRange> picked;
    auto window = makeWindow(QSize(480, 700));
    new QVBoxLayout(window.get());
    auto* panel = new GpsHistoryRangesPanel([&](std::optional<GpsDrivingRange> range) { picked = range; }, {}, window.get());
    window->layout()->addWidget(panel);
    window->show();
    panel->setInputs(points, std::nullopt);
    QCoreApplication::processEvents();
    const QList<GpsDrivingRange> ranges = gpsDrivingRanges(points);
    ASSERT_EQ(ranges.size(), 300);
    const auto rowName = [](const GpsDrivingRange& r) {
        return u"gps-history-range-"_s + QString::number(r.startTime.toUtc().microsSinceEpoch() / 1000);
    };
    EXPECT_NE(panel->findChild<QWidget*>(rowName(ranges.first())), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>(rowName(ranges.last())), nullptr);
    EXPECT_LT(panel->findChildren<QWidget*>(QRegularExpression(u"^gps-history-range-\\d+$"_s)).size(), 40);

    auto* scroll = child<QScrollArea>(panel, "gps-history-details-scroll");
    ASSERT_TRUE(eventually([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return panel->findChild<QWidget*>(rowName(ranges.last())) != nullptr;
    }));
    QWidget* last = panel->findChild<QWidget*>(rowName(ranges.last()));
    ASSERT_TRUE(eventually([&] {
        scroll->ensureWidgetVisible(last);
        return last->isVisible() && !last->visibleRegion().isEmpty();
    }));
    click(last);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->startTime, ranges.last().startTime);
}


// Another vehicle's day of the same span and count takes the map's line and markers and the ranges'
// figures; a list of one point still has its start and end markers.
TEST(GpsHistoryMapTest, AnotherVehiclesTrackOfTheSameSpanIsDrawnInPlaceOfTheShownOne)
{
    Host host;
    const QList<GpsHistoryPoint> first = drivenDay();
    QList<GpsHistoryPoint> other = first;
    for (GpsHistoryPoint& p : other) {
        p.position = LatLng{p.position.latitude + 1.1, p.position.longitude - 0.9};
        p.cbKmmeter = *p.cbKmmeter * 3;
    }
    GpsHistoryMap map(*host.tiles);
    map.resize(900, 600);
    map.show();
    const auto shownStart = [&](const QString& id) -> std::optional<webMercator::GeoPoint> {
        for (const MapMarker& m : map.map()->markers())
            if (m.id == id)
                return m.position;
        return std::nullopt;
    };
    const auto firstLinePoint = [&] {
        return map.map()->polylines().isEmpty() ? webMercator::GeoPoint{} : map.map()->polylines().constFirst().points.constFirst();
    };
    map.setHistoryPoints(first);
    ASSERT_EQ(map.journeyCount(), 3);
    EXPECT_EQ(firstLinePoint().lat, first.constFirst().position.latitude);
    map.setHistoryPoints(other);
    EXPECT_EQ(firstLinePoint().lat, other.constFirst().position.latitude) << "the other vehicle's line";
    ASSERT_TRUE(shownStart(u"history-end"_s));
    EXPECT_EQ(shownStart(u"history-end"_s)->lat, other.constLast().position.latitude);
    EXPECT_EQ(shownStart(u"history-start"_s)->lng, other.constFirst().position.longitude);

    map.setHistoryPoints({first.constFirst()});
    ASSERT_TRUE(shownStart(u"history-start"_s) && shownStart(u"history-end"_s)) << "one point: both markers";
    EXPECT_EQ(shownStart(u"history-end"_s)->lat, first.constFirst().position.latitude);
    map.setHistoryPoints({});
    EXPECT_TRUE(map.map()->markers().isEmpty());

    // The ranges by day follow the other vehicle's odometer.
    GpsHistoryRangesPanel panel({}, {});
    panel.resize(640, 800);
    panel.show();
    const auto labels = [&] {
        QStringList texts;
        for (const QLabel* label : panel.findChildren<QLabel*>())
            texts.append(label->text());
        return texts.join(u'\n');
    };
    panel.setInputs(first, std::nullopt);
    QCoreApplication::processEvents();
    const QString before = labels();
    panel.setInputs(other, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_NE(labels(), before);
}

} // namespace
} // namespace quorvane::testing

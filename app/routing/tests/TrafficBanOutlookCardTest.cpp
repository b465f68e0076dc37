#include "core/tests/ui/UiTestSupport.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "routing/ui/TrafficBanOutlookCard.h"
#include "routing/ui/TrafficBanFlag.h"
#include "testing/ManualClock.h"
#include "testing/SofiaEvenings.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kToday{2026, 12, 19};

std::shared_ptr<const Trip> order(const char* id, const char* number, const char* plate, const char* truck)
{
    Trip trip;
    trip.id = QString::fromLatin1(id);
    trip.tripNumber = QString::fromLatin1(number);
    trip.truckPlateNumber = QString::fromLatin1(plate);
    trip.truckId = QString::fromLatin1(truck);
    return std::make_shared<const Trip>(std::move(trip));
}

TripTrafficBanAlert warning(std::shared_ptr<const Trip> trip, const char* country, const char* code, QDate date)
{
    TripTrafficBanAlert a;
    a.trip = std::move(trip);
    a.country = QString::fromLatin1(country);
    a.countryCode = QString::fromLatin1(code);
    a.date = date;
    a.periods = {u"Saturday 15:00-24:00"_s};
    return a;
}

TrafficBanCalendar fiveCountriesTomorrow()
{
    TrafficBanCalendar calendar;
    calendar.fetchedAt = QDateTime(kToday, QTime(8, 0));
    QList<TrafficBanCountry> countries;
    for (const char* name : {"Austria", "Germany", "Italy", "France", "Atlantis"})
        countries.append({QString::fromLatin1(name), std::nullopt, {u"Saturday 15:00-24:00"_s}, std::nullopt});
    calendar.days = {{kToday.addDays(-1), u"Friday"_s, {{u"Spain"_s, u"ES"_s, {}, std::nullopt}}},
        {kToday, u"Saturday"_s, {}}, {kToday.addDays(1), u"Sunday"_s, countries}};
    return calendar;
}

QString stat(const QWidget* card, const char* name)
{
    return testing::child<QLabel>(testing::child(card, name), "trafficBanOutlookStatValue")->text();
}

TEST(TrafficBanOutlookCard, FiguresButtonsAndTheWarningsDialog)
{
    const auto a = order("a", "101", "CA1", "t1");
    const auto b = order("b", "102", "CA1", "t1");
    const QList<TripTrafficBanAlert> warnings = {warning(a, "Austria", "AT", kToday.addDays(1)),
        warning(a, "Germany", "DE", kToday.addDays(1)), warning(b, "Italy", "IT", kToday.addDays(1))};
    struct Case {
        const char* name;
        bool loading;
        bool failed;
        const char* orders;
        const char* button; // object name, none when no button
    };
    const Case cases[] = {
        {"loaded", false, false, "2", "traffic-ban-fleet-warning"},
        {"loading", true, false, "…", nullptr},
        {"failed", false, true, "—", "trafficBanOutlookRetryWarnings"},
    };
    for (const Case& c : cases) {
        auto window = testing::makeWindow(QSize(900, 400));
        int viewAll = 0;
        int retries = 0;
        QStringList opened;
        auto* card = new TrafficBanOutlookCard({fiveCountriesTomorrow(), warnings, c.loading, c.failed, kToday},
            {[&] { ++viewAll; }, [&] { ++retries; }, [&](const QString& id) { opened.append(id); }}, window.get());
        card->resize(900, 300);
        window->show();
        EXPECT_EQ(stat(card, "trafficBanOutlookToday"), u"None"_s) << c.name;
        EXPECT_EQ(stat(card, "trafficBanOutlookNext"), u"Tomorrow"_s) << c.name;
        EXPECT_EQ(stat(card, "trafficBanOutlookOrders"), QString::fromUtf8(c.orders)) << c.name;
        EXPECT_EQ(card->findChild<QPushButton*>(u"traffic-ban-fleet-warning"_s) != nullptr, c.button && !c.failed) << c.name;
        EXPECT_EQ(card->findChild<QPushButton*>(u"trafficBanOutlookRetryWarnings"_s) != nullptr, c.failed) << c.name;
        if (c.failed) {
            testing::click(testing::child<QPushButton>(card, "trafficBanOutlookRetryWarnings"));
            EXPECT_EQ(retries, 1);
        }
        if (!c.loading && !c.failed) {
            auto* fleet = testing::child<QPushButton>(card, "traffic-ban-fleet-warning");
            EXPECT_EQ(fleet->text(), u"1 truck · route warning"_s) << "two orders of one truck";
            testing::click(fleet);
            auto* dialog = window->findChild<QDialog*>(u"trafficBanWarningsDialog"_s);
            ASSERT_NE(dialog, nullptr);
            auto* list = testing::child<QListWidget>(dialog, "trafficBanWarningsDialogList");
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(list->item(0)->text(), u"CA1 / WO 101\nAustria · 20 Dec 2026\nSaturday 15:00-24:00"_s);
            emit list->itemClicked(list->item(2));
            EXPECT_EQ(opened, QStringList{u"b"_s});
            EXPECT_FALSE(dialog->isVisible());
        }
        testing::click(testing::child<QPushButton>(card, "trafficBanOutlookViewAll"));
        EXPECT_EQ(viewAll, 1) << c.name;
    }
}

TEST(TrafficBanOutlookCard, ShownDayTilesStaleHeaderAndNoUpcomingDay)
{
    struct Case {
        int width;
        int tiles;
        const char* more;
    };
    for (const Case c : {Case{900, 3, "+2"}, Case{500, 2, "+3"}}) {
        auto window = testing::makeWindow(QSize(c.width + 40, 400));
        auto* card = new TrafficBanOutlookCard({fiveCountriesTomorrow(), {}, false, false, kToday}, {}, window.get());
        card->setFixedWidth(c.width + 32);
        window->show();
        ASSERT_TRUE(testing::eventually([&] { return card->findChildren<QFrame*>(u"trafficBanOutlookCountry"_s).size() == c.tiles; })) << c.width;
        EXPECT_EQ(testing::child<QLabel>(card, "trafficBanOutlookMore")->text(), QString::fromLatin1(c.more));
        // A name that resolves has its flag; without a code the badge is the name's first two letters.
        const auto* austria = card->findChild<TrafficBanFlag*>(u"transport-traffic-ban-flag-at"_s);
        ASSERT_NE(austria, nullptr) << c.width;
        EXPECT_TRUE(austria->showsPicture());
        EXPECT_EQ(card->findChild<QLabel*>(u"trafficBanOutlookCached"_s), nullptr);
    }
    TrafficBanCalendar stale = fiveCountriesTomorrow();
    stale.validTo = kToday.addDays(-1);
    stale.days = {stale.days.first()}; // a past day only
    auto window = testing::makeWindow(QSize(700, 300));
    auto* card = new TrafficBanOutlookCard({stale, {}, false, false, kToday}, {}, window.get());
    window->show();
    EXPECT_EQ(testing::child<QLabel>(card, "trafficBanOutlookCached")->text(), u"Cached data"_s);
    EXPECT_EQ(stat(card, "trafficBanOutlookNext"), u"—"_s);
    EXPECT_EQ(testing::child<QLabel>(card, "trafficBanOutlookNoUpcoming")->text(), u"No upcoming restrictions"_s);
}

// "Today" is the day on the Sofia clock: late in the evening UTC the card already counts the next
// day's countries, whatever the computer's zone.
TEST(TrafficBanOutlookCard, TodayIsTheSofiaDay)
{
    for (const testing::SofiaEvening& c : testing::kSofiaEvenings) {
        testing::ManualClock clock(c.instant());
        TrafficBanCalendar calendar;
        calendar.fetchedAt = QDateTime(c.sofiaDay, QTime(0, 10));
        calendar.validTo = c.sofiaDay.addDays(7);
        const QList<TrafficBanCountry> two = {{u"Austria"_s, std::nullopt, {u"00:00-22:00"_s}, std::nullopt},
            {u"Germany"_s, std::nullopt, {u"00:00-22:00"_s}, std::nullopt}};
        calendar.days = {{c.sofiaDay.addDays(-1), u"Eve"_s, {{u"Spain"_s, u"ES"_s, {}, std::nullopt}}},
            {c.sofiaDay, u"Day"_s, two}};
        ProviderContainer app({}, clock);
        ProviderContainer account(app, ProviderScope::account,
            {trafficBanCalendarProvider.overrideWithValue(AsyncValue<TrafficBanCalendar>::data(calendar)),
                trafficBanTripAlertsProvider.overrideWithValue(AsyncValue<QList<TripTrafficBanAlert>>::data({}))});
        auto window = testing::makeWindow(QSize(900, 320));
        auto* section = new TrafficBanOutlookSection(account, [] {}, [](const QString&) {}, window.get());
        window->show();
        ASSERT_TRUE(testing::eventuallyChild(section, "transport-traffic-ban-summary", [](QWidget*) { return true; })) << c.utc;
        EXPECT_EQ(stat(testing::child(section, "transport-traffic-ban-summary"), "trafficBanOutlookToday"), u"2 countries"_s) << c.utc;
    }
}

TEST(TrafficBanOutlookCard, SectionStatesAndPictures)
{
    testing::ensureFonts();
    const auto a = order("a", "101", "CA1", "t1");
    testing::ManualClock clock(*Instant::parseIso(u"2026-12-19T09:00:00Z"_s));
    struct Case {
        const char* name;
        AsyncValue<TrafficBanCalendar> calendar;
        const char* shown;
    };
    const Case cases[] = {
        {"loading", AsyncValue<TrafficBanCalendar>::loading(), "trafficBanOutlookLoading"},
        {"error", AsyncValue<TrafficBanCalendar>::failure(std::make_exception_ptr(TrafficBanCacheException(u"Traffic Ban cache is empty"_s))),
            "trafficBanOutlookError"},
        {"card", AsyncValue<TrafficBanCalendar>::data(fiveCountriesTomorrow()), "transport-traffic-ban-summary"},
    };
    for (const Case& c : cases) {
        ProviderContainer app({}, clock);
        ProviderContainer account(app, ProviderScope::account,
            {trafficBanCalendarProvider.overrideWithValue(c.calendar),
                trafficBanTripAlertsProvider.overrideWithValue(AsyncValue<QList<TripTrafficBanAlert>>::data(
                    {warning(a, "Austria", "AT", kToday.addDays(1))}))});
        auto window = testing::makeWindow(QSize(900, 320));
        auto* section = new TrafficBanOutlookSection(account, [] {}, [](const QString&) {}, window.get());
        section->resize(880, 300);
        window->show();
        ASSERT_TRUE(testing::eventuallyChild(section, c.shown, [](QWidget*) { return true; })) << c.name;
        if (std::string(c.name) == "error") {
            auto* retry = testing::child<QToolButton>(section, "trafficBanOutlookRetry");
            EXPECT_EQ(retry->toolTip(), u"Retry"_s);
        }
        testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            // The rebuilt card is laid out, then places its tiles at its width.
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(
                u"traffic-ban-outlook-%1-%2.png"_s.arg(QString::fromLatin1(c.name), suffix))));
            // Retry's icon stands out from the card in either theme.
            if (std::string(c.name) == "error") {
                const QColor ink = QColor::fromRgb(testing::iconInk(testing::child<QToolButton>(section, "trafficBanOutlookRetry")->icon()));
                EXPECT_GE(testing::contrastRatio(ink, themeOf(section).scheme.surface), 4.5) << qPrintable(suffix);
            }
        });
    }
}

} // namespace
} // namespace quorvane

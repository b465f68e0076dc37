// The traffic-ban page against the real local backend: the calendar row and the company's work
// orders as the account reads them, the alert chips saved to the server, links captured where the
// system browser would get them.

// moc reads this file for its recorder, and cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "routing/ui/TrafficBanDayBlock.h"
#include "routing/ui/TrafficBanFlag.h"
#include "routing/ui/TrafficBanRestrictionsPanel.h"
#include "routing/ui/TrafficBansScreen.h"
#include "settings/api/TrafficBanAlertCodes.h"
#include "partners/tests/UrlCapture.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "core/runtime/SignalWait.h"
#include "testing/ExpectedWarnings.h"
#endif

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

QStringList labelTexts(const QWidget* root, const char* name)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
        texts.append(label->text());
    return texts;
}

class TrafficBansScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed.clearFaults();
        companyId = seed.createCompany(u"Night Line Transport"_s);
        userId = seed.signInMember(*client, companyId, u"bans"_s);
        const QString truck = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 7000 KT') returning id::text"_s,
            Json::array({companyId.toStdString()}));
        const QString other = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'PB 1234 AA') returning id::text"_s,
            Json::array({companyId.toStdString()}));
        const auto stops = [](const char* country) {
            return Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", "2026-12-20T08:00:00.000"}, {"timeType", "fixed"},
                                    {"address", "x"}, {"country_code", country}},
                Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", "2026-12-20T18:00:00.000"}, {"timeType", "fixed"},
                    {"address", "y"}, {"country_code", country}}})
                .dump();
        };
        const char* insert = "insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, activities) "
                             "values ($1, $2, $3, $4, 'active', $5::jsonb) returning id::text";
        firstTrip = *seed.value(QString::fromLatin1(insert), Json::array({companyId.toStdString(), "WO-1", truck.toStdString(), "CB 7000 KT", stops("AT")}));
        seed.value(QString::fromLatin1(insert), Json::array({companyId.toStdString(), "WO-2", other.toStdString(), "PB 1234 AA", stops("AT")}));
        seed.value(QString::fromLatin1(insert), Json::array({companyId.toStdString(), "WO-3", other.toStdString(), "PB 1234 AA", stops("DE")}));
        seed.exec(u"delete from public.traffic_ban_cache"_s);
        seed.exec(u"insert into public.traffic_ban_cache (language, payload, fetched_at, valid_to) values ('en', $1::jsonb, '2026-12-19T08:30:00Z', '2026-12-18')"_s,
            Json::array({Json{{"days", Json::array({Json{{"date", "2026-12-20"}, {"weekday", "Sunday"},
                                             {"restrictions", Json::array({
                                                  Json{{"country", "Austria"}, {"countryCode", "AT"}, {"periods", {"Sunday 00:00-22:00"}},
                                                      {"detailUrl", "https://bans.example/austria.traffic_ban.details"}},
                                                  Json{{"country", "Germany"}, {"countryCode", "DE"}, {"periods", {"Night driving 22:00-05:00"}}},
                                                  Json{{"country", "Atlantis"}, {"periods", {"All day"}}}})}}})}}
                             .dump()}));
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{overrideBackendClient(*client), encryption.override(),
                                                      localPreferenceStoreProvider.overrideWithValue(preferences.factory()),
                                                      trafficBanSiteProvider.overrideWithValue(QUrl(u"https://bans.example/"_s))},
            clock);
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId))});
    }

    TrafficBansScreen* show(QWidget& window)
    {
        TrafficBansScreen::Dependencies deps;
        deps.account = account.get();
        deps.opener = &opener;
        auto* screen = new TrafficBansScreen(std::move(deps), &window);
        QObject::connect(screen, &TrafficBansScreen::navigationRequested, [this](const QString& location) { navigations.append(location); });
        screen->resize(window.size());
        window.show();
        EXPECT_TRUE(testing::eventuallyChild(screen, "trafficBanWarningsCard", [](QWidget*) { return true; }, 15000));
        EXPECT_TRUE(testing::eventuallyChild(screen, "trafficBanCalendarView", [](QWidget*) { return true; }, 15000));
        return screen;
    }

    QString serverAlertCodes()
    {
        return seed.value(u"select coalesce((select array_to_string(traffic_ban_countries, ',') from public.erp_push_preferences "
                          "where user_id = $1 and company_id = $2), '')"_s,
                   Json::array({userId.toStdString(), companyId.toStdString()}))
            .value_or(QString());
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::MemoryPreferenceStore preferences;
    testing::ManualClock clock{*Instant::parseIso(u"2026-12-19T09:00:00Z"_s)};
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    DesktopSystemOpener opener;
    // http and https links land here, never in the system browser.
    testing::UrlCapture links{QStringList{QStringLiteral("http"), QStringLiteral("https")}};
    QStringList navigations;
    QString companyId;
    QString userId;
    QString firstTrip;
};

TEST_F(TrafficBansScreenTest, FilterNightSwitchAndGroupsOpeningTheWorkOrder)
{
    auto window = testing::makeWindow(QSize(1000, 1400));
    TrafficBansScreen* screen = show(*window);

    // The filter lists only countries whose code resolves, by name; Atlantis has its initials.
    auto* filter = testing::child<QComboBox>(screen, "trafficBanCountryFilter");
    QStringList items;
    for (int i = 0; i < filter->count(); ++i)
        items.append(filter->itemText(i));
    EXPECT_EQ(items, (QStringList{u"All countries"_s, u"Austria (AT)"_s, u"Germany (DE)"_s}));
    EXPECT_NE(screen->findChild<QPushButton*>(u"trafficBanAlertChip-AT"_s), nullptr);
    EXPECT_EQ(testing::child<QPushButton>(screen, "trafficBanAlertChip-DE")->text(), u"Germany alerts"_s);
    EXPECT_EQ(screen->findChildren<TrafficBanFlag*>(u"trafficBanFlagFallback"_s).size() >= 1, true);
    bool atlantisFallback = false;
    for (const TrafficBanFlag* flag : screen->findChildren<TrafficBanFlag*>())
        if (flag->toolTip() == u"Atlantis"_s)
            atlantisFallback = !flag->showsPicture() && flag->fallbackText() == u"AT"_s;
    EXPECT_TRUE(atlantisFallback);
    const auto* austria = screen->findChild<TrafficBanFlag*>(u"traffic-ban-flag-at"_s);
    ASSERT_NE(austria, nullptr);
    EXPECT_TRUE(austria->showsPicture());
    EXPECT_EQ(labelTexts(screen, "trafficBanCachedBadge"), QStringList{u"Cached data"_s});
    EXPECT_EQ(labelTexts(screen, "trafficBanUpdated").value(0).left(14), u"Updated 19.12 "_s);

    // Two work orders over Austria on one day with one period: one group; Germany's night ban
    // waits behind the switch.
    auto* toggle = testing::child<QCheckBox>(screen, "trafficBanNightSwitch");
    EXPECT_EQ(toggle->text(), u"Show routine night bans (1)"_s);
    EXPECT_EQ(labelTexts(screen, "trafficBanGroupTitle"), QStringList{u"Austria on 20 Dec 2026"_s});
    EXPECT_EQ(labelTexts(screen, "trafficBanGroupSubtitle"), QStringList{u"2 work orders • Sunday 00:00-22:00"_s});
    EXPECT_EQ(labelTexts(screen, "trafficBanWarningTitle"), (QStringList{u"CB 7000 KT / WO WO-1"_s, u"PB 1234 AA / WO WO-2"_s}));
    EXPECT_NE(screen->findChild<QWidget*>(u"trafficBanGroupWarningIcon"_s), nullptr) << "no alert country yet";

    // Germany alone: only its night ban matches, so the card says so until the switch is on.
    filter->setCurrentIndex(2);
    emit filter->activated(2);
    ASSERT_TRUE(testing::eventuallyChild<QLabel>(screen, "trafficBanWarningsEmpty", [](QLabel* l) {
        return l->text().startsWith(u"Only routine night bans"_s);
    }));
    EXPECT_FALSE(screen->findChild<QPushButton*>(u"trafficBanAlertChip-AT"_s) == nullptr) << "chips stay";
    testing::child<QCheckBox>(screen, "trafficBanNightSwitch")->click();
    ASSERT_TRUE(testing::eventually([&] { return labelTexts(screen, "trafficBanGroupTitle") == QStringList{u"Germany on 20 Dec 2026"_s}; }));
    EXPECT_TRUE(screen->showsRoutineNightBans());

    // Back to all: the Austrian group opens to its rows, and "Open" replaces the location.
    filter = testing::child<QComboBox>(screen, "trafficBanCountryFilter");
    filter->setCurrentIndex(0);
    emit filter->activated(0);
    ASSERT_TRUE(testing::eventually([&] { return labelTexts(screen, "trafficBanGroupTitle").size() == 2; }));
    auto* group = testing::child(screen, "trafficBanWarningGroup-AT-2026-12-20");
    auto* rows = testing::child(group, "trafficBanGroupRows");
    EXPECT_FALSE(rows->isVisible());
    testing::click(testing::child<QPushButton>(group, "trafficBanWarningGroupHeader"));
    EXPECT_TRUE(rows->isVisible());
    testing::click(testing::child<QPushButton>(testing::child(rows, "trafficBanWarningRow0"), "trafficBanWarningOpen"));
    EXPECT_EQ(navigations, QStringList{u"/transport/work-orders/edit-trip/"_s + firstTrip});

    // Links: the site without an address, a country's detail page from its card.
    testing::click(testing::child<QPushButton>(screen, "trafficBanPanelOpen"));
    for (TrafficBanCountryCard* card : screen->findChildren<TrafficBanCountryCard*>(u"trafficBanCountryCard"_s)) {
        if (card->property("countryCode").toString() == u"DE"_s) {
            EXPECT_FALSE(card->isTappable());
        }
        if (card->property("countryCode").toString() == u"AT"_s)
            testing::click(card);
    }
    ASSERT_TRUE(testing::eventually([&] { return links.opened.size() == 2; }));
    EXPECT_EQ(links.opened, (QList<QUrl>{QUrl(u"https://bans.example/"_s), QUrl(u"https://bans.example/austria.traffic_ban.details"_s)}));
}

TEST_F(TrafficBansScreenTest, AlertChipsAreSavedToTheServerAndARefusalKeepsThem)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Traffic notification preference save failed"));
    auto window = testing::makeWindow(QSize(1000, 1400));
    TrafficBansScreen* screen = show(*window);
    ASSERT_TRUE(testing::eventually([&] { return account->read(trafficBanAlertCodesProvider).isEmpty(); }));

    testing::click(testing::child<QPushButton>(screen, "trafficBanAlertChip-AT"));
    ASSERT_TRUE(testing::eventuallyChild<QPushButton>(screen, "trafficBanAlertChip-AT", [](QPushButton* b) { return b->isChecked(); }, 10000));
    EXPECT_EQ(serverAlertCodes(), u"AT"_s);
    // An alert country turns its group red.
    ASSERT_TRUE(testing::eventuallyChild(screen, "trafficBanGroupAlertIcon", [](QWidget*) { return true; }));

    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/set_erp_push_countries"}, {"status", 500},
        {"code", "XX000"}, {"message", "push down"}, {"times", 1}});
    testing::click(testing::child<QPushButton>(screen, "trafficBanAlertChip-DE"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(testing::child<QPushButton>(screen, "trafficBanAlertChip-DE")->isChecked()) << "shows the stored set";
    // The change ends refused: the server and the chips still hold Austria alone.
    testing::click(testing::child<QPushButton>(screen, "trafficBanAlertChip-AT"));
    ASSERT_TRUE(testing::eventually([&] { return serverAlertCodes().isEmpty(); }, 10000));
    ASSERT_TRUE(testing::eventuallyChild<QPushButton>(screen, "trafficBanAlertChip-AT", [](QPushButton* b) { return !b->isChecked(); }));
    EXPECT_FALSE(testing::child<QPushButton>(screen, "trafficBanAlertChip-DE")->isChecked());
}

TEST_F(TrafficBansScreenTest, NarrowPageHasItsOwnRefreshAndRefreshLoadsAgain)
{
    auto window = testing::makeWindow(QSize(599, 1200));
    TrafficBansScreen* screen = show(*window);
    EXPECT_TRUE(screen->isNarrow());
    EXPECT_TRUE(testing::child<QToolButton>(screen, "trafficBansRefresh")->isVisible());
    // The refresh icon stands out from the bar in either theme, after a switch too.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const QColor ink = QColor::fromRgb(testing::iconInk(testing::child<QToolButton>(screen, "trafficBansRefresh")->icon()));
        EXPECT_GE(testing::contrastRatio(ink, themeOf(screen).scheme.surface), 4.5) << qPrintable(suffix);
    });
    seed.exec(u"update public.trips set status = 'completed' where company_id = $1 and trip_number = 'WO-2'"_s,
        Json::array({companyId.toStdString()}));
    auto* panel = testing::child<TrafficBanRestrictionsPanel>(screen, "trafficBanRestrictionsPanel");
    const int loads = panel->loadCount();
    testing::click(testing::child<QToolButton>(screen, "trafficBansRefresh"));
    // The page's indicator stays until the warnings are worked out again.
    EXPECT_TRUE(screen->isRefreshing());
    ASSERT_TRUE(testing::eventually([&] { return !screen->isRefreshing(); }, 15000));
    EXPECT_EQ(labelTexts(screen, "trafficBanGroupSubtitle"), QStringList{u"1 work order • Sunday 00:00-22:00"_s});
    EXPECT_EQ(panel->loadCount(), loads) << "the panel keeps its request";

    screen->resize(600, 1200);
    window->resize(600, 1200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isNarrow());
    EXPECT_FALSE(testing::child<QToolButton>(screen, "trafficBansRefresh")->isVisible());
}

TEST_F(TrafficBansScreenTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1000, 1300));
    TrafficBansScreen* screen = show(*window);
    testing::click(testing::child<QPushButton>(testing::child(screen, "trafficBanWarningGroup-AT-2026-12-20"), "trafficBanWarningGroupHeader"));
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        testing::eventuallyChild(screen, "trafficBanWarningsCard", [](QWidget*) { return true; });
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"traffic-bans-page-%1.png"_s.arg(suffix))));
    });
}

// The calendar's cards name the countries, the kinds of ban and the weekdays in the page's
// language; the calendar itself is English, and a country the table does not know keeps its name.
TEST_F(TrafficBansScreenTest, TheCountryCardsSpeakThePagesLanguage)
{
    const struct {
        Language language;
        QStringList cards; // name | periods, in the calendar's order
        QString chip;      // Austria's alert chip
        QString group;     // the title of Austria's warnings
    } cases[] = {
        {Language::english, {u"Austria|Sunday 00:00-22:00"_s, u"Germany|Night driving 22:00-05:00"_s, u"Atlantis|All day"_s},
            u"Austria alerts"_s, u"Austria on 20 Dec 2026"_s},
        {Language::bulgarian, {u"Австрия|Неделя 00:00-22:00"_s, u"Германия|Нощно движение 22:00-05:00"_s, u"Atlantis|Цял ден"_s},
            u"Известия за Австрия"_s, u"Австрия на 20 дек 2026"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language == Language::english ? "English" : "Bulgarian");
        auto window = testing::makeWindow(QSize(1000, 1300), c.language);
        TrafficBansScreen* screen = show(*window);
        QStringList cards;
        ASSERT_TRUE(testing::eventually([&] {
            cards.clear();
            for (QWidget* card : screen->findChildren<QWidget*>(u"trafficBanCountryCard"_s))
                cards.append(testing::child<QLabel>(card, "trafficBanCountryName")->text() + u'|'
                    + testing::child<QLabel>(card, "trafficBanCountryPeriods")->text());
            return cards.size() == 3;
        }));
        EXPECT_EQ(cards, c.cards);
        QStringList chips;
        for (QPushButton* chip : testing::child(screen, "trafficBanAlertChips")->findChildren<QPushButton*>())
            chips.append(chip->text());
        EXPECT_TRUE(chips.contains(c.chip)) << chips.join(u", "_s).toStdString();
        EXPECT_EQ(testing::child<QLabel>(testing::child(screen, "trafficBanWarningGroup-AT-2026-12-20"), "trafficBanGroupTitle")->text(),
            c.group);
    }
}

// The panel over a loader of its own: the request it holds, Retry and its three bodies.
TEST(TrafficBanRestrictionsPanel, HoldsItsRequestAcrossCollapseAndRetriesOnDemand)
{
    testing::ensureFonts();
    int calls = 0;
    bool fail = true;
    TrafficBanCalendar calendar;
    calendar.fetchedAt = QDateTime(QDate(2026, 12, 19), QTime(10, 30));
    calendar.validTo = QDate(2026, 12, 31);
    calendar.days = {{QDate(2026, 12, 20), u"Sunday"_s,
        {{u"Austria"_s, u"AT"_s, {u"Sunday 00:00-22:00"_s, u"Holiday 07:00-20:00"_s}, std::nullopt},
            {u"Germany"_s, u"DE"_s, {}, std::nullopt}, {u"Italy"_s, u"IT"_s, {}, std::nullopt}}}};
    auto loader = [&]() -> QCoro::Task<TrafficBanCalendar> {
        ++calls;
        if (fail)
            throw TrafficBanCacheException(u"Traffic Ban cache is empty"_s);
        co_return TrafficBanCalendar(calendar); // a copy: the test reads it again
    };
    QList<std::optional<QUrl>> opened;
    auto window = testing::makeWindow(QSize(1000, 640));
    auto* panel = new TrafficBanRestrictionsPanel(loader, [] { return QDate(2026, 12, 19); },
        [&](std::optional<QUrl> link) { opened.append(link); }, window.get());
    panel->resize(1000, 640);
    window->show();
    ASSERT_TRUE(testing::eventuallyChild<QLabel>(panel, "trafficBanPanelErrorDetails", [](QLabel* l) { return l->text() == u"Traffic Ban cache is empty"_s; }));
    EXPECT_EQ(testing::child<QLabel>(panel, "trafficBanPanelErrorText")->text(), u"Could not load Traffic Ban restrictions."_s);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"traffic-ban-panel-error-%1.png"_s.arg(suffix))));
    });
    // The theme and language changes built the body again; the old one goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing::click(testing::child<QPushButton>(panel, "trafficBanPanelErrorOpen"));
    EXPECT_EQ(opened, (QList<std::optional<QUrl>>{std::nullopt}));

    panel->setExpanded(false);
    panel->setExpanded(true);
    EXPECT_EQ(calls, 1) << "collapsing and expanding do not ask again";
    fail = false;
    testing::click(testing::child<QPushButton>(panel, "trafficBanPanelRetry"));
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(testing::eventuallyChild(panel, "trafficBanCalendarView", [](QWidget*) { return true; }));
    EXPECT_EQ(labelTexts(panel, "trafficBanUpdated"), QStringList{u"Updated 19.12 10:30"_s});
    EXPECT_TRUE(labelTexts(panel, "trafficBanCachedBadge").isEmpty()) << "valid until after today";
    EXPECT_EQ(labelTexts(panel, "trafficBanDayTitle"), QStringList{u"20.12.2026, Sunday"_s});
    EXPECT_EQ(labelTexts(panel, "trafficBanDayCount"), QStringList{u"3"_s});
    EXPECT_TRUE(labelTexts(panel, "trafficBanCountryPeriods").contains(u"Sunday 00:00-22:00; Holiday 07:00-20:00"_s));
    // The cards per row follow the block's own width.
    auto loose = testing::makeWindow(QSize(1200, 400));
    auto* block = new TrafficBanDayBlock(calendar.days.first(), loose.get());
    loose->show();
    struct Width {
        int width;
        int columns;
    };
    for (const Width w : {Width{1000, 4}, Width{899, 3}, Width{419, 1}, Width{420, 2}, Width{660, 3}}) {
        block->resize(w.width, 200);
        EXPECT_EQ(block->columns(), w.columns) << w.width;
    }
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"traffic-ban-panel-%1.png"_s.arg(suffix))));
        // The day's count reads on its pill: its figure stands out from the ground by at least 4.5:1.
        QCoreApplication::processEvents();
        auto* count = testing::child<QLabel>(panel, "trafficBanDayCount");
        const QImage pill = count->grab().toImage();
        const QColor ground = pill.pixelColor(pill.width() / 2, 2);
        double strongest = 1;
        for (int y = 0; y < pill.height(); ++y)
            for (int x = pill.width() / 4; x < pill.width() * 3 / 4; ++x)
                strongest = std::max(strongest, testing::contrastRatio(ground, pill.pixelColor(x, y)));
        EXPECT_GE(strongest, 4.5) << suffix.toStdString();
    });
    testing::click(testing::child(panel, "trafficBanPanelToggle"));
    EXPECT_FALSE(panel->isExpanded());
    EXPECT_EQ(calls, 2);
}

TEST(TrafficBanRestrictionsPanel, LoadingPicture)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 600));
    auto never = []() -> QCoro::Task<TrafficBanCalendar> {
        // Never answers while the picture is taken.
        QTimer timer;
        timer.start(std::chrono::hours(1));
        co_await nextSignal(&timer, &QTimer::timeout);
        co_return TrafficBanCalendar{};
    };
    auto* panel = new TrafficBanRestrictionsPanel(never, [] { return QDate(2026, 12, 19); }, [](std::optional<QUrl>) {}, window.get());
    panel->resize(900, 600);
    window->show();
    EXPECT_EQ(testing::child<QLabel>(panel, "trafficBanPanelLoadingText")->text(), u"Loading traffic restrictions..."_s);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"traffic-ban-panel-loading-%1.png"_s.arg(suffix))));
        // The panel's outline follows the theme: set once, it stayed the light theme's near-white
        // around the dark panel.
        QCoreApplication::processEvents();
        const QImage drawn = panel->grab().toImage();
        EXPECT_EQ(drawn.pixel(0, drawn.height() / 2), AppPalette::of(panel).neutral200.rgb()) << qPrintable(suffix);
    });
}

} // namespace
} // namespace quorvane


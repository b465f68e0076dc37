// The GPS loading-visit chip on its own (checking, no visits, a typical time; quiet without the
// status) and in the address book's detail panel with a typical time and an excluded visit,
// pictured in both themes and languages. The work orders and their tracks are in memory.

#include "PartnersAccountTest.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ItemListView.h"
#include "domain/tests/catalogue/TripStops.h"
#include "partners/api/AddressProviders.h"
#include "partners/tests/InMemoryGpsStores.h"
#include "partners/ui/AddressBookScreen.h"
#include "partners/ui/GpsLoadingVisitBadge.h"
#include "testing/UrlRecorder.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <coroutine>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Json = nlohmann::json;
using testing::child;
using testing::eventually;

// Microseconds in a minute. It must be 64-bit: 65 minutes are 3,900,000,000 microseconds, which no
// longer fit in 32 bits.
constexpr std::int64_t kMinute = 60LL * 1000000;
// Serves both as the address of the work orders' loading stop and as that of the saved address
// row. The two must stay equal, or the panel would find no visits for the row.
const QString kPlace = u"Sofia, Iskar 1"_qs;
constexpr double kLat = 42.697708;
constexpr double kLng = 23.321868;

// Holds the work-order reads until it is opened.
struct Gate {
    bool open = false;
    // Handles of the suspended coroutines; the gate resumes them but never destroys them.
    std::vector<std::coroutine_handle<>> waiting;
    // The awaiter refers back to this gate, so the gate must outlive the wait. If it's already
    // open, the caller goes on without suspending.
    auto wait()
    {
        struct Awaiter {
            Gate& gate;
            bool await_ready() const { return gate.open; }
            void await_suspend(std::coroutine_handle<> handle) { gate.waiting.push_back(handle); }
            void await_resume() const {}
        };
        return Awaiter{*this};
    }
    void release()
    {
        // Opened before anyone is resumed, so a coroutine that waits again passes straight
        // through. Taking the list out first leaves it empty: the loop runs over its own list, and
        // a second release resumes nobody twice.
        open = true;
        for (std::coroutine_handle<> handle : std::exchange(waiting, {}))
            handle.resume();
    }
};

// A loading stop at the place two days ago, and a track that stays `insideMinutes` within 500 m.
TripWithTrack visited(const QString& id, double insideMinutes)
{
    // Two days back leaves even the nine-hour track wholly in the past, so the stop counts as
    // already planned.
    const Instant planned = Instant::fromDateTime(QDateTime::currentDateTimeUtc().addDays(-2));
    TripWithTrack t;
    t.trip.id = id;
    t.trip.activities = {testing::tripStop(TripActivityType::loading, kPlace, planned, kLat, kLng)};
    // Only the latitude moves, at about 111,000 m to the degree: 500 m is roughly 0.0045 degrees
    // north of the stop.
    const auto at = [&](double minutes, double metres) {
        GpsHistoryPoint p;
        p.happens = planned.addMicros(std::int64_t(minutes * kMinute));
        p.position = LatLng{kLat + metres / 111000.0, kLng};
        return p;
    };
    // The track has to begin and end 3 km away, so that both an arrival and a departure can be
    // seen. With 70 minutes the inside points run from 0 to 70 in steps of ten and the last
    // outside point is at 80. Lengths should be multiples of ten, or the final inside point falls
    // short of the length.
    t.points.append(at(-10, 3000));
    for (double m = 0; m <= insideMinutes; m += 10)
        t.points.append(at(m, 500));
    t.points.append(at(insideMinutes + 10, 3000));
    return t;
}

class GpsLoadingVisitBadgeTest : public testing::PartnersAccountTest {
protected:
    void start(QList<TripWithTrack> tracked)
    {
        auto overrides = testing::overrideLoadingVisitSources(stores, trips);
        // The source captures its own shared pointers to the gate and the list. It reads the list
        // only after the gate opens, so the work orders appended below are seen although the
        // source was built before them.
        overrides.push_back(loadingVisitTripsProvider.overrideWithValue(
            LoadingVisitTripSource([gate = gate, trips = trips](QString, Instant) -> QCoro::Task<QList<Trip>> {
                co_await gate->wait();
                co_return *trips;
            })));
        for (const TripWithTrack& t : tracked) {
            trips->append(t.trip);
            stores->stored.insert(t.trip.id, t.points);
        }
        // Signing in comes last, once the work orders and tracks are stored, and it takes the
        // overrides over.
        signIn(u"Loading Visits"_qs, u"visits"_qs, std::move(overrides));
    }

    // Shared, because the provider overrides work on these same objects while the tests go on
    // changing and inspecting them.
    std::shared_ptr<testing::InMemoryGpsStores> stores = std::make_shared<testing::InMemoryGpsStores>();
    std::shared_ptr<QList<Trip>> trips = std::make_shared<QList<Trip>>();
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(GpsLoadingVisitBadgeTest, ChecksThenSaysThereAreNoVisitsOnlyWhenAskedTo)
{
    // The gate stays closed, so the badges are caught in the middle of their check.
    start({});
    auto window = testing::makeWindow(QSize(520, 200));
    auto* layout = new QVBoxLayout(window.get());
    auto* withStatus = new GpsLoadingVisitBadge(*account, u"Nowhere Ltd"_qs, std::nullopt, std::nullopt, true, window.get());
    auto* quiet = new GpsLoadingVisitBadge(*account, u"Nowhere Ltd"_qs, std::nullopt, std::nullopt, false, window.get());
    // It has coordinates and asks for the status, yet stays hidden: an address of spaces alone
    // leaves nothing to check.
    auto* blank = new GpsLoadingVisitBadge(*account, u"   "_qs, kLat, kLng, true, window.get());
    for (QWidget* badge : {static_cast<QWidget*>(withStatus), static_cast<QWidget*>(quiet), static_cast<QWidget*>(blank)})
        layout->addWidget(badge);
    window->show();
    QCoreApplication::processEvents();

    EXPECT_TRUE(withStatus->isVisible());
    EXPECT_EQ(child<QLabel>(withStatus, "gpsLoadingVisitText")->text(), u"Checking GPS loading history"_qs);
    EXPECT_TRUE(child<QProgressBar>(withStatus, "gpsLoadingVisitBusy")->isVisible());
    EXPECT_FALSE(quiet->isVisible());
    EXPECT_FALSE(blank->isVisible());

    gate->release();
    // The answer arrives through the event loop after the release, so the text is polled for and
    // not read at once.
    ASSERT_TRUE(eventually([&] {
        return child<QLabel>(withStatus, "gpsLoadingVisitText")->text() == u"No completed GPS loading visits yet"_qs;
    }));
    EXPECT_FALSE(child<QProgressBar>(withStatus, "gpsLoadingVisitBusy")->isVisible());
    EXPECT_TRUE(withStatus->toolTip().isEmpty());
    EXPECT_FALSE(quiet->isVisible());
    // The text is read straight after the switch, so an existing badge must retranslate itself at
    // once, without a new read.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(child<QLabel>(withStatus, "gpsLoadingVisitText")->text(), u"Все още няма завършени GPS престои за товарене"_qs);
}

TEST_F(GpsLoadingVisitBadgeTest, TheDetailPanelShowsTheTypicalLoadingTime)
{
    // Opened before signing in, since this test is about the result and not the waiting state.
    gate->open = true;
    const TripWithTrack counted = visited(u"w1"_qs, 70);
    // Nine hours inside is past the eight-hour limit, so this visit must be left out of the
    // average and show up only in the tooltip's count.
    const TripWithTrack tooLong = visited(u"w2"_qs, 9 * 60);
    start({counted, tooLong});
    // The expected average comes from the same calculation over the same tracks, so the test
    // follows how the chip presents it. The two checks below make sure that one visit counts and
    // one is excluded before the average is dereferenced.
    const LoadingVisitStatistics expected = computeLoadingVisitStatistics(kPlace, {counted, tooLong});
    ASSERT_EQ(expected.visitMicros.size(), 1);
    ASSERT_EQ(expected.excludedOverLimit, 1);
    seed.exec(u"insert into public.addresses (company_id, company_name, address, lat, lng) "
              "values ($1, 'Acme Depot', $2, $3, $4)"_qs,
        Json::array({companyId.toStdString(), kPlace.toStdString(), kLat, kLng}));

    // Declared before the window, so it's destroyed after the screen that holds a pointer to it.
    testing::UrlRecorder opener;
    auto window = testing::makeWindow(QSize(1200, 760));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new AddressBookScreen({account.get(), &opener, nullptr, nullptr}, window.get());
    layout->addWidget(screen);
    window->setAutoFillBackground(true);
    window->show();
    QCoreApplication::processEvents();
    // Looked up anew on each attempt, as the list may not exist yet. It must have a row before the
    // click, or the index would be invalid.
    ItemListView* rows = nullptr;
    ASSERT_TRUE(eventually([&] {
        rows = screen->findChild<ItemListView*>(u"addressRows"_qs);
        return rows && rows->isVisible() && rows->model()->rowCount() > 0;
    }));
    testing::click(rows, rows->model()->index(0, 0));

    // Searches for the badge on each call, because the page replaces its panel on a language
    // change and a kept pointer would go stale. A missing or hidden badge gives an empty text, so
    // waiting is a plain comparison.
    const auto badgeText = [&] {
        auto* badge = screen->findChild<QFrame*>(u"gpsLoadingVisitBadge"_qs);
        auto* text = badge ? badge->findChild<QLabel*>(u"gpsLoadingVisitText"_qs) : nullptr;
        return text && badge->isVisible() ? text->text() : QString();
    };
    // The wording has no singular, so a single visit reads "1 GPS visits".
    const QString english = u"Typical loading: "_qs + loadingDurationText(*expected.averageMicros, true) + u" · 1 GPS visits"_qs;
    ASSERT_TRUE(eventually([&] { return badgeText() == english; })) << badgeText().toStdString();
    EXPECT_EQ(screen->findChild<QFrame*>(u"gpsLoadingVisitBadge"_qs)->toolTip(),
        u"Average from 1 completed GPS visits. 1 visits over 8 hours were excluded."_qs);

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const bool bulgarian = suffix.endsWith(u"bg"_qs);
        const QString wanted = bulgarian ? u"Обичайно товарене: "_qs + loadingDurationText(*expected.averageMicros, false)
                + u" · 1 GPS посещения"_qs
                                         : english;
        // The page rebuilds its panel in the new language after the switch; wait for all of it.
        const QString cardTitle = bulgarian ? u"Детайли за локацията"_qs : u"Location Details"_qs;
        // A failed assertion leaves only this call of the lambda, before its picture is taken.
        ASSERT_TRUE(eventually([&] {
            bool titled = false;
            for (QLabel* label : screen->findChildren<QLabel*>())
                titled = titled || (label->isVisible() && label->text() == cardTitle);
            // This label belongs to another part of the panel; waiting for it keeps a half-filled
            // panel out of the picture.
            auto* usages = screen->findChild<QLabel*>(u"customersEmpty"_qs);
            return titled && usages && usages->isVisible() && badgeText() == wanted;
        })) << badgeText().toStdString();
        // Lets pending layout and paint events run before the window is grabbed.
        QCoreApplication::processEvents();
        if (bulgarian) {
            EXPECT_EQ(screen->findChild<QFrame*>(u"gpsLoadingVisitBadge"_qs)->toolTip(),
                u"Средно от 1 завършени GPS посещения. Изключени са 1 посещения над 8 часа."_qs);
        }
        EXPECT_TRUE(window->grab().save(
            QDir(testing::screenshotDir()).filePath(u"address-detail-gps-visits-"_qs + suffix + u".png"_qs)));
    });
    EXPECT_EQ(stores->linkFetches, 0) << "the stored tracks answered; no provider was asked";
}

TEST(GpsLoadingVisitTexts, TheChipsWordsInBothLanguages)
{
    LoadingVisitStatistics s;
    // The texts are made from the statistics alone, so no service or widget is needed. 65 minutes
    // split into 1 hour and 5 minutes, and the tooltip names the excluded visits even when there
    // are 0.
    s.visitMicros = {65 * kMinute, 65 * kMinute, 65 * kMinute};
    s.averageMicros = 65 * kMinute;
    EXPECT_EQ(typicalLoadingText(s, Language::english), u"Typical loading: 1h 5m · 3 GPS visits"_qs);
    EXPECT_EQ(typicalLoadingText(s, Language::bulgarian), u"Обичайно товарене: 1 ч 5 мин · 3 GPS посещения"_qs);
    EXPECT_EQ(typicalLoadingTooltip(s, Language::english),
        u"Average from 3 completed GPS visits. 0 visits over 8 hours were excluded."_qs);
}

} // namespace
} // namespace quorvane

// The "Predictive ETA" card and its texts: instants in the destination's zone beside the
// computer's own (its zone pinned through TZ), durations, distances, the rest plan, the stale
// note and the two layouts, read from the card's widgets by their names; and its pictures.

#include "core/models/RecordJson.h"
#include "core/tests/ui/UiTestSupport.h"
#include "gps/eta/EtaTimeTexts.h"
#include "gps/eta/ui/EtaPredictionBlock.h"
#include "testing/LocalTimeZone.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// The parse result is dereferenced without a check, so pass only well-formed ISO literals here.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// The computer's zone for one test.
struct LocalZone {
    // Holds the pinned zone for as long as the struct lives. The default locale set below is
    // process-wide and is not put back here; every LocalZone sets the same one, so nesting them
    // changes only the zone.
    testing::LocalTimeZone zone;
    explicit LocalZone(const char* name) : zone(name) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
};

QString shown(const QWidget* root, const char* name)
{
    const QLabel* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : u"<none>"_s;
}

// The base row that every test varies through details and expires. Its numbers agree with each
// other: arrival at 08:00 against a 09:00 deadline gives the margin of 3600 s. By default it
// expires ten minutes after it was read.
EtaPrediction prediction(Json details = Json::object(), const char* expires = "2025-07-01T07:10:00Z")
{
    Json row{{"target_deadline_at", "2025-07-01T09:00:00Z"}, {"predicted_arrival_at", "2025-07-01T08:00:00Z"},
        {"route_distance_meters", 81234}, {"traffic_delay_seconds", 300}, {"projected_break_seconds", 2700},
        {"margin_seconds", 3600}, {"status", "on_time"}, {"expires_at", expires}, {"details", details}};
    EtaPrediction prediction = records::fromJson<EtaPrediction>(row);
    prediction.readAt = at("2025-07-01T07:00:00Z");
    return prediction;
}

TEST(EtaTexts, ZonesDurationsAndDistances)
{
    LocalZone sofia("Europe/Sofia");
    // Sofia is on summer time in July, so 08:00 UTC becomes 11:00 with offset +3.
    const auto summer = formatArrivalInDestinationZone(at("2025-07-01T08:00:00Z"), u"Europe/Sofia"_s, u"dd MMM, HH:mm"_s);
    ASSERT_TRUE(summer);
    EXPECT_EQ(summer->text, u"01 Jul, 11:00 EEST (UTC+3)"_s);
    EXPECT_FALSE(summer->localText) << "the computer is in the same zone";
    // The spaces around the name must not stop the zone from being found, and a half-hour offset
    // must keep its minutes.
    EXPECT_EQ(formatArrivalInDestinationZone(at("2025-07-01T08:00:00Z"), u" Asia/Kolkata "_s)->offsetText, u"UTC+5:30"_s);
    // An unknown zone, a blank one and a missing instant each give no result instead of a guessed
    // time.
    EXPECT_FALSE(formatArrivalInDestinationZone(at("2025-07-01T08:00:00Z"), u"Mars/Olympus"_s));
    EXPECT_FALSE(formatArrivalInDestinationZone(at("2025-07-01T08:00:00Z"), u"  "_s));
    EXPECT_FALSE(formatArrivalInDestinationZone(std::nullopt, u"Europe/Sofia"_s));
    // Unlike the formatter above, this one always has a text to show: with an unusable zone it
    // falls back to the unshifted UTC time.
    EXPECT_EQ(etaInstantText(at("2025-07-01T08:00:00Z"), u"Mars/Olympus"_s, u"dd MMM, HH:mm"_s), u"01 Jul, 08:00 UTC"_s);
    {
        // Overrides the Sofia zone for this block only. With the computer at UTC+2 the same
        // instant reads 10:00 locally, so a local text now appears.
        LocalZone berlin("Europe/Berlin");
        const auto there = formatArrivalInDestinationZone(at("2025-07-01T08:00:00Z"), u"Europe/Sofia"_s, u"HH:mm"_s);
        ASSERT_TRUE(there && there->localText);
        EXPECT_EQ(*there->localText, u"10:00 CEST (UTC+2)"_s);
    }

    struct Duration {
        std::optional<qint64> seconds;
        const char* plain;
        const char* signedText;
    };
    // Minutes are padded only behind an hour: 3900 s is 1h and 300 s, hence "1h 05m", while 300 s
    // alone is "5m". The signed form adds a plus to zero as well, and a missing value is a dash in
    // both.
    const Duration durations[] = {{3900, "1h 05m", "+1h 05m"}, {300, "5m", "+5m"}, {-600, "-10m", "-10m"},
        {-1260, "-21m", "-21m"}, {7200, "2h 00m", "+2h 00m"}, {0, "0m", "+0m"}, {std::nullopt, "-", "-"}};
    for (const Duration& item : durations) {
        EXPECT_EQ(etaPlainDuration(item.seconds), QString::fromLatin1(item.plain));
        EXPECT_EQ(etaSignedDuration(item.seconds), QString::fromLatin1(item.signedText));
    }
    EXPECT_EQ(etaDistance(1234400), u"1 234 km"_s);
    // Metres are rounded to the nearest kilometre with the half going up, so 500 m is not shown as
    // 0 km.
    EXPECT_EQ(etaDistance(500), u"1 km"_s);
    EXPECT_EQ(etaDistance(std::nullopt), u"-"_s);

    const Instant now = at("2025-07-01T08:00:00Z");
    EXPECT_EQ(etaTimeToDestination(now.addSecs(90 * 60), now, Language::english), u"Time to destination: 1h 30m"_s);
    // Seconds are dropped, not rounded: 59 s still reads 0m.
    EXPECT_EQ(etaTimeToDestination(now.addSecs(59), now, Language::english), u"Time to destination: 0m"_s);
    // A past arrival switches to the "passed" wording with a positive duration. Whole hours lose
    // their minutes here, unlike "2h 00m" from etaPlainDuration.
    EXPECT_EQ(etaTimeToDestination(now.addSecs(-2 * 3600), now, Language::english), u"Passed by 2h"_s);
    EXPECT_EQ(etaTimeToDestination(now.addSecs(-2 * 3600), now, Language::bulgarian), u"Подминато с 2h"_s);
}

TEST(EtaTexts, RestPlanCompactAndDetailed)
{
    // With neither breaks nor a daily rest there is no plan at all, not an empty one.
    EXPECT_FALSE(etaRestPlan(prediction({{"breakCount", 0}, {"dailyRestSeconds", 0}}), Language::english));
    EXPECT_EQ(etaRestPlan(prediction({{"breakCount", 2}, {"dailyRestSeconds", 32400}}), Language::english)->compactLine,
        u"2 x 45m breaks  ·  9h normal rest"_s);
    // The same nine hours (32400 s) turn from normal to reduced through the flag alone, not
    // through their length.
    EXPECT_EQ(etaRestPlan(prediction({{"breakCount", 2}, {"dailyRestSeconds", 32400}, {"usedShortDailyRest", true}}),
                  Language::english)->compactLine,
        u"2 x 45m breaks  ·  9h reduced rest"_s);
    // Elapsed and remaining add up to the required 11 hours: 3600 + 36000 = 39600.
    const Json resting{{"restInProgressAtCalculation", true}, {"dailyRestRequiredSeconds", 39600},
        {"dailyRestElapsedSeconds", 3600}, {"dailyRestRemainingSeconds", 36000}};
    const auto detailed = etaRestPlan(prediction(resting), Language::english);
    ASSERT_TRUE(detailed && detailed->detailed);
    EXPECT_EQ(detailed->lines, (QStringList{u"Regular daily rest in progress (11h 00m)"_s, u"1h 00m completed · 10h 00m remaining"_s,
                                   u"No additional 45m driving break expected on this route"_s}));
    Json done = resting;
    // Zero remaining is what marks the rest as complete; the elapsed hour is left as it was,
    // although it is shorter than the required time.
    done["dailyRestRemainingSeconds"] = 0;
    EXPECT_EQ(etaRestPlan(prediction(done), Language::english)->lines.value(1), u"Qualified rest complete (1h 00m)"_s);
    Json reset = resting;
    reset["countersResetBeforeDeparture"] = true;
    // The count is a string on purpose: it must be read as the number 2.
    reset["breakCount"] = "2";
    reset["currentDailyDrivingSeconds"] = 3600;
    reset["dailyDrivingLimitSeconds"] = 32400;
    EXPECT_EQ(etaRestPlan(prediction(reset), Language::bulgarian)->lines,
        (QStringList{u"Дневно шофиране: 1h 00m от 9h 00m"_s, u"Тече нормална дневна почивка (11h 00m)"_s,
            u"Изминали 1h 00m · остават 10h 00m"_s, u"След почивката: нов период на шофиране · 4 ч. 30 мин. до следващата пауза"_s,
            u"Очаквани допълнителни 45-минутни паузи: 2"_s}));
}

// The window owns the layout and, once inserted, the card. It is declared first because the
// layout's initialiser needs it.
struct CardFixture {
    std::unique_ptr<QWidget> window = testing::makeWindow(QSize(640, 900));
    QVBoxLayout* layout = new QVBoxLayout(window.get());
    QWidget* card = nullptr;
    // The stretch takes the spare height, and cards are inserted above it.
    CardFixture() { layout->addStretch(1); }

    // Takes over the fresh card and deletes the previous one, so pointers to widgets of an earlier
    // card are dead after this call. On the first call card is null and the delete does nothing.
    void show(QWidget* fresh)
    {
        delete card;
        card = fresh;
        layout->insertWidget(0, card);
        window->show();
        // Lets pending layout and resize events run, so the card has its real width before a test
        // looks at it.
        QCoreApplication::processEvents();
    }
};

TEST(EtaBlock, TheCardShowsTheArrivalInTheDestinationZone)
{
    LocalZone berlin("Europe/Berlin");
    CardFixture f;
    const Instant now = at("2025-07-01T07:00:00Z");
    f.show(new EtaPredictionBlock(prediction({{"breakCount", 2}, {"dailyRestSeconds", 32400}}), u"Europe/Sofia"_s, now, f.window.get()));
    EXPECT_EQ(shown(f.card, "gps-eta-status"), u"On time"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-zone"), u"Destination: EEST · UTC+3"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-arrival"), u"01 Jul, 11:00 EEST"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-time-to-destination"), u"Time to destination: 1h"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-your-time"), u"Your time: 10:00 UTC+2"_s);
    // The 09:00 UTC deadline is moved to the destination's zone too, not only the arrival.
    EXPECT_EQ(shown(f.card, "gps-eta-deadline"), u"12:00 EEST"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-km-left"), u"81 km"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-margin"), u"+1h 00m"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-traffic"), u"5m"_s);
    // Comes from projected_break_seconds (2700 s), not from breakCount, which would make 90
    // minutes.
    EXPECT_EQ(shown(f.card, "gps-eta-rest-added"), u"45m"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-rest-plan"), u"Rest plan: 2 x 45m breaks  ·  9h normal rest"_s);
    // At 07:00 the prediction still has ten minutes before it expires.
    EXPECT_EQ(shown(f.card, "gps-eta-stale"), u"<none>"_s);
    EXPECT_NE(f.card->findChild<QWidget*>(u"gps-eta-wide-layout"_s), nullptr) << "600 px and more: side by side";
    // The same card must change its layout on resize. findChild also finds hidden widgets, so the
    // null below means the wide one is gone, not merely hidden. The window stays this narrow for
    // the rest of the test.
    f.window->resize(420, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.card->findChild<QWidget*>(u"gps-eta-wide-layout"_s), nullptr);
    EXPECT_NE(f.card->findChild<QWidget*>(u"gps-eta-narrow-layout"_s), nullptr);

    // Unknown zone: the warning, every instant in UTC; an expired prediction is stale; a window.
    f.show(new EtaPredictionBlock(prediction({{"appointmentWindowEndAt", "2025-07-01T10:00:00Z"},
                                                 {"marginBasis", "window_end"}, {"appointmentWaitingSeconds", 1800},
                                                 {"timezoneFallbackUsed", true}}),
        std::nullopt, at("2025-07-01T07:20:00Z"), f.window.get()));
    EXPECT_EQ(shown(f.card, "gps-eta-zone"), u"Destination timezone not yet available - showing UTC"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-arrival"), u"01 Jul, 08:00 UTC"_s);
    // The window opens at the row's deadline and ends at appointmentWindowEndAt from the details.
    EXPECT_EQ(shown(f.card, "gps-eta-deadline"), u"09:00 UTC  →  10:00 UTC"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-waiting"), u"Wait for opening: 30m"_s);
    // Without a destination zone there is no local time line, even though the computer's zone
    // differs from UTC.
    EXPECT_EQ(shown(f.card, "gps-eta-your-time"), u"<none>"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-zone-estimated"), u"Destination timezone estimated from the stop location"_s);
    // The card was given 07:20 as the current time, ten minutes past the expiry.
    EXPECT_EQ(shown(f.card, "gps-eta-stale"), u"Prediction is stale"_s);

    // The flag chooses between the text for a running calculation and the one for no prediction;
    // true is the running one.
    f.show(EtaPredictionBlock::placeholder(true, f.window.get()));
    EXPECT_EQ(shown(f.card, "gps-eta-status"), u"Unknown"_s);
    EXPECT_EQ(shown(f.card, "gps-eta-placeholder-text"), u"Calculating ETA..."_s);
    f.show(EtaPredictionBlock::placeholder(false, f.window.get()));
    EXPECT_EQ(shown(f.card, "gps-eta-placeholder-text"), u"No ETA prediction yet."_s);
}

TEST(EtaBlock, Pictures)
{
    LocalZone berlin("Europe/Berlin");
    CardFixture f;
    const Json resting{{"restInProgressAtCalculation", true}, {"dailyRestRequiredSeconds", 39600},
        {"dailyRestElapsedSeconds", 3600}, {"dailyRestRemainingSeconds", 36000}, {"breakCount", 1},
        {"countersResetBeforeDeparture", true}};
    // Each run builds a new card and saves it under its own suffix, so the pictures do not
    // overwrite each other.
    testing::inEveryThemeAndLanguage(f.window.get(), [&](const QString& suffix) {
        f.show(new EtaPredictionBlock(prediction(resting), u"Europe/Sofia"_s, at("2025-07-01T07:00:00Z"), f.window.get()));
        QCoreApplication::processEvents();
        // Checks only that the picture could be written; its content is not compared with
        // anything.
        EXPECT_TRUE(f.card->grab().save(QDir(testing::screenshotDir()).filePath(u"gps-eta-card-%1.png"_s.arg(suffix))));
    });
}

} // namespace
} // namespace quorvane

// The route estimate tile of the whole route or of one leg: its lines for known and missing
// parts in both languages, and the tile offscreen, also as a new estimate arrives while it is shown;
// pictures in both themes and languages.

#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/RouteEstimateTile.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Tests the estimate's wording first through the plain function routeEstimateTexts, then through
// the tile that shows it. The function takes optional distance, time, toll and starting stop and
// returns a title, a summary and a toll line, each compared with a table. The tile tests build
// tiles inside an offscreen window that owns them, and read the text back from child labels found
// by object name. The last test replaces the estimate after the window is shown, so there the
// probe has to be in place before setEstimate runs.
TEST(RouteEstimateTexts, TitlesPartsAndToll)
{
    // No starting stop means the whole route; a start of 2 gives "Stop 2 → Stop 3". A missing
    // distance or time drops out of the summary together with its separator, and with both missing
    // the summary is empty. 850 m keeps its decimals as 0.85 km, while 12345 m is cut to 12.3 km.
    // Zero seconds reads "0 min" without the ≈ sign, but 59 s reads "less than 1 min".
    const struct {
        std::optional<double> meters;
        std::optional<qint64> seconds;
        std::optional<double> toll;
        std::optional<int> from;
        Language language;
        const char* title;
        const char* summary;
        const char* tollLine;
    } cases[] = {
        {850, 59, std::nullopt, std::nullopt, Language::english, "Planned route", "0.85 km · ≈ less than 1 min", ""},
        {999, 0, std::nullopt, 1, Language::english, "Stop 1 → Stop 2", "0.999 km · 0 min", ""},
        {1000, 3600, 38.4, 2, Language::english, "Stop 2 → Stop 3", "1 km · ≈ 1 h", "Toll costs  €38.40"},
        {12345, 5400, std::nullopt, std::nullopt, Language::english, "Planned route", "12.3 km · ≈ 1 h 30 min", ""},
        {std::nullopt, std::nullopt, 12.0, 3, Language::english, "Stop 3 → Stop 4", "", "Toll costs  €12.00"},
        {12345, 5400, std::nullopt, 1, Language::bulgarian, "Спирка 1 → Спирка 2", "12,3 км · ≈ 1 ч 30 мин", ""},
        {std::nullopt, 120, std::nullopt, std::nullopt, Language::bulgarian, "Планиран маршрут", "≈ 2 мин", ""},
    };
    for (const auto& c : cases) {
        const RouteEstimateTexts texts = routeEstimateTexts(c.meters, c.seconds, c.toll, c.from, c.language);
        EXPECT_EQ(texts.title, QString::fromUtf8(c.title));
        // The title is streamed here to point at the failing row of the table.
        EXPECT_EQ(texts.summary, QString::fromUtf8(c.summary)) << c.title;
        EXPECT_EQ(texts.toll, QString::fromUtf8(c.tollLine)) << c.title;
    }
}

TEST(RouteEstimateTileTest, UnknownPartsSayTheEstimateIsUnavailable)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(480, 300));
    auto* layout = new QVBoxLayout(window.get());
    // 67800 s is 18 h (64800 s) plus 3000 s, hence the 18 h 50 min expected below.
    auto* whole = new RouteEstimateTile({.distanceMeters = 1702000, .drivingSeconds = 67800, .tollEuro = 38.4}, std::nullopt, window.get());
    // With just a toll the text function gives an empty summary; the tile puts its "unavailable"
    // line in that place.
    auto* unknown = new RouteEstimateTile({.tollEuro = 12.0}, 2, window.get());
    layout->addWidget(whole);
    layout->addWidget(unknown);
    layout->addWidget(new RouteEstimateTile({.distanceMeters = 392000, .drivingSeconds = 17400}, 1, window.get()));
    layout->addStretch();
    window->show();
    EXPECT_EQ(child<QLabel>(whole, "routeEstimateTitle")->text(), u"Planned route"_s);
    EXPECT_EQ(child<QLabel>(whole, "routeEstimateSummary")->text(), u"1,702 km · ≈ 18 h 50 min"_s);
    EXPECT_EQ(child<QLabel>(unknown, "routeEstimateSummary")->text(), u"Route estimate unavailable"_s);
    EXPECT_FALSE(child<QLabel>(unknown, "routeEstimateSummary")->property("known").toBool());
    EXPECT_EQ(child<QLabel>(unknown, "routeEstimateToll")->text(), u"Toll costs  €12.00"_s) << "the toll still shows";
    testing::saveThemedPictures(window.get(), u"route-estimate-tiles"_s);
}

TEST(RouteEstimateTileTest, AnEstimateThatArrivesWhileShownIsDrawnOnTheNextTurn)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(480, 300));
    auto* layout = new QVBoxLayout(window.get());
    auto* tile = new RouteEstimateTile({}, std::nullopt, window.get());
    layout->addWidget(tile);
    layout->addStretch();
    window->show();
    // Starts after the window is shown and before the estimate changes, so that what it records
    // belongs to the change.
    testing::CardFrameProbe probe({tile});
    tile->setEstimate({.distanceMeters = 1702000, .drivingSeconds = 67800, .tollEuro = 38.4});
    // Stops the test if the toll line is never seen, since the checks below would then say nothing
    // about the new estimate.
    ASSERT_TRUE(testing::eventually([&] { return probe.seen.contains(u"routeEstimateTile"_s, u"routeEstimateToll"_s); }));
    // A null receiver delivers the queued calls of all objects in this thread, so calls still
    // waiting have run before the faults are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(probe.faults.isEmpty()) << probe.faults.join(u'\n').toStdString();
    EXPECT_EQ(child<QLabel>(tile, "routeEstimateSummary")->text(), u"1,702 km · ≈ 18 h 50 min"_s);
}

} // namespace
} // namespace quorvane

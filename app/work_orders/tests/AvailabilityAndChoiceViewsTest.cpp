// The driver availability line under the driver picker and the choice card of choice sheets,
// offscreen by object name: the line of every status and of a driver without a record, the
// card's compact form below 480 px and its tap; pictures in both themes and languages.

#include "core/shell/AppTheme.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/lists/ui/ChoiceCard.h"
#include "work_orders/ui/DriverAvailabilityBanner.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Runs each status, and the case without a record, through both languages; the tone is compared
// once because it is read from the English line alone.
TEST(DriverAvailabilityLineTest, EveryStatusAndNoRecord)
{
    using S = TachoAvailabilityStatus;
    using T = DriverAvailabilityTone;
    // 130 daily minutes appear as "2h 10m" and 270 minutes until the break as "4h 30m". The weekly
    // 900 and fortnightly 2000 are larger than the daily figure and do not show in the expected
    // lines.
    const DriverAvailabilitySummary figures{.minutesUntilBreak = 270, .remainingDailyMinutes = 130, .remainingWeeklyMinutes = 900,
        .remainingFortnightMinutes = 2000};
    // Every status gets the same figures, so a difference between two expected lines comes from
    // the status alone.
    const auto with = [&](S status) {
        DriverAvailabilitySummary s = figures;
        s.status = status;
        return std::optional<DriverAvailabilitySummary>(s);
    };
    const struct {
        std::optional<DriverAvailabilitySummary> availability;
        T tone;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {std::nullopt, T::neutral, "No linked tachograph coverage. Verify availability manually.",
            "Няма свързано покритие от тахографа. Проверете наличността ръчно."},
        {with(S::available), T::fine, "2h 10m usable driving time; break in 4h 30m.",
            "Налично време за шофиране: 2 ч 10 мин; до почивката: 4 ч 30 мин."},
        {with(S::breakDueSoon), T::fine, "2h 10m usable driving time; break in 4h 30m.",
            "Налично време за шофиране: 2 ч 10 мин; до почивката: 4 ч 30 мин."},
        {with(S::restRequired), T::warning, "Assignment warning: a 45-minute break is required before driving.",
            "Предупреждение при назначаване: преди шофиране е необходима почивка от 45 минути."},
        {with(S::unavailable), T::warning, "Assignment warning: a driving limit has been reached.",
            "Предупреждение при назначаване: достигнат е лимитът за шофиране."},
        {with(S::insufficientData), T::warning, "Assignment warning: recent tachograph coverage is incomplete.",
            "Предупреждение при назначаване: последното покритие от тахографа е непълно."},
    };
    for (const auto& c : cases) {
        const DriverAvailabilityLine english = driverAvailabilityLine(c.availability, Language::english);
        EXPECT_EQ(english.text, QString::fromUtf8(c.english));
        EXPECT_EQ(english.tone, c.tone) << c.english;
        EXPECT_EQ(driverAvailabilityLine(c.availability, Language::bulgarian).text, QString::fromUtf8(c.bulgarian));
    }
}

// Besides the pictures, this checks that a banner already on screen can lose its record and get it
// back.
TEST(DriverAvailabilityLineTest, BannerPictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(520, 260));
    auto* layout = new QVBoxLayout(window.get());
    // The status is left at its default, which the text check below expects to give the ordinary
    // driving-time line.
    const DriverAvailabilitySummary fine{.minutesUntilBreak = 270, .remainingDailyMinutes = 130, .remainingWeeklyMinutes = 900,
        .remainingFortnightMinutes = 2000};
    DriverAvailabilitySummary rest = fine;
    rest.status = TachoAvailabilityStatus::restRequired;
    // The window owns the banners as their parent, so the raw pointers need no delete.
    auto* banner = new DriverAvailabilityBanner(fine, window.get());
    layout->addWidget(banner);
    layout->addWidget(new DriverAvailabilityBanner(rest, window.get()));
    layout->addWidget(new DriverAvailabilityBanner(std::nullopt, window.get()));
    layout->addStretch();
    window->show();
    EXPECT_EQ(child<QLabel>(banner, "driverAvailabilityText")->text(), u"2h 10m usable driving time; break in 4h 30m."_s);
    // Switches to no record and then back to the figures; without the second call the pictures
    // would show two banners without a record and none with driving time.
    banner->setAvailability(std::nullopt);
    EXPECT_EQ(banner->tone(), DriverAvailabilityTone::neutral);
    banner->setAvailability(fine);
    testing::saveThemedPictures(window.get(), u"driver-availability-banner"_s);
}

// Checks the measurements first as a function of width, then on a live card that is resized,
// clicked and given keys.
TEST(ChoiceCardTest, CompactBelow480AndATapRunsTheOption)
{
    // 479 and 480 sit on either side of the limit, so a change from "below" to "up to" fails here;
    // 320 and 900 check that the look stays the same further away.
    const struct {
        int width;
        ChoiceCardLook look;
    } cases[] = {{479, {16, 22, 10, 12}}, {480, {20, 24, 12, 16}}, {320, {16, 22, 10, 12}}, {900, {20, 24, 12, 16}}};
    for (const auto& c : cases) {
        const ChoiceCardLook look = choiceCardLook(c.width);
        EXPECT_EQ(look.padding, c.look.padding) << c.width;
        EXPECT_EQ(look.iconSize, c.look.iconSize) << c.width;
        EXPECT_EQ(look.iconPadding, c.look.iconPadding) << c.width;
        EXPECT_EQ(look.gap, c.look.gap) << c.width;
    }

    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(640, 420));
    auto* layout = new QVBoxLayout(window.get());
    int taps = 0;
    // Only this card counts its taps; the second one fills the window beneath it and is created
    // without an action.
    auto* card = new ChoiceCard({.onTap = [&] { ++taps; }, .icon = 0xe145, .accent = QColor(0x3E, 0x11, 0xF0),
                                    .background = QColor(0xF4, 0xF2, 0xFF), .border = QColor(0xD9, 0xD3, 0xFF),
                                    .title = u"Create new work order"_s,
                                    .description = u"Enter a work order by hand, stop by stop, with its parties and prices."_s},
        window.get());
    layout->addWidget(card);
    layout->addWidget(new ChoiceCard({.icon = 0xe2c6, .accent = QColor(0x00, 0x96, 0x88), .background = QColor(0xEE, 0xF8, 0xF7),
                                         .border = QColor(0xCC, 0xEB, 0xE8), .title = u"Bulk import"_s,
                                         .description = u"Turn a batch of transport orders into work orders."_s},
        window.get()));
    layout->addStretch();
    window->show();
    // The card takes its width from the layout, which needs the event loop, so the look is awaited
    // instead of read at once. In a 640-pixel window it has the wide padding of 20.
    EXPECT_TRUE(testing::eventually([&] { return card->look().padding == 20; })) << card->look().padding;
    window->resize(460, 420);
    // Stops the test on failure because the icon width checked next holds for the compact form
    // alone.
    ASSERT_TRUE(testing::eventually([&] { return card->look().padding == 16; }));
    // The icon label includes its padding on both sides: 22 + 2 * 10 = 42 pixels.
    EXPECT_EQ(child<QLabel>(card, "choiceCardIcon")->width(), 22 + 2 * 10);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    EXPECT_EQ(taps, 1);
    // Reached by the keyboard, Enter and Space run it too; another key does not.
    EXPECT_EQ(card->focusPolicy(), Qt::StrongFocus);
    // QTest hands the key to the card directly, so these calls show what a key does, while the
    // focus policy check above covers reaching the card.
    QTest::keyClick(card, Qt::Key_Return);
    QTest::keyClick(card, Qt::Key_Space);
    QTest::keyClick(card, Qt::Key_A);
    // One mouse click, Return and Space make three; the A key must not add a fourth.
    EXPECT_EQ(taps, 3);
}

TEST(ChoiceCardTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(640, 260));
    // The cards are built anew inside each run because their background and border are read from
    // the theme at creation and would not follow a later switch.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const AppTheme& theme = themeOf(window.get());
        auto* column = new QWidget(window.get());
        // Only the column is grabbed, not the window, so it has to paint a background of its own
        // behind the cards.
        column->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(column);
        // Glyph, accent and title stay the same in every picture; the surface and outline colours
        // come from the current theme.
        for (const auto& [glyph, accent, title] : {std::tuple{char16_t(0xe145), QColor(0x3E, 0x11, 0xF0), u"Create new work order"_s},
                 std::tuple{char16_t(0xe2c6), QColor(0x00, 0x96, 0x88), u"Bulk import"_s}}) {
            layout->addWidget(new ChoiceCard({.icon = glyph, .accent = accent, .background = theme.scheme.surface,
                                                 .border = theme.scheme.outlineVariant, .title = title,
                                                 .description = u"Turn transport orders into work orders."_s},
                column));
        }
        // No layout holds the column, so its place is set by hand, within the 640 by 260 window.
        column->setGeometry(0, 0, 620, 240);
        column->show();
        // Lets the pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        // The suffix keeps each theme and language in its own file; a picture that cannot be
        // written fails the test, since save then returns false.
        EXPECT_TRUE(column->grab().save(QDir(testing::screenshotDir()).filePath(u"choice-cards-"_s + suffix + u".png"_s)));
        // Deleting the column also deletes its cards and takes it out of the window, so columns do
        // not pile up from run to run.
        delete column;
    });
}

} // namespace
} // namespace quorvane

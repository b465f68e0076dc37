/*
 * Checks how a trip status travels from its stored text to the chip on screen. The stored text is
 * read into a status, which gives a label in the chosen language and a colour from the palette,
 * and the chip must show both. The layout tests then narrow and widen a chip and switch the
 * language under chips already laid out, since the shown text depends on the width. Layout runs
 * through the event loop, so events are processed between a change and the check of it. The last
 * test saves pictures.
 */
#include "core/enums/EnumSupport.h"
#include "core/shell/AppPalette.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/TripStatusChip.h"
#include "work_orders/views/TripStatusLook.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(TripStatusChip, StoredTextGivesLabelAndColour)
{
    struct Case {
        const char* stored;
        const char* english;
        const char* bulgarian;
        const char* lightColour;
    };
    // The stored spelling is not the label: "canceled" with one l is read and shown in English as
    // "Cancelled" with two.
    const Case cases[] = {
        {"draft", "Draft", "Чернова", "#94A3B8"},
        {"active", "Active", "Активна", "#475569"},
        {"in_progress", "In Progress", "В ход", "#64748B"},
        {"completed", "Completed", "Завършена", "#2FA56A"},
        {"canceled", "Cancelled", "Отменена", "#D04B4B"},
        // Whatever the reader does not know is shown as active.
        {"archived", "Active", "Активна", "#475569"},
        {"", "Active", "Активна", "#475569"},
    };
    for (const Case& c : cases) {
        const TripStatus status = EnumReader<TripStatus>::read(QString::fromUtf8(c.stored));
        EXPECT_EQ(tripStatusLabel(status, Language::english), QString::fromUtf8(c.english)) << c.stored;
        EXPECT_EQ(tripStatusLabel(status, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.stored;
        EXPECT_EQ(tripStatusColor(status, AppPalette::light()), QColor(QString::fromLatin1(c.lightColour))) << c.stored;
        auto window = testing::makeWindow(QSize(300, 80), Language::bulgarian);
        // The window is the chip's parent and deletes it, so each case starts with a fresh window
        // and chip.
        auto* chip = new TripStatusChip(status, window.get());
        EXPECT_EQ(chip->text(), QString::fromUtf8(c.bulgarian));
        // The colour is read from the inner label's palette, so this covers what the chip paints
        // with, not only what tripStatusColor returns.
        const QColor shown = chip->findChild<QLabel*>(QStringLiteral("tripStatusChipLabel"))->palette().color(QPalette::WindowText);
        EXPECT_EQ(shown, QColor(QString::fromLatin1(c.lightColour))) << c.stored;
    }
}

TEST(TripStatusChip, LongLabelWrapsOnceThenIsCut)
{
    auto window = testing::makeWindow(QSize(300, 200), Language::bulgarian);
    auto* chip = new TripStatusChip(TripStatus::completed, window.get());
    window->show();
    // The width is measured in the label's own font, so the case holds whatever font is installed.
    // Two lines of about three letters cannot hold the nine of "Завършена", hence one line break
    // and an ellipsis at the end.
    chip->setFixedWidth(12 + QFontMetrics(chip->findChild<QLabel*>()->font()).horizontalAdvance(u"Зав"_qs));
    QCoreApplication::processEvents();
    const QString shown = chip->text();
    EXPECT_EQ(shown.count(u'\n'), 1) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();

    // setFixedWidth set both the minimum and the maximum, so both are released before resize can
    // widen the chip.
    chip->setMinimumWidth(0);
    chip->setMaximumWidth(QWIDGETSIZE_MAX);
    chip->resize(280, chip->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(chip->text(), u"Завършена"_qs);
}

TEST(TripStatusChip, WithRoomTheLabelOfTheNewLanguageIsWhole)
{
    // Each chip is laid out first with its English label, narrower than the Bulgarian one for some.
    auto window = testing::makeWindow(QSize(360, 180));
    auto* column = new QVBoxLayout(window.get());
    std::vector<TripStatusChip*> chips;
    for (TripStatus s : {TripStatus::draft, TripStatus::active, TripStatus::inProgress, TripStatus::completed, TripStatus::cancelled}) {
        chips.push_back(new TripStatusChip(s, window.get()));
        column->addWidget(chips.back());
    }
    window->show();
    QCoreApplication::processEvents();
    AppStrings::setScope(window.get(), Language::bulgarian);
    for (TripStatusChip* chip : chips) {
        const QString whole = tripStatusLabel(chip->status(), Language::bulgarian);
        // The text is polled because the chips may take up the new language only after further
        // events.
        EXPECT_TRUE(testing::eventually([&] { return chip->text() == whole; })) << chip->text().toStdString();
    }
}

TEST(TripStatusChip, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(360, 180));
    auto* column = new QVBoxLayout(window.get());
    for (TripStatus s : {TripStatus::draft, TripStatus::active, TripStatus::inProgress, TripStatus::completed, TripStatus::cancelled})
        column->addWidget(new TripStatusChip(s, window.get()));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The chips are laid out again for the new language's labels before the picture.
        testing::settleEvents(2);
        // The suffix keeps the pictures apart, and save returns false when the file cannot be
        // written, which fails the test.
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(QStringLiteral("trip-status-chip-%1.png").arg(suffix))));
    });
}

} // namespace
} // namespace quorvane

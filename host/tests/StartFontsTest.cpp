// The application's fonts as the executable loads them: taken by fontconfig as it starts, listed
// by the font database on a worker thread while the window is made, waited for before the first
// text, the worker ended before the application.
#include "core/shell/AppTheme.h"
#include "core/ui/AppFonts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PreparedMaterialIcons.h"
#include "core/ui/auth/LoginPage.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace quorvane;

TEST(AppFonts, LoadedOnAWorkerThreadTheyResolveOnceWaitedFor)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    ASSERT_FALSE(build.isEmpty());
    const QString directory = QDir(build).filePath(QStringLiteral("assets/fonts"));
    // As main does: fontconfig takes the folder as it starts, before the font database is set up.
    startFontConfiguration(directory);
    startLoadingAppFonts(directory);
    waitForAppFonts();
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(0).isEmpty())
        << "registered through fontconfig's cache of the folder, not file by file";

    QFont text;
    text.setFamilies(AppTheme::fontFamilies());
    text.setPixelSize(14);
    EXPECT_EQ(QFontInfo(text).family(), QStringLiteral("Inter"));
    // No system font carries the icon family, so resolving it proves the bundled copy is used.
    EXPECT_EQ(QFontInfo(materialIconFont(24)).family(), materialIconFamily());
    EXPECT_TRUE(QFontMetrics(materialIconFont(24)).inFont(QChar(materialIcon::checkCircle)));
    EXPECT_EQ(loadAppFonts(directory), 0) << "the fonts are registered once";
    waitForAppFonts();
    // The worker's warm-up ends before the application does.
    finishLoadingAppFonts();
    finishLoadingAppFonts();
}

// The start-up draws the sign-in screen's icons on the fonts' worker; the screen then shows the
// very pixels it would have drawn itself on the window's thread.
TEST(AppFonts, IconsDrawnOnAnotherThreadAreThePicturesTheWindowThreadDraws)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    ASSERT_FALSE(build.isEmpty());
    const QString directory = QDir(build).filePath(QStringLiteral("assets/fonts"));
    // As main does (and, run first, as the other test of the process expects the fonts to come in).
    startFontConfiguration(directory);
    startLoadingAppFonts(directory);
    waitForAppFonts();
    const qreal ratio = qGuiApp->devicePixelRatio();
    std::vector<MaterialIconRequest> icons = signInScreenIcons(ThemeBrightness::light);
    const std::vector<MaterialIconRequest> dark = signInScreenIcons(ThemeBrightness::dark);
    ASSERT_EQ(icons.size(), dark.size());
    ASSERT_NE(icons.front().color, dark.front().color) << "each theme its own colours";
    icons.insert(icons.end(), dark.begin(), dark.end());
    const auto pictures = [](const MaterialIconRequest& request) {
        const QIcon icon = materialIconOf(request.glyph, request.color, request.pixelSize);
        const QSize size(request.pixelSize, request.pixelSize);
        return std::pair{icon.pixmap(size, QIcon::Normal).toImage(), icon.pixmap(size, QIcon::Disabled).toImage()};
    };
    std::vector<std::pair<QImage, QImage>> drawnHere;
    for (const MaterialIconRequest& request : icons)
        drawnHere.push_back(pictures(request));

    int drawn = -1;
    std::thread([&] { drawn = prepareMaterialIcons(icons, ratio); }).join();
    EXPECT_EQ(drawn, int(icons.size()));
    std::thread([&] { drawn = prepareMaterialIcons(icons, ratio); }).join();
    EXPECT_EQ(drawn, 0) << "an icon is drawn beforehand once";
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const auto [normal, disabled] = pictures(icons[i]);
        EXPECT_FALSE(normal.isNull());
        EXPECT_EQ(normal, drawnHere[i].first) << "icon " << i;
        EXPECT_EQ(disabled, drawnHere[i].second) << "icon " << i;
        EXPECT_NE(normal, disabled);
        EXPECT_EQ(normal.devicePixelRatio(), drawnHere[i].first.devicePixelRatio());
    }
    finishLoadingAppFonts();
}

// The application's fonts as the executable loads them: on a worker thread while the window is
// made, waited for before the first text, the worker ended before the application.
#include "core/shell/AppTheme.h"
#include "core/ui/AppFonts.h"
#include "core/ui/MaterialIcons.h"

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace quorvane;

TEST(AppFonts, LoadedOnAWorkerThreadTheyResolveOnceWaitedFor)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    ASSERT_FALSE(build.isEmpty());
    const QString directory = QDir(build).filePath(QStringLiteral("assets/fonts"));
    startLoadingAppFonts(directory);
    waitForAppFonts();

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

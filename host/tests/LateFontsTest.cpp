// The application's fonts taken by fontconfig after the font database was already set up (a text
// measured too early): the database would never list them, so they are registered its own way.
#include "core/shell/AppTheme.h"
#include "core/ui/AppFonts.h"
#include "core/ui/MaterialIcons.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace quorvane;

TEST(AppFonts, AFontDatabaseSetUpBeforeFontconfigTookThemRegistersThemItself)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    ASSERT_FALSE(build.isEmpty());
    const QString directory = QDir(build).filePath(QStringLiteral("assets/fonts"));
    // The database is set up now, without the icon font, which no system has.
    ASSERT_FALSE(QFontDatabase::families().contains(materialIconFamily()));
    startFontConfiguration(directory);
    startLoadingAppFonts(directory);
    waitForAppFonts();
    EXPECT_FALSE(QFontDatabase::applicationFontFamilies(0).isEmpty());
    QFont text;
    text.setFamilies(AppTheme::fontFamilies());
    text.setPixelSize(14);
    EXPECT_EQ(QFontInfo(text).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(materialIconFont(24)).family(), materialIconFamily());
    finishLoadingAppFonts();
}

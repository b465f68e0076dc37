#include "core/ui/AppFonts.h"

#include "core/shell/AppTheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <atomic>
#include <future>

namespace quorvane {

int loadAppFonts(const QString& directory)
{
    static std::atomic<bool> loaded = false;
    if (loaded.exchange(true))
        return 0;
    int count = 0;
    const QDir dir(directory);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++count;
    }
    return count;
}

namespace {
std::future<int>& fontsBeingLoaded()
{
    static std::future<int> loading;
    return loading;
}

// Fills the font database and finds the fallbacks of the application's text typeface. Both are
// kept for the whole process, so the first text the main thread measures only opens its faces
// instead of reading the system's fonts and sorting them first. (The icon font has no fallbacks,
// and a face opened here would be opened again by the main thread.)
void resolveAppTypeface()
{
    QFontDatabase::families();
    QFont text;
    text.setFamilies(AppTheme::fontFamilies());
    text.setPixelSize(14);
    QFontMetricsF(text).horizontalAdvance(QStringLiteral("Sign In \u0412\u0445\u043e\u0434"));
}

} // namespace

void startLoadingAppFonts(const QString& directory)
{
    std::future<int>& loading = fontsBeingLoaded();
    if (!loading.valid())
        loading = std::async(std::launch::async, [directory] {
            const int count = loadAppFonts(directory);
            resolveAppTypeface();
            return count;
        });
}

void waitForAppFonts()
{
    std::future<int>& loading = fontsBeingLoaded();
    if (loading.valid())
        loading.get();
}

QString defaultFontDirectory()
{
    const QString fromEnv = qEnvironmentVariable("QUORVANE_ASSETS_DIR");
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).filePath(QStringLiteral("fonts"));
    const QDir exe(QCoreApplication::applicationDirPath());
    // Build tree: <build>/host/quorvane with <build>/assets; installed: <prefix>/bin with
    // <prefix>/share/quorvane/assets.
    for (const QString& candidate : {QStringLiteral("../assets/fonts"), QStringLiteral("../share/quorvane/assets/fonts")}) {
        const QFileInfo info(exe.filePath(candidate));
        if (info.isDir())
            return info.canonicalFilePath();
    }
    return exe.filePath(QStringLiteral("../assets/fonts"));
}

} // namespace quorvane

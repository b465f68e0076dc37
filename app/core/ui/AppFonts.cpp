#include "core/ui/AppFonts.h"

#include "core/runtime/ProcessorPlacement.h"
#include "core/shell/AppTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>

namespace quorvane {

namespace {
// Set once the application's fonts are registered, by either way.
std::atomic<bool> appFontsLoaded = false;
} // namespace

int loadAppFonts(const QString& directory)
{
    if (appFontsLoaded.exchange(true))
        return 0;
    int count = 0;
    const QDir dir(directory);
    // The suffixes are compared here: name filters would compile a regular expression each, the
    // first of the process, which took longer than reading the folder.
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        const bool font = file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)
            || file.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive);
        if (font && QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++count;
    }
    return count;
}

namespace {
// The fonts fontconfig took from the application's folder, before the font database was set up.
struct ConfiguredFonts {
    QString directory;
    int count = 0;
    QStringList families;
};

// The worker that loads the fonts, and the moment it has registered them (its warm-up of the text
// typeface goes on after that). `configured` is fontconfig's start when it was begun apart.
struct FontLoading {
    std::shared_future<ConfiguredFonts> configured;
    std::future<int> registered;
    std::future<void> worker;
};

FontLoading& fontLoading()
{
    static FontLoading loading;
    return loading;
}

// The application's fonts of `directory` in fontconfig's own set of them: read from fontconfig's
// cache of the folder (written at the first start), where the font database's own registration
// reads every file and maps the characters of every face, milliseconds at each start.
ConfiguredFonts addToFontconfig(const QString& directory)
{
    ConfiguredFonts added;
    if (directory.isEmpty())
        return added;
    FcFontSet* before = FcConfigGetFonts(nullptr, FcSetApplication);
    const int already = before ? before->nfont : 0;
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(QFile::encodeName(directory).constData())))
        return added;
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = fonts ? already : 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
            if (!added.families.contains(name))
                added.families.append(name);
        }
    }
    added.count = fonts ? fonts->nfont - already : 0;
    if (added.count > 0)
        added.directory = directory;
    return added;
}

// The fonts fontconfig took, if the font database, now set up, lists all of them: it was not set
// up before they were added. Otherwise they are registered the database's own way.
int registerAppFonts(const QString& directory, const ConfiguredFonts& configured)
{
    if (configured.count > 0 && configured.directory == directory) {
        const QStringList known = QFontDatabase::families();
        const bool listed = std::all_of(configured.families.begin(), configured.families.end(),
                                        [&known](const QString& family) { return known.contains(family); });
        if (listed && !appFontsLoaded.exchange(true))
            return configured.count;
    }
    return loadAppFonts(directory);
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

void startFontConfiguration(const QString& appFontDirectory)
{
    FontLoading& loading = fontLoading();
    if (loading.configured.valid() || loading.worker.valid())
        return;
    loading.configured = startOffThisProcessor([appFontDirectory] {
                             FcInit();
                             return addToFontconfig(appFontDirectory);
                         }).share();
}

void startLoadingAppFonts(const QString& directory, std::function<void()> afterwards)
{
    FontLoading& loading = fontLoading();
    if (loading.worker.valid())
        return;
    auto registered = std::make_shared<std::promise<int>>();
    loading.registered = registered->get_future();
    loading.worker = startOffThisProcessor([directory, registered, afterwards = std::move(afterwards),
                                            configured = loading.configured] {
        // Two threads starting fontconfig at once would each read everything and keep one copy.
        ConfiguredFonts fonts;
        if (configured.valid())
            fonts = configured.get();
        try {
            registered->set_value(registerAppFonts(directory, fonts));
        } catch (...) {
            registered->set_exception(std::current_exception());
            return;
        }
        // The main thread may make its first widgets and measure its first text meanwhile: the
        // font database lets one thread in at a time, and the main thread finds the fallbacks
        // this one sorted.
        resolveAppTypeface();
        if (afterwards)
            afterwards();
    });
}

void waitForAppFonts()
{
    FontLoading& loading = fontLoading();
    if (loading.registered.valid())
        loading.registered.get();
}

void finishLoadingAppFonts()
{
    waitForAppFonts();
    FontLoading& loading = fontLoading();
    if (loading.worker.valid())
        loading.worker.get();
    if (loading.configured.valid())
        loading.configured.wait();
}

QString defaultFontDirectory(const QString& executableFolder)
{
    const QString fromEnv = qEnvironmentVariable("QUORVANE_ASSETS_DIR");
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).filePath(QStringLiteral("fonts"));
    const QDir exe(executableFolder);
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

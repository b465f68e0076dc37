#include "core/ui/AppFonts.h"

#include "core/shell/AppTheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <future>
#include <memory>
#include <utility>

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
// What the application hands the fonts' worker once it exists.
struct FontLoadingJob {
    QString directory;
    std::function<void()> afterwards;
};

// The worker that loads the fonts, and the moment it has registered them (its warm-up of the text
// typeface goes on after that). A worker started before the application object waits for its job;
// the job's promise is declared last, so that it goes first at exit and a worker still waiting
// ends instead of holding the exit up.
struct FontLoading {
    std::future<int> registered;
    std::future<void> worker;
    std::promise<FontLoadingJob> job;
    bool waitsForJob = false;
};

FontLoading& fontLoading()
{
    static FontLoading loading;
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

// Registers the fonts of the job, then resolves the text typeface and runs what comes afterwards.
void loadFontsOfJob(const FontLoadingJob& job, std::promise<int>& registered)
{
    try {
        registered.set_value(loadAppFonts(job.directory));
    } catch (...) {
        registered.set_exception(std::current_exception());
        return;
    }
    // The main thread may make its first widgets and measure its first text meanwhile: the
    // font database lets one thread in at a time, and the main thread finds the fallbacks
    // this one sorted.
    resolveAppTypeface();
    if (job.afterwards)
        job.afterwards();
}

} // namespace

void startReadingFontConfiguration()
{
    FontLoading& loading = fontLoading();
    if (loading.worker.valid())
        return;
    auto registered = std::make_shared<std::promise<int>>();
    loading.registered = registered->get_future();
    loading.waitsForJob = true;
    loading.worker = std::async(std::launch::async, [registered, job = loading.job.get_future()]() mutable {
        // Fontconfig's configuration and its caches of the system's fonts: most of the first
        // registration's time, and needs no application object. Qt's font database finds it read.
        FcInit();
        FontLoadingJob given;
        try {
            given = job.get();
        } catch (const std::future_error&) {
            // The process ends without an application: nothing to register.
            registered->set_value(0);
            return;
        }
        loadFontsOfJob(given, *registered);
    });
}

void startLoadingAppFonts(const QString& directory, std::function<void()> afterwards)
{
    FontLoading& loading = fontLoading();
    if (loading.waitsForJob) {
        loading.waitsForJob = false;
        loading.job.set_value({directory, std::move(afterwards)});
        return;
    }
    if (loading.worker.valid())
        return;
    auto registered = std::make_shared<std::promise<int>>();
    loading.registered = registered->get_future();
    loading.worker = std::async(std::launch::async, [registered, job = FontLoadingJob{directory, std::move(afterwards)}] {
        loadFontsOfJob(job, *registered);
    });
}

void waitForAppFonts()
{
    FontLoading& loading = fontLoading();
    // No fonts were asked for yet: nothing to wait for.
    if (loading.waitsForJob)
        return;
    if (loading.registered.valid())
        loading.registered.get();
}

void finishLoadingAppFonts()
{
    FontLoading& loading = fontLoading();
    if (std::exchange(loading.waitsForJob, false))
        loading.job = {}; // the worker, told there is no job, ends
    waitForAppFonts();
    if (loading.worker.valid())
        loading.worker.get();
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

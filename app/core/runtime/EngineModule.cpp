#include "core/runtime/EngineModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

#include <memory>
#include <mutex>

namespace quorvane {

namespace {

QString modulePath(const QString& module)
{
#if defined(Q_OS_WIN)
    return engineModuleFolder() + QLatin1Char('/') + module + QStringLiteral(".dll");
#else
    return engineModuleFolder() + QStringLiteral("/lib") + module + QStringLiteral(".so");
#endif
}

} // namespace

QString engineModuleFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/quorvane"));
}

QFunctionPointer engineEntry(const char* module, const char* symbol)
{
    static std::mutex mutex;
    // Kept for the process's life: what an engine made may still be in use at exit.
    static QHash<QString, QLibrary*> loaded;
    const std::lock_guard lock(mutex);
    const QString name = QString::fromLatin1(module);
    QLibrary* library = loaded.value(name);
    if (!library) {
        const QString path = modulePath(name);
        auto candidate = std::make_unique<QLibrary>(path);
        // Every symbol bound at the load: a module that does not fit this executable fails here,
        // with the loader's message, instead of at its first call of the missing function.
        candidate->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        // Absolute path: the loader searches nowhere else.
        if (!QFileInfo(path).isAbsolute() || !candidate->load())
            throw EngineUnavailableError(QStringLiteral("The component %1 could not be loaded: %2")
                                             .arg(name, candidate->errorString()));
        library = candidate.release();
        loaded.insert(name, library);
    }
    const QFunctionPointer entry = library->resolve(symbol);
    if (!entry)
        throw EngineUnavailableError(QStringLiteral("The component %1 lacks %2.").arg(name, QString::fromLatin1(symbol)));
    return entry;
}

} // namespace quorvane

/*
 * Resolves the running program through /proc/self/exe, climbs from its folder to the nearest paths
 * file and parses that into a table. The table, or the reason there is none, is kept for the life
 * of the process and answers each lookup.
 */
#include "paths/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace quorvane::buildpaths {

namespace {

constexpr auto pathsFileName = "quorvane-paths.txt";

struct RecordedPaths
{
    QHash<QString, QString> paths;
    QString error;
};

RecordedPaths readRecordedPaths()
{
    RecordedPaths result;
    // The program's own file rather than the working folder: tests, benchmarks and the server are
    // started from anywhere, but always live inside their build folder.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty()) {
        result.error = QStringLiteral("cannot tell where this program is (/proc/self/exe)");
        return result;
    }
    QDir dir = QFileInfo(program).absoluteDir();
    for (;;) {
        QFile file(dir.filePath(QLatin1String(pathsFileName)));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                const qsizetype equals = line.indexOf('=');
                // Skips blank lines, lines without "=" and empty keys. Only the first "=" splits,
                // so "source=/a=b" gives the path "/a=b".
                if (equals > 0)
                    result.paths.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
            }
            // The nearest file that opens ends the search, even if it lacks the wanted key.
            return result;
        }
        if (!dir.cdUp())
            break;
    }
    result.error = QStringLiteral("%1 is not inside a build folder (no %2 in its folder or above)")
                       .arg(program, QLatin1String(pathsFileName));
    return result;
}

} // namespace

QString recordedPath(const QString &key, QString *error)
{
    // Read once, on the first call, and thread-safe as a static local; later changes to the file
    // go unseen until a restart.
    static const RecordedPaths recorded = readRecordedPaths();
    QString path = recorded.paths.value(key);
    if (path.isEmpty() && error)
        *error = recorded.error.isEmpty() ? QStringLiteral("%1 records no path \"%2\"").arg(QLatin1String(pathsFileName), key)
                                          : recorded.error;
    return path;
}

QString sourceDir(QString *error)
{
    if (QString fromEnv = qEnvironmentVariable("QUORVANE_SOURCE_DIR"); !fromEnv.isEmpty())
        return fromEnv;
    return recordedPath(QStringLiteral("source"), error);
}

} // namespace quorvane::buildpaths

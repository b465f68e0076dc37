#include "insights/ui/ReportFiles.h"

#include "core/runtime/AppErrors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair kNoTemporaryFolder{"Unable to get temporary directory", "Няма достъп до временната папка"};
constexpr TextPair kUntrustedFolder{"The reports folder is not private: ", "Папката за отчети не е лична: "};
constexpr TextPair kWriteFailed{"Could not write the report file: ", "Файлът на отчета не може да бъде записан: "};

} // namespace

QString privateReportFolderName()
{
#ifdef Q_OS_UNIX
    return u"quorvane-reports-"_s + QString::number(qulonglong(::getuid()));
#else
    return u"quorvane-reports"_s;
#endif
}

QString privateReportFolder(const QString& tempRoot, Language language)
{
    if (tempRoot.isEmpty() || !QDir(tempRoot).exists())
        throw StateError(kNoTemporaryFolder.pick(language));
    const QString path = QDir(tempRoot).filePath(privateReportFolderName());
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw StateError(kNoTemporaryFolder.pick(language));
    // An existing entry must be the user's own folder, reached without a link, closed to others.
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()
        || (status.st_mode & 0077) != 0)
        throw StateError(kUntrustedFolder.pick(language) + path);
#else
    if (!QDir().mkpath(path))
        throw StateError(kNoTemporaryFolder.pick(language));
#endif
    return path;
}

QString writeReportFile(const QString& folder, const QString& fileName, const QByteArray& bytes, Language language)
{
    const QString path = QDir(folder).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StateError(kWriteFailed.pick(language) + fileName);
    return path;
}

} // namespace quorvane

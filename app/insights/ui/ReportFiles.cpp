/*
 * Puts a report's bytes on disk in two steps: privateReportFolder() answers the folder,
 * writeReportFile() stores the file in it and answers the path to open. The failures both handle
 * become a StateError whose text is already in the given language, ready to be shown.
 */
#include "insights/ui/ReportFiles.h"

#include "core/runtime/AppErrors.h"

#include "core/util/PrivateFiles.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair kNoTemporaryFolder{"Unable to get temporary directory", "Няма достъп до временната папка"};
constexpr TextPair kUntrustedFolder{"The reports folder is not private: ", "Папката за отчети не е лична: "};
constexpr TextPair kWriteFailed{"Could not write the report file: ", "Файлът на отчета не може да бъде записан: "};

} // namespace

QString privateReportFolder(const QString& tempRoot, Language language)
{
    if (tempRoot.isEmpty())
        throw StateError(kNoTemporaryFolder.pick(language));
    try {
        return privateTemporaryFolder(u"quorvane-reports"_s, tempRoot);
    } catch (const PrivateFolderError& error) {
        // Only this kind names the folder in its message; the others read the same as an empty
        // `tempRoot`.
        if (error.kind() == PrivateFolderError::Kind::untrusted)
            throw StateError(kUntrustedFolder.pick(language) + error.path());
        throw StateError(kNoTemporaryFolder.pick(language));
    }
}

QString writeReportFile(const QString& folder, const QString& fileName, const QByteArray& bytes, Language language)
{
    const QString path = QDir(folder).filePath(fileName);
    // The message carries the file name alone, not the full path.
    if (replaceFileContents(path, bytes) != FileWriteFailure::none)
        throw StateError(kWriteFailed.pick(language) + fileName);
    return path;
}

} // namespace quorvane

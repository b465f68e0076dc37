/*
 * Takes a folder from the chooser, checks both file names, writes the files and opens the folder.
 * The checks come before the first write, so a refusal leaves the folder untouched; after that
 * each file succeeds or fails by itself and the outcome lists both groups.
 */
#include "work_orders/editor/ui/DriverPdfShare.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSaveFile>
#include <QUrl>

namespace quorvane {

QCoro::Task<DriverShareOutcome> shareDriverPdfsToFolder(QPointer<QWidget> context, ShareFolderChooser chooser,
    DriverShareRequest request)
{
    if (!chooser || !context)
        co_return DriverShareResult::unavailable;
    const std::optional<QString> folder = chooser(context);
    if (!folder || folder->isEmpty())
        co_return DriverShareResult::dismissed;
    const QDir dir(*folder);
    if (!dir.exists())
        co_return DriverShareResult::unavailable;
    const QList<QPair<QString, QByteArray>> files{{request.pdfs.bulgarianFileName, request.pdfs.bulgarian},
        {request.pdfs.englishFileName, request.pdfs.english}};
    // The names come sanitised; a name that still carries a folder part is refused, and then
    // nothing is written.
    for (const auto& [name, bytes] : files) {
        // Comparing with fileName() catches folder parts: "a/b.pdf" gives "b.pdf" and is refused.
        // The leading dot rules out ".." as well as hidden files.
        if (name.isEmpty() || QFileInfo(name).fileName() != name || name.startsWith(u'.'))
            co_return DriverShareResult::unavailable;
    }
    DriverShareOutcome outcome;
    for (const auto& [name, bytes] : files) {
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or
        // short write leaves an existing file of that name as it was.
        QSaveFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            outcome.written.append(name);
        else
            outcome.failed.append(name);
    }
    // One written file is enough to go on: the result is then partlyShared, and the folder still
    // opens.
    if (outcome.written.isEmpty())
        co_return DriverShareResult::unavailable;
    outcome.result = outcome.failed.isEmpty() ? DriverShareResult::shared : DriverShareResult::partlyShared;
    QDesktopServices::openUrl(QUrl::fromLocalFile(dir.absolutePath()));
    co_return outcome;
}

} // namespace quorvane

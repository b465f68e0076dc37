/*
 * Turns a drop into a list of local paths, then hands the files among them to an import coroutine,
 * with granted access started before that import and stopped after it.
 */
#include "work_orders/ui/ScanFileDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <exception>

namespace quorvane {

QList<DroppedScanItem> droppedScanItems(const QMimeData& data)
{
    QList<DroppedScanItem> items;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // A path that no longer exists also gets isFile false, so the import step drops it.
        items.append({path, QFileInfo(path).isFile(), std::nullopt});
    }
    return items;
}

QCoro::Task<void> importDroppedScanFiles(QList<DroppedScanItem> drop, DroppedFileAccess access,
                                         std::function<QCoro::Task<void>(QStringList paths)> importFiles)
{
    QList<DroppedScanItem> files;
    for (const DroppedScanItem& item : drop)
        if (item.isFile)
            files.append(item);
    if (files.isEmpty() || !importFiles)
        co_return;
    QList<DroppedScanItem> granted;
    QStringList paths;
    for (const DroppedScanItem& file : files) {
        // A file whose access did not start is still imported; it just gets no matching stop.
        if (file.accessGrant && access.start && access.start(file))
            granted.append(file);
        paths.append(file.path);
    }
    // The exception is held here so that the stop calls below run before it travels on.
    std::exception_ptr failure;
    try {
        auto importing = importFiles(paths);
        co_await std::move(importing);
    } catch (...) {
        failure = std::current_exception();
    }
    for (const DroppedScanItem& file : granted)
        if (access.stop)
            access.stop(file);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorvane

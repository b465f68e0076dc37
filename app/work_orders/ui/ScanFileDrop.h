#pragma once

// Files dragged onto the document scan screen: the files among the dropped items (folders are
// left out) go to the scan import in drop order. Where the desktop hands a dropped file with an
// access grant, access is asked for before the import and given back after it, whether the
// import worked or not.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QMimeData;

namespace quorvane {

struct DroppedScanItem {
    QString path;
    bool isFile = false;
    // The desktop's access grant for the file, where the platform supplies one.
    std::optional<QByteArray> accessGrant;
};

// The dropped local files and folders, in drop order.
QList<DroppedScanItem> droppedScanItems(const QMimeData& data);

struct DroppedFileAccess {
    // True when access to a granted file was started.
    std::function<bool(const DroppedScanItem&)> start;
    std::function<void(const DroppedScanItem&)> stop;
};

// Hands the dropped files to `importFiles`; a failure of the import is passed on once every started
// access was stopped.
QCoro::Task<void> importDroppedScanFiles(QList<DroppedScanItem> drop, DroppedFileAccess access,
                                         std::function<QCoro::Task<void>(QStringList paths)> importFiles);

} // namespace quorvane

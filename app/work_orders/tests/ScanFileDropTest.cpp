// Files dropped on the scan screen: folders are left out, the files go to the import in drop
// order, access is started only where the desktop granted it and stopped only where it started,
// after the import and also when the import failed.

#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "work_orders/ui/ScanFileDrop.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane::testing {
namespace {

QCoro::Task<void> recordImport(QStringList* into, QStringList paths, bool fail)
{
    *into = paths;
    if (fail)
        throw std::runtime_error("unreadable scan");
    co_return;
}

TEST(ScanFileDropTest, FilesGoToTheImportAndGrantedAccessIsGivenBack)
{
    TempDir temp;
    const QString a = QDir(temp.path()).filePath(u"a.jpg"_qs);
    const QString b = QDir(temp.path()).filePath(u"b.pdf"_qs);
    for (const QString& path : {a, b}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(temp.path()), QUrl::fromLocalFile(a), QUrl(u"https://example.com/c.pdf"_qs)});
    QList<DroppedScanItem> drop = droppedScanItems(data);
    ASSERT_EQ(drop.size(), 3);
    EXPECT_FALSE(drop[1].isFile) << "a folder";
    // b carries a grant that starts; a carries one that cannot be started.
    drop[0].accessGrant = QByteArray("grant-b");
    drop[2].accessGrant = QByteArray("grant-a");
    QStringList started;
    QStringList stopped;
    DroppedFileAccess access;
    access.start = [&started](const DroppedScanItem& item) {
        started.append(item.path);
        return item.accessGrant == QByteArray("grant-b");
    };
    access.stop = [&stopped](const DroppedScanItem& item) { stopped.append(item.path); };

    for (const bool fail : {false, true}) {
        started.clear();
        stopped.clear();
        QStringList imported;
        const auto run = [&] {
            runTask(importDroppedScanFiles(drop, access, [&imported, fail](QStringList paths) { return recordImport(&imported, paths, fail); }));
        };
        if (fail)
            EXPECT_THROW(run(), std::runtime_error);
        else
            run();
        EXPECT_EQ(imported, (QStringList{b, a})) << fail;
        EXPECT_EQ(started, (QStringList{b, a})) << fail;
        EXPECT_EQ(stopped, QStringList{b}) << "only the started access is given back, also after a failure";
    }

    // Folders only: nothing is imported.
    QStringList imported;
    runTask(importDroppedScanFiles({drop[1]}, access, [&imported](QStringList paths) { return recordImport(&imported, paths, false); }));
    EXPECT_TRUE(imported.isEmpty());
}

} // namespace
} // namespace quorvane::testing

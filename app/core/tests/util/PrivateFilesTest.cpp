// The user's files: a replaced file is whole or untouched, and the private temporary folder is
// used only when it is the user's own, closed folder.
#include "core/util/PrivateFiles.h"
#include "testing/FileSizeLimit.h"
#include "testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {


// The marker text keeps a file that cannot be opened apart from an empty one, so a lost target
// fails the comparison with its expected content.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

#ifdef Q_OS_UNIX
TEST(PrivateFiles, AFailedReplaceLeavesTheFileThatWasThere)
{
    quorvane::testing::TempDir temp;
    // Far above the 4096-byte limit set below, so the write fails partway and not at the very
    // start.
    const QByteArray large(256 * 1024, 'x');
    const QString source = temp.write(u"source.bin"_s, large);
    const QString copyTarget = temp.write(u"copy/kept.bin"_s, "the user's old file");
    const QString bytesTarget = temp.write(u"bytes/kept.bin"_s, "the user's old file");
    const QString smallTarget = temp.write(u"bytes/small.bin"_s, "the user's old file");
    {
        // While this object lives, writing past 4096 bytes fails, much as on a full disk. The old
        // files are written before it, and the block ends before the contents are checked and the
        // copy is tried again.
        const quorvane::testing::FileSizeLimit full(4096);
        EXPECT_EQ(replaceFileWithCopy(source, copyTarget), FileWriteFailure::cannotWrite);
        EXPECT_EQ(replaceFileContents(bytesTarget, large), FileWriteFailure::cannotWrite);
        // Smaller than a write buffer: the failure comes only as the file is finished.
        EXPECT_EQ(replaceFileContents(smallTarget, QByteArray(6000, 's')), FileWriteFailure::cannotWrite);
    }
    EXPECT_EQ(contentOf(copyTarget), "the user's old file");
    EXPECT_EQ(contentOf(bytesTarget), "the user's old file");
    EXPECT_EQ(contentOf(smallTarget), "the user's old file");
    EXPECT_EQ(QDir(temp.filePath(u"copy"_s)).entryList(QDir::Files), QStringList{u"kept.bin"_s})
        << "no half-written file stays beside it";

    // A source that cannot be read is reported apart from a target that cannot be written, and the
    // target is left alone here too.
    EXPECT_EQ(replaceFileWithCopy(temp.filePath(u"missing.bin"_s), copyTarget), FileWriteFailure::cannotRead);
    EXPECT_EQ(contentOf(copyTarget), "the user's old file");
    // Missing parent folders are not made on the way; the call fails before any content is
    // written.
    EXPECT_EQ(replaceFileContents(temp.filePath(u"no/such/folder/new.bin"_s), large), FileWriteFailure::cannotCreate);

    // The same call that failed under the limit now succeeds, which shows that the limit caused
    // the failure and that the earlier attempt left nothing in the way.
    EXPECT_EQ(replaceFileWithCopy(source, copyTarget), FileWriteFailure::none);
    EXPECT_EQ(contentOf(copyTarget), large);
}

TEST(PrivateFiles, ThePrivateFolderIsMadeClosedAndAnyOtherEntryOfItsNameIsRefused)
{
    quorvane::testing::TempDir temp;
    const QString made = privateTemporaryFolder(u"quorvane-test"_s, temp.path());
    // The user id is part of the name, so users who share one temporary folder get separate
    // entries.
    EXPECT_EQ(made, QDir(temp.path()).filePath(u"quorvane-test-"_s + QString::number(::getuid())));
    struct stat status {};
    // lstat does not follow links, so it is the entry itself that is judged. The check is fatal
    // because the mode below means nothing if the call fails.
    ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(privateTemporaryFolder(u"quorvane-test"_s, temp.path()), made) << "the user's own folder is used again";

    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> plant; // false when it cannot be planted here
    };
    // Each case plants something at the exact path the function wants to use. The first needs
    // chmod as well, since mkdir applies the umask: 0777 under 022 becomes 0755. The link points
    // at a folder that was accepted above, so a refusal can only come from its being a link.
    const Case cases[] = {
        {"open to others", [](const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0
                                                            && ::chmod(QFile::encodeName(path).constData(), 0777) == 0; }},
        {"readable by the group", [](const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0750) == 0; }},
        {"a link to a folder of the user's own", [&](const QString& path) { return QFile::link(made, path); }},
        {"a file", [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly);
         }},
        {"another user's folder", [root](const QString& path) {
             // Giving a folder to another user needs root. Otherwise the case reports false and
             // the loop skips it.
             return root && ::mkdir(QFile::encodeName(path).constData(), 0700) == 0
                 && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
         }},
    };
    int planted = 0;
    for (const Case& c : cases) {
        // A new parent for each case, because the planted entry has the same name each time. This
        // name hides the outer bool, which the last case has already captured by value.
        quorvane::testing::TempDir root;
        const QString path = QDir(root.path()).filePath(privateTemporaryFolderName(u"quorvane-test"_s));
        if (!c.plant(path))
            continue;
        ++planted;
        // Written out instead of EXPECT_THROW because the kind and path of the error are checked
        // as well.
        try {
            privateTemporaryFolder(u"quorvane-test"_s, root.path());
            ADD_FAILURE() << c.name << " was taken";
        } catch (const PrivateFolderError& error) {
            EXPECT_EQ(error.kind(), PrivateFolderError::Kind::untrusted) << c.name;
            EXPECT_EQ(error.path(), path) << c.name;
        }
        EXPECT_THROW(PrivateScratchFolder(u"quorvane-test"_s, root.path()), PrivateFolderError) << c.name;
    }
    // Four cases need no special rights and the fifth only runs as root. Without this count, a
    // loop that skipped its cases would still pass.
    EXPECT_GE(planted, 4);

    EXPECT_THROW(privateTemporaryFolder(u"quorvane-test"_s, temp.filePath(u"missing"_s)), PrivateFolderError);
    // Kept outside the block because the scratch folder is removed when its object is destroyed,
    // and the path is needed afterwards to check that.
    QString scratchPath;
    {
        const PrivateScratchFolder scratch(u"quorvane-test"_s, temp.path());
        scratchPath = scratch.path();
        EXPECT_EQ(QFileInfo(scratchPath).absolutePath(), made);
        EXPECT_EQ(replaceFileContents(scratch.filePath(u"open.pdf"_s), "%PDF"), FileWriteFailure::none);
    }
    EXPECT_FALSE(QFileInfo::exists(scratchPath)) << "the scratch folder goes with its files";
}
#endif

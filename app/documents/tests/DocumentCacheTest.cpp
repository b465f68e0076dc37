// The per-account document cache: session keys and generations, cache file names, atomic writes
// that never outlive their session, misses for empty files, and the clean-up of ended sessions
// and older flat files. Also the object names of work-order PDFs and driver instructions.

#include "core/runtime/AppErrors.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/WorkOrderPdfStorage.h"
#include "testing/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Lower-case hex SHA-256 of the UTF-8 bytes. The tests build expected keys and file names with it
// on their own, so a change of hash, encoding or separator in the cache shows up as a failure.
QString sha(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TEST(DocumentCacheSessionTest, KeyAndGenerationFollowTheAccount)
{
    // The key hashes user and company joined by a colon, so the same user in another company gets
    // another key. Hex digits alone also make it usable as a folder name.
    EXPECT_EQ(documentCacheSessionKey(u"u1"_qs, u"c1"_qs), sha(u"u1:c1"_qs));
    EXPECT_TRUE(QRegularExpression(u"^[a-f0-9]{64}$"_qs).match(documentCacheSessionKey(u"u1"_qs, u"c1"_qs)).hasMatch());

    DocumentSession session;
    QList<std::optional<QString>> cleanups;
    session.setCleanup([&](std::optional<QString> folder) { cleanups.append(folder); });
    // Read before any account is set. The first begin leaves the number as it is, the switch to c2
    // makes it start + 1, and end makes it start + 2.
    const std::uint64_t start = session.generation();
    // A matching number is not enough: without an account even the current generation is refused.
    EXPECT_THROW(session.checkDocumentCacheSession(start), DocumentCacheSessionChanged) << "no session set";
    session.begin(u"u1"_qs, u"c1"_qs);
    session.begin(u"u1"_qs, u"c1"_qs);
    EXPECT_EQ(session.generation(), start) << "the same account twice keeps the generation";
    // Two begins gave one clean-up call, so the repeated begin for the same account does nothing.
    ASSERT_EQ(cleanups.size(), 1);
    EXPECT_FALSE(cleanups[0].has_value()) << "the first session sweeps";
    EXPECT_NO_THROW(session.checkDocumentCacheSession(start));
    // Copied now, because the next begin gives the session another folder name.
    const QString firstFolder = *session.folderName();
    session.begin(u"u1"_qs, u"c2"_qs);
    EXPECT_EQ(session.generation(), start + 1);
    ASSERT_EQ(cleanups.size(), 2);
    EXPECT_EQ(cleanups[1], firstFolder) << "a company switch removes the ended session's folder";
    EXPECT_THROW(session.checkDocumentCacheSession(start), DocumentCacheSessionChanged);
    EXPECT_NO_THROW(session.checkDocumentCacheSession(start + 1));
    session.end();
    // Ending counts as a change too, so work started under the ended session no longer matches,
    // even if the same account begins again.
    EXPECT_EQ(session.generation(), start + 2);
    EXPECT_FALSE(session.key());
}

TEST(DocumentCacheSessionTest, FileNames)
{
    struct Case {
        QString reference;
        QString kind;
        QString namePart;
    };
    // 50 + 96 + 4 = 150 characters. The last 100 are the 96 letters b and ".pdf", so every a must
    // be cut away.
    const QString longSegment = QString(50, u'a') + QString(96, u'b') + u".pdf"_qs;
    // In the first case seven Cyrillic letters and a space give eight underscores. The second has
    // no path after the bucket, so the name falls back to "download", and its empty kind drops the
    // prefix. In the third, %20 is decoded before the space is replaced; otherwise the result
    // would be a_20b.pdf.
    const Case cases[] = {
        {u"storage://invoice_files/work_orders/Фактура 7.pdf"_qs, u"invoice"_qs, u"________7.pdf"_qs},
        {u"storage://invoice_files"_qs, QString(), u"download"_qs},
        {u"storage://invoice_files/C/a%20b.pdf"_qs, u"work-order"_qs, u"a_b.pdf"_qs},
        {u"storage://invoice_files/C/"_qs + longSegment, u"document"_qs, longSegment.right(100)},
    };
    for (const Case& c : cases) {
        // The hash covers the whole reference as given, before decoding or cutting, so documents
        // that share a last segment still get different names.
        const QString expected = (c.kind.isEmpty() ? QString() : c.kind + u'_') + sha(c.reference) + u'_' + c.namePart;
        EXPECT_EQ(documentCacheFileName(c.reference, c.kind), expected) << c.reference.toStdString();
    }
    // The name is shortened from the front, which keeps the extension.
    EXPECT_TRUE(documentCacheFileName(u"storage://invoice_files/C/"_qs + longSegment, u"document"_qs).endsWith(u".pdf"_qs));
    EXPECT_NE(documentCacheFileName(u"storage://invoices/C/x.pdf"_qs, u"invoice"_qs),
        documentCacheFileName(u"http://127.0.0.1/storage/v1/object/public/invoices/C/x.pdf"_qs, u"invoice"_qs))
        << "the same document under two addresses is cached twice";
}

class DocumentCacheTest : public ::testing::Test {
protected:
    DocumentCacheTest() : cache(session, temp.path())
    {
        // The session decides when a folder has to go and the cache does the removing; this
        // callback is their link. An empty value asks for a sweep, a name for the removal of that
        // one folder.
        session.setCleanup([this](std::optional<QString> folder) { cache.cleanupDocumentCache(folder); });
    }
    // The order of these members matters: the cache is built from the session and the folder's
    // path, so both must be declared before it. Destruction runs the other way round, with the
    // folder last.
    testing::TempDir temp;
    DocumentSession session;
    DocumentCache cache;
    const QString reference = u"storage://invoice_files/C/work_orders/7_x.pdf"_qs;
};

TEST_F(DocumentCacheTest, NoAccountNoCache)
{
    EXPECT_FALSE(cache.readDocumentCache(reference, u"work-order"_qs));
    EXPECT_FALSE(cache.findDocumentCache(reference, u"work-order"_qs));
    EXPECT_THROW(cache.writeDocumentCache(reference, "%PDF", session.generation(), u"work-order"_qs), DocumentCacheSessionChanged);
    // The refused write must fail before it creates anything on disk.
    EXPECT_FALSE(QDir(cache.cacheRoot()).exists());
}

TEST_F(DocumentCacheTest, WrittenPrivatelyReadBackAndDroppedWithTheSession)
{
    session.begin(u"u1"_qs, u"c1"_qs);
    const std::uint64_t generation = session.generation();
    const QString file = cache.writeDocumentCache(reference, "%PDF-1.4 one", generation, u"work-order"_qs);
    EXPECT_EQ(QFileInfo(file).fileName(), documentCacheFileName(reference, u"work-order"_qs));
    const QFileInfo folder(QFileInfo(file).absolutePath());
    // The folder name joins key and generation, so a later session of the same account in this run
    // does not reuse the folder of an ended one.
    EXPECT_EQ(folder.fileName(), documentCacheSessionKey(u"u1"_qs, u"c1"_qs) + u'-' + QString::number(generation));
    // In Qt's permission bits 0x0070 is the group and 0x0007 is everyone else; the mask leaves the
    // owner's bits out of the comparison.
    EXPECT_EQ(QFile::permissions(folder.absoluteFilePath()) & 0x0077, QFileDevice::Permissions()) << "owner only";
    EXPECT_EQ(QFile::permissions(cache.cacheRoot()) & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QDir(folder.absoluteFilePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList()) << "no write folder left";
    // Same reference and kind give the same file name, so this write replaces the first content.
    cache.writeDocumentCache(reference, "%PDF-1.4 two", generation, u"work-order"_qs);
    EXPECT_EQ(cache.readDocumentCache(reference, u"work-order"_qs), QByteArray("%PDF-1.4 two"));

    // An empty file is a miss and goes.
    QFile::resize(file, 0);
    EXPECT_FALSE(cache.readDocumentCache(reference, u"work-order"_qs));
    // The read above removes the empty file itself, so this check has to follow it.
    EXPECT_FALSE(QFile::exists(file));

    // Puts a file back, so that the switch has to remove a folder that is not empty.
    cache.writeDocumentCache(reference, "%PDF", generation, u"work-order"_qs);
    session.begin(u"u1"_qs, u"c2"_qs); // company switch
    EXPECT_FALSE(QDir(folder.absoluteFilePath()).exists()) << "the ended session's folder is removed";
    // An account is set here, but the generation is the old one. This keeps a document requested
    // for c1 from landing in the folder of c2.
    EXPECT_THROW(cache.writeDocumentCache(reference, "%PDF", generation, u"work-order"_qs), DocumentCacheSessionChanged);
    EXPECT_THROW(cache.tryWriteDocumentCache(reference, "%PDF", generation, u"work-order"_qs), DocumentCacheSessionChanged)
        << "a session change is not swallowed";
    // The file name depends on reference and kind alone and is the same for both accounts; only
    // the session folder keeps them apart.
    EXPECT_FALSE(cache.readDocumentCache(reference, u"work-order"_qs)) << "the new account sees nothing of the old";
}

// The cache's root lies in the shared temporary folder: an entry of its name that another local
// user could have made (open to others, or a link to a folder the sweep would empty) is never used.
TEST_F(DocumentCacheTest, ARootThatIsNotTheUsersOwnClosedFolderIsRefused)
{
    // With an account set and its current generation passed below, the refusal comes from the root
    // and not from the session check.
    session.begin(u"u1"_qs, u"c1"_qs);
    const QString elsewhere = temp.write(u"elsewhere/keep.txt"_qs, "keep");
    const struct {
        const char* name;
        // Tells whether the root could be prepared, so a failed set-up stops the test instead of
        // passing for a refusal.
        std::function<bool()> plant;
    } cases[] = {
        {"open to others", [&] {
             // The permissions are set after creation because the mode of a new folder depends on
             // the process's umask.
             return QDir().mkpath(cache.cacheRoot())
                 && QFile::setPermissions(cache.cacheRoot(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
         }},
        {"a link", [&] { return QFile::link(QFileInfo(elsewhere).absolutePath(), cache.cacheRoot()); }},
    };
    for (const auto& c : cases) {
        // The order matters. Removing as a file takes away a link but not its target, and fails
        // harmlessly on a real folder, which the next line then clears. The other way round, the
        // recursive removal could go through the link and empty the folder behind it.
        QFile::remove(cache.cacheRoot());
        QDir(cache.cacheRoot()).removeRecursively();
        ASSERT_TRUE(c.plant()) << c.name;
        EXPECT_THROW(cache.writeDocumentCache(reference, "%PDF", session.generation(), u"work-order"_qs), std::exception) << c.name;
        // Exactly one entry means that nothing was written or deleted through the link.
        EXPECT_EQ(QDir(QFileInfo(elsewhere).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"keep.txt"_qs})
            << c.name;
    }
    QFile::remove(cache.cacheRoot());
}

TEST_F(DocumentCacheTest, SweepKeepsTheCurrentSessionAndRemovesOldFlatFiles)
{
    // Has the form of a session folder, key and number, but no running session holds it. The
    // "notes" folder lacks that form and must stay.
    const QString stale = documentCacheSessionKey(u"old"_qs, u"c"_qs) + u"-7"_qs;
    const QString root = QFileInfo(cache.cacheRoot()).fileName() + u'/';
    temp.write(root + stale + u"/x.pdf"_qs, "x");
    temp.write(root + u"notes/keep.txt"_qs, "keep");
    // The root was created by the helper and not by the cache, so it is closed to others here; the
    // cache refuses an open one.
    QFile::setPermissions(cache.cacheRoot(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An older flat file lies directly in the temporary folder, named by kind, hash and name. The
    // sweep goes by that pattern, which is why unrelated.pdf survives.
    const QString legacy = u"invoice_"_qs + sha(u"r"_qs) + u"_x.pdf"_qs;
    temp.write(legacy, "x");
    temp.write(u"unrelated.pdf"_qs, "keep");
    session.begin(u"u1"_qs, u"c1"_qs); // the first session of the run sweeps
    const QString current = cache.writeDocumentCache(reference, "%PDF", session.generation(), u"work-order"_qs);
    // A second sweep, now with a written file in the current session's folder, which it must
    // spare.
    cache.cleanupDocumentCache(std::nullopt);
    EXPECT_FALSE(temp.exists(root + stale));
    EXPECT_TRUE(temp.exists(root + u"notes/keep.txt"_qs));
    EXPECT_FALSE(temp.exists(legacy));
    EXPECT_TRUE(temp.exists(u"unrelated.pdf"_qs));
    EXPECT_TRUE(QFile::exists(current));
}

// A second instance of the application on the same temporary folder, for another account and for
// the same one: its sweeps and its ended sessions leave alone the file this instance handed to
// the viewer, and take only what is its own or no running instance holds.
TEST_F(DocumentCacheTest, AnotherInstanceLeavesTheOpenedFileWhole)
{
    session.begin(u"u1"_qs, u"c1"_qs);
    const QByteArray pdf = "%PDF-1.4 the work order";
    const QString opened = cache.writeDocumentCache(reference, pdf, session.generation(), u"work-order"_qs);

    // Two sessions with a cache each play two instances here; they share nothing but the folder on
    // disk.
    DocumentSession otherSession;
    DocumentCache other(otherSession, temp.path());
    otherSession.setCleanup([&other](std::optional<QString> folder) { other.cleanupDocumentCache(folder); });
    otherSession.begin(u"u1"_qs, u"c1"_qs); // its first session sweeps; the same account shares the folder
    // Reading the first instance's bytes proves that both use one folder: same key and same
    // starting generation.
    EXPECT_EQ(other.readDocumentCache(reference, u"work-order"_qs), pdf);
    otherSession.begin(u"u2"_qs, u"c2"_qs); // the shared folder is not its to remove
    const QString otherFile = other.writeDocumentCache(reference, "%PDF other", otherSession.generation(), u"work-order"_qs);
    EXPECT_NE(otherFile, opened);
    // This removes the folder of u2, and the sweep after it runs without any account, so nothing
    // but the first instance's hold protects the opened file.
    otherSession.end();
    other.cleanupDocumentCache(std::nullopt);
    ASSERT_TRUE(QFile::exists(opened));
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    EXPECT_EQ(QDir(cache.cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QFileInfo(opened).absoluteDir().dirName()})
        << "the other instance's folders are gone";

    // Once this instance's session ends, its folder goes, and a later sweep finds nothing held.
    session.end();
    EXPECT_FALSE(QFile::exists(opened));
    other.cleanupDocumentCache(std::nullopt);
    // Hidden entries are listed too, so any leftover helper file would show; the root must be
    // completely empty.
    EXPECT_EQ(QDir(cache.cacheRoot()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

TEST(WorkOrderObjectNamesTest, OnlySanitisedNumbersAndIds)
{
    // The slash, the space and the two Cyrillic letters each become one underscore. The path below
    // adds its own separator, which makes four in a row before the id.
    EXPECT_EQ(sanitizedObjectNamePart(u"2024/15 Бг"_qs), u"2024_15___"_qs);
    EXPECT_EQ(workOrderPdfObjectPath(u"2024/15 Бг"_qs, u"0f0e0d0c-1111-4222-8333-444455556666"_qs),
        u"work_orders/2024_15____0f0e0d0c-1111-4222-8333-444455556666.pdf"_qs);
    // Hyphens are kept and the language code is put in upper case.
    EXPECT_EQ(driverBriefObjectPath(u"t-1"_qs, u"2024/05-17"_qs, u"bg"_qs, u"u"_qs), u"work_orders/driver_briefs/t-1_2024_05-17_BG_u.pdf"_qs);
    // Dots are replaced as well, so "../x" becomes "___x" and cannot lead out of the briefs
    // folder.
    EXPECT_EQ(driverBriefObjectPath(u"../x"_qs, u"7"_qs, u"en"_qs, u"u"_qs), u"work_orders/driver_briefs/___x_7_EN_u.pdf"_qs);
    // Lower case without braces; the fixed 4 and the 8, 9, a or b mark a random version 4 UUID.
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_qs).match(newObjectUuid()).hasMatch());
}

} // namespace
} // namespace quorvane

// Storage rules that need no database: object names, tus metadata and the file store.
#include "storage/ObjectFileStore.h"
#include "storage/ObjectKey.h"
#include "storage/UploadMetadata.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace quorvane::backend::storage;

// Tests three storage units directly, with no server: the name checks of ObjectKey, the tus
// metadata parser and formatter, and ObjectFileStore on a temporary directory. The name tests are
// tables of accepted and refused strings, so a new rule is one more row. The store tests follow a
// file from staged bytes or appended chunks, through commit under a version id, to reading it back
// from the path the store gives. Both store tests make their own directory and ids, so they share
// no state and can run in either order.
TEST(ObjectKey, AcceptsTheNamesTheClientWritesAndRefusesTraversal)
{
    struct Case
    {
        QString name;
        bool ok;
    };
    // The last two rows pin the length limit: 1024 ASCII characters pass and 1025 do not. A dot is
    // refused only when "." or ".." is a whole segment, so "a/./b" fails while
    // "signatures/6b1d.png" passes.
    const Case cases[] = {
        {"0b7c/work_orders/WO_2025_01_4f1e.pdf", true},
        {"c1/tacho/9f86d081884c7d65/Driver card (1).ddd", true},
        {"signatures/6b1d.png", true},
        {QStringLiteral("c1/документ №1.pdf"), true},
        {"a", true},
        {"", false},
        {"/abs/path", false},
        {"dir/", false},
        {"a//b", false},
        {"../secret", false},
        {"a/../../b", false},
        {"a/./b", false},
        {"..", false},
        {"a\\b", false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {QString(1025, QLatin1Char('x')), false},
        {QString(1024, QLatin1Char('x')), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ObjectKey::isValidObjectName(c.name), c.ok) << c.name.toStdString();
}

TEST(ObjectKey, DecodesPercentEncodedPaths)
{
    // The fallback "?" equals neither expected name, so a refused path fails the comparison
    // instead of being dereferenced.
    EXPECT_EQ(ObjectKey::decodeObjectPath("c1/a%20b.pdf").value_or("?"), QStringLiteral("c1/a b.pdf"));
    EXPECT_EQ(ObjectKey::decodeObjectPath("c1/%D0%B0.pdf").value_or("?"), QStringLiteral("c1/а.pdf"));
    EXPECT_FALSE(ObjectKey::decodeObjectPath("c1/%2E%2E/x"));     // "..", however it is spelt
    EXPECT_FALSE(ObjectKey::decodeObjectPath("c1%2F..%2Fx"));     // an encoded slash still splits
    EXPECT_FALSE(ObjectKey::decodeObjectPath("c1/%FF%FE.pdf"));   // not UTF-8
    EXPECT_FALSE(ObjectKey::decodeObjectPath("c1/%00.pdf"));
}

TEST(ObjectKey, BucketIdsAndPrefixes)
{
    for (const char *ok : {"invoice_files", "worker-documents", "company-logos", "tacho-files"})
        EXPECT_TRUE(ObjectKey::isValidBucketId(ok)) << ok;
    for (const char *bad : {"", "..", "a/b", "a b", "a;drop"})
        EXPECT_FALSE(ObjectKey::isValidBucketId(bad)) << bad;
    // A prefix is looser than a name: it may be empty, end in a slash or stop in the middle of a
    // segment.
    EXPECT_TRUE(ObjectKey::isValidPrefix(""));
    EXPECT_TRUE(ObjectKey::isValidPrefix("c1/"));
    EXPECT_TRUE(ObjectKey::isValidPrefix("c1/inv"));
    EXPECT_FALSE(ObjectKey::isValidPrefix("../"));
}

TEST(UploadMetadata, ParsesTheClientsHeader)
{
    const QByteArray header = "bucketName " + QByteArray("work_order_documents").toBase64() + ",objectName "
        + QByteArray("c1/t1/b1/f.pdf").toBase64() + ",contentType " + QByteArray("application/pdf").toBase64()
        + ",cacheControl " + QByteArray("3600").toBase64();
    const auto parsed = UploadMetadata::parse(header);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->value("bucketName"), QByteArray("work_order_documents"));
    EXPECT_EQ(parsed->value("objectName"), QByteArray("c1/t1/b1/f.pdf"));
    EXPECT_EQ(parsed->value("cacheControl"), QByteArray("3600"));
    // Compares the parsed maps and not the header text, so format may write the pairs in another
    // order.
    EXPECT_EQ(UploadMetadata::parse(UploadMetadata::format(*parsed)), parsed);

    // A key may stand without a value and still counts as present.
    const auto flagOnly = UploadMetadata::parse("is_confidential,name " + QByteArray("x").toBase64());
    ASSERT_TRUE(flagOnly);
    EXPECT_TRUE(flagOnly->contains("is_confidential"));
    EXPECT_TRUE(UploadMetadata::parse("")->isEmpty());

    // In turn: a value that is not base64, a key given twice, an empty pair before the comma, and
    // two values after one key. One bad pair refuses the whole header.
    for (const QByteArray &bad : {QByteArray("name !!notbase64"), QByteArray("name eA==,name eA=="), QByteArray(",name eA=="),
                                 QByteArray("name eA== eA==")})
        EXPECT_FALSE(UploadMetadata::parse(bad)) << bad.constData();
}

TEST(ObjectFileStore, CommitsStagedFilesUnderTheirVersion)
{
    QTemporaryDir dir;
    ObjectFileStore store(dir.path());
    const QString version = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto staged = store.stage("hello");
    ASSERT_TRUE(staged);
    // Staging alone does not make the version exist; commit does.
    EXPECT_FALSE(store.exists(version));
    ASSERT_TRUE(store.commit(*staged, version));
    EXPECT_TRUE(store.exists(version));
    QFile file(store.pathOf(version));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("hello"));
    store.remove(version);
    EXPECT_FALSE(store.exists(version));

    EXPECT_TRUE(store.pathOf("../../etc/passwd").isEmpty());
    EXPECT_FALSE(store.commit(*store.stage("x"), "not-a-uuid"));
}

TEST(ObjectFileStore, ResumableAppendsOnlyAtTheCurrentOffset)
{
    QTemporaryDir dir;
    ObjectFileStore store(dir.path());
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // -1 stands for an upload that does not exist, which 0 could not tell from one still empty.
    EXPECT_EQ(store.resumableSize(id), -1);
    ASSERT_TRUE(store.createResumable(id));
    EXPECT_FALSE(store.createResumable(id));
    // The offset must equal the current size, and the answer is the new size: 0 + 3 = 3, later 3 +
    // 3 = 6.
    EXPECT_EQ(store.appendResumable(id, 0, "abc"), std::optional<qint64>(3));
    EXPECT_FALSE(store.appendResumable(id, 0, "abc")); // a repeated chunk
    EXPECT_FALSE(store.appendResumable(id, 5, "abc")); // a gap
    EXPECT_EQ(store.appendResumable(id, 3, "def"), std::optional<qint64>(6));
    EXPECT_EQ(store.resumableSize(id), 6);
    const QString version = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(store.commit(store.resumablePath(id), version));
    // Commit takes the file out of the resumable area, so the id is unknown again.
    EXPECT_EQ(store.resumableSize(id), -1);
    QFile file(store.pathOf(version));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("abcdef"));
    EXPECT_TRUE(store.resumablePath("../x").isEmpty());
}

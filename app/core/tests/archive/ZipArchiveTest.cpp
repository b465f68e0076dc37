// The ZIP reader reads what a writer stored or deflated, through ZIP64 records too, and refuses
// every broken or unwelcome field with its fault before anything is expanded; an entry is only
// returned when it expands to its declared size with its CRC-32.

#include "core/archive/ZipArchive.h"
#include "testing/ZipWriter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

using testing::writeZip;
using testing::ZipWriterEntry;
using testing::ZipWriterOptions;

// `size` is the whole length, marker included: pdfBytes(40) is the 5 bytes of "%PDF-" and 35 fill
// bytes. It has to be at least 5 for the result to have that length.
QByteArray pdfBytes(int size, char fill = 'x')
{
    return QByteArray("%PDF-") + QByteArray(size - 5, fill);
}

// Opens the archive and reads each entry that is not a folder, and answers the first fault met, or
// nothing when all goes well. Faults from the constructor and from reading come back alike, so a
// case need not say at which stage it is refused. Other exception types, such as an ArgumentError
// from a caller's check, pass through.
std::optional<ZipFault> faultOf(const QByteArray& zip, const ZipLimits& limits, bool readAll = true)
{
    try {
        const ZipArchive archive(zip, limits);
        if (readAll)
            for (const ZipEntry& entry : archive.entries())
                if (!entry.folder)
                    archive.read(entry);
    } catch (const ZipArchiveError& error) {
        return error.fault();
    }
    return std::nullopt;
}

TEST(ZipArchiveTest, StoredDeflatedAndZip64EntriesReadBackWithTheirNames)
{
    // 19 bytes repeated 200 times make 3800; the repetition lets deflate shrink them, which the
    // packed size check below relies on.
    const QByteArray text = QByteArray("line of a document\n").repeated(200);
    // The same three entries are written with and without ZIP64 records and must read back
    // identically.
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64);
        const QByteArray zip = writeZip({{.name = u"docs/"_s, .zip64 = zip64},
                                            {.name = u"docs/a.pdf"_s, .data = pdfBytes(40), .zip64 = zip64},
                                            {.name = u"b.pdf"_s, .data = text, .deflate = true, .zip64 = zip64}},
            {.zip64End = zip64});
        // The limit equals the number of entries, folder included, which shows that reaching it is
        // still allowed.
        const ZipArchive archive(zip, {.maxEntries = 3});
        ASSERT_EQ(archive.entries().size(), 3);
        EXPECT_TRUE(archive.entries()[0].folder);
        EXPECT_EQ(archive.entries()[2].size, text.size());
        EXPECT_LT(archive.entries()[2].packedSize, text.size());
        // One entry is read by its name and the next through its directory entry, so both ways of
        // reading are covered.
        EXPECT_EQ(archive.read(u"docs/a.pdf"_s), pdfBytes(40));
        EXPECT_EQ(archive.read(archive.entries()[2]), text);
        EXPECT_EQ(faultOf(zip, {.maxEntries = 3}), std::nullopt);
    }
}

TEST(ZipArchiveTest, EveryBrokenOrUnwelcomeFieldIsRefusedWithItsFault)
{
    const QByteArray pdf = pdfBytes(64);
    // The limits are small so that short test data can cross them one at a time: 1001 bytes break
    // the entry limit but not the total, while two entries of 800 break the total of 1500 but not
    // the entry limit of 1000.
    const ZipLimits limits{.maxEntries = 100, .minEntryBytes = 5, .maxEntryBytes = 1000, .maxTotalBytes = 1500,
        .foldCaseDuplicates = true};
    // 101 entries of 64 bytes also exceed the total of 1500, yet the case expects notAnArchive, so
    // the count has to be judged before the sizes.
    QList<ZipWriterEntry> many;
    for (int i = 0; i < 101; ++i)
        many.append({.name = u"f%1.pdf"_s.arg(i), .data = pdf});
    struct Case {
        const char* what;
        QByteArray zip;
        ZipFault fault;
    };
    // Apart from the case of many entries, a case should break one rule and stay within the
    // others, or another fault could be reported first. The entry declared as 100 bytes but
    // holding 200 is within all limits, so only expanding it shows the damage. The names that
    // differ in case count as duplicates only because the limits fold case.
    const QList<Case> cases = {
        {"not an archive", QByteArray("%PDF-1.4 not a zip at all, just some bytes"), ZipFault::notAnArchive},
        {"101 entries", writeZip(many), ZipFault::notAnArchive},
        {"no entries", writeZip({}), ZipFault::notAnArchive},
        {"another disk", writeZip({{.name = u"a.pdf"_s, .data = pdf}}, {.disk = 1, .directoryDisk = 1}),
            ZipFault::notAnArchive},
        {"directory on another disk", writeZip({{.name = u"a.pdf"_s, .data = pdf}}, {.directoryDisk = 1}),
            ZipFault::notAnArchive},
        {"split through ZIP64", writeZip({{.name = u"a.pdf"_s, .data = pdf}}, {.disk = 2, .zip64End = true}),
            ZipFault::notAnArchive},
        {"count stated wrong", writeZip({{.name = u"a.pdf"_s, .data = pdf}}, {.statedCount = 2}),
            ZipFault::notAnArchive},
        {"same name", writeZip({{.name = u"a.pdf"_s, .data = pdf}, {.name = u"a.pdf"_s, .data = pdf + "y"}}),
            ZipFault::duplicateName},
        {"names differ in case", writeZip({{.name = u"A.pdf"_s, .data = pdf}, {.name = u"a.PDF"_s, .data = pdf}}),
            ZipFault::duplicateName},
        {"folders differ in case", writeZip({{.name = u"A/"_s}, {.name = u"a/"_s}}), ZipFault::duplicateName},
        {"symbolic link", writeZip({{.name = u"a.pdf"_s, .data = pdf, .externalAttributes = 0xA1FF0000}}),
            ZipFault::unsupportedEntry},
        {"encrypted", writeZip({{.name = u"a.pdf"_s, .data = pdf, .flags = 1}}), ZipFault::unsupportedEntry},
        {"unknown method", writeZip({{.name = u"a.pdf"_s, .data = pdf, .method = 12}}), ZipFault::unsupportedEntry},
        {"local name differs", writeZip({{.name = u"a.pdf"_s, .data = pdf, .localName = u"b.pdf"_s}}),
            ZipFault::conflictingMetadata},
        {"local header encrypted", writeZip({{.name = u"a.pdf"_s, .data = pdf, .localFlags = 1}}),
            ZipFault::conflictingMetadata},
        {"4-byte entry", writeZip({{.name = u"a.pdf"_s, .data = "%PDF"}}), ZipFault::overLimits},
        {"entry over its limit", writeZip({{.name = u"a.pdf"_s, .data = pdfBytes(1001)}}), ZipFault::overLimits},
        {"total over its limit",
            writeZip({{.name = u"a.pdf"_s, .data = pdfBytes(800)}, {.name = u"b.pdf"_s, .data = pdfBytes(800)}}),
            ZipFault::overLimits},
        {"ZIP64 size beyond 4 GiB",
            writeZip({{.name = u"a.pdf"_s, .data = pdf, .declaredSize = 0x100000000ULL, .zip64 = true}},
                {.zip64End = true}),
            ZipFault::overLimits},
        {"bad CRC, stored", writeZip({{.name = u"a.pdf"_s, .data = pdf, .crc = 1234}}), ZipFault::damagedEntry},
        {"bad CRC, deflated", writeZip({{.name = u"a.pdf"_s, .data = pdf, .deflate = true, .crc = 1}}),
            ZipFault::damagedEntry},
        {"deflated beyond its declared size",
            writeZip({{.name = u"a.pdf"_s, .data = pdfBytes(200), .deflate = true, .declaredSize = 100}}),
            ZipFault::damagedEntry},
        {"stored sizes differ", writeZip({{.name = u"a.pdf"_s, .data = pdf, .declaredSize = 60}}),
            ZipFault::damagedEntry},
    };
    for (const Case& c : cases) {
        // The cases share one assertion, so the trace is what names the failing one.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(faultOf(c.zip, limits), c.fault);
    }
}

TEST(ZipArchiveTest, DirectoryChecksRunInOrderBeforeAnythingIsExpanded)
{
    // The caller's name check runs first; its refusal wins over any later fault of the same entry.
    const QByteArray zip = writeZip({{.name = u"ok.pdf"_s, .data = pdfBytes(10), .crc = 7},
        {.name = u"../x.pdf"_s, .data = pdfBytes(10), .flags = 1}});
    // Records the order of the callbacks; both lambdas append to it by reference, so it must
    // outlive the archive's construction.
    QStringList seen;
    ZipLimits limits{.checkName = [&](const QString& name) {
                         seen << name;
                         if (name.contains(u".."_s))
                             throw ArgumentError(u"unsafe"_s);
                     },
        .checkFile = [&](const ZipEntry& entry) { seen << u"file "_s + entry.name; }};
    // Only the constructor runs here, and the callback's own exception type has to come out of it
    // unchanged.
    EXPECT_THROW(ZipArchive(zip, limits), ArgumentError);
    // The CRC of the first entry is wrong, yet nothing was expanded: the directory failed first.
    EXPECT_EQ(seen, (QStringList{u"ok.pdf"_s, u"file ok.pdf"_s, u"../x.pdf"_s}));

    // Exact duplicates only, unless the caller folds case; a part is bounded when it is read.
    const QByteArray twoCases = writeZip({{.name = u"A.xml"_s, .data = "aaaaaa"}, {.name = u"a.xml"_s, .data = "bb"}});
    // Default limits apply here, so the two names are separate entries; their different contents
    // show which one was read.
    const ZipArchive archive(twoCases);
    EXPECT_EQ(archive.read(u"a.xml"_s), QByteArray("bb"));
    try {
        // The entry holds six bytes, one more than the limit given for this read, although the
        // archive itself opened without a fault.
        archive.read(u"A.xml"_s, 5);
        // Reached only when the read does not throw; without it the test would pass silently in
        // that case.
        ADD_FAILURE() << "an over-limit part was read";
    } catch (const ZipArchiveError& error) {
        EXPECT_EQ(error.fault(), ZipFault::overLimits);
    }
}

} // namespace
} // namespace quorvane

/*
 * Reads a ZIP file from a byte array: the constructor finds the end record, walks the central
 * directory from there, and holds each record against the caller's limits and its own local
 * header. What passes ends up in an entry list and in an index from exact name to list position.
 * Reading by name looks in that index and hands the entry to the other overload, which finds the
 * data through the local header, copies or inflates it, and checks the CRC-32. Record fields are
 * fetched through a bounds-checked reader. A bad archive surfaces as a ZipArchiveError carrying
 * its ZipFault, and a throwing constructor leaves no half-read archive behind.
 */
#include "core/archive/ZipArchive.h"

#include <zlib.h>

#include <algorithm>

namespace quorvane {

namespace {

// ZIP's record signatures and fixed sizes (PKWARE APPNOTE, sections 4.3.7, 4.3.12, 4.3.14 to 4.3.16).
constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 centralHeaderSignature = 0x02014b50;
constexpr quint32 directoryEndSignature = 0x06054b50;
constexpr quint32 zip64EndSignature = 0x06064b50;
constexpr quint32 zip64LocatorSignature = 0x07064b50;
constexpr qsizetype localHeaderSize = 30;
constexpr qsizetype centralHeaderSize = 46;
constexpr qsizetype directoryEndSize = 22;
constexpr qsizetype zip64LocatorSize = 20;
constexpr qsizetype zip64EndSize = 56;
constexpr quint16 zip64ExtraTag = 0x0001;
constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflated = 8;
constexpr quint16 flagEncrypted = 0x0001;
// The Unix file type fills the top four bits of the external attributes: mode 0120777 gives
// 0xA1FF0000, and shifted right by 28 that is 0xA.
constexpr quint32 unixSymlinkType = 0xA;

[[noreturn]] void fail(ZipFault fault, const QString& what)
{
    throw ZipArchiveError(fault, QStringLiteral("Not a readable ZIP file: %1").arg(what));
}

[[noreturn]] void broken(const QString& what)
{
    fail(ZipFault::notAnArchive, what);
}

// Little-endian reads that never leave the bytes: a record that runs past the end is a broken archive.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    // Subtracting the length from the size, rather than adding it to the offset, keeps a huge
    // offset from overflowing. With 100 bytes, four bytes at 98 fail because 98 > 96, and a length
    // above the size makes the right side negative, which no valid offset meets.
    bool fits(qint64 at, qint64 length) const { return at >= 0 && length >= 0 && at <= m_bytes.size() - length; }
    quint64 uint(qint64 at, int width) const
    {
        if (!fits(at, width))
            broken(QStringLiteral("a record runs past the end"));
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData() + at);
        quint64 value = 0;
        // Goes from the last byte to the first, so the bytes 50 4B 03 04 become 0x04034b50
        // whatever the byte order of the machine.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | p[i];
        return value;
    }
    quint16 u16(qint64 at) const { return static_cast<quint16>(uint(at, 2)); }
    quint32 u32(qint64 at) const { return static_cast<quint32>(uint(at, 4)); }
    quint64 u64(qint64 at) const { return uint(at, 8); }

private:
    // Held by reference, so the byte array must outlive the reader.
    const QByteArray& m_bytes;
};

// ZIP64 sizes and offsets use all 64 bits. A value above the signed maximum would turn negative in
// the cast and pass every upper limit, so it is refused here.
qint64 signedSize(quint64 value)
{
    if (value > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        fail(ZipFault::overLimits, QStringLiteral("a size beyond any limit"));
    return static_cast<qint64>(value);
}

// Kept in 64 bits so that the same fields can take the values of the short end record or those of
// the ZIP64 one.
struct Directory {
    quint64 count = 0;
    quint64 size = 0;
    quint64 offset = 0;
};

// The end record, and the ZIP64 end record when the archive has one; a split archive is refused.
Directory readDirectoryEnd(const Reader& in, qsizetype total)
{
    if (total < directoryEndSize)
        broken(QStringLiteral("too short"));
    // The end record sits at the end, behind a comment of at most 65535 bytes.
    qsizetype end = -1;
    // A file of 100000 bytes is searched from 99978 down to 34443; in a short file the search
    // stops at 0.
    const qsizetype earliest = std::max<qsizetype>(0, total - directoryEndSize - 0xFFFF);
    for (qsizetype at = total - directoryEndSize; at >= earliest; --at) {
        // The signature alone may also occur inside the comment, so the stated comment length must
        // end exactly at the end of the file. In a 1000-byte file a record at 978 therefore needs
        // a comment length of 0.
        if (in.u32(at) == directoryEndSignature && at + directoryEndSize + in.u16(at + 20) == total) {
            end = at;
            break;
        }
    }
    if (end < 0)
        broken(QStringLiteral("no end of the directory"));
    const quint16 disk = in.u16(end + 4);
    const quint16 directoryDisk = in.u16(end + 6);
    const quint16 onThisDisk = in.u16(end + 8);
    Directory directory{in.u16(end + 10), in.u32(end + 12), in.u32(end + 16)};
    // When the counts are left to the ZIP64 record, both hold 0xFFFF, so they still agree here and
    // are replaced below.
    if (disk != 0 || directoryDisk != 0 || onThisDisk != directory.count)
        broken(QStringLiteral("a split archive"));

    // The ZIP64 locator has its place directly before the end record. Its signature decides
    // whether the ZIP64 record is used, whatever the short record holds.
    const qsizetype locator = end - zip64LocatorSize;
    if (locator >= 0 && in.u32(locator) == zip64LocatorSignature) {
        if (in.u32(locator + 4) != 0 || in.u32(locator + 16) != 1)
            broken(QStringLiteral("a split archive"));
        const quint64 at = in.u64(locator + 8);
        // The comparison with the locator comes first: it bounds the unsigned offset, so the casts
        // after it cannot go negative.
        if (at > static_cast<quint64>(locator) || !in.fits(static_cast<qint64>(at), zip64EndSize)
            || in.u32(static_cast<qint64>(at)) != zip64EndSignature)
            broken(QStringLiteral("the ZIP64 end record is missing"));
        const auto record = static_cast<qint64>(at);
        if (in.u32(record + 16) != 0 || in.u32(record + 20) != 0 || in.u64(record + 24) != in.u64(record + 32))
            broken(QStringLiteral("a split archive"));
        // All three values are replaced together, including those that would have fitted in the
        // short record.
        directory = {in.u64(record + 32), in.u64(record + 40), in.u64(record + 48)};
    } else if (directory.count == 0xFFFF || directory.size == 0xFFFFFFFF || directory.offset == 0xFFFFFFFF) {
        broken(QStringLiteral("the ZIP64 end record is missing"));
    }
    // Testing the offset first keeps the subtraction from wrapping. With the end record at 1000
    // and an offset of 900, a size of 200 is refused because only 100 bytes remain. This also
    // bounds both values for the signed casts in the constructor.
    if (directory.offset > static_cast<quint64>(end) || directory.size > static_cast<quint64>(end) - directory.offset)
        broken(QStringLiteral("the directory lies outside the file"));
    return directory;
}

// An entry together with what only the constructor's checks need: the name's undecoded bytes, the
// flags, the attributes and the offset of the record that follows.
struct CentralRecord {
    ZipEntry entry;
    QByteArray rawName;
    quint16 flags = 0;
    quint32 externalAttributes = 0;
    qint64 next = 0;
};

// One central directory record, its ZIP64 extra field read for the values that it stands for.
CentralRecord readCentralRecord(const Reader& in, const QByteArray& bytes, qint64 at, qint64 directoryEnd)
{
    if (in.u32(at) != centralHeaderSignature)
        broken(QStringLiteral("a directory record is broken"));
    CentralRecord record;
    record.flags = in.u16(at + 8);
    record.entry.method = in.u16(at + 10);
    record.entry.crc = in.u32(at + 16);
    quint64 packed = in.u32(at + 20);
    quint64 size = in.u32(at + 24);
    const quint16 nameLength = in.u16(at + 28);
    const quint16 extraLength = in.u16(at + 30);
    const quint16 commentLength = in.u16(at + 32);
    quint32 disk = in.u16(at + 34);
    record.externalAttributes = in.u32(at + 38);
    quint64 local = in.u32(at + 42);
    // Three variable parts follow the fixed 46 bytes: a name of 8, an extra field of 20 and no
    // comment put the next record 74 bytes further on. Each length has 16 bits, so the sum cannot
    // overflow.
    record.next = at + centralHeaderSize + nameLength + extraLength + commentLength;
    if (record.next > directoryEnd)
        broken(QStringLiteral("a directory record runs past the directory"));
    // Cut only after the check above, since mid() would quietly return a shorter name at the end
    // of the bytes. The raw form is kept because decoding replaces invalid UTF-8, after which
    // different names could look alike.
    record.rawName = bytes.mid(at + centralHeaderSize, nameLength);
    record.entry.name = QString::fromUtf8(record.rawName);
    record.entry.folder = record.entry.name.endsWith(QLatin1Char('/'));

    // A field with all bits set has its real value in the ZIP64 extra field. That field holds only
    // the values asked for, in the fixed order size, packed size, local offset, disk. If size and
    // local offset are asked for, the first 8 bytes are the size and the next 8 the offset, so the
    // order of the take calls below must not change.
    const bool wantsSize = size == 0xFFFFFFFF;
    const bool wantsPacked = packed == 0xFFFFFFFF;
    const bool wantsLocal = local == 0xFFFFFFFF;
    const bool wantsDisk = disk == 0xFFFF;
    if (wantsSize || wantsPacked || wantsLocal || wantsDisk) {
        qint64 extra = at + centralHeaderSize + nameLength;
        const qint64 extraEnd = extra + extraLength;
        bool found = false;
        // A block needs four bytes for its tag and length; a shorter rest at the end is ignored.
        while (extra + 4 <= extraEnd) {
            const quint16 tag = in.u16(extra);
            const quint16 length = in.u16(extra + 2);
            qint64 field = extra + 4;
            const qint64 fieldEnd = field + length;
            if (fieldEnd > extraEnd)
                broken(QStringLiteral("an extra field runs past its record"));
            if (tag == zip64ExtraTag) {
                // Each call moves on within the block and stops at the block's own end, so a short
                // block cannot borrow bytes from the next one.
                auto take = [&](int width) {
                    if (field + width > fieldEnd)
                        broken(QStringLiteral("the ZIP64 extra field of %1 is short").arg(record.entry.name));
                    const quint64 value = in.uint(field, width);
                    field += width;
                    return value;
                };
                if (wantsSize)
                    size = take(8);
                if (wantsPacked)
                    packed = take(8);
                if (wantsLocal)
                    local = take(8);
                if (wantsDisk)
                    disk = static_cast<quint32>(take(4));
                found = true;
                break;
            }
            extra = fieldEnd;
        }
        if (!found)
            broken(QStringLiteral("the ZIP64 extra field of %1 is missing").arg(record.entry.name));
    }
    // Tested only now, because 0xFFFF in the record may have been replaced by the disk number of
    // the extra field.
    if (disk != 0)
        broken(QStringLiteral("a split archive"));
    record.entry.size = signedSize(size);
    record.entry.packedSize = signedSize(packed);
    record.entry.localHeader = signedSize(local);
    return record;
}

} // namespace

ZipArchive::ZipArchive(QByteArray bytes, ZipLimits limits) : m_bytes(std::move(bytes))
{
    const Reader in(m_bytes);
    const Directory directory = readDirectoryEnd(in, m_bytes.size());
    // A negative limit would become a huge number in the unsigned cast, so it counts as 0 and
    // refuses everything. An archive without entries is refused as well.
    if (directory.count < 1 || directory.count > static_cast<quint64>(std::max(limits.maxEntries, 0)))
        broken(QStringLiteral("%1 entries").arg(directory.count));

    const auto directoryEnd = static_cast<qint64>(directory.offset + directory.size);
    QHash<QString, qsizetype> seen;
    qint64 totalBytes = 0;
    qint64 at = static_cast<qint64>(directory.offset);
    // The stated count drives the walk, and each record gives the place of the next. A count above
    // the records present fails in readCentralRecord, for want of a signature or for passing
    // directoryEnd.
    for (quint64 i = 0; i < directory.count; ++i) {
        const CentralRecord record = readCentralRecord(in, m_bytes, at, directoryEnd);
        at = record.next;
        const ZipEntry& entry = record.entry;
        if (limits.checkName)
            limits.checkName(entry.name);
        // The folded form serves only to find duplicates: "A.txt" and "a.txt" collide when folding
        // is on, yet lookups later still need the exact spelling.
        const QString key = limits.foldCaseDuplicates ? entry.name.toLower() : entry.name;
        if (seen.contains(key))
            fail(ZipFault::duplicateName, QStringLiteral("%1 is in the archive twice").arg(entry.name));
        // The current list size is the position this entry gets from the append at the end of the
        // round. Nothing may be appended between the two.
        seen.insert(key, m_entries.size());
        // This check and the two after it apply to folders too, unlike the size limits below.
        if ((record.externalAttributes >> 28) == unixSymlinkType)
            fail(ZipFault::unsupportedEntry, QStringLiteral("%1 is a symbolic link").arg(entry.name));
        if (record.flags & flagEncrypted)
            fail(ZipFault::unsupportedEntry, QStringLiteral("%1 is encrypted").arg(entry.name));
        if (entry.method != methodStored && entry.method != methodDeflated)
            fail(ZipFault::unsupportedEntry, QStringLiteral("%1 uses packing method %2").arg(entry.name).arg(entry.method));
        const qint64 local = entry.localHeader;
        // The order matters: the fixed header must fit before its fields are read, and the name
        // must fit before it is cut out and compared. The comparison uses raw bytes, so no
        // decoding can make two different names equal.
        if (!in.fits(local, localHeaderSize) || in.u32(local) != localHeaderSignature
            || (in.u16(local + 6) & flagEncrypted) || !in.fits(local + localHeaderSize, in.u16(local + 26))
            || m_bytes.mid(local + localHeaderSize, in.u16(local + 26)) != record.rawName)
            fail(ZipFault::conflictingMetadata, QStringLiteral("the local header of %1 differs").arg(entry.name));
        if (!entry.folder) {
            // The total is compared by subtraction so that it cannot overflow: with a limit of 100
            // and 70 already counted, an entry of 40 is refused because 40 > 30.
            if (entry.size < limits.minEntryBytes || entry.size > limits.maxEntryBytes
                || entry.size > limits.maxTotalBytes - totalBytes)
                fail(ZipFault::overLimits, QStringLiteral("%1 expands beyond the limits").arg(entry.name));
            totalBytes += entry.size;
            if (limits.checkFile)
                limits.checkFile(entry);
        }
        m_entries.append(entry);
    }
    // Built from the positions in seen but keyed by each entry's own name, since the keys of seen
    // may be in lower case.
    for (auto found = seen.cbegin(); found != seen.cend(); ++found)
        m_byName.insert(m_entries[found.value()].name, found.value());
}

// The name must match exactly, letter case included. The declared size is held against the limit
// before any buffer is allocated.
QByteArray ZipArchive::read(const QString& name, qint64 limitBytes) const
{
    const auto found = m_byName.constFind(name);
    if (found == m_byName.cend())
        fail(ZipFault::damagedEntry, QStringLiteral("%1 is missing").arg(name));
    const ZipEntry& entry = m_entries[*found];
    if (entry.size > limitBytes)
        fail(ZipFault::overLimits, QStringLiteral("%1 is too large").arg(name));
    return read(entry);
}

// Takes entries from this archive's own list, since their offsets are applied to these bytes. The
// result is a buffer of its own and stays valid after the archive is gone.
QByteArray ZipArchive::read(const ZipEntry& entry) const
{
    const Reader in(m_bytes);
    const QString& name = entry.name;
    const qint64 header = entry.localHeader;
    // The lengths come from the local header because its extra field may differ in length from the
    // one in the directory. A header at 100 with a name of 8 and an extra field of 20 puts the
    // data at 158.
    const qint64 dataStart = header + localHeaderSize + in.u16(header + 26) + in.u16(header + 28);
    if (!in.fits(dataStart, entry.packedSize))
        fail(ZipFault::damagedEntry, QStringLiteral("%1 runs past the end").arg(name));
    const auto* packed = reinterpret_cast<const Bytef*>(m_bytes.constData() + dataStart);

    QByteArray content;
    if (entry.method == methodStored) {
        if (entry.packedSize != entry.size)
            fail(ZipFault::damagedEntry, QStringLiteral("the sizes of %1 differ").arg(name));
        content = QByteArray(reinterpret_cast<const char*>(packed), entry.size);
    } else if (entry.method == methodDeflated) {
        // zlib counts its input and output in uInt, so a larger size would be cut short by the
        // casts below.
        if (entry.size > std::numeric_limits<uInt>::max() || entry.packedSize > std::numeric_limits<uInt>::max())
            fail(ZipFault::overLimits, QStringLiteral("%1 is too large to expand in one piece").arg(name));
        content.resize(entry.size);
        z_stream stream{};
        // Negative window bits select a raw deflate stream, which is how ZIP stores it, without
        // zlib's header and checksum. A failed start says nothing about the archive, hence the
        // different exception type.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw StateError(QStringLiteral("ZIP inflater could not start"));
        stream.next_in = const_cast<Bytef*>(packed);
        stream.avail_in = static_cast<uInt>(entry.packedSize);
        stream.next_out = reinterpret_cast<Bytef*>(content.data());
        stream.avail_out = static_cast<uInt>(entry.size);
        // All input and the whole output buffer are supplied at once, so a single call must finish
        // the stream.
        const int result = inflate(&stream, Z_FINISH);
        const uLong written = stream.total_out;
        // Frees zlib's state before the check below can throw.
        inflateEnd(&stream);
        // Z_BUF_ERROR: the data wants more room than its declared size; it is never given more.
        if (result != Z_STREAM_END || static_cast<qint64>(written) != entry.size)
            fail(ZipFault::damagedEntry, QStringLiteral("%1 does not expand to its size").arg(name));
    } else {
        // The constructor admits only the two methods above, so this concerns an entry put
        // together by the caller.
        fail(ZipFault::unsupportedEntry, QStringLiteral("%1 uses packing method %2").arg(name).arg(entry.method));
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    for (qint64 done = 0; done < content.size();) {
        // crc32 takes its length as uInt, so the content goes in pieces of at most 1 GiB; 2.5 GiB
        // take three rounds. Empty content skips the loop and keeps the starting value 0.
        const auto piece = static_cast<uInt>(std::min<qint64>(content.size() - done, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(content.constData() + done), piece);
        done += piece;
    }
    if (crc != entry.crc)
        fail(ZipFault::damagedEntry, QStringLiteral("the checksum of %1 does not match").arg(name));
    return content;
}

} // namespace quorvane

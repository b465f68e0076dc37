/*
 * Indexes a ZIP's central directory once, on construction, and unpacks single entries from the
 * same bytes when they are asked for. The constructor finds the end record from the back of the
 * file, follows it to the directory and keeps sizes, checksum and header position by name. Reading
 * starts from that index, consults the local header only to find the data, then inflates or copies
 * it and checks the result. Any damage ends in a FormatError.
 */
#include "core/spreadsheet/ZipPackage.h"

#include "core/runtime/AppErrors.h"

#include <zlib.h>

#include <algorithm>

namespace quorvane {

namespace {

// ZIP's record signatures and fixed sizes (PKWARE APPNOTE, sections 4.3.7, 4.3.12, 4.3.16).
constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 centralHeaderSignature = 0x02014b50;
constexpr quint32 directoryEndSignature = 0x06054b50;
constexpr qsizetype localHeaderSize = 30;
constexpr qsizetype centralHeaderSize = 46;
constexpr qsizetype directoryEndSize = 22;
constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflated = 8;
constexpr quint16 flagEncrypted = 0x0001;

[[noreturn]] void damaged(const QString& what)
{
    // Missing and too large entries throw the same type directly, without this prefix.
    throw FormatError(QStringLiteral("Not a readable ZIP file: %1").arg(what));
}

quint16 u16(const QByteArray& bytes, qsizetype at)
{
    if (at < 0 || at + 2 > bytes.size())
        damaged(QStringLiteral("a record runs past the end"));
    // ZIP stores numbers with the low byte first, so the bytes 50 4B read as 0x4B50 on every
    // platform.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    // Both halves go through u16, so each is checked against the end of the bytes.
    return static_cast<quint32>(u16(bytes, at)) | (static_cast<quint32>(u16(bytes, at + 2)) << 16);
}

} // namespace

ZipPackage::ZipPackage(QByteArray bytes) : m_bytes(std::move(bytes))
{
    if (m_bytes.size() < directoryEndSize)
        damaged(QStringLiteral("too short"));
    // The end record sits at the end, behind a comment of at most 65535 bytes.
    qsizetype end = -1;
    // For 100000 bytes the search runs from 99978 down to 34443; in a file shorter than 65557
    // bytes it stops at 0.
    const qsizetype earliest = std::max<qsizetype>(0, m_bytes.size() - directoryEndSize - 0xFFFF);
    for (qsizetype at = m_bytes.size() - directoryEndSize; at >= earliest; --at) {
        if (u32(m_bytes, at) == directoryEndSignature) {
            end = at;
            break;
        }
    }
    if (end < 0)
        damaged(QStringLiteral("no end of the directory"));
    const quint16 count = u16(m_bytes, end + 10);
    const quint32 directorySize = u32(m_bytes, end + 12);
    const quint32 directoryOffset = u32(m_bytes, end + 16);
    // A field filled with ones says that the real value is in a ZIP64 record.
    if (directoryOffset == 0xFFFFFFFF || count == 0xFFFF)
        damaged(QStringLiteral("ZIP64 is not read"));
    // The sum is taken in 64 bits because two 32-bit values could wrap: 0xFFFFFFF0 + 0x20 would
    // come out as 0x10.
    if (static_cast<qint64>(directoryOffset) + directorySize > end)
        damaged(QStringLiteral("the directory lies outside the file"));

    qsizetype at = directoryOffset;
    for (quint16 i = 0; i < count; ++i) {
        if (u32(m_bytes, at) != centralHeaderSignature)
            damaged(QStringLiteral("a directory record is broken"));
        Entry entry;
        const quint16 flags = u16(m_bytes, at + 8);
        entry.method = u16(m_bytes, at + 10);
        entry.crc = u32(m_bytes, at + 16);
        entry.packedSize = u32(m_bytes, at + 20);
        entry.size = u32(m_bytes, at + 24);
        const quint16 nameLength = u16(m_bytes, at + 28);
        const quint16 extraLength = u16(m_bytes, at + 30);
        const quint16 commentLength = u16(m_bytes, at + 32);
        entry.localHeader = u32(m_bytes, at + 42);
        // Name, extra field and comment follow the fixed part, so a record with a 10-byte name and
        // nothing else is 56 bytes long.
        const qsizetype next = at + centralHeaderSize + nameLength + extraLength + commentLength;
        // This has to come before the name is taken, since that reads through a raw pointer
        // without a check of its own.
        if (next > end)
            damaged(QStringLiteral("a directory record runs past the directory"));
        const QString name = QString::fromUtf8(m_bytes.constData() + at + centralHeaderSize, nameLength);
        // One encrypted entry refuses the whole package, not just that entry.
        if (flags & flagEncrypted)
            damaged(QStringLiteral("%1 is encrypted").arg(name));
        // When a name occurs twice, the later record replaces the earlier one.
        m_entries.insert(name, entry);
        at = next;
    }
}

QByteArray ZipPackage::read(const QString& name, qint64 limitBytes) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.cend())
        throw FormatError(QStringLiteral("%1 is missing").arg(name));
    const Entry& entry = *found;
    // The stated size is tested first because it decides how much memory is allocated for
    // inflating.
    if (static_cast<qint64>(entry.size) > limitBytes)
        throw FormatError(QStringLiteral("%1 is too large").arg(name));
    const qsizetype header = entry.localHeader;
    if (u32(m_bytes, header) != localHeaderSignature)
        damaged(QStringLiteral("the header of %1 is broken").arg(name));
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the data position is worked out from these.
    const qsizetype dataStart = header + localHeaderSize + u16(m_bytes, header + 26) + u16(m_bytes, header + 28);
    if (dataStart + static_cast<qint64>(entry.packedSize) > m_bytes.size())
        damaged(QStringLiteral("%1 runs past the end").arg(name));
    const auto* packed = reinterpret_cast<const Bytef*>(m_bytes.constData() + dataStart);

    QByteArray content;
    if (entry.method == methodStored) {
        if (entry.packedSize != entry.size)
            damaged(QStringLiteral("the sizes of %1 differ").arg(name));
        content = QByteArray(reinterpret_cast<const char*>(packed), entry.packedSize);
    } else if (entry.method == methodDeflated) {
        content.resize(entry.size);
        z_stream stream{};
        // Negative window bits select raw deflate data, which is how ZIP stores it, without zlib's
        // header and trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw StateError(QStringLiteral("ZIP inflater could not start"));
        stream.next_in = const_cast<Bytef*>(packed);
        stream.avail_in = entry.packedSize;
        stream.next_out = reinterpret_cast<Bytef*>(content.data());
        stream.avail_out = entry.size;
        // All input and the full output buffer are present, so a single call has to reach the end
        // of the stream.
        const int result = inflate(&stream, Z_FINISH);
        const uLong written = stream.total_out;
        inflateEnd(&stream);
        // Z_BUF_ERROR: the data wants more room than its stated size.
        if (result != Z_STREAM_END || written != entry.size)
            damaged(QStringLiteral("%1 does not unpack to its size").arg(name));
    } else {
        damaged(QStringLiteral("%1 uses packing method %2").arg(name).arg(entry.method));
    }
    // The checksum covers the unpacked bytes, so it is tested after either method.
    if (crc32(0L, reinterpret_cast<const Bytef*>(content.constData()), static_cast<uInt>(content.size())) != entry.crc)
        damaged(QStringLiteral("the checksum of %1 does not match").arg(name));
    return content;
}

} // namespace quorvane

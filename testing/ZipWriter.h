/*
 * Builds a complete ZIP archive in memory. writeZip appends each entry's local header and data to
 * one buffer while it collects the matching central directory records in a second one, then joins
 * the directory and the end records to the first. The entry and archive options only replace
 * values in those records, so the layout itself stays regular while single fields disagree with
 * it.
 */
#pragma once

// A small ZIP writer for tests: stored or deflated entries, and every field that a reader checks
// can be set wrong on purpose (sizes, CRC, flags, attributes, the local name, disk numbers), or
// written through ZIP64 records. Header-only; the test links zlib.

#include <QByteArray>
#include <QList>
#include <QString>

#include <zlib.h>

#include <optional>

namespace quorvane::testing {

struct ZipWriterEntry {
    QString name{};
    QByteArray data{};
    bool deflate = false;
    // Goes to the directory record only, as localFlags goes to the local header only; a flag that
    // both should show must be set in both.
    quint16 flags = 0;
    quint16 localFlags = 0;
    quint32 externalAttributes = 0;
    std::optional<quint32> crc{};         // the right CRC-32 when unset
    std::optional<quint64> declaredSize{};  // the real expanded size when unset
    std::optional<QString> localName{};   // the directory name when unset
    // Changes the label, not the data: method 8 with `deflate` false marks stored bytes as
    // deflated.
    quint16 method = 0xFFFF;              // 0 or 8 by `deflate` when left 0xFFFF
    bool zip64 = false;                   // sizes and offset through the ZIP64 extra field
};

struct ZipWriterOptions {
    quint16 disk = 0;
    quint16 directoryDisk = 0;
    // Replaces the number in the end records; every entry is still written.
    std::optional<quint16> statedCount{};   // the real entry count when unset
    bool zip64End = false;                // ZIP64 end record and locator
};

inline QByteArray rawDeflate(const QByteArray& data)
{
    z_stream stream{};
    // Negative window bits give a raw deflate stream without zlib's header and checksum, the form
    // ZIP entries hold.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH can take the whole
    // input; the buffer is cut to the real length afterwards.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

inline QByteArray writeZip(const QList<ZipWriterEntry>& entries, const ZipWriterOptions& options = {})
{
    // Appends the low `width` bytes of the value, lowest byte first as ZIP requires: 0x04034b50 in
    // 4 bytes becomes 50 4B 03 04. Higher bytes are dropped.
    auto put = [](QByteArray& out, quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    QByteArray out;
    QByteArray directory;
    for (const ZipWriterEntry& e : entries) {
        const QByteArray packed = e.deflate ? rawDeflate(e.data) : e.data;
        const quint16 method = e.method != 0xFFFF ? e.method : (e.deflate ? 8 : 0);
        // The checksum covers the expanded data, not the packed bytes, and the same value goes
        // into both headers.
        const quint32 crc = e.crc.value_or(
            static_cast<quint32>(crc32(0L, reinterpret_cast<const Bytef*>(e.data.constData()), static_cast<uInt>(e.data.size()))));
        const quint64 size = e.declaredSize.value_or(static_cast<quint64>(e.data.size()));
        const QByteArray name = e.name.toUtf8();
        const QByteArray localName = e.localName.value_or(e.name).toUtf8();
        // Taken before the local header is appended, so it is the position the directory record
        // must point to.
        const quint64 offset = static_cast<quint64>(out.size());
        QByteArray extra;
        // The ZIP64 extra field: id 1, then a length of 24 for three 8-byte values, in the order
        // the format fixes: expanded size, packed size, offset.
        if (e.zip64) {
            put(extra, 0x0001, 2);
            put(extra, 24, 2);
            put(extra, size, 8);
            put(extra, static_cast<quint64>(packed.size()), 8);
            put(extra, offset, 8);
        }
        const quint32 small = e.zip64 ? 0xFFFFFFFF : 0;
        put(out, 0x04034b50, 4);
        put(out, 20, 2);
        put(out, e.localFlags, 2);
        put(out, method, 2);
        put(out, 0, 4);
        put(out, crc, 4);
        put(out, e.zip64 ? small : static_cast<quint64>(packed.size()), 4);
        put(out, e.zip64 ? small : size, 4);
        put(out, static_cast<quint64>(localName.size()), 2);
        put(out, 0, 2);
        out.append(localName);
        out.append(packed);

        put(directory, 0x02014b50, 4);
        // The high byte, 3, names Unix as the creating system, so readers take the upper 16 bits
        // of externalAttributes as the Unix file mode.
        put(directory, 0x031E, 2);
        put(directory, e.zip64 ? 45 : 20, 2);
        put(directory, e.flags, 2);
        put(directory, method, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, e.zip64 ? small : static_cast<quint64>(packed.size()), 4);
        put(directory, e.zip64 ? small : size, 4);
        put(directory, static_cast<quint64>(name.size()), 2);
        put(directory, static_cast<quint64>(extra.size()), 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, e.externalAttributes, 4);
        put(directory, e.zip64 ? small : offset, 4);
        directory.append(name);
        directory.append(extra);
    }
    const quint64 directoryOffset = static_cast<quint64>(out.size());
    out.append(directory);
    const quint64 count = options.statedCount.value_or(static_cast<quint16>(entries.size()));
    if (options.zip64End) {
        const quint64 zip64End = static_cast<quint64>(out.size());
        put(out, 0x06064b50, 4);
        // The record's length counts what follows this field: 2+2+4+4+8+8+8+8 = 44 bytes.
        put(out, 44, 8);
        put(out, 45, 2);
        put(out, 45, 2);
        put(out, options.disk, 4);
        put(out, options.directoryDisk, 4);
        put(out, count, 8);
        put(out, count, 8);
        put(out, static_cast<quint64>(directory.size()), 8);
        put(out, directoryOffset, 8);
        put(out, 0x07064b50, 4);
        put(out, 0, 4);
        // The locator gives the position of the ZIP64 end record, which is why that was noted
        // before the record was written.
        put(out, zip64End, 8);
        put(out, 1, 4);
    }
    put(out, 0x06054b50, 4);
    put(out, options.disk, 2);
    put(out, options.directoryDisk, 2);
    // All bits set sends the reader to the ZIP64 end record for the real value.
    put(out, options.zip64End ? 0xFFFF : count, 2);
    put(out, options.zip64End ? 0xFFFF : count, 2);
    put(out, options.zip64End ? 0xFFFFFFFF : static_cast<quint64>(directory.size()), 4);
    put(out, options.zip64End ? 0xFFFFFFFF : directoryOffset, 4);
    put(out, 0, 2);
    return out;
}

} // namespace quorvane::testing

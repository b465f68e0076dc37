#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace quorvane {

// The entries of a ZIP file held in memory, unpacked on request (stored and deflated entries;
// no ZIP64, no encryption). Every size and offset is checked against the bytes before it is used,
// and an entry is never unpacked beyond the limit it is read with.
class ZipPackage {
public:
    // Throws FormatError when the bytes hold no readable ZIP directory.
    explicit ZipPackage(QByteArray bytes);

    bool has(const QString& name) const { return m_entries.contains(name); }
    // The unpacked entry; FormatError when it is missing, damaged or larger than `limitBytes`.
    QByteArray read(const QString& name, qint64 limitBytes) const;

private:
    struct Entry {
        quint16 method = 0;
        quint32 crc = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 localHeader = 0;
    };
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
};

} // namespace quorvane

#pragma once

#include "core/runtime/AppErrors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <limits>

namespace quorvane {

// What a ZIP reading failed on, so that each caller can tell its user in its own words.
enum class ZipFault {
    // No end record, a split archive (another disk), or more or fewer entries than allowed or stated.
    notAnArchive,
    // Two entries share a name (exactly, or in any letter case when the caller folds case).
    duplicateName,
    // A symbolic link, an encrypted entry or a packing method other than stored or deflated.
    unsupportedEntry,
    // The local header is missing, encrypted, or names another file than the directory entry.
    conflictingMetadata,
    // A declared expanded size outside the caller's limits.
    overLimits,
    // The data does not expand to its declared size, or its CRC-32 differs.
    damagedEntry,
};

class ZipArchiveError : public FormatError {
public:
    ZipArchiveError(ZipFault fault, const QString& message) : FormatError(message), m_fault(fault) {}
    ZipFault fault() const { return m_fault; }

private:
    ZipFault m_fault;
};

struct ZipEntry {
    QString name;
    // A name ending in "/": a folder, never read and never bounded.
    bool folder = false;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 localHeader = 0;
};

// The bounds a caller reads an archive within. Every declared size is checked against them when
// the directory is read, before any entry is expanded.
struct ZipLimits {
    int maxEntries = std::numeric_limits<int>::max(); // folders included
    qint64 minEntryBytes = 0;                         // file entries only
    qint64 maxEntryBytes = std::numeric_limits<qint64>::max();
    qint64 maxTotalBytes = std::numeric_limits<qint64>::max();
    // "A/" and "a/" are one name when set; otherwise only equal names are duplicates.
    bool foldCaseDuplicates = false;
    // Runs first on every entry's name, in directory order; throws to refuse it.
    std::function<void(const QString& name)> checkName{};
    // Runs on every file entry once its size passed the limits; throws to refuse it.
    std::function<void(const ZipEntry& entry)> checkFile{};
};

// A ZIP file held in memory: its directory (ZIP64 records and extra fields honoured) is read and
// validated whole by the constructor, entry after entry in directory order; entries are expanded
// only on request, into a buffer of their declared size, and returned only when the size and the
// CRC-32 match. Nothing is written anywhere: names are names, never paths.
class ZipArchive {
public:
    // Throws ZipArchiveError, or what the limits' checks throw.
    ZipArchive(QByteArray bytes, ZipLimits limits = {});

    const QList<ZipEntry>& entries() const { return m_entries; }
    bool has(const QString& name) const { return m_byName.contains(name); }

    // The expanded entry; ZipArchiveError when it is missing, damaged or larger than `limitBytes`.
    QByteArray read(const QString& name, qint64 limitBytes = std::numeric_limits<qint64>::max()) const;
    QByteArray read(const ZipEntry& entry) const;

private:
    QByteArray m_bytes;
    QList<ZipEntry> m_entries;
    QHash<QString, qsizetype> m_byName;
};

} // namespace quorvane

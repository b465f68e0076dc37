/*
 * Keeps object bytes in three folders under one root: staging for new files, resumable for growing
 * uploads, and objects for committed versions. A file starts in one of the first two and reaches
 * the third through commit. Paths for versions and upload ids are built only after the id passes
 * the UUID check, and an empty path means the id was refused.
 */
#include "ObjectFileStore.h"
#include "ObjectKey.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace quorvane::backend::storage {

ObjectFileStore::ObjectFileStore(QString root)
    : m_root(std::move(root))
{
    QDir dir;
    dir.mkpath(m_root + QStringLiteral("/objects"));
    dir.mkpath(m_root + QStringLiteral("/staging"));
    dir.mkpath(m_root + QStringLiteral("/resumable"));
}

std::optional<QString> ObjectFileStore::stage(const QByteArray &bytes)
{
    const QString path = m_root + QStringLiteral("/staging/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile file(path);
    // NewOnly makes the open fail if the file exists, so nothing is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    // Writes are buffered, so a full disk may show only at the flush.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

bool ObjectFileStore::commit(const QString &stagedPath, const QString &version)
{
    const QString target = pathOf(version);
    if (target.isEmpty())
        return false;
    // Creates the shard folder on first use. The rename fails if the target already exists, so a
    // committed version is not replaced.
    QDir().mkpath(QFileInfo(target).path());
    // Staging, resumable and object folders share one file system, so this is an atomic rename.
    return QFile::rename(stagedPath, target);
}

void ObjectFileStore::discard(const QString &stagedPath)
{
    if (!stagedPath.isEmpty())
        QFile::remove(stagedPath);
}

int ObjectFileStore::removeStaleStaging()
{
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    int removed = 0;
    const QDir staging(m_root + QStringLiteral("/staging"));
    // Age counts from the last modification, and a file that could not be deleted is not counted.
    for (const QFileInfo &file : staging.entryInfoList(QDir::Files))
        if (file.lastModified() < hourAgo && QFile::remove(file.absoluteFilePath()))
            ++removed;
    return removed;
}

QString ObjectFileStore::pathOf(const QString &version) const
{
    if (!ObjectKey::isUuidText(version))
        return {};
    // Two-character shards keep folders small with many objects.
    return m_root + QStringLiteral("/objects/") + version.left(2) + QLatin1Char('/') + version;
}

bool ObjectFileStore::exists(const QString &version) const
{
    const QString path = pathOf(version);
    return !path.isEmpty() && QFileInfo::exists(path);
}

void ObjectFileStore::remove(const QString &version)
{
    const QString path = pathOf(version);
    if (!path.isEmpty())
        QFile::remove(path);
}

QString ObjectFileStore::resumablePath(const QString &uploadId) const
{
    if (!ObjectKey::isUuidText(uploadId))
        return {};
    return m_root + QStringLiteral("/resumable/") + uploadId;
}

bool ObjectFileStore::createResumable(const QString &uploadId)
{
    const QString path = resumablePath(uploadId);
    if (path.isEmpty())
        return false;
    QFile file(path);
    // Leaves an empty file behind, so resumableSize gives 0 for a new upload and -1 for a missing
    // one.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

qint64 ObjectFileStore::resumableSize(const QString &uploadId) const
{
    const QString path = resumablePath(uploadId);
    if (path.isEmpty())
        return -1;
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

std::optional<qint64> ObjectFileStore::appendResumable(const QString &uploadId, qint64 offset, const QByteArray &bytes)
{
    const QString path = resumablePath(uploadId);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    // ReadWrite keeps the bytes already there, where WriteOnly alone would truncate them.
    if (!file.open(QIODevice::ReadWrite))
        return std::nullopt;
    // With 100 bytes stored, a chunk of 50 at offset 100 gives 150. Sending it again at offset 100
    // is refused, so a repeated chunk is not stored twice.
    if (file.size() != offset)
        return std::nullopt;
    if (!file.seek(offset) || file.write(bytes) != bytes.size() || !file.flush()) {
        // A short write must not leave a torn tail that a later offset check would accept.
        file.resize(offset);
        return std::nullopt;
    }
    return file.size();
}

void ObjectFileStore::removeResumable(const QString &uploadId)
{
    const QString path = resumablePath(uploadId);
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace quorvane::backend::storage

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvane::backend::storage {

// The bytes of stored objects on disk. A file is named by the object's version id (a UUID the
// server makes), never by the object's name, so no request text ever becomes a path. A new
// version is written to a staging file first and moved into place only when its database row
// commits; a replaced version's file is removed after the replacing row commits.
class ObjectFileStore
{
public:
    explicit ObjectFileStore(QString root);

    const QString &root() const { return m_root; }

    // Writes the bytes to a new staging file and returns its path; none when the disk refused.
    std::optional<QString> stage(const QByteArray &bytes);
    // Moves a staged (or completed resumable) file into place as `version`; false on failure.
    bool commit(const QString &stagedPath, const QString &version);
    // Removes a staged file that will not be committed.
    void discard(const QString &stagedPath);
    // Removes staging files older than an hour, left by a server that stopped mid-upload;
    // returns how many.
    int removeStaleStaging();

    // The file of a committed version; empty when the version is not a UUID.
    QString pathOf(const QString &version) const;
    bool exists(const QString &version) const;
    void remove(const QString &version);

    // Resumable uploads: one growing file per upload id (a UUID).
    QString resumablePath(const QString &uploadId) const;
    bool createResumable(const QString &uploadId);
    // The bytes received so far; -1 when the upload's file is missing.
    qint64 resumableSize(const QString &uploadId) const;
    // Appends `bytes` when the file holds exactly `offset` bytes; returns the new size, or none
    // when the offset does not match or the write failed (the file is cut back to `offset`).
    std::optional<qint64> appendResumable(const QString &uploadId, qint64 offset, const QByteArray &bytes);
    void removeResumable(const QString &uploadId);

private:
    QString m_root;
};

} // namespace quorvane::backend::storage

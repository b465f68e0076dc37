#pragma once

// The user's own files on this machine. A file the user chose is replaced through a temporary
// file beside it renamed over it, so a failed write leaves the old file whole. Temporary files
// live only in a folder of the user's own under the system's temporary location: made mode 0700,
// and an existing entry of that name is used only when it is a folder (not a link) owned by this
// user and closed to everybody else. The shared temporary folder is writable by every local user,
// so anything else there may have been put in place by someone else.

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace quorvane {

class PrivateFolderError : public std::runtime_error {
public:
    enum class Kind {
        unavailable, // there is no temporary location, or the folder could not be made
        untrusted,   // an entry of that name is a link, not a folder, another user's, or open to others
    };
    PrivateFolderError(Kind kind, QString path);
    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }

private:
    Kind m_kind;
    QString m_path;
};

// The name of the user's folder `baseName` under the temporary location ("<baseName>-<uid>" on
// Unix, where the location is shared by every local user).
QString privateTemporaryFolderName(const QString& baseName);

// `<tempRoot>/<privateTemporaryFolderName(baseName)>`, made when missing, checked when present;
// `tempRoot` empty is the system's temporary location. Throws PrivateFolderError.
QString privateTemporaryFolder(const QString& baseName, const QString& tempRoot = QString());

// As privateTemporaryFolder, or empty when it cannot be had (the write that needs it then fails
// and says so).
QString privateTemporaryFolderOrEmpty(const QString& baseName);

// `path` itself made (its parent must exist) or checked as a private folder; throws
// PrivateFolderError.
QString ensurePrivateFolder(const QString& path);

// A folder inside the user's private temporary folder `baseName` that is removed with its content
// when this ends. Throws PrivateFolderError when the private folder cannot be had.
class PrivateScratchFolder {
public:
    explicit PrivateScratchFolder(const QString& baseName, const QString& tempRoot = QString());
    ~PrivateScratchFolder();
    PrivateScratchFolder(const PrivateScratchFolder&) = delete;
    PrivateScratchFolder& operator=(const PrivateScratchFolder&) = delete;

    const QString& path() const { return m_path; }
    QString filePath(const QString& fileName) const;

private:
    QString m_path;
};

// Why a user's file could not be written: nothing of the old file is lost in either case.
enum class FileWriteFailure {
    none,
    cannotCreate, // the temporary file beside the target could not be made (folder unwritable, missing)
    cannotWrite,  // writing or committing failed (a full disk, say)
    cannotRead,   // the source of a copy could not be read
};

// `bytes` as the whole content of `path`, through a temporary file beside it renamed over it (a
// link the user chose is followed to the file it names).
FileWriteFailure replaceFileContents(const QString& path, const QByteArray& bytes);
// The content of the file `source` as the whole content of `target`, as above.
FileWriteFailure replaceFileWithCopy(const QString& source, const QString& target);

} // namespace quorvane

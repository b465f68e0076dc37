#include "core/util/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace quorvane {

PrivateFolderError::PrivateFolderError(Kind kind, QString path)
    : std::runtime_error(kind == Kind::untrusted ? "the private folder is not the user's own"
                                                 : "the private folder could not be made"),
      m_kind(kind), m_path(std::move(path))
{
}

QString privateTemporaryFolderName(const QString& baseName)
{
#ifdef Q_OS_UNIX
    return baseName + u'-' + QString::number(qulonglong(::getuid()));
#else
    return baseName;
#endif
}

QString ensurePrivateFolder(const QString& path)
{
    using Kind = PrivateFolderError::Kind;
    if (path.isEmpty())
        throw PrivateFolderError(Kind::unavailable, path);
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw PrivateFolderError(Kind::unavailable, path);
    // Whether made now or found: lstat sees a link itself, and only the user's own closed folder
    // passes (mkdir keeps an existing entry of any owner as it is).
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()
        || (status.st_mode & 0077) != 0)
        throw PrivateFolderError(Kind::untrusted, path);
#else
    if (!QDir().mkpath(path))
        throw PrivateFolderError(Kind::unavailable, path);
#endif
    return path;
}

QString privateTemporaryFolder(const QString& baseName, const QString& tempRoot)
{
    const QString root = tempRoot.isEmpty() ? QDir::tempPath() : tempRoot;
    if (root.isEmpty() || !QDir(root).exists())
        throw PrivateFolderError(PrivateFolderError::Kind::unavailable, root);
    return ensurePrivateFolder(QDir(root).filePath(privateTemporaryFolderName(baseName)));
}

QString privateTemporaryFolderOrEmpty(const QString& baseName)
{
    try {
        return privateTemporaryFolder(baseName);
    } catch (const PrivateFolderError&) {
        return QString();
    }
}

PrivateScratchFolder::PrivateScratchFolder(const QString& baseName, const QString& tempRoot)
{
    const QString parent = privateTemporaryFolder(baseName, tempRoot);
    m_path = ensurePrivateFolder(QDir(parent).filePath(QUuid::createUuid().toString(QUuid::Id128)));
}

PrivateScratchFolder::~PrivateScratchFolder()
{
    QDir(m_path).removeRecursively();
}

QString PrivateScratchFolder::filePath(const QString& fileName) const
{
    return QDir(m_path).filePath(fileName);
}

namespace {

// Unbuffered, so that every write reaches the file at once and a short one is seen: the buffer's
// last flush happens inside commit(), which (Qt 6.4) renames a file cut short by a full disk over
// the old one all the same.
constexpr QIODevice::OpenMode kUnbufferedWrite = QIODevice::WriteOnly | QIODevice::Unbuffered;

FileWriteFailure commitInto(QSaveFile& file, const QByteArray& bytes)
{
    // An uncommitted save file removes its temporary file when it ends; the target stays.
    if (file.write(bytes) != bytes.size())
        return FileWriteFailure::cannotWrite;
    return file.commit() ? FileWriteFailure::none : FileWriteFailure::cannotWrite;
}

} // namespace

FileWriteFailure replaceFileContents(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(kUnbufferedWrite))
        return FileWriteFailure::cannotCreate;
    return commitInto(file, bytes);
}

FileWriteFailure replaceFileWithCopy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return FileWriteFailure::cannotRead;
    QSaveFile file(target);
    if (!file.open(kUnbufferedWrite))
        return FileWriteFailure::cannotCreate;
    // In pieces: a document may be larger than is sensible to hold at once.
    constexpr qint64 kPiece = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray piece = in.read(kPiece);
        if (piece.isEmpty() && in.error() != QFileDevice::NoError)
            return FileWriteFailure::cannotRead;
        if (file.write(piece) != piece.size())
            return FileWriteFailure::cannotWrite;
    }
    return file.commit() ? FileWriteFailure::none : FileWriteFailure::cannotWrite;
}

} // namespace quorvane

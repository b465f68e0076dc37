#include "documents/api/DocumentCache.h"

#include "core/util/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <typeinfo>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(documentCacheLog, "quorvane.documents.cache")

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

const QRegularExpression& sessionFolderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[a-f0-9]{64}-[0-9]+$"));
    return pattern;
}

const QRegularExpression& legacyFilePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(?:invoice|credit-note|debit-note|document|work-order)_)?[a-f0-9]{64}_"));
    return pattern;
}

class CacheFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, kOwnerOnly);
}

// The lock a running instance holds on a session folder it uses. Never stale by age: only when the
// process that took it is gone.
std::unique_ptr<QLockFile> folderLock(const QDir& root, const QString& name)
{
    auto lock = std::make_unique<QLockFile>(root.filePath(name + QStringLiteral(".lock")));
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

DocumentCache::DocumentCache(DocumentSession& session, QString temporaryFolder)
    : m_session(session), m_temporaryFolder(std::move(temporaryFolder))
{
}

DocumentCache::~DocumentCache() = default;

QString DocumentCache::cacheRoot() const
{
    return QDir(m_temporaryFolder).filePath(privateTemporaryFolderName(QStringLiteral("quorvane-documents")));
}

QString DocumentCache::sessionFolder(std::uint64_t generation)
{
    m_session.checkDocumentCacheSession(generation);
    const QString name = *m_session.folderName();
    const QString folder = QDir(cacheRoot()).filePath(name);
    // The sweeps remove what lies in the root: only the user's own closed folder, never a link
    // another local user put there, is taken.
    try {
        // The folder the cache lives in (the system's temporary folder, or the one an account was
        // given) is made when it is not there yet; the cache's own root is the private one.
        if (!QDir().mkpath(m_temporaryFolder))
            throw CacheFileError("the document cache folder could not be created");
        ensurePrivateFolder(cacheRoot());
    } catch (const PrivateFolderError&) {
        throw CacheFileError("the document cache folder could not be created");
    }
    // Held before the folder is made, so another instance's sweep never takes it in between.
    holdFolder(name);
    if (!makePrivateFolder(folder))
        throw CacheFileError("the document cache folder could not be created");
    m_session.checkDocumentCacheSession(generation);
    return folder;
}

void DocumentCache::holdFolder(const QString& name)
{
    if (m_heldLock && m_heldFolder == name)
        return;
    const bool retry = m_heldFolder == name;
    m_heldLock.reset();
    m_heldFolder = name;
    std::unique_ptr<QLockFile> lock = folderLock(QDir(cacheRoot()), name);
    // Another instance's sweep holds it only while it looks; another instance signed in to the
    // same account holds it for as long as it runs, and the folder is shared with it meanwhile.
    if (lock->tryLock(retry ? 0 : 200))
        m_heldLock = std::move(lock);
}

void DocumentCache::removeUnlessHeldElsewhere(const QString& name)
{
    const QDir root(cacheRoot());
    if (m_heldLock && m_heldFolder == name) {
        QDir(root.filePath(name)).removeRecursively();
        m_heldLock.reset();
        m_heldFolder.clear();
        return;
    }
    if (m_heldFolder == name)
        m_heldFolder.clear();
    const std::unique_ptr<QLockFile> probe = folderLock(root, name);
    if (!probe->tryLock(0))
        return;
    QDir(root.filePath(name)).removeRecursively();
}

QString DocumentCache::documentCacheFile(const QString& reference, const QString& kind)
{
    const std::uint64_t generation = m_session.generation();
    return QDir(sessionFolder(generation)).filePath(documentCacheFileName(reference, kind));
}

std::optional<QString> DocumentCache::findDocumentCache(const QString& reference, const QString& kind)
{
    if (!m_session.isActive())
        return std::nullopt;
    const std::uint64_t generation = m_session.generation();
    const QString file = documentCacheFile(reference, kind);
    if (!QFile::exists(file))
        return std::nullopt;
    m_session.checkDocumentCacheSession(generation);
    return file;
}

std::optional<QByteArray> DocumentCache::readDocumentCache(const QString& reference, const QString& kind)
{
    const std::uint64_t generation = m_session.generation();
    const std::optional<QString> path = findDocumentCache(reference, kind);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        QFile::remove(*path);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty()) {
        QFile::remove(*path);
        return std::nullopt;
    }
    m_session.checkDocumentCacheSession(generation);
    return bytes;
}

QString DocumentCache::writeDocumentCache(const QString& reference, const QByteArray& bytes, std::uint64_t generation,
    const QString& kind)
{
    m_session.checkDocumentCacheSession(generation);
    const QString target = documentCacheFile(reference, kind);
    const QString folder = QFileInfo(target).absolutePath();
    QTemporaryDir writeFolder(QDir(folder).filePath(QStringLiteral("document-cache-XXXXXX")));
    if (!writeFolder.isValid())
        throw CacheFileError("the document cache write folder could not be created");
    const QString staged = writeFolder.filePath(QStringLiteral("download"));
    {
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
            throw CacheFileError("the document could not be written to the cache");
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.close();
    }
    m_session.checkDocumentCacheSession(generation);
    // rename(2) replaces an older copy in one step; a reader sees the old or the new file whole.
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0)
        throw CacheFileError("the cached document could not be moved into place");
    if (m_session.generation() != generation || !m_session.isActive()) {
        QFile::remove(target);
        throw DocumentCacheSessionChanged();
    }
    return target;
}

std::optional<QString> DocumentCache::tryWriteDocumentCache(const QString& reference, const QByteArray& bytes,
    std::uint64_t generation, const QString& kind)
{
    try {
        QString file = writeDocumentCache(reference, bytes, generation, kind);
        m_session.checkDocumentCacheSession(generation);
        return file;
    } catch (const DocumentCacheSessionChanged&) {
        throw;
    } catch (const std::exception& error) {
        m_session.checkDocumentCacheSession(generation);
        qCWarning(documentCacheLog).noquote() << QStringLiteral("Document cache write failed (%1).").arg(QString::fromLatin1(typeid(error).name()));
        return std::nullopt;
    }
}

void DocumentCache::cleanupDocumentCache(const std::optional<QString>& folderName)
{
    try {
        const QDir root(cacheRoot());
        if (folderName) {
            if (sessionFolderPattern().match(*folderName).hasMatch())
                removeUnlessHeldElsewhere(*folderName);
        } else if (root.exists()) {
            const QString current = m_session.folderName().value_or(QString());
            for (const QFileInfo& entry : root.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (entry.isSymLink())
                    continue;
                // A lock left without its folder by an instance that stopped in between goes too.
                const QString name = entry.isDir() ? entry.fileName() : entry.completeBaseName();
                const bool ownFile = entry.isDir() || (entry.suffix() == u"lock" && !root.exists(name));
                if (ownFile && sessionFolderPattern().match(name).hasMatch() && name != current)
                    removeUnlessHeldElsewhere(name);
            }
        }
        const QDir temporary(m_temporaryFolder);
        for (const QFileInfo& entry : temporary.entryInfoList(QDir::Files | QDir::Hidden)) {
            if (legacyFilePattern().match(entry.fileName()).hasMatch())
                QFile::remove(entry.absoluteFilePath());
        }
    } catch (const std::exception& error) {
        qCWarning(documentCacheLog).noquote() << QStringLiteral("Document cache unavailable (%1).").arg(QString::fromLatin1(typeid(error).name()));
    }
}

} // namespace quorvane

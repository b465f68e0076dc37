#include "documents/api/DocumentCache.h"

#include <QDir>
#include <QFile>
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

} // namespace

DocumentCache::DocumentCache(DocumentSession& session, QString temporaryFolder)
    : m_session(session), m_temporaryFolder(std::move(temporaryFolder))
{
}

QString DocumentCache::cacheRoot() const
{
    return QDir(m_temporaryFolder).filePath(QStringLiteral("quorvane-documents"));
}

QString DocumentCache::sessionFolder(std::uint64_t generation)
{
    m_session.checkDocumentCacheSession(generation);
    const QString folder = QDir(cacheRoot()).filePath(*m_session.folderName());
    if (!makePrivateFolder(cacheRoot()) || !makePrivateFolder(folder))
        throw CacheFileError("the document cache folder could not be created");
    m_session.checkDocumentCacheSession(generation);
    return folder;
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
                QDir(root.filePath(*folderName)).removeRecursively();
        } else if (root.exists()) {
            for (const QFileInfo& entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
                const QString current = m_session.folderName().value_or(QString());
                if (entry.isDir() && !entry.isSymLink() && sessionFolderPattern().match(entry.fileName()).hasMatch()
                    && entry.fileName() != current)
                    QDir(entry.absoluteFilePath()).removeRecursively();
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

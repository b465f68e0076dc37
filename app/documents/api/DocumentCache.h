#pragma once

// Documents the user opened or generated, kept on disk for the signed-in account only: one folder
// per account and session generation (mode 0700) under the user's private "quorvane-documents" folder in the temporary
// folder. Every step re-checks the session, so a document fetched for one account is never
// handed to, or left behind for, the next; writes go through a private folder and one rename.
// Several instances of the application share that folder: each holds a lock ("<folder>.lock"
// beside it) on the session folder it uses, and only folders no running instance holds are swept,
// so a file handed to the viewer stays until its own instance's session ends.

#include "documents/api/DocumentSession.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QLockFile;

namespace quorvane {

class DocumentCache {
public:
    // `temporaryFolder`: the system's temporary folder (tests give their own).
    DocumentCache(DocumentSession& session, QString temporaryFolder);
    ~DocumentCache();
    DocumentCache(const DocumentCache&) = delete;
    DocumentCache& operator=(const DocumentCache&) = delete;

    // The cache file's path in the current session's folder (created); the file need not exist.
    QString documentCacheFile(const QString& reference, const QString& kind);
    // The cached file when a session is active and it exists.
    std::optional<QString> findDocumentCache(const QString& reference, const QString& kind);
    // The cached bytes; an empty or unreadable file is removed and counts as a miss.
    std::optional<QByteArray> readDocumentCache(const QString& reference, const QString& kind);
    // Writes atomically; DocumentCacheSessionChanged (and nothing left on disk) when the session
    // moved on from `generation`.
    QString writeDocumentCache(const QString& reference, const QByteArray& bytes, std::uint64_t generation,
        const QString& kind);
    // As writeDocumentCache, but a failure other than a session change is logged as "Document
    // cache write failed (<type>)." and gives none.
    std::optional<QString> tryWriteDocumentCache(const QString& reference, const QByteArray& bytes,
        std::uint64_t generation, const QString& kind);
    // Removes that session folder, or (none) every session folder but the current one; and the
    // flat cache files of older versions in the temporary folder. A folder another running
    // instance holds is left to it. Never fails.
    void cleanupDocumentCache(const std::optional<QString>& folderName);

    QString cacheRoot() const;
    DocumentSession& session() { return m_session; }

private:
    QString sessionFolder(std::uint64_t generation);
    void holdFolder(const QString& name);
    void removeUnlessHeldElsewhere(const QString& name);

    DocumentSession& m_session;
    QString m_temporaryFolder;
    // The session folder this instance holds, and its lock (none before the first write).
    QString m_heldFolder;
    std::unique_ptr<QLockFile> m_heldLock;
};

} // namespace quorvane

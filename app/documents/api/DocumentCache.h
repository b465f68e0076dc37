#pragma once

// Documents the user opened or generated, kept on disk for the signed-in account only: one folder
// per account and session generation (mode 0700) under "quorvane-documents" in the temporary
// folder. Every step re-checks the session, so a document fetched for one account is never
// handed to, or left behind for, the next; writes go through a private folder and one rename.

#include "documents/api/DocumentSession.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorvane {

class DocumentCache {
public:
    // `temporaryFolder`: the system's temporary folder (tests give their own).
    DocumentCache(DocumentSession& session, QString temporaryFolder);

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
    // flat cache files of older versions in the temporary folder. Never fails.
    void cleanupDocumentCache(const std::optional<QString>& folderName);

    QString cacheRoot() const;
    DocumentSession& session() { return m_session; }

private:
    QString sessionFolder(std::uint64_t generation);

    DocumentSession& m_session;
    QString m_temporaryFolder;
};

} // namespace quorvane

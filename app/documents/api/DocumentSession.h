#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace quorvane {

// The account whose documents may be handed out, and a generation that grows each time that
// account's session ends (sign-out or company switch). An operation notes the generation when it
// starts and hands out nothing when it changed meanwhile, so a document read for one account never
// reaches the next.
class DocumentSession {
public:
    std::uint64_t generation() const { return m_generation; }
    // Ends the current session first when (user, company) differs from it.
    void begin(const QString& userId, const QString& companyId);
    void end();
    bool isCurrent(const QString& userId, const QString& companyId) const
    {
        return m_current && m_current->first == userId && m_current->second == companyId;
    }
    bool isActive() const { return m_current.has_value(); }
    // documentCacheSessionKey of the current account; none without one.
    std::optional<QString> key() const;
    // The current session's cache folder name: key, "-" and the generation.
    std::optional<QString> folderName() const;
    // Throws DocumentCacheSessionChanged unless an account is set and `generation` is current.
    void checkDocumentCacheSession(std::uint64_t generation) const;

    // Called with the folder of a session that ended (none: sweep every stale folder) when a
    // session ends, or when the first one starts; the document cache removes the files there.
    void setCleanup(std::function<void(std::optional<QString> endedFolder)> cleanup) { m_cleanup = std::move(cleanup); }

private:
    std::uint64_t m_generation = 1;
    std::optional<std::pair<QString, QString>> m_current;
    std::function<void(std::optional<QString>)> m_cleanup;
};

// The lower-case hexadecimal SHA-256 of "<user>:<company>".
QString documentCacheSessionKey(const QString& userId, const QString& companyId);
// The name a stored document is cached under: "<kind>_" (when a kind is given), the SHA-256 of the
// reference, "_" and the reference's last path segment ("download" without one) with every
// character other than A-Z, a-z, 0-9, ".", "_" and "-" as "_", cut to its last 100 characters.
// FormatError when the reference is no URI.
QString documentCacheFileName(const QString& reference, const QString& kind);

// Thrown by the document cache when the account changed while it worked.
class DocumentCacheSessionChanged : public std::runtime_error {
public:
    DocumentCacheSessionChanged() : std::runtime_error("Document cache session changed") {}
};

// Thrown when the account or company changed while a document operation ran.
class DocumentStorageSessionChanged : public std::runtime_error {
public:
    DocumentStorageSessionChanged() : std::runtime_error("Document storage session changed") {}
};

} // namespace quorvane
